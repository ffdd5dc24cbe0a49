// The fetch loops of the metadata fetchers over canned datasets.
#include "loaders_support.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataFetcherObjects.h"
#include "sqlcore/metadata/vqMetadataFetcherRelations.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

QString Describe(const TvqMetadataRecords &records)
{
    QStringList lines;
    for (int i = 0; i < records.Count(); ++i) {
        const TvqLoadedObject &o = records.At(i).Object;
        // Indexed by the integer value of TvqObjectKind, so the names must stay in the order of
        // the enumerators, and a kind added there needs its name here.
        const char *kind[] = {"none", "table", "view", "procedure", "synonym"};
        lines.append(QStringLiteral("%1 %2.%3%4")
                         .arg(QLatin1String(kind[int(o.Kind)]), o.Schema, o.Name,
                              o.System ? QStringLiteral(" system") : QString()));
    }
    return lines.join(QLatin1String("; "));
}

QString DescribeRelations(const TvqMetadataRecords &records)
{
    QStringList lines;
    for (int i = 0; i < records.Count(); ++i) {
        for (const TvqLoadedRelation &r : records.At(i).Relations) {
            lines.append(QStringLiteral("%1(%2)->%3(%4)")
                             .arg(records.At(i).Object.Name, r.KeyFields.join(QLatin1Char(',')), r.ChildName,
                                  r.ChildFields.join(QLatin1Char(','))));
        }
    }
    return lines.join(QLatin1String("; "));
}

TvqLoadedObject Table(const QString &schema, const QString &name)
{
    TvqLoadedObject o;
    o.Kind = TvqObjectKind::Table;
    o.Schema = schema;
    o.Name = name;
    return o;
}

} // namespace

TEST(ObjectsFetcher, ClassesFromTypeValuesAndSystemSchemas)
{
    ReplayEnvironment env(ustOracle);
    TvqMemoryDataset rows({"OWNER", "NAME", "KIND"}, {
                                                         {"APP", "T1", "T"},
                                                         {"APP", "V1", "V"},
                                                         {"APP", "X1", "index"}, // no class: skipped
                                                         {"APP", "", "T"},       // no name: skipped
                                                         {"SYS", "T2", "T"},     // system by schema
                                                         {"APP", "T3", "ST"},    // system by type
                                                         {"APP", "P1", "P"},
                                                     });
    // DefaultObjectClass is left unset, so a row's class comes from KIND alone; that is why
    // "index", which is in none of the type lists, is dropped.
    TvqMetadataObjectFetcherFromDataset fetcher(env);
    fetcher.Dataset = &rows;
    fetcher.SchemaColumn = "OWNER";
    fetcher.NameColumn = "NAME";
    fetcher.TypeColumn = "KIND";
    fetcher.TableTypes = "T";
    fetcher.SystemTableTypes = "ST";
    fetcher.ViewTypes = QVariantList{"V", "MV"};
    fetcher.ProcedureTypes = "P";
    // System objects are flagged, not filtered out: T2 and T3 stay in the result, and both are
    // still of class table.
    fetcher.SystemSchemas = QStringList{"SYS", "SYSTEM"};
    TvqMetadataRecords records;
    fetcher.FetchObjects(records, nullptr, {});
    EXPECT_EQ(Describe(records),
              "table APP.T1; view APP.V1; table SYS.T2 system; table APP.T3 system; procedure APP.P1");
}

TEST(ObjectsFetcher, MissingRequiredColumnRaises)
{
    ReplayEnvironment env(ustOracle);
    TvqMemoryDataset rows({"OWNER"}, {{"APP"}});
    TvqMetadataObjectFetcherFromDataset fetcher(env);
    fetcher.Dataset = &rows;
    fetcher.NameColumn = "NAME";
    TvqMetadataRecords records;
    EXPECT_THROW(fetcher.FetchObjects(records, nullptr, {}), EvqDatasetError);
}

