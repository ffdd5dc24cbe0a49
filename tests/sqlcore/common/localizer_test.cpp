/*
 * Exercises the path a translation takes: bytes are decoded to text, the text is parsed into
 * sections and keys, a language source reads values from them, and a manager tells its localizers
 * when another source is selected. The parsing tests build sources from short literal texts, so
 * every expected value can be read next to its input. The manager tests use their own local
 * managers, declared before the localizers that register with them. Only the message test at the
 * end changes the global manager, and it selects -1 when done.
 */
#include "sqlcore/common/vqCharsets.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqLanguageSource.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/common/vqWideStringMemIniFile.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Encodes the text as little-endian UTF-16 behind its byte order mark, low byte first: U+0393
// becomes 93 03. Characters outside the basic plane need no special step, since QString already
// holds them as two units.
QByteArray Utf16WithMark(const QString &Text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : Text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

QString EnglishText()
{
    GetQBLanguageManager(); // makes the built-in language resources available
    QFile file(TvqQBLanguageSourceResource::ResourcePath("ENGLISH.LNG", "LANGUAGE"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return TvqWideStringMemIniFile::DecodeText(file.readAll());
}

// Turns a parsed file into a value that can be compared. The map orders sections by name, so their
// order in the file does not count, but the order of lines within a section does.
std::map<QString, QStringList> Dump(const TvqWideStringMemIniFile &Ini)
{
    std::map<QString, QStringList> sections;
    for (const QString &name : Ini.SectionNames()) {
        TvqWideStrings lines;
        Ini.ReadSection(name, lines);
        QStringList &out = sections[name];
        for (int i = 0; i < lines.Count(); ++i)
            out.append(lines.Get(i));
    }
    return sections;
}

TEST(LanguageText, ThreeEncodingsGiveTheSameSectionsAndValues)
{
    // The Greek and Chinese greeting has characters that take one unit in UTF-16 but two or three
    // bytes in UTF-8, so a wrongly detected encoding cannot pass as it might with ASCII text.
    const QString text = EnglishText() + "\r\n[Extra]\r\nGreeting=\u0393\u03b5\u03b9\u03ac \u4f60\u597d\r\n";
    TvqWideStringMemIniFile utf16, utf8Mark, utf8;
    utf16.LoadFromBytes(Utf16WithMark(text));
    utf8Mark.LoadFromBytes("\xEF\xBB\xBF" + text.toUtf8());
    utf8.LoadFromBytes(text.toUtf8());
    const auto expected = Dump(utf8);
    // The English file has two sections and Extra is the third. Without this check, three files
    // that all failed to load would compare equal.
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(Dump(utf16), expected);
    EXPECT_EQ(Dump(utf8Mark), expected);

    auto source =
        std::make_unique<TvqQBLanguageSourceString>(TvqWideStringMemIniFile::DecodeText(Utf16WithMark(text)));
    // Values come back with "\r\n" between lines, while the defaults use a lone "\r", hence the
    // replacement before comparing.
    for (const TvqMessageText &message : vqMessageTexts())
        EXPECT_EQ(source->ReadString("Lumora", message.Key, "?").replace("\r\n", "\r"),
                  QString(message.Default))
            << message.Key;
    EXPECT_EQ(source->ReadString("Extra", "Greeting", ""), "\u0393\u03b5\u03b9\u03ac \u4f60\u597d");
}

TEST(LanguageText, ParsingRules)
{
    const QString text = "Orphan=before any section\n"
                         "[S]\n"
                         "  ; a comment\n"
                         "\n"
                         "A=x=y\f"       // only the first "=" separates; form feed breaks
                         "B=b\u0085"     // next line
                         "C=c\u2028"     // line separator
                         "  [T]  \u2029" // trimmed section header, paragraph separator
                         "D=d\r"
                         "[S]\r\n" // continues S
                         "NoValue\n"
                         "E=last line without break";
    TvqWideStringMemIniFile ini;
    ini.SetText(text);
    // S appears twice in the text but is listed once, and E from its second part is found below
    // along with A from the first.
    EXPECT_EQ(ini.SectionNames(), (QStringList{"S", "T"}));
    TvqQBLanguageSourceString source(text);
    const std::pair<const char *, const char *> expected[] = {
        {"A", "x=y"},    {"B", "b"}, {"C", "c"}, {"NoValue", ""}, {"E", "last line without break"},
        {"Orphan", "?"},
    };
    // A line without "=" is a key with an empty value, so NoValue gives "" and not the default
    // "?". Orphan stands before any section and does not end up in S.
    for (const auto &[key, value] : expected)
        EXPECT_EQ(source.ReadString("S", key, "?"), QString(value)) << key;
    EXPECT_EQ(source.ReadString("T", "D", "?"), "d");
    EXPECT_EQ(source.ReadString("Missing", "D", "?"), "?");
}

// Numbered lines: Key.0 .. Key.N make one value; only the key itself or Key "." digits belong to it.
TEST(LanguageText, NumberedKeysMatchExactlyAndAreCapped)
{
    TvqQBLanguageSourceString source("[L]\n"
                                     "vqQBErrorExecQuery.0=Error executing query:\n"
                                     "vqQBErrorExecQuery.1=%0:s\n"
                                     "vqQBErrorExecQuery.2=Message:\n"
                                     "vqQBErrorExecQuery.3=%1:s\n"
                                     "vqQBCopy=Kopieren\n"
                                     "vqQBCopyToNewUnionSubQuery=Kopie\n"
                                     "Gap.0=a\nGap.2=c\n"
                                     "Odd.x=dropped\nOdd.1a=dropped\nOdd.=dropped\nOdd.-1=dropped\n"
                                     "Huge.0=a\nHuge.2000000000=boom\nHuge.1001=also ignored\n");
    EXPECT_EQ(source.ReadString("L", "vqQBErrorExecQuery", ""),
              "Error executing query:\r\n%0:s\r\nMessage:\r\n%1:s");
    EXPECT_EQ(source.ReadString("L", "vqQBCopy", ""), "Kopieren");
    // vqQBCopyTo is only the beginning of vqQBCopyToNewUnionSubQuery, and a shared beginning must
    // not count as a match.
    EXPECT_EQ(source.ReadString("L", "vqQBCopyTo", "?"), "?");
    // The missing Gap.1 becomes an empty line, which keeps c at its own position.
    EXPECT_EQ(source.ReadString("L", "Gap", ""), "a\r\n\r\nc");
    // None of the suffixes "x", "1a", "" and "-1" is made of digits alone, so no line belongs to
    // Odd and the default is returned.
    EXPECT_EQ(source.ReadString("L", "Odd", "default"), "default");
    EXPECT_EQ(source.ReadString("L", "Huge", ""), "a");

    source.DeleteKey("L", "vqQBCopy");
    EXPECT_EQ(source.ReadString("L", "vqQBCopy", "?"), "?");
    EXPECT_EQ(source.ReadString("L", "vqQBCopyToNewUnionSubQuery", "?"), "Kopie") << "a longer key survives";
    // Deleting the plain key takes all its numbered lines along; one left behind would still be
    // read as a value.
    source.DeleteKey("L", "vqQBErrorExecQuery");
    EXPECT_EQ(source.ReadString("L", "vqQBErrorExecQuery", "?"), "?");
}

TEST(LanguageText, WriteAndReadBack)
{
    TvqQBLanguageSourceString source("[L]\nK.0=old\nK.1=old\nKeep=1\n");
    // Each value is written over the one before, so stale numbered lines would show up: "one line"
    // has to displace both K.0 and K.1, and the empty text both lines of "trailing\r\n". The last
    // value checks that an "=" inside a value survives.
    const QString values[] = {"one line", "two\r\nlines", "trailing\r\n", "", "has = sign"};
    for (const QString &value : values) {
        source.WriteString("L", "K", value);
        EXPECT_EQ(source.ReadString("L", "K", "?"), value);
    }
    EXPECT_EQ(source.ReadString("L", "Keep", "?"), "1");

    source.WriteStrings("L", "cb.Items", {"a", "b", "c"});
    QStringList items;
    // The list of defaults sets the length of the result: with four defaults and three stored
    // items, the fourth default remains.
    source.ReadStrings("L", "cb.Items", items, {"1", "2", "3", "4"});
    EXPECT_EQ(items, (QStringList{"a", "b", "c", "4"}))
        << "fewer translated items keep the defaults after them";
    // With a single default the stored b and c are left out, so a translation cannot add items to
    // a list.
    source.ReadStrings("L", "cb.Items", items, {"1"});
    EXPECT_EQ(items, (QStringList{"a"}));
    source.DeleteStrings("L", "cb.Items");
    source.ReadStrings("L", "cb.Items", items, {"1", "2"});
    EXPECT_EQ(items, (QStringList{"1", "2"}));
}

TEST(LanguageText, GeneralSettingsAndCodePages)
{
    struct Case
    {
        const char *Settings;
        int CharSet;
        bool RightToLeft;
        int CodePage;
    };
    // An unknown or absent character set gives DEFAULT_CHARSET and code page 1252, and names are
    // matched without regard to case. The direction follows the character set until BiDiMode is
    // present: BiDiLeftToRight then turns Arabic to left-to-right, while the unknown value
    // "whatever" makes even Russian right-to-left.
    const Case cases[] = {
        {"CharSet=ANSI_CHARSET", ANSI_CHARSET, false, 1252},
        {"", DEFAULT_CHARSET, false, 1252},
        {"CharSet=nonsense", DEFAULT_CHARSET, false, 1252},
        {"CharSet=easteurope_charset", EASTEUROPE_CHARSET, false, 1250},
        {"CharSet=HEBREW_CHARSET", HEBREW_CHARSET, true, 1255},
        {"CharSet=ARABIC_CHARSET\nBiDiMode=BiDiLeftToRight", ARABIC_CHARSET, false, 1256},
        {"CharSet=RUSSIAN_CHARSET\nBiDiMode=whatever", RUSSIAN_CHARSET, true, 1251},
        {"CharSet=SHIFTJIS_CHARSET", SHIFTJIS_CHARSET, false, 932},
        {"CharSet=GREEK_CHARSET", GREEK_CHARSET, false, 1253},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Settings);
        TvqQBLanguageSourceString source(QString("[General Settings]\n") + c.Settings + "\n");
        EXPECT_EQ(source.CharSet(), c.CharSet);
        EXPECT_EQ(source.RightToLeft(), c.RightToLeft);
        EXPECT_EQ(CharSetToCodePage(source.CharSet()), c.CodePage);
    }

    // The bytes depend on the CharSet of the source itself: U+0159 is F8 in code page 1250 and
    // does not exist in 1252.
    TvqQBLanguageSourceString czech(
        "[General Settings]\nCharSet=EASTEUROPE_CHARSET\n[L]\nK=P\u0159\u00edkaz\n");
    EXPECT_EQ(czech.ReadStringAnsi("L", "K", ""), QByteArray("P\xF8\xEDkaz")) << "code page 1250";
    TvqQBLanguageSourceString english("[General Settings]\nCharSet=ANSI_CHARSET\n[L]\nK=Caf\u00e9 \u20ac\n");
    EXPECT_EQ(english.ReadStringAnsi("L", "K", ""), QByteArray("Caf\xE9 \x80")) << "code page 1252";
    // The default is already in bytes and is returned as given, without another conversion.
    EXPECT_EQ(english.ReadStringAnsi("L", "Missing", "d\xE9"), QByteArray("d\xE9"));
    // A character the code page lacks becomes one "?", so the text around it is kept.
    EXPECT_EQ(EncodeToCodePage("a\u4f60b", 1252), QByteArray("a?b"));
}

// Subscriber that counts its calls; two instances share one method, so only the object address
// tells their entries apart.
struct Window
{
    int Calls = 0;
    void OnLocalize(TObject *) { ++Calls; }
};

TEST(LanguageManager, SelectRelocalizesAndMinusOneRestoresTheBuiltInTexts)
{
    TvqQBLanguageManager manager;
    const int german = manager.AddFromString("Deutsch", "[Lumora]\nvqQBCopy=Kopieren\n");
    // The third argument makes this source the default one, which is separate from the current
    // one: nothing is selected yet, and Translate below still returns the built-in text.
    manager.AddFromString("Other", "[Lumora]\n", true);
    EXPECT_EQ(manager.DefaultSource(), manager.GetSource(1));
    TvqQBLocalizerStandalone localizer("Lumora", &manager);
    int localized = 0;
    localizer.SetOnLocalize([&](TObject *) { ++localized; });

    EXPECT_EQ(localizer.Translate("vqQBCopy", "Copy"), "Copy");
    manager.Select(german);
    EXPECT_EQ(localizer.Translate("vqQBCopy", "Copy"), "Kopieren");
    EXPECT_EQ(localizer.Translate("vqQBPaste", "Paste"), "Paste") << "absent keys fall back";
    manager.Select(german);
    EXPECT_EQ(localized, 1) << "selecting the current index does nothing";
    // The failed call must leave the selection as it was, which the next line checks.
    EXPECT_THROW(manager.Select(7), EListError);
    EXPECT_EQ(manager.CurrentIndex(), german);
    manager.Select(-1);
    EXPECT_EQ(localizer.Translate("vqQBCopy", "Copy"), "Copy");
    // One call came from selecting German and one from going back to -1; the repeated and the
    // failed selection added none.
    EXPECT_EQ(localized, 2);
}

// Two windows subscribe the same method; closing the first must remove its own entry, not the last one.
TEST(LanguageManager, RemovingALocalizeHandlerRemovesThatSubscriberOnly)
{
    TvqQBLanguageManager manager;
    manager.AddFromString("A", "[Lumora]\n");
    TvqQBLocalizerStandalone localizer("Lumora", &manager);
    auto first = std::make_unique<Window>();
    Window second;
    localizer.AddLocalizeHandler<&Window::OnLocalize>(first.get());
    localizer.AddLocalizeHandler<&Window::OnLocalize>(&second);
    localizer.RemoveLocalizeHandler<&Window::OnLocalize>(first.get());
    // The first window is destroyed before the language changes, so an entry left for it would be
    // called on a freed object.
    first.reset();
    manager.Select(0);
    EXPECT_EQ(second.Calls, 1);
    EXPECT_EQ(localizer.LocalizeHandlerCount(), 1);
}

TEST(LanguageManager, LocalizersUnregisterAndFormBoundOnesWaitForTheirDefaults)
{
    // Stands in for a form whose captions must be stored before they can be translated. The
    // counters show when the base class calls each override.
    struct TFormLike : TvqQBLocalizerBase
    {
        using TvqQBLocalizerBase::TvqQBLocalizerBase;
        int Stored = 0, Done = 0;
        QString GetSectionName() const override { return "TForm"; }
        bool IsFormBound() const override { return true; }
        void StoreDefaults() override
        {
            ++Stored;
            StoreDefaultWide("bOk.Caption", "OK");
        }
        void DoLocalize() override { ++Done; }
    };
    TvqQBLanguageManager manager;
    manager.AddFromString("A", "[TForm]\nbOk.Caption=Bien\n");
    {
        TFormLike form(&manager);
        // The form is registered but not loaded, so the selection reaches it only later, through
        // Loaded.
        manager.Select(0);
        EXPECT_EQ(form.Done, 0) << "no defaults yet";
        form.Loaded();
        EXPECT_EQ(form.Stored, 1);
        EXPECT_EQ(form.Done, 1);
        // Stored defaults are found without regard to the case of the key.
        EXPECT_EQ(form.DefaultWide("BOK.caption"), "OK");
        EXPECT_EQ(form.Translate("bOk.Caption", form.DefaultWide("bOk.Caption")), "Bien");
        EXPECT_EQ(manager.LocalizerCount(), 1);
    }
    EXPECT_EQ(manager.LocalizerCount(), 0);
    manager.Select(-1); // nothing dangling to call
}

TEST(Messages, KeysDefaultsAndLocalizedFormatting)
{
    // Adding or removing a message changes this number, so it has to be updated together with the
    // table.
    EXPECT_EQ(vqMessageTexts().size(), 110u);
    for (const char *key :
         {"vqQBNoLinkedObjects", "vqQBDuplicatedAlias", "vqQBDuplicatedName", "vqQBStatementTooDeep",
          "vqQBVirtualFieldRefersToItself", "vqQBVirtualObjectRefersToItself", "vqQBExpressionKeptAsString",
          "vqQBSortTypeNullsFirst", "vqQBSortTypeNullsLast", "vqQBStatementTooWide",
          "vqQBStatementTooManyLookups", "vqQBStatementTooManyFields"})
        EXPECT_FALSE(vqMessageDefault(key).isEmpty()) << key;
    EXPECT_EQ(vqMessageDefault("vqQBUnexpectedTokenAt"), " Unexpected token \"%0:s\" at line %1:d, pos %2:d");
    EXPECT_EQ(vqMessageDefault("nope"), "");

    TvqQBLanguageManager *global = GetQBLanguageManager();
    global->Select(-1);
    EXPECT_EQ(vqLocalizedFormat("vqQBUnexpectedTokenAt", {"%d%s", 1, 2}),
              " Unexpected token \"%d%s\" at line 1, pos 2");
    // The index is taken from the return value because it depends on how many sources the shared
    // manager already holds.
    const int custom =
        global->AddFromString("Broken", "[Lumora]\nvqQBUnknownObjectName=Nome desconhecido: %s %d %\n");
    global->Select(custom);
    // The only argument fills "%s" and its own "%s" is not expanded. "%d" has no argument left and
    // the last "%" has no conversion letter, so both stay visible.
    EXPECT_EQ(vqLocalizedFormat("vqQBUnknownObjectName", {"t%s"}), "Nome desconhecido: t%s %d %");
    global->Select(-1);
}

} // namespace
