/*
 * Opens a Qt SQL connection from a settings value, runs transactions on it and turns driver errors
 * into DacError. connect() picks the Qt driver, the helpers above the class build its database
 * name and options, and the connection is registered with Qt under one generated name that later
 * calls look up again. Two transaction modes share that connection: explicit ones, tracked by a
 * flag, and statement transactions, tracked by a user count. Calls that send something first claim
 * the line, so that an unread result is moved out of the way.
 */
#include "platform/dac/Connection.h"

#include "platform/dac/DacError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dac {

namespace {

QString nextConnectionName()
{
    // Qt keeps its connections in one registry for the whole process, and adding a name twice
    // replaces the earlier connection. The atomic counter keeps names distinct across threads; the
    // first is lumora-dac-1.
    static std::atomic<quint64> counter{0};
    return QStringLiteral("lumora-dac-%1").arg(++counter);
}

QString serverText(const QSqlError &error)
{
    // The server's own words come first and the driver's text is the fallback. Both can be empty,
    // so callers put their own wording around the result.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text;
}

// Our own option keys, read here and not passed to the driver.
bool isLayerOption(const QString &key)
{
    return key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("ConnectionString"), Qt::CaseInsensitive) == 0;
}

QString option(const ConnectionSettings &s, const QString &key)
{
    // The first match in the map's key order wins when two keys differ only in case. A missing key
    // and an empty value look the same to the caller.
    for (auto it = s.options.begin(); it != s.options.end(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

// The driver's connect options: our defaults first, so that the settings' own options override them.
QString connectOptions(const QString &driver, const ConnectionSettings &s)
{
    QMap<QString, QString> opts;
    const int timeout = s.connectTimeoutSeconds;
    if (driver == QLatin1String("QPSQL")) {
        if (timeout > 0)
            opts.insert(QStringLiteral("connect_timeout"), QString::number(timeout));
    } else if (driver == QLatin1String("QMYSQL")) {
        if (timeout > 0)
            opts.insert(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT"), QString::number(timeout));
    } else if (driver == QLatin1String("QIBASE")) {
        opts.insert(QStringLiteral("ISC_DPB_LC_CTYPE"), QStringLiteral("UTF8"));
    } else if (driver == QLatin1String("QODBC")) {
        if (timeout > 0)
            opts.insert(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT"), QString::number(timeout));
    }
    // An option replaces a default when its key is spelled exactly alike: with a timeout of 15 and
    // the option connect_timeout=5, the result is "connect_timeout=5".
    for (auto it = s.options.begin(); it != s.options.end(); ++it) {
        if (!isLayerOption(it.key()))
            opts.insert(it.key(), it.value());
    }
    QStringList parts;
    // An option with an empty value is written as the bare key, without an equals sign.
    for (auto it = opts.begin(); it != opts.end(); ++it)
        parts << (it.value().isEmpty() ? it.key() : it.key() + QLatin1Char('=') + it.value());
    return parts.join(QLatin1Char(';'));
}

QString odbcConnectionString(const ConnectionSettings &s)
{
    // The order of the cases matters: an explicit string wins over everything, then the provider
    // decides, then a named driver. For SQL Server with server db1, port 1433 and database sales
    // the result is "DRIVER={FreeTDS};SERVER=db1;PORT=1433;DATABASE=sales".
    const QString explicitString = option(s, QStringLiteral("ConnectionString"));
    if (!explicitString.isEmpty())
        return explicitString;
    const QString provider = s.providerName;
    QString driver = option(s, QStringLiteral("Driver"));
    if (provider.compare(QLatin1String("Access"), Qt::CaseInsensitive) == 0) {
        if (driver.isEmpty())
            driver = QStringLiteral("MDBTools");
        return QStringLiteral("DRIVER={%1};DBQ=%2").arg(driver, s.database);
    }
    if (provider.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) == 0 ||
        provider.compare(QLatin1String("ASE"), Qt::CaseInsensitive) == 0) {
        if (driver.isEmpty())
            driver = QStringLiteral("FreeTDS");
        QString text = QStringLiteral("DRIVER={%1};SERVER=%2").arg(driver, s.server);
        if (s.port > 0)
            text += QStringLiteral(";PORT=%1").arg(s.port);
        if (!s.database.isEmpty())
            text += QStringLiteral(";DATABASE=%1").arg(s.database);
        return text;
    }
    // Plain ODBC: the database is a data source name, or a driver with its own settings.
    if (!driver.isEmpty())
        return QStringLiteral("DRIVER={%1};DATABASE=%2").arg(driver, s.database);
    return s.database;
}

// Tries a TCP connection to host:port for at most timeoutSeconds. Returns an empty text when the
// server answers, else why not. The Firebird client has no connect timeout of its own to set.
QString probeTcp(const QString &host, int port, int timeoutSeconds)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int rc = getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found);
    if (rc != 0)
        return QString::fromUtf8(gai_strerror(rc));
    QString failure = QStringLiteral("no answer within %1 seconds").arg(timeoutSeconds);
    // All addresses of the host share this one deadline, which starts after the name lookup. If
    // the first address uses up all 15 seconds of a 15 second limit, the next one is polled with 0
    // ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (addrinfo *a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        // On a non-blocking socket, EINPROGRESS means that the attempt is still under way and has
        // to be waited for; other errors are final for this address.
        int err = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (err == EINPROGRESS) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd pfd{fd, POLLOUT, 0};
            // The clamp to 0 matters, because poll() takes a negative timeout as "wait without
            // limit".
            const int ready = ::poll(&pfd, 1, int(std::max<qint64>(left.count(), 0)));
            if (ready > 0) {
                // A socket becomes writable when the attempt fails as well as when it succeeds, so
                // the outcome has to be read from SO_ERROR.
                socklen_t len = sizeof(err);
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            } else {
                err = ETIMEDOUT;
            }
        }
        ::close(fd);
        if (err == 0) {
            freeaddrinfo(found);
            return {};
        }
        // A definite error such as a refusal tells more than a timeout, so it replaces the text
        // and a later timeout does not overwrite it.
        if (err != ETIMEDOUT)
            failure = QString::fromLocal8Bit(std::strerror(err));
    }
    freeaddrinfo(found);
    return failure;
}

