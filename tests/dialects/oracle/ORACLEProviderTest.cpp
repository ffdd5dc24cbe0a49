// The Oracle provider without a server: name lists and capabilities by version, literals, the row window,
// extender output through the regenerated corpus, and the probe, version detection and fields query by
// replay through the event-driven metadata provider.
#include "DialectTestSupport.h"
#include "dialects/oracle/vqOracleSynProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "platform/dac/Connection.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Provider is declared first so that it is built before Context and destroyed after it: the
// context is given the provider's address and must not outlive it.
struct Fixture
{
    TvqOracleSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

// Builds an in-memory result set for the replay handlers below. Each inner list is one row, with
// its values in the order of Columns.
std::unique_ptr<TvqMetadataDataset> Rows(QStringList Columns, std::vector<QVariantList> Rows)
{
    return std::make_unique<TvqMemoryDataset>(std::move(Columns), std::move(Rows));
}

} // namespace

TEST(OracleProvider, ListsByVersion)
{
    TvqOracleSyntaxProvider p;
    QStringList names;
    // The expected names are joined by single spaces, so a row fixes their order and their letter
    // case as well as which names are present.
    struct Case
    {
        TvqQBServerVersionOracle Version;
        const char *Aggregates;
        const char *Extra;
    } cases[] = {
        {svOracle8, "Avg Count Max Min StdDev Sum Variance",
         "Grouping StdDev_Pop StdDev_Samp Var_Pop Var_Samp"},
        {svOracle9, "Avg Count Max Min StdDev Sum Variance",
         "Grouping Grouping_Id StdDev_Pop StdDev_Samp Var_Pop Var_Samp"},
        {svOracle10, "Avg Collect Count Max Min StdDev Sum Variance",
         "Grouping Grouping_Id Median Stats_Mode StdDev_Pop StdDev_Samp Var_Pop Var_Samp"},
        {svOracle11, "Avg Collect Count Max Min StdDev Sum Variance",
         "Grouping Grouping_Id Median Stats_Mode StdDev_Pop StdDev_Samp Sys_XmlAgg Var_Pop Var_Samp XmlAgg"},
    };
    // The same list is passed to every getter without being cleared, so each getter has to replace
    // its contents. One that appended would leave the previous list in front and fail the
    // comparison.
    for (const Case &c : cases) {
        p.SetServerVersion(c.Version);
        p.GetAggregateFunctions(names);
        EXPECT_EQ(names.join(' ').toStdString(), c.Aggregates);
        p.GetExtraAggregateFunctions(names);
        EXPECT_EQ(names.join(' ').toStdString(), c.Extra);
    }
    // The provider still stands at svOracle11 from the last round of the loop, so the lists from
    // here on are checked for that version only.
    p.GetAsteriskAggregateFunctions(names);
    EXPECT_EQ(names, QStringList{"Count"});
    p.GetBuiltinFunctionNames(names);
    // The size, both ends and one name from between stand in for the whole list. Adding or
    // dropping a builtin function changes this count.
    EXPECT_EQ(names.size(), 172);
    EXPECT_EQ(names.first(), "Abs");
    EXPECT_EQ(names.last(), "Value");
    EXPECT_TRUE(names.contains("NLS_InitCap"));
    p.GetComparisonOperators(names);
    EXPECT_EQ(names.join(' ').toStdString(), "= < <= > >= <> != !> !<");
    p.GetUnionOperators(names);
    EXPECT_EQ(names.join(',').toStdString(), "Union,Union All,Intersect,Minus");
}

