#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astNodeMemory.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// The extender of the FROM clause of Statement's first block, made now: Oracle's writes every FROM clause.
void MakeFromExtender(TSQLSubSelectStatement *Statement)
{
    Statement->GetFirstSelectExpression()->From->Extender();
}
} // namespace

// A dialect extender that only adds what its fields hold writes, while it holds nothing, its node as the
// node writes itself: writing trees whose nodes carry none must not make them, one empty extender per
// node of the class. The trees are kept and written together, so that what writing makes needs slabs of
// its own: the node memory must stay as the parse left it. (Walking a node's fields would make its
// extender, so the memory tells.) The statements give the nodes whose extenders write them otherwise
// theirs at the parse (TOP, SQL_NO_CACHE, SAMPLE, CONNECT BY), or Prepare makes them first.
TEST(WritingExtenders, WritingMakesNoEmptyExtenderThatOnlyAdds)
{
    RegisterSyntaxProviders();
    struct Case
    {
        const char *Dialect;
        const char *Sql;
        const char *Extender;
        void (*Prepare)(TSQLSelectStatement *Statement);
    };
    const Case cases[] = {
        {"oracle", "select a from t sample (10) connect by prior a = b", "statement: FOR UPDATE, restriction",
         [](TSQLSelectStatement *S) { MakeFromExtender(S); }},
        {"oracle",
         "with w as (select a from t sample (10) connect by prior a = b) select a from w sample (10) "
         "connect by prior a = b",
         "WITH item: SEARCH, CYCLE",
         [](TSQLSelectStatement *S) {
             MakeFromExtender(S);
             MakeFromExtender(S->With->GetItem(0)->Statement.get());
         }},
        {"sybase", "select top 5 a from t, u", "statement: FOR, OPTION; FROM object: hints", nullptr},
        {"sqlite", "select a from t", "statement: LIMIT", nullptr},
        {"mysql", "select sql_no_cache a, 'x' from t group by a", "GROUP BY: WITH ROLLUP; string: COLLATE",
         nullptr},
        {"db2", "select a from t, u x", "FROM object: TABLESAMPLE", nullptr},
        {"oracle", "select a from t, u x where a = 1",
         "FROM source: PARTITION, SAMPLE; SELECT block: CONNECT BY, MODEL", nullptr},
    };
    constexpr int kTrees = 2000;
    for (const Case &c : cases) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider =
            CreateSyntaxProviderByName(QLatin1String(c.Dialect));
        ASSERT_TRUE(provider) << c.Dialect;
        TvqBaseSQLContext context;
        context.SetSyntaxProvider(provider.get());
        std::vector<std::unique_ptr<TSQLSelectStatement>> trees;
        for (int i = 0; i < kTrees; ++i) {
            trees.push_back(context.ParseSelectStatement(QString::fromLatin1(c.Sql)));
            ASSERT_TRUE(trees.back()) << c.Sql;
            if (c.Prepare)
                c.Prepare(trees.back().get());
        }
        const QString written = trees.front()->GetSQL(context.DefaultSQLBuilder());
        const std::size_t before = astNodeSlabBytes();
        for (const auto &tree : trees)
            ASSERT_EQ(tree->GetSQL(context.DefaultSQLBuilder()), written) << c.Dialect;
        EXPECT_EQ(astNodeSlabBytes(), before) << c.Dialect << ", " << c.Extender << ": " << c.Sql;
    }
}

// Where a dialect's extender writes a node otherwise than the node writes itself, writing makes it and writes
// through it, as when it was made first: Oracle's FROM-source extender leaves out column aliases, writes a
// FROM clause's alias and TABLE( ) around a function without arguments; its SELECT-block extender leaves
// out the trailing clause. Each tree is written with its extenders made first and without, and the texts
// must be the same.
TEST(WritingExtenders, AnExtenderThatWritesItsNodeOtherwiseIsMadeByWriting)
{
    RegisterSyntaxProviders();
    struct Case
    {
        const char *Sql;
        const char *Change;
        void (*Edit)(TastContextBase *Context, TSQLSubQuerySelectExpression *Block);
    };
    const Case cases[] = {
        {"select a from t", "column aliases",
         [](TastContextBase *Context, TSQLSubQuerySelectExpression *Block) {
             auto aliases = std::make_unique<TastIdentifiersList>(Context);
             aliases->Add(TastTokenIdentifier::CreateWithName(Context, QStringLiteral("c"), false));
             Block->From->GetItem(0)->ColumnAliases.reset(std::move(aliases));
         }},
        {"select a from t", "FROM clause alias",
         [](TastContextBase *Context, TSQLSubQuerySelectExpression *Block) {
             auto alias = std::make_unique<TSQLAliasObjectAlias>(Context);
             alias->Name.reset(TastTokenIdentifier::CreateWithName(Context, QStringLiteral("g"), false));
             Block->From->Alias.reset(std::move(alias));
         }},
        {"select a from t", "trailing clause",
         [](TastContextBase *Context, TSQLSubQuerySelectExpression *Block) {
             Block->TrailingClause.reset(
                 TastToken::CreateWithText<TastTokenKeyword>(Context, QStringLiteral("Nowait")));
         }},
        {"select a from table(f)", "function without arguments", nullptr},
        {"select a from t", "none", nullptr},
    };
    std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(QStringLiteral("oracle"));
    ASSERT_TRUE(provider);
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(provider.get());
    for (const Case &c : cases) {
        QString texts[2];
        for (int made = 0; made < 2; ++made) {
            std::unique_ptr<TSQLSelectStatement> tree =
                context.ParseSelectStatement(QString::fromLatin1(c.Sql));
            ASSERT_TRUE(tree) << c.Sql;
            TSQLSubQuerySelectExpression *block = tree->GetFirstSelectExpression();
            if (c.Edit)
                c.Edit(&context, block);
            if (made) {
                block->Extender();
                block->From->Extender();
                block->From->GetItem(0)->Extender();
            }
            texts[made] = tree->GetSQL(context.DefaultSQLBuilder());
        }
        EXPECT_EQ(texts[0].toStdString(), texts[1].toStdString()) << c.Sql << ", " << c.Change;
    }
}
