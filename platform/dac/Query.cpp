#include "platform/dac/Query.h"

#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/MySqlStream.h"
#include "platform/dac/PgServerCursor.h"
#include "platform/dac/SqlParameters.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>

namespace dac {

namespace {

QString serverText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text;
}

// Whether the connection's character set is UTF-8 (the layer's default for Firebird).
bool firebirdNamesInUtf8(const Connection &connection)
{
    const QMap<QString, QString> &options = connection.settings().options;
    for (auto it = options.begin(); it != options.end(); ++it) {
        if (it.key().compare(QLatin1String("ISC_DPB_LC_CTYPE"), Qt::CaseInsensitive) == 0) {
            const QString set = it.value().trimmed();
            return set.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0 ||
                   set.compare(QLatin1String("UNICODE_FSS"), Qt::CaseInsensitive) == 0;
        }
    }
    return true;
}

// Qt's Firebird driver hands column names over decoded as Latin-1; their bytes are in the
// connection's character set. A name whose bytes are not UTF-8 is left as it came.
QString decodeFirebirdName(const QString &name)
{
    for (QChar c : name) {
        if (c.unicode() > 0xFF)
            return name;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(name.toLatin1());
    return decoder.hasError() ? name : decoded;
}

// Qt's PostgreSQL driver says so when another statement on the connection, its own table lookup
// among them, has dropped what was still pending of a result. The text is in the program's language
// once Qt's translations are installed.
bool isResultsLost(const QSqlError &error)
{
    static const char *const english =
        "Query results lost - probably discarded on executing another SQL query.";
    const QString text = error.driverText();
    return text.contains(QLatin1String("Query results lost")) ||
           text.contains(QCoreApplication::translate("QPSQLResult", english));
}

} // namespace

Query::Query(Connection &connection) : m_connection(connection) {}

Query::~Query()
{
    try {
        close();
    } catch (const DacError &) {
        // A reading query's commit has nothing to lose; its error has no one to go to here.
    }
}

void Query::releaseTransaction(bool commit)
{
    if (!m_holdsTransaction)
        return;
    m_holdsTransaction = false;
    m_connection.releaseStatementTransaction(commit);
}

void Query::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    const bool mysql = m_connection.driverName() == QLatin1String("QMYSQL");
    SqlParameters params = SqlParameters::parse(sql, mysql);
    m_positionalSql = std::move(params.positionalSql);
    m_occurrences = std::move(params.occurrences);
    m_names = std::move(params.names);
    QMap<QString, QVariant> kept;
    for (const QString &name : std::as_const(m_names)) {
        const QString key = name.toUpper();
        kept.insert(key, m_values.value(key));
    }
    m_values = std::move(kept);
}

QStringList Query::paramNames() const
{
    return m_names;
}

bool Query::hasParam(const QString &name) const
{
    return m_values.contains(name.toUpper());
}

void Query::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    auto it = m_values.find(key);
    if (it == m_values.end())
        throw DacError(DacError::Kind::Usage,
                       QStringLiteral("the statement has no parameter named %1").arg(name));
    *it = value;
}

QVariant Query::param(const QString &name) const
{
    return m_values.value(name.toUpper());
}

void Query::clearParams()
{
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        *it = QVariant();
}

void Query::throwStatementError(const QString &what) const
{
    const QSqlError error = m_query ? m_query->lastError() : QSqlError();
    QString server = serverText(error);
    const QString message = server.isEmpty() ? what : server;
    throw DacError(DacError::Kind::Statement, message, server, error.nativeErrorCode());
}

void Query::run()
{
    m_connection.checkThread();
    close();
    if (m_sql.trimmed().isEmpty())
        throw DacError(DacError::Kind::Usage, QStringLiteral("the statement is empty"));
    m_connection.connect();
    // A result of another query still on the line goes aside first.
    m_connection.claimLine();
    if (m_connection.usesStatementTransactions() && !m_connection.inTransaction()) {
        m_connection.acquireStatementTransaction();
        m_holdsTransaction = true;
    }
    try {
        runStatement();
    } catch (...) {
        dropDriverQuery();
        m_myStream.reset();
        releaseTransaction(false);
        throw;
    }
    // A statement without rows is done: commit it now, so that its commit error reaches the caller.
    if (!isSelect()) {
        releaseTransaction(true);
        // How long MariaDB waits for rows to be taken, should the statement have changed it.
        if (m_connection.driverName() == QLatin1String("QMYSQL") && !m_connection.lineHeld() &&
            m_sql.contains(QLatin1String("net_write_timeout"), Qt::CaseInsensitive))
            m_connection.readServerWriteTimeout();
    }
}

