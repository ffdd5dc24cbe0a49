/*
 * Compares the tokens the SQL Server scanner makes with those stored in a corpus file, and checks
 * the keyword table. Corpus tokens are rendered to text, and their positions are compared only for
 * entries that give them. The keyword checks call the lookup directly, without a scanner.
 */
#include "dialects/mssql/MSSQLScanner.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/mssql/MSSQLTokens.h"

#include <gtest/gtest.h>

TEST(MSSQLScanner, TokensOfTheCorpus)
{
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("mssql_scanner.txt"))) {
        MSSQLScanner scanner;
        scanner.ScanText(e.Value(QStringLiteral("sql")));
        EXPECT_EQ(ShowEscapes(RenderTokens(scanner)).toStdString(),
                  ShowEscapes(e.Value(QStringLiteral("tokens"))).toStdString())
            << e.Where.toStdString();
        if (e.Has(QStringLiteral("at"))) {
            EXPECT_EQ(TokenPositions(scanner).toStdString(), e.Value(QStringLiteral("at")).toStdString())
                << e.Where.toStdString();
        }
    }
}

TEST(MSSQLScanner, KeywordTableKinds)
{
    using namespace mssql;
    // Lookup ignores letter case and matches whole words only, so selects gives -1, as does an
    // empty word. The two spellings of parametrization share one kind.
    struct Case
    {
        const char *Word;
        int32_t Kind;
    } cases[] = {{"avg", 13},
                 {"writetext", 204},
                 {"go", 208},
                 {"only", 214},
                 {"ties", 218},
                 {"hint", 239},
                 {"xml", 241},
                 {"false", 256},
                 {"parse", 268},
                 {"cast", 283},
                 {"@@", 285},
                 {"numeric", 367},
                 {"SeLeCt", kwSELECT},
                 {"F_Version", kwF_VERSION},
                 {"parametrization", kwPARAMETRIZATION},
                 {"parameterization", kwPARAMETRIZATION},
                 {"selects", -1},
                 {"", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(LookupKeyword(QString::fromUtf8(c.Word)), c.Kind) << c.Word;
    ASSERT_EQ(KeywordCount(), 336);
    // Looking up each entry's own text must return its own kind, which fails for an entry the
    // lookup cannot reach.
    for (int i = 0; i < KeywordCount(); ++i) {
        EXPECT_EQ(LookupKeyword(QString::fromLatin1(KeywordText(i))), KeywordKind(i)) << KeywordText(i);
        EXPECT_TRUE(KeywordKind(i) != 205 && KeywordKind(i) != 206) << KeywordText(i);
    }
}

TEST(MSSQLScanner, CommentsSwitchedOffAreOperators)
{
    MSSQLScanner scanner;
    // With skipping off, -- is read as two minus operators and b stays a token.
    scanner.SetSkipComments(false);
    scanner.ScanText(QStringLiteral("a--b"));
    EXPECT_EQ(RenderTokens(scanner).toStdString(), "4⟨a⟩ 261⟨-⟩ 261⟨-⟩ 4⟨b⟩ 0⟨EOF⟩");
}
