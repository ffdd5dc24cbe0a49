// SQLiteScanner: the scanner of the SQLite dialect: names plain, in square brackets, double quotes or
// back quotes; strings without escapes; numbers, hexadecimal numbers and ODBC date-time escapes; "@name"
// parameters; the bitwise, shift and "==" operators. Token kinds are those of SQLiteTokens.h.
#pragma once

#include "dialects/generic/GenericScanner.h"

class SQLiteScanner : public TvqGenericScanner
{
public:
    SQLiteScanner();
};
