// fuzz_language: the language (INI) reader. The input is decoded as a language file (UTF-16 after its
// mark, else UTF-8) and selected in a language manager that had another language selected; every
// message is then read and filled through the localizer, and the lines the file names are read back as
// values and as lists.
//
// A language file is never refused: whatever it holds reads as some set of texts. Findings: a crash or
// any exception; a list read with another number of items than its defaults; texts of the previous
// language that differ once the fuzzed language was selected and left again.
#include "FuzzSupport.h"
#include "sqlcore/common/vqFormat.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqLanguageSource.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqWideStringMemIniFile.h"
#include "sqlcore/common/vqWideStrings.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>

namespace {

const QString kSection = QStringLiteral("Lumora");

// The language selected before: small, since every input reads all of its messages once more.
const QString PreviousText =
    QStringLiteral("[General Settings]\r\nCharSet=GREEK_CHARSET\r\n[Lumora]\r\n"
                   "vqQBBadObjectName=Bad name\r\nvqQBUnexpectedTokenAt=%2:d %1:d %0:s\r\n"
                   "vqQBErrorExecQuery.0=Error\r\nvqQBErrorExecQuery.2=%0:s\r\n");
QString PreviousTexts;
// Lines of a section read back one by one; reading one line scans the section, so all of a long
// section would take time quadratic in its length.
constexpr int kLinesReadBack = 64;

// Every message of the localizer's section, translated and filled with arguments of each kind.
QString MessageTexts(const TvqQBLocalizerStandalone &Localizer)
{
    QString all;
    const QVariantList args{QStringLiteral("tok%sen"), 12, 3.5, -7};
    for (const TvqMessageText &m : vqMessageTexts()) {
        const QString key = QString::fromLatin1(m.Key);
        const QString text = Localizer.Translate(key, QString::fromUtf8(m.Default));
        all += text + u'|' + vqFormat(text, args) + u'\n';
    }
    return all;
}

// A few messages as 8-bit texts in the code page of the language's character set; only a few, since
// each conversion opens a converter.
void AnsiTexts(const TvqQBLocalizerStandalone &Localizer)
{
    for (const TvqMessageText &m : vqMessageTexts().first(3))
        Localizer.TranslateAnsi(QString::fromLatin1(m.Key), QByteArray(m.Default));
}

// Reads every line the source holds as a value and as a list, as a form localizer would.
void ReadEveryLine(TvqQBLanguageSourceIniFile &Source, const QString &Input)
{
    const QStringList defaults{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    for (const QString &section : Source.IniFile().SectionNames()) {
        const TvqWideStrings *lines = Source.IniFile().FindSection(section);
        for (int i = 0; lines && i < std::min(lines->Count(), kLinesReadBack); ++i) {
            const QString name = lines->Names(i);
            Source.ReadString(section, name, QStringLiteral("default"));
            QStringList items;
            Source.ReadStrings(section, name, items, defaults);
            if (items.size() != defaults.size())
                FuzzFinding("a list read with another number of items than its defaults", Input,
                            QStringLiteral("%1 items for %2.%3").arg(items.size()).arg(section, name));
            const int dot = name.lastIndexOf(u'.');
            if (dot > 0) {
                Source.ReadString(section, name.left(dot), QString());
                Source.ReadStrings(section, name.left(dot), items, defaults);
            }
        }
    }
}

void Run(const QByteArray &Bytes)
{
    TvqQBLanguageManager manager;
    TvqQBLocalizerStandalone localizer(kSection, &manager);
    manager.AddFromString(QStringLiteral("Previous"), PreviousText);
    manager.Select(0);
    const QString text = TvqWideStringMemIniFile::DecodeText(Bytes);
    auto source = std::make_unique<TvqQBLanguageSourceString>(text);
    TvqQBLanguageSourceString *raw = source.get();
    manager.Select(manager.AddSource(std::move(source)));
    MessageTexts(localizer);
    AnsiTexts(localizer);
    ReadEveryLine(*raw, text);
    manager.Select(0);
    const QString previous = MessageTexts(localizer);
    if (previous != PreviousTexts)
        FuzzFinding("the previous language reads differently after another was selected", PreviousTexts,
                    previous);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TvqQBLanguageManager manager;
    TvqQBLocalizerStandalone localizer(kSection, &manager);
    manager.AddFromString(QStringLiteral("Previous"), PreviousText);
    manager.Select(0);
    PreviousTexts = MessageTexts(localizer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    try {
        Run(bytes);
    } catch (const Exception &e) {
        FuzzFinding("reading a language file raised", TvqWideStringMemIniFile::DecodeText(bytes),
                    e.Message());
    } catch (const std::exception &e) {
        FuzzFinding("reading a language file raised a standard exception",
                    TvqWideStringMemIniFile::DecodeText(bytes), QString::fromUtf8(e.what()));
    }
    return 0;
}