TEST(ObjectsFetcher, PlaceholdersWithoutFilterBecomeTrueConditionsEverywhere)
{
    ReplayEnvironment env(ustPostgreSQL, {{"from objects", false, {"NAME"}, {{"t"}}}});
    TvqMetadataObjectFetcherFromQuery fetcher(env);
    // The tables placeholder stands twice to show that every occurrence is replaced, not just the
    // first. With an empty filter each placeholder turns into (0=0), which keeps the statement
    // valid and lets all rows through.
    fetcher.SQL = "select NAME from objects where " + vqFilterPlaceholderTables + " or " +
                  vqFilterPlaceholderTables + " or " + vqFilterPlaceholderViews;
    fetcher.NameColumn = "NAME";
    fetcher.DefaultObjectClass = TvqObjectKind::Table;
    TvqMetadataRecords records;
    fetcher.FetchObjects(records, nullptr, {});
    ASSERT_FALSE(env.sent.isEmpty());
    EXPECT_EQ(env.sent.last(), "select NAME from objects where (0=0) or (0=0) or (0=0)");
    EXPECT_EQ(records.Count(), 1);
}

TEST(ObjectsFetcher, AbortStopsBeforeTheNextRow)
{
    ReplayEnvironment env(ustSQLite);
    TvqMemoryDataset rows({"NAME"}, {{"a"}, {"b"}});
    TvqMetadataObjectFetcherFromDataset fetcher(env);
    fetcher.Dataset = &rows;
    fetcher.NameColumn = "NAME";
    fetcher.DefaultObjectClass = TvqObjectKind::Table;
    TvqMetadataRecords records;
    records.SetAbort(true);
    fetcher.FetchObjects(records, nullptr, {});
    EXPECT_EQ(records.Count(), 0);
}

TEST(ObjectsFetcher, SynonymTargetFromWholeName)
{
    ReplayEnvironment env(ustMSSQL);
    // The target is a single text of three quoted parts. Inside brackets "]]" stands for one "]",
    // so "[Order ]]x]" becomes "Order ]x"; a split that ended the name at the first "]" would lose
    // the rest.
    TvqMemoryDataset rows({"S", "N", "TARGET"}, {{"dbo", "syn", "[shop].[dbo].[Order ]]x]"}});
    TvqMetadataObjectFetcherFromDataset fetcher(env);
    fetcher.Dataset = &rows;
    fetcher.SchemaColumn = "S";
    fetcher.NameColumn = "N";
    fetcher.SynonymTargetColumn = "TARGET";
    fetcher.DefaultObjectClass = TvqObjectKind::Synonym;
    TvqMetadataRecords records;
    records.SetDefaultDatabaseName({"shop"});
    records.SetDefaultSchemas({"dbo"});
    fetcher.FetchObjects(records, nullptr, {});
    ASSERT_EQ(records.Count(), 1);
    const TvqLoadedObject &o = records.At(0).Object;
    EXPECT_EQ(o.RefDatabase, QStringList{"shop"});
    EXPECT_EQ(o.RefSchema, "dbo");
    EXPECT_EQ(o.RefName, "Order ]x");
}

namespace {

// The key table p and the child table c that the relation rows below join.
void AddKeyAndChildTables(TvqMetadataRecords &records)
{
    // p becomes record 0 and c record 1, an order the inverted test relies on with At(1). The
    // schema is empty because the relation rows have no schema column.
    records.AddObject(Table("", "p"), nullptr);
    records.AddObject(Table("", "c"), nullptr);
}

// Key table and field, child table and field from the columns PT, PF, FT and FF of the rows.
void ReadTestRelationColumns(TvqMetadataRelationsFetcherFromDataset &fetcher, TvqMetadataDataset &rows)
{
    fetcher.Dataset = &rows;
    fetcher.PKTableColumn = "PT";
    fetcher.PKFieldColumn = "PF";
    fetcher.FKTableColumn = "FT";
    fetcher.FKFieldColumn = "FF";
}

} // namespace

// One way of grouping rows into relations. The flags decide which extra column or mode the test
// switches on; expected is in the format of DescribeRelations.
struct RelationCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the list and hold
    // only letters, digits or underscores.
    const char *name;
    QStringList columns;
    std::vector<QVariantList> rows;
    bool useOrdinal;
    bool useRelationId;
    bool listMode;
    const char *expected;
};

