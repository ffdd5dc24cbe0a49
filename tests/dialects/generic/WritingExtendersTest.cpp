#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astNodeMemory.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlRowLimits.h"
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

// The first item of the statement's ORDER BY, else of its first block's. (Walking the tree would make
// the extenders.)
TSQLOrderByItem *FirstOrderByItem(TSQLSelectStatement *Statement)
{
    TSQLOrderByClause *clause =
        Statement->OrderBy ? Statement->OrderBy.get() : Statement->GetFirstSelectExpression()->OrderBy.get();
    return clause->GetItem(0);
}
// Count trees of one statement parsed in one context of a dialect (Prepare run on each), and written:
// every tree must write as the first. Failures are reported to the running test; Trees is then short.
class TTreesWrittenAlike
{
public:
    TTreesWrittenAlike(const char *Dialect, const char *Sql, int Count,
                       void (*Prepare)(TSQLSelectStatement *Statement) = nullptr)
        : FProvider(CreateSyntaxProviderByName(QLatin1String(Dialect)))
    {
        if (!FProvider) {
            ADD_FAILURE() << "no dialect " << Dialect;
            return;
        }
        FContext.SetSyntaxProvider(FProvider.get());
        for (int i = 0; i < Count; ++i) {
            Trees.push_back(FContext.ParseSelectStatement(QString::fromLatin1(Sql)));
            if (!Trees.back()) {
                ADD_FAILURE() << Dialect << ": " << Sql;
                Trees.clear();
                return;
            }
            if (Prepare)
                Prepare(Trees.back().get());
        }
        Written = Trees.front()->GetSQL(FContext.DefaultSQLBuilder());
    }
    // Writes every tree again; false (with a failure reported) where one writes otherwise than the first.
    bool WriteAll()
    {
        for (const auto &tree : Trees) {
            const QString text = tree->GetSQL(FContext.DefaultSQLBuilder());
            if (text != Written) {
                ADD_FAILURE() << text.toStdString() << " after " << Written.toStdString();
                return false;
            }
        }
        return !Trees.empty();
    }

    std::vector<std::unique_ptr<TSQLSelectStatement>> Trees;
    QString Written;

private:
    std::unique_ptr<TvqBaseSyntaxProvider> FProvider;
    TvqBaseSQLContext FContext;
};
} // namespace

// A dialect extender that only adds what its fields hold writes, while it holds nothing, its node as the
// node writes itself, and so does one that writes its node otherwise for the nodes it names (a block
// without WINDOW, ...): writing trees whose nodes carry none must not make them, one empty extender per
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
        {"db2", "select a from (select b from u) x",
         "statement: FOR READ ONLY, OPTIMIZE FOR; derived table: LATERAL", nullptr},
        {"oracle", "select a from t, u x where a = 1",
         "FROM source: PARTITION, SAMPLE; SELECT block: CONNECT BY, MODEL", nullptr},
        {"oracle", "select a from (select b from u) x, (select c from v)", "derived table: restriction",
         nullptr},
        {"informix", "select a from t where a in (select b from u)",
         "SELECT block: SKIP, FIRST; statement: FOR", nullptr},
        {"firebird", "with w as (select a from t) select a from w where a in (select b from u)",
         "statement (sub-queries): ROWS", nullptr},
        {"sybase", "select a from t where a in (select b from u)", "SELECT block: TOP, FIRST", nullptr},
        {"sqlite", "select a from t order by a, b desc", "ORDER BY item: COLLATE", nullptr},
        {"ib", "select a from t where a in (select b from u)",
         "statement: ROWS, FOR UPDATE; SELECT block: PLAN", nullptr},
        {"pgsql", "select a from t where a in (select b from u)", "SELECT block: INTO", nullptr},
        {"mssql", "select a from t where a in (select b from u)", "SELECT block: TOP, INTO", nullptr},
        {"mysql", "select a from t where a in (select b from u)",
         "SELECT block: options, INTO, LIMIT, PROCEDURE, locking", nullptr},
        {"msaccess", "select a from t where a in (select b from u)", "SELECT block: TOP, INTO", nullptr},
    };
    constexpr int kTrees = 2000;
    for (const Case &c : cases) {
        TTreesWrittenAlike trees(c.Dialect, c.Sql, kTrees, c.Prepare);
        const std::size_t before = astNodeSlabBytes();
        ASSERT_TRUE(trees.WriteAll()) << c.Dialect << ": " << c.Sql;
        EXPECT_EQ(astNodeSlabBytes(), before) << c.Dialect << ", " << c.Extender << ": " << c.Sql;
    }
}

