/*
 * Checks the Oracle scanner on two levels: the tokens of whole texts against a corpus, and the
 * keyword table by itself. The corpus helper is given a factory, so it can make scanners as it
 * needs them. The table is tried first with chosen words and then entry by entry, where looking up
 * an entry's text has to return that entry's own kind.
 */
#include "dialects/oracle/ORACLEScanner.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/oracle/ORACLETokens.h"

#include <gtest/gtest.h>

TEST(ORACLEScanner, TokensOfTheCorpus)
{
    ExpectScannerCorpus(QStringLiteral("oracle_scanner.txt"),
                        [] { return std::make_unique<ORACLEScanner>(); });
}

TEST(ORACLEScanner, KeywordTableKinds)
{
    using namespace oracle;
    // Words match in any case, so Sequential gives 150. The table spells its entry readcommited,
    // so ReadCommitted with a double t is an ordinary identifier.
    struct Case
    {
        const char *Word;
        int32_t Kind;
    } cases[] = {{"avg", 12},
                 {"with", 128},
                 {"search", 136},
                 {"until", 152},
                 {"reference", 156},
                 {"some", 174},
                 {"connect_by_root", 180},
                 {"multiset", 233},
                 {"read", 235},
                 {"substring", 248},
                 {"case", 250},
                 {"rownum", 253},
                 {"auto", 255},
                 {"xmldata", 289},
                 {"Sequential", 150},
                 {"ReadCommitted", kIdentifier},
                 {"readcommited", 273},
                 {"selects", kIdentifier}};
    for (const Case &c : cases) {
        const QString w = QString::fromUtf8(c.Word);
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), c.Kind) << c.Word;
    }
    ASSERT_EQ(KeywordCount(), 260);
    // Keywords and punctuation share the numbers 12 to 297 without clashing.
    const int32_t punctuation[] = {kSemicolon, kSlash,      kComma, kLParen,       kRParen,   kEq,
                                   kLBracket,  kRBracket,   kPlus,  kMinus,        kConcat,   kStar,
                                   kDot,       kDotStar,    kArrow, kAt,           kNotEqual, kBangEqual,
                                   kLessEqual, kNotGreater, kLess,  kGreaterEqual, kNotLess,  kGreater};
    // Two entries with the same text but different kinds would fail here, as a lookup can return
    // only one of them.
    for (int i = 0; i < KeywordCount(); ++i) {
        const QString w = QString::fromLatin1(KeywordText(i));
        EXPECT_EQ(LookupKeyword(w.constData(), static_cast<int>(w.size())), KeywordKind(i)) << KeywordText(i);
        for (int32_t p : punctuation)
            EXPECT_NE(KeywordKind(i), p) << KeywordText(i);
        // No keyword may use 129 or 130, and kNoSym is the exclusive upper bound.
        EXPECT_TRUE(KeywordKind(i) >= 12 && KeywordKind(i) < kNoSym && KeywordKind(i) != 129 &&
                    KeywordKind(i) != 130)
            << KeywordText(i);
    }
}
