// Server kinds without a server here: the event-driven provider replays canned catalog answers; each
// case checks the statements sent, in order, and what was loaded.
#include "fixtures/log_capture.h"
#include "loaders_support.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/parser/vqSQLError.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// One canned reply, picked by a piece of the statement's text. It yields its columns and rows, or
// an error when fails is set. That flag stands last with a default, so the tables below can leave
// it out.
struct Answer
{
    QString match; // the first answer whose text occurs in the statement is used
    QStringList columns;
    std::vector<QVariantList> rows;
    bool fails = false;
};

// An event-driven provider whose dataset event answers from a table and records every statement.
struct Replay
{
    // The handler captures this, so a Replay must stay where it was built; a copied or moved one
    // would still answer from the old object.
    explicit Replay(std::vector<Answer> table) : answers(std::move(table))
    {
        provider.OnExecSQLDatasetUR = [this](TvqBaseMetadataProvider *, const QString &sql,
                                             const TvqParams &) {
            // Recorded before the search, so statements that end in an error are part of the
            // sequence the tests check.
            sent.append(sql);
            // The first match wins. Where two texts could occur in the same statement, their order
            // in the table decides the reply.
            for (const Answer &a : answers) {
                if (!sql.contains(a.match))
                    continue;
                if (a.fails)
                    throw EvqQueryBuilderError(QueryErrorMessage(sql, "canned failure"));
                // Builds a new dataset for each call, so one answer can serve the same statement
                // repeatedly.
                return std::unique_ptr<TvqMetadataDataset>(
                    std::make_unique<TvqMemoryDataset>(a.columns, a.rows));
            }
            // A statement with no answer fails as it would on a server that lacks the object. A
            // test therefore needs an entry for each statement that has to succeed.
            throw EvqQueryBuilderError(QueryErrorMessage(sql, "no such object"));
        };
    }

    std::vector<Answer> answers;
    QStringList sent;
    TvqEventMetadataProvider provider;
};

// Writes the records in load order on one line, for example "table SYS.TAB$ system". Load order is
// part of what the tests compare.
QString Objects(const TvqMetadataRecords &records)
{
    QStringList lines;
    // Indexed by the numeric value of the kind, so the words have to stay in the order of the
    // enumeration.
    const char *kind[] = {"none", "table", "view", "procedure", "synonym"};
    for (int i = 0; i < records.Count(); ++i) {
        const TvqLoadedObject &o = records.At(i).Object;
        QString line = QStringLiteral("%1 %2.%3").arg(QLatin1String(kind[int(o.Kind)]), o.Schema, o.Name);
        if (o.System)
            line += " system";
        // The target's database parts come before its schema and name. An empty list adds nothing,
        // which gives HR.EMP for Oracle and shop.dbo.Orders for SQL Server.
        if (o.Kind == TvqObjectKind::Synonym)
            line += " -> " + QStringList(o.RefDatabase + QStringList{o.RefSchema, o.RefName}).join('.');
        if (!o.LongDescription.isEmpty())
            line += " \"" + o.LongDescription + "\"";
        lines.append(line);
    }
    return lines.join("; ");
}

QString Relations(const TvqMetadataRecords &records)
{
    return RelationLines(records).join("; ");
}

// Answers the existence probes, which select with the condition 0<>0. No rows are needed: the
// statement succeeding is the whole answer.
const Answer kExists{"where 0<>0", {}, {}};

} // namespace

