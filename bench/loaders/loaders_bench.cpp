// Loading all objects, relations and fields of a database with 2,000 tables of 10 columns and 1,000
// foreign keys, on SQLite and (when LUMORA_PG_* are set) PostgreSQL: one catalog statement per kind.
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/metadata/vqDacDataset.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"
#include "sqlcore/metadata/vqServerDescriptor.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kTables = 2000;
// Table i references table i + kForeignKeys, so twice this number must not exceed kTables: t1
// points to t1001 and t1000 to t2000, the last table.
constexpr int kForeignKeys = 1000;

// Table i has columns id (key) and c1..c9; the first kForeignKeys tables reference a later table by c1.
QStringList SchemaStatements(const QString &prefix)
{
    QStringList sql;
    // Counts down so that a referenced table exists before the table that names it: t1001 is
    // created before t1. PostgreSQL rejects a foreign key to a missing table.
    for (int i = kTables; i >= 1; --i) {
        QString columns = QStringLiteral("id integer primary key");
        // Odd columns are integer and even ones varchar(40), so c1 has the same type as the id it
        // references.
        for (int c = 1; c <= 9; ++c)
            columns += QStringLiteral(", c%1 %2").arg(c).arg(c % 2 ? "integer" : "varchar(40)");
        if (i <= kForeignKeys)
            columns +=
                QStringLiteral(", foreign key (c1) references %1t%2 (id)").arg(prefix).arg(i + kForeignKeys);
        sql.append(QStringLiteral("create table %1t%2 (%3)").arg(prefix).arg(i).arg(columns));
    }
    return sql;
}

// Runs one statement that returns no rows; failures are left to the caller, and Drop() relies on
// catching them.
void Execute(dac::Connection &connection, const QString &sql)
{
    dac::Query query(connection);
    query.setSql(sql);
    query.execute();
}

// A bench database. Its PostgreSQL schema is dropped before the program ends, while the SQL drivers are
// still loaded, in steps of a few tables: one statement dropping 2,000 tables at once runs out of the
// server's lock table.
struct Database
{
    QTemporaryDir dir;
    std::unique_ptr<dac::Connection> connection;
    TvqUniversalSyntaxServerType server = ustUnknown;
    QString error;
    // Set only once the schema has been created. Empty means there is nothing to drop, as with
    // SQLite, whose file goes away with dir.
    QString dropSchema;

    Database() = default;
    // Not copyable, because the destructor drops the schema and only one object may own it.
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database() { Drop(); }

    void Drop()
    {
        // Also makes a second call harmless, since the end of Drop() clears both members.
        if (!connection || dropSchema.isEmpty())
            return;
        constexpr int kTablesPerStep = 100;
        try {
            // Twenty steps: t1 to t100, then t101 to t200, up to t1901 to t2000. Each statement
            // runs outside an explicit transaction, so its locks are released before the next
            // step.
            for (int first = 1; first <= kTables; first += kTablesPerStep) {
                QStringList tables;
                for (int i = first; i < first + kTablesPerStep && i <= kTables; ++i)
                    tables.append(QStringLiteral("%1.t%2").arg(dropSchema).arg(i));
                Execute(*connection,
                        QStringLiteral("drop table if exists %1 cascade").arg(tables.join(", ")));
            }
            // The schema goes last, when few or no objects are left in it to lock.
            Execute(*connection, QStringLiteral("drop schema %1 cascade").arg(dropSchema));
        } catch (const std::exception &e) {
            // Drop() runs from the destructor, where an escaping exception would end the program,
            // so the failure is printed and remembered instead.
            std::fprintf(stderr, "schema %s not dropped: %s\n", qPrintable(dropSchema), e.what());
            dropFailed = true;
        }
        dropSchema.clear();
        connection.reset();
    }

    // A schema left on the server makes the program fail.
    static inline bool dropFailed = false;
};

// The bench databases live in main's scope, inside the application's lifetime.
struct Databases
{
    Database sqlite, postgresql;
};
// Valid only while main's inner block runs the benchmarks; the two accessors below dereference it
// without a check.
Databases *g_databases = nullptr;

Database &SQLiteDatabase()
{
    Database &db = g_databases->sqlite;
    // The connection doubles as the mark that the database is built, so the tables are created on
    // the first call only.
    if (!db.connection) {
        dac::ConnectionSettings settings;
        settings.providerName = QStringLiteral("SQLite");
        settings.database = db.dir.filePath(QStringLiteral("bench.sqlite"));
        db.connection = std::make_unique<dac::Connection>(settings);
        db.connection->connect();
        db.server = ustSQLite;
        db.connection->beginTransaction();
        for (const QString &sql : SchemaStatements(QString()))
            Execute(*db.connection, sql);
        db.connection->commit();
    }
    return db;
}

