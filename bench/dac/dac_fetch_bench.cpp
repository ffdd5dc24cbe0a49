// Per-row fetch cost of the data-access layer against a plain QtSql loop, on one SQLite file.
// Both read every column of every row as QVariant, forward only.
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Ids run from 1 to kRows, so MIN = 0 selects all 20,000 rows and each pass of either benchmark
// adds 20,000 to its row count.
constexpr int kRows = 20000;
const QString kSelect = QStringLiteral("SELECT id, name, amount, note FROM rows_t WHERE id > :MIN");

struct Fixture
{
    // Declared before the connection, so it is destroyed after it: the database file is closed
    // before its directory is removed.
    QTemporaryDir dir;
    dac::ConnectionSettings settings;
    std::unique_ptr<dac::Connection> connection;

    Fixture()
    {
        settings.providerName = QStringLiteral("SQLite");
        settings.database = dir.filePath(QStringLiteral("bench.sqlite"));
        connection = std::make_unique<dac::Connection>(settings);
        connection->connect();
        dac::Query create(*connection);
        create.setSql(QStringLiteral(
            "CREATE TABLE rows_t (id INTEGER PRIMARY KEY, name TEXT, amount REAL, note TEXT)"));
        create.execute();
        // One transaction for all inserts; otherwise SQLite would commit each of the 20,000 rows
        // on its own and the setup would be far slower.
        connection->beginTransaction();
        dac::Query insert(*connection);
        insert.setSql(QStringLiteral("INSERT INTO rows_t VALUES (:ID, :NAME, :AMOUNT, :NOTE)"));
        for (int i = 1; i <= kRows; ++i) {
            insert.setParam(QStringLiteral("ID"), i);
            insert.setParam(QStringLiteral("NAME"), QStringLiteral("name %1").arg(i));
            insert.setParam(QStringLiteral("AMOUNT"), i * 1.25);
            // Every third note is null (ids 3, 6, 9, ...), so both loops read nulls as well as
            // text.
            insert.setParam(QStringLiteral("NOTE"),
                            i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("note")));
            insert.execute();
        }
        connection->commit();
    }
};

Fixture &fixture()
{
    // Built on the first call, which both benchmarks make before their timed loop, then shared, so
    // filling the table is never measured.
    static Fixture f;
    return f;
}

void BM_LayerFetch(benchmark::State &state)
{
    Fixture &f = fixture();
    dac::Query query(*f.connection);
    query.setSql(kSelect);
    query.setParam(QStringLiteral("MIN"), 0);
    qint64 rows = 0;
    for (auto _ : state) {
        // The text and MIN are set once above; only opening and reading repeat in each pass.
        query.open();
        const int fields = query.fieldCount();
        while (query.next()) {
            for (int i = 0; i < fields; ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
    }
    state.SetItemsProcessed(rows);
}

void BM_DirectQtSqlFetch(benchmark::State &state)
{
    Fixture &f = fixture();
    // The handle of the layer's own connection, so both benchmarks read through the same open
    // database.
    QSqlDatabase db = f.connection->database();
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery query(db);
        // Must be set before the query is executed; it lets QtSql skip caching rows for scrolling
        // back.
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT id, name, amount, note FROM rows_t WHERE id > ?"));
        query.addBindValue(0);
        query.exec();
        const int fields = query.record().count();
        while (query.next()) {
            for (int i = 0; i < fields; ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
    }
    // The total over all passes, so the reported rate is rows per second.
    state.SetItemsProcessed(rows);
}

BENCHMARK(BM_LayerFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectQtSqlFetch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before it loads SQL driver plugins, hence before a benchmark
    // first calls fixture().
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
