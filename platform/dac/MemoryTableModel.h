#pragma once

#include "platform/dac/MemoryTable.h"

#include <QAbstractTableModel>

namespace dac {

// What a result grid shows of a stored value for a role: NULL displays as empty (IsNullRole true),
// and a floating-point number with every digit it has (a view would round it to six).
QVariant cellData(const QVariant &value, int role);

// Read-only item model over a MemoryTable: one column per field, the field name as horizontal
// header; NULL values display as empty and report Qt::UserRole + 1 (IsNullRole) true.
class MemoryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int IsNullRole = Qt::UserRole + 1;

    explicit MemoryTableModel(QObject *parent = nullptr);
    explicit MemoryTableModel(MemoryTable table, QObject *parent = nullptr);

    void setTable(MemoryTable table);
    const MemoryTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    MemoryTable m_table;
};

} // namespace dac
