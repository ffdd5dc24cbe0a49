// Parse time of nested function calls in the universal dialect, at every fifth depth from 1 to the
// nesting limit (the deepest text that still parses), for these shapes:
//   call      Select f(f(...f(a)...)) From t
//   bracketed (f((f((...a))...) as an expression
//   builtin   Select Upper(Trim(Lower(Upper(...x...)))) From t
// Each depth must parse in well under 10 ms, and the time per level must stay flat as depth grows
// (the counter per_level).
// A fourth shape, pg-prefixed, nests PostgreSQL prefix operators before comparisons:
//   SELECT * FROM t WHERE @ @ @ @ @ 2 > @ 2 = ... 1, "@ @ @ @ @ 2 > @ 2 = " Depth times.
// A prefix operator's operand ends before the comparison after it, so this reads one way; its time per
// level must stay flat too. (With '>' for '=' the text is refused at its second '>', as the server
// refuses it: a relational comparison is never followed by another.)
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "dialects/postgresql/vqPGSQLSynProvider.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

struct TShape
{
    const char *Name;
    bool Expression;
    QString (*Text)(int Depth);
    // PostgreSQL instead of the universal dialect.
    bool Postgres = false;
};

QString Calls(int Depth)
{
    return QStringLiteral("Select ") + QStringLiteral("f(").repeated(Depth) + u'a' + QString(Depth, u')') +
           QStringLiteral(" From t");
}

QString Bracketed(int Depth)
{
    return QStringLiteral("(f(").repeated(Depth) + u'a' + QStringLiteral("))").repeated(Depth);
}

QString Builtins(int Depth)
{
    static const char *const names[] = {"Upper(", "Trim(", "Lower("};
    QString s = QStringLiteral("Select ");
    for (int i = 0; i < Depth; ++i)
        s += QLatin1String(names[i % 3]);
    return s + u'x' + QString(Depth, u')') + QStringLiteral(" From t");
}

QString PrefixedComparisons(int Depth)
{
    return QStringLiteral("SELECT * FROM t WHERE ") + QStringLiteral("@ @ @ @ @ 2 > @ 2 = ").repeated(Depth) +
           u'1';
}

const TShape kShapes[] = {{"call", false, Calls},
                          {"bracketed", true, Bracketed},
                          {"builtin", false, Builtins},
                          {"pg-prefixed", false, PrefixedComparisons, true}};

template <class TProvider> struct TSetup
{
    TProvider Provider;
    TvqBaseSQLContext Context;
    TSetup() { Context.SetSyntaxProvider(&Provider); }
};

TvqBaseSQLContext &ContextFor(const TShape &Shape)
{
    static TSetup<TvqUniversalSyntaxProvider> universal;
    static TSetup<TvqPGSQLSyntaxProvider> postgres;
    return Shape.Postgres ? postgres.Context : universal.Context;
}

// Whether Text parses; false when it is nested too deeply (or does not parse at all).
bool Parses(const TShape &Shape, const QString &Text)
{
    try {
        if (Shape.Expression)
            return ContextFor(Shape).ParseExpression(Text) != nullptr;
        return ContextFor(Shape).ParseSelectStatement(Text) != nullptr;
    } catch (const EvqSQLError &) {
        return false;
    }
}

void BM_NestedParse(benchmark::State &State, const TShape &Shape)
{
    const int depth = static_cast<int>(State.range(0));
    const QString text = Shape.Text(depth);
    for (auto _ : State)
        if (!Parses(Shape, text)) {
            State.SkipWithError("the text does not parse");
            break;
        }
    // Seconds per level of nesting (shown with an SI prefix, u for microseconds).
    State.counters["per_level"] = benchmark::Counter(depth, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char **argv)
{
    for (const TShape &shape : kShapes) {
        int limit = 0;
        while (Parses(shape, shape.Text(limit + 1)))
            ++limit;
        auto *b = benchmark::RegisterBenchmark((std::string("BM_NestedParse/") + shape.Name).c_str(),
                                               BM_NestedParse, shape);
        b->Arg(1);
        for (int d = 5; d < limit; d += 5)
            b->Arg(d);
        if (limit > 1)
            b->Arg(limit);
        b->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
