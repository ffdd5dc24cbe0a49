// SQL2003Scanner: the scanner of the SQL:2003 dialect: names plain or in double quotes, strings plain or
// with the prefixes n, u& and x, numbers, parameters written with "?" or ":", END-EXEC, and the operators
// "!=", "%", "~" and "||". Token kinds are those of SQL2003Tokens.h.
#pragma once

#include "dialects/generic/GenericScanner.h"

class SQL2003Scanner : public TvqGenericScanner
{
public:
    SQL2003Scanner();
};