// Runs both load steps for SQL Server against the same records, then checks the statements of the
// second step by position.
TEST(ReplayMSSQL, ObjectsFromCatalogViewsAndKeyOrderedRelations)
{
    Replay replay(
        {kExists,
         {"TABLE_CATALOG", {"CATALOG_NAME"}, {{"shop"}}},
         {"@@microsoftversion", {"VersionMajor"}, {{15}}},
         {"USER_NAME()", {"user_name"}, {{"app"}}},
         {"sys.all_objects AS ao",
          {"TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE", "DESCRIPTION", "SYSTEM", "REFERENCED_OBJECT_NAME"},
          {{"dbo", "Orders", "U", "All orders", false, QVariant()},
           {"sys", "objects", "S", QVariant(), true, QVariant()},
           {"dbo", "vOrders", "V", QVariant(), false, QVariant()},
           {"dbo", "syn", "SN", QVariant(), false, "[shop].[dbo].[Orders]"},
           {"dbo", "tvf", "TF", QVariant(), false, QVariant()},
           {"dbo", "proc", "P", QVariant(), false, QVariant()}}},
         {"sys.foreign_key_columns",
          {"PK_TABLE_DATABASE", "PK_SCHEMA_NAME", "PK_TABLE_NAME", "PK_FIELD_NAME", "FK_TABLE_DATABASE",
           "FK_SCHEMA_NAME", "FK_TABLE_NAME", "FK_FIELD_NAME", "ORDINAL"},
          {{"shop", "dbo", "Orders", "num", "shop", "dbo", "Lines", "order_num", 1},
           {"shop", "dbo", "Orders", "region", "shop", "dbo", "Lines", "order_region", 2}}}});
    TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(ustMSSQL));
    TvqMetadataRecords records(false);
    TvqLoadMetadataArgs args{&env, &records, nullptr, {}};
    ASSERT_TRUE(ServerDescriptorFor(ustMSSQL).LoadMetadataObjects(args));
    // The type codes decide the kind: the table function TF is listed as a procedure, while the
    // plain procedure P is left out. The bracketed target [shop].[dbo].[Orders] is split into its
    // three parts.
    EXPECT_EQ(Objects(records),
              "table dbo.Orders \"All orders\"; table sys.objects system; view dbo.vOrders; "
              "synonym dbo.syn -> shop.dbo.Orders; procedure dbo.tvf");
    // The user's own schema comes before dbo.
    EXPECT_EQ(records.DefaultSchemas(), (QStringList{"app", "dbo"}));

    // Forgets the statements of the object step, so the indexes below count from the start of the
    // relations step.
    replay.sent.clear();
    ASSERT_TRUE(ServerDescriptorFor(ustMSSQL).LoadMetadataRelations(args));
    // The two rows share their tables and carry ordinals 1 and 2, so they become one relation with
    // two column pairs.
    EXPECT_EQ(Relations(records), "Orders(num,region)->dbo.Lines(order_num,order_region)");
    ASSERT_EQ(replay.sent.size(), 4);
    EXPECT_EQ(replay.sent[0], "select * from INFORMATION_SCHEMA.TABLES where 0<>0");
    EXPECT_TRUE(replay.sent[3].contains("DB_NAME(DB_ID('shop'))")) << replay.sent[3].toStdString();
    // A relation is built from several rows, so the rows of one constraint have to arrive together
    // and in key order.
    EXPECT_TRUE(replay.sent[3].endsWith("order by fk.constraint_object_id,fk.constraint_column_id"));
}

TEST(ReplayMSSQL, ProbeAndQuotedNames)
{
    Replay replay({{"sp_server_info",
                    {"attribute_id", "attribute_name", "attribute_value"},
                    {{1, "DBMS_NAME", "microsoft sql server"}}}});
    TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(ustMSSQL));
    // The probe recognises the server by the DBMS_NAME row of sp_server_info.
    EXPECT_EQ(MSSQLIsSupportConnectedServer(env), 2);

    // A linked server and a database whose names hold quotes reach the SQL as quoted literals only.
    Replay linked({kExists,
                   {"TABLE_CATALOG", {"CATALOG_NAME"}, {{"shop"}}},
                   {"@@microsoftversion", {"v"}, {{15}}},
                   {"sp_tables_ex", {"TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE"}, {{"dbo", "t", "TABLE"}}}});
    TvqProviderLoadEnvironment linkedEnv(linked.provider, nullptr, ServerDescriptorFor(ustMSSQL));
    TvqMetadataRecords records(false);
    // The first part is the linked server and the second the database. Both hold a quote, and the
    // second also a closing bracket and a comment mark.
    TvqLoadMetadataArgs args{&linkedEnv, &records, nullptr, {"srv'1", "db']--"}};
    ASSERT_TRUE(MSSQLLoadMetadataObjects(args));
    // Each quote is doubled, so srv'1 becomes 'srv''1'. The bracket and the dashes need no change
    // inside a string literal.
    EXPECT_EQ(linked.sent.filter("sp_tables_ex"),
              QStringList{"exec dbo.sp_tables_ex @table_server='srv''1', @table_catalog='db'']--'"});
    EXPECT_EQ(Objects(records), "table dbo.t");
}

