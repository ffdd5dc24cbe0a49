// Catalog queries against a real server: probes, and a small schema loaded into records — objects,
// relations with field pairs, fields with types and key flags. Compiled once per server
// (LOADERS_SERVER), so that each program carries its server's label.
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/metadata/vqBackgroundTask.h"
#include "sqlcore/metadata/vqDacDataset.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "task_events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using lumora::test::TestServer;

namespace {

// The build defines LOADERS_SERVER as the name of a TestServer enumerator, so the choice of server
// is a compile-time constant. The tests branch on it with plain if and switch, which means the
// code for the other servers must still compile in each program.
constexpr TestServer kServer = TestServer::LOADERS_SERVER;

// Maps the fixture's server to the type that selects a descriptor; MariaDB goes through the MySQL
// one. The switch has no default, so a compiler can warn when a new enumerator is left out.
TvqUniversalSyntaxServerType ServerType()
{
    switch (kServer) {
    case TestServer::SQLite:
        return ustSQLite;
    case TestServer::PostgreSQL:
        return ustPostgreSQL;
    case TestServer::MariaDB:
        return ustMySQL;
    case TestServer::Firebird:
        return ustFirebird;
    }
    return ustUnknown;
}

// Where this is false, both schema names of TestSchema stay empty, In() writes unqualified names,
// and the lookups in the records pass an empty schema.
bool HasSchemas()
{
    return kServer == TestServer::PostgreSQL;
}

// The test schema: names that need quoting (a space and a double quote), non-ASCII names, a view,
// a composite primary key whose order differs from the table's column order and two composite
// foreign keys between the same two tables, listed in another order than the table's columns.
struct TestSchema
{
    // Must stay the first member: the initializers below run in declaration order and build the
    // schema, table and view names from it.
    QString base = lumora::test::uniqueObjectName(QStringLiteral("ld"));
    QString schemaA = HasSchemas() ? base + QStringLiteral("_a") : QString();
    QString schemaB = HasSchemas() ? base + QStringLiteral("_b") : QString();
    QString orders = base + QStringLiteral("_o");
    QString lines = base + QStringLiteral(" \"x\"");
    QString umlaut = base + QStringLiteral("_größe");
    QString view = base + QStringLiteral("_v");
    QString quotedColumn = QStringLiteral("col \"q\"");
    QString umlautColumn = QStringLiteral("größe");

    // Quotes an identifier, doubling any quote character inside it. The column col "q" becomes
    // "col ""q""" with double quotes, while on MariaDB it only gets backticks around it, because
    // the name contains none to double.
    QString Q(const QString &name) const
    {
        const QString quote = kServer == TestServer::MariaDB ? QStringLiteral("`") : QStringLiteral("\"");
        QString inner = name;
        inner.replace(quote, quote + quote);
        return quote + inner + quote;
    }
    // An empty schema must drop the dot as well, since a quoted empty name in front of the table
    // would not be valid SQL.
    QString In(const QString &schema, const QString &name) const
    {
        return schema.isEmpty() ? Q(name) : Q(schema) + QLatin1Char('.') + Q(name);
    }

    // The statements are in dependency order: schemas, then the orders table, then the lines table
    // whose foreign keys refer to it; the view also reads orders and comes last.
    QStringList Create() const
    {
        QStringList sql;
        if (HasSchemas())
            sql << "create schema " + Q(schemaA) << "create schema " + Q(schemaB);
        // The columns are region, num but the key is (num, region). A loader that takes key order
        // from column order, or the reverse, therefore gives a visibly different result.
        sql << "create table " + In(schemaA, orders) + " (" + Q("region") + " integer not null, " + Q("num") +
                   " integer not null, " + Q("note") + " varchar(40), primary key (" + Q("num") + ", " +
                   Q("region") + "))";
        sql << "create table " + In(schemaA, umlaut) + " (" + Q("id") + " integer not null primary key, " +
                   Q(umlautColumn) + " varchar(10))";
        // Both constraints refer to the same key, so the four column pairs must be split into two
        // relations by constraint. The first lists order_num before order_region, the reverse of
        // the column order; the second follows the column order. With schemas, the references also
        // cross from schemaB to schemaA.
        sql << "create table " + In(schemaB, lines) + " (" + Q("qty") + " integer, " + Q("order_region") +
                   " integer, " + Q("order_num") + " integer, " + Q("alt_num") + " integer, " +
                   Q("alt_region") + " integer, " + Q(quotedColumn) + " varchar(10), " + Q(umlautColumn) +
                   " varchar(10), " + "constraint " + Q(base + "_f1") + " foreign key (" + Q("order_num") +
                   ", " + Q("order_region") + ") references " + In(schemaA, orders) + " (" + Q("num") + ", " +
                   Q("region") + "), " + "constraint " + Q(base + "_f2") + " foreign key (" + Q("alt_num") +
                   ", " + Q("alt_region") + ") references " + In(schemaA, orders) + " (" + Q("num") + ", " +
                   Q("region") + "))";
        sql << "create view " + In(schemaA, view) + " as select " + Q("num") + ", " + Q("region") + " from " +
                   In(schemaA, orders);
        return sql;
    }

