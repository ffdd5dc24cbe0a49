// A query window runs SELECT * on a 3-million-row table, as a user would click "Executar Query": on
// SQLite, and on the PostgreSQL and MariaDB servers named by LUMORA_PG_* and LUMORA_MY_* (as the test
// script sets them; a server without settings is skipped). Reports the time until the grid shows its
// first row, and the process's memory after the grid has been scrolled through a given number of rows
// (rss_mb now, peak_rss_mb since start), and how long a completion lookup on the window's connection takes
// while the rows not shown yet are still to be read (on MariaDB it reads the catalog on a second
// connection, as the window's carries one statement at a time). Peak memory is the process's own: run one server at a time for
// its figure (--benchmark_filter=PostgreSQL). The last benchmark copies the whole SQLite result into
// memory, as runs did before the grid read on demand, for comparison; it runs last because the peak
// never comes down.
#include "app/AppEvents.h"
#include "app/QBuilder.h"
#include "app/SqlMemo.h"
#include "platform/dac/Connection.h"
#include "platform/dac/MemoryTable.h"
#include "platform/dac/Query.h"
#include "platform/dac/ResultStreamModel.h"

#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kRows = 3000000;

enum class Server { SQLite, PostgreSQL, MariaDB };

double rssMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

bool waitFor(const std::function<bool()> &pred, int timeoutMs = 600000)
{
    QElapsedTimer clock;
    clock.start();
    while (!pred() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

// The settings of a server from the test script's environment; no provider when it is not set.
dac::ConnectionSettings serverSettings(Server server, const QString &sqliteFile)
{
    dac::ConnectionSettings settings;
    if (server == Server::SQLite) {
        settings.providerName = QStringLiteral("SQLite");
        settings.database = sqliteFile;
        return settings;
    }
    const QString prefix =
        server == Server::PostgreSQL ? QStringLiteral("LUMORA_PG_") : QStringLiteral("LUMORA_MY_");
    const auto env = [&prefix](const char *name) {
        return qEnvironmentVariable((prefix + QLatin1String(name)).toLatin1());
    };
    if (env("HOST").isEmpty())
        return settings;
    settings.providerName =
        server == Server::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL");
    settings.server = env("HOST");
    settings.port = env("PORT").toInt();
    settings.user = env("USER");
    settings.password = env("PASSWORD");
    settings.database = env("DATABASE");
    return settings;
}

// The statements that fill the table with kRows rows on each server.
QStringList fillStatements(Server server, const QString &table)
{
    switch (server) {
    case Server::SQLite:
        return {
            QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, \"Nome do Cliente\" TEXT, cidade TEXT, "
                           "saldo REAL)")
                .arg(table),
            QStringLiteral(
                "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                "INSERT INTO %2 SELECT n, 'Cliente número ' || n, 'Cidade ' || (n % 500), n * 1.25 "
                "FROM c")
                .arg(kRows)
                .arg(table)};
    case Server::PostgreSQL:
        return {QStringLiteral(
                    "CREATE TABLE %1 AS SELECT n AS id, 'Cliente número ' || n AS \"Nome do Cliente\", "
                    "'Cidade ' || (n % 500) AS cidade, n * 1.25 AS saldo FROM generate_series(1, %2) n")
                    .arg(table)
                    .arg(kRows)};
    case Server::MariaDB:
        return {
            QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, `Nome do Cliente` VARCHAR(40), cidade "
                           "VARCHAR(20), saldo DOUBLE)")
                .arg(table),
            QStringLiteral("INSERT INTO %1 SELECT seq, CONCAT('Cliente número ', seq), CONCAT('Cidade ', seq "
                           "% 500), seq * 1.25 FROM seq_1_to_%2")
                .arg(table)
                .arg(kRows)};
    }
    return {};
}

struct Fixture
{
    QTemporaryDir dir;
    Server server;
    QString table = QStringLiteral("clientes_bench_%1").arg(QCoreApplication::applicationPid());
    dac::ConnectionSettings settings;
    std::unique_ptr<TFQBuilder> window;

    explicit Fixture(Server kind) : server(kind)
    {
        settings = serverSettings(server, dir.filePath(QStringLiteral("clientes.sqlite")));
        if (settings.providerName.isEmpty())
            return;
        {
            dac::Connection connection(settings);
            connection.connect();
            for (const QString &sql : fillStatements(server, table)) {
                dac::Query query(connection);
                query.setSql(sql);
                query.execute();
            }
        }
        window = std::make_unique<TFQBuilder>();
        window->resize(1000, 700);
        window->show();
        bool opened = false;
        QObject::connect(window.get(), &TFQBuilder::connectionOpened, [&opened] { opened = true; });
        window->openConnection(settings);
        waitFor([&] { return opened; }, 20000);
    }

