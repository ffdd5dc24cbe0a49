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

#include "sqlcore/parser/vqGrammar.h"

struct UNIVERSALGrammar
{
    TvqGrammar G;

    // Names, literals and data types.
    TvqRule Name, KeywordName, StringLiteral, ObjectName, ColumnReference, QualifiedName, DomainName, Literal,
        DataType, PredefinedType, CharacterType, IntervalQualifier, NonSecondField, IntervalStartField,
        IntervalEndField, IntervalSingleField;
    // Value expressions and function calls.
    TvqRule Expression, AdditiveExpression, MultiplicativeExpression, UnaryExpression, PrimaryExpression,
        FunctionCall, BuiltinFunctionName, ArgumentList, ExpressionList, SubstringExpression, CaseExpression,
        CastExpression;
    // Search conditions and predicates.
    TvqRule SearchCondition, BooleanTerm, BooleanFactor, BooleanPrimary, PredicateOperand, PredicateTail,
        ComparisonOperator, QuantifiedSubquery;
    // FROM clause and joins.
    TvqRule FromClause, TableReferenceList, TableReference, JoinPart, JoinType, Correlation;
    // Query expressions and the select list.
    TvqRule SelectStatement, Subquery, QueryExpression, QueryPrimary, QuerySpecification, SelectHead,
        SelectList, SelectItem, AliasName, GroupByClause, OrderByClause, SortSpecification;

    UNIVERSALGrammar();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const UNIVERSALGrammar &UniversalGrammar();
