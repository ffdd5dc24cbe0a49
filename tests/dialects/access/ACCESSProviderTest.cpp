/*
 * Checks what the Access syntax provider answers when asked directly, and how it steers parsing
 * and writing when bound to a SQL context. SQL text goes through ParseFrom into a tree, the tree
 * goes to a provider call such as GetQueryLimits or TransformQueryLimits, and Write turns it back
 * into text for an exact comparison. Settings such as the server version or the ban on INTO are
 * read during parsing, so a test sets them before it parses. Each test makes its own provider, so
 * a changed setting does not reach the next test.
 */
#include "DialectTestSupport.h"
#include "dialects/access/ACCESSNodes.h"
#include "dialects/access/ACCESSParser.h"
#include "dialects/access/vqACCESSSynProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

struct Fixture
{
    // Declared before Context because members are destroyed in reverse order: the context holds
    // this provider's address and so must go first.
    TvqMSAccessSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
    // The static cast is unchecked and relies on the "select" start yielding a
    // TSQLSubSelectStatement. Text that does not parse throws from ParseFrom, and the EXPECT_THROW
    // checks count on that. The caller owns the returned tree, so it must outlive any pointer
    // taken from it.
    std::unique_ptr<TSQLSubSelectStatement> Statement(const char *Sql)
    {
        std::unique_ptr<TastNode> node = ParseFrom(Context, QStringLiteral("select"), QString::fromUtf8(Sql));
        return std::unique_ptr<TSQLSubSelectStatement>(static_cast<TSQLSubSelectStatement *>(node.release()));
    }
    QString Write(TastNode *Node) { return Node->GetSQL(Context.DefaultSQLBuilder()); }
};

// Takes a pointer to a member function so that one helper serves every list getter of this
// signature.
QString Joined(void (TvqMSAccessSyntaxProvider::*List)(QStringList &) const,
               const TvqMSAccessSyntaxProvider &P)
{
    // The list starts with a stray entry to show that a getter replaces the contents and does not
    // append. An appending getter would give "left over,Count" where "Count" is expected.
    QStringList names{QStringLiteral("left over")};
    (P.*List)(names);
    return names.join(u',');
}

} // namespace

TEST(ACCESSProvider, ListsAndCapabilities)
{
    TvqMSAccessSyntaxProvider p;
    EXPECT_EQ(Joined(&TvqMSAccessSyntaxProvider::GetAsteriskAggregateFunctions, p).toStdString(), "Count");
    EXPECT_EQ(Joined(&TvqMSAccessSyntaxProvider::GetExtraAggregateFunctions, p).toStdString(),
              "Count,Avg,Max,Min,Sum");
    EXPECT_EQ(Joined(&TvqMSAccessSyntaxProvider::GetAggregateFunctions, p).toStdString(), "");
    EXPECT_EQ(Joined(&TvqMSAccessSyntaxProvider::GetComparisonOperators, p).toStdString(), "=,<>,>,>=,<,<=");
    QStringList builtins;
    p.GetBuiltinFunctionNames(builtins);
    // Asserted rather than expected, because last() below needs a list that is not empty.
    ASSERT_EQ(builtins.size(), 120);
    // These slices pin the order as well as the contents: indexes 0 to 7 here, 110 to 113 next,
    // and then index 119.
    EXPECT_EQ(builtins.mid(0, 8).join(u',').toStdString(), "Rank,All,BNot,Distinct,First,Last,Not,Abs");
    EXPECT_EQ(builtins.mid(110, 4).join(u',').toStdString(), "TimeValue,Trim,Trim$,TypeName");
    EXPECT_EQ(builtins.last().toStdString(), "Year");
    // A plain name has no underscore anywhere and opens with no quote; a bracketed text is taken as it is.
    const struct
    {
        // The table separates position from presence. A backquote counts only as the first
        // character, so "a`" passes and "`D`" does not. A bracket lifts the underscore rule only
        // when it opens the text, so "[First_Name]" passes and "a[b_" does not. Empty text is
        // accepted.
        QString Text;
        bool Acceptable;
    } names[] = {
        {QStringLiteral("Name"), true},
        {QStringLiteral("First_Name"), false},
        {QStringLiteral("[First_Name]"), true},
        {QStringLiteral("`D`"), false},
        {QStringLiteral("\"D"), false},
        {QStringLiteral("_a"), false},
        {QStringLiteral("a_"), false},
        {QStringLiteral("_"), false},
        {QString(), true},
        {QStringLiteral("a[b_"), false},
        {QStringLiteral("a`"), true},
        {QStringLiteral("\u00e9t\u00e9"), true},
    };
    for (const auto &c : names)
        EXPECT_EQ(p.IsIdentifierAcceptable(c.Text), c.Acceptable) << c.Text.toStdString();
    EXPECT_EQ(p.GetQuoteBegin().toStdString(), "[");
    EXPECT_EQ(p.GetQuoteEnd().toStdString(), "]");
    EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
    EXPECT_TRUE(p.JoinsMustBeNested());
    EXPECT_FALSE(p.SupportsCrossJoin());
    EXPECT_FALSE(p.SupportsFullOuterJoin());
    EXPECT_TRUE(p.AllowsConditionsAsValues());
    EXPECT_FALSE(p.AllowsOrderByAlias());
    EXPECT_FALSE(p.SupportsMultipleDatabases());
    EXPECT_FALSE(p.SupportsSchemas());
    EXPECT_TRUE(p.AsKeywordRequiredInExpressionAlias());
    EXPECT_TRUE(p.SupportsResultCount());
    EXPECT_FALSE(p.SupportsResultOffset());
    EXPECT_EQ(p.GetUpperFunctionName().toStdString(), "UCase");
    EXPECT_EQ(p.GetDescription().toStdString(), "MS Access");
    // The object name arrives already quoted and goes into the query as it stands. With a blank in
    // the name, the brackets are what keep it one name before the alias.
    EXPECT_EQ(p.GetQueryToLoadFields(QString(), QStringLiteral("[Order Details]")).toStdString(),
              "select top 1 * from [Order Details] a");
}