class RelationsFetcherCases : public ::testing::TestWithParam<RelationCase>
{
};

TEST_P(RelationsFetcherCases, GroupsRowsIntoRelations)
{
    const RelationCase &c = GetParam();
    ReplayEnvironment env(ustSQLite);
    TvqMemoryDataset rows(c.columns, c.rows);
    TvqMetadataRecords records;
    AddKeyAndChildTables(records);
    TvqMetadataRelationsFetcherFromDataset fetcher(env);
    ReadTestRelationColumns(fetcher, rows);
    // ORD and RID are in the dataset in every case, but the fetcher is told of them only here, so
    // each case isolates one grouping rule.
    if (c.useOrdinal)
        fetcher.OrdinalColumn = "ORD";
    if (c.useRelationId)
        fetcher.RelationIdColumn = "RID";
    if (c.listMode)
        fetcher.FieldListSeparator = ";";
    fetcher.FetchRelations(records, nullptr, {});
    EXPECT_EQ(DescribeRelations(records), c.expected);
}

// Cell order of the relation rows here and in the inverted test: key table, key field, child
// table, child field, ordinal, relation id.
const QStringList kRowColumns{"PT", "PF", "FT", "FF", "ORD", "RID"};

// In the first case the ordinals 1, 2, 1 give two keys, because a return to 1 starts a new one; in
// the second the ids 7, 7, 8 do the same while the ordinals stay 0. Table q is never loaded, so
// both its rows go, and the p row after them still forms its own key. Two identical one-column
// keys collapse into one. In list mode "a;b" and "x; y" pair as a-x and b-y, with the blank after
// the separator dropped.
INSTANTIATE_TEST_SUITE_P(
    Rows, RelationsFetcherCases,
    ::testing::Values(
        RelationCase{"OrdinalRestartsAKey",
                     kRowColumns,
                     {{"p", "a", "c", "x", 1, 1}, {"p", "b", "c", "y", 2, 1}, {"p", "a", "c", "z", 1, 2}},
                     true,
                     false,
                     false,
                     "p(a,b)->c(x,y); p(a)->c(z)"},
        RelationCase{"RelationIdSeparatesKeys",
                     kRowColumns,
                     {{"p", "a", "c", "x", 0, 7}, {"p", "b", "c", "y", 0, 7}, {"p", "a", "c", "z", 0, 8}},
                     false,
                     true,
                     false,
                     "p(a,b)->c(x,y); p(a)->c(z)"},
        RelationCase{"UnloadedObjectSkippedWithItsRows",
                     kRowColumns,
                     {{"q", "a", "c", "x", 1, 1}, {"q", "b", "c", "y", 2, 1}, {"p", "a", "c", "z", 1, 2}},
                     true,
                     false,
                     false,
                     "p(a)->c(z)"},
        RelationCase{"SameRelationTwiceKeepsOne",
                     kRowColumns,
                     {{"p", "a", "c", "x", 1, 1}, {"p", "a", "c", "x", 1, 2}},
                     true,
                     false,
                     false,
                     "p(a)->c(x)"},
        RelationCase{"ListModePairsByPosition",
                     kRowColumns,
                     {{"p", "a;b", "c", "x; y", 0, 0}, {"p", "a", "c", "z", 0, 0}},
                     false,
                     false,
                     true,
                     "p(a,b)->c(x,y); p(a)->c(z)"}),
    [](const ::testing::TestParamInfo<RelationCase> &info) { return std::string(info.param.name); });

TEST(RelationsFetcher, InvertedRelationsLiveOnTheReferencingObject)
{
    ReplayEnvironment env(ustSQLite);
    TvqMemoryDataset rows(kRowColumns, {{"p", "a", "c", "x", 1, 1}, {"p", "b", "c", "y", 2, 1}});
    TvqMetadataRecords records;
    // Without this the same two rows give p(a,b)->c(x,y), stored on p. Here the relation is stored
    // on c with the sides swapped, so KeyFields holds c's own fields x and y.
    records.SetLoadInvertedRelations(true);
    AddKeyAndChildTables(records);
    TvqMetadataRelationsFetcherFromDataset fetcher(env);
    ReadTestRelationColumns(fetcher, rows);
    fetcher.OrdinalColumn = "ORD";
    fetcher.FetchRelations(records, nullptr, {});
    EXPECT_EQ(DescribeRelations(records), "c(x,y)->p(a,b)");
    EXPECT_TRUE(records.At(1).Relations.at(0).IsForeignKey);
}