TEST(ReplayOracle, StepsInOrderWithSystemSchemasAndSynonyms)
{
    // The existence probe names a catalog view too, but it matches the first entry and so gets no
    // rows.
    Replay replay({kExists,
                   {"CORE%", {"BANNER"}, {{"CORE\t11.2.0.4.0\tProduction"}}},
                   {"all_tables t",
                    {"OWNER", "TABLE_NAME", "COMMENTS"},
                    {{"HR", "EMP", "Employees"}, {"SYS", "TAB$", QVariant()}}},
                   {"all_views t", {"OWNER", "VIEW_NAME", "COMMENTS"}, {{"HR", "EMP_V", QVariant()}}},
                   {"all_mviews t", {"OWNER", "VIEW_NAME", "COMMENTS"}, {}},
                   {"all_synonyms",
                    {"OWNER", "SYNONYM_NAME", "TABLE_OWNER", "TABLE_NAME", "DB_LINK"},
                    {{"HR", "E", "HR", "EMP", QVariant()}}},
                   {"all_procedures", {"OWNER", "OBJECT_NAME"}, {{"HR", "PIPE_FN"}}},
                   {"sys_context", {"S"}, {{"HR"}}},
                   {"ALL_CONSTRAINTS",
                    {"PK_SCHEMA_NAME", "PK_TABLE_NAME", "PK_FIELD_NAME", "FK_SCHEMA_NAME", "FK_TABLE_NAME",
                     "FK_FIELD_NAME", "ORDINAL", "FK_OWNER", "FK_NAME"},
                    {{"HR", "EMP", "ID", "HR", "EMP_V", "EMP_ID", 1, "HR", "FK1"}}}});
    TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(ustOracle));
    TvqMetadataRecords records;
    TvqLoadMetadataArgs args{&env, &records, nullptr, {}};
    ASSERT_TRUE(ServerDescriptorFor(ustOracle).LoadMetadataObjects(args));
    // SYS.TAB$ is marked as a system object and HR.EMP is not. The function from all_procedures
    // counts as a procedure, and the empty materialized view answer adds nothing.
    EXPECT_EQ(Objects(records), "table HR.EMP \"Employees\"; table SYS.TAB$ system; view HR.EMP_V; "
                                "synonym HR.E -> HR.EMP; procedure HR.PIPE_FN");
    // Shortened statements, used only to make a failure readable.
    QStringList kinds;
    for (const QString &sql : replay.sent)
        kinds.append(sql.left(40));
    ASSERT_GE(replay.sent.size(), 6);
    // Without a filter each object query carries the neutral condition (0=0). Tables, views,
    // materialized views, synonyms and procedures make five.
    EXPECT_TRUE(replay.sent.filter("where ((0=0))").size() == 5) << kinds.join(" | ").toStdString();
    ASSERT_TRUE(ServerDescriptorFor(ustOracle).LoadMetadataRelations(args));
    EXPECT_EQ(Relations(records), "EMP(ID)->HR.EMP_V(EMP_ID)");
    // The relations query has two conditions joined by "or", and both are neutral without a
    // filter. The order keeps the columns of one foreign key together.
    EXPECT_TRUE(
        replay.sent.last().contains("r where ((0=0)) or ((0=0)) order by FK_OWNER, FK_NAME, ORDINAL"));
}

