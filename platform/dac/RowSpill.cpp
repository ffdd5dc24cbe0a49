/*
 * Keeps rows in a temporary file and hands them back first in, first out. Each cell is stored as a
 * four-byte little-endian length followed by its bytes, so "ab", NULL and an empty string take 6,
 * 4 and 4 bytes. Writer and reader are separate handles on the same file, each with its own
 * position, so append and take can alternate.
 */
#include "platform/dac/RowSpill.h"

#include "platform/dac/DacError.h"

#include <QDir>
#include <QtEndian>

namespace dac {

namespace {

constexpr quint32 NullLength = 0xFFFFFFFFu;

} // namespace

void RowSpill::fail(Step step, const QFileDevice &file) const
{
    // One whole text per step, so that the program can say each in its own language.
    const char *text =
        step == Step::Create  ? "the rows not yet shown could not be kept aside: cannot create %1: %2"
        : step == Step::Write ? "the rows not yet shown could not be kept aside: cannot write %1: %2"
                              : "the rows not yet shown could not be kept aside: cannot read %1: %2";
    // A temporary file that could not be made has no name yet; its pattern says where it was to be.
    const QString name = file.fileName().isEmpty() ? m_writer.fileTemplate() : file.fileName();
    throw DacError(DacError::Kind::Statement, QString::fromLatin1(text).arg(name, file.errorString()));
}

void RowSpill::append(const std::vector<RawCell> &row)
{
    if (!m_writer.isOpen()) {
        m_writer.setFileTemplate(QDir::tempPath() + QStringLiteral("/lumora-rows-XXXXXX"));
        if (!m_writer.open())
            fail(Step::Create, m_writer);
    }
    for (const RawCell &cell : row) {
        // NULL is marked in the length and has no bytes after it, which keeps it apart from an
        // empty cell of length 0.
        const quint32 length = cell.data ? quint32(cell.length) : NullLength;
        const quint32 stored = qToLittleEndian(length);
        if (m_writer.write(reinterpret_cast<const char *>(&stored), sizeof stored) != sizeof stored ||
            (cell.data && cell.length > 0 &&
             m_writer.write(cell.data, qint64(cell.length)) != qint64(cell.length)))
            fail(Step::Write, m_writer);
    }
    ++m_written;
}

void RowSpill::take(std::vector<RawCell> &cells, int columns)
{
    // The reader needs the name the writer's file got in append, so a row must be waiting before
    // the first take. The file holds no column count either: columns must equal the size of the
    // appended rows, or lengths and bytes are mixed up.
    if (!m_reader.isOpen()) {
        m_reader.setFileName(m_writer.fileName());
        if (!m_reader.open(QIODevice::ReadOnly))
            fail(Step::Read, m_reader);
    }
    // What was written is read back; the writer's buffer goes to the file first.
    if (!m_writer.flush())
        fail(Step::Write, m_writer);
    m_row.clear();
    std::vector<qint64> offsets(size_t(columns), -1);
    std::vector<unsigned long> lengths(size_t(columns), 0);
    for (int i = 0; i < columns; ++i) {
        quint32 stored = 0;
        if (m_reader.read(reinterpret_cast<char *>(&stored), sizeof stored) != sizeof stored)
            fail(Step::Read, m_reader);
        const quint32 length = qFromLittleEndian(stored);
        if (length == NullLength)
            continue;
        // Offsets are kept rather than pointers, because a later resize may move the buffer.
        offsets[size_t(i)] = m_row.size();
        lengths[size_t(i)] = length;
        const qsizetype at = m_row.size();
        m_row.resize(at + qsizetype(length));
        if (length > 0 && m_reader.read(m_row.data() + at, qint64(length)) != qint64(length))
            fail(Step::Read, m_reader);
    }
    cells.assign(size_t(columns), RawCell{});
    for (int i = 0; i < columns; ++i) {
        // An offset of -1 leaves the cell's data null for NULL; an empty cell has a real offset
        // and so a non-null pointer.
        if (offsets[size_t(i)] >= 0)
            cells[size_t(i)] = RawCell{m_row.constData() + offsets[size_t(i)], lengths[size_t(i)]};
    }
    ++m_taken;
}

} // namespace dac
