// The MS SQL Server provider without a server: version gates and detection, name lists, INTO refused by
// setting, CONVERT date literals, extender output, and the probe and version read by replay through the
// event-driven metadata provider.
#include "DialectTestSupport.h"
#include "dialects/mssql/vqMSSQLSynProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The context is given the provider's address, not a copy, so Provider is declared first: members
// are destroyed in reverse order, and the provider outlives the context that was given it.
struct Fixture
{
    TvqMSSQLSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }

    // The token a SELECT statement is refused at, or "" when it parses.
    QString RefusedAt(const QString &Text)
    {
        try {
            Context.ParseSelectStatement(Text);
        } catch (const EvqSQLError &e) {
            return e.TokenText();
        }
        return QString();
    }
};

} // namespace

// One fixture goes through automatic, 2008, 2000 and automatic again, so the order of the blocks
// matters: each starts from the version and the detection flag the block before it left.
TEST(MSSQLProvider, ServerVersionGatesGrammarAndAnswers)
{
    Fixture f;
    const QString offset = QStringLiteral("select a from t order by a offset 10 rows fetch next 5 rows only");
    QStringList ops;
    // Automatic: the parser reads everything, the answers assume the oldest server.
    EXPECT_EQ(f.Provider.ServerVersion(), svMSSQLAuto);
    EXPECT_TRUE(f.Provider.GetDetectServerVersion());
    EXPECT_EQ(f.Provider.VersionCode(), 12);
    EXPECT_EQ(f.RefusedAt(offset), QString());
    f.Provider.GetUnionOperators(ops);
    EXPECT_EQ(ops, (QStringList{"Union", "Union All"}));
    EXPECT_FALSE(f.Provider.SupportsResultOffset());
    EXPECT_FALSE(f.Provider.SupportsAsteriskOuterJoin());

    f.Provider.SetServerVersion(svMSSQL2008);
    EXPECT_FALSE(f.Provider.GetDetectServerVersion());
    EXPECT_EQ(f.Provider.VersionCode(), 10);
    EXPECT_EQ(f.RefusedAt(offset), QStringLiteral("offset"));
    // The list is reused without being cleared, so GetUnionOperators must replace what it holds.
    // An append would turn the four names expected here into six.
    f.Provider.GetUnionOperators(ops);
    EXPECT_EQ(ops, (QStringList{"Union", "Union All", "Except", "Intersect"}));
    // Result offsets are supported although the grammar has just refused OFFSET: for this version
    // TransformQueryLimits numbers the rows with Row_Number in a subquery and filters on that
    // column.
    EXPECT_TRUE(f.Provider.SupportsResultOffset());

    f.Provider.SetServerVersion(svMSSQL2000);
    EXPECT_EQ(f.RefusedAt(QStringLiteral("select a from t except select b from u")),
              QStringLiteral("except"));
    EXPECT_EQ(f.RefusedAt(QStringLiteral("select a from t, u where t.a *= u.b")), QString());
    EXPECT_TRUE(f.Provider.SupportsAsteriskOuterJoin());

    // Detection on makes the version automatic again; off while automatic leaves SQL Server 2008.
    f.Provider.SetDetectServerVersion(true);
    EXPECT_EQ(f.Provider.ServerVersion(), svMSSQLAuto);
    f.Provider.SetDetectServerVersion(false);
    EXPECT_EQ(f.Provider.ServerVersion(), svMSSQL2008);

    // A major version outside the known range maps to one of its ends: 13 gives svMSSQL2014 and 6
    // gives svMSSQL7, while 11 has a value of its own. A newer server is thus treated as 2014
    // instead of being left unknown.
    EXPECT_EQ(TvqMSSQLSyntaxProvider::VersionOfMajor(13), svMSSQL2014);
    EXPECT_EQ(TvqMSSQLSyntaxProvider::VersionOfMajor(6), svMSSQL7);
    EXPECT_EQ(TvqMSSQLSyntaxProvider::VersionOfMajor(11), svMSSQL2012);
}

TEST(MSSQLProvider, IntoIsRefusedWhenTheProviderDeniesIt)
{
    Fixture f;
    const QString into = QStringLiteral("select a into t2 from t");
    EXPECT_EQ(f.RefusedAt(into), QString());
    // The same context parses the same text before and after, so the refusal can come only from
    // the flag and the Changed() call that follows it. The error names INTO, not the table after
    // it.
    f.Provider.SetDenyIntoClause(true);
    f.Provider.Changed();
    EXPECT_EQ(f.RefusedAt(into), QStringLiteral("into"));
}

