#pragma once

#include "platform/dac/FieldDefinition.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

class QSqlQuery;
class QSqlRecord;

namespace dac {

class Connection;
class MySqlStream;
class PgServerCursor;

// An SQL statement on a connection (same thread rule as the connection). Set the text, give the
// ":NAME" parameters their values, then open() it (rows, forward only) or execute() it (no rows).
// Parameter values are always bound, never written into the SQL.
//
//   dac::Query q(connection);
//   q.setSql("SELECT name FROM customer WHERE city = :CITY");
//   q.setParam("CITY", "Zürich");
//   q.open();
//   while (q.next()) use(q.value(0));
class Query
{
public:
    explicit Query(Connection &connection);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Connection &connection() const { return m_connection; }

    // Closes the query and sets its text; the parameter list is taken from it. Values already set
    // for names still in the text are kept.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }

    // The text's parameter names, distinct, in order of first appearance, as written.
    QStringList paramNames() const;
    // Sets a parameter's value, names compared without case. A null QVariant binds SQL NULL.
    // Throws DacError(Usage) for a name that is not in the text.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    bool hasParam(const QString &name) const;
    // Sets every parameter back to NULL.
    void clearParams();

    // Says that the rows will be read while other statements run on the same connection (a
    // session's cursor). On PostgreSQL a single query (with text or null parameters) is then read through a
    // server-side cursor, PgPageRows rows at a time, in a transaction of its own that ends when the
    // rows are read or the query is closed; any other text is taken whole into the client library's
    // buffer at once, as that driver drops a streamed result at the next statement. On MariaDB and MySQL
    // (text or null parameters) the first result set is read off the line as it is asked for (see
    // MySqlStream). The others stream as they always do. Set before open().
    void setInterleaved(bool interleaved) { m_interleaved = interleaved; }
    static constexpr int PgPageRows = 1000;

    // Runs the statement and positions before its first row; next() reads the rows. Connects the
    // connection when it is closed. Throws DacError(Statement) with the server's message.
    void open();
    // Runs a statement that returns no rows and returns the affected row count (-1 when the
    // driver does not know). A statement that does return rows is left open, as by open().
    qint64 execute();
    // Moves to the statement's next result set, when the driver returns several. Returns false
    // when there is none; the query is then inactive.
    bool nextResultSet();
    // Closes the current result set. Parameters and text stay. Where the connection uses statement
    // transactions (see Connection), this may commit and throw the commit's error.
    void close();
    bool isActive() const;
    // True when the current statement returned rows (its field definitions are known).
    bool isSelect() const;

    // Forward navigation. next() returns false past the last row, which also sets eof().
    bool next();
    bool eof() const { return m_eof; }

    // The current result set's columns, known right after open() without reading any row.
    const FieldDefinitions &fieldDefinitions() const { return m_fields; }
    int fieldCount() const { return m_fields.size(); }
    // Index of a field by name without case, -1 when there is none.
    int fieldIndex(const QString &name) const;
    // Values of the current row; NULL is a null QVariant of the field's type.
    QVariant value(int index) const;
    // Throws DacError(Usage) for an unknown field name.
    QVariant value(const QString &name) const;

    qint64 rowsAffected() const { return m_rowsAffected; }

    // A result that must be read on by some time so that the server keeps the connection (MariaDB's
    // unbuffered reads), and the reading on: it sets rows aside for about budget.
    std::optional<std::chrono::steady_clock::time_point> readOnBy();
    void readOn(std::chrono::milliseconds budget);

    // The Qt query, for code that must reach QtSql directly; null before the first open/execute.
    QSqlQuery *sqlQuery() const { return m_query.get(); }

private:
    void run();
    void runStatement();
    // The parameters' values, one per marker in text order.
    QVariantList occurrenceValues() const;
    // Ends this query's share of the connection's statement transaction, if it holds one.
    void releaseTransaction(bool commit);
    void dropDriverQuery();
    void readResultShape();
    void readResultShape(const QSqlRecord &record, bool select, qint64 rowsAffected);
    void closePgCursor();
    [[noreturn]] void throwStatementError(const QString &what) const;

    Connection &m_connection;
    QString m_sql;
    QString m_positionalSql;
    QStringList m_occurrences;
    QStringList m_names;
    QMap<QString, QVariant> m_values; // by upper-cased name
    std::unique_ptr<QSqlQuery> m_query;
    std::unique_ptr<PgServerCursor> m_pgCursor;
    std::unique_ptr<MySqlStream> m_myStream;
    FieldDefinitions m_fields;
    qint64 m_rowsAffected = -1;
    bool m_eof = true;
    bool m_holdsTransaction = false;
    bool m_interleaved = false;
    bool m_holdsDriverQuery = false; // counted in the connection's open driver queries
    quint64 m_statementNumber = 0;   // the connection's count when this query's statement was sent
};

} // namespace dac