// DB2 pads some names with blanks: "APP " has to come out as APP, or T1 would land in a schema of
// its own.
TEST(ReplayDB2, TypesAndSystemSchemas)
{
    Replay replay({kExists,
                   {"CURRENT_SERVER", {"CATALOG_NAME"}, {{"SAMPLE"}}},
                   {"CURRENT SQLID", {"DEF_SCHEMA"}, {{"APP "}}},
                   {"sysibm.systables",
                    {"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "REF_TABLE_SCHEMA", "REF_TABLE_NAME"},
                    {{"APP ", "T1", "T", QVariant(), QVariant()},
                     {"APP", "S1", "S", QVariant(), QVariant()},
                     {"APP", "N1", "N", QVariant(), QVariant()},
                     {"APP", "V1", "V", QVariant(), QVariant()},
                     {"APP", "A1", "A", "APP", "T1"},
                     {"SYSIBM", "SYSTABLES", "T", QVariant(), QVariant()}}},
                   {"sysibm.sysroutines", {"ROUTINESCHEMA", "ROUTINENAME"}, {{"APP", "TF1"}}},
                   {"sqlforeignkeys",
                    {"PKTABLE_SCHEM", "PKTABLE_NAME", "PKCOLUMN_NAME", "FKTABLE_SCHEM", "FKTABLE_NAME",
                     "FKCOLUMN_NAME", "KEY_SEQ"},
                    {{"APP", "T1", "A", "APP", "S1", "X", 1}, {"APP", "T1", "B", "APP", "S1", "Y", 2}}}});
    TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(ustDB2));
    TvqMetadataRecords records;
    TvqLoadMetadataArgs args{&env, &records, nullptr, {}};
    ASSERT_TRUE(ServerDescriptorFor(ustDB2).LoadMetadataObjects(args));
    // "S" and "N" rows are tables although they are selected under the views and synonyms conditions.
    EXPECT_EQ(Objects(records),
              "table APP.T1; table APP.S1; table APP.N1; view APP.V1; synonym APP.A1 -> SAMPLE.APP.T1; "
              "table SYSIBM.SYSTABLES system; procedure APP.TF1");
    // KEY_SEQ runs 1, 2 within one key, so the two rows form a single relation, A with X and B
    // with Y.
    ASSERT_TRUE(ServerDescriptorFor(ustDB2).LoadMetadataRelations(args));
    EXPECT_EQ(Relations(records), "T1(A,B)->APP.S1(X,Y)");
}

