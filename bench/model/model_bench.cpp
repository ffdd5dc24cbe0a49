// Query model speed: SetSQL of a 50-table join with 200 select items into a headless builder, and
// GetSQL of the loaded model. Target: both under 100 ms on one core.
#include "builder/model/vqQueryBuilder.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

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

struct TSetup
{
    std::unique_ptr<TvqBaseSyntaxProvider> Provider = CreateSyntaxProviderByName(QStringLiteral("universal"));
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    RegisterSyntaxProviders();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
