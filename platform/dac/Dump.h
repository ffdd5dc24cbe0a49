#pragma once

#include <QString>

namespace dac {

class Query;

enum class DumpFormat {
    SqlInserts, // one "INSERT INTO table (cols) VALUES (...);" line per row
    Csv,        // RFC 4180: a header line, then one line per row; NULL is an empty unquoted field
};

// Writes the rest of the query's current result set to a file, replacing it, in UTF-8. tableName
// is written as given (quote it beforehand when needed); it is used only by SqlInserts. Returns the
// number of rows written. Throws DacError(Usage) when the file cannot be written; the file is
// written to a temporary name first, so a failure leaves any earlier file untouched.
qint64 dumpToFile(Query &query, const QString &path, DumpFormat format, const QString &tableName = {});

} // namespace dac
