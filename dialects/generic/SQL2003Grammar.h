// The SQL:2003 grammar, written as data in the grammar notation: rules with numbered alternatives,
// options and loops, so that recognition and tree building read the same decisions.
//
// It reads queries only. Beyond ANSI SQL:2003 it accepts: TRUE, FALSE, the aggregate names and the
// multipliers K, M and G as names; parameters "?" [n] and ":" with a name or number; "!=", "%" and the
// prefix "~"; select items alias "=" expression and string aliases; table functions in FROM; an empty
// select list and an empty FROM list; a closing ";"; object names of up to four parts and column
// references of up to five; ALL, DISTINCT or "*" in any function's arguments; joins nested without
// parentheses; a whole condition wherever an expression stands. It does not accept WITH RECURSIVE,
// window functions, ROLLUP, CUBE, FETCH FIRST, NATURAL joins, USING, LATERAL, TABLESAMPLE, UNNEST,
// CORRESPONDING, row values other than OVERLAPS, MULTISET and ARRAY, IS TRUE/FALSE/UNKNOWN, SIMILAR,
// MATCH, UNIQUE, the keyword forms of POSITION, TRIM, CONVERT, TRANSLATE, OVERLAY and NORMALIZE, TABLE
// or VALUES.
#pragma once

#include "dialects/generic/GenericGrammar.h"

struct SQL2003Grammar : GenericGrammarRules
{
    // Names.
    TvqRule AliasNameList;
    // Data types.
    TvqRule CharacterSetName, CollateClause, CharacterLargeObjectType, NationalCharacterStringType,
        NationalCharacterLargeObjectType, BinaryLargeObjectStringType, CharacterLength, LargeObjectLength,
        CharLengthUnits, Multiplier, NumericType, ExactNumericType, ApproximateNumericType, BooleanType,
        DatetimeType, WithOrWithoutTimeZone, IntervalType, NonSecondIntervalField, RowType, RowTypeBody,
        FieldDefinition, ReferenceType, ReferencedType, ScopeClause, TableName;
    // Expressions and special forms.
    TvqRule OverlapsPredicate, IntervalLiteral, ExtractExpression, ExtractCall, ExtractField, DatetimeField,
        TimeZoneField;
    // The WITH clause.
    TvqRule WithClause, WithListElement;

    SQL2003Grammar();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const SQL2003Grammar &Sql2003Grammar();
