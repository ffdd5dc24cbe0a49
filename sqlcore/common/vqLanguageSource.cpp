/*
 * Answers requests for translated texts by section and key, falling back to defaults the caller
 * supplies. The base class holds the character set and reading direction and maps the 8-bit calls
 * onto the wide ones, which the INI class carries out on its in-memory file. The resource and
 * string classes only load that file and then call ReadGeneralSettings, which must come after the
 * load because it reads the loaded text. Values of several lines and lists are both stored as
 * numbered entries, with different key suffixes.
 */
#include "sqlcore/common/vqLanguageSource.h"

#include "sqlcore/common/vqCharsets.h"
#include "sqlcore/common/vqWideStringMemIniFile.h"

#include <QFile>
#include <map>

namespace {
const QString GeneralSection = QStringLiteral("General Settings");

// The lines of a value to be written; every break counts, a final one included.
QStringList ValueLines(const QString &Value)
{
    // CR LF pairs must be replaced before single CRs, or each pair would count as two breaks. The
    // result always has at least one item: an empty value gives one empty line, and "a" followed
    // by a break gives "a" and an empty line.
    QString text = Value;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}
} // namespace

TvqQBLanguageSourceBase::TvqQBLanguageSourceBase() : FCharSet(DEFAULT_CHARSET) {}
TvqQBLanguageSourceBase::~TvqQBLanguageSourceBase() = default;

// ReadString works on wide text, so the default is decoded first and encoded again on return. It
// thus passes through the code page even when the key is not found.
QByteArray TvqQBLanguageSourceBase::ReadStringAnsi(const QString &Section, const QString &Key,
                                                   const QByteArray &Default)
{
    const int codePage = CharSetToCodePage(FCharSet);
    const QString defaultText = DecodeFromCodePage(Default, codePage);
    return EncodeToCodePage(ReadString(Section, Key, defaultText), codePage);
}

void TvqQBLanguageSourceBase::WriteStringAnsi(const QString &Section, const QString &Key,
                                              const QByteArray &Value)
{
    WriteString(Section, Key, DecodeFromCodePage(Value, CharSetToCodePage(FCharSet)));
}

void TvqQBLanguageSourceBase::DeleteKeyAnsi(const QString &Section, const QString &Key)
{
    // Key names are wide in both families of calls, so there is nothing to convert.
    DeleteKey(Section, Key);
}

// The base version leaves Target untouched; a source that supports lists has to override this
// together with WriteStrings and DeleteStrings.
void TvqQBLanguageSourceBase::ReadStrings(const QString &, const QString &, QStringList &,
                                          const QStringList &)
{
}

void TvqQBLanguageSourceBase::WriteStrings(const QString &, const QString &, const QStringList &) {}

void TvqQBLanguageSourceBase::DeleteStrings(const QString &, const QString &) {}

// Calls the pure virtual ReadString, so it cannot run from the base constructor; the derived
// constructors call it once their text is there.
void TvqQBLanguageSourceBase::ReadGeneralSettings()
{
    const QString charSet = ReadString(GeneralSection, QStringLiteral("CharSet"), QString());
    // The character set is settled first because it chooses the default direction: Hebrew and
    // Arabic default to right to left, others to left to right.
    FCharSet = CharSetFromName(charSet);
    const bool rightToLeftSet = FCharSet == HEBREW_CHARSET || FCharSet == ARABIC_CHARSET;
    const QString bidi =
        ReadString(GeneralSection, QStringLiteral("BiDiMode"),
                   rightToLeftSet ? QStringLiteral("BiDiRightToLeft") : QStringLiteral("BiDiLeftToRight"));
    // Anything other than the exact "BiDiLeftToRight" counts as right to left; the comparison
    // respects case and ignores only surrounding blanks.
    FRightToLeft = bidi.trimmed() != QLatin1String("BiDiLeftToRight");
}

TvqQBLanguageSourceIniFile::TvqQBLanguageSourceIniFile()
    : FIniFile(std::make_unique<TvqWideStringMemIniFile>())
{
}
// Defined here because the header only declares TvqWideStringMemIniFile, and unique_ptr needs the
// full type to delete it.
TvqQBLanguageSourceIniFile::~TvqQBLanguageSourceIniFile() = default;

void TvqQBLanguageSourceIniFile::EraseSection(const QString &Section)
{
    FIniFile->EraseSection(Section);
}

void TvqQBLanguageSourceIniFile::DeleteSection(const QString &Section)
{
    FIniFile->DeleteSection(Section);
}