TEST(MSSQLProvider, NameListsAndCapabilities)
{
    TvqMSSQLSyntaxProvider p;
    QStringList names;
    p.GetAggregateFunctions(names);
    EXPECT_EQ(names, (QStringList{"Avg", "Count", "Count_Big", "Checksum_Agg", "Max", "Min", "Sum", "StDev",
                                  "StDevP", "Var", "VarP"}));
    p.GetAsteriskAggregateFunctions(names);
    EXPECT_EQ(names, (QStringList{"Count", "Count_Big"}));
    // The list still holds Count and Count_Big here, so an empty result shows that the getter
    // clears its argument even when it has no names to give. The comparisons after the other
    // getters need the same rule.
    p.GetExtraAggregateFunctions(names);
    EXPECT_TRUE(names.isEmpty());
    p.GetComparisonOperators(names);
    EXPECT_EQ(names, (QStringList{"=", "<", "<=", ">", ">=", "<>", "!=", "!>", "!<"}));
    p.GetBuiltinFunctionNames(names);
    EXPECT_EQ(names.size(), 158);
    EXPECT_EQ(names.front(), QStringLiteral("Rank"));
    EXPECT_EQ(names.back(), QStringLiteral("Percent_Rank"));
    EXPECT_EQ(p.GetQuoteBegin(), QStringLiteral("["));
    EXPECT_EQ(p.GetQuoteEnd(), QStringLiteral("]"));
    EXPECT_EQ(p.GetDescription(), QStringLiteral("MS SQL Server"));
    EXPECT_EQ(p.DefaultSchema(), QStringLiteral("dbo"));
    EXPECT_TRUE(p.SupportsCTE());
    EXPECT_FALSE(p.InnerKeywordRequired());
    EXPECT_TRUE(p.SupportsResultCount());
    EXPECT_FALSE(p.IsSizelessType(QStringLiteral("NVarChar")));
    EXPECT_TRUE(p.IsSizelessType(QStringLiteral("int")));
}

TEST(MSSQLProvider, RegisteredAfterMySQLByShortName)
{
    RegisterSyntaxProviders();
    const TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    int mysql = -1, mssql = -1;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.GetItem(i).Name == u"TvqMYSQLSyntaxProvider")
            mysql = i;
        if (list.GetItem(i).Name == u"TvqMSSQLSyntaxProvider")
            mssql = i;
    }
    ASSERT_GE(mssql, 0);
    EXPECT_GT(mssql, mysql);
}

TEST(MSSQLProvider, DateLiteralsAreWrittenAndReadWithConvert)
{
    Fixture f;
    EXPECT_EQ(f.Provider.FormatDateLiteral(QDate(2001, 2, 3)),
              QStringLiteral("convert(datetime, '2001-02-03', 120)"));
    EXPECT_EQ(f.Provider.FormatTimeLiteral(QTime(4, 5, 6)), QStringLiteral("convert(time, '04:05:06', 108)"));
    // A midnight time is left out: the text is the same as for the plain date, while 14:05:06 in
    // the next check is written in full. Both forms use datetime with style 120; a bare time uses
    // the time type with style 108.
    EXPECT_EQ(f.Provider.FormatDateTimeLiteral(QDateTime(QDate(2001, 2, 3), QTime(0, 0))),
              QStringLiteral("convert(datetime, '2001-02-03', 120)"));
    EXPECT_EQ(f.Provider.FormatDateTimeLiteral(QDateTime(QDate(2001, 2, 3), QTime(14, 5, 6))),
              QStringLiteral("convert(datetime, '2001-02-03 14:05:06', 120)"));
    // An empty Date marks text that parses as an expression but is not a DateTime literal. The
    // second row is accepted with brackets around the call and the string, other letter case and
    // no style argument. The third gives nothing because its type is date where DateTime is asked
    // for, the fourth because its argument is a number, not a string.
    const struct
    {
        const char *Text;
        const char *Date;
    } cases[] = {{"convert(datetime, '2001-02-03', 120)", "2001-02-03"},
                 {"(CONVERT(DATETIME, ('2001-02-03')))", "2001-02-03"},
                 {"convert(date, '2001-02-03')", ""},
                 {"convert(datetime, 5)", ""}};
    for (const auto &c : cases) {
        std::unique_ptr<TSQLExpressionItem> e = f.Context.ParseExpression(QString::fromLatin1(c.Text));
        ASSERT_TRUE(e) << c.Text;
        EXPECT_EQ(TvqMSSQLSyntaxProvider::ReadConvertLiteral(e.get(), QStringLiteral("DateTime")),
                  QString::fromLatin1(c.Date))
            << c.Text;
    }
    std::unique_ptr<TSQLExpressionItem> time =
        f.Context.ParseExpression(QStringLiteral("convert(time, '04:05:06', 108)"));
    EXPECT_EQ(f.Provider.ParseTimeLiteral(time.get()), QStringLiteral("04:05:06"));
}

