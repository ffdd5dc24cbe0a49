#include "platform/dac/MySqlStream.h"

#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/DriverHandles.h"
#include "platform/dac/SqlParameters.h"
#include "platform/dac/StatementInterrupter.h"

#include <QRegularExpression>
#include <algorithm>
#include <mysql.h>
#include <sys/ioctl.h>

namespace dac {

namespace {

using Clock = std::chrono::steady_clock;

// How often rows taken from the spill give way to what the server has sent meanwhile: a socket
// check costs as much as taking a row.
constexpr auto CatchUpEvery = std::chrono::milliseconds(10);

// The most a row can have taken off the line: a packet header, and each value with the longest
// length prefix (a value in the binary protocol is never longer than as text).
qint64 mostOnLine(const std::vector<RawCell> &row)
{
    qint64 bytes = 5;
    for (const RawCell &cell : row)
        bytes += 9 + qint64(cell.data ? cell.length : 0);
    return bytes;
}

// Whether a result closed before its end may be stopped on the server: only a single statement that
// reads. Anything else (a procedure, several statements, a DELETE ... RETURNING) changes data as its rows
// go out, and stopping it would undo, or cut short, what the user ran; it is read to its end instead.
bool stopsWhenClosedEarly(const QString &sql)
{
    static const QRegularExpression query(
        QStringLiteral("^(?:\\s+|(?:--\\s|#)[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*(?:\\(|(?:select|with|values|table)\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return query.match(sql).hasMatch() && !SqlParameters::parse(sql, true).severalStatements;
}

QSqlRecord recordOf(const MYSQL_FIELD *fields, unsigned int count, std::vector<MySqlColumn> &columns)
{
    QSqlRecord record;
    columns.clear();
    for (unsigned int i = 0; i < count; ++i) {
        record.append(MySqlColumn::sqlField(fields[i]));
        columns.push_back(MySqlColumn::describe(fields[i]));
    }
    return record;
}

} // namespace

// What of the statement is still on the connection's line: the rows of its first result set, then its
// further result sets. Text statements and prepared ones read them through different calls.
class MySqlStream::Line
{
public:
    explicit Line(MYSQL *mysql) : m_mysql(mysql) {}
    virtual ~Line() = default;
    virtual const MYSQL_FIELD *fields() const = 0;
    virtual unsigned int fieldCount() const = 0;
    // The next row of the current result set into cells; false at its end, with error set when the
    // server sent one instead of a row or the connection was lost.
    virtual bool fetch(std::vector<RawCell> &cells) = 0;
    // Once the first result set has ended: reads the further ones whole, up to the error of a
    // statement that failed.
    virtual void readLater(std::deque<MySqlStream::LaterSet> &later, QString &error, QString &code) = 0;
    // Lets go of the statement, reading (and dropping) what is left of it.
    virtual void discard() = 0;

    // The bytes the server sent that wait on the socket: while there are any, the server may be
    // waiting to send more.
    qint64 sentUnread() const
    {
        int waiting = 0;
        const my_socket socket = mysql_get_socket(m_mysql);
        return socket >= 0 && ioctl(socket, FIONREAD, &waiting) == 0 ? std::max(waiting, 0) : 0;
    }

    QString error;
    QString errorCode;

protected:
    void takeError(const char *message, unsigned int code)
    {
        error = QString::fromUtf8(message);
        errorCode = QString::number(code);
    }

    MYSQL *m_mysql;
};

namespace {

// A statement sent as text: mysql_real_query, then mysql_use_result.
class TextLine final : public MySqlStream::Line
{
public:
    explicit TextLine(MYSQL *mysql) : Line(mysql) {}
    ~TextLine() override { discard(); }

    // Sends the statement; false with error set when the server refuses it.
    bool send(const QByteArray &sql)
    {
        if (mysql_real_query(m_mysql, sql.constData(), sql.size()) != 0) {
            takeError(mysql_error(m_mysql), mysql_errno(m_mysql));
            return false;
        }
        if (mysql_field_count(m_mysql) == 0)
            return true;
        m_result = mysql_use_result(m_mysql);
        if (m_result == nullptr) {
            takeError(mysql_error(m_mysql), mysql_errno(m_mysql));
            return false;
        }
        return true;
    }

    qint64 affectedRows() const { return qint64(mysql_affected_rows(m_mysql)); }
    const MYSQL_FIELD *fields() const override { return m_result ? mysql_fetch_fields(m_result) : nullptr; }
    unsigned int fieldCount() const override { return m_result ? mysql_num_fields(m_result) : 0; }

    bool fetch(std::vector<RawCell> &cells) override
    {
        MYSQL_ROW row = mysql_fetch_row(m_result);
        if (row == nullptr) {
            if (mysql_errno(m_mysql) != 0)
                takeError(mysql_error(m_mysql), mysql_errno(m_mysql));
            return false;
        }
        const unsigned long *lengths = mysql_fetch_lengths(m_result);
        const unsigned int count = mysql_num_fields(m_result);
        cells.resize(count);
        for (unsigned int i = 0; i < count; ++i)
            cells[i] = RawCell{row[i], lengths[i]};
        return true;
    }

    void readLater(std::deque<MySqlStream::LaterSet> &later, QString &error, QString &code) override
    {
        freeResult();
        for (;;) {
            const int status = mysql_next_result(m_mysql);
            if (status < 0)
                return;
            MYSQL_RES *result = status == 0 ? mysql_store_result(m_mysql) : nullptr;
            if (result == nullptr) {
                if (status == 0 && mysql_field_count(m_mysql) == 0)
                    continue;
                error = QString::fromUtf8(mysql_error(m_mysql));
                code = QString::number(mysql_errno(m_mysql));
                return;
            }
            std::vector<MySqlColumn> columns;
            MySqlStream::LaterSet set;
            set.record = recordOf(mysql_fetch_fields(result), mysql_num_fields(result), columns);
            while (MYSQL_ROW row = mysql_fetch_row(result)) {
                const unsigned long *lengths = mysql_fetch_lengths(result);
                QVariantList values;
                values.reserve(qsizetype(columns.size()));
                for (size_t i = 0; i < columns.size(); ++i)
                    values << columns[i].value(row[i], lengths[i]);
                set.rows << std::move(values);
            }
            mysql_free_result(result);
            later.push_back(std::move(set));
        }
    }

    void discard() override
    {
        // Freeing an unbuffered result reads the rest of it.
        freeResult();
        while (mysql_next_result(m_mysql) == 0) {
            if (MYSQL_RES *result = mysql_store_result(m_mysql))
                mysql_free_result(result);
        }
    }

private:
    void freeResult()
    {
        if (m_result != nullptr)
            mysql_free_result(m_result);
        m_result = nullptr;
    }

    MYSQL_RES *m_result = nullptr;
};

// A prepared statement whose parameters the server binds, its rows fetched one by one as text.
class PreparedLine final : public MySqlStream::Line
{
public:
    explicit PreparedLine(MYSQL *mysql) : Line(mysql), m_stmt(mysql_stmt_init(mysql)) {}
    ~PreparedLine() override { discard(); }

    // Prepares sql; false when the server will not (nothing has run).
    bool prepare(const QByteArray &sql, int markers)
    {
        if (m_stmt == nullptr || mysql_stmt_prepare(m_stmt, sql.constData(), sql.size()) != 0)
            return false;
        return int(mysql_stmt_param_count(m_stmt)) == markers;
    }

    // Binds the values (strings or nulls) and runs the statement; false with error set when it fails.
    bool execute(const QVariantList &values)
    {
        std::vector<MYSQL_BIND> binds(size_t(values.size()));
        std::vector<QByteArray> texts(size_t(values.size()));
        for (qsizetype i = 0; i < values.size(); ++i) {
            MYSQL_BIND &bind = binds[size_t(i)];
            if (values.at(i).isNull()) {
                bind.buffer_type = MYSQL_TYPE_NULL;
                continue;
            }
            texts[size_t(i)] = values.at(i).toString().toUtf8();
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = texts[size_t(i)].data();
            bind.buffer_length = static_cast<unsigned long>(texts[size_t(i)].size());
        }
        if ((!binds.empty() && mysql_stmt_bind_param(m_stmt, binds.data()) != 0) ||
            mysql_stmt_execute(m_stmt) != 0) {
            takeStatementError();
            return false;
        }
        return bindResult();
    }

    qint64 affectedRows() const { return qint64(mysql_stmt_affected_rows(m_stmt)); }
    const MYSQL_FIELD *fields() const override { return m_meta ? mysql_fetch_fields(m_meta) : nullptr; }
    unsigned int fieldCount() const override { return m_meta ? mysql_num_fields(m_meta) : 0; }

    bool fetch(std::vector<RawCell> &cells) override
    {
        const int status = mysql_stmt_fetch(m_stmt);
        if (status == MYSQL_NO_DATA)
            return false;
        if (status == 1) {
            takeStatementError();
            return false;
        }
        bool grown = false;
        if (status == MYSQL_DATA_TRUNCATED) {
            // A value longer than its buffer: the buffer grows to it and takes the whole value.
            for (size_t i = 0; i < m_binds.size(); ++i) {
                if (!m_cells[i].truncated)
                    continue;
                m_cells[i].buffer.resize(qsizetype(m_cells[i].length) + 1);
                m_binds[i].buffer = m_cells[i].buffer.data();
                m_binds[i].buffer_length = static_cast<unsigned long>(m_cells[i].buffer.size());
                if (mysql_stmt_fetch_column(m_stmt, &m_binds[i], unsigned(i), 0) != 0) {
                    takeStatementError();
                    return false;
                }
                grown = true;
            }
        }
        if (grown)
            mysql_stmt_bind_result(m_stmt, m_binds.data());
        cells.resize(m_binds.size());
        for (size_t i = 0; i < m_binds.size(); ++i)
            cells[i] =
                m_cells[i].isNull ? RawCell{} : RawCell{m_cells[i].buffer.constData(), m_cells[i].length};
        return true;
    }

    void readLater(std::deque<MySqlStream::LaterSet> &later, QString &error, QString &code) override
    {
        for (;;) {
            const int status = mysql_stmt_next_result(m_stmt);
            if (status < 0)
                return;
            if (status > 0)
                takeStatementError();
            if (status > 0 || !bindResult()) {
                error = this->error;
                code = errorCode;
                return;
            }
            if (m_meta == nullptr)
                continue;
            std::vector<MySqlColumn> columns;
            MySqlStream::LaterSet set;
            set.record = recordOf(fields(), fieldCount(), columns);
            std::vector<RawCell> cells;
            while (fetch(cells)) {
                QVariantList values;
                values.reserve(qsizetype(columns.size()));
                for (size_t i = 0; i < columns.size(); ++i)
                    values << columns[i].value(cells[i].data, cells[i].length);
                set.rows << std::move(values);
            }
            if (!this->error.isEmpty()) {
                error = this->error;
                code = errorCode;
                return;
            }
            later.push_back(std::move(set));
        }
    }

    void discard() override
    {
        if (m_meta != nullptr)
            mysql_free_result(m_meta);
        m_meta = nullptr;
        // Closing the statement reads what is left of its results.
        if (m_stmt != nullptr)
            mysql_stmt_close(m_stmt);
        m_stmt = nullptr;
    }

private:
    struct Cell
    {
        QByteArray buffer;
        unsigned long length = 0;
        my_bool isNull = 0;
        my_bool truncated = 0;
    };

    // A fetch that fails on the line itself (the connection lost) leaves its error on the connection,
    // not on the statement.
    void takeStatementError()
    {
        if (mysql_stmt_errno(m_stmt) != 0)
            takeError(mysql_stmt_error(m_stmt), mysql_stmt_errno(m_stmt));
        else
            takeError(mysql_error(m_mysql), mysql_errno(m_mysql));
    }

    // Binds every column of the current result set as text; no columns, no binding.
    bool bindResult()
    {
        if (m_meta != nullptr)
            mysql_free_result(m_meta);
        m_meta = nullptr;
        m_binds.clear();
        m_cells.clear();
        if (mysql_stmt_field_count(m_stmt) == 0)
            return true;
        m_meta = mysql_stmt_result_metadata(m_stmt);
        if (m_meta == nullptr) {
            takeStatementError();
            return false;
        }
        const unsigned int count = mysql_num_fields(m_meta);
        const MYSQL_FIELD *described = mysql_fetch_fields(m_meta);
        m_binds.assign(count, MYSQL_BIND{});
        m_cells.assign(count, Cell{});
        for (unsigned int i = 0; i < count; ++i) {
            // Room for any number or date as text; longer values grow their buffer when they come.
            const unsigned long room = std::clamp<unsigned long>(described[i].length + 1, 64, 1024);
            m_cells[i].buffer.resize(qsizetype(room));
            MYSQL_BIND &bind = m_binds[i];
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = m_cells[i].buffer.data();
            bind.buffer_length = room;
            bind.length = &m_cells[i].length;
            bind.is_null = &m_cells[i].isNull;
            bind.error = &m_cells[i].truncated;
        }
        if (mysql_stmt_bind_result(m_stmt, m_binds.data()) != 0) {
            takeStatementError();
            return false;
        }
        return true;
    }

    MYSQL_STMT *m_stmt;
    MYSQL_RES *m_meta = nullptr;
    std::vector<MYSQL_BIND> m_binds;
    std::vector<Cell> m_cells;
};

} // namespace

MySqlStream::MySqlStream(Connection &connection) : m_connection(connection) {}

MySqlStream::~MySqlStream()
{
    close();
}

std::unique_ptr<MySqlStream> MySqlStream::start(Connection &connection, const QString &sql,
                                                const QString &positionalSql, const QVariantList &values)
{
    // A query of the driver's own reading that ends while rows are on the line would talk over them.
    auto *mysql = static_cast<MYSQL *>(driverHandle(connection));
    if (mysql == nullptr || connection.openDriverQueries() > 0)
        return nullptr;
    for (const QVariant &value : values)
        if (!value.isNull() && value.typeId() != QMetaType::QString)
            return nullptr;
    std::unique_ptr<MySqlStream> stream(new MySqlStream(connection));
    stream->m_stopOnClose = stopsWhenClosedEarly(sql);
    // The server cannot be kept waiting before the statement goes out.
    stream->m_caughtUp = Clock::now();
    qint64 affected = -1;
    if (values.isEmpty()) {
        auto line = std::make_unique<TextLine>(mysql);
        connection.countStatement();
        if (!line->send(sql.toUtf8()))
            throw DacError(DacError::Kind::Statement, line->error, line->error, line->errorCode);
        affected = line->affectedRows();
        stream->m_line = std::move(line);
    } else {
        auto line = std::make_unique<PreparedLine>(mysql);
        if (!line->prepare(positionalSql.toUtf8(), int(values.size())))
            return nullptr;
        connection.countStatement();
        if (!line->execute(values))
            throw DacError(DacError::Kind::Statement, line->error, line->error, line->errorCode);
        affected = line->affectedRows();
        stream->m_line = std::move(line);
    }
    const unsigned int count = stream->m_line->fieldCount();
    if (count == 0) {
        // A statement without rows has ended; the text's further result sets wait for nextResultSet.
        stream->m_rowsAffected = affected;
        stream->m_rowsEnded = true;
        stream->finishLine();
        return stream;
    }
    stream->m_record = recordOf(stream->m_line->fields(), count, stream->m_columns);
    MySqlStream *holder = stream.get();
    connection.holdLine(holder, [holder] { holder->setAside(); });
    return stream;
}

bool MySqlStream::next()
{
    if (m_laterCurrent) {
        m_cells.clear();
        return ++m_laterRow < m_laterCurrent->rows.size();
    }
    if (m_spill && m_spill->hasRows()) {
        // The rest is still on the line, already due: taking these can outlast the server's wait for it
        // (a busy machine, a slow reader), so what the server has sent goes aside first.
        if (m_line && !m_rowsEnded && Clock::now() >= m_caughtUp + CatchUpEvery)
            spillFromLine(std::nullopt, true);
        m_spill->take(m_cells, int(m_columns.size()));
        return true;
    }
    if (m_line && !m_rowsEnded) {
        if (m_line->fetch(m_cells))
            return true;
        endRows();
    }
    m_cells.clear();
    if (!m_rowsError.isEmpty())
        throwRowsError();
    return false;
}

void MySqlStream::throwRowsError()
{
    const QString message = std::exchange(m_rowsError, QString());
    const QString code = std::exchange(m_rowsErrorCode, QString());
    const bool own = std::exchange(m_rowsErrorIsOwn, false);
    throw DacError(DacError::Kind::Statement, message, own ? QString() : message, code);
}

QVariant MySqlStream::value(int column) const
{
    if (m_laterCurrent) {
        if (m_laterRow < 0 || m_laterRow >= m_laterCurrent->rows.size())
            return {};
        return m_laterCurrent->rows.at(m_laterRow).value(column);
    }
    if (column < 0 || size_t(column) >= m_cells.size() || size_t(column) >= m_columns.size())
        return {};
    const RawCell &cell = m_cells[size_t(column)];
    return m_columns[size_t(column)].value(cell.data, cell.length);
}

bool MySqlStream::nextResultSet()
{
    // What is left of the first result set is read and dropped on the way.
    if (!m_laterCurrent) {
        m_spill.reset();
        m_cells.clear();
        if (m_line && !m_rowsEnded) {
            std::vector<RawCell> dropped;
            while (m_line->fetch(dropped)) {
            }
            endRows();
        }
        // Rows passed over that ended in an error (the connection lost, the statement failed) end the
        // statement there: what was to come after them never will.
        if (!m_rowsError.isEmpty())
            throwRowsError();
    }
    m_laterCurrent.reset();
    m_laterRow = -1;
    m_record = QSqlRecord();
    m_rowsAffected = -1;
    if (!m_later.empty()) {
        m_laterCurrent = std::move(m_later.front());
        m_later.pop_front();
        m_record = m_laterCurrent->record;
        return true;
    }
    if (!m_laterError.isEmpty()) {
        const QString message = std::exchange(m_laterError, QString());
        throw DacError(DacError::Kind::Statement, message, message,
                       std::exchange(m_laterErrorCode, QString()));
    }
    return false;
}

void MySqlStream::keepCurrentRow()
{
    // The line's buffers hold the current row only until the next read from it.
    qsizetype size = 0;
    for (const RawCell &cell : m_cells)
        size += qsizetype(cell.data ? cell.length : 0);
    QByteArray kept;
    kept.reserve(size);
    std::vector<qsizetype> offsets;
    for (const RawCell &cell : m_cells) {
        offsets.push_back(kept.size());
        if (cell.data)
            kept.append(cell.data, qsizetype(cell.length));
    }
    m_keptRow = std::move(kept);
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].data)
            m_cells[i].data = m_keptRow.constData() + offsets[i];
}

void MySqlStream::spillFromLine(std::optional<Clock::time_point> until, bool untilCaughtUp)
{
    if (!m_line || m_rowsEnded)
        return;
    // Cells of the current row may point into the line's buffers, which the reads below reuse.
    keepCurrentRow();
    if (!m_spill)
        m_spill = std::make_unique<RowSpill>();
    std::vector<RawCell> row;
    // Bytes the server had sent that the rows read since have not taken yet, at the least: the socket
    // is looked at again once they may all have been read.
    qint64 unread = 0;
    try {
        for (;;) {
            if (untilCaughtUp && unread <= 0) {
                unread = m_line->sentUnread();
                // Nothing the server sent is left unread: it is not kept waiting from here on.
                if (unread == 0) {
                    m_caughtUp = Clock::now();
                    return;
                }
            }
            if (!m_line->fetch(row))
                break;
            unread -= mostOnLine(row);
            m_spill->append(row);
            if (until && Clock::now() >= *until)
                return;
        }
    } catch (const DacError &e) {
        giveUpLine(e.message());
        return;
    }
    endRows();
}

void MySqlStream::setAside()
{
    spillFromLine(std::nullopt);
}

void MySqlStream::readOn(std::chrono::milliseconds budget)
{
    // Once the rows have waited that long, the rest goes aside: the statement then ends on the server.
    m_readingOn = true;
    spillFromLine(Clock::now() + budget);
}

std::optional<Clock::time_point> MySqlStream::readOnBy()
{
    if (!m_line || m_rowsEnded)
        return std::nullopt;
    if (m_readingOn)
        return Clock::time_point::min();
    // The server counts from the moment its sending stalled, which is after the last moment nothing
    // it sent was left unread, not after the last read: a few rows read do not free enough of its
    // buffers for it to go on.
    if (m_line->sentUnread() == 0)
        m_caughtUp = Clock::now();
    const int timeout = m_connection.serverWriteTimeoutSeconds();
    const auto allowed = std::chrono::milliseconds(timeout > 0 ? timeout * 500 : 30000);
    return m_caughtUp + allowed;
}

void MySqlStream::endRows()
{
    m_rowsEnded = true;
    if (!m_line->error.isEmpty()) {
        m_rowsError = m_line->error;
        m_rowsErrorCode = m_line->errorCode;
    }
    finishLine();
}

void MySqlStream::finishLine()
{
    if (!m_line)
        return;
    m_line->readLater(m_later, m_laterError, m_laterErrorCode);
    m_line.reset();
    m_connection.releaseLine(this);
}

void MySqlStream::giveUpLine(const QString &why)
{
    // The rows cannot be kept: the statement stops, and whoever reads on learns why after the rows
    // that were kept.
    m_rowsEnded = true;
    m_rowsError = why;
    m_rowsErrorCode.clear();
    m_rowsErrorIsOwn = true;
    if (m_stopOnClose)
        StatementInterrupter(m_connection).interrupt();
    m_line.reset();
    m_connection.releaseLine(this);
}

void MySqlStream::close()
{
    if (m_line) {
        // Rows still coming from a single query are stopped on the server, so that only what is already
        // under way has to be read; any other text goes on to its end.
        if (!m_rowsEnded && m_stopOnClose)
            StatementInterrupter(m_connection).interrupt();
        m_line.reset();
        m_connection.releaseLine(this);
    }
    m_spill.reset();
    m_cells.clear();
    m_later.clear();
    m_laterCurrent.reset();
}

} // namespace dac
