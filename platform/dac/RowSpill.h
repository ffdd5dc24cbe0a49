#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <vector>

namespace dac {

// One cell of a row as the client library hands it over: its bytes, or a null data for NULL.
struct RawCell
{
    const char *data = nullptr;
    unsigned long length = 0;
};

// Rows of raw cells waiting in a temporary file, read back in the order they were written: the rest of
// a result that had to leave the server before the grid asked for it, kept off the memory.
class RowSpill
{
public:
    RowSpill() = default;
    RowSpill(const RowSpill &) = delete;
    RowSpill &operator=(const RowSpill &) = delete;

    // Throws DacError when the file cannot be made or written.
    void append(const std::vector<RawCell> &row);
    bool hasRows() const { return m_taken < m_written; }
    qint64 pendingRows() const { return m_written - m_taken; }
    // The oldest row not taken yet, into cells of columns cells; they stay valid until the next take.
    // Throws DacError when the file cannot be read.
    void take(std::vector<RawCell> &cells, int columns);

private:
    enum class Step { Create, Write, Read };
    [[noreturn]] void fail(Step step, const QFileDevice &file) const;

    QTemporaryFile m_writer;
    QFile m_reader;
    qint64 m_written = 0;
    qint64 m_taken = 0;
    QByteArray m_row;
};

} // namespace dac