TEST(MSSQLProvider, ExtendersWriteTheirClausesInOrder)
{
    Fixture f;
    // Each text is parsed and written again, so a clause shows up only if the parser kept it and
    // the writer put it in its place. Keywords come out capitalised, names keep their spelling,
    // and hints lose the space before the bracket: with (nolock) becomes With(NoLock). An alias
    // without AS, such as k after the function, stays without it.
    const struct
    {
        const char *Text;
        const char *Out;
    } cases[] = {
        {"select top 10 percent with ties a into t2 from t where a > 1",
         "Select Top 10 Percent With Ties a Into t2 From t Where a > 1"},
        {"select a from t group by all a, b with rollup", "Select a From t Group By All a, b With Rollup"},
        {"select a from t order by a compute sum(a), max(a) by b for browse option (fast 5)",
         "Select a From t Order By a Compute Sum(a), Max(a) By b For Browse Option(Fast 5)"},
        {"select * from t as x with (nolock)", "Select * From t As x With(NoLock)"},
        {"select a collate Latin1 as b from t", "Select a Collate Latin1 As b From t"},
        {"select * from containstable(t, c, 'x', 5) k where contains(*, 'y')",
         "Select * From ContainsTable(t,c,'x',5) k Where Contains(*,'y')"},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(QString::fromLatin1(c.Text));
        EXPECT_EQ(Regenerate(f.Context, s.get()).toStdString(), c.Out) << c.Text;
    }
}

TEST(MSSQLProvider, ProbeAndVersionByReplay)
{
    QStringList sent;
    int major = 13;
    TvqEventMetadataProvider metadata;
    // The handler plays the server and captures by reference: sent collects the statements in
    // order, and a later change of major alters the next version reply without a new handler.
    metadata.OnExecSQLDatasetUR = [&](TvqBaseMetadataProvider *, const QString &sql, const TvqParams &) {
        sent.append(sql);
        if (sql.contains(QLatin1String("sp_server_info")))
            return std::unique_ptr<TvqMetadataDataset>(std::make_unique<TvqMemoryDataset>(
                QStringList{"attribute_id", "attribute_name", "attribute_value"},
                std::vector<QVariantList>{{1, "DBMS_NAME", "microsoft sql server"}}));
        if (sql.contains(QLatin1String("@@microsoftversion")))
            return std::unique_ptr<TvqMetadataDataset>(std::make_unique<TvqMemoryDataset>(
                QStringList{"VersionMajor"}, std::vector<QVariantList>{{major}}));
        throw EvqQueryBuilderError(QStringLiteral("no such object"));
    };
    TvqMSSQLSyntaxProvider p;
    EXPECT_EQ(p.IsSupportConnectedServer(&metadata, nullptr), 2);
    // Major 13 ends at svMSSQL2014, as it does in VersionOfMajor(13). Storing it sets a concrete
    // version, which leaves detection off.
    p.UpdateServerVersion(&metadata, nullptr);
    EXPECT_EQ(p.ServerVersion(), svMSSQL2014);
    EXPECT_FALSE(p.GetDetectServerVersion());
    major = 9;
    // Detection is already off here, but a direct call to UpdateServerVersion still asks the
    // server: major 9 replaces 2014 with 2005. Two version queries in all show that the first
    // answer was not reused.
    p.UpdateServerVersion(&metadata, nullptr);
    EXPECT_EQ(p.ServerVersion(), svMSSQL2005);
    EXPECT_EQ(sent.filter(QStringLiteral("@@microsoftversion")).size(), 2);
}

