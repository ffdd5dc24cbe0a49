// The PostgreSQL grammar: which texts each start symbol accepts and where a rejected text fails; live
// paths on long expressions stay bounded.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/postgresql/PGSQLGrammar.h"
#include "dialects/postgresql/PGSQLScanner.h"
#include "dialects/postgresql/PGSQLTokens.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TvqRule PgStartRule(const QString &Field)
{
    const PGSQLGrammar &g = PgSQLGrammar();
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.SubSelectStatement;
    if (Field == u"object")
        return g.DatabaseObject;
    if (Field == u"expression" || Field == u"condition" || Field == u"criterion")
        return g.ExpressionOr;
    if (Field == u"item")
        return g.SelectItem;
    if (Field == u"from")
        return g.FromSource;
    if (Field == u"name")
        return g.Identifier;
    return TvqRule();
}

RecognizeResult PgRecognize(const QString &Text, TvqRule Start, bool Strict)
{
    PGSQLScanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(PgSQLGrammar().G, scanner, Start, Strict);
}

// Recognition alone, with a comparison-operator list of its own, counting live paths.
class PgRecognizer : public TvqGrammarParser, public PGSQLComparisonOperators
{
public:
    explicit PgRecognizer(TvqBaseScanner *Scanner) : TvqGrammarParser(PgSQLGrammar().G, Scanner, nullptr) {}
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { return nullptr; }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { return nullptr; }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { return nullptr; }
    std::unique_ptr<TastNode> BuildSelectItem() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { return nullptr; }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { return nullptr; }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { return nullptr; }

    // Paths that reach the end of Text from Start.
    int Run(TvqRule Start)
    {
        TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
        list->Add(NewWayPoint(nullptr, 0));
        Recognize(Start, *list);
        Expect(*list, pgsql::kEnd);
        const int count = list->Count();
        FirstDecisions = count ? WayPointDecisions(list->GetItem(0)) : std::vector<int32_t>();
        TvqQBWayPointListsCache::Release(list);
        return count;
    }
    // The decisions of the first path Run left (the reading built).
    std::vector<int32_t> FirstDecisions;
};

} // namespace

TEST(PgGrammar, ComparisonOperatorsComeFromTheParser)
{
    PGSQLScanner scanner;
    scanner.ScanText(QStringLiteral("~5"));
    PgRecognizer parser(&scanner);
    EXPECT_EQ(parser.Run(PgSQLGrammar().ExpressionOr), 0);
    parser.ComparisonOperators.removeAll(QStringLiteral("~"));
    EXPECT_EQ(parser.Run(PgSQLGrammar().ExpressionOr), 1);
}

namespace {

// Peak live paths over a statement of Depth nested brackets, signs, NOTs and IN lists.
int PeakOfNestedStatement(int Depth)
{
    QString text = QStringLiteral("SELECT ");
    for (int i = 0; i < Depth; ++i) {
        text += QStringLiteral("- + (");
        for (int j = 0; j < 15; ++j)
            text += QStringLiteral("-a%1 * (b || c) - ").arg(j);
    }
    text += QStringLiteral("1");
    for (int i = 0; i < Depth; ++i)
        text += QStringLiteral(") % -x");
    text += QStringLiteral(" FROM t WHERE ");
    for (int i = 0; i < Depth; ++i)
        text += QStringLiteral("NOT (x%1 = - (1) OR y IN (1, 2) AND ").arg(i);
    text += QStringLiteral("y = 2");
    for (int i = 0; i < Depth; ++i)
        text += QStringLiteral(")");
    PGSQLScanner scanner;
    scanner.ScanText(text);
    PgRecognizer parser(&scanner);
    EXPECT_EQ(parser.Run(PgSQLGrammar().SelectStatement), 1) << Depth;
    return parser.PeakListSize();
}

// Peak live paths over Prefixes prefix operators before a chain of Terms operands.
int PeakOfPrefixedChain(int Prefixes, int Terms)
{
    QString text;
    for (int i = 0; i < Prefixes; ++i)
        text += QStringLiteral("@ ");
    for (int j = 0; j < Terms; ++j)
        text += QStringLiteral("a%1 + b * c || d AND ").arg(j);
    text += QStringLiteral("1");
    PGSQLScanner scanner;
    scanner.ScanText(text);
    PgRecognizer parser(&scanner);
    EXPECT_EQ(parser.Run(PgSQLGrammar().ExpressionOr), 1) << Prefixes << " " << Terms;
    return parser.PeakListSize();
}

} // namespace

