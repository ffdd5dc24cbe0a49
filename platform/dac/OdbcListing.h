#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QSqlDatabase;

namespace dac {

// The tables, views and system tables of an open ODBC connection with the type the driver gives each
// (name, "TABLE" / "VIEW" / "SYSTEM TABLE"), read from one catalog call on the connection's own handle.
// QtSql lists one kind per call and trusts the driver to filter by it, which some drivers (MDBTools)
// ignore, so every object came back under every kind. Nothing when the connection has no ODBC handle
// or the driver refuses the call.
std::optional<QList<QPair<QString, QString>>> odbcTables(const QSqlDatabase &db);

// One column of a table as the driver's column listing gives it.
struct OdbcColumn
{
    QString name;
    int dataType = 0;      // the ODBC SQL type code
    int size = 0;          // COLUMN_SIZE, 0 when not given
    int decimalDigits = 0; // DECIMAL_DIGITS
    bool nullable = true;  // false only when the driver says the column takes no NULL
    QString defaultValue;  // COLUMN_DEF as text, empty when none
};

// The columns of the table of exactly this name, in the driver's order, from the catalog call on the
// connection's own handle. QtSql's record() asks the driver for its quote character first, which a
// driver may answer without writing it (MDBTools), and the driver manager then copies an unterminated
// text over the caller's stack; this call needs no quote character. Nothing when the connection has
// no ODBC handle or the driver refuses the call.
std::optional<QList<OdbcColumn>> odbcColumns(const QSqlDatabase &db, const QString &table);

} // namespace dac
