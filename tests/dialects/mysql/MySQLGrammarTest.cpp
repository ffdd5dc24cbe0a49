// The MySQL grammar and tree building without a server: accept/reject with the error token, tree dumps
// and regenerated text, as data files.
#include "dialects/mysql/MYSQLGrammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/mysql/MYSQLParser.h"
#include "dialects/mysql/MYSQLScanner.h"
#include "dialects/mysql/MYSQLTokens.h"
#include "dialects/mysql/vqMYSQLSynProvider.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqMYSQLSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

// The start rule a corpus field names (as the generic tests name them).
TvqRule StartOf(const QString &Field)
{
    const MYSQLGrammar &g = MySQLGrammar();
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.SubSelectStatement;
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
    return TvqRule();
}

} // namespace

TEST(MySQLGrammar, AcceptsAndRejectsTheCorpus)
{
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("mysql_grammar.txt"))) {
        const QString field = e.Fields.front().first;
        const TvqRule start = StartOf(field);
        ASSERT_TRUE(start.IsValid()) << e.Where.toStdString() << ": unknown start " << field.toStdString();
        const QString sql = e.Fields.front().second;
        for (bool ansi : {false, true}) {
            if (ansi != e.Has(QStringLiteral("ansi")))
                continue;
            std::unique_ptr<TvqBaseScanner> scanner;
            if (ansi)
                scanner = std::make_unique<MYSQLANSIScanner>();
            else
                scanner = std::make_unique<MYSQLScanner>();
            scanner->ScanText(sql);
            const RecognizeResult r =
                RecognizeTokens(MySQLGrammar().G, *scanner, start, field != u"criterion");
            if (e.Has(QStringLiteral("ok"))) {
                EXPECT_TRUE(r.Accepted) << e.Where.toStdString() << ": " << sql.toStdString()
                                        << " rejected at " << r.ErrorAt.toStdString();
            } else {
                EXPECT_FALSE(r.Accepted) << e.Where.toStdString() << ": " << sql.toStdString();
                EXPECT_EQ(r.ErrorAt.toStdString(), e.Value(QStringLiteral("error")).toStdString())
                    << e.Where.toStdString() << ": " << sql.toStdString();
            }
        }
    }
}

TEST(MySQLTrees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("mysql_trees.txt"), f.Context);
}

TEST(MySQLTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("mysql_regen.txt"), f.Context);
}

TEST(MySQLGrammar, NoDotFollowsADottedName)
{
    // The dotted names skip a level only where no dot follows; that is exact while no dot can follow them.
    const MYSQLGrammar &g = MySQLGrammar();
    for (TvqRule r : {g.ObjectColumn, g.ObjectName})
        EXPECT_FALSE(g.G.FollowOf(r).Contains(mysql::kDot)) << g.G.GetRule(r).Name.toStdString();
}

TEST(MySQLGrammar, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators and nested brackets: the live paths stay few.
    QString text = QStringLiteral("SELECT ");
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("- ~ + binary (");
        for (int j = 0; j < 15; ++j)
            text += QStringLiteral("-a%1 * (b | c) - t.c%1 - ").arg(j);
    }
    text += QStringLiteral("1");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(") % -x");
    text += QStringLiteral(" FROM t WHERE ");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("NOT (x%1 = - (1) OR y IN (1, 2) AND ").arg(i);
    text += QStringLiteral("y = 2");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(")");
    MYSQLScanner scanner;
    scanner.ScanText(text);
    ASSERT_GT(scanner.TokenCount(), 4000);
    MYSQLParser parser(&scanner, nullptr);
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    list->Add(NewWayPoint(nullptr, 0));
    parser.Recognize(MySQLGrammar().SelectStatement, *list);
    parser.Expect(*list, mysql::kEnd);
    EXPECT_EQ(list->Count(), 1);
    TvqQBWayPointListsCache::Release(list);
    EXPECT_LE(parser.PeakListSize(), 8);
    RecordProperty("PeakLivePaths", parser.PeakListSize());
}

TEST(MySQLGrammar, CastBeforeABracketReadsAlikeWithOneRecognitionAndTwo)
{
    // CAST before "(" is no call in a first recognition: where that leaves no reading (a call CAST(x)), the
    // text is recognised again.
    const MYSQLGrammar &g = MySQLGrammar();
    ExpectOneRecognitionAndTwoAlike(
        {
            {"CAST(x AS char)", g.Expression, ""},
            {"CAST(x)", g.Expression, ""},
            {"cast (x, y) + 1", g.Expression, ""},
            {"CAST(x AS char) + CAST(y)", g.Expression, ""},
            {"db.CAST(x)", g.Expression, ""},
            {"CAST(x AS char", g.Expression, "EOF"},
            {"CAST(x", g.Expression, "EOF"},
            {"CAST(x AS)", g.Expression, ")"},
            {"SELECT CAST(a AS char(10)), Sum(b), CAST(c) FROM t GROUP BY a", g.SelectStatement, ""},
        },
        RecognizeStrictly<MYSQLScanner, MYSQLParser, nullptr>);
}

TEST(MySQLGrammar, JoinFormsAreThoseOfEachTextReadInTurn)
{
    // The join guards' table of the last text is kept for the next guard that asks: texts of as many
    // tokens, with JOINs at the same places, must each read in a first recognition, whatever came before.
    ExpectEachReadInAFirstRecognition<MYSQLScanner, MYSQLParser, nullptr>(
        MySQLGrammar().SelectStatement, {
                                            "select * from t1 join t2 join t3 on t2.a = t3.a",
                                            "select * from t1 join t2 join t3 , t4 , t5 , t6 , t7",
                                            "select * from t1 join t2 join t3 on t2.a = t3.a",
                                            "select * from t1 join t2 on t2.a = t3.a join t3",
                                            "select * from t1 join t2 join t3 , t4 , t5 , t6 , t7",
                                        });
}
