// The InterBase and Firebird scanners: tokens of a table of texts for each, and their keyword tables.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/interbase/FBScanner.h"
#include "dialects/interbase/FBTokens.h"
#include "dialects/interbase/IBScanner.h"
#include "dialects/interbase/IBTokens.h"

#include <gtest/gtest.h>

namespace {

// Runs a dialect's scanner over a corpus file and compares the rendered tokens, and the token
// positions where an entry lists them, with the expected text. Each entry gets a scanner of its
// own, so no state passes from one text to the next. The two corpus tests only choose the scanner
// and the file, while the keyword test calls the lookup functions directly, without scanning.
template <class Scanner> void CheckTokens(const char *File)
{
    const auto entries = ReadCorpusFrom(QStringLiteral(LUMORA_IB_TEST_DATA), QString::fromLatin1(File));
    // With no entries the loop would check nothing and the test would pass, so an empty corpus is
    // a failure.
    ASSERT_FALSE(entries.empty());
    for (const CorpusEntry &e : entries) {
        Scanner scanner;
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

} // namespace

TEST(FbScanner, TokensOfTheCorpus)
{
    CheckTokens<FBScanner>("fb_scanner.txt");
}

TEST(IbScanner, TokensOfTheCorpus)
{
    CheckTokens<IBScanner>("ib_scanner.txt");
}

TEST(IbFamilyScanner, KeywordTables)
{
    EXPECT_EQ(fb::KeywordCount(), 311);
    EXPECT_EQ(ib::KeywordCount(), 284);
    struct Case
    {
        // The function pointer lets one table cover both dialects, whose codes differ: "select" is
        // 226 in one and 222 in the other. A word that is no keyword gives -1, as "first" does for
        // InterBase.
        int32_t (*Lookup)(const QString &);
        const char *Word;
        int32_t Kind;
    } cases[] = {{fb::LookupKeyword, "select", 226},  {fb::LookupKeyword, "first", 311},
                 {fb::LookupKeyword, "skip", 313},    {fb::LookupKeyword, "substring", 336},
                 {fb::LookupKeyword, "action", 12},   {fb::LookupKeyword, "trailing", 303},
                 {fb::LookupKeyword, "percent", -1},  {fb::LookupKeyword, "ties", -1},
                 {ib::LookupKeyword, "select", 222},  {ib::LookupKeyword, "action", 8},
                 {ib::LookupKeyword, "yearday", 280}, {ib::LookupKeyword, "rows", 284},
                 {ib::LookupKeyword, "ties", 286},    {ib::LookupKeyword, "cast", 306},
                 {ib::LookupKeyword, "first", -1},    {ib::LookupKeyword, "skip", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(c.Lookup(QString::fromLatin1(c.Word)), c.Kind) << c.Word;
}
