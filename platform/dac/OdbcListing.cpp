#include "platform/dac/OdbcListing.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace dac {

namespace {

// A text column of the current row as UTF-16 (the driver manager converts for drivers that answer in
// 8-bit text). Empty for NULL.
QString textColumn(SQLHSTMT statement, SQLUSMALLINT column)
{
    QString text;
    SQLWCHAR buffer[256];
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof(buffer), &length);
        if (rc == SQL_NO_DATA || !SQL_SUCCEEDED(rc) || length == SQL_NULL_DATA)
            break;
        const qsizetype room = qsizetype(sizeof(buffer) / sizeof(SQLWCHAR)) - 1;
        const qsizetype got = length == SQL_NO_TOTAL || length / qsizetype(sizeof(SQLWCHAR)) > room
                                  ? room
                                  : qsizetype(length / sizeof(SQLWCHAR));
        text += QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), got);
        if (rc != SQL_SUCCESS_WITH_INFO)
            break;
    }
    return text;
}

// A statement on the connection's own ODBC handle, or SQL_NULL_HSTMT.
SQLHSTMT newStatement(const QSqlDatabase &db)
{
    // Qt's ODBC driver hands out its connection handle as a void pointer.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    const bool odbcHandle =
        qstrcmp(handle.typeName(), "SQLHANDLE") == 0 ||
        (db.driverName() == QLatin1String("QODBC") && handle.metaType() == QMetaType::fromType<void *>());
    if (!odbcHandle)
        return SQL_NULL_HSTMT;
    SQLHDBC connection = *static_cast<SQLHDBC const *>(handle.data());
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (connection == SQL_NULL_HDBC ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)))
        return SQL_NULL_HSTMT;
    return statement;
}

SQLWCHAR *wide(const QString &text)
{
    return const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(text.utf16()));
}

} // namespace

std::optional<QList<QPair<QString, QString>>> odbcTables(const QSqlDatabase &db)
{
    SQLHSTMT statement = newStatement(db);
    if (statement == SQL_NULL_HSTMT)
        return std::nullopt;
    const QString kinds = QStringLiteral("TABLE,VIEW,SYSTEM TABLE");
    std::optional<QList<QPair<QString, QString>>> result;
    if (SQL_SUCCEEDED(SQLTablesW(statement, nullptr, 0, nullptr, 0, nullptr, 0, wide(kinds), SQL_NTS))) {
        result.emplace();
        while (SQL_SUCCEEDED(SQLFetch(statement))) {
            // Columns are read in order: not every driver can go back to an earlier one.
            const QString name = textColumn(statement, 3);
            const QString type = textColumn(statement, 4).toUpper();
            if (type == QLatin1String("TABLE") || type == QLatin1String("VIEW") ||
                type == QLatin1String("SYSTEM TABLE"))
                result->append(qMakePair(name, type));
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return result;
}

std::optional<QList<OdbcColumn>> odbcColumns(const QSqlDatabase &db, const QString &table)
{
    SQLHSTMT statement = newStatement(db);
    if (statement == SQL_NULL_HSTMT)
        return std::nullopt;
    std::optional<QList<OdbcColumn>> result;
    // The table argument is a search pattern ("_" matches any character): rows of other tables are
    // dropped by their name.
    if (SQL_SUCCEEDED(SQLColumnsW(statement, nullptr, 0, nullptr, 0, wide(table), SQL_NTS, nullptr, 0))) {
        result.emplace();
        while (SQL_SUCCEEDED(SQLFetch(statement))) {
            QString values[14];
            for (SQLUSMALLINT column = 3; column <= 13; ++column)
                values[column] = textColumn(statement, column);
            if (values[3] != table)
                continue;
            OdbcColumn c;
            c.name = values[4];
            c.dataType = values[5].toInt();
            c.size = values[7].toInt();
            c.decimalDigits = values[9].toInt();
            c.nullable = values[11].toInt() != SQL_NO_NULLS;
            c.defaultValue = values[13];
            result->append(c);
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return result;
}

} // namespace dac
