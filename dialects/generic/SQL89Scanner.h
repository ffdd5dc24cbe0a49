// SQL89Scanner: the scanner of the SQL-89 dialect: names plain or in double quotes, strings, numbers,
// ODBC escape literals, hexadecimal numbers, parameters written with "?" or ":", the operators "!=",
// "!<", "!>", "%", "~" and "||", and the descriptor words spelt with hyphens (TABLE-NAME, ROW-COUNT ...)
// as one token each. Token kinds are those of SQL89Tokens.h.
#pragma once

#include "dialects/generic/GenericScanner.h"

class SQL89Scanner : public TvqGenericScanner
{
public:
    SQL89Scanner();
};
