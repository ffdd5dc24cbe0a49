#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

class QSqlQuery;

namespace dac {

class Connection;

// A PostgreSQL server-side cursor over one query, so that a result is read a page at a time: the
// client holds one page, whatever the result's size, and other statements may run on the connection
// between pages. The cursor lives in a transaction of its own, begun when it is declared and ended
// when it is closed; its query's changes, if it makes any, are committed then.
class PgServerCursor
{
public:
    // Declares a cursor for sql on an idle PostgreSQL connection; the values of its ":NAME" markers
    // (strings or nulls, one per occurrence in text order) are bound by the server. Null when the text
    // cannot stand in a cursor (several statements, not a query, an open transaction of the caller's, a
    // value of another kind, a statement the server refuses): the caller then runs it as it is, which
    // also reports a real error in it. Nothing of the statement has run then.
    static std::unique_ptr<PgServerCursor> declare(Connection &connection, const QString &sql,
                                                   const QVariantList &values, int pageRows);
    ~PgServerCursor();
    PgServerCursor(const PgServerCursor &) = delete;
    PgServerCursor &operator=(const PgServerCursor &) = delete;

    // The next page as a query positioned before its first row; a page shorter than pageRows is the
    // last. Throws DacError(Statement) with the server's message; the transaction is then rolled back
    // when the cursor closes.
    std::unique_ptr<QSqlQuery> fetch();
    bool atEnd() const { return m_atEnd; }
    // Closes the cursor and ends its transaction. Throws DacError when the commit fails.
    void close();

private:
    PgServerCursor(Connection &connection, QString name, int pageRows);
    bool exec(const QString &sql);
    bool execBound(const QString &sql, const QVariantList &values);

    Connection &m_connection;
    QString m_name;
    int m_pageRows;
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_open = true;
};

} // namespace dac