TEST(ACCESSProvider, ServerVersionGatesDerivedTablesAndNewParsers)
{
    Fixture f;
    EXPECT_EQ(f.Provider.ServerVersion(), svMSJET4);
    EXPECT_TRUE(f.Provider.SupportsDerivedTables());
    EXPECT_NO_THROW(f.Statement("SELECT * FROM (SELECT a FROM t) AS q"));
    // The version is changed on a provider already bound to the context, and the same text that
    // parsed above must now fail. The setting therefore has to be read at each parse and not once
    // when the provider is bound.
    f.Provider.SetServerVersion(svMSJET3);
    EXPECT_FALSE(f.Provider.SupportsDerivedTables());
    EXPECT_THROW(f.Statement("SELECT * FROM (SELECT a FROM t) AS q"), EvqSQLError);
    // Only a SELECT inside the brackets depends on the version; brackets around a plain table name
    // are still read.
    EXPECT_NO_THROW(f.Statement("SELECT * FROM (t)"));

    TvqMSAccessSyntaxProvider copy;
    // Both settings are moved off the values expected of a fresh provider or of a skipped copy, so
    // that the checks below can tell a copied setting from one left alone.
    f.Provider.SetBracketsInComplexJoinMandatory(true);
    f.Provider.SetLoadLinkedTables(false);
    copy.Assign(&f.Provider);
    EXPECT_EQ(copy.ServerVersion(), svMSJET3);
    EXPECT_FALSE(copy.LoadLinkedTables());
    // Not copied.
    EXPECT_FALSE(copy.GetBracketsInComplexJoinMandatory());
}

TEST(ACCESSProvider, IntoIsReadOnlyWhileAllowed)
{
    Fixture f;
    // The doubled bracket has to survive both reading and writing, since a single one would end
    // the name after x. The temporary statement lives until the end of the full expression, so
    // passing its raw pointer to Write is valid.
    EXPECT_EQ(f.Write(f.Statement("SELECT a INTO [x]]y] FROM t").get()).toStdString(),
              "Select a Into [x]]y] From t");
    f.Provider.SetDenyIntoClause(true);
    // The ban takes effect while parsing: no tree comes back, and the error is raised before
    // anything could be written.
    EXPECT_THROW(f.Statement("SELECT a INTO x FROM t"), EvqSQLError);
}

TEST(ACCESSProvider, DateAndTimeLiterals)
{
    TvqMSAccessSyntaxProvider p;
    // A time of exactly midnight is left out, giving a literal with the date alone, while 10:30:15
    // is written after the date with one blank between.
    EXPECT_EQ(p.FormatDateTimeLiteral(QDateTime(QDate(2001, 1, 1), QTime(0, 0))).toStdString(),
              "#2001-01-01#");
    EXPECT_EQ(p.FormatDateTimeLiteral(QDateTime(QDate(2001, 1, 1), QTime(10, 30, 15))).toStdString(),
              "#2001-01-01 10:30:15#");
    EXPECT_EQ(p.FormatDateLiteral(QDate(2024, 3, 1)).toStdString(), "#2024-03-01#");
    // Seconds are written even when they are zero, so 13:05 becomes 13:05:00.
    EXPECT_EQ(p.FormatTimeLiteral(QTime(13, 5)).toStdString(), "#13:05:00#");
    Fixture f;
    struct Case
    {
        // An empty Date means that the expression is no date literal. The hash marks or string
        // quotes are removed, and brackets around the literal are looked through, so
        // ('2024-03-01') gives 2024-03-01. A number or a column name gives empty text and no
        // error.
        const char *Expression, *Date;
    } cases[] = {{"#2001-01-01#", "2001-01-01"}, {"('2024-03-01')", "2024-03-01"}, {"1", ""}, {"a", ""}};
    for (const Case &c : cases) {
        std::unique_ptr<TastNode> node =
            ParseFrom(f.Context, QStringLiteral("expression"), QString::fromUtf8(c.Expression));
        EXPECT_EQ(f.Provider.ParseDateLiteral(static_cast<TSQLExpressionItem *>(node.get())).toStdString(),
                  c.Date)
            << c.Expression;
    }
}

