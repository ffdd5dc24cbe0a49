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
#include "sqlcore/ast/astNodeMemory.h"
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

TEST(MSSQLTrees, WritingMakesNoNodes)
{
    // Every expression, FROM source, GROUP BY and statement may carry an extender (COLLATE, hints, WITH
    // ROLLUP, COMPUTE); writing a tree whose nodes carry none must not make them, empty, one per node:
    // the node memory stays as the parse left it. The texts are long enough to need slabs of their own.
    // (A SELECT block's extender, which writes the whole block, is made only for a block with WINDOW.)
    const struct
    {
        const char *Name;
        const char *Head;
        const char *Piece;
        const char *Tail;
    } cases[] = {
        {"comparisons", "select a from t where a0 = 0", " and a%1 = %1", ""},
        {"an operator chain", "select a0", " + a%1 * 2", " from t"},
        {"select items", "select a0", ", a%1 as b%1", " from t"},
        {"FROM sources and GROUP BY", "select a from t0", " inner join t%1 on t%1.a = 1", " group by a"},
    };
    TvqMSSQLSyntaxProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    for (const auto &c : cases) {
        QString text = QString::fromLatin1(c.Head);
        for (int i = 1; i <= 5000; ++i)
            text += QString::fromLatin1(c.Piece).arg(i);
        text += QString::fromLatin1(c.Tail);
        std::unique_ptr<TastNode> node = ParseFrom(context, QStringLiteral("select"), text);
        ASSERT_TRUE(node) << c.Name;
        const std::size_t before = astNodeSlabBytes();
        const QString written = Regenerate(context, node.get());
        EXPECT_EQ(astNodeSlabBytes(), before) << c.Name;
        EXPECT_GT(written.size(), text.size() / 2) << c.Name;
    }
}
