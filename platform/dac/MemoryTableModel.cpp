#include "platform/dac/MemoryTableModel.h"

namespace dac {

MemoryTableModel::MemoryTableModel(QObject *parent) : QAbstractTableModel(parent) {}

MemoryTableModel::MemoryTableModel(MemoryTable table, QObject *parent)
    : QAbstractTableModel(parent), m_table(std::move(table))
{
}

void MemoryTableModel::setTable(MemoryTable table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int MemoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

int MemoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.fieldCount();
}

QVariant MemoryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rowCount() || index.column() >= m_table.fieldCount())
        return {};
    const QVariant &value = m_table.row(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return value.isNull() ? QVariant(QString()) : value;
    case Qt::EditRole:
        return value;
    case IsNullRole:
        return value.isNull();
    default:
        return {};
    }
}

QVariant MemoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_table.fieldCount())
            return {};
        return m_table.fieldDefinitions().at(section).name;
    }
    return section + 1;
}

} // namespace dac
