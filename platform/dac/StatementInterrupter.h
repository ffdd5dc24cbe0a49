#pragma once

#include <memory>
#include <mutex>

namespace dac {

class Connection;
struct ConnectionSettings;

// Breaks off a statement running on a connection of another thread without touching that
// connection: SQLite's interrupt, PostgreSQL's cancel request, Firebird's fb_cancel_operation, and
// MariaDB's KILL QUERY from a second connection. Other servers cannot be interrupted: interrupt()
// then answers false and the statement runs to its end.
class StatementInterrupter
{
public:
    // On the connection's own thread, while it is open.
    explicit StatementInterrupter(Connection &connection);
    ~StatementInterrupter();
    StatementInterrupter(const StatementInterrupter &) = delete;
    StatementInterrupter &operator=(const StatementInterrupter &) = delete;

    // Whether interrupt() can reach the server at all.
    bool canInterrupt() const;
    // From any thread; true when the server was asked to stop.
    bool interrupt();
    // On the connection's thread, before it closes or reconnects: later interrupts do nothing.
    void detach();

private:
    mutable std::mutex m_mutex;
    void *m_sqlite = nullptr;   // sqlite3*
    void *m_pgCancel = nullptr; // PGcancel*
    long long m_mysqlThreadId = -1;
    unsigned int m_firebird = 0; // isc_db_handle of a 64-bit client
    std::unique_ptr<ConnectionSettings> m_settings;
};

} // namespace dac
