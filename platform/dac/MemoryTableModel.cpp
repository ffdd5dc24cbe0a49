#include "platform/dac/MemoryTableModel.h"

#include <QLocale>
#include <cmath>

namespace dac {

QVariant cellData(const QVariant &value, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        if (value.isNull())
            return QString();
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double number = value.toDouble();
            // Plain digits while they stay readable; an exponent beyond.
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            return locale.toString(number, std::abs(number) < 1e15 ? 'f' : 'g',
                                   QLocale::FloatingPointShortest);
        }
        return value;
    case Qt::EditRole:
        return value;
    case MemoryTableModel::IsNullRole:
        return value.isNull();
    default:
        return {};
    }
}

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
    return cellData(m_table.row(index.row()).at(index.column()), role);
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
