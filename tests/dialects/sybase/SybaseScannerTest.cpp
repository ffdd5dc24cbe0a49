/*
 * Checks the Sybase scanner alone, without a parser. Corpus entries are scanned and compared as
 * rendered token lists, the keyword table is tested by samples and then in full, and one text is
 * scanned with skipping switched off.
 */
#include "dialects/sybase/SybaseScanner.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/sybase/SybaseTokens.h"

#include <gtest/gtest.h>

TEST(SybaseScanner, TokensOfTheCorpus)
{
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("sybase_scanner.txt"))) {
        SybaseScanner scanner;
        scanner.ScanText(e.Value(QStringLiteral("sql")));
        EXPECT_EQ(ShowEscapes(RenderTokens(scanner)).toStdString(),
                  ShowEscapes(e.Value(QStringLiteral("tokens"))).toStdString())
            << e.Where.toStdString();
        // Token positions are compared only for entries that give them.
        if (e.Has(QStringLiteral("at"))) {
            EXPECT_EQ(TokenPositions(scanner).toStdString(), e.Value(QStringLiteral("at")).toStdString())
                << e.Where.toStdString();
        }
    }
}

TEST(SybaseScanner, KeywordTableKinds)
{
    using namespace sybase;
    // The lookup ignores case and needs the whole word: SeLeCt is a keyword, selects is not, and
    // version without its f_ prefix is an identifier.
    struct Case
    {
        const char *Word;
        int32_t Kind;
    } cases[] = {{"avg", 9},
                 {"in", 17},
                 {"with", 18},
                 {"views", 51},
                 {"base64", 61},
                 {"any", 73},
                 {"numeric", 107},
                 {"remote", 118},
                 {"xlock", 132},
                 {"end", 139},
                 {"rowguidcol", 141},
                 {"f_connections", 142},
                 {"f_version", 174},
                 {"ties", 177},
                 {"system_user", 181},
                 {"~", kTilde},
                 {"SeLeCt", kwSELECT},
                 {"F_Version", kwF_VERSION},
                 {"version", kIdentifier},
                 {"selects", kIdentifier}};
    for (const Case &c : cases)
        EXPECT_EQ(LookupKeyword(QString::fromUtf8(c.Word)), c.Kind) << c.Word;
    ASSERT_EQ(KeywordCount(), 173);
    // Looking up an entry's own text has to lead back to its kind, so a word listed twice with
    // different kinds fails.
    for (int i = 0; i < KeywordCount(); ++i)
        EXPECT_EQ(LookupKeyword(QString::fromLatin1(KeywordText(i))), KeywordKind(i)) << KeywordText(i);
}

TEST(SybaseScanner, CommentAndBlankSkippingSwitchedOff)
{
    SybaseScanner scanner;
    // Both switches have to be set before ScanText, which does the scanning. The blank then
    // becomes a token, and "--" gives two minus tokens with b as an identifier after them.
    scanner.SetSkipComments(false);
    scanner.SetSkipIgnoreChars(false);
    scanner.ScanText(QStringLiteral(" a--b"));
    EXPECT_EQ(RenderTokens(scanner).toStdString(), "211⟨ ⟩ 8⟨a⟩ 189⟨-⟩ 189⟨-⟩ 8⟨b⟩ 0⟨EOF⟩");
}
