#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "SqlChecks.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <gtest/gtest.h>

namespace {

TSqlFuzzEntry EntryOf(const QString &Start)
{
    return Start == u"select"       ? TSqlFuzzEntry::Select
           : Start == u"expression" ? TSqlFuzzEntry::Expression
                                    : TSqlFuzzEntry::Condition;
}

// Whether the context refuses Text from Entry with an EvqSQLError.
bool Refused(TvqBaseSQLContext &Context, TSqlFuzzEntry Entry, const QString &Text)
{
    try {
        switch (Entry) {
        case TSqlFuzzEntry::Select:
            return !Context.ParseSelectStatement(Text);
        case TSqlFuzzEntry::Expression:
            return !Context.ParseExpression(Text);
        case TSqlFuzzEntry::Condition:
            return !Context.ParseSearchCondition(Text);
        }
    } catch (const EvqSQLError &) {
        return true;
    }
    return false;
}

// Entries into reused rules while the dialect's own parser recognises Text from Entry (a measure of the
// work that grows with the depth of a nesting, not with its length, where readings multiply).
int64_t ReusedRuleEntries(TvqBaseSyntaxProvider &Provider, TSqlFuzzEntry Entry, const QString &Text)
{
    ProviderParser made(Provider);
    TvqGrammarParser *parser = made.Parser;
    if (!parser)
        return 0;
    made.Scanner->ScanText(Text);
    parser->ResetStatistics();
    const TvqStartRules &rules = parser->Rules();
    const TvqRule start = Entry == TSqlFuzzEntry::Select       ? rules.SelectStatement
                          : Entry == TSqlFuzzEntry::Expression ? rules.Expression
                                                               : rules.SearchCondition;
    try {
        RecognizeWith(*parser, *made.Scanner, start);
    } catch (const EvqSQLError &) {
        // Nested too deeply: the work up to there counts.
    }
    return parser->ReusedRuleEntries();
}

} // namespace

// Every mended finding of fuzz_sql reads soundly in every dialect: refused with an error inside the
// text, or parsed and written back by both SQL builders into texts that read back as the same tree and
// are stable. The dialects an entry's "refused:" names ("*": all) must refuse it; "way-points:" bounds the
// way points alive at once while the text is checked, for a text whose readings once multiplied;
// "rule-entries:" bounds the entries into reused rules while it is recognised, for a text whose rules once
// ran again and again.
TEST(FuzzFindings, SqlFindingsReadSoundlyInEveryDialect)
{
    RegisterSyntaxProviders();
    const std::vector<CorpusEntry> entries = ReadCorpus(QStringLiteral("fuzz_findings.txt"));
    const QStringList dialects = SyntaxProviderShortNames();
    for (const CorpusEntry &e : entries) {
        const QStringList refused = e.Value(QStringLiteral("refused")).split(u' ', Qt::SkipEmptyParts);
        for (const QString &name : refused)
            ASSERT_TRUE(name == u"*" || dialects.contains(name))
                << e.Where.toStdString() << ": no dialect " << name.toStdString();
    }
    for (const QString &dialect : dialects) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        TvqBaseSQLContext context;
        context.SetSyntaxProvider(provider.get());
        for (const CorpusEntry &e : entries) {
            const auto &[start, sql] = e.Fields.front();
            ASSERT_TRUE(start == u"select" || start == u"expression" || start == u"condition")
                << e.Where.toStdString();
            const TSqlFuzzEntry entry = EntryOf(start);
            TvqQBWayPointsCache::ResetPeak();
            const int64_t liveBefore = TvqQBWayPointsCache::LiveCount();
            const TSqlFuzzFinding finding = CheckSqlText(context, entry, sql);
            const QString wayPoints = e.Value(QStringLiteral("way-points"));
            if (!wayPoints.isEmpty()) {
                EXPECT_LE(TvqQBWayPointsCache::PeakLiveCount() - liveBefore, wayPoints.toLongLong())
                    << e.Where.toStdString() << " (" << dialect.toStdString() << "): way points alive at once";
            }
            const QString ruleEntries = e.Value(QStringLiteral("rule-entries"));
            if (!ruleEntries.isEmpty()) {
                EXPECT_LE(ReusedRuleEntries(*provider, entry, sql), ruleEntries.toLongLong())
                    << e.Where.toStdString() << " (" << dialect.toStdString()
                    << "): entries into reused rules";
            }
            EXPECT_FALSE(finding.Found())
                << e.Where.toStdString() << " (" << dialect.toStdString()
                << "): " << finding.What.toStdString() << "\n  " << ShowEscapes(finding.First).toStdString()
                << "\n  " << ShowEscapes(finding.Second).toStdString();
            const QStringList refused = e.Value(QStringLiteral("refused")).split(u' ', Qt::SkipEmptyParts);
            if (refused.contains(QStringLiteral("*")) || refused.contains(dialect)) {
                EXPECT_TRUE(Refused(context, entry, sql))
                    << e.Where.toStdString() << " (" << dialect.toStdString() << "): accepted";
            }
        }
    }
}