void configure(QSqlDatabase &db, const QString &driver, const ConnectionSettings &settings)
{
    // With ODBC the server and port travel inside the connection string, so the separate host and
    // port fields stay unset. User, password and connect options are set the same way for every
    // driver.
    if (driver == QLatin1String("QODBC")) {
        db.setDatabaseName(odbcConnectionString(settings));
    } else {
        db.setDatabaseName(settings.database);
        if (!settings.server.isEmpty())
            db.setHostName(settings.server);
        if (settings.port > 0)
            db.setPort(settings.port);
    }
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    db.setConnectOptions(connectOptions(driver, settings));
}

// Ends a Firebird attachment from a second one: the server then rolls back its transactions.
void endFirebirdAttachment(const ConnectionSettings &settings, qint64 attachmentId)
{
    // Works on a best-effort basis: if the second connection cannot open, nothing is ended and the
    // caller is not told. It needs the password from the settings, since the Qt connection's copy
    // is cleared after opening.
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        configure(db, QStringLiteral("QIBASE"), settings);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(
                QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(attachmentId));
            query.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// Nothing is opened or registered with Qt here. The name stays the same for the object's life and
// is used again at each reconnect.
Connection::Connection(const ConnectionSettings &settings)
    : m_settings(settings), m_connectionName(nextConnectionName()), m_owner(QThread::currentThread())
{
}

Connection::~Connection()
{
    // Queries go before their connection; one that did not must not read from a closed line.
    if (QThread::currentThread() == m_owner)
        claimLine();
    m_beside.reset();
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            // The false argument keeps Qt from opening the connection just because it is looked
            // up. The handle must be gone before removeDatabase() runs.
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void Connection::setSettings(const ConnectionSettings &settings)
{
    checkThread();
    // Besides connect(), besideConnection() and dropFailedTransaction() read the settings and rely
    // on them describing the connection that is open now.
    if (isConnected())
        throw DacError(DacError::Kind::Usage,
                       QStringLiteral("cannot change the settings of an open connection"));
    m_settings = settings;
}

void Connection::checkThread() const
{
    if (QThread::currentThread() != m_owner)
        throw DacError(DacError::Kind::Usage,
                       QStringLiteral("a connection may only be used in the thread that created it"));
}

QString Connection::driverName() const
{
    return qtDriverForProvider(m_settings.providerName).value_or(QString());
}

QSqlDatabase Connection::database() const
{
    checkThread();
    // Before the first connect() the name is unknown to Qt and the caller gets an invalid
    // QSqlDatabase. Later the handle can be valid but closed.
    if (!QSqlDatabase::contains(m_connectionName))
        return {};
    return QSqlDatabase::database(m_connectionName, false);
}

bool Connection::isConnected() const
{
    checkThread();
    if (!QSqlDatabase::contains(m_connectionName))
        return false;
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

void Connection::connect()
{
    checkThread();
    if (isConnected())
        return;
    const auto driver = qtDriverForProvider(m_settings.providerName);
    if (!driver || !QSqlDatabase::isDriverAvailable(*driver)) {
        // The user's own choice names the problem best. MongoDB has an empty provider name, so
        // only the server kind allows the message "no driver for MongoDB on this system".
        QString kind = m_settings.serverKind;
        if (kind.isEmpty())
            kind = m_settings.providerName;
        if (kind.isEmpty())
            throw DacError(DacError::Kind::NoDriver,
                           QStringLiteral("no data-access provider is set for this connection"));
        throw DacError(DacError::Kind::NoDriver, QStringLiteral("no driver for %1 on this system").arg(kind));
    }

    // A local database has no server to probe, and a timeout of 0 leaves the waiting to the
    // driver. Port 0 is probed as 3050, the usual Firebird port.
    if (*driver == QLatin1String("QIBASE") && !m_settings.server.isEmpty() &&
        m_settings.connectTimeoutSeconds > 0) {
        const QString failure = probeTcp(m_settings.server, m_settings.port > 0 ? m_settings.port : 3050,
                                         m_settings.connectTimeoutSeconds);
        if (!failure.isEmpty())
            throw DacError(DacError::Kind::Connection,
                           QStringLiteral("cannot connect to %1: %2").arg(m_settings.toString(), failure),
                           failure);
    }

    // A fresh Qt connection each time, so that changed settings and driver take effect.
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
    // Transaction state belonged to the previous Qt connection. An attachment id of -1 tells
    // dropFailedTransaction() that there is no known attachment to end from outside.
    m_inTransaction = false;
    m_statementTransactionUsers = 0;
    m_attachmentId = -1;
    QSqlDatabase db = QSqlDatabase::addDatabase(*driver, m_connectionName);
    configure(db, *driver, m_settings);
    // After a failure the closed connection stays registered. isConnected() then reports false,
    // and the next connect() removes it and starts afresh.
    if (!db.open()) {
        const QSqlError error = db.lastError();
        const QString server = serverText(error);
        // The password was handed to the driver only; drop it from the Qt connection at once.
        db.setPassword(QString());
        throw DacError(DacError::Kind::Connection,
                       QStringLiteral("cannot connect to %1: %2").arg(m_settings.toString(), server), server,
                       error.nativeErrorCode());
    }
    db.setPassword(QString());
    if (*driver == QLatin1String("QMYSQL"))
        readServerWriteTimeout();
    if (*driver == QLatin1String("QIBASE")) {
        // If this query fails the connection is still usable; the id stays -1, and a failed commit
        // then skips the step that ends the attachment from outside.
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")) && query.next())
            m_attachmentId = query.value(0).toLongLong();
    }
}

void Connection::disconnect()
{
    checkThread();
    // The line is claimed first because the rollback and the close may have to talk to the server.
    // The beside connection goes even when this one was never registered.
    claimLine();
    m_beside.reset();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isOpen()) {
        // Either kind of transaction is rolled back. The result is not looked at, since the close
        // follows anyway.
        if (m_inTransaction || m_statementTransactionUsers > 0)
            db.rollback();
        db.close();
    }
    m_inTransaction = false;
    m_statementTransactionUsers = 0;
}

bool Connection::usesStatementTransactions() const
{
    return driverName() == QLatin1String("QIBASE");
}

// The first user starts the transaction and later ones join it. The connection must already be
// open, because this method does not connect by itself. The count rises after a successful start,
// so a failed one leaves it at 0.
void Connection::acquireStatementTransaction()
{
    checkThread();
    if (m_statementTransactionUsers == 0) {
        QSqlDatabase db = database();
        if (!db.transaction()) {
            const QString server = serverText(db.lastError());
            throw DacError(DacError::Kind::Statement, QStringLiteral("cannot start a transaction: ") + server,
                           server, db.lastError().nativeErrorCode());
        }
    }
    ++m_statementTransactionUsers;
}

void Connection::releaseStatementTransaction(bool commit)
{
    checkThread();
    // With two open queries the first release takes the count from 2 to 1 and returns, whatever
    // its commit flag; the second takes it to 0 and ends the transaction. A count already at 0
    // occurs when disconnect() or dropFailedTransaction() reset it while queries were open; their
    // late releases do nothing.
    if (m_statementTransactionUsers == 0 || --m_statementTransactionUsers > 0)
        return;
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    if (!commit) {
        db.rollback();
        return;
    }
    if (!db.commit()) {
        // The error is copied before dropFailedTransaction(), whose rollback can replace the
        // connection's last error.
        const QSqlError error = db.lastError();
        const QString server = serverText(error);
        dropFailedTransaction();
        throw DacError(DacError::Kind::Statement, server.isEmpty() ? QStringLiteral("commit failed") : server,
                       server, error.nativeErrorCode());
    }
}

// Called by commit() and releaseStatementTransaction() after the driver refused a commit. For
// drivers other than Firebird's the rollback is the whole job and the connection stays open.
void Connection::dropFailedTransaction()
{
    QSqlDatabase db = database();
    db.rollback();
    // The Firebird driver forgets a transaction whose commit failed while the server keeps it open,
    // holding its locks, and cannot detach an attachment with an open transaction. Only ending the
    // attachment from outside ends that transaction. The next statement connects again.
    if (driverName() == QLatin1String("QIBASE")) {
        if (m_attachmentId >= 0)
            endFirebirdAttachment(m_settings, m_attachmentId);
        // Closing comes after the attachment was ended from outside, as the client could not
        // detach before. Resetting the count lets queries that are still open release harmlessly.
        db.close();
        m_statementTransactionUsers = 0;
        m_attachmentId = -1;
    }
}

void Connection::holdLine(const void *holder, std::function<void()> setAside)
{
    // A previous holder is replaced without its setAside being called, so the line has to be
    // claimed before a new result takes it. The holder pointer serves as an identity and is not
    // dereferenced here.
    checkThread();
    m_lineHolder = holder;
    m_setAside = std::move(setAside);
}

void Connection::releaseLine(const void *holder)
{
    // A late release from an earlier holder is ignored; otherwise it would free the line under the
    // result that holds it now.
    if (m_lineHolder != holder)
        return;
    m_lineHolder = nullptr;
    m_setAside = nullptr;
}

void Connection::claimLine()
{
    checkThread();
    if (!m_lineHolder)
        return;
    // The callback is moved out and the state cleared before the call. A claimLine() from inside
    // it then returns at once, and a releaseLine() from inside it cannot destroy the function
    // while it runs.
    std::function<void()> setAside = std::move(m_setAside);
    m_lineHolder = nullptr;
    m_setAside = nullptr;
    setAside();
}

Connection *Connection::besideConnection()
{
    checkThread();
    if (!m_beside) {
        // The new connection is stored once it has opened. After a failure nothing is kept, so the
        // next call tries again and may wait for the connect timeout again. The returned pointer
        // stays owned by this object.
        auto beside = std::make_unique<Connection>(m_settings);
        try {
            beside->connect();
        } catch (const DacError &) {
            return nullptr;
        }
        m_beside = std::move(beside);
    }
    return m_beside.get();
}

void Connection::readServerWriteTimeout()
{
    checkThread();
    claimLine();
    // Set to 0 first, so that a failed query leaves "unknown" rather than an outdated value.
    m_serverWriteTimeout = 0;
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("SELECT @@net_write_timeout")) && query.next())
        m_serverWriteTimeout = query.value(0).toInt();
}

