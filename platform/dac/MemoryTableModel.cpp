/*
 * Presents a MemoryTable to Qt's item views. data() and headerData() check the position, and
 * cellData() turns the stored value into what a role asks for. setTable() swaps the whole table
 * inside a model reset.
 */
#include "platform/dac/MemoryTableModel.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace dac {

namespace {

// A single-precision value widened to double carries binary noise in its last digits (6673.81 reads
// as 6673.81005859375): its shortest text is taken as a float's.
QString shortestFloatText(float number)
{
    // Fixed notation of the smallest floats, near 1e-45, takes about 50 characters, so 64 hold
    // either form.
    char buffer[64];
    const bool plain = std::abs(number) < 1e15f;
    const auto result = plain
                            ? std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed)
                            : std::to_chars(buffer, buffer + sizeof buffer, number);
    // to_chars() writes no terminating zero, so the length comes from the end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QVariant cellData(const QVariant &value, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        // Comes before the type tests, since a NULL of type Double would otherwise be shown as 0.
        if (value.isNull())
            return QString();
        if (value.typeId() == QMetaType::Double) {
            const double number = value.toDouble();
            // Plain digits while they stay readable; an exponent beyond.
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            // 1234567.5 is shown in full, while from 1e15 on the form with an exponent may be
            // used. The shortest text that reads back as the same double is taken.
            return locale.toString(number, std::abs(number) < 1e15 ? 'f' : 'g',
                                   QLocale::FloatingPointShortest);
        }
        if (value.typeId() == QMetaType::Float)
            return shortestFloatText(value.toFloat());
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
    // Views drop their indexes and selection on a reset, which is needed because the new table may
    // differ in rows and columns.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int MemoryTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children; without this a tree view would find the whole table again below each
    // cell.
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
    // Vertical headers number the rows from 1.
    return section + 1;
}

} // namespace dac
