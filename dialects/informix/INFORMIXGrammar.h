// The Informix grammar, written as data in the grammar notation: rules with numbered alternatives, options
// and loops, one per production of the dialect. The recogniser and the tree builders both walk this one
// description, so the decisions they record and read back are the same by construction.
//
// Conditions and values are apart: a value expression is arithmetic only, and comparisons stand only in
// search conditions. In criterion mode (StrictConditions False) a predicate may lack its left operand and
// "= TRUE" / "= FALSE" test against the boolean constants.
#pragma once

#include "sqlcore/parser/vqGrammar.h"

struct INFORMIXGrammar
{
    TvqGrammar G;

    // Queries.
    TvqRule SelectStatement, Subquery, QueryExpression, SelectItem, Alias, ForClause;
    // Names and FROM.
    TvqRule Identifier, KeywordIdentifier, ObjectName, ObjectNamePart, DottedName, FromList, FromSource,
        JoinPart, JoinType, OuterOrInner, FromAlias;
    // Search conditions.
    TvqRule SearchCondition, NotCondition, BooleanValue, ComparisonOperand, InList, ComparisonOperator,
        QuantifiedSubquery, InValueList;
    // Value expressions.
    TvqRule Expression, BinaryOperator, UnaryExpression, Sign, Postfix, SelectedField, Primary,
        CastExpression, CaseExpression, SimpleWhen, SearchedWhen, CollectionConstructor, CollectionKind,
        CollectionSubquery, TypedName, FunctionCall, ExpressionList, StringLiteral;
    // Literals, types and qualifiers.
    TvqRule Literal, SequenceReference, DatetimeValue, DatetimeRest, Seconds, IntervalValue, DataType,
        UserTypeName, BuiltinType, DatetimeField;

    INFORMIXGrammar();

private:
    void DefineQueries();
    void DefineNames();
    void DefineConditions();
    void DefineExpressions();
    void DefineLiterals();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const INFORMIXGrammar &InformixGrammar();
