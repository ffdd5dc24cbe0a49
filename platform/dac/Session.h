#pragma once

#include "platform/dac/ConnectionSettings.h"
#include "platform/dac/MemoryTable.h"

#include <QList>
#include <QVariantMap>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace dac {

class Connection;

// What a statement run through a session returned: every result set, copied into memory, and the
// affected row count of the last statement (-1 when unknown).
struct StatementResult
{
    QList<MemoryTable> resultSets;
    qint64 rowsAffected = -1;
};

// A connection that lives on its own worker thread. Callers on any thread hand it work; the work
// runs in order, one item at a time, on the worker, and each caller gets its result or its error
// through a std::future. The connection is opened on the worker at the first piece of work.
//
// close() (and the destructor) stop taking work, fail every item still queued with
// DacError(Closed), let the running item finish (its caller gets its result or error), then
// disconnect and end the worker. No caller is left waiting on a future that never completes.
// close() waits for the running statement, so a caller that must not block (the UI thread)
// destroys its session on another thread.
//
// Work must not wait for a future of its own session (it would wait for itself), and must not
// close or destroy its session.
class Session
{
public:
    explicit Session(const ConnectionSettings &settings);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const ConnectionSettings &settings() const { return m_settings; }

    // Connects on the worker and waits; throws the DacError of a failed connect.
    void connect();

    // Runs SQL with ":NAME" parameters (values by name). Opens it and copies every result set,
    // or executes it when it returns no rows.
    std::future<StatementResult> submit(const QString &sql, const QVariantMap &params = {});
    // submit() and wait; throws the statement's DacError.
    StatementResult run(const QString &sql, const QVariantMap &params = {});

    // Runs any function of the connection on the worker: f(Connection &) -> R.
    template <class F> auto call(F f) -> std::future<std::invoke_result_t<F, Connection &>>;

    void close();
    bool isClosed() const;

private:
    using Work = std::function<void(Connection &)>;
    using Reject = std::function<void()>;
    // Queues work, or calls reject at once when the session is closed.
    void enqueue(Work work, Reject reject);
    void workerLoop();
    static std::exception_ptr closedError();

    ConnectionSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<Work, Reject>> m_queue;
    bool m_closing = false;
    std::thread m_worker;
};

template <class F> auto Session::call(F f) -> std::future<std::invoke_result_t<F, Connection &>>
{
    using R = std::invoke_result_t<F, Connection &>;
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    enqueue(
        [promise, f = std::move(f)](Connection &connection) mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    f(connection);
                    promise->set_value();
                } else {
                    promise->set_value(f(connection));
                }
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        },
        [promise] { promise->set_exception(closedError()); });
    return future;
}

} // namespace dac
