/*
 * Compares the scanner's tokens with a corpus and checks the keyword table behind it. The table is
 * tested from both sides: chosen words must give fixed kinds, and each entry must be found again
 * by its own text. Token numbers are shared with punctuation, so the ranges are checked too.
 */
#include "dialects/sqlite/SQLiteScanner.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/sqlite/SQLiteTokens.h"

#include <gtest/gtest.h>

TEST(SQLiteScanner, TokensOfTheCorpus)
{
    ExpectScannerCorpus(QStringLiteral("sqlite_scanner.txt"),
                        [] { return std::make_unique<SQLiteScanner>(); });
}

TEST(SQLiteScanner, KeywordTableKinds)
{
    using namespace sqlite;
    // Lookup ignores case, as "SeLeCt" shows, and matches whole words: "selects" is an identifier,
    // and so is the empty text.
    struct Case
    {
        const char *Word;
        int32_t Kind;
    } cases[] = {{"avg", 15},      {"count", 19},        {"in", 22},       {"with", 27},
                 {"group", 47},    {"isnull", 69},       {"~", 80},        {"exists", 81},
                 {"$", 84},        {"bigint", 90},       {"cast", 141},    {"rowid", 143},
                 {"path", 147},    {"SeLeCt", kwSELECT}, {"_ROWID_", 145}, {"selects", kIdentifier},
                 {"", kIdentifier}};
    for (const Case &c : cases) {
        const QString w = QString::fromUtf8(c.Word);
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), c.Kind) << c.Word;
    }
    ASSERT_EQ(KeywordCount(), 112);
    // Keywords and punctuation share the numbers 15 to 151 without clashing.
    const int32_t punctuation[] = {kSemicolon, kComma, kLParen,    kRParen,     kStar,     kDotStar,
                                   kAmp,       kBar,   kShiftLeft, kShiftRight, kPlus,     kMinus,
                                   kConcat,    kSlash, kPercent,   kBang,       kQuestion, kColon,
                                   kDot,       kEq,    kEqEq,      kNotEqual,   kBangEqual};
    for (int i = 0; i < KeywordCount(); ++i) {
        const QString w = QString::fromLatin1(KeywordText(i));
        // Two entries with the same text but different kinds would fail here, as one lookup cannot
        // return both.
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), KeywordKind(i)) << KeywordText(i);
        for (int32_t p : punctuation)
            EXPECT_NE(KeywordKind(i), p) << KeywordText(i);
        // Both bounds are exclusive: a keyword equal to kGreaterEqual or kNoSym would be taken for
        // that token.
        EXPECT_TRUE(KeywordKind(i) > kGreaterEqual && KeywordKind(i) < kNoSym) << KeywordText(i);
    }
}
