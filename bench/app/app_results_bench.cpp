// A query window runs SELECT * on a 3-million-row SQLite table, as a user would click "Executar
// Query". Reports the time until the grid shows its first row, and the process's memory after the
// grid has been scrolled through a given number of rows (rss_mb now, peak_rss_mb since start).
// The last benchmark copies the whole result into memory, as runs did before the grid read on
// demand, for comparison; it runs last because the peak never comes down.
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
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kRows = 3000000;
const QString kSelect = QStringLiteral("SELECT * FROM clientes");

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

struct Fixture
{
    QTemporaryDir dir;
    dac::ConnectionSettings settings;
    std::unique_ptr<TFQBuilder> window;

    Fixture()
    {
        settings.providerName = QStringLiteral("SQLite");
        settings.database = dir.filePath(QStringLiteral("clientes.sqlite"));
        {
            dac::Connection connection(settings);
            connection.connect();
            dac::Query query(connection);
            query.setSql(QStringLiteral("CREATE TABLE clientes (id INTEGER PRIMARY KEY, \"Nome do Cliente\" "
                                        "TEXT, cidade TEXT, saldo REAL)"));
            query.execute();
            query.setSql(
                QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                               "INSERT INTO clientes SELECT n, 'Cliente número ' || n, 'Cidade ' || (n % "
                               "500), n * 1.25 FROM c")
                    .arg(kRows));
            query.execute();
        }
        window = std::make_unique<TFQBuilder>();
        window->resize(1000, 700);
        window->show();
        bool opened = false;
        QObject::connect(window.get(), &TFQBuilder::connectionOpened, [&opened] { opened = true; });
        window->openConnection(settings);
        waitFor([&] { return opened; }, 20000);
    }

    // Clicks "Executar Query" and returns the milliseconds until the grid holds its first row.
    double run()
    {
        bool finished = false;
        const auto done =
            QObject::connect(window.get(), &TFQBuilder::sqlThreadFinished, [&finished] { finished = true; });
        window->AdvMemo1->setText(kSelect);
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

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_TimeToFirstRow(benchmark::State &state)
{
    Fixture &f = fixture();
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

void BM_ScrolledMemory(benchmark::State &state)
{
    Fixture &f = fixture();
    const int rows = int(state.range(0));
    for (auto _ : state) {
        f.run();
        f.scrollTo(rows);
    }
    state.counters["rows_in_grid"] = f.window->resultModel()->rowCount();
    state.counters["rss_mb"] = rssMb();
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_CopyWholeResult(benchmark::State &state)
{
    Fixture &f = fixture();
    int rows = 0;
    for (auto _ : state) {
        dac::Connection connection(f.settings);
        dac::Query query(connection);
        query.setSql(kSelect);
        query.open();
        dac::MemoryTable table = dac::MemoryTable::copyFrom(query);
        rows = table.rowCount();
        state.counters["rss_mb"] = rssMb();
    }
    state.counters["rows_in_grid"] = rows;
    state.counters["peak_rss_mb"] = peakRssMb();
}

BENCHMARK(BM_TimeToFirstRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ScrolledMemory)
    ->Arg(0)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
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
    fixture().window.reset();
    return LumoraApplication::finish(0);
}
