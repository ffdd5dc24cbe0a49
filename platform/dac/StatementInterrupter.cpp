/*
 * Keeps, by driver name, what is needed to stop a statement from another thread: a SQLite handle,
 * a PostgreSQL cancel object, a Firebird attachment handle, or a MySQL thread number with
 * connection settings. Whatever could not be obtained stays at its empty value, which
 * canInterrupt() and interrupt() take as out of reach. Client library functions are looked up by
 * name when needed. One mutex spans interrupt() and detach(), so a handle is not given up while an
 * interrupt is using it.
 */
#include "platform/dac/StatementInterrupter.h"

#include "platform/dac/Connection.h"
#include "platform/dac/ConnectionSettings.h"
#include "platform/dac/DriverHandles.h"
#include "platform/dac/Query.h"

#include <QLoggingCategory>
#include <QSqlDriver>
#include <cstdint>

namespace dac {

namespace {

Q_LOGGING_CATEGORY(lcInterrupt, "lumora.dac.interrupt")

} // namespace

StatementInterrupter::StatementInterrupter(Connection &connection)
{
    const QString driver = connection.driverName();
    if (driver == QLatin1String("QSQLITE")) {
        m_sqlite = driverHandle(connection);
    } else if (driver == QLatin1String("QPSQL")) {
        using GetCancel = void *(*)(void *);
        // The cancel object is made here, on the connection's thread, so that interrupt() need not
        // touch the connection later. It is owned and goes back through PQfreeCancel in detach().
        if (auto getCancel = reinterpret_cast<GetCancel>(loadedSymbol("libpq.so.5", "PQgetCancel"))) {
            if (void *pg = driverHandle(connection))
                m_pgCancel = getCancel(pg);
        }
    } else if (driver == QLatin1String("QIBASE")) {
        // The driver hands out its attachment handle by value; the client library cancels the
        // attachment's running operation from any thread.
        QSqlDriver *sqlDriver = connection.database().driver();
        const QVariant handle = sqlDriver ? sqlDriver->handle() : QVariant();
        // The size is checked before the value is read as an unsigned int; a handle of another
        // size is not used.
        if (handle.isValid() && handle.metaType().sizeOf() == int(sizeof m_firebird))
            m_firebird = *static_cast<const unsigned int *>(handle.constData());
        else
            qCInfo(lcInterrupt) << "statement cannot be interrupted: no Firebird attachment handle";
    } else if (driver == QLatin1String("QMYSQL")) {
        // The client library knows the server's thread number without a round trip.
        using ThreadIdFn = unsigned long (*)(void *);
        auto threadId = reinterpret_cast<ThreadIdFn>(loadedSymbol("libmariadb.so.3", "mysql_thread_id"));
        void *mysql = driverHandle(connection);
        try {
            // Without the library function or the handle, the server is asked instead, at the cost
            // of a query. If that throws, the number stays -1 and the settings stay null.
            if (threadId && mysql) {
                m_mysqlThreadId = static_cast<long long>(threadId(mysql));
            } else {
                Query query(connection);
                query.setSql(QStringLiteral("select connection_id()"));
                query.open();
                if (query.next())
                    m_mysqlThreadId = query.value(0).toLongLong();
            }
            m_settings = std::make_unique<ConnectionSettings>(connection.settings());
        } catch (const std::exception &e) {
            qCInfo(lcInterrupt) << "statement cannot be interrupted:" << e.what();
        }
    }
}

StatementInterrupter::~StatementInterrupter()
{
    detach();
}

// Tells only that a target is held. interrupt() can still answer false when a library function is
// not found or the request fails.
bool StatementInterrupter::canInterrupt() const
{
    std::lock_guard lock(m_mutex);
    return m_sqlite != nullptr || m_pgCancel != nullptr || m_firebird != 0 ||
           (m_mysqlThreadId >= 0 && m_settings);
}

bool StatementInterrupter::interrupt()
{
    // Held for the whole request, including the second connection for MySQL, so detach() on the
    // connection's thread waits until it is over.
    std::lock_guard lock(m_mutex);
    if (m_sqlite != nullptr) {
        using InterruptFn = void (*)(void *);
        if (auto stop = reinterpret_cast<InterruptFn>(loadedSymbol("libsqlite3.so.0", "sqlite3_interrupt"))) {
            stop(m_sqlite);
            // sqlite3_interrupt returns nothing, so true means only that the call was made.
            return true;
        }
    }
    if (m_pgCancel != nullptr) {
        using CancelFn = int (*)(void *, char *, int);
        if (auto cancel = reinterpret_cast<CancelFn>(loadedSymbol("libpq.so.5", "PQcancel"))) {
            char message[256] = {};
            return cancel(m_pgCancel, message, int(sizeof message)) == 1;
        }
    }
    if (m_firebird != 0) {
        using StatusWord = intptr_t; // ISC_STATUS
        using CancelFn = StatusWord (*)(StatusWord *, unsigned int *, unsigned short);
        if (auto cancel =
                reinterpret_cast<CancelFn>(loadedSymbol("libfbclient.so.2", "fb_cancel_operation"))) {
            StatusWord status[20] = {};
            // The function takes the handle by pointer; a local copy keeps the member out of its
            // reach.
            unsigned int handle = m_firebird;
            const unsigned short raise = 3; // fb_cancel_raise
            return cancel(status, &handle, raise) == 0;
        }
    }
    if (m_mysqlThreadId >= 0 && m_settings) {
        try {
            // The killer connects on the calling thread; it must not wait long for a server that
            // does not answer.
            ConnectionSettings settings = *m_settings;
            // Zero, negative and longer timeouts become 3 seconds: 10 becomes 3, while 2 stays 2.
            if (settings.connectTimeoutSeconds <= 0 || settings.connectTimeoutSeconds > 3)
                settings.connectTimeoutSeconds = 3;
            Connection killer(settings);
            killer.connect();
            Query query(killer);
            // KILL QUERY ends the statement but leaves the target's connection open. It needs a
            // connection of its own, as the target's is busy with that statement.
            query.setSql(QStringLiteral("KILL QUERY %1").arg(m_mysqlThreadId));
            query.execute();
            return true;
        } catch (const std::exception &e) {
            // A failed connect or kill ends as false, so the caller of interrupt() does not see
            // the exception.
            qCInfo(lcInterrupt) << "interrupt failed:" << e.what();
        }
    }
    return false;
}

// May run more than once, as the destructor calls it too: a second call finds every field empty.
// Only the cancel object is freed, since the SQLite handle is borrowed from the connection.
void StatementInterrupter::detach()
{
    std::lock_guard lock(m_mutex);
    m_sqlite = nullptr;
    if (m_pgCancel != nullptr) {
        using FreeFn = void (*)(void *);
        if (auto release = reinterpret_cast<FreeFn>(loadedSymbol("libpq.so.5", "PQfreeCancel")))
            release(m_pgCancel);
        m_pgCancel = nullptr;
    }
    m_mysqlThreadId = -1;
    m_firebird = 0;
    m_settings.reset();
}

} // namespace dac
