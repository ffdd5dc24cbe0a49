/*
 * Checks how Access SQL text is cut into tokens and how words are looked up as keywords. The skip
 * switches are set first, ScanText then reads the text, and the tokens are rendered as kind and
 * text for comparison with a corpus entry or a literal.
 */
#include "dialects/access/ACCESSScanner.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/access/ACCESSTokens.h"

#include <gtest/gtest.h>

TEST(ACCESSScanner, TokensOfTheCorpus)
{
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("access_scanner.txt"))) {
        // A new scanner for each entry keeps tokens and settings from carrying over.
        ACCESSScanner scanner;
        scanner.ScanText(e.Value(QStringLiteral("sql")));
        EXPECT_EQ(ShowEscapes(RenderTokens(scanner)).toStdString(),
                  ShowEscapes(e.Value(QStringLiteral("tokens"))).toStdString())
            << e.Where.toStdString();
        // Positions are compared only for entries that record them.
        if (e.Has(QStringLiteral("at"))) {
            EXPECT_EQ(TokenPositions(scanner).toStdString(), e.Value(QStringLiteral("at")).toStdString())
                << e.Where.toStdString();
        }
    }
}

TEST(ACCESSScanner, KeywordTableKinds)
{
    using namespace msaccess;
    struct Case
    {
        const char *Word;
        // Plain numbers pin the kinds themselves, which a comparison by constant name would not
        // do.
        int32_t Kind;
    } cases[] = {{"avg", 13},
                 {"end", 111},
                 {"zone", 306},
                 {"order", 310},
                 {"on", 317},
                 {"or", 318},
                 {"weekday", 429},
                 {"SeLeCt", kwSELECT},
                 {"IIf", kwIIF},
                 {"of", kIdentifier},
                 {"oleobject", kIdentifier},
                 {"left$", kIdentifier},
                 {"chr", kwCHR},
                 {"selects", kIdentifier}};
    for (const Case &c : cases)
        EXPECT_EQ(LookupKeyword(QString::fromUtf8(c.Word)), c.Kind) << c.Word;
    ASSERT_EQ(KeywordCount(), 375);
    // Every table entry must find its own kind again, so two equal words with different kinds
    // would fail.
    for (int i = 0; i < KeywordCount(); ++i)
        EXPECT_EQ(LookupKeyword(QString::fromLatin1(KeywordText(i))), KeywordKind(i)) << KeywordText(i);
    // Keywords compare by Unicode lower case, never by a narrowed 8-bit text.
    EXPECT_EQ(LookupKeyword(QString::fromUtf8("ſelect")), kIdentifier);
}

TEST(ACCESSScanner, BlankSkippingSwitchedOff)
{
    ACCESSScanner scanner;
    scanner.SetSkipComments(false);
    scanner.SetSkipIgnoreChars(false);
    scanner.ScanText(QStringLiteral("a b--c"));
    // With both switches off the blank becomes a token of its own, and "--" gives two hyphens
    // followed by c instead of opening a comment.
    EXPECT_EQ(RenderTokens(scanner).toStdString(), "3⟨a⟩ 434⟨ ⟩ 3⟨b⟩ 326⟨-⟩ 326⟨-⟩ 3⟨c⟩ 0⟨EOF⟩");
}

// Blanks skipped but comments not: "-" may then begin a token after the blank a name's reading steps
// over, and it is no part of the name before the blank.
TEST(ACCESSScanner, CommentsSwitchedOffLeaveAHyphenAfterABlankToItself)
{
    ACCESSScanner scanner;
    scanner.SetSkipComments(false);
    scanner.ScanText(QStringLiteral("END -EXEC end-exec"));
    // Without a blank, "end-exec" is a single token of kind 112; with one, END and EXEC keep their
    // own kinds.
    EXPECT_EQ(RenderTokens(scanner).toStdString(), "111⟨END⟩ 326⟨-⟩ 117⟨EXEC⟩ 112⟨end-exec⟩ 0⟨EOF⟩");
}
