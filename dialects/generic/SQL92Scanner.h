// SQL92Scanner: the scanner of the SQL-92 dialect: names plain or in double quotes, strings, numbers,
// ODBC escape literals, hexadecimal numbers, parameters written with "?" or ":", and the operators
// "!=", "!<", "!>", "%", "~" and "||". Token kinds are those of SQL92Tokens.h.
#pragma once

#include "dialects/generic/GenericScanner.h"

class SQL92Scanner : public TvqGenericScanner
{
public:
    SQL92Scanner();
};
