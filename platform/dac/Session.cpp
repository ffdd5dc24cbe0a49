#include "platform/dac/Session.h"

#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/Query.h"

namespace dac {

Session::Session(const ConnectionSettings &settings) : m_settings(settings)
{
    m_worker = std::thread([this] { workerLoop(); });
}

Session::~Session()
{
    close();
}

std::exception_ptr Session::closedError()
{
    return std::make_exception_ptr(
        DacError(DacError::Kind::Closed, QStringLiteral("the session was closed before the statement ran")));
}

void Session::enqueue(Work work, Reject reject)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_closing) {
            m_queue.emplace_back(std::move(work), std::move(reject));
            m_wake.notify_one();
            return;
        }
    }
    reject();
}

void Session::workerLoop()
{
    // The connection is made, used and destroyed on this thread only.
    Connection connection(m_settings);
    for (;;) {
        std::pair<Work, Reject> item;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            if (m_closing)
                break;
            item = std::move(m_queue.front());
            m_queue.pop_front();
        }
        item.first(connection);
    }
    try {
        connection.disconnect();
    } catch (...) {
        // Nothing is waiting for the disconnect's outcome; the connection is dropped either way.
    }
}

void Session::connect()
{
    call([](Connection &connection) { connection.connect(); }).get();
}

std::future<StatementResult> Session::submit(const QString &sql, const QVariantMap &params)
{
    return call([sql, params](Connection &connection) {
        Query query(connection);
        query.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query.setParam(it.key(), it.value());
        query.open();
        StatementResult result;
        if (!query.isSelect()) {
            result.rowsAffected = query.rowsAffected();
            return result;
        }
        do {
            result.resultSets << MemoryTable::copyFrom(query);
        } while (query.nextResultSet());
        return result;
    });
}

StatementResult Session::run(const QString &sql, const QVariantMap &params)
{
    return submit(sql, params).get();
}

void Session::close()
{
    std::deque<std::pair<Work, Reject>> rejected;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        rejected.swap(m_queue);
        m_wake.notify_all();
    }
    // Callers of queued work learn that it never ran; the running item completes its own future.
    for (auto &item : rejected)
        item.second();
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

bool Session::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closing;
}

} // namespace dac
