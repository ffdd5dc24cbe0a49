/*
 * Runs a query builder widget against a metadata provider that makes up its objects, so that loads
 * can be slowed, failed or aborted at will. Test and provider talk through one shared script: the
 * test sets it before a load, the load counts its progress there, and the test reads the counters
 * afterwards. WaitForLoad() keeps the event loop turning meanwhile, and every new fixture resets
 * the script.
 */
#include "ControlFixture.h"

#include "builder/model/vqQueryBuilder.h"
#include "builder/vqMetadataLoadingThread.h"
#include "dialects/generic/vqGenericDialects.h"
#include "platform/dac/Connection.h"
#include "platform/dac/ConnectionSettings.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <thread>

void TvqScriptedMetadataProvider::TScript::Reset()
{
    Objects = 3;
    DelayMs = 0;
    Fail = false;
    Started = 0;
    Completed = 0;
    Aborted = 0;
    RanOnMainThread = false;
    LastFilter = nullptr;
    LastDatabaseName = nullptr;
    Prefix = QStringLiteral("T");
}

// One instance serves all providers, also those made by the registered factory. Prefix alone is
// not atomic, so set it while no load runs.
TvqScriptedMetadataProvider::TScript &TvqScriptedMetadataProvider::Script()
{
    static TScript Instance;
    return Instance;
}

void TvqScriptedMetadataProvider::LoadMetadataObjects(TastContextBase *, dac::Connection *,
                                                      TvqMetadataContainer *Container,
                                                      TvqMetadataFilter *Filter,
                                                      const TSQLQualifiedName *DatabaseName)
{
    TScript &S = Script();
    ++S.Started;
    S.LastFilter = Filter;
    S.LastDatabaseName = DatabaseName;
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        S.RanOnMainThread = true;
    // A failed load has counted as started, but neither as completed nor as aborted.
    if (S.Fail)
        throw Exception(QStringLiteral("scripted failure"));
    const QString Prefix = S.Prefix;
    for (int I = 0; I < S.Objects; ++I) {
        if (S.DelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(S.DelayMs.load()));
        // Checked after the delay and before the add, so an abort during the wait adds no further
        // table and no view. Unaborted, the defaults give T0, T1, T2 and VT.
        if (Container->Aborted()) {
            ++S.Aborted;
            return;
        }
        AddObject<TvqMetadataTable>(Container, Prefix + QString::number(I));
    }
    AddObject<TvqMetadataView>(Container, QStringLiteral("V") + Prefix);
    ++S.Completed;
}

void RegisterScriptedProvider()
{
    GetMetadataProvidersList().Register(QStringLiteral("TvqScriptedMetadataProvider"),
                                        [] { return std::make_unique<TvqScriptedMetadataProvider>(); });
}

ControlFixture::ControlFixture()
    : Provider(CreateSyntaxProviderByName(QStringLiteral("universal"))),
      Widget(std::make_unique<TvqQueryBuilderWidget>())
{
    Widget->SetSyntaxProvider(Provider.get());
    TvqScriptedMetadataProvider::Script().Reset();
}

ControlFixture::~ControlFixture()
{
    // The widget goes first, while the providers it was given still exist. MetaProvider is null
    // unless AttachScriptedProvider() ran.
    Widget.reset();
    Flush();
    if (MetaProvider)
        MetaProvider->SetConnection(nullptr);
}

void ControlFixture::AttachScriptedProvider()
{
    dac::ConnectionSettings Settings;
    Settings.providerName = QStringLiteral("SQLite");
    Settings.database = QStringLiteral(":memory:");
    Connection = std::make_unique<dac::Connection>(Settings);
    MetaProvider = std::make_unique<TvqScriptedMetadataProvider>();
    MetaProvider->SetConnection(Connection.get());
    Widget->SetMetadataProvider(MetaProvider.get());
}

void ControlFixture::WaitForLoad(int TimeoutMs)
{
    QElapsedTimer Timer;
    Timer.start();
    // The thread is fetched anew on each pass because the events handled here may change it. No
    // thread counts as ended.
    while (Widget->LoadingThread() && !Widget->LoadingThread()->Finished() && Timer.elapsed() < TimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(!Widget->LoadingThread() || Widget->LoadingThread()->Finished()) << "load did not end";
    Flush();
}

void ControlFixture::Flush()
{
    // Handling one event may post another; three rounds deliver such short chains.
    for (int I = 0; I < 3; ++I) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