TEST(MSSQLProvider, FieldsQueryBindsTheNamesAndQuotesTheDatabase)
{
    QStringList sent;
    TvqParams params;
    TvqEventMetadataProvider metadata;
    metadata.OnExecSQLDatasetUR = [&](TvqBaseMetadataProvider *, const QString &sql, const TvqParams &p) {
        sent.append(sql);
        // A statement with where 0<>0 can return no rows; it only shows whether the view can be
        // read. The empty dataset says yes, the exception below says no.
        if (sql.contains(QLatin1String("where 0<>0")))
            return std::unique_ptr<TvqMetadataDataset>(
                std::make_unique<TvqMemoryDataset>(QStringList{}, std::vector<QVariantList>{}));
        if (sql.contains(QLatin1String("[InPrimaryKey]"))) {
            params = p;
            return std::unique_ptr<TvqMetadataDataset>(std::make_unique<TvqMemoryDataset>(
                QStringList{"Name", "InPrimaryKey", "DataType", "Length", "NumericPrecision", "NumericScale",
                            "Nullable", "Computed", "Description"},
                std::vector<QVariantList>{{"id", 1, "int", 4, 10, 0, 0, 0, QVariant()},
                                          {"total", 0, "money", 8, 19, 4, 1, 1, "Sum of lines"}}));
        }
        throw EvqQueryBuilderError(QStringLiteral("no such object"));
    };
    TvqMSSQLSyntaxProvider p;
    p.SetServerVersion(svMSSQL2012);
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&p);
    context.SetMetadataProvider(&metadata);
    auto container = std::make_unique<TvqMetadataContainer>(nullptr, &context);
    // The context gets a bare pointer while the test keeps ownership. The container is declared
    // after the context and so is destroyed first, which is why the pointer is reset to null at
    // the end.
    context.SetMetadataContainer(container.get());
    auto table = std::make_unique<TvqMetadataTable>(container.get(), &context);
    TvqMetadataTable *raw = table.get();
    // The names carry the characters that end a string literal (') and a bracketed name (]), so a
    // name pasted into the SQL without binding or quoting would show in the checks.
    const QString odd = QStringLiteral("o'x]y");
    raw->SetName(TastTokenIdentifier::CreateWithName(&context, odd, true).get());
    raw->SetSchema(TastTokenIdentifier::CreateWithName(&context, QStringLiteral("s'1"), true).get());
    auto database = std::make_unique<TSQLQualifiedName>(&context);
    database->Insert(0, TastTokenIdentifier::CreateWithName(&context, QStringLiteral("sh]op"), true));
    raw->SetDatabase(database.get());
    container->AddObject(std::move(table));

    p.LoadFieldsByQuery(&context, nullptr, raw);
    ASSERT_EQ(raw->Fields()->Count(), 2);
    const QString query = sent.filter(QStringLiteral("[InPrimaryKey]")).value(0);
    // The database is part of the object's name and cannot be bound as a parameter, so it is
    // quoted instead: sh]op becomes [sh]]op], with the closing bracket doubled.
    EXPECT_TRUE(query.contains(QLatin1String("FROM [sh]]op].sys.objects AS tbl"))) << query.toStdString();
    EXPECT_TRUE(
        query.contains(QLatin1String("tbl.name=:ObjectName and SCHEMA_NAME(tbl.schema_id)=:ObjectSchema")));
    EXPECT_FALSE(query.contains(odd));
    EXPECT_EQ(params, (TvqParams{{"ObjectSchema", "s'1"}, {"ObjectName", odd}}));
    EXPECT_TRUE(sent.contains(QStringLiteral("select * from [sh]]op].sys.tables where 0<>0")))
        << sent.join('\n').toStdString();
    context.SetMetadataContainer(nullptr);
}

