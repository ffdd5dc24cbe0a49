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

TEST(INFORMIXGrammar, BracketedValuesNestWithinTheLimit)
{
    // A bracket around a value costs the nesting limit one level per rule between a primary and the next
    // one inside it, and the name inside costs those between its primary and its token; the fewer those
    // levels, the deeper a value may nest, and the fewer every operand passes on its way to its primary.
    struct TCase
    {
        const char *Before;
        int Brackets;
        bool Reads;
    };
    const TCase cases[] = {{"", 298, true},      {"", 360, true},  {"", 450, true},    {"- -", 498, true},
                           {"- - -", 498, true}, {"", 600, false}, {"- -", 600, false}};
    for (const TCase &c : cases) {
        const QString text =
            QString::fromLatin1(c.Before) + QString(c.Brackets, u'(') + u'a' + QString(c.Brackets, u')');
        bool reads = false;
        try {
            reads = Recognize(text, InformixGrammar().Expression, true).Accepted;
        } catch (const EvqSQLError &) {
        }
        EXPECT_EQ(reads, c.Reads) << c.Before << c.Brackets;
    }
}

TEST(INFORMIXGrammar, ComparedCasesNestWithinTheLimit)
{
    // A comparison with a searched CASE whose condition is another such comparison costs the nesting limit
    // one level per rule from a predicate to the next: the predicate reads its subject and its tail in its
    // own level, and a condition its AND chains, so that every condition member passes fewer.
    struct TCase
    {
        int Cases;
        bool Reads;
    };
    const TCase cases[] = {{130, true}, {140, true}, {180, true}, {200, false}};
    for (const TCase &c : cases) {
        const QString text = QStringLiteral("a = CASE WHEN ").repeated(c.Cases) + QStringLiteral("a = 1") +
                             QStringLiteral(" THEN 1 END").repeated(c.Cases);
        bool reads = false;
        try {
            reads = Recognize(text, InformixGrammar().SearchCondition, true).Accepted;
        } catch (const EvqSQLError &) {
        }
        EXPECT_EQ(reads, c.Reads) << c.Cases;
    }
}

TEST(INFORMIXGrammar, BracketedConditionsNestWithinTheLimit)
{
    // A bracket around a condition costs the nesting limit the levels from a condition to the negation
    // that reads the bracket (the predicate is one of the negation's forms): three.
    struct TCase
    {
        int Brackets;
        bool Reads;
    };
    const TCase cases[] = {{370, true}, {450, true}, {600, false}};
    for (const TCase &c : cases) {
        const QString text = QString(c.Brackets, u'(') + QStringLiteral("a = 1") + QString(c.Brackets, u')');
        bool reads = false;
        try {
            reads = Recognize(text, InformixGrammar().SearchCondition, true).Accepted;
        } catch (const EvqSQLError &) {
        }
        EXPECT_EQ(reads, c.Reads) << c.Brackets;
    }
}

TEST(INFORMIXGrammar, NestedSubqueriesNestWithinTheLimit)
{
    // A sub-query in brackets costs the nesting limit the levels from its value to the one inside it: its
    // terms, blocks, SELECT clause and select list are read in the query expression's level.
    struct TCase
    {
        int Subqueries;
        bool Reads;
    };
    const TCase cases[] = {{140, true}, {200, true}, {300, false}};
    for (const TCase &c : cases) {
        const QString text = QStringLiteral("(SELECT ").repeated(c.Subqueries) + QStringLiteral("a") +
                             QStringLiteral(" FROM t)").repeated(c.Subqueries);
        bool reads = false;
        try {
            reads = Recognize(text, InformixGrammar().Expression, true).Accepted;
        } catch (const EvqSQLError &) {
        }
        EXPECT_EQ(reads, c.Reads) << c.Subqueries;
    }
}

TEST(INFORMIXGrammar, ClausesNestWithinTheLimit)
{
    // A statement nested in a table function of a FROM clause, or in an ORDER BY item, costs the nesting
    // limit the levels from the clause to the statement inside: the FROM list, the ORDER BY clause and its
    // items are read in the levels around them.
    struct TCase
    {
        const char *Before;
        const char *After;
        int Levels;
        bool Reads;
    };
    const TCase cases[] = {
        {"SELECT a FROM TABLE(MULTISET(", "))", 150, true},
        {"SELECT a FROM TABLE(MULTISET(", "))", 175, true},
        {"SELECT a FROM TABLE(MULTISET(", "))", 250, false},
        {"SELECT a FROM t ORDER BY (", ")", 300, true},
        {"SELECT a FROM t ORDER BY (", ")", 500, false},
    };
    for (const TCase &c : cases) {
        const QString text = QString::fromLatin1(c.Before).repeated(c.Levels) +
                             QStringLiteral("SELECT a FROM t") +
                             QString::fromLatin1(c.After).repeated(c.Levels);
        bool reads = false;
        try {
            reads = Recognize(text, InformixGrammar().SelectStatement, true).Accepted;
        } catch (const EvqSQLError &) {
        }
        EXPECT_EQ(reads, c.Reads) << c.Before << c.Levels;
    }
}

TEST(INFORMIXGrammar, NestedCallsNestWithinTheLimit)
{
    // A call in a call's argument costs the nesting limit the levels from one call to the next: the
    // arguments and their list are read in the call's level.
    struct TCase
    {
        int Calls;
        bool Reads;
    };
    const TCase cases[] = {{200, true}, {300, true}, {500, false}};
    for (const TCase &c : cases) {
        const QString text = QStringLiteral("f(").repeated(c.Calls) + u'a' + QString(c.Calls, u')');
        bool reads = false;
        try {
            reads = Recognize(text, InformixGrammar().Expression, true).Accepted;
        } catch (const EvqSQLError &) {
        }
        EXPECT_EQ(reads, c.Reads) << c.Calls;
    }
}