QString TvqQBLanguageSourceIniFile::ReadString(const QString &Section, const QString &Key,
                                               const QString &Default)
{
    const TvqWideStrings *lines = FIniFile->FindSection(Section);
    if (!lines)
        return Default;
    // Number -> value; the first line of a number wins.
    std::map<int, QString> found;
    const QString numbered = Key + QLatin1Char('.');
    for (int i = 0; i < lines->Count(); ++i) {
        const QString name = lines->Names(i);
        // A line named just Key counts as number 0, so "T=a" and "T.1=b" combine into a value of
        // two lines. If both "T" and "T.0" are present, the one that stands first in the section
        // is used.
        const int number = name == Key ? 0 : TvqWideStringMemIniFile::LineNumber(name, numbered);
        if (number >= 0)
            found.emplace(number, lines->ValueFromIndex(i));
    }
    // Only a key with no line at all gives the default; a key with an empty value returns an empty
    // string.
    if (found.empty())
        return Default;
    QStringList result;
    const int last = found.rbegin()->first;
    // Walks up to the highest number found and fills gaps: "T.0=a" and "T.2=c" give "a", an empty
    // line and "c".
    for (int n = 0; n <= last; ++n) {
        const auto it = found.find(n);
        result.append(it == found.end() ? QString() : it->second);
    }
    return result.join(QLatin1String("\r\n"));
}

void TvqQBLanguageSourceIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value)
{
    // Without this, going from three lines to one would leave the old numbered lines behind, and
    // ReadString would mix them into the new value.
    DeleteKey(Section, Key);
    const QStringList lines = ValueLines(Value);
    // A single line is written in the plain form. Longer values lose their original break style:
    // "a" LF "b" is stored as Key.0 and Key.1 and is read back joined with CR LF.
    if (lines.size() == 1) {
        FIniFile->GetOrAddSection(Section)->Add(Key + QLatin1Char('=') + Value);
        return;
    }
    TvqWideStrings *section = FIniFile->GetOrAddSection(Section);
    for (int i = 0; i < lines.size(); ++i)
        section->Add(Key + QLatin1Char('.') + QString::number(i) + QLatin1Char('=') + lines[i]);
}

void TvqQBLanguageSourceIniFile::DeleteKey(const QString &Section, const QString &Key)
{
    FIniFile->DeleteKey(Section, Key);
}

void TvqQBLanguageSourceIniFile::ReadStrings(const QString &Section, const QString &Key, QStringList &Target,
                                             const QStringList &Defaults)
{
    // The map sorts the items by number, so their order in the section does not matter.
    std::map<int, QString> found;
    if (const TvqWideStrings *lines = FIniFile->FindSection(Section)) {
        const QString prefix = Key + QLatin1String(".Item");
        for (int i = 0; i < lines->Count(); ++i) {
            const int number = TvqWideStringMemIniFile::LineNumber(lines->Names(i), prefix);
            if (number >= 0)
                found.emplace(number, lines->ValueFromIndex(i));
        }
    }
    // Target and Defaults must be different lists, since clearing Target would otherwise empty the
    // defaults before they are read.
    Target.clear();
    auto it = found.begin();
    for (const QString &defaultItem : Defaults) {
        // Items fill positions by rank, not by their number: with Item5 and Item9 found and three
        // defaults, the result is those two followed by the third default. Found items beyond the
        // number of defaults are dropped.
        if (it != found.end())
            Target.append((it++)->second);
        else
            Target.append(defaultItem);
    }
}

void TvqQBLanguageSourceIniFile::WriteStrings(const QString &Section, const QString &Key,
                                              const QStringList &Items)
{
    // Removes the old items first, so a shorter list leaves no leftovers from a longer one. An
    // empty list just deletes them.
    DeleteStrings(Section, Key);
    TvqWideStrings *section = FIniFile->GetOrAddSection(Section);
    for (int i = 0; i < Items.size(); ++i)
        section->Add(Key + QLatin1String(".Item") + QString::number(i) + QLatin1Char('=') + Items[i]);
}

void TvqQBLanguageSourceIniFile::DeleteStrings(const QString &Section, const QString &Key)
{
    FIniFile->DeleteNumbered(Section, Key + QLatin1String(".Item"));
}

QString TvqQBLanguageSourceResource::ResourcePath(const QString &ResourceName, const QString &ResourceType)
{
    return QStringLiteral(":/") + ResourceType + QLatin1Char('/') + ResourceName;
}

TvqQBLanguageSourceResource::TvqQBLanguageSourceResource(const QString &ResourceName,
                                                         const QString &ResourceType)
{
    QFile file(ResourcePath(ResourceName, ResourceType));
    // Raising inside the constructor means that no source object without a text can come into
    // being.
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Resource %1 of type %2 not found").arg(ResourceName, ResourceType));
    IniFile().LoadFromStream(file);
    ReadGeneralSettings();
}

TvqQBLanguageSourceString::TvqQBLanguageSourceString(const QString &Text)
{
    IniFile().SetText(Text);
    ReadGeneralSettings();
}
