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
    m_blocks.clear();
    m_rowCount = 0;
    appendRows(std::move(rows));
    m_later.clear();
    endResetModel();
}

void ResultStreamModel::detachSession()
{
    m_session = nullptr;
    m_cursor = 0;
    m_fetching = false;
}

void ResultStreamModel::stopFetching()
{
    if (m_session && m_cursor != 0 && !m_session->isClosed())
        m_session->closeCursor(m_cursor);
    m_cursor = 0;
    m_fetching = false;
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
        if (m_rowCount % BlockRows == 0) {
            m_blocks.append(QList<QVariant>());
            m_blocks.last().reserve(BlockRows * columns);
        }
        QList<QVariant> &block = m_blocks.last();
        for (qsizetype column = 0; column < columns; ++column)
            block.append(column < row.size() ? std::move(row[column]) : QVariant());
        row = QVariantList();
        ++m_rowCount;
    }
}

bool ResultStreamModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_session && m_cursor != 0 && !m_fetching;
}

void ResultStreamModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    m_fetching = true;
    const quint64 cursor = m_cursor;
    Session *session = m_session;
    QPointer<ResultStreamModel> self(this);
    // The page is read on the worker; it comes back through the application object, which
    // outlives every model, and reaches this one only if it still exists.
    session->call([session, cursor, self](Connection &) {
        RowPage page;
        QString error;
        try {
            page = session->readCursor(cursor, PageRows);
            if (page.error)
                error = page.error->message();
        } catch (const DacError &e) {
            error = e.message();
            page.atEnd = true;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            page.atEnd = true;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, cursor, page = std::move(page), error]() mutable {
                if (self)
                    self->appendPage(cursor, std::move(page), error);
            },
            Qt::QueuedConnection);
    });
}

void ResultStreamModel::appendPage(quint64 cursor, RowPage page, const QString &error)
{
    // A page of a cursor the model has let go of (a new result, a stop) is dropped.
    if (cursor != m_cursor)
        return;
    m_fetching = false;
    if (page.atEnd) {
        m_cursor = 0;
        m_later = std::move(page.laterResultSets);
    }
    if (!page.rows.isEmpty()) {
        const int first = m_rowCount;
        beginInsertRows({}, first, first + int(page.rows.size()) - 1);
        appendRows(std::move(page.rows));
        endInsertRows();
    }
    emit pageArrived(error);
}

} // namespace dac
