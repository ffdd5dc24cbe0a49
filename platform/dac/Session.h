#pragma once

#include "platform/dac/ConnectionSettings.h"
#include "platform/dac/DacError.h"
#include "platform/dac/MemoryTable.h"

#include <QList>
#include <QVariantMap>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace dac {

class Connection;
class Query;
class StatementInterrupter;

// What a statement run through a session returned: every result set, copied into memory, and the
// affected row count of the last statement (-1 when unknown).
struct StatementResult
{
    QList<MemoryTable> resultSets;
    qint64 rowsAffected = -1;
};

// Rows read from a result set that is kept open on a session's worker.
struct RowPage
{
    QList<QVariantList> rows;
    // The result set has no more rows; its cursor is closed.
    bool atEnd = true;
    // At the end of the first result set: the statement's further result sets, copied whole.
    QList<MemoryTable> laterResultSets;
    // The error the server sent in place of the next row or result set; the rows before it are kept,
    // and the result ends there (atEnd).
    std::optional<DacError> error;

    // Reads up to maxRows rows of the query's current result set (on the query's thread). At its
    // end, copies the further result sets into laterResultSets.
    static RowPage read(Query &query, int maxRows);
};

// What an interrupt of a session's running work came to.
enum class InterruptResult {
    Interrupted, // the server was asked to stop the running statement
    NothingRunning,
    NotSupported, // the driver cannot interrupt: the work runs to its end
};

// A connection that lives on its own worker thread. Callers on any thread hand it work; the work
// runs in order, one item at a time, on the worker, and each caller gets its result or its error
// through a std::future. The connection is opened on the worker at the first piece of work.
//
// close() (and the destructor) stop taking work, fail every item still queued with
// DacError(Closed), let the running item finish (its caller gets its result or error), then
// disconnect and end the worker. No caller is left waiting on a future that never completes.
// close() waits for the running statement, so a caller that must not block (the UI thread)
// interrupts it first and destroys its session on another thread.
//
// Cursors: work may keep a query open on the worker (keepCursor), so that its rows are read a page
// at a time by later work (fetch) as they are needed. Cursors are closed before the connection. A
// cursor whose server gives up on rows left unread (MariaDB) is read on by the worker while no work
// is queued, before that happens.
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

    // From any thread: asks the server to stop the statement of the work running now, through the
    // driver's own interrupt. The work then ends with the statement's error.
    InterruptResult interrupt();

    // On the worker only (inside work): keeps the query open and returns its cursor number.
    quint64 keepCursor(std::unique_ptr<Query> query);
    // On the worker only: reads up to maxRows rows of a cursor; at its end the cursor is closed.
    // An unknown (closed) cursor gives an empty page at its end.
    RowPage readCursor(quint64 cursor, int maxRows);
    // On the worker only: closes the cursor, if it is open.
    void dropCursor(quint64 cursor);
    // From any thread: the same, queued as work.
    std::future<RowPage> fetch(quint64 cursor, int maxRows);
    void closeCursor(quint64 cursor);

    void close();
    bool isClosed() const;

private:
    using Work = std::function<void(Connection &)>;
    using Reject = std::function<void()>;
    // Queues work, or calls reject at once when the session is closed.
    void enqueue(Work work, Reject reject);
    void workerLoop();
    static std::exception_ptr closedError();
    // Worker only: when the first cursor must be read on, and the reading on of those due.
    std::optional<std::chrono::steady_clock::time_point> readOnBy();
    void readOnCursors();

    ConnectionSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<Work, Reject>> m_queue;
    bool m_closing = false;
    bool m_busy = false;                             // work is running on the worker
    std::shared_ptr<StatementInterrupter> m_running; // of the work running now, if interruptible
    // Worker only.
    std::map<quint64, std::unique_ptr<Query>> m_cursors;
    quint64 m_lastCursor = 0;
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
