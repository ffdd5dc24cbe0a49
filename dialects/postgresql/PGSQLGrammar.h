// The PostgreSQL grammar, written as data in the grammar notation: rules with numbered alternatives,
// options and loops. The recogniser and the tree builders both walk this one description.
//
// Some forms are factored so that they accept the same texts with one path where a literal reading
// would keep several for the length of a bracket: a bracket
// in an expression is read once and then decides between a bracketed expression, a row of two or more
// expressions and a sub-query; a predicate reads its left operand once and then its LIKE, OVERLAPS, IN
// or BETWEEN part; a frame bound reads its expression once before PRECEDING or FOLLOWING; a call is
// read once and then takes an optional OVER. OVERLAPS therefore follows any operand, not only a
// bracketed pair. OPERATOR(schema.op) takes the one-character operators (+, -, *, ...) as well.
#pragma once

#include "sqlcore/parser/vqGrammar.h"

#include <QStringList>

// What a parser holds for the grammar's comparison-operator test: an operator whose text is in the
// list cannot begin an operand (">= 5" is no prefix-operator expression). Parsers of this dialect
// derive from it; any other parser reads the default list.
class PGSQLComparisonOperators
{
public:
    virtual ~PGSQLComparisonOperators() = default;
    QStringList ComparisonOperators = DefaultList();
    // =, >, <, >=, <=, <>, !=, ~~, ~~*, !~~, !~~*, ~, ~*, !~, !~*
    static QStringList DefaultList();
};

struct PGSQLGrammar
{
    TvqGrammar G;

    // Query structure.
    TvqRule SelectStatement, WithClause, WithClauseItem, AliasExpressionsList, AliasExpression, UnionChain,
        UnionOperand, SubSelectStatement, SubQuerySelectExpression, SelectClause, SelectItems, SelectItem,
        SelectIntoClause, QualifiedName, GroupByList, OrderByClause, OrderByItem, Limit, Offset,
        DatabaseObject, Identifier, ExpressionOr, ExpressionsList;
    // Conditions and operators.
    TvqRule EqualityComparison, ExpressionCompWithSet, Predicate, PredicateHead, PredicateTail, InSource,
        InList, OperatorExpression, OperatorSymbol, ExpressionNotNull, TruthValue, AdditiveExpression,
        SignedExpression;
    // Primaries and functions.
    TvqRule Primary, PrefixOperator, BracketTail, FieldSelections, ObjectColumn, FunctionCall,
        BuiltinFunctionName, WindowFunctionCall, ExpressionCaseFunction, ExpressionCast,
        ExpressionFunctionSubString, ExtractOrLengthFunction, ArrayConstructor, RowConstructor, ArrayElement,
        ArrayElementList, ExtractFunction, LengthFunction, ExtractField, ExtractTimeUnit,
        ExtractTimeZoneField, NonReservedKeyword;
    // FROM clause and joins.
    TvqRule FromClause, FromGroup, FromSource, JoinedSource, ObjectAlias;
    // WINDOW clause.
    TvqRule WindowClause, WindowItem, WindowSpecification, FrameBound;
    // Literals and data types.
    TvqRule DataType, SimpleTypeName, SizedTypeName, TypeUser, TokenString, ExpressionConstant,
        IntervalLiteral, IntervalQualifier, IntervalStartField, IntervalEndField, IntervalSingleField,
        DateTimeField;

    PGSQLGrammar();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const PGSQLGrammar &PgSQLGrammar();