// Adaptive Server Enterprise is told apart by two steps: xp_msver has to fail, and the version
// text has to name the product. The relations step repeats both before it picks its catalog query.
TEST(ReplaySybase, AseRelationsWithRelationIds)
{
    Replay replay(
        {{"xp_msver", {"v"}, {}, true},
         {"@@version", {"v"}, {{"Adaptive Server Enterprise/16.0"}}},
         {"DB_NAME(DB_ID())", {"n"}, {{"pubs"}}},
         {"user_name()", {"n"}, {{"dbo"}}},
         {"sp_tables",
          {"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE"},
          {{"pubs", "dbo", "titles", "TABLE"},
           {"pubs", "dbo", "sales", "TABLE"},
           {"pubs", "dbo", "sysobjects", "SYSTEM TABLE"},
           {"pubs", "dbo", "titleview", "VIEW"}}},
         {"sysreferences",
          {"pk_table_id", "pk_database_name", "pk_schema_name", "pk_table_name", "pk_field_name",
           "fk_table_id", "fk_database_name", "fk_schema_name", "fk_table_name", "fk_field_name",
           "foreign_key_id", "key_seq"},
          {{1, "pubs", "dbo", "titles", "title_id", 2, "pubs", "dbo", "sales", "title_id", 10, 1},
           {1, "pubs", "dbo", "titles", "title_id", 2, "pubs", "dbo", "sales", "alt_title", 11, 1},
           {1, "pubs", "dbo", "titles", "stor_id", 2, "pubs", "dbo", "sales", "alt_stor", 11, 2}}}});
    TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(ustSybase));
    EXPECT_EQ(SybaseIsSupportConnectedServer(env), 2);
    TvqMetadataRecords records(false);
    TvqLoadMetadataArgs args{&env, &records, nullptr, {}};
    ASSERT_TRUE(ServerDescriptorFor(ustSybase).LoadMetadataObjects(args));
    EXPECT_EQ(Objects(records),
              "table dbo.titles; table dbo.sales; table dbo.sysobjects system; view dbo.titleview");
    ASSERT_TRUE(ServerDescriptorFor(ustSybase).LoadMetadataRelations(args));
    // Keys 10 and 11 link the same two tables. The key's id is what splits the three rows into one
    // relation with a single column pair and one with two.
    EXPECT_EQ(
        Relations(records),
        "titles(title_id)->dbo.sales(title_id); titles(title_id,stor_id)->dbo.sales(alt_title,alt_stor)");
    // Two statements come from the probe, three from the objects and four from the relations,
    // which puts the relations query at index 8.
    ASSERT_EQ(replay.sent.size(), 9);
    EXPECT_EQ(replay.sent.mid(0, 8),
              (QStringList{"select xp_msver('CompanyName')", "select @@version", "exec dbo.sp_tables",
                           "select cast(DB_NAME(DB_ID()) as varchar(255))",
                           "select cast(user_name() as varchar(255))", "select xp_msver('CompanyName')",
                           "select @@version", "select cast(DB_NAME(DB_ID()) as varchar(255))"}));
    EXPECT_TRUE(replay.sent[8].startsWith("select     pk_table_id,     pk_database_name = isnull(db_name("
                                          "r.pk_database_id), ''),"));
    // Every key column the catalog can hold is read, in key order.
    for (int k = 1; k <= 16; ++k) {
        // The text after each number matters: without the comma, refkey1 would also be found
        // inside refkey10 to refkey16.
        EXPECT_TRUE(replay.sent[8].contains(QStringLiteral("pk_field_id = refkey%1, ").arg(k)) &&
                    replay.sent[8].contains(QStringLiteral("fk_field_id = fokey%1, ").arg(k)) &&
                    replay.sent[8].contains(QStringLiteral("where fokey%1 != 0").arg(k)))
            << k;
    }
    // The table ends at sixteen key columns, so a seventeenth would name a column that doesn't
    // exist.
    EXPECT_FALSE(replay.sent[8].contains("fokey17"));
    EXPECT_TRUE(replay.sent[8].endsWith("order by pk_table_id, fk_table_id, foreign_key_id, key_seq"));
}

TEST(ReplayInformix, TypeLettersAndCompatibleProbe)
{
    Replay replay({kExists,
                   {"dbinfo('version', 'full')", {"v"}, {{"IBM Informix Dynamic Server Version 14.10"}}},
                   {"from systables",
                    {"TABLE_NAME", "TABLE_OWNER", "TABLE_TYPE"},
                    {{"customer ", "informix", "T"},
                     {"cust_view", "app", "V"},
                     {"syn1", "app", "S"},
                     {"prv", "app", "P"},
                     {"systables", "informix", "T"}}}});
    TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(ustInformix));
    // The server's banner names Informix, and the expected answer is still 1, not the 2 that other
    // probes give.
    EXPECT_EQ(InformixIsSupportConnectedServer(env), 1);
    TvqMetadataRecords records;
    TvqLoadMetadataArgs args{&env, &records, nullptr, {}};
    ASSERT_TRUE(ServerDescriptorFor(ustInformix).LoadMetadataObjects(args));
    // The letter S is listed as a view and P is left out. The blank after customer is trimmed, and
    // systables carries no system mark.
    EXPECT_EQ(Objects(records),
              "table informix.customer; view app.cust_view; view app.syn1; table informix.systables");
    // The first statement belongs to the probe above; the other two are the existence check and
    // the objects query.
    EXPECT_EQ(replay.sent,
              (QStringList{"select first 1 dbinfo('version', 'full') from systables",
                           "select * from systables where 0<>0",
                           "select tabname as TABLE_NAME, owner as TABLE_OWNER, tabtype as TABLE_TYPE from "
                           "systables"}));
}

