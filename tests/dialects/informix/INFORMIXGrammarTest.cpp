#include "dialects/informix/INFORMIXGrammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/informix/INFORMIXScanner.h"
#include "dialects/informix/INFORMIXTokens.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Recognition alone: the tree-building entries are not reached here.
class TRecognizer : public TvqGrammarParser
{
public:
    TRecognizer(TvqBaseScanner *Scanner) : TvqGrammarParser(InformixGrammar().G, Scanner, nullptr) {}
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { return nullptr; }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { return nullptr; }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { return nullptr; }
    std::unique_ptr<TastNode> BuildSelectItem() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { return nullptr; }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { return nullptr; }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { return nullptr; }
};

RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict, bool Filters = true)
{
    INFORMIXScanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(InformixGrammar().G, scanner, Start, Strict, Filters);
}

TvqRule StartOf(const QString &Field)
{
    const INFORMIXGrammar &g = InformixGrammar();
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.Subquery;
    if (Field == u"object")
        return g.ObjectName;
    if (Field == u"expression")
        return g.Expression;
    if (Field == u"item")
        return g.SelectItem;
    if (Field == u"condition" || Field == u"criterion")
        return g.SearchCondition;
    if (Field == u"from")
        return g.FromSource;
    if (Field == u"name")
        return g.Identifier;
    return TvqRule{};
}

} // namespace

TEST(INFORMIXGrammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("informix_grammar.txt"), StartOf,
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(INFORMIXGrammar, FiltersChangeNothing)
{
    // The lookahead filters only prune: every corpus text is accepted or rejected alike without them.
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("informix_grammar.txt"))) {
        const auto &[field, sql] = e.Fields.front();
        const RecognizeResult with = Recognize(sql, StartOf(field), field != u"criterion", true);
        const RecognizeResult without = Recognize(sql, StartOf(field), field != u"criterion", false);
        EXPECT_EQ(with.Accepted, without.Accepted) << e.Where.toStdString();
        EXPECT_EQ(with.ErrorAt.toStdString(), without.ErrorAt.toStdString()) << e.Where.toStdString();
    }
}

TEST(INFORMIXGrammar, OnlyElevenKeywordsAreNames)
{
    // Every keyword but the eleven that may stand as names (and the words that begin a value or a
    // negation) fails as a column name, and is accepted in double quotes.
    const QSet<QString> names = {"avg",   "max",   "min",      "sum",  "count", "extend",
                                 "range", "stdev", "variance", "true", "false"};
    for (int i = 0; i < informix::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(informix::KeywordText(i));
        const RecognizeResult bare = Recognize(QStringLiteral("SELECT x FROM t WHERE %1 + 1 > 2").arg(word),
                                               InformixGrammar().SelectStatement, true);
        EXPECT_EQ(bare.Accepted, names.contains(word) || word == u"rowid" || word == u"null" ||
                                     word == u"current" || word == u"today" || word == u"user" ||
                                     word == u"dbservername" || word == u"sitename" ||
                                     word == u"current_role" || word == u"default_role" || word == u"not")
            << word.toStdString();
        EXPECT_TRUE(Recognize(QStringLiteral("SELECT \"%1\" FROM t").arg(word),
                              InformixGrammar().SelectStatement, true)
                        .Accepted)
            << word.toStdString();
    }
}

TEST(INFORMIXGrammar, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators, casts, substrings and nested brackets: the live paths stay
    // few.
    QString text = QStringLiteral("SELECT ");
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("- + - (");
        for (int j = 0; j < 15; ++j)
            text += QStringLiteral("-a%1 * (b || c)::int / t.d[1,2] - ").arg(j);
    }
    text += QStringLiteral("1");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(") / -x");
    text += QStringLiteral(" FROM t WHERE ");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("NOT (x%1 = - (1) OR y IN (1, 2) AND z NOT LIKE 'a' AND ").arg(i);
    text += QStringLiteral("y = 2");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(")");
    INFORMIXScanner scanner;
    scanner.ScanText(text);
    ASSERT_GT(scanner.TokenCount(), 4000);
    TRecognizer parser(&scanner);
    bool onePath = false;
    const int peak = PeakLivePaths(parser, InformixGrammar().SelectStatement, onePath);
    EXPECT_TRUE(onePath);
    EXPECT_LE(peak, 8);
    RecordProperty("PeakLivePaths", peak);
}

TEST(INFORMIXGrammar, ChainedCastsToQualifiedTypesKeepOnePath)
{
    // A name after a qualified type's last "." belongs to the type, not to a field selection: otherwise
    // every cast of the chain would multiply the readings (a fuzz finding that ran for seconds).
    QString text = QStringLiteral("x");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("::o.t%1.u").arg(i);
    text += QStringLiteral("::t. * + y::t.rowid");
    INFORMIXScanner scanner;
    scanner.ScanText(text);
    TRecognizer parser(&scanner);
    bool onePath = false;
    const int peak = PeakLivePaths(parser, InformixGrammar().Expression, onePath);
    EXPECT_TRUE(onePath);
    EXPECT_LE(peak, 4);
}

