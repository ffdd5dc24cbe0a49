// TvqMetadataLoadingThread: loads a database's metadata on a worker thread while the user keeps working.
// The worker never shares a provider, connection, context or container with the user-interface thread:
// it works on clones, opens its own connection from copied settings (Qt connections are bound to the
// thread that opened them) and keeps its own copies of the filter and the database name, so the
// builder may change or free its own while a load runs. Results reach the builder in synchronized steps
// run on the user-interface thread, errors through the builder's thread-error queue.
#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace dac {
struct ConnectionSettings;
}
class TSQLQualifiedName;
class TvqBaseMetadataProvider;
class TvqBaseSQLContext;
class TvqBaseSyntaxProvider;
class TvqMetadataContainer;
class TvqMetadataFilter;
class TvqMetadataObject;
class TvqQueryBuilderWidget;

class TvqMetadataLoadingThread : public QObject
{
    Q_OBJECT
public:
    // Made on the user-interface thread, suspended: clones the builder's providers, copies its
    // connection settings, the filter and the database name (null: the connection's default). Raises
    // when a provider cannot be cloned; nothing runs then.
    TvqMetadataLoadingThread(TvqQueryBuilderWidget *Builder, const TSQLQualifiedName *DatabaseName,
                             const TvqMetadataFilter *Filter);
    // Aborts and waits (running the pending synchronized step) when still running.
    ~TvqMetadataLoadingThread() override;

    void Start();
    // Sets the abort flag the fetch loops poll; from the user-interface thread.
    void Abort();
    // Waits for the worker's end on the user-interface thread; synchronized steps the worker asks for
    // meanwhile run here, so waiting never deadlocks with a pending step.
    void WaitFor();
    bool Finished() const { return FFinished.load(); }
    // The thread's own container (tests and the benchmark read its count after a load).
    TvqMetadataContainer *Container() const { return FContainer.get(); }

    // The step the worker waits for, when one is pending: runs it now (user-interface thread only).
    void RunPendingStep();
    // A synchronized step is running (user-interface thread); the worker cannot end before it returns.
    bool InStep() const { return FInStep; }

protected:
    bool event(QEvent *Event) override;

private:
    void Execute();
    // Runs Step on the user-interface thread while the worker waits; an exception of Step comes back.
    void Synchronize(const std::function<void()> &Step);
    void ShowLoading();
    void HideLoading();
    // Files the copies from Begin on for a bounded time (the first step also the default database and
    // schemas); returns where the next step begins.
    size_t MergeMetadata(size_t Begin);
    // After the last step: the loaded flag, OnMetadataLoaded, datasources bound again.
    void FinishMerge();
    void HandOverException();

    TvqQueryBuilderWidget *FBuilder;
    std::unique_ptr<TvqMetadataFilter> FFilter;
    std::unique_ptr<TSQLQualifiedName> FDatabaseName;
    std::unique_ptr<dac::ConnectionSettings> FConnectionSettings;
    std::unique_ptr<TvqBaseSyntaxProvider> FSyntaxProviderCopy;
    std::unique_ptr<TvqBaseMetadataProvider> FMetadataProviderCopy;
    std::unique_ptr<TvqBaseSQLContext> FContext;
    std::unique_ptr<TvqMetadataContainer> FContainer;
    std::exception_ptr FLoadException;
    // Copies of the loaded objects made on the worker for the builder's context (no owner yet): the
    // merge on the user-interface thread then only files them.
    TvqBaseSQLContext *FTargetContext;
    std::vector<std::unique_ptr<TvqMetadataObject>> FCopies;
    std::unique_ptr<TSQLQualifiedName> FDefaultDatabaseName;
    QStringList FDefaultSchemas;
    bool FLoaded = false;

    std::thread FThread;
    std::mutex FLock;
    std::condition_variable FWake;
    const std::function<void()> *FPendingStep = nullptr;
    std::exception_ptr FStepException;
    bool FStepDone = false;
    bool FInStep = false;
    std::atomic<bool> FAbortRequested{false};
    std::atomic<bool> FFinished{false};
};