    ~Fixture()
    {
        if (!window)
            return;
        window.reset();
        if (server == Server::SQLite)
            return;
        dac::Connection connection(settings);
        dac::Query query(connection);
        query.setSql(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        query.execute();
    }

    QString select() const { return QStringLiteral("SELECT * FROM ") + table; }

    // Clicks "Executar Query" and returns the milliseconds until the grid holds its first row.
    double run()
    {
        bool finished = false;
        const auto done =
            QObject::connect(window.get(), &TFQBuilder::sqlThreadFinished, [&finished] { finished = true; });
        window->AdvMemo1->setText(select());
        QElapsedTimer clock;
        clock.start();
        window->SpeedButton4->click();
        waitFor([&] { return finished; });
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(done);
        return ms;
    }

    // Scrolls the grid down page after page until it holds at least rows rows (or all of them).
    void scrollTo(int rows)
    {
        dac::ResultStreamModel *model = window->resultModel();
        while (model->rowCount() < rows && !model->isComplete()) {
            window->DBGrid1->scrollToBottom();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
};

std::map<Server, std::unique_ptr<Fixture>> &fixtures()
{
    static std::map<Server, std::unique_ptr<Fixture>> all;
    return all;
}

Fixture &fixture(Server server)
{
    std::unique_ptr<Fixture> &f = fixtures()[server];
    if (!f)
        f = std::make_unique<Fixture>(server);
    return *f;
}

// The windows and the servers' tables go before the application.
void dropFixtures()
{
    fixtures().clear();
}

template <Server S> void BM_TimeToFirstRow(benchmark::State &state)
{
    Fixture &f = fixture(S);
    if (!f.window) {
        state.SkipWithError("no server settings");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double ms = f.run();
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        if (f.window->resultModel()->rowCount() == 0)
            state.SkipWithError("the grid shows no row");
    }
    state.counters["first_row_ms"] = total / double(state.iterations());
    state.counters["rss_mb"] = rssMb();
}

template <Server S> void BM_ScrolledMemory(benchmark::State &state)
{
    Fixture &f = fixture(S);
    if (!f.window) {
        state.SkipWithError("no server settings");
        return;
    }
    const int rows = int(state.range(0));
    for (auto _ : state) {
        f.run();
        f.scrollTo(rows);
    }
    state.counters["rows_in_grid"] = f.window->resultModel()->rowCount();
    state.counters["rss_mb"] = rssMb();
    state.counters["peak_rss_mb"] = peakRssMb();
}

template <Server S> void BM_CompletionWhileRowsPending(benchmark::State &state)
{
    Fixture &f = fixture(S);
    if (!f.window) {
        state.SkipWithError("no server settings");
        return;
    }
    TSqlMemo *memo = f.window->AdvMemo1;
    for (auto _ : state) {
        f.run();
        if (f.window->resultModel()->isComplete())
            state.SkipWithError("the rows were all read with the first page");
        // The lookup the editor makes after "x." is typed, until its column list arrives.
        memo->showCompletionList({});
        memo->setText(QStringLiteral("SELECT x. FROM %1 x WHERE 1 = 1").arg(f.table));
        QStringList list;
        QElapsedTimer clock;
        clock.start();
        f.window->AdvMemo1GetAutoCompletionList(memo, QStringLiteral("x."), list);
        if (!waitFor([memo] { return memo->lastCompletionList().contains(QStringLiteral("cidade")); }))
            state.SkipWithError("no completion list");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["rss_mb"] = rssMb();
}

void BM_CopyWholeResult(benchmark::State &state)
{
    Fixture &f = fixture(Server::SQLite);
    int rows = 0;
    for (auto _ : state) {
        dac::Connection connection(f.settings);
        dac::Query query(connection);
        query.setSql(f.select());
        query.open();
        dac::MemoryTable table = dac::MemoryTable::copyFrom(query);
        rows = table.rowCount();
        state.counters["rss_mb"] = rssMb();
    }
    state.counters["rows_in_grid"] = rows;
    state.counters["peak_rss_mb"] = peakRssMb();
}

#define SERVER_BENCHMARKS(S)                                                                                 \
    BENCHMARK_TEMPLATE(BM_TimeToFirstRow, S)                                                                 \
        ->UseManualTime()                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->Iterations(20);                                                                                    \
    BENCHMARK_TEMPLATE(BM_ScrolledMemory, S)                                                                 \
        ->Arg(0)                                                                                             \
        ->Arg(100000)                                                                                        \
        ->Arg(1000000)                                                                                       \
        ->Arg(kRows)                                                                                         \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->Iterations(1);                                                                                     \
    BENCHMARK_TEMPLATE(BM_CompletionWhileRowsPending, S)                                                     \
        ->UseManualTime()                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->Iterations(3)
SERVER_BENCHMARKS(Server::SQLite);
SERVER_BENCHMARKS(Server::PostgreSQL);
SERVER_BENCHMARKS(Server::MariaDB);
BENCHMARK(BM_CopyWholeResult)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LumoraApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dropFixtures();
    return LumoraApplication::finish(0);
}
