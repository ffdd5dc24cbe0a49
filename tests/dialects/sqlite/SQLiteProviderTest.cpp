/*
 * Checks what the SQLite syntax provider reports and what it does to statements: its function and
 * operator lists, capability answers, the table_info query, and reading, replacing and writing row
 * limits. Tests that need a parsed statement use Fixture, whose context parses with the provider
 * and writes nodes back through its default builder. Expected results are compared as exact SQL
 * text, so keyword case and spacing count as well. No database connection is opened.
 */
#include "dialects/sqlite/SQLiteNodes.h"
#include "dialects/sqlite/vqSQLiteSyntaxProvider.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

// Provider is declared before Context and so outlives it on destruction, which matters because the
// context is given a pointer to it.
struct Fixture
{
    TvqSQLiteSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
    QString Write(TastNode *Node) { return Node->GetSQL(Context.DefaultSQLBuilder()); }
};

// Takes the getter as a member pointer, so that one helper serves the const list getters that fill
// a QStringList.
QString Joined(void (TvqSQLiteSyntaxProvider::*List)(QStringList &) const, const TvqSQLiteSyntaxProvider &P)
{
    // The list starts out non-empty: a getter that appends without clearing would leave "left
    // over" in the joined text and fail the comparison.
    QStringList names{QStringLiteral("left over")};
    (P.*List)(names);
    return names.join(u',');
}

} // namespace

TEST(SQLiteProvider, ListsAndCapabilities)
{
    TvqSQLiteSyntaxProvider p;
    EXPECT_EQ(Joined(&TvqSQLiteSyntaxProvider::GetAsteriskAggregateFunctions, p).toStdString(), "Count");
    // An empty result shows that the getter clears the list even when it has no names to put in.
    EXPECT_EQ(Joined(&TvqSQLiteSyntaxProvider::GetExtraAggregateFunctions, p).toStdString(), "");
    EXPECT_EQ(Joined(&TvqSQLiteSyntaxProvider::GetAggregateFunctions, p).toStdString(),
              "Avg,Count,Group_Concat,Max,Min,Sum,Total");
    QStringList builtins;
    p.GetBuiltinFunctionNames(builtins);
    // Fatal on a wrong size, since first() and last() below need a list with elements.
    ASSERT_EQ(builtins.size(), 37);
    EXPECT_EQ(builtins.first().toStdString(), "Date");
    EXPECT_EQ(builtins.last().toStdString(), "ZeroBlob");
    EXPECT_EQ(Joined(&TvqSQLiteSyntaxProvider::GetComparisonOperators, p).toStdString(),
              "=,==,<>,!=,>,>=,<,<=");
    EXPECT_FALSE(p.SupportsRightOuterJoin());
    EXPECT_FALSE(p.SupportsFullOuterJoin());
    EXPECT_TRUE(p.AllowsConditionsAsValues());
    EXPECT_FALSE(p.SupportsUnionBrackets());
    EXPECT_TRUE(p.SupportsCTE());
    EXPECT_TRUE(p.SupportsRecursiveCTE());
    EXPECT_FALSE(p.SupportsUnionBracketsInSubQueries());
    EXPECT_TRUE(p.SupportsMultipleDatabases());
    EXPECT_FALSE(p.SupportsSchemas());
    EXPECT_TRUE(p.IsSizelessType(QStringLiteral("varchar")));
    EXPECT_TRUE(p.SupportsResultOffset());
    EXPECT_TRUE(p.SupportsResultCount());
    EXPECT_EQ(p.GetDescription().toStdString(), "SQLite");
    EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
}

TEST(SQLiteProvider, TableInfoQueryQuotesEveryName)
{
    // Names go in double quotes with an inner quote doubled, so a"b becomes "a""b" and stays one
    // identifier whatever else it holds. An empty database name drops the prefix together with its
    // dot.
    struct Case
    {
        const char *Database, *Name, *Query;
    } cases[] = {{"main", "t", "pragma \"main\".table_info(\"t\");"},
                 {"", "t", "pragma table_info(\"t\");"},
                 {"my db", "a\"b", "pragma \"my db\".table_info(\"a\"\"b\");"},
                 {"x\"); drop table t; --", "t", "pragma \"x\"\"); drop table t; --\".table_info(\"t\");"}};
    for (const Case &c : cases)
        EXPECT_EQ(
            TvqSQLiteSyntaxProvider::TableInfoQuery(QString::fromUtf8(c.Database), QString::fromUtf8(c.Name))
                .toStdString(),
            c.Query);
}