namespace {

// Every query fetcher runs its statement the same way: nothing is sent when the provider cannot run
// SQL, and a rejected rerun leaves no rows of the earlier run behind, so the next Open asks again.
template <class Fetcher> void CheckQueryRuns(const char *what, void (*bindColumns)(Fetcher &))
{
    SCOPED_TRACE(what);
    // One answer with the columns NAME, PK and FK serves all three fetcher types. The match texts
    // do not overlap, so the good and the bad statement each reach their own answer.
    ReplayEnvironment env(ustPostgreSQL, {{"from good", false, {"NAME", "PK", "FK"}, {{"t", "a", "b"}}},
                                          {"from bad", true, {}, {}}});
    Fetcher fetcher(env);
    bindColumns(fetcher);
    fetcher.SQL = "select * from good";
    // ReplayEnvironment logs a statement even when canExec is false, so the empty sent list proves
    // that the fetcher held the statement back itself.
    env.canExec = false;
    EXPECT_THROW(fetcher.ExecuteQuery(), EvqDatasetError);
    EXPECT_EQ(fetcher.Dataset, nullptr);
    EXPECT_TRUE(env.sent.isEmpty());

    env.canExec = true;
    fetcher.ExecuteQuery();
    ASSERT_NE(fetcher.Dataset, nullptr);
    fetcher.SQL = "select * from bad";
    // The environment's exception passes through the fetcher. The rows of the first run must be
    // gone afterwards; otherwise Open could go on serving them although the SQL has changed.
    EXPECT_THROW(fetcher.ExecuteQuery(), EvqQueryBuilderError);
    EXPECT_EQ(fetcher.Dataset, nullptr);

    fetcher.SQL = "select * from good";
    // Open finds no dataset and runs the statement itself, which is why the good statement appears
    // in sent a second time, after the bad one.
    fetcher.Open();
    EXPECT_EQ(env.sent, QStringList({"select * from good", "select * from bad", "select * from good"}));
    ASSERT_NE(fetcher.Dataset, nullptr);
    EXPECT_FALSE(fetcher.Dataset->Eof());
    fetcher.Close();
    EXPECT_EQ(fetcher.Dataset, nullptr);
}

} // namespace

TEST(QueryFetchers, RunStatementsOnlyWhereAllowedAndForgetRejectedReruns)
{
    // The fetcher type must be spelled out: a lambda is not a function pointer, so the compiler
    // could not deduce the type from it, but it converts once the type is known.
    CheckQueryRuns<TvqMetadataFieldsFetcherFromQuery>(
        "fields", [](TvqMetadataFieldsFetcherFromQuery &f) { f.NameColumn = "NAME"; });
    CheckQueryRuns<TvqMetadataObjectFetcherFromQuery>(
        "objects", [](TvqMetadataObjectFetcherFromQuery &f) { f.NameColumn = "NAME"; });
    CheckQueryRuns<TvqMetadataRelationsFetcherFromQuery>("relations",
                                                         [](TvqMetadataRelationsFetcherFromQuery &f) {
                                                             f.PKTableColumn = f.FKTableColumn = "NAME";
                                                             f.PKFieldColumn = "PK";
                                                             f.FKFieldColumn = "FK";
                                                         });
}

