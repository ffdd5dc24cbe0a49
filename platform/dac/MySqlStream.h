#pragma once

#include "platform/dac/MySqlValues.h"
#include "platform/dac/RowSpill.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace dac {

class Connection;

// A MariaDB/MySQL statement whose first result set is read as it is asked for, through the client
// library's unbuffered reads on the connection Qt's driver holds: the client holds only the rows read
// so far, and the first rows come as soon as the server sends them. The connection stays the caller's
// own: its variables, temporary tables and transaction are those the rows are read in.
//
// Until its rows are all read, the result holds the connection's line (Connection::holdLine). A
// statement sent meanwhile first has the rest set aside in a temporary file, and so does a result left
// unread for half the server's write timeout (readOnBy, readOn), after which the server would drop the
// connection. Closing a single query before its end stops it on the server (KILL QUERY from a second
// connection), so the rest need not come over; any other text is read to its end. The statement's
// further result sets are read whole once its first has been read.
class MySqlStream
{
public:
    // Runs sql on the connection. With values (strings or nulls, one per "?" of positionalSql) it goes
    // through a prepared statement whose parameters the server binds. Null when it cannot be read so
    // (no client handle, another query of the driver's own reading still open on the connection, a
    // value of another kind, a text the server will not prepare): nothing of the statement has run then.
    // Throws DacError with the server's message when the statement fails.
    static std::unique_ptr<MySqlStream> start(Connection &connection, const QString &sql,
                                              const QString &positionalSql, const QVariantList &values);
    ~MySqlStream();
    MySqlStream(const MySqlStream &) = delete;
    MySqlStream &operator=(const MySqlStream &) = delete;

    // Whether the current result set has columns (a statement without rows has none).
    bool isSelect() const { return !m_record.isEmpty(); }
    const QSqlRecord &record() const { return m_record; }
    // The first statement's affected rows when it returned none; -1 otherwise.
    qint64 rowsAffected() const { return m_rowsAffected; }

    // The current result set's next row. Throws DacError when the server sent an error in its place
    // (a later row's division by zero, the statement stopped); there are no more rows then.
    bool next();
    // A value of the current row; invalid before the first row.
    QVariant value(int column) const;
    // Moves to the next result set that has columns, reading what is left of this one. Throws the
    // DacError that ended what was left (the connection lost), or that of a later statement that failed.
    bool nextResultSet();
    // Lets the statement go; the server stops sending what was not read.
    void close();

    // When the rows still on the line must be read on so that the server does not drop the
    // connection; none while nothing is pending there. Looks at what the server has sent so far.
    std::optional<std::chrono::steady_clock::time_point> readOnBy();
    // Sets pending rows aside for about budget, or until they are all read; from then on the rest is
    // due at once, so that the statement ends on the server.
    void readOn(std::chrono::milliseconds budget);

    // A result set after the first, read whole.
    struct LaterSet
    {
        QSqlRecord record;
        QList<QVariantList> rows;
    };
    class Line;

private:
    explicit MySqlStream(Connection &connection);
    // Reads the rest of the rows into the spill file and releases the line.
    void setAside();
    void keepCurrentRow();
    // Reads rows off the line into the spill: to its end, until a moment, or until what the server
    // has sent is all read.
    void spillFromLine(std::optional<std::chrono::steady_clock::time_point> until,
                       bool untilCaughtUp = false);
    // The first result set's rows have ended on the line: keeps the error that ended them, then
    // finishes the line.
    void endRows();
    // The rows on the line have ended: reads the further result sets and releases the line.
    void finishLine();
    void giveUpLine(const QString &why);
    [[noreturn]] void throwRowsError();

    Connection &m_connection;
    std::unique_ptr<Line> m_line; // null once nothing of the statement is on the line
    QSqlRecord m_record;
    std::vector<MySqlColumn> m_columns;
    qint64 m_rowsAffected = -1;
    bool m_stopOnClose = true; // a single query: stopping it early loses nothing
    // The first result set: rows set aside, then those still on the line, then its error, if any.
    std::unique_ptr<RowSpill> m_spill;
    std::vector<RawCell> m_cells; // of the current row
    QByteArray m_keptRow;         // the current row's bytes once the line has moved past it
    QString m_rowsError;
    QString m_rowsErrorCode;
    // The rows ended for a reason of this layer's own (they could not be kept), not the server's.
    bool m_rowsErrorIsOwn = false;
    bool m_rowsEnded = false; // the first result set was read to its end
    bool m_readingOn = false; // left unread too long: the rest is going aside
    // The last moment the server could not be waiting for the rows to be read: the statement went out,
    // or nothing it had sent was left unread.
    std::chrono::steady_clock::time_point m_caughtUp;
    // The later result sets, once the first has been read; the error that ended the statement.
    std::deque<LaterSet> m_later;
    QString m_laterError;
    QString m_laterErrorCode;
    std::optional<LaterSet> m_laterCurrent;
    int m_laterRow = -1;
};

} // namespace dac
