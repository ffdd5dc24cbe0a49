#include "sqlcore/metadata/vqBackgroundTask.h"

#include "platform/dac/Connection.h"
#include "platform/dac/ConnectionSettings.h"
#include "platform/dac/Query.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"

#include <QCoreApplication>
#include <chrono>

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