// The column id comes twice with different data. The repeat makes no second field: it overwrites
// type and size, so int(11) without a size ends as bigint with 8, while the first description
// "key" survives "other". The field keeps its first position, ahead of name.
TEST(FieldsFetcher, TypesFlagsAndRepeatedRows)
{
    ReplayEnvironment env(ustMySQL);
    TvqMemoryDataset rows({"COLUMN_NAME", "DATA_TYPE", "FIELD_SIZE", "IS_NULLABLE", "COLUMN_KEY", "REMARKS"},
                          {
                              {"id", "int(11)", QVariant(), "NO", "PRI", "key"},
                              {"name", "varchar(40)", 40, "YES", "", QVariant()},
                              {"id", "bigint", 8, "NO", "PRI", "other"},
                          });
    TvqMetadataFieldsFetcherFromDataset fetcher(env);
    fetcher.Dataset = &rows;
    fetcher.NameColumn = "COLUMN_NAME";
    fetcher.TypeNameColumn = "DATA_TYPE";
    fetcher.SizeColumn = "FIELD_SIZE";
    fetcher.NullableColumn = "IS_NULLABLE";
    // Nullability is configured by its false value and the primary key by its true value: "NO"
    // means not nullable and "YES" nullable, while the empty COLUMN_KEY of name means no key.
    fetcher.NullableFalseValue = "NO";
    fetcher.PrimaryKeyColumn = "COLUMN_KEY";
    fetcher.PrimaryKeyTrueValue = "PRI";
    fetcher.LongDescriptionColumn = "REMARKS";
    std::vector<TvqLoadedField> fields;
    fetcher.FetchFields(fields);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].TypeName, "bigint");
    EXPECT_EQ(fields[0].Size, 8);
    EXPECT_TRUE(fields[0].PrimaryKey);
    EXPECT_FALSE(fields[0].Nullable);
    EXPECT_EQ(fields[0].LongDescription, "key");
    EXPECT_EQ(fields[1].TypeName, "varchar");
    EXPECT_EQ(fields[1].Size, 40);
    EXPECT_FALSE(fields[1].PrimaryKey);
    EXPECT_TRUE(fields[1].Nullable);
}

TEST(MySQLVersion, NumbersFromVersionTexts)
{
    // The expected numbers fit major * 10000 + minor * 100 + patch, where a one-digit minor or
    // patch counts as tens: 5.7.33 is 50000 + 7000 + 33 = 57033, 5.5.5 is 50000 + 5000 + 50 =
    // 55050, and 10.11.6 is 100000 + 1100 + 60 = 101160. Text before the first digit and after the
    // third number is ignored, and absent parts count as 0, so "v3" gives 30000.
    const struct
    {
        const char *text;
        int expected;
    } cases[] = {{"5.7.33", 57033},
                 {"8.0.23", 80023},
                 {"4.1.22", 41022},
                 {"5.5.5", 55050},
                 {"10.11.6-MariaDB-0+deb12u1", 101160},
                 {"v3", 30000}};
    for (const auto &c : cases)
        EXPECT_EQ(MySQLVersionToInt(c.text), c.expected) << c.text;
    // Caught by hand because the message is checked as well as the throw; a text without a digit
    // must be quoted in it.
    try {
        MySQLVersionToInt("none");
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "none is invalid version value");
    }
}

TEST(ServerDescriptors, DialectAnswers)
{
    struct Row
    {
        TvqUniversalSyntaxServerType type;
        TvqServerIdentCase identCase;
        // Expected answers of JoinsMustBeNested, SupportsCrossJoin, AllowsConditionsAsValues,
        // SupportsMultipleDatabases and SupportsSchemas, in that order. The rows below are filled
        // by position, so two swapped flags would still compile.
        bool nested, cross, conditions, databases, schemas;
        const char *quotes;
    };
    using IC = TvqServerIdentCase;
    const Row rows[] = {
        {ustUnknown, IC::NonSensitive, false, true, false, true, true, "\"\""},
        {ustMSSQL, IC::NonSensitive, false, true, false, true, true, "[]"},
        {ustMSAccess, IC::NonSensitive, true, false, true, false, false, "[]"},
        {ustMySQL, IC::SensitiveUpperCase, false, true, true, true, false, "``"},
        {ustOracle, IC::SensitiveUpperCase, false, true, false, false, true, "\"\""},
        {ustPostgreSQL, IC::SensitiveLowerCase, false, true, true, true, true, "\"\""},
        {ustInterbase, IC::SensitiveUpperCase, false, false, false, false, false, "\"\""},
        {ustFirebird, IC::SensitiveUpperCase, false, false, false, false, false, "\"\""},
        {ustDB2, IC::SensitiveUpperCase, false, true, false, true, true, "\"\""},
        {ustSybase, IC::NonSensitive, false, true, false, true, true, "[]"},
        {ustInformix, IC::SensitiveUpperCase, false, true, false, true, true, "\"\""},
        {ustSQLite, IC::SensitiveUpperCase, false, true, false, false, false, "\"\""},
    };
    for (const Row &r : rows) {
        const TvqServerDescriptor &d = ServerDescriptorFor(r.type);
        SCOPED_TRACE(int(r.type));
        EXPECT_EQ(d.ServerType(), r.type);
        EXPECT_EQ(d.GetIdentCaseSens(), r.identCase);
        EXPECT_EQ(d.JoinsMustBeNested(), r.nested);
        EXPECT_EQ(d.SupportsCrossJoin(), r.cross);
        EXPECT_EQ(d.AllowsConditionsAsValues(), r.conditions);
        EXPECT_EQ(d.SupportsMultipleDatabases(), r.databases);
        EXPECT_EQ(d.SupportsSchemas(), r.schemas);
        EXPECT_EQ(d.GetQuoteBegin() + d.GetQuoteEnd(), QString::fromUtf8(r.quotes));
    }
}

