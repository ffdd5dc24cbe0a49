#include "platform/dac/PgServerCursor.h"

#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/DriverHandles.h"
#include "platform/dac/SqlParameters.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <vector>

namespace dac {

namespace {

// libpq's transaction states.
constexpr int TransactionIdle = 0;

// Whether the text opens as a query: its first word after blanks and comments.
bool opensAsQuery(const QString &sql)
{
    static const QRegularExpression first(
        QStringLiteral("^(?:\\s+|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*(?:\\(|(?:select|with|values|table)\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return first.match(sql).hasMatch();
}

QString serverMessage(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

} // namespace

PgServerCursor::PgServerCursor(Connection &connection, QString name, int pageRows)
    : m_connection(connection), m_name(std::move(name)), m_pageRows(pageRows)
{
}

PgServerCursor::~PgServerCursor()
{
    try {
        close();
    } catch (const DacError &) {
        // A cursor given up without a close has no one to tell.
    }
}

bool PgServerCursor::exec(const QString &sql)
{
    // The query goes at once, so that no result of it stays pending on the connection.
    QSqlQuery query(m_connection.database());
    m_connection.countStatement();
    return query.exec(sql);
}

std::unique_ptr<PgServerCursor> PgServerCursor::declare(Connection &connection, const QString &sql,
                                                        const QVariantList &values, int pageRows)
{
    const SqlParameters params = SqlParameters::parse(sql);
    if (!opensAsQuery(sql) || params.severalStatements || params.occurrences.size() != values.size())
        return nullptr;
    for (const QVariant &value : values)
        if (!value.isNull() && value.typeId() != QMetaType::QString)
            return nullptr;
    // Inside a transaction of the caller's, a refused declaration would end that transaction; and
    // the cursor's own commit would end it too.
    using TransactionStatus = int (*)(const void *);
    auto status = reinterpret_cast<TransactionStatus>(loadedSymbol("libpq.so.5", "PQtransactionStatus"));
    void *handle = driverHandle(connection);
    if (!status || !handle || status(handle) != TransactionIdle)
        return nullptr;
    static std::atomic<quint64> counter{0};
    std::unique_ptr<PgServerCursor> cursor(
        new PgServerCursor(connection, QStringLiteral("lumora_rows_%1").arg(++counter), pageRows));
    if (!cursor->exec(QStringLiteral("BEGIN"))) {
        cursor->m_open = false;
        return nullptr;
    }
    // A trailing ";" would end the DECLARE; the text is otherwise the user's as typed.
    QString text = (values.isEmpty() ? sql : params.numberedSql).trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    const QString declaration =
        QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(cursor->m_name, text);
    const bool declared =
        values.isEmpty() ? cursor->exec(declaration) : cursor->execBound(declaration, values);
    if (!declared) {
        cursor->exec(QStringLiteral("ROLLBACK"));
        cursor->m_open = false;
        return nullptr;
    }
    return cursor;
}

bool PgServerCursor::execBound(const QString &sql, const QVariantList &values)
{
    // Qt's driver cannot prepare a DECLARE, so the statement goes through the client library with its
    // values bound, on the connection the driver holds; no result of the driver's is pending now.
    using ExecParams = void *(*)(void *, const char *, int, const unsigned *, const char *const *,
                                 const int *, const int *, int);
    using ResultStatus = int (*)(const void *);
    using Clear = void (*)(void *);
    auto execParams = reinterpret_cast<ExecParams>(loadedSymbol("libpq.so.5", "PQexecParams"));
    auto resultStatus = reinterpret_cast<ResultStatus>(loadedSymbol("libpq.so.5", "PQresultStatus"));
    auto clear = reinterpret_cast<Clear>(loadedSymbol("libpq.so.5", "PQclear"));
    void *handle = driverHandle(m_connection);
    if (!execParams || !resultStatus || !clear || !handle)
        return false;
    QList<QByteArray> texts;
    std::vector<const char *> pointers;
    texts.reserve(values.size());
    for (const QVariant &value : values) {
        texts << value.toString().toUtf8();
        pointers.push_back(value.isNull() ? nullptr : texts.last().constData());
    }
    const QByteArray statement = sql.toUtf8();
    m_connection.countStatement();
    void *result = execParams(handle, statement.constData(), int(pointers.size()), nullptr, pointers.data(),
                              nullptr, nullptr, 0);
    constexpr int CommandOk = 1;
    const bool ok = result && resultStatus(result) == CommandOk;
    if (result)
        clear(result);
    return ok;
}

std::unique_ptr<QSqlQuery> PgServerCursor::fetch()
{
    auto page = std::make_unique<QSqlQuery>(m_connection.database());
    // Scrollable: the page is read whole into the client at once, so nothing of it stays pending.
    page->setForwardOnly(false);
    m_connection.countStatement();
    if (!page->exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_pageRows).arg(m_name))) {
        m_failed = true;
        m_atEnd = true;
        const QString message = serverMessage(*page);
        throw DacError(DacError::Kind::Statement, message, message, page->lastError().nativeErrorCode());
    }
    if (page->size() < m_pageRows)
        m_atEnd = true;
    return page;
}

void PgServerCursor::close()
{
    if (!m_open)
        return;
    m_open = false;
    // A failed fetch has aborted the transaction: only a rollback ends it.
    if (m_failed || !exec(QStringLiteral("CLOSE %1").arg(m_name))) {
        exec(QStringLiteral("ROLLBACK"));
        return;
    }
    QSqlQuery commit(m_connection.database());
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QString message = serverMessage(commit);
        throw DacError(DacError::Kind::Statement, QStringLiteral("commit failed: %1").arg(message), message,
                       commit.lastError().nativeErrorCode());
    }
}

} // namespace dac
