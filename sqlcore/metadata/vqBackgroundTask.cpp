#include "sqlcore/metadata/vqBackgroundTask.h"

#include "platform/dac/Connection.h"
#include "platform/dac/ConnectionSettings.h"
#include "platform/dac/Query.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <chrono>
#include <dlfcn.h>

TvqTask::TvqTask(int32_t Data) : FData(Data) {}

TvqTask::~TvqTask()
{
    if (!FThread.joinable())
        return;
    // The thread keeps the task alive while it works, so it has ended unless it releases the last
    // reference itself; it cannot join itself then.
    if (FThread.get_id() == std::this_thread::get_id())
        FThread.detach();
    else
        FThread.join();
}

QString TvqTask::GetError() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FError;
}

void TvqTask::Start()
{
    TvqTaskState expected = tsCreated;
    if (FState.load() != expected || FThread.joinable())
        throw Exception(QStringLiteral("The task has already been started"));
    DoStart();
    Prepare();
    FState.store(tsRunning);
    FThread = std::thread([self = shared_from_this()] { self->Run(); });
}

bool TvqTask::Cancel()
{
    if (FState.load() == tsCancelled)
        return true;
    if (FState.load() != tsRunning || !CanCancel())
        return false;
    TvqTaskState expected = tsRunning;
    // Cancelled only while still running: a task that completes meanwhile keeps its completion.
    if (!FState.compare_exchange_strong(expected, tsCancelled))
        return expected == tsCancelled;
    DoCancel();
    return true;
}

bool TvqTask::WaitFor(int TimeoutMs)
{
    std::unique_lock<std::mutex> lock(FMutex);
    if (TimeoutMs < 0) {
        FDone.wait(lock, [this] { return FDoneFlag; });
        return true;
    }
    return FDone.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [this] { return FDoneFlag; });
}

void TvqTask::Run()
{
    try {
        Execute();
        TvqTaskState expected = tsRunning;
        FState.compare_exchange_strong(expected, tsCompleted);
    } catch (const std::exception &e) {
        TvqTaskState expected = tsRunning;
        if (FState.compare_exchange_strong(expected, tsFailed)) {
            std::lock_guard<std::mutex> lock(FMutex);
            FError = QString::fromUtf8(e.what());
        }
    } catch (...) {
        TvqTaskState expected = tsRunning;
        if (FState.compare_exchange_strong(expected, tsFailed)) {
            std::lock_guard<std::mutex> lock(FMutex);
            FError = QStringLiteral("Unknown error");
        }
    }
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FDoneFlag = true;
    }
    FDone.notify_all();
    // The events run on the main thread, queued (never a blocking call: a main thread that waits for
    // this task must not deadlock). The queued call keeps the task alive until it has run.
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr) {
        Report();
        return;
    }
    QMetaObject::invokeMethod(
        app, [self = shared_from_this()] { self->Report(); }, Qt::QueuedConnection);
}

void TvqTask::Report()
{
    try {
        switch (FState.load()) {
        case tsCompleted:
            DoComplete();
            break;
        case tsCancelled:
            DoCancelled();
            break;
        case tsFailed:
            DoError();
            break;
        default:
            break;
        }
    } catch (...) {
        DoFinish();
        throw;
    }
    DoFinish();
}

std::shared_ptr<TvqAsyncSql> TvqAsyncSql::Create(int32_t Data, TvqBaseMetadataProvider *Provider)
{
    return std::shared_ptr<TvqAsyncSql>(new TvqAsyncSql(Data, Provider));
}

TvqAsyncSql::TvqAsyncSql(int32_t Data, TvqBaseMetadataProvider *Provider) : TvqTask(Data), FProvider(Provider)
{
}

TvqAsyncSql::~TvqAsyncSql() = default;

void TvqAsyncSql::SetSQL(const QString &Text)
{
    if (Text == FSQL)
        return;
    FSQL = Text;
    std::unique_ptr<TvqProviderDataset> dataset = FProvider->CreateDatasetOnConnection(true, true);
    if (dataset) {
        dataset->SetCommandText(Text);
        FParams = dataset->Params();
    }
}

void TvqAsyncSql::SetParams(const TvqParams &Params)
{
    for (const auto &[name, value] : Params) {
        bool found = false;
        for (auto &param : FParams) {
            if (param.first.compare(name, Qt::CaseInsensitive) == 0) {
                param.second = value;
                found = true;
            }
        }
        if (!found)
            FParams.emplace_back(name, value);
    }
}

bool TvqAsyncSql::CanCancel()
{
    return FProvider != nullptr && FProvider->CanCancelSQL();
}

bool TvqAsyncSql::DoCancel()
{
    std::shared_ptr<TvqQueryInterrupter> interrupter;
    {
        std::lock_guard<std::mutex> lock(FInterrupterMutex);
        interrupter = FInterrupter;
    }
    // Where the server cannot be interrupted, or the statement has not started yet, the result is
    // abandoned: the state already says cancelled.
    FProvider->CancelSQL(interrupter.get());
    return true;
}

void TvqAsyncSql::Prepare()
{
    FConnectionCopy = FProvider->CreateConnectionCopy();
    if (!FConnectionCopy)
        FProvider->CheckConnection();
}

