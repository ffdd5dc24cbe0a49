/*
 * Checks the universal dialect's scanner at two levels: whole texts turned into a list of tokens,
 * and the keyword table that gives a word its token kind. Texts go through ScanText and are
 * compared as rendered kind and text pairs ending in EOF. The skip switches must be set before
 * scanning, since they decide which tokens the list receives.
 */
#include "dialects/generic/UNIVERSALScanner.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/UNIVERSALTokens.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(UniversalScanner, TokensOfTheCorpus)
{
    ExpectScannerCorpus(QStringLiteral("universal_scanner.txt"),
                        [] { return std::make_unique<UNIVERSALScanner>(); });
}

// The lookup takes a pointer and a length, ignores letter case and matches whole words only: "top"
// is 336, "tops" an identifier. An empty word is an identifier too.
TEST(UniversalScanner, KeywordTableKinds)
{
    using namespace universal;
    // First, the two around END-EXEC, the last; and the grammar's constants agree with the table.
    struct Case
    {
        const char *Word;
        int32_t Kind;
    } cases[] = {{"absent", 12},
                 {"end", 108},
                 {"epoch", 110},
                 {"zone", 398},
                 {"select", kwSELECT},
                 {"FROM", kwFROM},
                 {"Current_TimeStamp", kwCURRENT_TIMESTAMP},
                 {"xmlvalidate", 395},
                 {"~", kTilde},
                 {"top", 336},
                 {"tops", kIdentifier},
                 {"", kIdentifier}};
    for (const Case &c : cases) {
        const QString w = QString::fromUtf8(c.Word);
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), c.Kind) << c.Word;
    }
    ASSERT_EQ(KeywordCount(), 386);
    for (int i = 0; i < KeywordCount(); ++i) {
        const QString w = QString::fromLatin1(KeywordText(i));
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), KeywordKind(i)) << KeywordText(i);
        // END-EXEC has a kind of its own, 109, between "end" and "epoch", but no table entry; the
        // scanner has to put it together itself.
        EXPECT_NE(KeywordKind(i), kEndExec);
    }
}

TEST(UniversalScanner, IgnoringSwitchedOffMakesBlanksInvalid)
{
    UNIVERSALScanner scanner;
    scanner.SetSkipIgnoreChars(false);
    scanner.SetSkipComments(false);
    scanner.ScanText(QStringLiteral("a b--c"));
    // With comments not skipped, "--" opens nothing: it gives two hyphen tokens and "c" is read as
    // a name.
    EXPECT_EQ(RenderTokens(scanner).toStdString(), "4⟨a⟩ 424⟨ ⟩ 4⟨b⟩ 408⟨-⟩ 408⟨-⟩ 4⟨c⟩ 0⟨EOF⟩");
}

TEST(UniversalScanner, ReusedScannerStartsAfresh)
{
    UNIVERSALScanner scanner;
    scanner.ScanText(QStringLiteral("'a\r\nb' x"));
    scanner.ScanText(QStringLiteral("y"));
    EXPECT_EQ(RenderTokens(scanner).toStdString(), "4⟨y⟩ 0⟨EOF⟩");
    // The first text has a line break inside its literal, so a line counter that was not reset
    // would report 2.
    EXPECT_EQ(scanner.GetToken(0)->Line, 1);
}

// Blanks skipped but comments not: "-" may then begin a token after the blank a name's reading steps
// over, and it is no part of the name before the blank.
TEST(UniversalScanner, CommentsSwitchedOffLeaveAHyphenAfterABlankToItself)
{
    UNIVERSALScanner scanner;
    scanner.SetSkipComments(false);
    scanner.ScanText(QStringLiteral("END -EXEC end-exec"));
    EXPECT_EQ(RenderTokens(scanner).toStdString(), "108⟨END⟩ 408⟨-⟩ 115⟨EXEC⟩ 109⟨end-exec⟩ 0⟨EOF⟩");
}