Database &PostgreSQLDatabase()
{
    Database &db = g_databases->postgresql;
    // A stored error stops later calls from trying the server again; they return the same Database
    // without a connection, and LoadAll skips with that text.
    if (!db.connection && db.error.isEmpty()) {
        const QByteArray host = qgetenv("LUMORA_PG_HOST");
        if (host.isEmpty()) {
            db.error = QStringLiteral("LUMORA_PG_* not set");
            return db;
        }
        dac::ConnectionSettings settings;
        settings.providerName = QStringLiteral("PostgreSQL");
        settings.server = QString::fromUtf8(host);
        settings.port = qEnvironmentVariableIntValue("LUMORA_PG_PORT");
        settings.user = qEnvironmentVariable("LUMORA_PG_USER");
        settings.password = qEnvironmentVariable("LUMORA_PG_PASSWORD");
        settings.database = qEnvironmentVariable("LUMORA_PG_DATABASE");
        db.connection = std::make_unique<dac::Connection>(settings);
        try {
            db.connection->connect();
        } catch (const std::exception &e) {
            db.error = QString::fromUtf8(e.what());
            // Without this reset LoadAll would take the unconnected object for a usable database.
            db.connection.reset();
            return db;
        }
        db.server = ustPostgreSQL;
        // The process id keeps the schemas of runs going on at the same time apart.
        const QString schema = QStringLiteral("bench_loaders_%1").arg(QCoreApplication::applicationPid());
        Execute(*db.connection, QStringLiteral("create schema ") + schema);
        // Recorded before the tables are created, so that the destructor knows of the schema even
        // if filling it fails.
        db.dropSchema = schema;
        db.connection->beginTransaction();
        // The prefix ends in a dot and qualifies both the created and the referenced table, as in
        // bench_loaders_123.t1 referencing bench_loaders_123.t1001.
        for (const QString &sql : SchemaStatements(schema + QLatin1Char('.')))
            Execute(*db.connection, sql);
        db.connection->commit();
    }
    return db;
}

void LoadAll(benchmark::State &state, Database &db)
{
    if (!db.connection) {
        state.SkipWithError(db.error.toUtf8().constData());
        return;
    }
    const TvqServerDescriptor &server = ServerDescriptorFor(db.server);
    TvqConnectionLoadEnvironment env(*db.connection, server);
    int objects = 0, relations = 0;
    size_t fields = 0;
    for (auto _ : state) {
        // A fresh set for each pass, so every pass loads from empty and the counts do not add up
        // across passes.
        TvqMetadataRecords records;
        TvqLoadMetadataArgs args{&env, &records, nullptr, {}};
        server.LoadMetadataObjects(args);
        server.LoadMetadataRelations(args);
        if (db.server == ustSQLite)
            SQLiteLoadAllFields(env, {}, records);
        else
            PostgreSQLLoadAllFields(env, records);
        objects = records.Count();
        relations = records.RelationCount();
        // Restarted in each pass, so the counter describes one load: the bench tables alone give
        // 2,000 x 10 = 20,000 fields.
        fields = 0;
        for (int i = 0; i < records.Count(); ++i)
            fields += records.At(i).Fields.size();
    }
    state.counters["objects"] = objects;
    state.counters["relations"] = relations;
    state.counters["fields"] = double(fields);
}

void BM_SQLiteLoadAll(benchmark::State &state)
{
    LoadAll(state, SQLiteDatabase());
}

void BM_PostgreSQLLoadAll(benchmark::State &state)
{
    LoadAll(state, PostgreSQLDatabase());
}

// Three passes are fixed here instead of letting the library choose a number by running time.
BENCHMARK(BM_SQLiteLoadAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PostgreSQLLoadAll)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        // This block ends before app does, so the destructors drop the schema and close the
        // connections while Qt is still up.
        Databases databases;
        g_databases = &databases;
        benchmark::RunSpecifiedBenchmarks();
        g_databases = nullptr;
    }
    benchmark::Shutdown();
    // Read after the block above, because dropFailed gets its final value only when the databases
    // are destroyed.
    return Database::dropFailed ? 1 : 0;
}
