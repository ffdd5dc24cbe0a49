#pragma once

#include "platform/dac/MemoryTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// The CREATE TABLE script of an SQL Server table, written from catalog rows. The catalog statements
// are tableScriptStatements(); each takes the parameter NAME (the name as the list shows it, with or
// without its schema) and returns one of the tables below, in this order.
struct TableScriptCatalog
{
    dac::MemoryTable object;       // object_id, name, schema_name, schema_id, name_width (w2)
    dac::MemoryTable columns;      // column rows, in column order
    dac::MemoryTable indexes;      // primary keys first
    dac::MemoryTable indexColumns; // index_id, name, key_ordinal, is_included_column, column_id
    dac::MemoryTable checks;       // name, definition
    dac::MemoryTable foreignKeys;  // name, column_name, referenced_table, referenced_column
    dac::MemoryTable triggers;     // definition
    dac::MemoryTable properties;   // name, value
};

// The catalog statements, in the order of TableScriptCatalog's fields.
QStringList tableScriptStatements();
// Fills a catalog from the statements' results (in the same order); missing ones stay empty.
TableScriptCatalog tableScriptCatalog(const QList<dac::MemoryTable> &results);
// The script text. Empty when the catalog holds no object row.
QString tableScript(const TableScriptCatalog &catalog);
