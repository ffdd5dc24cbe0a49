// Engine speed on the test language: scanning, recognition and tree building (replay plus builders)
// each on their own. Counters report the peak number of live paths in one list and of live way points.
#include "TestGrammar.h"

#include <benchmark/benchmark.h>

using namespace testlang;

namespace {

// A statement of about Tokens tokens: a long select list of arithmetic, a FROM list and a long WHERE.
QString Statement(int Tokens)
{
    QString s = "select a0";
    int n = 2;
    int i = 1;
    while (n < Tokens / 2) {
        s += QStringLiteral(", (t%1.c + %1) * 2 - b%1 x%1").arg(i++);
        n += 12;
    }
    s += " from t0, s.t1 where a = 1";
    n += 10;
    while (n < Tokens) {
        s += QStringLiteral(" and (b%1 = %1 or not c = (select 1 from u))").arg(i++);
        n += 16;
    }
    return s;
}

struct Recognised
{
    TvqWayPointsList *List;
    bool Accepted;
};

Recognised RecognizeAll(TestParser &P)
{
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    list->Add(NewWayPoint(nullptr, 0));
    P.ResetFurthest();
    P.Recognize(TheGrammar().Select, *list);
    P.Expect(*list, kEnd);
    return {list, !list->IsEmpty()};
}

void BM_Scan(benchmark::State &State)
{
    const QString text = Statement(static_cast<int>(State.range(0)));
    TestScanner scanner;
    for (auto _ : State) {
        scanner.ScanText(text);
        benchmark::DoNotOptimize(scanner.TokenCount());
    }
    State.counters["tokens"] = scanner.TokenCount();
    State.SetItemsProcessed(State.iterations() * scanner.TokenCount());
}

void BM_Recognize(benchmark::State &State)
{
    const QString text = Statement(static_cast<int>(State.range(0)));
    TestScanner scanner;
    scanner.ScanText(text);
    TestParser parser(&scanner);
    parser.UseLookaheadFilters = State.range(1) != 0;
    TvqQBWayPointsCache::ResetPeak();
    const int64_t liveBefore = TvqQBWayPointsCache::LiveCount();
    for (auto _ : State) {
        Recognised r = RecognizeAll(parser);
        if (!r.Accepted)
            State.SkipWithError("statement rejected");
        TvqQBWayPointListsCache::Release(r.List);
    }
    State.counters["tokens"] = scanner.TokenCount();
    State.counters["peak_paths"] = parser.PeakListSize();
    State.counters["peak_waypoints"] = static_cast<double>(TvqQBWayPointsCache::PeakLiveCount() - liveBefore);
    State.SetItemsProcessed(State.iterations() * scanner.TokenCount());
}

void BM_Build(benchmark::State &State)
{
    const QString text = Statement(static_cast<int>(State.range(0)));
    TestScanner scanner;
    scanner.ScanText(text);
    TestParser parser(&scanner);
    Recognised r = RecognizeAll(parser);
    for (auto _ : State) {
        parser.BeginReplay(r.List->GetItem(0));
        parser.NextDecision();
        TvqReplay replay = parser.Replay(TheGrammar().Select);
        benchmark::DoNotOptimize(replay.Events().size());
    }
    TvqQBWayPointListsCache::Release(r.List);
    State.SetItemsProcessed(State.iterations() * scanner.TokenCount());
}

void BM_ParseWhole(benchmark::State &State)
{
    const QString text = Statement(static_cast<int>(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(Render(text, TheGrammar().Select).size());
}

// Whole parses on 1, 2, 4 and 8 threads at once: the only shared state is the pool of path lists and
// the way-point blocks, so the CPU time per parse (the process's, over all threads) should stay flat as
// threads are added.
void BM_ParseThreads(benchmark::State &State)
{
    const QString text = Statement(2000);
    for (auto _ : State)
        benchmark::DoNotOptimize(Render(text, TheGrammar().Select).size());
    State.SetItemsProcessed(State.iterations());
}

} // namespace

BENCHMARK(BM_ParseThreads)
    ->ThreadRange(1, 8)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scan)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recognize)->Args({2000, 1})->Args({8000, 1})->Args({2000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Build)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseWhole)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