TEST(MSSQLProvider, UserAggregatesByReplay)
{
    QStringList sent;
    bool refuse = false;
    TvqEventMetadataProvider metadata;
    metadata.OnExecSQLDatasetUR = [&](TvqBaseMetadataProvider *, const QString &sql, const TvqParams &) {
        sent.append(sql);
        if (sql.contains(QLatin1String("where 0<>0")))
            return std::unique_ptr<TvqMetadataDataset>(
                std::make_unique<TvqMemoryDataset>(QStringList{}, std::vector<QVariantList>{}));
        if (sql.contains(QLatin1String("CATALOG_NAME")))
            return std::unique_ptr<TvqMetadataDataset>(std::make_unique<TvqMemoryDataset>(
                QStringList{"CATALOG_NAME"}, std::vector<QVariantList>{{"shop"}}));
        // The third row repeats the first, and the second holds a dot, a bracket and a quote, so
        // one reply tests both dropping duplicates and keeping a name whole.
        if (sql.contains(QLatin1String("o.type = 'AF'")) && !refuse)
            return std::unique_ptr<TvqMetadataDataset>(std::make_unique<TvqMemoryDataset>(
                QStringList{"SCHEMA_NAME", "OBJECT_NAME", "RETURN_TYPE_SCHEMA", "RETURN_TYPE"},
                std::vector<QVariantList>{{"dbo", "Median", "sys", "float"},
                                          {"a.b", "x]y'); drop table t; --", "sys", "int"},
                                          {"dbo", "Median", "sys", "float"}}));
        throw EvqQueryBuilderError(QStringLiteral("no such object"));
    };
    TvqMSSQLSyntaxProvider p;
    p.SetServerVersion(svMSSQL2012);
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&p);
    context.SetMetadataProvider(&metadata);
    auto container = std::make_unique<TvqMetadataContainer>(nullptr, &context);
    context.SetMetadataContainer(container.get());
    TvqMetadataQualifiedNamesList &aggregates = *container->CustomAggregateFunctions();
    // Each name's parts leftmost first, a part kept case-sensitive (quoted) in brackets.
    auto names = [&] {
        QStringList texts;
        for (int i = 0; i < aggregates.Count(); ++i) {
            const TSQLQualifiedName *name = aggregates.GetItem(i);
            QStringList parts;
            // The last part of a name has index 0, so the loop runs down from the leftmost: for
            // sh]op, dbo, Median it visits indexes 2, 1 and 0.
            for (int k = name->GetCount() - 1; k >= 0; --k) {
                const auto *part = dynamic_cast<const TastTokenIdentifier *>(name->GetItem(k));
                // The cast gives null for a part that is not a TastTokenIdentifier, and such a
                // part is written bare. The brackets are only a mark for the test, so a ] inside
                // is not doubled: sh]op shows as [sh]op].
                parts << (part && part->CaseSensitive() ? "[" + name->GetItem(k)->Text() + "]"
                                                        : name->GetItem(k)->Text());
            }
            texts << parts.join(u'.');
        }
        return texts.join(u"; ").toStdString();
    };

    // The given database names the catalog views in brackets; the names read are values, never SQL.
    auto database = std::make_unique<TSQLQualifiedName>(&context);
    database->Insert(0, TastTokenIdentifier::CreateWithName(&context, QStringLiteral("sh]op"), true));
    p.LoadCustomAggregateFunctions(&context, nullptr, container.get(), database.get());
    const QString query = sent.filter(QStringLiteral("o.type = 'AF'")).value(0);
    EXPECT_EQ(query, TvqMSSQLSyntaxProvider::CustomAggregatesQuery(QStringLiteral("[sh]]op].")));
    EXPECT_TRUE(
        query.contains(QLatin1String("FROM [sh]]op].sys.objects o INNER JOIN [sh]]op].sys.schemas u")))
        << query.toStdString();
    EXPECT_TRUE(query.endsWith(QLatin1String("WHERE o.type = 'AF' ")));
    // Three rows were read but two names are listed, as the second Median is the same name. dbo
    // and Median stay bare, while a.b is kept quoted as one part, so its dot does not split it in
    // two.
    EXPECT_EQ(names(), "[sh]op].dbo.Median; [sh]op].[a.b].[x]y'); drop table t; --]");

    // Without a database the connection's default one is used; names already listed are not repeated.
    sent.clear();
    p.LoadCustomAggregateFunctions(&context, nullptr, container.get(), nullptr);
    EXPECT_TRUE(sent.filter(QStringLiteral("o.type = 'AF'"))
                    .value(0)
                    .contains(QLatin1String("FROM [shop].sys.objects o")))
        << sent.join('\n').toStdString();
    // The repeated call adds nothing, while the shop entries did join the sh]op ones: the database
    // is part of what makes two names equal. The list holds two names for each of two databases,
    // four in all, and the refusal below must leave that count.
    p.LoadCustomAggregateFunctions(&context, nullptr, container.get(), nullptr);
    EXPECT_EQ(names(), "[sh]op].dbo.Median; [sh]op].[a.b].[x]y'); drop table t; --]; shop.dbo.Median; "
                       "shop.[a.b].[x]y'); drop table t; --]");

    // A server that refuses the query leaves the list as it was, and nothing is raised.
    refuse = true;
    EXPECT_NO_THROW(p.LoadCustomAggregateFunctions(&context, nullptr, container.get(), nullptr));
    EXPECT_EQ(aggregates.Count(), 4);

    // Without a metadata provider that runs SQL nothing is asked.
    sent.clear();
    metadata.OnExecSQLDatasetUR = nullptr;
    context.SetMetadataProvider(nullptr);
    p.LoadCustomAggregateFunctions(&context, nullptr, container.get(), nullptr);
    EXPECT_TRUE(sent.isEmpty());
    // The container goes out of scope before the context, so the context must let go of it first.
    context.SetMetadataContainer(nullptr);
}
