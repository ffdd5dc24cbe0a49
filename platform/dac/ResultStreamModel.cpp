/*
 * Feeds a table view from a session's cursor, keeping the cells read so far in flat blocks.
 * requestPage queues one read on the session's worker, and the answer comes back as a queued call
 * to appendPage, which inserts the rows and, during a read to the end, asks for the next page.
 * m_cursor names the result being read, with 0 when nothing is left, and m_fetching holds the
 * model to one page in flight. The worker's part uses copies and never touches the model's fields.
 */
#include "platform/dac/ResultStreamModel.h"

#include "platform/dac/DacError.h"
#include "platform/dac/MemoryTableModel.h"
#include "platform/dac/Session.h"

#include <QCoreApplication>
#include <QPointer>

namespace dac {

ResultStreamModel::ResultStreamModel(QObject *parent) : QAbstractTableModel(parent) {}

ResultStreamModel::~ResultStreamModel()
{
    // Nobody is told: whoever listens may be going too.
    m_readingToEnd = false;
    stopFetching();
}

void ResultStreamModel::setResult(Session *session, FieldDefinitions fields, QList<QVariantList> rows,
                                  quint64 cursor)
{
    stopFetching();
    beginResetModel();
    m_session = session;
    m_cursor = cursor;
    m_fetching = false;
    m_fields = std::move(fields);
    m_error.reset();
    m_blocks.clear();
    m_rowCount = 0;
    appendRows(std::move(rows));
    // Cleared here, so setLaterResultSets has a lasting effect only when called after setResult.
    m_later.clear();
    endResetModel();
}

void ResultStreamModel::detachSession()
{
    // With the cursor at 0, canFetchMore refuses and appendPage drops a page still on its way, as
    // pages are only requested for a non-zero cursor.
    m_session = nullptr;
    m_cursor = 0;
    m_fetching = false;
    endReadingToEnd(ReadState::Ended);
}

void ResultStreamModel::stopFetching()
{
    // This queues the drop behind a page the worker is reading; that page no longer matches
    // m_cursor when it arrives.
    if (m_session && m_cursor != 0 && !m_session->isClosed())
        m_session->closeCursor(m_cursor);
    m_cursor = 0;
    m_fetching = false;
    endReadingToEnd(ReadState::Ended);
}

void ResultStreamModel::readToEnd()
{
    if (m_readingToEnd || !m_session || m_cursor == 0)
        return;
    m_readingToEnd = true;
    emit readStateChanged(ReadState::Reading);
    // A page already on its way comes first; its arrival asks for the next.
    if (!m_fetching)
        requestPage(ReadToEndRows);
}

void ResultStreamModel::stopReadingToEnd()
{
    endReadingToEnd(ReadState::Cancelled);
}

void ResultStreamModel::endReadingToEnd(ReadState state)
{
    // Without a read under way there is nothing to report, so callers need not check first and one
    // read ends with one signal.
    if (!m_readingToEnd)
        return;
    m_readingToEnd = false;
    emit readStateChanged(state);
}

int ResultStreamModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int ResultStreamModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ResultStreamModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_fields.size())
        return {};
    // With 5 columns, row 2500 and column 3 lie in block 2 (2500 / 1024) at cell 452 * 5 + 3 =
    // 2263.
    const QList<QVariant> &block = m_blocks.at(index.row() / BlockRows);
    return cellData(block.at(qsizetype(index.row() % BlockRows) * m_fields.size() + index.column()), role);
}

QVariant ResultStreamModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_fields.size() ? QVariant(m_fields.at(section).name) : QVariant();
    return section + 1;
}

void ResultStreamModel::appendRows(QList<QVariantList> rows)
{
    const qsizetype columns = m_fields.size();
    for (QVariantList &row : rows) {
        // A page may span blocks: 2000 rows added after 1000 put 24 in block 0, 1024 in block 1
        // and 952 in block 2.
        if (m_rowCount % BlockRows == 0) {
            m_blocks.append(QList<QVariant>());
            m_blocks.last().reserve(BlockRows * columns);
        }
        QList<QVariant> &block = m_blocks.last();
        // Each row takes exactly one cell per field, short rows padded and surplus values dropped,
        // because data() computes a cell's place from that width.
        for (qsizetype column = 0; column < columns; ++column)
            block.append(column < row.size() ? std::move(row[column]) : QVariant());
        row = QVariantList();
        ++m_rowCount;
    }
}

bool ResultStreamModel::canFetchMore(const QModelIndex &parent) const
{
    // While reading to the end the model asks for its pages itself.
    return !parent.isValid() && m_session && m_cursor != 0 && !m_fetching && !m_readingToEnd;
}

void ResultStreamModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        requestPage(PageRows);
}

void ResultStreamModel::requestPage(int rows)
{
    m_fetching = true;
    const quint64 cursor = m_cursor;
    Session *session = m_session;
    QPointer<ResultStreamModel> self(this);
    // The page is read on the worker; it comes back through the application object, which
    // outlives every model, and reaches this one only if it still exists.
    session->call([session, cursor, rows, self](Connection &) {
        RowPage page;
        std::optional<DacError> error;
        try {
            page = session->readCursor(cursor, rows);
            error = std::move(page.error);
        } catch (const DacError &e) {
            error = e;
            // readCursor has already erased the cursor when it throws, so the model must treat the
            // result as ended.
            page.atEnd = true;
        } catch (const std::exception &e) {
            error = DacError(DacError::Kind::Statement, QString::fromUtf8(e.what()));
            page.atEnd = true;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, cursor, page = std::move(page), error = std::move(error)]() mutable {
                if (self)
                    self->appendPage(cursor, std::move(page), std::move(error));
            },
            Qt::QueuedConnection);
    });
}

void ResultStreamModel::appendPage(quint64 cursor, RowPage page, std::optional<DacError> error)
{
    // A page of a cursor the model has let go of (a new result, a stop) is dropped.
    if (cursor != m_cursor)
        return;
    m_fetching = false;
    if (page.atEnd) {
        m_cursor = 0;
        m_later = std::move(page.laterResultSets);
    }
    // An empty page skips the insert, whose last row would otherwise come before its first.
    if (!page.rows.isEmpty()) {
        const int first = m_rowCount;
        beginInsertRows({}, first, first + int(page.rows.size()) - 1);
        appendRows(std::move(page.rows));
        endInsertRows();
    }
    m_error = std::move(error);
    emit pageArrived(m_error ? m_error->message() : QString());
    if (!m_readingToEnd)
        return;
    // Slots of pageArrived may have stopped the read or set another result, so the state is looked
    // at only after the signal.
    if (m_cursor == 0) {
        endReadingToEnd(m_error ? ReadState::Ended : ReadState::Done);
        return;
    }
    // A slot that stopped and restarted the read has already requested a page; a second one must
    // not join it.
    if (!m_fetching)
        requestPage(ReadToEndRows);
    emit readStateChanged(ReadState::Reading);
}

} // namespace dac