TEST(ServerDescriptors, UnknownServerLeavesEverythingToTheProvider)
{
    ReplayEnvironment env(ustUnknown);
    const TvqServerDescriptor &d = ServerDescriptorFor(ustUnknown);
    TvqMetadataRecords records;
    QStringList list;
    TvqLoadMetadataArgs args{&env, &records, nullptr, {}};
    EXPECT_EQ(d.IsSupportConnectedServer(env), 3);
    EXPECT_TRUE(d.GetDefaultDatabaseName(env).isEmpty());
    EXPECT_FALSE(d.GetDefaultSchemaNames(env, list));
    EXPECT_FALSE(d.GetDatabasesList(env, list));
    EXPECT_FALSE(d.LoadMetadataObjects(args));
    EXPECT_FALSE(d.LoadMetadataRelations(args));
    // canExec is still true here, so the empty list shows that the descriptor of an unknown server
    // sends nothing even where SQL could run. The false results above tell the caller that nothing
    // was loaded.
    EXPECT_TRUE(env.sent.isEmpty());
}

TEST(ServerDescriptors, ProbesAnswerUnknownWithoutSQL)
{
    ReplayEnvironment env(ustUnknown);
    env.canExec = false;
    // Relies on the server types being consecutive from ustMSSQL up to ustUnknown, which is left
    // out because the test above covers it. A probe that skipped the CanExecSQL check would leave
    // its statement in sent and throw, as there are no canned answers.
    for (int type = ustMSSQL; type < ustUnknown; ++type)
        EXPECT_EQ(ServerDescriptorFor(TvqUniversalSyntaxServerType(type)).IsSupportConnectedServer(env), 3)
            << type;
    EXPECT_TRUE(env.sent.isEmpty());
}

// The canned answer matches any statement that mentions pg_class and ignores its conditions, so
// the classes and system marks checked here come from the loader. Kinds r and p become tables, v
// and m views. The prefix test is case-sensitive: pg_stats_local counts as system, PG_upper does
// not, and information_schema.columns is system by its schema.
TEST(ObjectsFetcher, PostgreSQLSystemObjectsByPrefixAndSchema)
{
    ReplayEnvironment env(ustPostgreSQL, {{"pg_class",
                                           false,
                                           {"SCHEMANAME", "TABLENAME", "TABLETYPE"},
                                           {{"public", "pg_stats_local", "r"},
                                            {"public", "PG_upper", "r"},
                                            {"information_schema", "columns", "v"},
                                            {"public", "parted", "p"},
                                            {"public", "mv", "m"}}}});
    TvqMetadataRecords records;
    TvqLoadMetadataArgs args{&env, &records, nullptr, {}};
    ASSERT_TRUE(PostgreSQLLoadMetadataObjects(args));
    EXPECT_EQ(Describe(records),
              "table public.pg_stats_local system; table public.PG_upper; "
              "view information_schema.columns system; table public.parted; view public.mv");
}