    // With schemas, cascade removes everything inside them. Otherwise the order matters: the view
    // and the lines table depend on orders, so orders goes last.
    QStringList Drop() const
    {
        if (HasSchemas())
            return {"drop schema " + Q(schemaB) + " cascade", "drop schema " + Q(schemaA) + " cascade"};
        return {"drop view " + Q(view), "drop table " + Q(lines), "drop table " + Q(umlaut),
                "drop table " + Q(orders)};
    }
};

// GoogleTest builds a new fixture object for each test, so names, connection and load environment
// are set up afresh and no test relies on objects created by another.
class ServerLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(kServer);
        connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(kServer));
        connection->connect();
        env = std::make_unique<TvqConnectionLoadEnvironment>(*connection, descriptor());
    }
    // Also runs when SetUp stopped early; then dropAtEnd is empty and both pointers are null,
    // which reset() accepts.
    void TearDown() override
    {
        // Each statement has its own try block, so one that fails, for instance because its table
        // was never created, does not keep the later ones from running.
        for (const QString &sql : dropAtEnd) {
            try {
                Execute(sql);
            } catch (const std::exception &) {
                // Cleaning up after a failed test must not hide its failure.
            }
        }
        // The environment was constructed from a reference to the connection, so it goes first.
        env.reset();
        connection.reset();
    }

    const TvqServerDescriptor &descriptor() const { return ServerDescriptorFor(ServerType()); }

    void Execute(const QString &sql)
    {
        dac::Query query(*connection);
        query.setSql(sql);
        query.execute();
    }

    void CreateSchema()
    {
        // Registered before the first create statement, so that a failure halfway through still
        // leaves TearDown the list of what to drop.
        dropAtEnd = schema.Drop();
        for (const QString &sql : schema.Create())
            Execute(sql);
    }

    // Loads objects and relations through the descriptor, as the universal dialect does.
    void Load(TvqMetadataRecords &records, const QStringList &database = {})
    {
        // A failed ASSERT below returns from Load only, not from the calling test, so callers
        // still have to check that the entries they look up exist.
        TvqLoadMetadataArgs args{env.get(), &records, nullptr, database};
        ASSERT_TRUE(descriptor().LoadMetadataObjects(args));
        ASSERT_TRUE(descriptor().LoadMetadataRelations(args));
    }

    // Loads one table's fields through the server's own function. Only PostgreSQL uses schemaName;
    // the others get an empty argument or none in its place.
    std::vector<TvqLoadedField> Fields(const QString &schemaName, const QString &table)
    {
        std::vector<TvqLoadedField> fields;
        bool loaded = false;
        switch (kServer) {
        case TestServer::SQLite:
            loaded = SQLiteLoadTableFields(*env, {}, table, fields);
            break;
        case TestServer::PostgreSQL:
            loaded = PostgreSQLLoadTableFields(*env, schemaName, table, fields);
            break;
        case TestServer::MariaDB:
            loaded = MySQLLoadTableFields(*env, {}, table, fields);
            break;
        case TestServer::Firebird:
            loaded = FirebirdLoadTableFields(*env, table, fields);
            break;
        }
        // A fatal ASSERT needs a function returning void, so a failure is recorded here and the
        // possibly incomplete list is still returned.
        EXPECT_TRUE(loaded);
        return fields;
    }

    TestSchema schema;
    QStringList dropAtEnd;
    // Declared before env, because members are destroyed in reverse order and the environment must
    // not outlive the connection it was built on.
    std::unique_ptr<dac::Connection> connection;
    std::unique_ptr<TvqConnectionLoadEnvironment> env;
};

// Each server's program names its suite after the server, so that test names differ between programs.
using LOADERS_SUITE = ServerLoad;

// Flattens fields into one string, keeping their order, so that a single comparison covers names,
// order, key flags and nullability. A non-null key column region followed by a plain note gives
// "region pk not null, note".
QString FieldSummary(const std::vector<TvqLoadedField> &fields)
{
    QStringList parts;
    for (const TvqLoadedField &f : fields)
        parts.append(f.Name + (f.PrimaryKey ? QStringLiteral(" pk") : QString()) +
                     (f.Nullable ? QString() : QStringLiteral(" not null")));
    return parts.join(QLatin1String(", "));
}

} // namespace

