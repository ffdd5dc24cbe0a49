#pragma once

#include "platform/dac/MemoryTable.h"

#include <QMap>
#include <QString>

namespace dac {

class Connection;

// Catalog listings in one shape for every server, as in-memory tables.
//
// kind "Tables": columns TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE; the type is one of
//   "TABLE", "SYSTEM TABLE", "VIEW", "SYSTEM VIEW". Restrictions: TABLE_CATALOG, TABLE_SCHEMA,
//   TABLE_NAME, TABLE_TYPE.
// kind "Columns": columns TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION
//   (from 1), DATA_TYPE (the server's type name), DATA_LENGTH, DATA_PRECISION, DATA_SCALE,
//   NULLABLE (1 or 0), DEFAULT_VALUE. Restrictions: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
//   COLUMN_NAME.
// A restriction keeps the rows whose column equals its value (exact, as the server stores the
// name); an empty value restricts nothing. Catalog and schema are empty where the server has none
// (SQLite: schema "main"; Firebird: neither). Rows are ordered by schema, table and position.
// Through ODBC the driver's own table and column listings give the rows: no catalog or schema, the
// types by ODBC type name ("VARCHAR", "INTEGER", ...); a catalog restriction other than the connected
// database, or a schema restriction, leaves no rows.
// Throws DacError(Usage) for an unknown kind or restriction name, DacError(Statement) when the
// catalog cannot be read.
MemoryTable metadata(Connection &connection, const QString &kind,
                     const QMap<QString, QString> &restrictions = {});

} // namespace dac
