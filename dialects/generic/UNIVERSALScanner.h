// UNIVERSALScanner: the scanner of the universal dialect. It reads the lexical forms of many servers at
// once: names in brackets, double quotes and back quotes, ODBC escape literals, hexadecimal numbers,
// parameters written with "?", ":" or "@", and the operators "!=", "!<", "!>", "%", "~" and "||".
// Token kinds are those of UNIVERSALTokens.h.
#pragma once

#include "dialects/generic/GenericScanner.h"

class UNIVERSALScanner : public TvqGenericScanner
{
public:
    UNIVERSALScanner();
};