void TvqAsyncSql::Execute()
{
    // A connection belongs to the thread that opens it: this one opens its own from the copied settings.
    dac::Connection connection(*FConnectionCopy);
    FProvider->OpenConnection(&connection);
    auto interrupter = std::make_shared<TvqQueryInterrupter>(connection);
    {
        std::lock_guard<std::mutex> lock(FInterrupterMutex);
        FInterrupter = interrupter;
    }
    struct Detach
    {
        TvqQueryInterrupter &i;
        ~Detach() { i.Detach(); }
    } detach{*interrupter};
    if (GetState() == tsCancelled)
        return;
    if (FHasResultSet) {
        std::unique_ptr<TvqProviderDataset> dataset =
            FProvider->CreateSQLDatasetOrRaise(&connection, FUnidirectional, FReadOnly);
        dataset->SetCommandText(FSQL);
        dataset->SetParams(FParams);
        std::unique_ptr<TvqMetadataDataset> rows = dataset->Open();
        if (GetState() == tsRunning)
            FDataset = std::move(rows);
    } else {
        FProvider->ExecStatement(&connection, FSQL, FParams);
    }
}

namespace {

// Driver entry points are taken from the client libraries the Qt drivers have already loaded, so
// this code adds no link dependency and does nothing where a driver is absent.
void *LoadedSymbol(const char *library, const char *symbol)
{
    void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    void *address = dlsym(handle, symbol);
    dlclose(handle);
    return address;
}

void *DriverHandle(dac::Connection &connection)
{
    QSqlDriver *driver = connection.database().driver();
    if (driver == nullptr)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || handle.data() == nullptr)
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
}

} // namespace

TvqQueryInterrupter::TvqQueryInterrupter(dac::Connection &Connection)
{
    const QString driver = Connection.driverName();
    if (driver == QLatin1String("QSQLITE")) {
        FSqlite = DriverHandle(Connection);
    } else if (driver == QLatin1String("QPSQL")) {
        using GetCancel = void *(*)(void *);
        if (auto getCancel = reinterpret_cast<GetCancel>(LoadedSymbol("libpq.so.5", "PQgetCancel"))) {
            if (void *pg = DriverHandle(Connection))
                FPgCancel = getCancel(pg);
        }
    } else if (driver == QLatin1String("QIBASE")) {
        // The driver hands out its attachment handle by value; the client library cancels the
        // attachment's running operation from any thread.
        QSqlDriver *sqlDriver = Connection.database().driver();
        const QVariant handle = sqlDriver ? sqlDriver->handle() : QVariant();
        if (handle.isValid() && handle.metaType().sizeOf() == int(sizeof FFirebird))
            FFirebird = *static_cast<const unsigned int *>(handle.constData());
        else
            qCInfo(lcMetadataLoad) << "statement cannot be interrupted: no Firebird attachment handle";
    } else if (driver == QLatin1String("QMYSQL")) {
        try {
            dac::Query query(Connection);
            query.setSql(QStringLiteral("select connection_id()"));
            query.open();
            if (query.next())
                FMySqlThreadId = query.value(0).toLongLong();
            FSettings = std::make_unique<dac::ConnectionSettings>(Connection.settings());
        } catch (const std::exception &e) {
            qCInfo(lcMetadataLoad) << "statement cannot be interrupted:" << e.what();
        }
    }
}

TvqQueryInterrupter::~TvqQueryInterrupter()
{
    Detach();
}

bool TvqQueryInterrupter::Interrupt()
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FSqlite != nullptr) {
        using InterruptFn = void (*)(void *);
        if (auto interrupt =
                reinterpret_cast<InterruptFn>(LoadedSymbol("libsqlite3.so.0", "sqlite3_interrupt"))) {
            interrupt(FSqlite);
            return true;
        }
    }
    if (FPgCancel != nullptr) {
        using CancelFn = int (*)(void *, char *, int);
        if (auto cancel = reinterpret_cast<CancelFn>(LoadedSymbol("libpq.so.5", "PQcancel"))) {
            char message[256] = {};
            return cancel(FPgCancel, message, int(sizeof message)) == 1;
        }
    }
    if (FFirebird != 0) {
        using StatusWord = intptr_t; // ISC_STATUS
        using CancelFn = StatusWord (*)(StatusWord *, unsigned int *, unsigned short);
        if (auto cancel =
                reinterpret_cast<CancelFn>(LoadedSymbol("libfbclient.so.2", "fb_cancel_operation"))) {
            StatusWord status[20] = {};
            unsigned int handle = FFirebird;
            const unsigned short raise = 3; // fb_cancel_raise
            return cancel(status, &handle, raise) == 0;
        }
    }
    if (FMySqlThreadId >= 0 && FSettings) {
        try {
            dac::Connection killer(*FSettings);
            killer.connect();
            dac::Query query(killer);
            query.setSql(QStringLiteral("KILL QUERY %1").arg(FMySqlThreadId));
            query.execute();
            return true;
        } catch (const std::exception &e) {
            qCInfo(lcMetadataLoad) << "interrupt failed:" << e.what();
        }
    }
    return false;
}

void TvqQueryInterrupter::Detach()
{
    std::lock_guard<std::mutex> lock(FMutex);
    FSqlite = nullptr;
    if (FPgCancel != nullptr) {
        using FreeFn = void (*)(void *);
        if (auto release = reinterpret_cast<FreeFn>(LoadedSymbol("libpq.so.5", "PQfreeCancel")))
            release(FPgCancel);
        FPgCancel = nullptr;
    }
    FMySqlThreadId = -1;
    FFirebird = 0;
}