TEST_F(LOADERS_SUITE, ProbeRecognisesTheServer)
{
    EXPECT_EQ(descriptor().IsSupportConnectedServer(*env), 2);
    if (kServer == TestServer::Firebird) {
        // Both probes run on a Firebird server; only the Firebird one may claim it.
        EXPECT_EQ(ServerDescriptorFor(ustInterbase).IsSupportConnectedServer(*env), 1);
    }
    // Probes of foreign descriptors may return anything but 2, the result by which a descriptor
    // claims the server. InterBase is not in this list; it is checked above, on Firebird only.
    for (TvqUniversalSyntaxServerType other : {ustMSSQL, ustOracle, ustDB2, ustSybase, ustMSAccess}) {
        EXPECT_NE(ServerDescriptorFor(other).IsSupportConnectedServer(*env), 2) << other;
    }
}

TEST_F(LOADERS_SUITE, LoadsTheTestSchema)
{
    CreateSchema();
    TvqMetadataRecords records;
    Load(records);

    // On servers without schemas, schemaA and schemaB are both empty, so the same table of
    // expectations serves every server.
    const struct
    {
        QString schema, name;
        TvqObjectKind kind;
    } expected[] = {{schema.schemaA, schema.orders, TvqObjectKind::Table},
                    {schema.schemaA, schema.umlaut, TvqObjectKind::Table},
                    {schema.schemaB, schema.lines, TvqObjectKind::Table},
                    {schema.schemaA, schema.view, TvqObjectKind::View}};
    for (const auto &e : expected) {
        const TvqMetadataRecords::Entry *entry = records.Find(e.schema, e.name);
        ASSERT_NE(entry, nullptr) << e.name.toStdString();
        EXPECT_EQ(entry->Object.Kind, e.kind) << e.name.toStdString();
        EXPECT_FALSE(entry->Object.System) << e.name.toStdString();
    }

    const TvqMetadataRecords::Entry *orders = records.Find(schema.schemaA, schema.orders);
    ASSERT_NE(orders, nullptr);
    QStringList relations;
    // Relations are read from the referenced table: KeyFields are columns of orders and
    // ChildFields the matching columns of lines, position by position.
    for (const TvqLoadedRelation &r : orders->Relations) {
        EXPECT_EQ(r.ChildSchema, schema.schemaB);
        EXPECT_EQ(r.ChildName, schema.lines);
        relations.append(r.KeyFields.join(QLatin1Char(',')) + QStringLiteral("->") +
                         r.ChildFields.join(QLatin1Char(',')));
    }
    // Sorting makes the comparison independent of the order in which the relations were loaded;
    // "alt_num" then comes before "order_num".
    relations.sort();
    EXPECT_EQ(relations.join(QLatin1String("; ")),
              "num,region->alt_num,alt_region; num,region->order_num,order_region");

    // Fields follow the table's column order, so region precedes num although the primary key
    // starts with num.
    EXPECT_EQ(FieldSummary(Fields(schema.schemaA, schema.orders)),
              "region pk not null, num pk not null, note");
    const std::vector<TvqLoadedField> lineFields = Fields(schema.schemaB, schema.lines);
    EXPECT_EQ(FieldSummary(lineFields),
              "qty, order_region, order_num, alt_num, alt_region, col \"q\", größe");
    // Fatal, because the checks below index elements 0 and 6.
    ASSERT_EQ(lineFields.size(), 7u);
    // Type names are spelled differently by each server, so only a common part is compared,
    // ignoring case: "int" begins both INTEGER and int(11), and "char" occurs in both varchar and
    // character varying.
    EXPECT_TRUE(lineFields[0].TypeName.startsWith(QLatin1String("int"), Qt::CaseInsensitive))
        << lineFields[0].TypeName.toStdString();
    EXPECT_TRUE(lineFields[6].TypeName.contains(QLatin1String("char"), Qt::CaseInsensitive))
        << lineFields[6].TypeName.toStdString();

    // One statement for the fields of every table gives the same fields.
    bool loaded = false;
    // These loaders put the fields into the entries already held by records, instead of returning
    // a list for one table.
    switch (kServer) {
    case TestServer::SQLite:
        loaded = SQLiteLoadAllFields(*env, {}, records);
        break;
    case TestServer::PostgreSQL:
        loaded = PostgreSQLLoadAllFields(*env, records);
        break;
    case TestServer::MariaDB:
        loaded = MySQLLoadAllFields(*env, {}, records);
        break;
    case TestServer::Firebird:
        loaded = FirebirdLoadAllFields(*env, records);
        break;
    }
    ASSERT_TRUE(loaded);
    // The results of Find are used unchecked here because the loop over expected has already
    // asserted that these entries exist.
    EXPECT_EQ(FieldSummary(records.Find(schema.schemaB, schema.lines)->Fields), FieldSummary(lineFields));
    EXPECT_EQ(FieldSummary(records.Find(schema.schemaA, schema.orders)->Fields),
              "region pk not null, num pk not null, note");
    // The view selects num and region, so the bulk statement has to cover views as well as tables.
    EXPECT_EQ(records.Find(schema.schemaA, schema.view)->Fields.size(), 2u);
}

