// FBScanner: the scanner of the Firebird dialect: the InterBase family's automaton with x'...' strings and
// named parameters (?name, :name, @name). Token kinds are those of FBTokens.h.
#pragma once

#include "dialects/interbase/IBFamilyScanner.h"

class FBScanner : public TvqIBFamilyScanner
{
public:
    FBScanner();
};
