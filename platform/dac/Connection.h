#pragma once

#include "platform/dac/ConnectionSettings.h"

#include <QSqlDatabase>
#include <QThread>
#include <functional>
#include <memory>

namespace dac {

// An open (or openable) database connection, bound to the thread that created it: every operation
// checks the calling thread and throws DacError(Usage) from any other thread, because a Qt SQL
// connection may only be used in the thread that opened it. To work on another thread, copy the
// settings and open a new Connection there (or use a Session).
//
// New connections work in autocommit mode: every statement outside beginTransaction()/commit()
// is its own transaction, so a failed statement does not affect the next one.
// Queries made on a connection must be destroyed before it.
class Connection
{
public:
    explicit Connection(const ConnectionSettings &settings);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const ConnectionSettings &settings() const { return m_settings; }
    // Changes the settings; takes effect at the next connect(). Throws DacError(Usage) while connected.
    void setSettings(const ConnectionSettings &settings);

    // Opens the connection. Throws DacError(NoDriver) when the provider has no driver here, and
    // DacError(Connection) with the server's message when the server refuses. Connecting an open
    // connection does nothing.
    void connect();
    // Closes the connection (rolling back an open transaction). Does nothing when closed.
    void disconnect();
    bool isConnected() const;

    // Explicit transactions. beginTransaction throws when one is already open; commit and rollback
    // throw when none is.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // The underlying Qt connection, for code that needs QtSql directly (same thread rule).
    QSqlDatabase database() const;
    // The Qt driver name ("QPSQL", ...), empty when the provider has none.
    QString driverName() const;

    // Statement transactions, for drivers that lose the error of their own automatic commit (the
    // Firebird driver does): outside an explicit transaction every statement runs in a transaction
    // of ours, shared by the queries open at the same time and committed when the last one is done.
    // Query calls these; usesStatementTransactions() says whether it must.
    bool usesStatementTransactions() const;
    void acquireStatementTransaction();
    // commit false rolls back when this is the last user. Throws DacError(Statement) with the
    // server's message when the commit fails; on Firebird the connection is then closed (the only
    // way to end the failed transaction) and the next statement connects again.
    void releaseStatementTransaction(bool commit);

    // How many statements queries have sent on this connection: a query compares it to tell
    // whether another one ran since its own.
    quint64 statementCount() const { return m_statementCount; }
    void countStatement() { ++m_statementCount; }

    // A result still arriving from the server can hold the connection's line (MariaDB's unbuffered
    // reads): nothing else may be sent on it until that result is read or set aside. The holder gives
    // setAside, which reads the rest out of the way and releases the line; claimLine() calls it before
    // any other statement goes out (queries, transactions, disconnecting).
    void holdLine(const void *holder, std::function<void()> setAside);
    // Called by the holder once its result no longer holds the line.
    void releaseLine(const void *holder);
    void claimLine();
    bool lineHeld() const { return m_lineHolder != nullptr; }
    // MariaDB and MySQL: a second connection of the same settings, for statements that read the same
    // on any connection of the user (catalog listings) while a result holds this one's line; made when
    // first asked for and kept until this one disconnects. Null when it cannot connect.
    Connection *besideConnection();

    // Queries open on the connection that Qt's driver reads: its MySQL driver still talks on the line
    // when they end (further results, closing a prepared statement), so no result may be left on the
    // line meanwhile.
    void driverQueryOpened() { ++m_driverQueries; }
    void driverQueryClosed() { --m_driverQueries; }
    int openDriverQueries() const { return m_driverQueries; }

    // MariaDB and MySQL: how long the server waits for the client to take rows it sends before it
    // drops the connection (net_write_timeout, read when the connection opens); 0 when unknown.
    int serverWriteTimeoutSeconds() const { return m_serverWriteTimeout; }
    // Reads it again, after the session has changed it.
    void readServerWriteTimeout();

    // Throws DacError(Usage) when called from a thread other than the owner's.
    void checkThread() const;
    QThread *ownerThread() const { return m_owner; }

private:
    // Ends a transaction whose commit failed, so that it holds no locks on the server.
    void dropFailedTransaction();

    ConnectionSettings m_settings;
    QString m_connectionName;
    QThread *m_owner;
    bool m_inTransaction = false;
    int m_statementTransactionUsers = 0;
    qint64 m_attachmentId = -1; // Firebird: the server's number for this connection
    quint64 m_statementCount = 0;
    const void *m_lineHolder = nullptr;
    std::function<void()> m_setAside;
    int m_serverWriteTimeout = 0;
    int m_driverQueries = 0;
    std::unique_ptr<Connection> m_beside;
};

} // namespace dac