// Where a dialect's extender writes a node otherwise than the node writes itself, writing makes it and writes
// through it, as when it was made first. Each extender below leaves out clauses that its node writes, or
// writes one that the node leaves out: Oracle's FROM-source and derived-table extenders leave out column
// aliases, and the FROM-source one writes a FROM clause's alias and TABLE( ) around a function without
// arguments; the SELECT-block extenders leave out WINDOW, the trailing clause or FETCH FIRST; Informix's
// and Firebird's statement extenders leave out OFFSET and FETCH FIRST; SQLite's ORDER BY item extender
// leaves out NULLS FIRST and the trailing clause.
// Each tree is written with its extenders made first (by walking it) and without, and the texts must be
// the same.
TEST(WritingExtenders, AnExtenderThatWritesItsNodeOtherwiseIsMadeByWriting)
{
    RegisterSyntaxProviders();
    using TEdit = void (*)(TastContextBase * Context, TSQLSelectStatement * Statement);
    struct Case
    {
        const char *Dialect;
        const char *Sql;
        const char *Change;
        TEdit Edit;
    };
    const TEdit noEdit = nullptr;
    const TEdit window = [](TastContextBase *Context, TSQLSelectStatement *S) {
        S->GetFirstSelectExpression()->Window.reset(std::make_unique<TSQLWindowClause>(Context));
    };
    const TEdit trailing = [](TastContextBase *Context, TSQLSelectStatement *S) {
        S->GetFirstSelectExpression()->TrailingClause.reset(
            TastToken::CreateWithText<TastTokenKeyword>(Context, QStringLiteral("Nowait")));
    };
    const TEdit blockFetchFirst = [](TastContextBase *Context, TSQLSelectStatement *S) {
        S->GetFirstSelectExpression()->FetchFirst.reset(std::make_unique<TSQLFetchFirstClause>(Context));
    };
    const TEdit statementFetchFirst = [](TastContextBase *Context, TSQLSelectStatement *S) {
        S->FetchFirst.reset(std::make_unique<TSQLFetchFirstClause>(Context));
    };
    const TEdit statementOffset = [](TastContextBase *Context, TSQLSelectStatement *S) {
        S->ResultOffset.reset(std::make_unique<TSQLResultOffsetClause>(Context));
    };
    const TEdit withFetchFirst = [](TastContextBase *Context, TSQLSelectStatement *S) {
        S->With->GetItem(0)->Statement->FetchFirst.reset(std::make_unique<TSQLFetchFirstClause>(Context));
    };
    const TEdit withOffset = [](TastContextBase *Context, TSQLSelectStatement *S) {
        S->With->GetItem(0)->Statement->ResultOffset.reset(std::make_unique<TSQLResultOffsetClause>(Context));
    };
    const TEdit nullsFirst = [](TastContextBase *, TSQLSelectStatement *S) {
        FirstOrderByItem(S)->NullsOrder = 1;
    };
    const TEdit itemTrailing = [](TastContextBase *Context, TSQLSelectStatement *S) {
        FirstOrderByItem(S)->ExtraClause.reset(
            TastToken::CreateWithText<TastTokenKeyword>(Context, QStringLiteral("Nowait")));
    };
    const Case cases[] = {
        {"oracle", "select a from t", "column aliases",
         [](TastContextBase *Context, TSQLSelectStatement *S) {
             auto aliases = std::make_unique<TastIdentifiersList>(Context);
             aliases->Add(TastTokenIdentifier::CreateWithName(Context, QStringLiteral("c"), false));
             S->GetFirstSelectExpression()->From->GetItem(0)->ColumnAliases.reset(std::move(aliases));
         }},
        {"oracle", "select a from t", "FROM clause alias",
         [](TastContextBase *Context, TSQLSelectStatement *S) {
             auto alias = std::make_unique<TSQLAliasObjectAlias>(Context);
             alias->Name.reset(TastTokenIdentifier::CreateWithName(Context, QStringLiteral("g"), false));
             S->GetFirstSelectExpression()->From->Alias.reset(std::move(alias));
         }},
        {"oracle", "select a from (select b from u) x", "derived table column aliases",
         [](TastContextBase *Context, TSQLSelectStatement *S) {
             auto aliases = std::make_unique<TastIdentifiersList>(Context);
             aliases->Add(TastTokenIdentifier::CreateWithName(Context, QStringLiteral("c"), false));
             S->GetFirstSelectExpression()->From->GetItem(0)->ColumnAliases.reset(std::move(aliases));
         }},
        {"oracle", "select a from (select b from u) x", "none", noEdit},
        {"oracle", "select a from t", "trailing clause", trailing},
        {"oracle", "select a from table(f)", "function without arguments", noEdit},
        {"oracle", "select a from t", "none", noEdit},
        {"informix", "select a from t", "WINDOW", window},
        {"informix", "select a from t", "trailing clause", trailing},
        {"informix", "select a from t", "block FETCH FIRST", blockFetchFirst},
        {"informix", "select a from t", "statement OFFSET", statementOffset},
        {"informix", "select a from t", "statement FETCH FIRST", statementFetchFirst},
        {"informix", "select a from t", "none", noEdit},
        {"firebird", "with w as (select a from t) select a from w", "sub-query OFFSET", withOffset},
        {"firebird", "with w as (select a from t) select a from w", "sub-query FETCH FIRST", withFetchFirst},
        {"firebird", "with w as (select a from t) select a from w", "none", noEdit},
        {"firebird", "select a from t", "WINDOW", window},
        {"firebird", "select a from t", "trailing clause", trailing},
        {"firebird", "select a from t", "block FETCH FIRST", blockFetchFirst},
        {"ib", "select a from t", "WINDOW", window},
        {"ib", "select a from t", "block FETCH FIRST", blockFetchFirst},
        {"ib", "select a from t", "statement OFFSET", statementOffset},
        {"ib", "select a from t", "statement FETCH FIRST", statementFetchFirst},
        {"ib", "select a from t", "none", noEdit},
        {"sybase", "select a from t", "WINDOW", window},
        {"sybase", "select a from t", "none", noEdit},
        {"sqlite", "select a from t order by a", "NULLS FIRST", nullsFirst},
        {"sqlite", "select a from t order by a", "trailing clause", itemTrailing},
        {"sqlite", "select a from t order by a desc", "none", noEdit},
        {"pgsql", "select a from t", "trailing clause", trailing},
        {"pgsql", "select a from t", "FETCH FIRST", blockFetchFirst},
        {"pgsql", "select a from t", "none", noEdit},
        {"mysql", "select a from t", "WINDOW", window},
        {"mysql", "select a from t", "trailing clause", trailing},
        {"mysql", "select a from t", "FETCH FIRST", blockFetchFirst},
        {"mysql", "select a from t", "none", noEdit},
        {"mssql", "select a from t", "WINDOW", window},
        {"mssql", "select a from t", "none", noEdit},
        {"msaccess", "select a from t", "WINDOW", window},
        {"msaccess", "select a from t", "trailing clause", trailing},
        {"msaccess", "select a from t", "FETCH FIRST", blockFetchFirst},
        {"msaccess", "select a from t", "none", noEdit},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider =
            CreateSyntaxProviderByName(QLatin1String(c.Dialect));
        ASSERT_TRUE(provider) << c.Dialect;
        TvqBaseSQLContext context;
        context.SetSyntaxProvider(provider.get());
        // Written with no extender made, with every extender made first, and with no extender made after a
        // tree of the statement without the change was written in the same context (its nodes of the same
        // classes were written as the nodes write themselves, and the answer is kept for their types).
        QString texts[3];
        for (int made = 0; made < 3; ++made) {
            if (made == 2) {
                std::unique_ptr<TSQLSelectStatement> plain =
                    context.ParseSelectStatement(QString::fromLatin1(c.Sql));
                ASSERT_TRUE(plain) << c.Dialect << ": " << c.Sql;
                plain->GetSQL(context.DefaultSQLBuilder());
            }
            std::unique_ptr<TSQLSelectStatement> tree =
                context.ParseSelectStatement(QString::fromLatin1(c.Sql));
            ASSERT_TRUE(tree) << c.Dialect << ": " << c.Sql;
            if (c.Edit)
                c.Edit(&context, tree.get());
            if (made == 1) {
                // Walking a node's fields makes its extender.
                TastNodeList all;
                tree->GetAllChildren(all);
            }
            texts[made] = tree->GetSQL(context.DefaultSQLBuilder());
        }
        EXPECT_EQ(texts[0].toStdString(), texts[1].toStdString())
            << c.Dialect << ": " << c.Sql << ", " << c.Change;
        EXPECT_EQ(texts[2].toStdString(), texts[1].toStdString())
            << c.Dialect << ": " << c.Sql << ", " << c.Change << ", after the statement without it";
    }
}