TEST(INFORMIXGrammar, DottedNamesOpenNoSequenceReading)
{
    // A dotted name is read as a sequence reference only where CURRVAL or NEXTVAL stands where that
    // reading needs it: otherwise each name kept the reading open, both ways of its optional qualifier,
    // up to its last part. A sequence reference itself still meets a column reading up to its "." .
    struct TCase
    {
        const char *Text;
        int Peak;
    };
    const TCase cases[] = {
        {"a.b", 1},
        {"a.b + c.d * e.f", 1},
        {"o.a.b - o.c.d", 1},
        {"s.CURRVAL + o.s.NEXTVAL", 2},
    };
    for (const TCase &c : cases) {
        INFORMIXScanner scanner;
        scanner.ScanText(QString::fromLatin1(c.Text));
        TRecognizer parser(&scanner);
        bool onePath = false;
        EXPECT_LE(PeakLivePaths(parser, InformixGrammar().Expression, onePath), c.Peak) << c.Text;
        EXPECT_TRUE(onePath) << c.Text;
    }
}

TEST(INFORMIXGrammar, NegationsOpenNoPredicateReading)
{
    // A predicate begins with NOT only where its subject is left out (in criterion mode) and LIKE, BETWEEN
    // or IN follows: before any other NOT no such reading is opened beside the negation (on way points of
    // its own, dropped a token later). Every way point made stays on the one path read.
    const char *const texts[] = {
        "NOT a = 1",
        "a = 1 AND NOT NOT EXISTS (SELECT 1 FROM t)",
        "NOT b IS NULL OR NOT c < 2",
    };
    for (const bool criterion : {false, true}) {
        for (const char *text : texts) {
            INFORMIXScanner scanner;
            scanner.ScanText(QString::fromLatin1(text));
            TRecognizer parser(&scanner);
            parser.StrictConditions = !criterion;
            TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
            TvqQBWayPointsCache::ResetPeak();
            list->Add(NewWayPoint(nullptr, 0));
            parser.Recognize(InformixGrammar().SearchCondition, *list);
            parser.Expect(*list, 0);
            EXPECT_EQ(list->Count(), 1) << text;
            EXPECT_EQ(TvqQBWayPointsCache::PeakLiveCount(), TvqQBWayPointsCache::LiveCount()) << text;
            TvqQBWayPointListsCache::Release(list);
        }
    }
}

TEST(INFORMIXGrammar, NestingsReadWithinTheLimit)
{
    // Each level of a nesting costs the nesting limit the rules between one level and the next; levels that
    // only passed their parts through are read in the levels around them, so a text may nest deeper, and
    // every operand passes fewer on its way to its primary. A text is Prefix, Open Levels times, Inner and
    // Close Levels times; the depths past the old limits read, the ones past the new limit do not.
    const INFORMIXGrammar &G = InformixGrammar();
    struct TCase
    {
        const char *What;
        TvqRule Start;
        const char *Prefix, *Open, *Inner, *Close;
        int Levels;
        bool Reads;
    };
    const TCase cases[] = {
        // A bracket around a value: the levels from a primary to the next one inside it.
        {"value", G.Expression, "", "(", "a", ")", 298, true},
        {"value", G.Expression, "", "(", "a", ")", 450, true},
        {"value", G.Expression, "- -", "(", "a", ")", 498, true},
        {"value", G.Expression, "- - -", "(", "a", ")", 498, true},
        {"value", G.Expression, "", "(", "a", ")", 600, false},
        {"value", G.Expression, "- -", "(", "a", ")", 600, false},
        // A CASE compared in a WHEN of another.
        {"case", G.SearchCondition, "", "a = CASE WHEN ", "a = 1", " THEN 1 END", 180, true},
        {"case", G.SearchCondition, "", "a = CASE WHEN ", "a = 1", " THEN 1 END", 200, false},
        // A bracket around a condition: the levels from a condition to the negation that reads it.
        {"condition", G.SearchCondition, "", "(", "a = 1", ")", 450, true},
        {"condition", G.SearchCondition, "", "(", "a = 1", ")", 600, false},
        // A sub-query in brackets: its terms, blocks, SELECT clause and select list are the query's.
        {"sub-query", G.Expression, "", "(SELECT ", "a", " FROM t)", 200, true},
        {"sub-query", G.Expression, "", "(SELECT ", "a", " FROM t)", 300, false},
        // A statement in a FROM clause's table function or an ORDER BY item.
        {"table function", G.SelectStatement, "", "SELECT a FROM TABLE(MULTISET(", "SELECT a FROM t", "))",
         175, true},
        {"table function", G.SelectStatement, "", "SELECT a FROM TABLE(MULTISET(", "SELECT a FROM t", "))",
         250, false},
        {"order item", G.SelectStatement, "", "SELECT a FROM t ORDER BY (", "SELECT a FROM t", ")", 300,
         true},
        {"order item", G.SelectStatement, "", "SELECT a FROM t ORDER BY (", "SELECT a FROM t", ")", 500,
         false},
        // A call in a call's argument: the arguments and their list are the call's.
        {"call", G.Expression, "", "f(", "a", ")", 300, true},
        {"call", G.Expression, "", "f(", "a", ")", 500, false},
    };
    for (const TCase &c : cases) {
        const QString text = QString::fromLatin1(c.Prefix) + QString::fromLatin1(c.Open).repeated(c.Levels) +
                             QString::fromLatin1(c.Inner) + QString::fromLatin1(c.Close).repeated(c.Levels);
        bool reads = false;
        try {
            reads = Recognize(text, c.Start, true).Accepted;
        } catch (const EvqSQLError &) {
        }
        EXPECT_EQ(reads, c.Reads) << c.What << ' ' << c.Prefix << ' ' << c.Levels;
    }
}
