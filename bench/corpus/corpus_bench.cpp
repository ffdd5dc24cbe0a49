// Parse speed of the universal dialect on real statements (the shared sample file of the generic
// dialect, generic.sql): scanning, recognition and tree building each on their own, then the whole
// parse + regenerate. Two generated statements (a long IN list, a long chain of joins) at growing sizes
// show that time grows with the size of the text.
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqBaseParser.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// The shared generic corpus (LUMORA_SHARED_BENCH, as the scripts of this folder read it, else the folder
// beside the repository), or this folder's universal statements where it is missing (a worktree).
QStringList SampleStatements()
{
    QFile f(qEnvironmentVariable("LUMORA_SHARED_BENCH", QStringLiteral(LUMORA_SHARED_BENCH_DIR)) +
            QStringLiteral("/generic.sql"));
    if (!f.exists())
        f.setFileName(QStringLiteral(LUMORA_BENCH_CORPUS_DIR "/universal_extra.sql"));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QString &s : QString::fromUtf8(f.readAll()).split(QStringLiteral("\n;\n")))
        if (!s.trimmed().isEmpty() && s.trimmed() != u";")
            out << s;
    return out;
}

int64_t Utf8Bytes(const QStringList &Statements)
{
    int64_t n = 0;
    for (const QString &s : Statements)
        n += s.toUtf8().size();
    return n;
}

QString InList(int Bytes)
{
    QString s = QStringLiteral("SELECT a FROM t WHERE a IN (0");
    for (int i = 1; s.size() < Bytes; ++i)
        s += QStringLiteral(", %1").arg(i);
    return s + u')';
}

QString JoinChain(int Bytes)
{
    QString s = QStringLiteral("SELECT t0.a FROM t0");
    for (int i = 1; s.size() < Bytes; ++i)
        s += QStringLiteral(" INNER JOIN t%1 ON t%1.k = t%2.k").arg(i).arg(i - 1);
    return s;
}

struct Setup
{
    TvqUniversalSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Setup() { Context.SetSyntaxProvider(&Provider); }
};

// Recognition of one scanned statement; the caller releases the list.
TvqWayPointsList *Recognize(TvqBaseParser &Parser)
{
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    list->Add(NewWayPoint(nullptr, 0));
    Parser.ResetFurthest();
    Parser.RecognizeSelectStatement(*list);
    Parser.Expect(*list, 0);
    return list;
}

void BM_Scan(benchmark::State &State, const QStringList &Statements)
{
    Setup s;
    std::unique_ptr<TvqBaseScanner> scanner = s.Provider.CreateScanner();
    for (auto _ : State)
        for (const QString &text : Statements) {
            scanner->ScanText(text);
            benchmark::DoNotOptimize(scanner->TokenCount());
        }
    State.SetBytesProcessed(State.iterations() * Utf8Bytes(Statements));
}

void BM_Recognize(benchmark::State &State, const QStringList &Statements)
{
    Setup s;
    std::vector<std::unique_ptr<TvqBaseScanner>> scanners;
    std::vector<std::unique_ptr<TvqBaseParser>> parsers;
    for (const QString &text : Statements) {
        scanners.push_back(s.Provider.CreateScanner());
        scanners.back()->ScanText(text);
        parsers.push_back(s.Provider.CreateParser(scanners.back().get(), &s.Context));
    }
    for (auto _ : State)
        for (auto &p : parsers) {
            TvqWayPointsList *list = Recognize(*p);
            if (list->IsEmpty())
                State.SkipWithError("statement rejected");
            TvqQBWayPointListsCache::Release(list);
        }
    State.SetBytesProcessed(State.iterations() * Utf8Bytes(Statements));
}

void BM_Build(benchmark::State &State, const QStringList &Statements)
{
    // Recognised once; every iteration replays the same path and builds the tree.
    Setup s;
    std::vector<std::unique_ptr<TvqBaseScanner>> scanners;
    std::vector<std::unique_ptr<TvqBaseParser>> parsers;
    std::vector<TvqWayPointsList *> paths;
    for (const QString &text : Statements) {
        scanners.push_back(s.Provider.CreateScanner());
        scanners.back()->ScanText(text);
        parsers.push_back(s.Provider.CreateParser(scanners.back().get(), &s.Context));
        paths.push_back(Recognize(*parsers.back()));
    }
    for (auto _ : State)
        for (std::size_t i = 0; i < parsers.size(); ++i) {
            parsers[i]->BeginReplay(paths[i]->GetItem(0));
            parsers[i]->NextDecision();
            benchmark::DoNotOptimize(parsers[i]->BuildSelectStatement());
        }
    for (TvqWayPointsList *l : paths)
        TvqQBWayPointListsCache::Release(l);
    State.SetBytesProcessed(State.iterations() * Utf8Bytes(Statements));
}

void BM_ParseAndRegenerate(benchmark::State &State, const QStringList &Statements)
{
    Setup s;
    for (auto _ : State)
        for (const QString &text : Statements)
            benchmark::DoNotOptimize(
                s.Context.ParseSelectStatement(text)->GetSQL(s.Context.DefaultSQLBuilder()));
    State.SetBytesProcessed(State.iterations() * Utf8Bytes(Statements));
    State.SetItemsProcessed(State.iterations() * Statements.size());
}

void BM_Regenerate(benchmark::State &State, const QStringList &Statements)
{
    Setup s;
    std::vector<std::unique_ptr<TSQLSelectStatement>> trees;
    for (const QString &text : Statements)
        trees.push_back(s.Context.ParseSelectStatement(text));
    for (auto _ : State)
        for (auto &tree : trees)
            benchmark::DoNotOptimize(tree->GetSQL(s.Context.DefaultSQLBuilder()));
    State.SetBytesProcessed(State.iterations() * Utf8Bytes(Statements));
}

// The same on 1, 2, 4 and 8 threads at once, each with its own context (as each query window has): the
// CPU time per pass (the process's, over all threads) should stay flat as threads are added.
void BM_ParseThreads(benchmark::State &State, const QStringList &Statements)
{
    BM_ParseAndRegenerate(State, Statements);
}

void BM_LargeInList(benchmark::State &State)
{
    const QStringList one{InList(static_cast<int>(State.range(0)))};
    BM_ParseAndRegenerate(State, one);
}

void BM_LongJoinChain(benchmark::State &State)
{
    const QStringList one{JoinChain(static_cast<int>(State.range(0)))};
    BM_ParseAndRegenerate(State, one);
}

const QStringList &Sample()
{
    static const QStringList statements = SampleStatements();
    return statements;
}

} // namespace

BENCHMARK_CAPTURE(BM_Scan, generic_sql, Sample());
BENCHMARK_CAPTURE(BM_Recognize, generic_sql, Sample());
BENCHMARK_CAPTURE(BM_Build, generic_sql, Sample());
BENCHMARK_CAPTURE(BM_Regenerate, generic_sql, Sample());
BENCHMARK_CAPTURE(BM_ParseAndRegenerate, generic_sql, Sample());
BENCHMARK_CAPTURE(BM_ParseThreads, generic_sql, Sample())
    ->ThreadRange(1, 8)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeInList)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongJoinChain)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
