// Query model speed: SetSQL of a 50-table join with 200 select items into a headless builder, and
// GetSQL of the loaded model. Target: both under 100 ms on one core.
// SQL -> design -> SQL (SetSQL, then GetSQL of the rebuilt model) of a chain join of 10 to 400 tables and
// of four nesting shapes at growing depths; the time per table or per level (per_table, per_level) must stay
// flat as the statement grows, and 200 tables take under 20 ms:
//   chain     SELECT t0.c0 FROM t0 INNER JOIN t1 ON t1.k = t0.k INNER JOIN t2 ON t2.k = t1.k ...
//   exists    SELECT 1 FROM t WHERE EXISTS (SELECT 1 FROM t WHERE EXISTS (... a = 1))
//   in        SELECT a FROM t WHERE a IN (SELECT a FROM t WHERE a IN (... SELECT a FROM t))
//   derived   SELECT a FROM (SELECT a FROM (... SELECT a FROM t ...) d1) d0
//   brackets  SELECT * FROM ((...(t)...))
//   with      WITH c1 AS (WITH c0 AS (SELECT a FROM t) SELECT a FROM c0) SELECT a FROM c1  (the dialects that
//             read a WITH inside a CTE: Oracle, SQLite)
//   orderby   SELECT a FROM t ORDER BY a, a0 DESC, a1 DESC, ...       (long lists: per_item)
//   orlike    SELECT a FROM t WHERE b = 1 OR c0 LIKE 'x%' OR c1 LIKE 'x%' ...
// The largest size of each nesting shape is what fits in 4 KB (brackets: the deepest the parser takes).
//   model_bench [--dialect=NAME] [benchmark options]      (default: universal)
#include "builder/model/vqQueryBuilder.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// SELECT t0.c0, t1.c1, ... (200 items) FROM t0 INNER JOIN t1 ON t1.k = t0.k ... (50 tables) WHERE ...
QString WideJoin(int Tables, int Items, const QString &Extra = QString())
{
    QStringList Select;
    for (int I = 0; I < Items; ++I)
        Select << QStringLiteral("t%1.c%2 AS a%2").arg(I % Tables).arg(I);
    QString From = QStringLiteral("t0");
    for (int T = 1; T < Tables; ++T)
        From += QStringLiteral(" INNER JOIN t%1 ON t%1.k = t%2.k").arg(T).arg(T - 1);
    return QStringLiteral("SELECT ") + Select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + From +
           QStringLiteral(" WHERE t0.c0 > 1") + Extra + QStringLiteral(" ORDER BY a1");
}

QString GDialect = QStringLiteral("universal");

struct TSetup
{
    std::unique_ptr<TvqBaseSyntaxProvider> Provider = CreateSyntaxProviderByName(GDialect);
    TvqQueryBuilder Builder;
    TSetup()
    {
        Builder.SetWorkOffline(true);
        Builder.SetSyntaxProvider(Provider.get());
    }
};

void SetSQLWideJoin(benchmark::State &State)
{
    TSetup S;
    // Two texts in turn, so that every SetSQL rebuilds the model instead of finding the text unchanged.
    const QString Texts[2] = {WideJoin(50, 200), WideJoin(50, 200, QStringLiteral(" AND t1.c1 < 9"))};
    int Turn = 0;
    for (auto _ : State) {
        S.Builder.SetSQL(Texts[Turn]);
        Turn ^= 1;
    }
    State.SetLabel(QString::number(Texts[0].size()).toStdString() + " chars");
}
BENCHMARK(SetSQLWideJoin)->Unit(benchmark::kMillisecond);

void GetSQLWideJoin(benchmark::State &State)
{
    TSetup S;
    S.Builder.SetSQL(WideJoin(50, 200));
    for (auto _ : State) {
        // A model change drops the cached statement and syntax-tree nodes, as a design edit does.
        S.Builder.RootQuery()->ChangedWithDependants();
        benchmark::DoNotOptimize(S.Builder.GetSQL());
    }
}
BENCHMARK(GetSQLWideJoin)->Unit(benchmark::kMillisecond);

// Each text in two variants (Variant 0 or 1 changes one name or number), so that every SetSQL rebuilds
// the model instead of finding the text unchanged.
QString ChainJoin(int Tables, int Variant)
{
    QString Text = QStringLiteral("SELECT t0.c%1 FROM t0").arg(Variant);
    for (int T = 1; T < Tables; ++T)
        Text += QStringLiteral(" INNER JOIN t%1 ON t%1.k = t%2.k").arg(T).arg(T - 1);
    return Text;
}

QString NestedExists(int Depth, int Variant)
{
    QString Text = QStringLiteral("SELECT 1 FROM t WHERE a = %1").arg(Variant);
    for (int D = 0; D < Depth; ++D)
        Text = QStringLiteral("SELECT 1 FROM t WHERE EXISTS (") + Text + u')';
    return Text;
}

QString NestedIn(int Depth, int Variant)
{
    QString Text = QStringLiteral("SELECT a FROM t%1").arg(Variant);
    for (int D = 0; D < Depth; ++D)
        Text = QStringLiteral("SELECT a FROM t WHERE a IN (") + Text + u')';
    return Text;
}