void Connection::beginTransaction()
{
    checkThread();
    claimLine();
    if (m_inTransaction)
        throw DacError(DacError::Kind::Usage, QStringLiteral("a transaction is already open"));
    // Open queries may share a running statement transaction on this same Qt connection, so an
    // explicit one has to wait until their count is back at 0.
    if (m_statementTransactionUsers > 0)
        throw DacError(
            DacError::Kind::Usage,
            QStringLiteral("close the open queries of this connection before starting a transaction"));
    // Does nothing on an open connection and reopens one that a failed commit closed. It also
    // clears m_inTransaction, so the flag must be set after it.
    connect();
    QSqlDatabase db = database();
    if (!db.transaction()) {
        const QString server = serverText(db.lastError());
        throw DacError(DacError::Kind::Statement, QStringLiteral("cannot start a transaction: ") + server,
                       server, db.lastError().nativeErrorCode());
    }
    m_inTransaction = true;
}

void Connection::commit()
{
    checkThread();
    claimLine();
    if (!m_inTransaction)
        throw DacError(DacError::Kind::Usage, QStringLiteral("no transaction is open"));
    QSqlDatabase db = database();
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        const QString server = serverText(error);
        // A failed commit also ends the explicit transaction for the caller: a rollback()
        // afterwards throws the "no transaction is open" error.
        m_inTransaction = false;
        dropFailedTransaction();
        throw DacError(DacError::Kind::Statement, QStringLiteral("commit failed: ") + server, server,
                       error.nativeErrorCode());
    }
    m_inTransaction = false;
}

void Connection::rollback()
{
    checkThread();
    claimLine();
    if (!m_inTransaction)
        throw DacError(DacError::Kind::Usage, QStringLiteral("no transaction is open"));
    QSqlDatabase db = database();
    // Cleared before the attempt, so that even a failed rollback leaves the object ready for
    // another beginTransaction().
    m_inTransaction = false;
    if (!db.rollback()) {
        const QString server = serverText(db.lastError());
        throw DacError(DacError::Kind::Statement, QStringLiteral("rollback failed: ") + server, server,
                       db.lastError().nativeErrorCode());
    }
}

} // namespace dac