// A parse makes a dialect extender only for a node that holds one of its clauses: a statement without
// ROWS, FOR UPDATE, LIMIT, OFFSET, COMPUTE, FOR, OPTION or DB2's access, OPTIMIZE FOR and isolation
// clauses, a block without TRANSACTION, FIRST, PLAN or MySQL's options, INTO, LIMIT, PROCEDURE and
// locking clauses, a derived table without LATERAL gets none, and writing makes none either (their empty
// extenders write them as they write themselves). So asking for the extender of each of many such trees
// afterwards makes them then, and the node memory grows by about one extender a tree (more than the
// blocks kept for reuse and a slab's rest could hold).
TEST(WritingExtenders, TheParseMakesNoExtenderForANodeWithoutItsClauses)
{
    // The node memory is what shows an extender made late; without slabs (the address sanitizer gives
    // every node a heap block of its own) there is nothing to read it from.
    if (!astNodeBlocks::kKeepBlocks)
        GTEST_SKIP() << "nodes are not carved from slabs in this build";
    RegisterSyntaxProviders();
    struct Case
    {
        const char *Dialect;
        const char *Sql;
        const char *Node;
        TastNode *(*Of)(TSQLSelectStatement *Statement);
    };
    const auto statement = [](TSQLSelectStatement *S) -> TastNode * { return S; };
    const auto block = [](TSQLSelectStatement *S) -> TastNode * { return S->GetFirstSelectExpression(); };
    const Case cases[] = {
        {"firebird", "select a from t", "statement", statement},
        {"firebird", "select a from t", "SELECT block", block},
        {"ib", "select a from t", "statement", statement},
        {"ib", "select a from t", "SELECT block", block},
        {"pgsql", "select a from t", "statement", statement},
        {"mssql", "select a from t", "statement", statement},
        {"mysql", "select a from t", "SELECT block", block},
        {"db2", "select a from t", "statement", statement},
        {"db2", "select a from (select b from u) x", "derived table",
         [](TSQLSelectStatement *S) -> TastNode * {
             return S->GetFirstSelectExpression()->From->GetItem(0);
         }},
    };
    constexpr int kTrees = 6000;
    for (const Case &c : cases) {
        TTreesWrittenAlike trees(c.Dialect, c.Sql, kTrees);
        ASSERT_TRUE(trees.WriteAll()) << c.Dialect << ": " << c.Sql;
        const std::size_t before = astNodeSlabBytes();
        for (const auto &tree : trees.Trees)
            ASSERT_TRUE(c.Of(tree.get())->Extender()) << c.Dialect << ", " << c.Node;
        EXPECT_GT(astNodeSlabBytes(), before) << c.Dialect << ", " << c.Node << ": " << c.Sql;
    }
}