QVariantList Query::occurrenceValues() const
{
    QVariantList values;
    for (const QString &name : std::as_const(m_occurrences))
        values << m_values.value(name.toUpper());
    return values;
}

void Query::runStatement()
{
    // A PostgreSQL result read while other statements run goes through a server-side cursor, a page
    // at a time; a text that cannot stand in one runs as it is below.
    if (m_interleaved && m_connection.driverName() == QLatin1String("QPSQL")) {
        m_pgCursor = PgServerCursor::declare(m_connection, m_sql, occurrenceValues(), PgPageRows);
        if (m_pgCursor) {
            m_query = m_pgCursor->fetch();
            readResultShape();
            return;
        }
    }
    // A MariaDB result read while other statements run comes off the line as it is asked for.
    if (m_interleaved && m_connection.driverName() == QLatin1String("QMYSQL")) {
        m_myStream = MySqlStream::start(m_connection, m_sql, m_positionalSql, occurrenceValues());
        if (m_myStream) {
            readResultShape(m_myStream->record(), m_myStream->isSelect(), m_myStream->rowsAffected());
            return;
        }
    }
    m_query = std::make_unique<QSqlQuery>(m_connection.database());
    m_connection.driverQueryOpened();
    m_holdsDriverQuery = true;
    m_query->setForwardOnly(!(m_interleaved && m_connection.driverName() == QLatin1String("QPSQL")));
    m_connection.countStatement();
    m_statementNumber = m_connection.statementCount();
    bool ok;
    if (m_occurrences.isEmpty()) {
        // Without parameters the text goes to the server as it is: Qt does not look for markers.
        ok = m_query->exec(m_sql);
    } else {
        if (!m_query->prepare(m_positionalSql))
            throwStatementError(QStringLiteral("the statement could not be prepared"));
        for (const QVariant &value : occurrenceValues())
            m_query->addBindValue(value);
        ok = m_query->exec();
    }
    if (!ok)
        throwStatementError(QStringLiteral("the statement failed"));
    readResultShape();
}

void Query::readResultShape()
{
    const bool select = m_query->isSelect();
    readResultShape(select ? m_query->record() : QSqlRecord(), select,
                    select ? -1 : m_query->numRowsAffected());
}

void Query::readResultShape(const QSqlRecord &record, bool select, qint64 rowsAffected)
{
    m_fields.clear();
    if (select) {
        // MySQL and Firebird give character lengths in bytes of the connection's character set,
        // which this layer sets to a 4-byte UTF-8.
        const QString driver = m_connection.driverName();
        const int bytesPerChar =
            driver == QLatin1String("QMYSQL") || driver == QLatin1String("QIBASE") ? 4 : 1;
        m_fields.reserve(record.count());
        const bool firebirdUtf8 = driver == QLatin1String("QIBASE") && firebirdNamesInUtf8(m_connection);
        for (int i = 0; i < record.count(); ++i) {
            FieldDefinition def = FieldDefinition::fromSqlField(record.field(i), bytesPerChar);
            if (firebirdUtf8)
                def.name = decodeFirebirdName(def.name);
            // MySQL gives a DECIMAL's display width: its digits plus sign and decimal point.
            if (driver == QLatin1String("QMYSQL") && def.type == FieldType::Decimal && def.precision > 0)
                def.precision -= def.scale > 0 ? 2 : 1;
            m_fields << def;
        }
        m_eof = false;
        m_rowsAffected = -1;
    } else {
        m_eof = true;
        m_rowsAffected = rowsAffected;
    }
}

void Query::open()
{
    run();
}

qint64 Query::execute()
{
    run();
    return m_rowsAffected;
}

