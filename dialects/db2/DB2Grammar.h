// The DB2 grammar, written as data in the grammar notation: rules with numbered alternatives, options
// and loops, one per production of the dialect. The recogniser and the tree builders of DB2Parser both
// walk this one description, so the decisions they record and read back are the same by construction.
//
// Nearly every keyword may stand as a name, so many texts read two ways; the first complete reading is
// built. Two readings are settled the other way round from that order: "SELECT ALL a" takes ALL as the
// select mode, and "TRIM(BOTH FROM s)" takes BOTH as the trim kind (each has a second empty alternative,
// tried before the keyword only where the keyword cannot start that reading).
#pragma once

#include "sqlcore/parser/vqGrammar.h"

struct DB2Grammar
{
    TvqGrammar G;

    // Statements and query expressions.
    TvqRule SelectStatement, WithClause, QueryExpression, OrderByClause, ForUpdateClause, ForReadOnlyClause,
        OptimizeForClause, IsolationClause, SubSelect, CommonTableExpression, ColumnNameList, AliasName,
        OrderByItem, QueryPrimary, SelectExpression, SelectClause, FetchFirstClause, SelectList, SelectItem;
    // FROM clause and grouping.
    TvqRule FromClause, GroupByClause, ObjectName, TableReferenceList, TableReference, JoinedTable,
        ReturnDataUntilClause, CorrelationClause, ArgumentList, TablesampleClause, SpecificConditionValue,
        ExpressionList;
    // Conditions.
    TvqRule SearchCondition, AndCondition, NotCondition, Predicate, PredicateOperand, PredicateTail,
        ComparisonOperator, QuantifiedComparison;
    // Expressions.
    TvqRule ColumnReference, ValuesClause, RowValue, Expression, AdditiveExpression, MultiplicativeExpression,
        UnaryExpression, DurationExpression, Primary, Constant, CurrentRegister, FunctionCall,
        WindowSpecification;
    // CASE, CAST and the special-syntax functions.
    TvqRule CaseExpression, CastExpression, ExtractExpression, SubstringExpression, PositionExpression,
        TrimExpression;
    // Names, strings and types.
    TvqRule AnyIdentifier, IdentifierKeyword, StringToken, StringUnit, ExtractField, PrimaryDateTimeField,
        TimeZoneField, NonSecondDateTimeField, UserDefinedType, QualifiedName, DataType, PredefinedType,
        IntervalStartField, IntervalEndField, IntervalSingleField, FunctionNameKeyword, SystemNamePair;

    DB2Grammar();

private:
    void DefineStatements();
    void DefineFrom();
    void DefineConditions();
    void DefineExpressions();
    void DefineNames();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const DB2Grammar &Db2Grammar();

// Spellings the builders store, in the order of the grammar's alternatives.
struct DB2Spelling
{
    int32_t Kind;
    const char *Text;
};
// The fourteen duration keywords of DurationExpression.
const DB2Spelling *DB2DurationKeywords();
// The thirteen function-name keywords.
const DB2Spelling *DB2FunctionNameKeywords();
// The registers after CURRENT, 25 entries of up to five words each (the words' kinds; spellings
// separated by blanks).
struct DB2Register
{
    int32_t Kinds[5];
    const char *Spelling;
};
const DB2Register *DB2CurrentRegisters();
int DB2CurrentRegisterCount();