// Thousands of tokens of signs and nested brackets: the live paths do not grow with the nesting.
TEST(PgGrammar, LongExpressionsKeepFewPaths)
{
    const int shallow = PeakOfNestedStatement(10);
    const int deep = PeakOfNestedStatement(40);
    EXPECT_EQ(deep, shallow);
    EXPECT_LE(deep, 40);
    RecordProperty("PeakLivePaths", deep);
}

// Prefix operators before long chains: the operand ends where its arithmetic does, so the paths grow
// with the chain and not with the number of prefixes.
TEST(PgGrammar, PrefixOperatorsBeforeLongChains)
{
    const int one = PeakOfPrefixedChain(1, 500);
    EXPECT_LE(one, 5 * 500 + 8);
    EXPECT_EQ(PeakOfPrefixedChain(8, 500), one);
    EXPECT_LE(PeakOfPrefixedChain(1, 1000), 2 * one + 8);
    RecordProperty("PeakLivePathsPrefixedChain500", one);
}

// Comparisons after nested prefix operators: a prefix operator's operand ends before the first of them,
// so each piece, repeated where "{...}" stands, adds a fixed number of paths and of reused rule results
// (twice the text, at most twice the work, with a margin), and the reading built is the one a
// recognition without reuse builds.
TEST(PgGrammar, ComparisonsAfterPrefixOperatorsKeepFewPaths)
{
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("pg_prefix_ties.txt"))) {
        const auto &[field, pattern] = e.Fields.front();
        const qsizetype open = pattern.indexOf(u'{');
        const qsizetype close = pattern.indexOf(u'}');
        ASSERT_TRUE(open >= 0 && close > open) << e.Where.toStdString();
        // The pattern by an init-capture: clang does not capture a structured binding.
        auto text = [&, &pattern = pattern](int Repeats) {
            return pattern.left(open) + pattern.mid(open + 1, close - open - 1).repeated(Repeats) +
                   pattern.mid(close + 1);
        };
        std::vector<int32_t> reading[2];
        int64_t entries[2] = {0, 0};
        bool grew = false;
        for (int repeats : {3, 5, 10}) {
            // Paths that already grew would only take exponentially longer on a longer text.
            if (grew)
                break;
            for (bool reuse : {true, false}) {
                if (!reuse && repeats > 3)
                    continue;
                PGSQLScanner scanner;
                scanner.ScanText(text(repeats));
                PgRecognizer parser(&scanner);
                parser.StrictConditions = field != u"criterion";
                parser.ReuseRuleResults = reuse;
                parser.CheckReusedOrder = true;
                EXPECT_GE(parser.Run(PgStartRule(field)), 1) << e.Where.toStdString() << " x" << repeats;
                if (reuse) {
                    grew = parser.PeakListSize() > 8 * repeats;
                    EXPECT_FALSE(grew) << e.Where.toStdString() << " x" << repeats << " peak "
                                       << parser.PeakListSize();
                }
                if (repeats == 3)
                    reading[reuse] = parser.FirstDecisions;
                else if (reuse)
                    entries[repeats == 10] = parser.ReusedRuleEntries();
            }
        }
        EXPECT_EQ(reading[1], reading[0]) << e.Where.toStdString();
        // Twice the text: linear work is twice as much, quadratic work 4 times.
        EXPECT_LE(entries[1], 3 * entries[0]) << e.Where.toStdString() << " " << entries[0] << " -> " << entries[1];
    }
}

