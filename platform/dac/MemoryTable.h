#pragma once

#include "platform/dac/FieldDefinition.h"

#include <QList>
#include <QVariant>

namespace dac {

class Query;

// An in-memory copy of one result set: its field definitions and all its rows. A plain value that
// may be moved between threads; show it with MemoryTableModel.
class MemoryTable
{
public:
    MemoryTable() = default;
    MemoryTable(FieldDefinitions fields, QList<QVariantList> rows);

    // Copies the rest of the query's current result set (from the row after the current one to
    // the end) with its field definitions. The query stays on that result set, at its end.
    static MemoryTable copyFrom(Query &query);

    const FieldDefinitions &fieldDefinitions() const { return m_fields; }
    int fieldCount() const { return m_fields.size(); }
    int fieldIndex(const QString &name) const; // without case, -1 when missing
    int rowCount() const { return m_rows.size(); }
    const QList<QVariantList> &rows() const { return m_rows; }
    const QVariantList &row(int index) const { return m_rows.at(index); }
    QVariant value(int row, int column) const { return m_rows.at(row).at(column); }
    // Throws DacError(Usage) for an unknown field name.
    QVariant value(int row, const QString &fieldName) const;

    void appendRow(QVariantList values); // must have fieldCount() values

private:
    FieldDefinitions m_fields;
    QList<QVariantList> m_rows;
};

} // namespace dac
