/*
 * Holds rows in memory beside their field definitions, filled from a query by copyFrom() or row by
 * row through appendRow(). Values are found by position, or by a name that fieldIndex() resolves
 * first.
 */
#include "platform/dac/MemoryTable.h"

#include "platform/dac/DacError.h"
#include "platform/dac/Query.h"

namespace dac {

MemoryTable::MemoryTable(FieldDefinitions fields, QList<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

MemoryTable MemoryTable::copyFrom(Query &query)
{
    MemoryTable table;
    table.m_fields = query.fieldDefinitions();
    const int count = table.m_fields.size();
    while (query.next()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << query.value(i);
        table.m_rows << std::move(row);
    }
    return table;
}

// With duplicate names, as a join can produce, the first field wins.
int MemoryTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant MemoryTable::value(int row, const QString &fieldName) const
{
    const int column = fieldIndex(fieldName);
    if (column < 0)
        throw DacError(DacError::Kind::Usage, QStringLiteral("no field named %1").arg(fieldName));
    // Only the name is checked; the row must lie within 0 and rowCount() - 1.
    return m_rows.at(row).at(column);
}

void MemoryTable::appendRow(QVariantList values)
{
    // Keeps each appended row as wide as the field list, which lookups by column rely on.
    if (values.size() != m_fields.size())
        throw DacError(
            DacError::Kind::Usage,
            QStringLiteral("a row of %1 values for %2 fields").arg(values.size()).arg(m_fields.size()));
    m_rows << std::move(values);
}

} // namespace dac