TEST(OracleProvider, CapabilitiesByVersion)
{
    TvqOracleSyntaxProvider p;
    for (TvqQBServerVersionOracle v : {svOracle7, svOracle8, svOracle9, svOracle10, svOracle11}) {
        p.SetServerVersion(v);
        // ANSI joins, CROSS JOIN and WITH all switch on together at svOracle9; svOracle7 and
        // svOracle8 have none of the three.
        const bool ansi = v >= svOracle9;
        EXPECT_EQ(p.SupportsJoinSyntax(), ansi);
        EXPECT_EQ(p.SupportsCrossJoin(), ansi);
        EXPECT_EQ(p.SupportsCTE(), ansi);
        // The code follows the enum value plus 7, except for svOracle11, which reports 10 whatever
        // that sum would give.
        EXPECT_EQ(p.ServerVersionCode(), v == svOracle11 ? 10 : int(v) + 7);
    }
    // The loop ends at svOracle11, so the remaining capabilities are those of the highest version
    // tried. Recursive WITH is refused even there.
    EXPECT_TRUE(p.SupportsPlusOuterJoin());
    EXPECT_FALSE(p.SupportsRecursiveCTE());
    EXPECT_TRUE(p.SupportsNullsOrdering());
    EXPECT_FALSE(p.SupportsMultipleDatabases());
    EXPECT_TRUE(p.SupportsSchemas());
    EXPECT_TRUE(p.FromClauseRequired());
    EXPECT_TRUE(p.CanDetectServerVersion());
    EXPECT_TRUE(p.SupportsResultOffset());
    EXPECT_TRUE(p.SupportsResultCount());
    EXPECT_EQ(p.GetDummySubQuery(), "(SELECT NULL FROM DUAL)");
    EXPECT_EQ(p.GetDescription(), "Oracle");
    EXPECT_EQ(p.GetIdentCaseSens(), icsSensitiveUpperCase);
    // ROWNUM starts at 1, so the condition rownum<0 holds for no row: the server describes the
    // columns and sends no data.
    EXPECT_EQ(p.QueryToLoadFieldsTemplate(), "select {0} from {1} a where rownum<0");
    EXPECT_EQ(p.WrapTableFunctionCall("f(1)"), "TABLE(f(1))");
    // The mixed spellings show that type names are compared without regard to case. In the second
    // list "long raw" is sizeless although "raw" takes a size, so the whole name decides and not
    // its last word.
    for (const char *sized : {"char", "NCHAR", "varchar", "nvarchar", "VarChar2", "nvarchar2", "raw"})
        EXPECT_FALSE(p.IsSizelessType(QLatin1String(sized))) << sized;
    for (const char *sizeless : {"number", "date", "clob", "long raw"})
        EXPECT_TRUE(p.IsSizelessType(QLatin1String(sizeless))) << sizeless;
}

TEST(OracleProvider, AVersionChangeReachesNewParsers)
{
    // One context reads the same text twice. WITH is accepted at the provider's starting version
    // and rejected once the provider is set to svOracle8, although the context is not told of the
    // change. The parser must therefore take its settings from the provider at each parse, not
    // once when the provider is attached.
    Fixture f;
    const QString text = QStringLiteral("WITH q AS (SELECT 1 FROM dual) SELECT * FROM q");
    EXPECT_TRUE(f.Context.ParseSelectStatement(text));
    f.Provider.SetServerVersion(svOracle8);
    EXPECT_THROW(f.Context.ParseSelectStatement(text), EvqSQLError);
    TvqOracleSyntaxProvider copy;
    copy.Assign(&f.Provider);
    EXPECT_EQ(copy.ServerVersion(), svOracle8);
}

TEST(OracleProvider, RegisteredAfterFirebird)
{
    RegisterSyntaxProviders();
    const TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names.append(list.GetItem(i).Name);
    const int oracle = names.indexOf("TvqOracleSyntaxProvider");
    // A name that is not in the list gives -1, which would pass the SQLite comparison below, so
    // the position is checked before it is compared with others.
    ASSERT_GE(oracle, 0);
    EXPECT_EQ(names.indexOf("TvqFirebirdSyntaxProvider"), oracle - 1);
    EXPECT_LT(oracle, names.indexOf("TvqSQLiteSyntaxProvider"));
}

TEST(OracleProvider, DateLiterals)
{
    Fixture f;
    TvqOracleSyntaxProvider &p = f.Provider;
    EXPECT_EQ(p.FormatDateLiteral(QDate(2011, 2, 3)), "to_date('2011-02-03', 'YYYY-MM-DD')");
    EXPECT_EQ(p.FormatTimeLiteral(QTime(13, 4, 5)), "to_date('13:04:05', 'HH24:MI:SS')");
    EXPECT_EQ(p.FormatDateTimeLiteral(QDateTime(QDate(2011, 2, 3), QTime(13, 4, 5))),
              "to_date('2011-02-03 13:04:05', 'YYYY-MM-DD HH24:MI:SS')");
    // At midnight the time part is dropped from both the value and the format. Oracle fills in a
    // missing time as 00:00:00, so the shorter literal means the same moment.
    EXPECT_EQ(p.FormatDateTimeLiteral(QDateTime(QDate(2011, 2, 3), QTime(0, 0))),
              "to_date('2011-02-03', 'YYYY-MM-DD')");
    // An empty Date means that the expression is not taken as a date literal: a qualified function
    // name, another function or an argument that is not a string. Brackets around the call and
    // around its argument are looked through, and the function name is matched in any case. The
    // string comes back unquoted but is not checked to be a date, so 'it''s' gives it's.
    struct Case
    {
        const char *Text;
        const char *Date;
    } cases[] = {{"to_date('2011-02-03', 'YYYY-MM-DD')", "2011-02-03"},
                 {"((TO_DATE(('it''s'))))", "it's"},
                 {"to_date(x)", ""},
                 {"schema1.to_date('1')", ""},
                 {"to_char('1')", ""}};
    for (const Case &c : cases) {
        std::unique_ptr<TSQLExpressionItem> e = f.Context.ParseExpression(QLatin1String(c.Text));
        ASSERT_TRUE(e) << c.Text;
        EXPECT_EQ(p.ParseDateLiteral(e.get()).toStdString(), c.Date) << c.Text;
        EXPECT_EQ(p.ParseDateTimeLiteral(e.get()).toStdString(), c.Date) << c.Text;
    }
}

