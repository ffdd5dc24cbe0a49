// The MySQL grammar, written as data in the grammar notation: 59 productions with their numbered
// alternatives, options and loops. The recogniser and MYSQLTreeBuilder both walk this one description,
// so the decisions recorded and read back agree by construction. Every keyword is reserved except the
// ones NonReservedKeyword lists; there is no WITH, no UNION DISTINCT/EXCEPT/INTERSECT, no NATURAL join,
// USING or index hint and no "@@" variable.
#pragma once

#include "sqlcore/parser/vqGrammar.h"

struct MYSQLGrammar
{
    TvqGrammar G;

    // Statement structure and the query specification.
    TvqRule SelectStatement, SearchCondition, QueryExpression, OrderByClause, SubSelectStatement, OrderByItem,
        Expression, QueryTerm, QuerySpecification, SelectClause, FromClause, GroupByList, LimitClause,
        ProcedureClause, LockingClause, FunctionOrAggregateCall, SelectItems, StringToken, SelectItem,
        ObjectName, SelectItemAlias;
    // FROM sources, names and lists.
    TvqRule FromGroup, FromSource, JoinedSource, ObjectAlias, ArgumentList, Identifier, InValueList;
    // Conditions and expression levels.
    TvqRule AndCondition, NotCondition, Predicate, AdditiveExpression, ComparisonOperator, SubQueryComparison,
        AndExpression, NotExpression, ExpressionPredicate, MultiplicativeExpression, PrefixExpression;
    // Primaries, special forms, time units and data types.
    TvqRule PrimaryExpression, Constant, ObjectColumn, ExtractExpression, CaseExpression, CastExpression,
        GroupConcatCall, ConvertExpression, TrimExpression, IntervalExpression, DataType, ExtractField,
        DatetimeField, TimeZoneField, NonSecondDatetimeField, UserType, QualifiedName, KeywordFunctionName,
        SystemVariableKeyword, NonReservedKeyword;

    MYSQLGrammar();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const MYSQLGrammar &MySQLGrammar();