TEST(SQLiteProvider, ReadsTheRowLimits)
{
    Fixture f;
    // The comma form puts the offset first: "LIMIT 20, 10" must read the same as "LIMIT 10 OFFSET
    // 20".
    struct Case
    {
        const char *Sql, *Offset, *Count;
    } cases[] = {{"SELECT a FROM t LIMIT 10 OFFSET 20", "20", "10"},
                 {"SELECT a FROM t LIMIT 20, 10", "20", "10"},
                 {"SELECT a FROM t LIMIT 10", "", "10"},
                 {"SELECT a FROM t", "", ""}};
    for (const Case &c : cases) {
        auto statement = f.Context.ParseSelectStatement(QString::fromUtf8(c.Sql));
        // Filled beforehand so that a missing part has to be emptied by the call, not just left
        // alone.
        QString offset = QStringLiteral("x"), count = QStringLiteral("y");
        // A statement without limits still succeeds, with both texts empty; false is expected for
        // the null statement at the end.
        EXPECT_TRUE(f.Provider.GetQueryLimits(statement.get(), offset, count)) << c.Sql;
        EXPECT_EQ(offset.toStdString(), c.Offset) << c.Sql;
        EXPECT_EQ(count.toStdString(), c.Count) << c.Sql;
    }
    QString offset, count;
    EXPECT_FALSE(f.Provider.GetQueryLimits(nullptr, offset, count));
}

// An empty text means that the part is absent, so two empty texts remove the clause. Among the
// rejected counts, 99999999999 is all digits but does not fit in 32 bits.
TEST(SQLiteProvider, RewritesTheRowLimitsOnACopy)
{
    Fixture f;
    // Written with the comma form, so the final check can tell this statement from the copies,
    // which use Offset.
    auto statement = f.Context.ParseSelectStatement(QStringLiteral("SELECT a FROM t LIMIT 5, 7"));
    struct Case
    {
        const char *Offset, *Count, *Out;
    } cases[] = {{"20", "10", "Select a From t Limit 10 Offset 20"},
                 {"", "10", "Select a From t Limit 10"},
                 {"", "", "Select a From t"},
                 // An offset alone is kept with no upper bound on the count.
                 {"20", "", "Select a From t Limit -1 Offset 20"}};
    for (const Case &c : cases) {
        // Each case starts again from the same statement, so limits set for one case must not show
        // up in the next.
        std::unique_ptr<TastNode> copy = f.Provider.TransformQueryLimits(
            statement.get(), QString::fromUtf8(c.Offset), QString::fromUtf8(c.Count));
        ASSERT_TRUE(copy);
        EXPECT_EQ(f.Write(copy.get()).toStdString(), c.Out);
    }
    // The limits and their comma form are still there after four transformations.
    EXPECT_EQ(f.Write(statement.get()).toStdString(), "Select a From t Limit 5, 7");
    // Only integers; the statement is left as it was.
    for (const char *bad : {"1 or 1=1", "x", "-5", "99999999999"})
        EXPECT_THROW(f.Provider.TransformQueryLimits(statement.get(), QString(), QString::fromUtf8(bad)),
                     EConvertError)
            << bad;
    // The offset is checked on its own account: the count is valid here and the call must still
    // throw.
    EXPECT_THROW(f.Provider.TransformQueryLimits(statement.get(), QStringLiteral("-1"), QStringLiteral("3")),
                 EConvertError);
    // A null statement gives a null result and no exception, although the count is valid.
    EXPECT_FALSE(f.Provider.TransformQueryLimits(nullptr, QString(), QStringLiteral("1")));
}

TEST(SQLiteProvider, ExtendersWriteTheLimitAndTheCollation)
{
    Fixture f;
    // The input is in lower case, so the expected text shows which words the writer recases:
    // Collate and Desc change, while the collation name nocase is kept as typed.
    auto statement = f.Context.ParseSelectStatement(
        QStringLiteral("select a from t order by a collate nocase desc, b limit 10 offset 5"));
    EXPECT_EQ(f.Write(statement.get()).toStdString(),
              "Select a From t Order By a Collate nocase Desc, b Limit 10 Offset 5");
    // A builder of its own, so that the changed format does not reach the default builder used by
    // Write.
    TSQLBuilder builder;
    builder.MainQueryFormat()->SetMainPartsFromNewLine(true);
    const QString lines = statement->GetSQL(&builder);
    // The limit clause has to follow the line-break setting like the other main parts, not trail
    // the Order By on the same line.
    EXPECT_TRUE(lines.contains(QStringLiteral("\nLimit 10 Offset 5"))) << lines.toStdString();

    // Built by hand to test the writer alone, without depending on which reading of IN the parser
    // chooses.
    auto in = std::make_unique<TSQLiteExpressionInTable>(&f.Context);
    in->Operand.reset(f.Context.ParseExpression(QStringLiteral("x")));
    // release() gives up the parsed name so that the cast pointer gets exactly one new owner,
    // which then moves into the node.
    in->Table.reset(std::unique_ptr<TSQLDatabaseObject>(
        static_cast<TSQLDatabaseObject *>(f.Context.ParseQualifiedName(QStringLiteral("main.t")).release())));
    in->Negated = true;
    EXPECT_EQ(f.Write(in.get()).toStdString(), "x Not In main.t");
}