// Comparisons nested through '=' (a = b = c ..., a > b = c > d = ...): a reading that ends a comparison
// before a '=' it could take is dropped where it ends, so the live paths stay as few at any depth
// instead of one more per level, each running up through every level before failing. Likewise names
// with leading parts left out in a chain, each a prefix '.' nesting the rest: a reading that ends a
// name before its '.' (which only a window's frame bound could go on with) is dropped there.
TEST(PgGrammar, ComparisonsNestedThroughEqualsKeepFewPaths)
{
    for (const char *piece : {"2 = ", "a > b = ", "@ @ @ @ @ 2 > @ 2 = ", "a < @ b = ", "a LIKE b = ",
                              "- a || b > c = ", "a IS NULL = ", "@ b IN (1) > @ c BETWEEN 1 AND 2 = ",
                              "x -.t.c + ..t.c + ", ".a.b = ..a.b + .a.b - "}) {
        int peak[2] = {0, 0};
        for (int i : {0, 1}) {
            PGSQLScanner scanner;
            scanner.ScanText(QString::fromLatin1(piece).repeated(i == 0 ? 5 : 40) + QStringLiteral("1"));
            PgRecognizer parser(&scanner);
            EXPECT_EQ(parser.Run(PgSQLGrammar().ExpressionOr), 1) << piece;
            peak[i] = parser.PeakListSize();
        }
        EXPECT_EQ(peak[1], peak[0]) << piece;
    }
}

TEST(PgGrammar, AcceptAndReject)
{
    ExpectGrammarCorpus(QStringLiteral("pg_grammar.txt"), PgStartRule, PgRecognize);
}

// Nested brackets and long operator chains keep a bounded number of live paths (each bracket is read
// once, not once per reading it might begin).
TEST(PgGrammar, NestedBracketsStayLinear)
{
    QString text;
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("(");
    text += QStringLiteral("a");
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral(" + 1)");
    const RecognizeResult r = PgRecognize(text, PgSQLGrammar().ExpressionOr, true);
    EXPECT_TRUE(r.Accepted) << r.ErrorAt.toStdString();
    EXPECT_EQ(r.Paths, 1);
}

// A typed literal of DATE, TIME, TIMESTAMP or INTERVAL is read one way only, so many of them keep one
// complete reading instead of one per combination.
TEST(PgGrammar, TypedLiteralsKeepOneReading)
{
    QString text = QStringLiteral("x IN (DATE '2001-01-01'");
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral(", TIMESTAMP '2001-01-01 10:00', INTERVAL '1 day', TIME '10:00'");
    text += QStringLiteral(", TIME(3) '10:00', TIMESTAMP WITH TIME ZONE '2001-01-01', INTERVAL(2) '1')");
    const RecognizeResult r = PgRecognize(text, PgSQLGrammar().ExpressionOr, true);
    EXPECT_TRUE(r.Accepted) << r.ErrorAt.toStdString();
    EXPECT_EQ(r.Paths, 1);
}

// Every statement of the sample corpus (bench/corpus/postgresql.sql, statements separated by lines
// holding only ";") is accepted.
TEST(PgGrammar, SampleCorpusIsAccepted)
{
    QFile file(QStringLiteral(LUMORA_PG_SAMPLE_CORPUS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString statement;
    int count = 0;
    for (const QString &line : lines) {
        if (line.trimmed() != u";") {
            statement += line + QLatin1Char('\n');
            continue;
        }
        const RecognizeResult r = PgRecognize(statement, PgSQLGrammar().SelectStatement, true);
        EXPECT_TRUE(r.Accepted) << statement.toStdString() << " rejected at " << r.ErrorAt.toStdString();
        EXPECT_EQ(r.Paths, 1) << statement.toStdString();
        statement.clear();
        ++count;
    }
    EXPECT_GE(count, 18);
}