TEST_F(LOADERS_SUITE, InvertedRelationsPairTheSameFields)
{
    CreateSchema();
    TvqMetadataRecords records;
    // Has to be set before Load, which fills the records.
    records.SetLoadInvertedRelations(true);
    Load(records);
    const TvqMetadataRecords::Entry *lines = records.Find(schema.schemaB, schema.lines);
    ASSERT_NE(lines, nullptr);
    QStringList relations;
    // The sides are swapped compared with LoadsTheTestSchema: the relation now hangs on lines,
    // KeyFields are its foreign key columns, and orders appears as the child.
    for (const TvqLoadedRelation &r : lines->Relations) {
        EXPECT_TRUE(r.IsForeignKey);
        EXPECT_EQ(r.ChildName, schema.orders);
        relations.append(r.KeyFields.join(QLatin1Char(',')) + QStringLiteral("->") +
                         r.ChildFields.join(QLatin1Char(',')));
    }
    relations.sort();
    EXPECT_EQ(relations.join(QLatin1String("; ")),
              "alt_num,alt_region->num,region; order_num,order_region->num,region");
}

TEST_F(LOADERS_SUITE, ServerSpecificMends)
{
    if (kServer == TestServer::MariaDB) {
        // The real database must contain objects, or the zero counts below would prove nothing.
        CreateSchema();
        // A "_" in a database name is an ordinary character, not a wildcard matching this database.
        const QString database = lumora::test::serverSettings(kServer).database;
        QString lookalike = database;
        // Turns a name such as "abc" into "ab_", which as a LIKE pattern would match "abc". The
        // check needs a database name that is not empty and does not already end in "_".
        lookalike[lookalike.size() - 1] = QLatin1Char('_');
        TvqMetadataRecords records;
        TvqLoadMetadataArgs args{env.get(), &records, nullptr, {lookalike}};
        MySQLLoadMetadataObjects(args);
        EXPECT_EQ(records.Count(), 0);
        MySQLLoadMetadataRelations(args);
        EXPECT_EQ(records.RelationCount(), 0);
    } else if (kServer == TestServer::PostgreSQL) {
        // Partitioned tables load as tables, materialized views as views.
        dropAtEnd = {"drop schema " + schema.Q(schema.schemaA) + " cascade"};
        Execute("create schema " + schema.Q(schema.schemaA));
        Execute("create table " + schema.In(schema.schemaA, "parted") +
                " (k integer) partition by range (k)");
        Execute("create materialized view " + schema.In(schema.schemaA, "mv") + " as select 1 as one");
        TvqMetadataRecords records;
        Load(records);
        const TvqMetadataRecords::Entry *parted = records.Find(schema.schemaA, "parted");
        const TvqMetadataRecords::Entry *mv = records.Find(schema.schemaA, "mv");
        ASSERT_NE(parted, nullptr);
        ASSERT_NE(mv, nullptr);
        EXPECT_EQ(parted->Object.Kind, TvqObjectKind::Table);
        EXPECT_EQ(mv->Object.Kind, TvqObjectKind::View);
        EXPECT_TRUE(records.DefaultSchemas().contains(QStringLiteral("pg_catalog")));
    } else {
        GTEST_SKIP() << "no server-specific mend";
    }
}