QString NestedDerived(int Depth, int Variant)
{
    QString Text = QStringLiteral("SELECT a FROM t%1").arg(Variant);
    for (int D = 0; D < Depth; ++D)
        Text = QStringLiteral("SELECT a FROM (") + Text + QStringLiteral(") d%1").arg(D);
    return Text;
}

// A scalar subquery compared in the WHERE of the query around it, at every level.
QString NestedScalar(int Depth, int Variant)
{
    QString Text = QString::number(Variant);
    for (int D = 0; D < Depth; ++D)
        Text = QStringLiteral("(SELECT a FROM t WHERE a = ") + Text + u')';
    return QStringLiteral("SELECT a FROM t WHERE a = ") + Text;
}

// The same without a column: nothing in a level tells that the levels below name none.
QString NestedScalarConstant(int Depth, int Variant)
{
    QString Text = QString::number(Variant);
    for (int D = 0; D < Depth; ++D)
        Text = QStringLiteral("(SELECT 1 FROM t WHERE 1 = ") + Text + u')';
    return QStringLiteral("SELECT 1 FROM t WHERE 1 = ") + Text;
}

QString NestedBrackets(int Depth, int Variant)
{
    return QStringLiteral("SELECT * FROM ") + QString(Depth, u'(') + QStringLiteral("t%1").arg(Variant) +
           QString(Depth, u')');
}

QString NestedWith(int Depth, int Variant)
{
    QString Text = QStringLiteral("SELECT a FROM t%1").arg(Variant);
    for (int D = 0; D < Depth; ++D)
        Text = QStringLiteral("WITH c%1 AS (").arg(D) + Text + QStringLiteral(") SELECT a FROM c%1").arg(D);
    return Text;
}

// Long lists: every item is looked for among the rows the items before it made.
QString LongOrderBy(int Items, int Variant)
{
    QString Text = QStringLiteral("SELECT a FROM t%1 ORDER BY a").arg(Variant);
    for (int I = 0; I < Items; ++I)
        Text += QStringLiteral(", a%1 DESC").arg(I);
    return Text;
}

QString OrLike(int Items, int Variant)
{
    QString Text = QStringLiteral("SELECT a FROM t WHERE b = %1").arg(Variant);
    for (int I = 0; I < Items; ++I)
        Text += QStringLiteral(" OR c%1 LIKE 'x%'").arg(I);
    return Text;
}

struct TShape
{
    const char *Name;
    QString (*Text)(int Size, int Variant);
    const char *Unit;
    std::vector<int> Sizes;
};

// Sizes up to about 4 KB of text, or to the deepest nesting the parser takes.
const TShape Shapes[] = {
    {"chain", ChainJoin, "per_table", {10, 25, 50, 100, 200, 400}},
    {"exists", NestedExists, "per_level", {1, 10, 20, 40, 80, 130}},
    {"in", NestedIn, "per_level", {1, 10, 20, 40, 80, 140}},
    {"derived", NestedDerived, "per_level", {1, 10, 20, 40, 80, 195}},
    {"brackets", NestedBrackets, "per_level", {1, 25, 50, 100, 200, 400, 745}},
    {"with", NestedWith, "per_level", {1, 10, 20, 40, 80, 120}},
    {"scalar", NestedScalar, "per_level", {1, 10, 20, 40, 80, 90, 140}},
    {"scalar1", NestedScalarConstant, "per_level", {1, 10, 20, 40, 80, 90, 140}},
    {"orderby", LongOrderBy, "per_item", {25, 50, 100, 200, 400}},
    {"orlike", OrLike, "per_item", {25, 50, 100, 200, 225}},
};

void RoundTrip(benchmark::State &State, const TShape &Shape)
{
    TSetup S;
    const int Size = static_cast<int>(State.range(0));
    const QString Texts[2] = {Shape.Text(Size, 0), Shape.Text(Size, 1)};
    int Turn = 0;
    for (auto _ : State) {
        try {
            S.Builder.SetSQL(Texts[Turn]);
        } catch (...) {
            State.SkipWithError("the dialect does not read this shape");
            break;
        }
        if (S.Builder.GetSQL().isEmpty()) {
            State.SkipWithError("the builder wrote no text");
            break;
        }
        Turn ^= 1;
    }
    // Seconds per table or per level of nesting (shown with an SI prefix, u for microseconds).
    State.counters[Shape.Unit] =
        benchmark::Counter(Size, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.SetLabel(QString::number(Texts[0].size()).toStdString() + " chars");
}

} // namespace

int main(int argc, char **argv)
{
    // --dialect=NAME, taken out before the benchmark library reads the arguments.
    int Kept = 1;
    for (int I = 1; I < argc; ++I) {
        const QString Arg = QString::fromLocal8Bit(argv[I]);
        if (Arg.startsWith(QStringLiteral("--dialect=")))
            GDialect = Arg.mid(10);
        else
            argv[Kept++] = argv[I];
    }
    argc = Kept;
    QCoreApplication App(argc, argv);
    RegisterSyntaxProviders();
    if (!CreateSyntaxProviderByName(GDialect)) {
        fprintf(stderr, "no dialect named %s\n", qPrintable(GDialect));
        return 2;
    }
    for (const TShape &Shape : Shapes) {
        auto *B =
            benchmark::RegisterBenchmark((std::string("RoundTrip/") + Shape.Name).c_str(), RoundTrip, Shape);
        for (int Size : Shape.Sizes)
            B->Arg(Size);
        B->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
