// The SQL-89 grammar, written as data in the grammar notation: rules with numbered alternatives,
// options and loops, so that recognition and tree building read the same decisions.
//
// It reads queries only, and has no join syntax: a FROM clause is a comma-separated list of tables,
// views, table functions, derived tables and parenthesised lists, and tables are joined by conditions
// in WHERE. Beyond ANSI SQL-89 it accepts: TRUE, FALSE, the aggregate names and the 50 descriptor words
// as names; parameters "?" [n] and ":" with a name or number; "!=", "!<", "!>", "%" and the prefix "~";
// ODBC escape literals and hexadecimal numbers; CASE and CAST; select items alias "=" expression and
// string aliases; EXCEPT and INTERSECT; an empty select list and an empty FROM list; a closing ";";
// object names of up to four parts and column references of up to five; ALL, DISTINCT or "*" in any
// function's arguments. Date, time and interval types and literals, SUBSTRING and EXTRACT with their
// keyword forms do not exist (DATE and the like are plain names).
#pragma once

#include "dialects/generic/GenericGrammar.h"

struct SQL89Grammar : GenericGrammarRules
{
    SQL89Grammar();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const SQL89Grammar &Sql89Grammar();