// Oracle numbers rows as they pass the WHERE clause, before ORDER BY sorts them. A limit can
// therefore join the statement's own WHERE only when there is no ordering and no UNION; otherwise
// the statement becomes a subquery and the limit goes outside it. An offset needs a further level,
// because RowNum > 10 never holds for a first row: RowNum is first given the name RNColumn, and
// that column is tested one level up.
TEST(OracleProvider, RowWindow)
{
    Fixture f;
    // An empty Offset or Count leaves that side of the window open, and with both empty the text
    // is unchanged. Offset 10 with Count 5 gives an inner limit of 10 + 5 = 15 and an outer test
    // RNColumn > 10, so rows 11 to 15 remain.
    struct Case
    {
        const char *Sql;
        const char *Offset;
        const char *Count;
        const char *Out;
    } cases[] = {
        {"SELECT a FROM t WHERE a > 1", "", "5", "Select a From t Where RowNum <= 5 And a > 1"},
        {"SELECT a FROM t", "", "5", "Select a From t Where RowNum <= 5"},
        {"SELECT a FROM t ORDER BY a", "", "5",
         "Select * From (Select a From t Order By a) Where RowNum <= 5"},
        {"SELECT a FROM t UNION SELECT b FROM u", "", "2",
         "Select * From (Select a From t Union Select b From u) Where RowNum <= 2"},
        // The row number is left out of the result where the columns are known.
        {"SELECT a FROM t ORDER BY a", "10", "5",
         "Select a a From (Select q.*, RowNum RNColumn From (Select a From t Order By a) q Where RowNum <= "
         "15) "
         "Where RNColumn > 10"},
        {"SELECT a FROM t", "10", "",
         "Select a a From (Select q.*, RowNum RNColumn From (Select a From t) q) Where RNColumn > 10"},
        {"SELECT a FROM t ORDER BY a", "", "", "Select a From t Order By a"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(QLatin1String(c.Sql));
        std::unique_ptr<TSQLSubSelectStatement> out =
            f.Provider.TransformQueryLimits(s.get(), QLatin1String(c.Offset), QLatin1String(c.Count));
        ASSERT_TRUE(out) << c.Sql;
        EXPECT_EQ(Regenerate(f.Context, out.get()).toStdString(), c.Out) << c.Sql;
        // The statement itself is left as it was.
        EXPECT_EQ(
            Regenerate(f.Context, s.get()).toStdString(),
            Regenerate(f.Context, f.Context.ParseSelectStatement(QLatin1String(c.Sql)).get()).toStdString());
    }
    std::unique_ptr<TSQLSelectStatement> s =
        f.Context.ParseSelectStatement(QStringLiteral("SELECT a FROM t"));
    // A limit has to be a plain whole number without a sign that fits the integer range. Text such
    // as "5 or 1=1" would otherwise become part of the condition, and the last value, with twenty
    // nines, is too large even for 64 bits.
    for (const char *bad : {"5 or 1=1", "-1", "1.5", "x", "99999999999999999999"})
        EXPECT_THROW(f.Provider.TransformQueryLimits(s.get(), QString(), QLatin1String(bad)), Exception)
            << bad;
    EXPECT_THROW(f.Provider.TransformQueryLimits(s.get(), QStringLiteral("1;"), QString()), Exception);
    // A null statement gives a null result instead of an exception.
    EXPECT_FALSE(f.Provider.TransformQueryLimits(nullptr, QString(), QStringLiteral("1")));
    // Both strings start filled, so the check below shows that GetQueryLimits empties them when it
    // finds no window.
    QString offset = "x", count = "y";
    EXPECT_FALSE(f.Provider.GetQueryLimits(s.get(), offset, count));
    EXPECT_TRUE(offset.isEmpty() && count.isEmpty());
}

TEST(OracleProvider, ProbeAndVersionByReplay)
{
    QStringList sent;
    QString banner = QStringLiteral("CORE\t10.2.0.1.0\tProduction");
    TvqEventMetadataProvider metadata;
    // Plays the server: it answers the probe and the banner query and throws for any other text,
    // as a server does for an unknown object. The probe is compared as a whole string, so a change
    // in its wording ends in the exception. The banner is captured by reference, which lets the
    // loop below change the reply between calls.
    metadata.OnExecSQLDatasetUR = [&](TvqBaseMetadataProvider *, const QString &sql, const TvqParams &) {
        sent.append(sql);
        if (sql == QLatin1String("select * from sys.V_$VERSION at where RowNum<2"))
            return Rows({"BANNER"}, {{"Oracle Database 10g Enterprise Edition"}});
        if (sql.contains(QLatin1String("BANNER like 'CORE%'")))
            return Rows({"BANNER"}, {{banner}});
        throw EvqQueryBuilderError(QStringLiteral("no such object"));
    };
    TvqOracleSyntaxProvider p;
    EXPECT_EQ(p.IsSupportConnectedServer(&metadata, nullptr), 2);
    // The whole number before the first dot decides, so 10.2 is version 10 and not 1. A release
    // above 11 and a banner without a number both end at svOracle11.
    struct Case
    {
        const char *Banner;
        TvqQBServerVersionOracle Version;
    } cases[] = {{"CORE\t7.3.4.0.0\tProduction", svOracle7},   {"CORE\t8.1.7.0.0\tProduction", svOracle8},
                 {"CORE\t9.2.0.1.0\tProduction", svOracle9},   {"CORE\t10.2.0.1.0\tProduction", svOracle10},
                 {"CORE\t12.1.0.2.0\tProduction", svOracle11}, {"CORE", svOracle11}};
    for (const Case &c : cases) {
        banner = QLatin1String(c.Banner);
        p.UpdateServerVersion(&metadata, nullptr);
        EXPECT_EQ(p.ServerVersion(), c.Version) << c.Banner;
    }
}

TEST(OracleProvider, DetectionRunsAgainForANewConnection)
{
    // Counts only the banner queries, so it tells how often detection ran, however many other
    // queries are sent.
    int versionQueries = 0;
    QString banner = QStringLiteral("CORE\t9.2.0.1.0\tProduction");
    TvqEventMetadataProvider metadata;
    metadata.OnExecSQLDatasetUR = [&](TvqBaseMetadataProvider *, const QString &sql, const TvqParams &) {
        if (sql.contains(QLatin1String("BANNER like 'CORE%'"))) {
            ++versionQueries;
            return Rows({"BANNER"}, {{banner}});
        }
        if (sql.contains(QLatin1String("sys_context")))
            return Rows({"S"}, {{"HR"}});
        throw EvqQueryBuilderError(QStringLiteral("no such object"));
    };
    Fixture f;
    f.Context.SetMetadataProvider(&metadata);
    f.Provider.SetDetectServerVersion(true);
    // Both connections have default settings, so what tells them apart is the connection object
    // itself.
    dac::Connection first{dac::ConnectionSettings{}};
    dac::Connection second{dac::ConnectionSettings{}};
    QStringList schemas;
    // Asking for the default schemas is what sets off detection here: the version is read along
    // the way, and the schema name then comes from the sys_context query.
    f.Provider.GetDefaultSchemaNames(&f.Context, &first, schemas);
    EXPECT_EQ(f.Provider.ServerVersion(), svOracle9);
    EXPECT_EQ(schemas, QStringList{"HR"});
    // A second call on the same connection finds the version already known, so the count stays at
    // 1.
    f.Provider.GetDefaultSchemaNames(&f.Context, &first, schemas);
    EXPECT_EQ(versionQueries, 1);
    // Detection leaves its own flag on; a provider that cleared it after the first success would
    // miss the next connection.
    EXPECT_TRUE(f.Provider.GetDetectServerVersion());
    banner = QStringLiteral("CORE\t10.2.0.1.0\tProduction");
    f.Provider.GetDefaultSchemaNames(&f.Context, &second, schemas);
    EXPECT_EQ(versionQueries, 2);
    EXPECT_EQ(f.Provider.ServerVersion(), svOracle10);
    // With detection off, going back to the other connection sends no banner query and the count
    // stays at 2.
    f.Provider.SetDetectServerVersion(false);
    f.Provider.GetDefaultSchemaNames(&f.Context, &first, schemas);
    EXPECT_EQ(versionQueries, 2);
}

TEST(OracleProvider, FieldsQueryBindsTheNames)
{
    QStringList sent;
    TvqParams params;
    TvqEventMetadataProvider metadata;
    metadata.OnExecSQLDatasetUR = [&](TvqBaseMetadataProvider *, const QString &sql, const TvqParams &p) {
        sent.append(sql);
        if (sql.contains(QLatin1String("ALL_TAB_COLUMNS"))) {
            // The parameters are kept for the checks after the load, since the handler is the one
            // place where the test sees what was bound.
            params = p;
            return Rows(
                {"COLUMN_NAME", "DATA_TYPE", "CHAR_LENGTH", "DATA_PRECISION", "DATA_SCALE", "NULLABLE",
                 "DATA_DEFAULT", "PK", "COMMENTS"},
                {{"ID", "NUMBER", 0, 10, 0, "N", QVariant(), 1, "Key"},
                 {"NAME", "VARCHAR2", 40, QVariant(), QVariant(), "Y", "'x'", QVariant(), QVariant()}});
        }
        throw EvqQueryBuilderError(QStringLiteral("no such object"));
    };
    Fixture f;
    f.Context.SetMetadataProvider(&metadata);
    auto container = std::make_unique<TvqMetadataContainer>(nullptr, &f.Context);
    f.Context.SetMetadataContainer(container.get());
    // The name holds both kinds of quote. Pasted into the query text it would end a string literal
    // early; as a bound value it has to arrive unchanged.
    const QString odd = QStringLiteral("o'x\"y");
    auto table = std::make_unique<TvqMetadataTable>(container.get(), &f.Context);
    // This pointer stays usable after the move below, because the container then owns the table
    // and lives to the end of the test.
    TvqMetadataTable *raw = table.get();
    raw->SetName(TastTokenIdentifier::CreateWithName(&f.Context, odd, true).get());
    container->AddObject(std::move(table));

    f.Provider.LoadFieldsByQuery(&f.Context, nullptr, raw);
    // The version is read first, detection being on from the start.
    ASSERT_EQ(sent.size(), 2) << sent.join('\n').toStdString();
    EXPECT_TRUE(sent[0].contains("BANNER like 'CORE%'"));
    EXPECT_EQ(sent[1], TvqOracleSyntaxProvider::FieldsQuery());
    EXPECT_TRUE(sent[1].contains("TABLE_NAME = TO_CHAR(:ObjectName) AND  OWNER = TO_CHAR(:ObjectSchema) AND  "
                                 "CONSTRAINT_TYPE = 'P'"));
    // A table without a schema is looked up under PUBLIC; the second load below, with a schema
    // set, binds HR instead.
    EXPECT_EQ(params, (TvqParams{{"ObjectName", odd}, {"ObjectSchema", "PUBLIC"}}));
    ASSERT_EQ(raw->Fields()->Count(), 2);
    const TvqMetadataField *id = raw->Fields()->GetField(0);
    const TvqMetadataField *name = raw->Fields()->GetField(1);
    EXPECT_EQ(id->Name()->GetNameStrNotQuoted(), "ID");
    EXPECT_TRUE(id->PrimaryKey());
    EXPECT_FALSE(id->Nullable());
    EXPECT_EQ(name->FieldTypeName(), "VARCHAR2");
    EXPECT_EQ(name->Size(), 40);
    EXPECT_FALSE(name->PrimaryKey());
    EXPECT_TRUE(name->Nullable());

    raw->SetSchema(TastTokenIdentifier::CreateWithName(&f.Context, QStringLiteral("HR"), true).get());
    f.Provider.LoadFieldsByQuery(&f.Context, nullptr, raw);
    EXPECT_EQ(params, (TvqParams{{"ObjectName", odd}, {"ObjectSchema", "HR"}}));
    // The container is declared after the fixture and so is destroyed before it. Detaching it here
    // keeps the context from holding a dangling pointer while it is torn down.
    f.Context.SetMetadataContainer(nullptr);
}
