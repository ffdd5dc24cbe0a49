// MS SQL Server tree building without a server: tree dumps and regenerated text as data files, and the
// live paths of a long expression.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/mssql/MSSQLGrammar.h"
#include "dialects/mssql/MSSQLParser.h"
#include "dialects/mssql/MSSQLScanner.h"
#include "dialects/mssql/MSSQLTokens.h"
#include "dialects/mssql/vqMSSQLSynProvider.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqMSSQLSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

} // namespace

TEST(MSSQLTrees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("mssql_trees.txt"), f.Context);
}

TEST(MSSQLTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("mssql_regen.txt"), f.Context);
}

TEST(MSSQLGrammar, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators and nested brackets: the live paths stay few.
    QString text = QStringLiteral("SELECT ");
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("- ~ + (");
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
    MSSQLScanner scanner;
    scanner.ScanText(text);
    ASSERT_GT(scanner.TokenCount(), 4000);
    MSSQLParser parser(&scanner, nullptr);
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    list->Add(NewWayPoint(nullptr, 0));
    parser.Recognize(MsSqlGrammar().SelectStatement, *list);
    parser.Expect(*list, mssql::kEnd);
    EXPECT_EQ(list->Count(), 1);
    TvqQBWayPointListsCache::Release(list);
    // The "::" form takes a whole expression, so an operator may follow any expression: each operator
    // of a chain leaves one loop exit that lives until the chain ends. Nesting adds nothing.
    EXPECT_LE(parser.PeakListSize(), 64);
    RecordProperty("PeakLivePaths", parser.PeakListSize());
}

TEST(MSSQLTrees, LongOperatorChainsAreWrittenWithoutDeepRecursion)
{
    // A chain of twenty thousand terms nests as deep; with COLLATE extenders on its operands it is
    // still written in a loop.
    Fixture f;
    QString text = QStringLiteral("a");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral(" + b");
    std::unique_ptr<TastNode> node = ParseFrom(f.Context, QStringLiteral("expression"), text);
    ASSERT_TRUE(node);
    EXPECT_EQ(Regenerate(f.Context, node.get()).size(), text.size());
}
