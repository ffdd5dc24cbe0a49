#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

// The start rule a field names: select, expression, condition or from.
TvqRule StartOf(const TvqStartRules &Rules, const QString &Field)
{
    if (Field == u"select")
        return Rules.SelectStatement;
    if (Field == u"expression")
        return Rules.Expression;
    if (Field == u"condition")
        return Rules.SearchCondition;
    if (Field == u"from")
        return Rules.FromObject;
    return TvqRule();
}

} // namespace

// Pieces that read in two ways ending at the same token, repeated many times in a row, keep few live
// paths in every dialect (without merging the ties the paths double at each repetition).
TEST(RepeatedTies, KeepFewPathsInEveryDialect)
{
    RegisterSyntaxProviders();
    const std::vector<CorpusEntry> entries = ReadCorpus(QStringLiteral("ties.txt"));
    ASSERT_FALSE(entries.empty());
    const QStringList all = SyntaxProviderShortNames();
    for (const CorpusEntry &e : entries) {
        const auto &[start, pattern] = e.Fields.front();
        const int count = e.Has(QStringLiteral("repeat")) ? e.Value(QStringLiteral("repeat")).toInt() : 24;
        const int bound = e.Has(QStringLiteral("paths")) ? e.Value(QStringLiteral("paths")).toInt() : 8;
        const QStringList refused = e.Value(QStringLiteral("refused")).split(u' ', Qt::SkipEmptyParts);
        for (const QString &name : refused)
            ASSERT_TRUE(all.contains(name)) << e.Where.toStdString() << ": no dialect " << name.toStdString();
        ASSERT_FALSE(Repeated(pattern, 1).isEmpty()) << e.Where.toStdString() << ": no {...} to repeat";
        for (const QString &dialect : all) {
            const std::string where = e.Where.toStdString() + " (" + dialect.toStdString() + ")";
            std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
            ProviderParser made(*provider);
            TvqGrammarParser *parser = made.Parser;
            ASSERT_NE(parser, nullptr) << where;
            TvqBaseScanner *scanner = made.Scanner.get();
            const TvqRule rule = StartOf(parser->Rules(), start);
            ASSERT_TRUE(rule.IsValid()) << where << ": no start rule " << start.toStdString();
            // Doubling repetitions up to the count: paths that double at each one fail at a few
            // repetitions, in milliseconds, instead of hanging at the full count.
            for (int n = 1;; n = std::min(2 * n, count)) {
                scanner->ScanText(Repeated(pattern, n));
                parser->ResetStatistics();
                const RecognizeResult r = RecognizeWith(*parser, *scanner, rule);
                const std::string at = where + " x" + std::to_string(n);
                if (r.Accepted == refused.contains(dialect)) {
                    ADD_FAILURE() << at
                                  << (r.Accepted ? " accepted" : " fails at " + r.ErrorAt.toStdString());
                    break;
                }
                if (parser->PeakListSize() > bound) {
                    ADD_FAILURE() << at << " peak " << parser->PeakListSize() << " over " << bound;
                    break;
                }
                if (n == count)
                    break;
            }
        }
    }
}
