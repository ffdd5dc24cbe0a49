// The SQL-92 grammar, written as data in the grammar notation: rules with numbered alternatives,
// options and loops. The recogniser and the tree builders of SQL92Parser both walk this one
// description, so the decisions they record and read back are the same by construction.
//
// It reads queries only. Beyond ANSI SQL-92 it accepts: TRUE, FALSE and the aggregate names as names;
// parameters "?" [n] and ":" with a name or number; "!=", "!<", "!>", "%" and the prefix "~"; ODBC
// escape literals and hexadecimal numbers; select items alias "=" expression and string aliases; table
// functions in FROM; an empty select list and an empty FROM list; a closing ";"; object names of up to
// four parts and column references of up to five; ALL, DISTINCT or "*" in any function's arguments;
// joins nested without parentheses. It does not accept NATURAL joins, USING, UNION JOIN,
// CORRESPONDING, row values, MATCH, UNIQUE, OVERLAPS, IS TRUE/FALSE/UNKNOWN, INTERVAL literals,
// COLLATE, the keyword forms of POSITION, TRIM, CONVERT and TRANSLATE, USER, VALUE, TABLE or VALUES.
#pragma once

#include "dialects/generic/GenericGrammar.h"

struct SQL92Grammar : GenericGrammarRules
{
    // EXTRACT and its fields, which the universal grammar does not have.
    TvqRule ExtractExpression, ExtractCall, ExtractField, DatetimeField, TimeZoneField;

    SQL92Grammar();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const SQL92Grammar &Sql92Grammar();