TEST(ReplayAccess, DateProbe)
{
    // A returned date gives 2. A null or an empty result still shows that the statement was
    // accepted and gives 1, while a rejected statement gives 0.
    const struct
    {
        std::vector<QVariantList> rows;
        bool fails;
        int expected;
    } cases[] = {
        {{{QDate(2001, 1, 1)}}, false, 2}, {{{QVariant()}}, false, 1}, {{}, false, 1}, {{}, true, 0}};
    for (const auto &c : cases) {
        Replay replay({{"AccessDate", {"AccessDate"}, c.rows, c.fails}});
        TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(ustMSAccess));
        EXPECT_EQ(MSAccessIsSupportConnectedServer(env), c.expected);
        // One statement has to settle the answer in all four cases.
        EXPECT_EQ(replay.sent, QStringList{"select #01/01/01# as AccessDate"});
    }
}

TEST(ReplayMySQL, DatabaseNameIsBoundNotPasted)
{
    Replay replay({kExists,
                   {"select DATABASE()", {"d"}, {{"shop"}}},
                   {"select version()", {"v"}, {{"8.0.23"}}},
                   {"information_schema.tables where", {"table_name", "table_type"}, {{"t", "BASE TABLE"}}}});
    TvqParams bound;
    // The original handler is copied before it is replaced, so the wrapper can pass statements on
    // to it and they are still recorded and answered.
    auto inner = replay.provider.OnExecSQLDatasetUR;
    replay.provider.OnExecSQLDatasetUR = [&](TvqBaseMetadataProvider *s, const QString &sql,
                                             const TvqParams &p) {
        // Keeps the parameters of the one statement that compares the schema, as the other
        // statements bind other values or none.
        if (sql.contains("table_schema"))
            bound = p;
        return inner(s, sql, p);
    };
    TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(ustMySQL));
    TvqMetadataRecords records;
    // The name holds quotes that would change the condition if pasted, and an underscore, which
    // LIKE would treat as a wildcard. The statement compares with "=" and binds the name, so both
    // stay plain characters.
    TvqLoadMetadataArgs args{&env, &records, nullptr, {"sh_p' or '1'='1"}};
    ASSERT_TRUE(MySQLLoadMetadataObjects(args));
    EXPECT_EQ(
        replay.sent.last(),
        "select table_name,table_type from information_schema.tables where table_schema = :DATABASE_NAME");
    // Checked before the first parameter is read by index.
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].second.toString(), "sh_p' or '1'='1");
}

TEST(ReplayFirebird, ProbesOnInterBase)
{
    // An InterBase server has the catalog but not Firebird's context function.
    Replay replay({{"rdb$get_context", {}, {}, true}, {"rdb$relations", {"RDB$RELATION_NAME"}, {}}});
    TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(ustInterbase));
    // The catalog query succeeds and the context function fails, so InterBase gets the full answer
    // and Firebird the weaker one.
    EXPECT_EQ(InterbaseIsSupportConnectedServer(env), 2);
    EXPECT_EQ(FirebirdIsSupportConnectedServer(env), 1);
}

TEST(ReplayProbes, ExpectedProbeFailuresLogAtDebugLevelOnly)
{
    // A server that knows none of the other kinds' probe statements.
    Replay replay({});
    // Has to be in place before the first probe runs, as it collects what is logged under this
    // category.
    lumora::test::LogCapture log("lumora.metadata.load");
    // Walks the server kinds by number, so a kind added between these two bounds is tested too.
    // Each probe has to turn its errors into 0 and must not throw.
    for (int kind = ustMSSQL; kind < ustUnknown; ++kind) {
        const auto server = TvqUniversalSyntaxServerType(kind);
        TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(server));
        EXPECT_EQ(ServerDescriptorFor(server).IsSupportConnectedServer(env), 0) << server;
    }
    // Without this the loop below would pass on an empty log and prove nothing.
    EXPECT_FALSE(log.messages.empty());
    for (const auto &[type, message] : log.messages)
        EXPECT_EQ(type, QtDebugMsg) << message.toStdString();
}