TEST_F(LOADERS_SUITE, CancelStopsARunningStatement)
{
    // A statement that runs for a minute unless the server is asked to stop it.
    QString sql;
    switch (kServer) {
    case TestServer::SQLite:
        // SQLite has no SQL sleep function, so counting a recursive sequence of two billion rows
        // keeps it busy.
        sql = "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000000000) select "
              "count(*) "
              "from n";
        break;
    case TestServer::PostgreSQL:
        sql = "select pg_sleep(60)";
        break;
    case TestServer::MariaDB:
        sql = "select sleep(60)";
        break;
    case TestServer::Firebird:
        // A four-way cross join of a system table: the row count is the fourth power of its size,
        // so 200 rows already give 1.6 billion.
        sql = "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d";
        break;
    }
    TvqUniDACMetadataProvider provider;
    provider.SetConnection(connection.get());
    std::shared_ptr<TvqAsyncSql> task = provider.NewAsyncSqlTask();
    task->SetSQL(sql);
    TaskEvents seen;
    // Watching starts before the task does, so that no event is missed.
    seen.Watch(*task);
    task->Start();
    // Gives the statement time to start on the server, so that Cancel meets a running statement
    // and not one still waiting to begin.
    QThread::msleep(500);
    EXPECT_TRUE(task->Cancel());
    QElapsedTimer timer;
    timer.start();
    // The limit is far below the 60 seconds of the sleep statements, so on those servers a task
    // that simply ran to its end cannot pass.
    ASSERT_TRUE(task->WaitFor(20000)) << "the statement was not interrupted";
    EXPECT_LT(timer.elapsed(), 20000);
    // The finish event may still be queued for this thread when WaitFor returns, so the event loop
    // is pumped until it arrives. The timer has run since before the wait, so 30 seconds bounds
    // both together.
    while (!seen.finished && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(seen.events, (QStringList{"cancel", "finish"}));
    EXPECT_EQ(task->GetState(), TvqTask::tsCancelled);
    provider.SetConnection(nullptr);
}

TEST_F(LOADERS_SUITE, FieldsDescribedFromAQueryKeepNonAsciiNames)
{
    CreateSchema();
    TvqUniDACMetadataProvider provider;
    provider.SetConnection(connection.get());
    TastContextBase context;
    TvqMetadataFieldsList fields(nullptr, &context);
    // The condition 0<>0 is false for every row, so the result has columns but no data. One
    // non-ASCII name comes from the table's column and the other from an alias, which covers both
    // sources.
    provider.LoadFieldsFromSQL(&context, connection.get(),
                               "select " + schema.Q(schema.umlautColumn) + ", " + schema.Q("id") + " as " +
                                   schema.Q("Région") + " from " + schema.In(schema.schemaA, schema.umlaut) +
                                   " where 0<>0",
                               &fields);
    ASSERT_TRUE(fields.Loaded());
    QStringList names;
    for (int i = 0; i < fields.Count(); ++i)
        names.append(fields.GetField(i)->NameStrNotQuoted());
    EXPECT_EQ(names, (QStringList{"größe", "Région"}));
    provider.SetConnection(nullptr);
}

TEST_F(LOADERS_SUITE, AbortFromAnotherThreadStopsTheLoad)
{
    CreateSchema();
    TvqUniDACMetadataProvider provider;
    provider.SetConnection(connection.get());
    TastContextBase context;
    auto load = [&](TvqMetadataContainer &container) {
        DescriptorLoadMetadataObjects(descriptor(), &context, provider, connection.get(), &container, nullptr,
                                      nullptr);
    };
    // An uninterrupted load gives the count to compare with; the three tables and the view of the
    // test schema guarantee at least four objects.
    TvqMetadataContainer whole(nullptr, &context);
    load(whole);
    ASSERT_GE(whole.Count(), 4);

    // The load stops at its first object until the other thread's abort shows: with a flag that is not
    // safe across threads it may never show (and a race detector reports the unsynchronised access).
    TvqMetadataContainer container(nullptr, &context);
    std::promise<void> firstObject;
    std::future<void> started = firstObject.get_future();
    bool waited = false, sawAbort = false;
    // Called from within the load for each object added. Only the first call waits; the flag also
    // keeps set_value from running twice, which would throw std::future_error.
    container.OnObjectAdded = [&](TvqMetadataContainer *, TvqMetadataObject *) {
        if (waited)
            return;
        waited = true;
        firstObject.set_value();
        QElapsedTimer timer;
        timer.start();
        // The time limit turns an abort that never shows into a failed check of sawAbort, not a
        // test that hangs.
        while (!container.Aborted() && timer.elapsed() < 10000)
            std::this_thread::yield();
        sawAbort = container.Aborted();
    };
    // Sleeps until the first object arrives, so the abort always falls in the middle of the load.
    // The count asserted on the first container shows there are objects to load; without one the
    // promise would stay unset and join() would not return.
    std::thread aborter([&] {
        started.wait();
        container.AbortLoading();
    });
    load(container);
    aborter.join();
    EXPECT_TRUE(sawAbort);
    // Fewer objects than the full load shows that the abort ended the work and did not merely set
    // a flag.
    EXPECT_LT(container.Count(), whole.Count());
    provider.SetConnection(nullptr);
}
