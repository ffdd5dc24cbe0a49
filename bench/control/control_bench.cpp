// Background metadata loading: a provider that makes 20,000 tables of 10 fields on the worker; the
// user-interface thread runs a 1 ms timer meanwhile. Counters: load_ms (RefreshMetadata to
// OnMetadataLoaded) and max_stall_ms (the longest gap between two timer ticks, the time the user
// interface could not react).
#include "builder/model/vqQueryBuilder.h"
#include "builder/vqQueryBuilderWidget.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "platform/dac/Connection.h"
#include "platform/dac/ConnectionSettings.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int ObjectCount = 20000;
constexpr int FieldCount = 10;

} // namespace

// Makes the objects itself instead of asking a server: what is measured is the worker and the merge.
class TvqBenchMetadataProvider : public TvqUniDACMetadataProvider
{
public:
    bool CanExecSQL() const override { return false; }
    void LoadMetadataObjects(TastContextBase *Context, dac::Connection *, TvqMetadataContainer *Container,
                             TvqMetadataFilter *, const TSQLQualifiedName *) override
    {
        Container->SetCapacity(ObjectCount);
        for (int I = 0; I < ObjectCount && !Container->Aborted(); ++I) {
            auto Table = std::make_unique<TvqMetadataTable>(Container, Context);
            Table->SetSchema(
                TastTokenIdentifier::CreateWithName(Context, QStringLiteral("s%1").arg(I % 10), false).get());
            Table->SetName(
                TastTokenIdentifier::CreateWithName(Context, QStringLiteral("table_%1").arg(I), false).get());
            for (int F = 0; F < FieldCount; ++F) {
                TSQLQualifiedName Name(Context);
                Name.AppendName(QStringLiteral("column_%1").arg(F), false);
                Table->Fields()->AddFieldByName(&Name, ftInteger, 4, F != 0, false, QString(), QString(),
                                                QString());
            }
            Container->AddObject(std::move(Table));
        }
    }
};

namespace {

void BM_BackgroundLoad(benchmark::State &State)
{
    std::unique_ptr<TvqBaseSyntaxProvider> Syntax = CreateSyntaxProviderByName(QStringLiteral("universal"));
    dac::ConnectionSettings Settings;
    Settings.providerName = QStringLiteral("SQLite");
    Settings.database = QStringLiteral(":memory:");
    dac::Connection Connection(Settings);
    TvqBenchMetadataProvider Provider;
    Provider.SetConnection(&Connection);
    // A query window's connection is open before its user loads metadata; the first open also loads the
    // driver plugin, which is no part of the load.
    Provider.Connect();
    double MaxStall = 0;
    double LoadTime = 0;
    int Loaded = 0;
    for (auto _ : State) {
        TvqQueryBuilderWidget Widget;
        Widget.SetSyntaxProvider(Syntax.get());
        Widget.SetMetadataProvider(&Provider);
        // The new widget's own first events (polish, layout) run before the clock starts: the user loads
        // metadata into a builder that is already on screen.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QEventLoop Loop;
        QElapsedTimer Clock;
        bool Merged = false;
        qint64 LoadedAt = 0;
        Widget.OnMetadataLoaded = [&](TvqQueryBuilderWidget *) {
            Merged = true;
            LoadedAt = Clock.nsecsElapsed();
        };
        qint64 LastTick = 0;
        qint64 Stall = 0;
        QTimer Ticker;
        Ticker.setInterval(1);
        QObject::connect(&Ticker, &QTimer::timeout, [&] {
            const qint64 Now = Clock.nsecsElapsed();
            Stall = std::max(Stall, Now - LastTick);
            LastTick = Now;
            // The tick after the merge closes the gap the merge made.
            if (Merged)
                Loop.quit();
        });
        Clock.start();
        Ticker.start();
        Widget.RefreshMetadata();
        Loop.exec();
        const qint64 Total = LoadedAt;
        Ticker.stop();
        State.SetIterationTime(double(Total) / 1e9);
        MaxStall = std::max(MaxStall, double(Stall) / 1e6);
        LoadTime += double(Total) / 1e6;
        ++Loaded;
        if (Widget.MetadataContainer()->GetCount() != ObjectCount)
            State.SkipWithError("not every object arrived");
        Widget.SetMetadataProvider(nullptr);
        Widget.SetSyntaxProvider(nullptr);
    }
    State.counters["load_ms"] = Loaded ? LoadTime / Loaded : 0;
    State.counters["max_stall_ms"] = MaxStall;
    Provider.SetConnection(nullptr);
}
BENCHMARK(BM_BackgroundLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    RegisterSyntaxProviders();
    GetMetadataProvidersList().Register(QStringLiteral("TvqBenchMetadataProvider"),
                                        [] { return std::make_unique<TvqBenchMetadataProvider>(); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
