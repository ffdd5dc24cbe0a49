#pragma once

#include <QMetaType>
#include <QSqlField>
#include <QVariant>

struct st_mysql_field;

namespace dac {

// A column of a MariaDB/MySQL result read through the client library itself, and its values made
// from the text the server sends, as Qt's MySQL driver makes them for the results it reads: a grid
// shows the same whichever way its rows came.
struct MySqlColumn
{
    QMetaType type;

    static MySqlColumn describe(const st_mysql_field &field);
    // The column as Qt's driver describes it in a record.
    static QSqlField sqlField(const st_mysql_field &field);

    // data is null for NULL, which is a null value of the column's type.
    QVariant value(const char *data, unsigned long length) const;
};

} // namespace dac
