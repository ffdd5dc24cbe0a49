/*
 * Parses a language text into named sections of lines and edits them in memory. Bytes are decoded
 * to text, the text is split into lines, and each kept line goes to the section opened last.
 * FSections finds a section by name and points to its line list through the entry's object, while
 * FOwned owns the lists, so the two must change together. Edits by key look only at line names,
 * and LineNumber decides which numbered lines belong to a value.
 */
#include "sqlcore/common/vqWideStringMemIniFile.h"

#include <QIODevice>
#include <algorithm>

namespace {
// Trims characters up to the space, as language texts written on other systems may carry tabs and
// stray control characters around section names.
QString TrimLine(const QString &Line)
{
    qsizetype begin = 0, end = Line.size();
    while (begin < end && Line[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && Line[end - 1].unicode() <= ' ')
        --end;
    return Line.mid(begin, end - begin);
}
} // namespace

TvqWideStringMemIniFile::TvqWideStringMemIniFile() = default;
TvqWideStringMemIniFile::~TvqWideStringMemIniFile() = default;

QString TvqWideStringMemIniFile::DecodeText(const QByteArray &Bytes)
{
    if (Bytes.size() >= 2 && static_cast<uchar>(Bytes[0]) == 0xFF && static_cast<uchar>(Bytes[1]) == 0xFE) {
        // An odd byte at the end is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
        const qsizetype units = (Bytes.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        // Each unit is put together low byte first, so the result does not depend on the byte
        // order of the machine.
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(static_cast<char16_t>(static_cast<uchar>(Bytes[2 + 2 * i]) |
                                                  (static_cast<uchar>(Bytes[3 + 2 * i]) << 8)));
        return text;
    }
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Bytes.constData() + 3, Bytes.size() - 3);
    return QString::fromUtf8(Bytes);
}

void TvqWideStringMemIniFile::LoadFromStream(QIODevice &Stream)
{
    LoadFromBytes(Stream.readAll());
}

void TvqWideStringMemIniFile::LoadFromBytes(const QByteArray &Bytes)
{
    SetText(DecodeText(Bytes));
}

void TvqWideStringMemIniFile::SetText(const QString &Text)
{
    Clear();
    TvqWideStrings *section = nullptr;
    for (const QString &line : TvqWideStrings::SplitLines(Text)) {
        const QString trimmed = TrimLine(line);
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('[')) &&
            trimmed.endsWith(QLatin1Char(']'))) {
            // Only the outer blanks are trimmed: "[ A ]" opens a section named " A ", and "[]" one
            // with an empty name.
            section = GetOrAddSection(trimmed.mid(1, trimmed.size() - 2));
            continue;
        }
        // The untrimmed line is stored, so leading blanks become part of its name: "  Key=1" is
        // not found as "Key".
        if (section)
            section->Add(line);
    }
}

void TvqWideStringMemIniFile::Clear()
{
    // The entries hold plain pointers to the lists that FOwned frees, so both are emptied. A
    // pointer obtained earlier from FindSection or GetOrAddSection is dangling after this.
    FSections.Clear();
    FOwned.clear();
}

TvqWideStrings *TvqWideStringMemIniFile::FindSection(const QString &Section) const
{
    const int index = FSections.IndexOf(Section);
    return index < 0 ? nullptr : static_cast<TvqWideStrings *>(FSections.GetObject(index));
}

TvqWideStrings *TvqWideStringMemIniFile::GetOrAddSection(const QString &Section)
{
    if (TvqWideStrings *existing = FindSection(Section))
        return existing;
    // Each list has its own heap allocation, so the pointer kept in FSections stays valid when the
    // vector grows and moves its elements.
    FOwned.push_back(std::make_unique<TvqWideStrings>());
    FSections.Add(Section, FOwned.back().get());
    return FOwned.back().get();
}

void TvqWideStringMemIniFile::ReadSection(const QString &Section, TvqWideStrings &Lines) const
{
    // Clearing comes before the look-up, so an unknown section leaves Lines empty. Lines must not
    // be the section's own list, which would be emptied before the copy.
    Lines.Clear();
    if (const TvqWideStrings *section = FindSection(Section))
        for (int i = 0; i < section->Count(); ++i)
            Lines.Add(section->Get(i));
}

QStringList TvqWideStringMemIniFile::SectionNames() const
{
    QStringList names;
    for (int i = 0; i < FSections.Count(); ++i)
        names.append(FSections.Get(i));
    return names;
}

void TvqWideStringMemIniFile::EraseSection(const QString &Section)
{
    if (TvqWideStrings *section = FindSection(Section))
        section->Clear();
}

void TvqWideStringMemIniFile::DeleteSection(const QString &Section)
{
    const int index = FSections.IndexOf(Section);
    if (index < 0)
        return;
    // The pointer is taken before its entry goes, as it is what identifies the owning element in
    // FOwned.
    TObject *section = FSections.GetObject(index);
    FSections.Delete(index);
    FOwned.erase(
        std::remove_if(FOwned.begin(), FOwned.end(),
                       [section](const std::unique_ptr<TvqWideStrings> &p) { return p.get() == section; }),
        FOwned.end());
}

void TvqWideStringMemIniFile::DeleteKey(const QString &Section, const QString &Key)
{
    TvqWideStrings *section = FindSection(Section);
    if (!section)
        return;
    const QString numbered = Key + QLatin1Char('.');
    // Going backwards, a deletion shifts only lines that have already been checked.
    for (int i = section->Count() - 1; i >= 0; --i) {
        const QString name = section->Names(i);
        // For the key "Hint" this removes "Hint", "Hint.0" and "Hint.12", but keeps "Hints" and
        // "Hint.Item0".
        if (name == Key || LineNumber(name, numbered) >= 0)
            section->Delete(i);
    }
}

void TvqWideStringMemIniFile::DeleteNumbered(const QString &Section, const QString &Prefix)
{
    TvqWideStrings *section = FindSection(Section);
    if (!section)
        return;
    for (int i = section->Count() - 1; i >= 0; --i)
        if (LineNumber(section->Names(i), Prefix) >= 0)
            section->Delete(i);
}

void TvqWideStringMemIniFile::WriteKey(const QString &Section, const QString &Key, const QString &Value)
{
    GetOrAddSection(Section)->SetValue(Key, Value);
}

int TvqWideStringMemIniFile::LineNumber(const QString &Name, const QString &Prefix)
{
    if (Name.size() <= Prefix.size() || !Name.startsWith(Prefix))
        return -1;
    int number = 0;
    for (qsizetype i = Prefix.size(); i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
        // Checking after each digit keeps number at 10009 or less (1000 * 10 + 9), so a long run
        // of digits cannot overflow the int. With the prefix "Key.", "Key.1000" gives 1000,
        // "Key.1001" gives -1 and "Key.007" gives 7.
        if (number > MaxLineNumber)
            return -1;
    }
    return number;
}