TEST(ReplayDatabaseName, KeepsItsQuotedFlagFromTheModelToTheCatalogStatements)
{
    // An unquoted name reaches the server as typed (the server folds its case); a quoted one quoted.
    const struct
    {
        TvqUniversalSyntaxServerType server;
        QString name;
        bool quoted;
        QString statementPart; // what the catalog statement must hold
    } cases[] = {
        {ustOracle, "mylink", false, "from all_tables@mylink where"},
        {ustOracle, "MyLink", true, "from all_tables@\"MyLink\" where"},
        // The default database is SAMPLE: sample unquoted names it, so no prefix is written.
        {ustDB2, "sample", false, "select * from   (select"},
        {ustDB2, "sample", true, "from \"sample\".sysibm.systables"},
        {ustDB2, "other", false, "from other.sysibm.systables"},
    };
    for (const auto &c : cases) {
        // The short text "all_" serves all the Oracle catalog views, so its columns cover tables
        // and views together. Empty rows are enough, as the test looks at the statements and not
        // at what they load.
        Replay replay({kExists,
                       {"CURRENT_SERVER", {"CATALOG_NAME"}, {{"SAMPLE"}}},
                       {"CURRENT SQLID", {"DEF_SCHEMA"}, {{"APP"}}},
                       {"CORE%", {"BANNER"}, {{"CORE 11"}}},
                       {"all_", {"OWNER", "TABLE_NAME", "VIEW_NAME"}, {}},
                       {"systables", {"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"}, {}}});
        TastContextBase context;
        TSQLQualifiedName name(&context);
        // The flag enters here with the name and has to come through the loader unchanged, since
        // it decides whether the SQL writes mylink or "MyLink".
        name.AppendName(c.name, c.quoted);
        TvqMetadataContainer container(nullptr, &context);
        DescriptorLoadMetadataObjects(ServerDescriptorFor(c.server), &context, replay.provider, nullptr,
                                      &container, nullptr, &name);
        // Picks the object queries out of everything sent: the Oracle ones by the table name with
        // its link sign, the DB2 ones by the alias of their subquery.
        const QStringList objects = replay.sent.filter(c.server == ustOracle ? "all_tables@" : ") as q ");
        ASSERT_FALSE(objects.isEmpty()) << c.name.toStdString();
        EXPECT_TRUE(objects.first().contains(c.statementPart))
            << c.name.toStdString() << " " << c.quoted << ": " << objects.first().toStdString();
        // The expected text for this case shows only how the query begins, so the bare table name
        // is checked as well.
        if (c.server == ustDB2 && c.statementPart.startsWith("select")) {
            EXPECT_TRUE(objects.first().contains(" from sysibm.systables)")) << objects.first().toStdString();
        }
    }
}

TEST(ReplaySybase, AsaRelationsTakeTheDatabasePrefixOnEveryCatalogTable)
{
    // The current database is main, so a request for other can't be met without a prefix.
    Replay replay({{"DB_NAME(DB_ID())", {"n"}, {{"main"}}},
                   {"SYSFOREIGNKEY",
                    {"PK_SCHEMA_NAME", "PK_TABLE_NAME", "PK_FIELD_NAME", "FK_SCHEMA_NAME", "FK_TABLE_NAME",
                     "FK_FIELD_NAME", "FOREIGN_KEY_ID"},
                    {}}});
    TvqProviderLoadEnvironment env(replay.provider, nullptr, ServerDescriptorFor(ustSybase));
    TvqMetadataRecords records;
    // The last list holds the quoted flags that go with the name parts; false leaves other without
    // quotes.
    ASSERT_TRUE(SybaseASALoadMetadataRelations({&env, &records, nullptr, {"other"}, {false}}));
    const QString sql = replay.sent.last();
    // The query joins these tables, and one without its prefix would be read from main and mix two
    // databases in one result. The alias after each name ties the check to that place in the join.
    for (const char *table : {"SYSFOREIGNKEY fk", "SYSFKCOL fkcols", "SYSCOLUMN pkcol", "SYSTABLE pktbl",
                              "SYSUSERPERM pktbluser"})
        EXPECT_TRUE(sql.contains(QStringLiteral("other.SYS.") + QLatin1String(table))) << table;
}
