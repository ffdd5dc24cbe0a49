// Parse time of PostgreSQL prefix operators before comparisons: "@ @ @ @ @ 2 > @ 2 > " repeated 1 to 64
// times (the nesting limit is a little past 64) before "1" in a WHERE clause. A comparison may end the
// operand of any prefix operator before it, so the readings grow exponentially with the pieces; the
// work must grow only as a low power of them (the counter per_piece is the time per piece).
#include "dialects/postgresql/vqPGSQLSynProvider.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <benchmark/benchmark.h>

namespace {

QString Text(int Pieces)
{
    return QStringLiteral("SELECT * FROM t WHERE ") + QStringLiteral("@ @ @ @ @ 2 > @ 2 > ").repeated(Pieces) +
           u'1';
}

struct TSetup
{
    TvqPGSQLSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    TSetup() { Context.SetSyntaxProvider(&Provider); }
};

TSetup &Setup()
{
    static TSetup setup;
    return setup;
}

// Whether the text of Pieces parses.
bool Parses(int Pieces)
{
    try {
        return Setup().Context.ParseSelectStatement(Text(Pieces)) != nullptr;
    } catch (const EvqSQLError &) {
        return false;
    }
}

void BM_PrefixedComparisons(benchmark::State &State)
{
    const int pieces = static_cast<int>(State.range(0));
    for (auto _ : State)
        if (!Parses(pieces)) {
            State.SkipWithError("the text does not parse");
            break;
        }
    State.counters["per_piece"] = benchmark::Counter(pieces, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char **argv)
{
    auto *b = benchmark::RegisterBenchmark("BM_PrefixedComparisons", BM_PrefixedComparisons);
    for (int pieces = 1; pieces <= 64; pieces *= 2)
        b->Arg(pieces);
    b->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
