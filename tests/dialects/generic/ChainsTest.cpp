#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Reading
{
    RecognizeResult Result;
    // The text nested too deeply (the error names no token then).
    bool TooDeep = false;
};

Reading Read(TvqGrammarParser &Parser, TvqBaseScanner &Scanner, const QString &Text, bool TwoPasses)
{
    Scanner.ScanText(Text);
    Parser.ResetStatistics();
    Parser.TwoPasses = TwoPasses;
    Reading r;
    try {
        r.Result = RecognizeWith(Parser, Scanner, Parser.Rules().SelectStatement);
    } catch (const EvqSQLError &) {
        r.TooDeep = true;
    }
    return r;
}

} // namespace

TEST(LongChains, GrowLinearlyInEveryDialect)
{
    RegisterSyntaxProviders();
    const std::vector<CorpusEntry> entries = ReadCorpus(QStringLiteral("chains.txt"));
    ASSERT_FALSE(entries.empty());
    for (const CorpusEntry &e : entries) {
        const auto &[start, pattern] = e.Fields.front();
        ASSERT_EQ(start, u"select") << e.Where.toStdString();
        ASSERT_FALSE(Repeated(pattern, 1).isEmpty()) << e.Where.toStdString() << ": no {...} to repeat";
        const int pieces = e.Has(QStringLiteral("pieces")) ? e.Value(QStringLiteral("pieces")).toInt() : 25;
        const double bound =
            e.Has(QStringLiteral("growth")) ? e.Value(QStringLiteral("growth")).toDouble() : 5;
        for (const QString &dialect : SyntaxProviderShortNames()) {
            const std::string where = e.Where.toStdString() + " (" + dialect.toStdString() + ")";
            std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
            ProviderParser made(*provider);
            TvqGrammarParser *parser = made.Parser;
            ASSERT_NE(parser, nullptr) << where;
            TvqBaseScanner *scanner = made.Scanner.get();
            const QString shortText = Repeated(pattern, pieces);
            const Reading once = Read(*parser, *scanner, shortText, false);
            const Reading small = Read(*parser, *scanner, shortText, true);
            EXPECT_EQ(small.TooDeep, once.TooDeep) << where;
            EXPECT_EQ(small.Result.Accepted, once.Result.Accepted) << where;
            EXPECT_EQ(small.Result.Decisions, once.Result.Decisions) << where;
            EXPECT_EQ(small.Result.ErrorAt.toStdString(), once.Result.ErrorAt.toStdString()) << where;
            const Reading large = Read(*parser, *scanner, Repeated(pattern, 4 * pieces), true);
            if (!small.Result.Accepted || !large.Result.Accepted)
                continue;
            const double growth = static_cast<double>(large.Result.ReusedRuleEntries) /
                                  static_cast<double>(std::max<int64_t>(1, small.Result.ReusedRuleEntries));
            EXPECT_LE(growth, bound) << where << ": " << small.Result.ReusedRuleEntries << " -> "
                                     << large.Result.ReusedRuleEntries << " entries into reused rules";
        }
    }
}
