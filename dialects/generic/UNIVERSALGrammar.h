// The universal grammar, written as data in the grammar notation: rules with numbered alternatives,
// options and loops. The recogniser and the tree builders of UNIVERSALParser both walk this one
// description, so the decisions they record and read back are the same by construction.
//
// It accepts, besides ANSI SQL: names in brackets, double quotes or back quotes; TRUE and FALSE as
// names; parameters "?", "?" n, ":" and "@" with a name or number; "!=", "!<", "!>", "%", "~", "||";
// ODBC escape literals and hexadecimal numbers; select items alias "=" expression; table-valued
// functions; an empty select list and an empty FROM list; joins nested without parentheses; EXCEPT and
// INTERSECT; object names of up to four parts and column references of up to five.
#pragma once

#include "dialects/generic/GenericGrammar.h"

struct UNIVERSALGrammar : GenericGrammarRules
{
    UNIVERSALGrammar();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const UNIVERSALGrammar &UniversalGrammar();
