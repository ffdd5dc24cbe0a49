/*
 * Scans each SQL text of a corpus file and compares the rendered tokens, and where an entry lists
 * them the token positions, with the stored answers. The keyword table is then checked from two
 * sides: chosen words must give fixed kinds, and a walk over the whole table must find each entry
 * again.
 */
#include "dialects/informix/INFORMIXScanner.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/informix/INFORMIXTokens.h"

#include <gtest/gtest.h>

TEST(INFORMIXScanner, TokensOfTheCorpus)
{
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("informix_scanner.txt"))) {
        INFORMIXScanner scanner;
        scanner.ScanText(e.Value(QStringLiteral("sql")));
        // Both sides pass through ShowEscapes, so they are compared in the same escaped form.
        EXPECT_EQ(ShowEscapes(RenderTokens(scanner)).toStdString(),
                  ShowEscapes(e.Value(QStringLiteral("tokens"))).toStdString())
            << e.Where.toStdString();
        if (e.Has(QStringLiteral("at"))) {
            EXPECT_EQ(TokenPositions(scanner).toStdString(), e.Value(QStringLiteral("at")).toStdString())
                << e.Where.toStdString();
        }
    }
}

TEST(INFORMIXScanner, KeywordTableKinds)
{
    using namespace informix;
    // Lookup ignores case, as CurrVal and SeLeCt show, but needs the whole word, so selects is an
    // identifier.
    struct Case
    {
        const char *Word;
        int32_t Kind;
    } cases[] = {{"avg", 9},
                 {"in", 19},
                 {"for", 23},
                 {"of", 27},
                 {"order", 29},
                 {"all", 34},
                 {"where", 37},
                 {"group", 46},
                 {"as", 50},
                 {"any", 70},
                 {"rowid", 77},
                 {"row", 82},
                 {"fraction", 97},
                 {"lvarchar", 114},
                 {"cast", 130},
                 {"extend", 132},
                 {"nextval", 142},
                 {"CurrVal", kwCURRVAL},
                 {"SeLeCt", kwSELECT},
                 {"selects", kIdentifier},
                 {"national", kIdentifier},
                 {"top", kIdentifier}};
    for (const Case &c : cases)
        EXPECT_EQ(LookupKeyword(QString::fromUtf8(c.Word)), c.Kind) << c.Word;
    ASSERT_EQ(KeywordCount(), 114);
    // Looking up each entry's own text must return its kind; a word listed twice with different
    // kinds would fail here.
    for (int i = 0; i < KeywordCount(); ++i)
        EXPECT_EQ(LookupKeyword(QString::fromLatin1(KeywordText(i))), KeywordKind(i)) << KeywordText(i);
}
