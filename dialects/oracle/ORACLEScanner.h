// ORACLEScanner: the scanner of the Oracle dialect: names (with "#" and "$" inside), double-quoted names,
// strings and N'...' national strings, numbers, 0x hexadecimal numbers, ODBC date-time escapes, the
// parameters "?", ":" and "&" with their names, "=>", "@" and the comparison operators with "!". Token
// kinds are those of ORACLETokens.h.
#pragma once

#include "dialects/generic/GenericScanner.h"

class ORACLEScanner : public TvqGenericScanner
{
public:
    ORACLEScanner();
};
