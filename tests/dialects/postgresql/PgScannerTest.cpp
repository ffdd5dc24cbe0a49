// The PostgreSQL scanner: tokens of a table of texts, the keyword table and the substring search.
#include "DialectTestSupport.h"
#include "dialects/postgresql/PGSQLScanner.h"
#include "dialects/postgresql/PGSQLTokens.h"

#include <gtest/gtest.h>

// Checks the scanner on its corpus through a factory, which lets the helper make a new scanner
// whenever it needs one, and then its two static lookups directly.
TEST(PgScanner, TokensOfTheCorpus)
{
    ExpectScannerCorpus(QStringLiteral("pg_scanner.txt"), [] { return std::make_unique<PGSQLScanner>(); });
}

TEST(PgScanner, KeywordTable)
{
    using namespace pgsql;
    EXPECT_EQ(KeywordCount(), 229);
    struct Case
    {
        // Signs are found in the same table as words. A word outside it gives -1, and "selec"
        // shows that the beginning of a keyword is not enough.
        const char *Word;
        int32_t Kind;
    } cases[] = {{"select", kwSELECT}, {"preceding", 55}, {"epoch", 119}, {"millennium", 122}, {"=", kEq},
                 {"?", kQuestion},     {"$", kDollar},    {"user", 251},  {"natural", -1},     {"selec", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(LookupKeyword(QString::fromLatin1(c.Word)), c.Kind) << c.Word;
    EXPECT_EQ(kwSELECT, 63);
}

TEST(PgScanner, PosFrom)
{
    // Positions count from 1 and 0 means not found. In "$x$ab$x$" the second tag starts at 6; a
    // search from 4 passes over the first tag, and from 7 no whole tag is left.
    EXPECT_EQ(PGSQLScanner::PosFrom(QStringLiteral("$x$"), QStringLiteral("$x$ab$x$"), 4), 6);
    EXPECT_EQ(PGSQLScanner::PosFrom(QStringLiteral("$x$"), QStringLiteral("$x$ab$x$"), 7), 0);
    EXPECT_EQ(PGSQLScanner::PosFrom(QStringLiteral("a"), QStringLiteral("bca"), 1), 3);
    EXPECT_THROW(PGSQLScanner::PosFrom(QStringLiteral("a"), QStringLiteral("a"), -1), std::out_of_range);
}
