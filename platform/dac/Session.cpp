#include "platform/dac/Session.h"

#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/Query.h"
#include "platform/dac/StatementInterrupter.h"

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
            const auto ready = [this] { return m_closing || !m_queue.empty(); };
            if (const auto due = readOnBy())
                m_wake.wait_until(lock, *due, ready);
            else
                m_wake.wait(lock, ready);
            if (m_closing)
                break;
            if (m_queue.empty()) {
                // Nothing was asked for, and a cursor's rows must be read on before the server gives up
                // on them; a little at a time, so that work asked for meanwhile comes first.
                item.first = [this](Connection &) { readOnCursors(); };
            } else {
                item = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_busy = true;
        }
        // An interrupter needs the open connection's handle; work that connects by itself
        // cannot be interrupted while it does.
        std::shared_ptr<StatementInterrupter> interrupter;
        try {
            if (connection.isConnected())
                interrupter = std::make_shared<StatementInterrupter>(connection);
        } catch (...) {
            interrupter.reset();
        }
        {
            std::lock_guard lock(m_mutex);
            m_running = interrupter;
        }
        item.first(connection);
        {
            std::lock_guard lock(m_mutex);
            m_running.reset();
            m_busy = false;
        }
        // Waits for an interrupt in progress, so none reaches a statement of later work.
        if (interrupter)
            interrupter->detach();
    }
    // Queries go before their connection.
    m_cursors.clear();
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

InterruptResult Session::interrupt()
{
    std::shared_ptr<StatementInterrupter> running;
    bool busy;
    {
        std::lock_guard lock(m_mutex);
        running = m_running;
        busy = m_busy;
    }
    // Work on a connection that was not open when it began runs no statement of the caller's yet
    // (it connects, or has just done so).
    if (!busy || !running)
        return InterruptResult::NothingRunning;
    if (!running->canInterrupt())
        return InterruptResult::NotSupported;
    return running->interrupt() ? InterruptResult::Interrupted : InterruptResult::NotSupported;
}

RowPage RowPage::read(Query &query, int maxRows)
{
    RowPage page;
    const int count = query.fieldCount();
    page.atEnd = false;
    try {
        while (page.rows.size() < maxRows) {
            if (!query.next()) {
                page.atEnd = true;
                break;
            }
            QVariantList row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row << query.value(i);
            page.rows << std::move(row);
        }
        if (page.atEnd) {
            while (query.nextResultSet())
                page.laterResultSets << MemoryTable::copyFrom(query);
        }
    } catch (const DacError &e) {
        page.error = e;
        page.atEnd = true;
    }
    if (page.atEnd) {
        try {
            query.close();
        } catch (const DacError &e) {
            if (!page.error)
                page.error = e;
        }
    }
    return page;
}

std::optional<std::chrono::steady_clock::time_point> Session::readOnBy()
{
    std::optional<std::chrono::steady_clock::time_point> first;
    for (const auto &[id, query] : m_cursors) {
        const auto due = query->readOnBy();
        if (due && (!first || *due < *first))
            first = due;
    }
    return first;
}

void Session::readOnCursors()
{
    const auto now = std::chrono::steady_clock::now();
    for (const auto &[id, query] : m_cursors) {
        const auto due = query->readOnBy();
        if (due && *due <= now)
            query->readOn(std::chrono::milliseconds(100));
    }
}

quint64 Session::keepCursor(std::unique_ptr<Query> query)
{
    const quint64 id = ++m_lastCursor;
    m_cursors.emplace(id, std::move(query));
    return id;
}

RowPage Session::readCursor(quint64 cursor, int maxRows)
{
    auto it = m_cursors.find(cursor);
    if (it == m_cursors.end())
        return {};
    try {
        RowPage page = RowPage::read(*it->second, maxRows);
        if (page.atEnd)
            m_cursors.erase(it);
        return page;
    } catch (...) {
        m_cursors.erase(it);
        throw;
    }
}

void Session::dropCursor(quint64 cursor)
{
    m_cursors.erase(cursor);
}

std::future<RowPage> Session::fetch(quint64 cursor, int maxRows)
{
    return call([this, cursor, maxRows](Connection &) { return readCursor(cursor, maxRows); });
}

void Session::closeCursor(quint64 cursor)
{
    call([this, cursor](Connection &) { dropCursor(cursor); });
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
