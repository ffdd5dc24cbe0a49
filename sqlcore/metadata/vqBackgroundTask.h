// Background tasks: one piece of work on a thread of its own, reporting started, completed, failed,
// cancelled and finished on the main thread. TvqAsyncSql runs an SQL text through a metadata provider on
// a connection that its thread opens from a copy of the provider's connection settings.
#pragma once

#include "platform/dac/StatementInterrupter.h"
#include "sqlcore/metadata/vqMetadataDataset.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace dac {
class Connection;
struct ConnectionSettings;
} // namespace dac

class TvqBaseMetadataProvider;
class TvqQueryInterrupter;

class TvqTask : public std::enable_shared_from_this<TvqTask>
{
public:
    enum TvqTaskState : uint8_t {
        tsCreated = 0,
        tsRunning = 1,
        tsCompleted = 2,
        tsCancelled = 3,
        tsFailed = 4
    };
    using THandler = std::function<void(TvqTask *Sender)>;

    virtual ~TvqTask();
    TvqTask(const TvqTask &) = delete;
    TvqTask &operator=(const TvqTask &) = delete;

    TvqTaskState GetState() const { return FState.load(); }
    virtual bool CanCancel() { return false; }
    // The message of a failed run (empty otherwise).
    QString GetError() const;
    int32_t GetData() const { return FData; }

    // Handlers run on the main thread (the thread of the application object).
    TvqTask &SetOnStart(THandler H)
    {
        FOnStart = std::move(H);
        return *this;
    }
    TvqTask &SetOnComplete(THandler H)
    {
        FOnComplete = std::move(H);
        return *this;
    }
    TvqTask &SetOnError(THandler H)
    {
        FOnError = std::move(H);
        return *this;
    }
    TvqTask &SetOnCancel(THandler H)
    {
        FOnCancel = std::move(H);
        return *this;
    }
    TvqTask &SetOnFinish(THandler H)
    {
        FOnFinish = std::move(H);
        return *this;
    }

    // OnStart and Prepare on the caller's thread, then the work on the task's thread. A task starts once.
    void Start();
    // True when cancelled now or before; false when the task is not running or cannot be cancelled.
    bool Cancel();
    // Waits until the work has ended; -1 waits without limit. True when it has ended.
    bool WaitFor(int TimeoutMs);

protected:
    explicit TvqTask(int32_t Data);

    virtual bool DoCancel() { return false; }
    virtual void Prepare() {}
    virtual void Execute() {}
    virtual void DoStart() { Call(FOnStart); }
    virtual void DoComplete() { Call(FOnComplete); }
    virtual void DoError() { Call(FOnError); }
    virtual void DoCancelled() { Call(FOnCancel); }
    virtual void DoFinish() { Call(FOnFinish); }

private:
    void Run();
    void Report();
    void Call(const THandler &Handler)
    {
        if (Handler)
            Handler(this);
    }

    int32_t FData;
    std::atomic<TvqTaskState> FState{tsCreated};
    std::thread FThread;
    mutable std::mutex FMutex;
    std::condition_variable FDone;
    bool FDoneFlag = false;
    QString FError;
    THandler FOnStart, FOnComplete, FOnError, FOnCancel, FOnFinish;
};

using IvqTask = std::shared_ptr<TvqTask>;

class TvqAsyncSql : public TvqTask
{
public:
    static std::shared_ptr<TvqAsyncSql> Create(int32_t Data, TvqBaseMetadataProvider *Provider);
    ~TvqAsyncSql() override;

    const QString &GetSQL() const { return FSQL; }
    // Takes the parameter names from the text, as the data-access layer parses them.
    void SetSQL(const QString &Text);
    const TvqParams &GetParams() const { return FParams; }
    void SetParams(const TvqParams &Params);
    bool GetHasResultSet() const { return FHasResultSet; }
    void SetHasResultSet(bool Value) { FHasResultSet = Value; }
    bool GetUnidirectional() const { return FUnidirectional; }
    void SetUnidirectional(bool Value) { FUnidirectional = Value; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    TvqBaseMetadataProvider *GetProvider() const { return FProvider; }
    // The rows of a completed query (null before completion and for statements without rows).
    TvqMetadataDataset *GetDataset() const { return FDataset.get(); }

    bool CanCancel() override;

protected:
    TvqAsyncSql(int32_t Data, TvqBaseMetadataProvider *Provider);
    bool DoCancel() override;
    void Prepare() override;
    void Execute() override;

private:
    QString FSQL;
    TvqParams FParams;
    bool FHasResultSet = true;
    bool FUnidirectional = true;
    bool FReadOnly = true;
    TvqBaseMetadataProvider *FProvider;
    std::unique_ptr<dac::ConnectionSettings> FConnectionCopy;
    std::unique_ptr<TvqMetadataDataset> FDataset;
    std::mutex FInterrupterMutex;
    std::shared_ptr<TvqQueryInterrupter> FInterrupter;
};

using IvqAsyncSql = std::shared_ptr<TvqAsyncSql>;

// Breaks off a statement running on a task's connection from another thread, through the driver's
// own interrupt (see dac::StatementInterrupter). Other servers cannot be interrupted; their result
// is abandoned.
class TvqQueryInterrupter : public dac::StatementInterrupter
{
public:
    using dac::StatementInterrupter::StatementInterrupter;
    bool Interrupt() { return interrupt(); }
    void Detach() { detach(); }
};