bool Query::nextResultSet()
{
    m_connection.checkThread();
    if (m_myStream) {
        try {
            if (m_myStream->nextResultSet()) {
                readResultShape(m_myStream->record(), true, -1);
                return true;
            }
        } catch (...) {
            m_fields.clear();
            m_eof = true;
            throw;
        }
        m_fields.clear();
        m_eof = true;
        return false;
    }
    // A cursor read to its end has let its page go already.
    if (!m_query) {
        m_fields.clear();
        return false;
    }
    // A cursor holds one statement's rows.
    if (m_pgCursor) {
        m_fields.clear();
        m_eof = true;
        closePgCursor();
        return false;
    }
    // Result sets without rows (a procedure's status, an UPDATE between SELECTs) are passed over.
    while (m_query->nextResult()) {
        readResultShape();
        if (m_query->isSelect())
            return true;
    }
    const QSqlError error = m_query->lastError();
    m_fields.clear();
    m_eof = true;
    // The PostgreSQL driver keeps a batch's further results on the connection and drops them when
    // another statement runs there: an interleaved query's batch then ends with the rows it gave.
    if (m_interleaved && m_connection.statementCount() != m_statementNumber &&
        m_connection.driverName() == QLatin1String("QPSQL")) {
        qWarning("dac: the further results of a batch were dropped by a statement run between its rows");
        return false;
    }
    // The driver itself looks up the table of each column the first time it describes a scrollable
    // result, on the same connection: that drops what was still pending there, and the end of every
    // first SELECT from a table would read as an error.
    if (m_interleaved && m_connection.driverName() == QLatin1String("QPSQL") && isResultsLost(error)) {
        qWarning("dac: the further results of a batch were dropped by the driver's own table lookup");
        return false;
    }
    if (error.isValid() && error.type() != QSqlError::NoError) {
        // The next statement of the batch failed: its error belongs to the caller.
        const QString server = serverText(error);
        if (!server.isEmpty() && error.type() != QSqlError::UnknownError)
            throw DacError(DacError::Kind::Statement, server, server, error.nativeErrorCode());
    }
    return false;
}

void Query::closePgCursor()
{
    // The page's result goes first: the cursor's CLOSE and COMMIT run on the connection after it.
    m_query.reset();
    std::unique_ptr<PgServerCursor> cursor = std::move(m_pgCursor);
    cursor->close();
}

void Query::close()
{
    if (m_myStream) {
        std::unique_ptr<MySqlStream> stream = std::move(m_myStream);
        stream->close();
    }
    if (m_pgCursor) {
        m_fields.clear();
        m_eof = true;
        m_rowsAffected = -1;
        closePgCursor();
        return;
    }
    dropDriverQuery();
    m_fields.clear();
    m_eof = true;
    m_rowsAffected = -1;
    releaseTransaction(true);
}

void Query::dropDriverQuery()
{
    m_query.reset();
    if (m_holdsDriverQuery)
        m_connection.driverQueryClosed();
    m_holdsDriverQuery = false;
}

bool Query::isActive() const
{
    return m_myStream || (m_query && m_query->isActive());
}

bool Query::isSelect() const
{
    if (m_myStream)
        return m_myStream->isSelect();
    return m_query && m_query->isActive() && m_query->isSelect();
}

std::optional<std::chrono::steady_clock::time_point> Query::readOnBy()
{
    return m_myStream ? m_myStream->readOnBy() : std::nullopt;
}

void Query::readOn(std::chrono::milliseconds budget)
{
    if (m_myStream)
        m_myStream->readOn(budget);
}

bool Query::next()
{
    if (m_myStream && !m_eof) {
        try {
            if (m_myStream->next())
                return true;
        } catch (...) {
            m_eof = true;
            throw;
        }
        m_eof = true;
        return false;
    }
    if (!m_query || m_eof)
        return false;
    // The cursor's next page once this one is read.
    while (m_pgCursor && !m_query->next()) {
        if (m_pgCursor->atEnd()) {
            m_eof = true;
            closePgCursor();
            return false;
        }
        m_query = m_pgCursor->fetch();
    }
    if (m_pgCursor)
        return true;
    if (!m_query->next()) {
        m_eof = true;
        const QSqlError error = m_query->lastError();
        if (error.type() != QSqlError::NoError) {
            releaseTransaction(false);
            throwStatementError(QStringLiteral("reading the next row failed"));
        }
        // All rows are read: a transaction held for them would only block other work.
        if (m_holdsTransaction) {
            m_query->finish();
            releaseTransaction(true);
        }
        return false;
    }
    return true;
}

int Query::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Query::value(int index) const
{
    if ((!m_query && !m_myStream) || index < 0 || index >= m_fields.size())
        throw DacError(DacError::Kind::Usage,
                       QStringLiteral("no field number %1 in the current row").arg(index));
    return m_myStream ? m_myStream->value(index) : m_query->value(index);
}

QVariant Query::value(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DacError(DacError::Kind::Usage, QStringLiteral("no field named %1").arg(name));
    return value(index);
}

} // namespace dac
