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
    m_rows = std::move(rows);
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
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultStreamModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ResultStreamModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size())
        return {};
    return cellData(m_rows.at(index.row()).at(index.column()), role);
}

QVariant ResultStreamModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_fields.size() ? QVariant(m_fields.at(section).name) : QVariant();
    return section + 1;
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
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(page.rows.size()) - 1);
        m_rows.append(std::move(page.rows));
        endInsertRows();
    }
    emit pageArrived(error);
}

} // namespace dac
