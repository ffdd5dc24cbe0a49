// IBScanner: the scanner of the InterBase dialect; "?" and ":" are tokens of their own (a parameter's
// name after ":" is a separate identifier). Token kinds are those of IBTokens.h.
#pragma once

#include "dialects/interbase/IBFamilyScanner.h"

class IBScanner : public TvqIBFamilyScanner
{
public:
    IBScanner();
};