TEST(ACCESSProvider, ReadsTheTopCount)
{
    Fixture f;
    // Both strings are reused by all the calls below, so a value left by one call would show up in
    // the next.
    QString offset, count;
    EXPECT_TRUE(f.Provider.GetQueryLimits(f.Statement("SELECT TOP 10 a FROM t").get(), offset, count));
    EXPECT_EQ(count.toStdString(), "10");
    EXPECT_TRUE(offset.isEmpty());
    // A percentage is read back as one, never as a row count.
    EXPECT_TRUE(f.Provider.GetQueryLimits(f.Statement("SELECT TOP 5 PERCENT a FROM t").get(), offset, count));
    EXPECT_EQ(count.toStdString(), "5 Percent");
    EXPECT_FALSE(f.Provider.GetQueryLimits(f.Statement("SELECT a FROM t").get(), offset, count));
    // TOP 1 belongs to the first SELECT alone and does not limit the union as a whole, so no limit
    // is reported for the statement.
    EXPECT_FALSE(f.Provider.GetQueryLimits(f.Statement("SELECT TOP 1 a FROM t UNION SELECT b FROM u").get(),
                                           offset, count));
    // The count held "5 Percent" after the percentage was read, so finding it empty shows that an
    // answer of false also clears the output.
    EXPECT_TRUE(count.isEmpty());
}

TEST(ACCESSProvider, RewritesTheTopCountOnACopy)
{
    Fixture f;
    std::unique_ptr<TSQLSubSelectStatement> single = f.Statement("SELECT TOP 5 PERCENT a FROM t");
    // The new count replaces the old limit together with its Percent: 5 Percent becomes plain 10,
    // not 10 Percent.
    std::unique_ptr<TSQLSubSelectStatement> limited = f.Provider.TransformQueryLimits(single.get(), "", "10");
    EXPECT_EQ(f.Write(limited.get()).toStdString(), "Select Top 10 a From t");
    // The source is written again after the transformation, because an edit made in place would
    // show here as Top 10.
    EXPECT_EQ(f.Write(single.get()).toStdString(), "Select Top 5 Percent a From t");
    // An empty count with an empty offset removes the limit instead of leaving the old one.
    std::unique_ptr<TSQLSubSelectStatement> cleared = f.Provider.TransformQueryLimits(single.get(), "", "");
    EXPECT_EQ(f.Write(cleared.get()).toStdString(), "Select a From t");

    std::unique_ptr<TSQLSubSelectStatement> twin = f.Statement("SELECT a FROM t UNION SELECT b FROM u");
    // A TOP inside a union would limit just one of its SELECTs, so the whole union becomes a
    // derived table named q and the limit goes on the outer SELECT. The checks cover the start of
    // the text and the alias, not the exact column list.
    std::unique_ptr<TSQLSubSelectStatement> wrapped = f.Provider.TransformQueryLimits(twin.get(), "", "10");
    const QString text = f.Write(wrapped.get());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Select Top 10 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(") q"))) << text.toStdString();

    // Only integers are written, and a limit that cannot be expressed is refused, not dropped.
    for (const char *bad : {"1 or 1=1", "-1", "5 Percent", "x"})
        EXPECT_THROW(f.Provider.TransformQueryLimits(single.get(), "", QString::fromUtf8(bad)), Exception)
            << bad;
    // A count of 10 is accepted on its own above, so it is the offset that is refused here. This
    // agrees with SupportsResultOffset answering false.
    EXPECT_THROW(f.Provider.TransformQueryLimits(single.get(), "5", "10"), Exception);
}

TEST(ACCESSProvider, ProbeRunsTheDateQuery)
{
    TvqEventMetadataProvider metadata;
    QStringList sent;
    // Stands in for a connection: it records each statement and answers with one row, whose column
    // carries the alias used in the probe query.
    metadata.OnExecSQLDatasetUR = [&sent](TvqBaseMetadataProvider *, const QString &Sql, const TvqParams &) {
        sent.append(Sql);
        return std::unique_ptr<TvqMetadataDataset>(std::make_unique<TvqMemoryDataset>(
            QStringList{QStringLiteral("AccessDate")}, std::vector<QVariantList>{{QDate(2001, 1, 1)}}));
    };
    TvqMSAccessSyntaxProvider p;
    EXPECT_EQ(p.IsSupportConnectedServer(&metadata, nullptr), 2);
    // The whole list is compared, so a second statement sent by the probe would fail the test as
    // surely as a changed text.
    EXPECT_EQ(sent, QStringList{QStringLiteral("select #01/01/01# as AccessDate")});
}

TEST(ACCESSProvider, IsRegistered)
{
    // Registration has to come before the lookup, since this call is what puts the provider into
    // the shared list. The lookup goes by the class name, not by the description "MS Access".
    RegisterSyntaxProviders();
    const TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    ASSERT_TRUE(list.FindByName(QStringLiteral("TvqMSAccessSyntaxProvider")));
}