// Trees of several dialects written in turn, each in a context of its own that lives beside the others:
// a node class with an extender in one dialect (made by writing, optional, or holding clauses) and none
// in another must be written each dialect's way whichever was written last.
TEST(WritingExtenders, DialectsWrittenInTurnEachWriteTheirWay)
{
    RegisterSyntaxProviders();
    struct Case
    {
        const char *Dialect;
        const char *Sql;
        const char *Written;
    };
    const Case cases[] = {
        {"oracle", "select a from table(f)", "Select a From Table(f)"},
        {"pgsql", "select a from f() x", "Select a From f() x"},
        {"mssql", "select a collate Latin1_General_CI_AS from t where a = 1 order by a",
         "Select a Collate Latin1_General_CI_AS From t Where a = 1 Order By a"},
        {"mysql", "select a, 'x' collate utf8_bin from t group by a with rollup",
         "Select a, 'x' Collate utf8_bin From t Group By a With Rollup"},
        {"sqlite", "select a from t order by a collate nocase desc",
         "Select a From t Order By a Collate nocase Desc"},
        {"oracle", "select a from t x where a = 1", "Select a From t x Where a = 1"},
        {"mssql", "select a from t where a in (select b from u)",
         "Select a From t Where a In (Select b From u)"},
        {"sql92", "select a from t where a in (select b from u) order by a",
         "Select a From t Where a In (Select b From u) Order By a"},
    };
    std::vector<std::unique_ptr<TTreesWrittenAlike>> dialects;
    for (const Case &c : cases) {
        dialects.push_back(std::make_unique<TTreesWrittenAlike>(c.Dialect, c.Sql, 3));
        ASSERT_FALSE(dialects.back()->Trees.empty()) << c.Dialect << ": " << c.Sql;
        EXPECT_EQ(dialects.back()->Written.toStdString(), c.Written) << c.Dialect << ": " << c.Sql;
    }
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < dialects.size(); ++i)
            EXPECT_TRUE(dialects[i]->WriteAll()) << cases[i].Dialect << ": " << cases[i].Sql;
}
