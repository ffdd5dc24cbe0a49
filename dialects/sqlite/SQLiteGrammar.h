// The SQLite grammar, written as data in the grammar notation: rules with numbered alternatives, options
// and loops, one per production of the dialect. The recogniser and the tree builders of SQLiteParser both
// walk this one description, so the decisions they record and read back are the same by construction.
//
// Values and conditions share one expression grammar: a comparison may stand wherever a value may, and
// any value may stand as a condition. In criterion mode (StrictConditions False) a predicate or a
// comparison may lack its left operand.
#pragma once

#include "sqlcore/parser/vqGrammar.h"

struct SQLiteGrammar
{
    TvqGrammar G;

    // Query structure.
    TvqRule SelectStatement, SubSelectStatement, WithClause, WithClauseItem, AliasExpressionsList,
        AliasExpression, UnionChain, SubQuerySelectExpression, SelectClause, SelectItems, SelectItem,
        FromClause, FromGroup, FromSource, JoinedSource, ObjectAlias, GroupByList, OrderByClause, OrderByItem,
        Limit, DatabaseObject, ExpressionsList, SearchCondition, Identifier, NonReservedKeyword, TokenString;
    // Expressions.
    TvqRule ExpressionOr, LogicalOperator, ExpressionNot, PredicateTail, InList, RelationalComparison,
        EqualityOperator, RelationalOperator, BitExpression, BinaryOperator, ChainOperator, UnaryExpression,
        Primary, ExpressionConstant, ObjectColumn, FunctionCall, QualifiedName, ExpressionCaseFunction,
        ExpressionCast, DataType, TypeUser, StandardType, SimpleTypeWord, CharacterType;

    SQLiteGrammar();

private:
    void DefineQueries();
    void DefineExpressions();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const SQLiteGrammar &SqliteGrammar();

// The type words of SimpleTypeWord in the order of its alternatives, with the spellings the tree holds
// ("Double" "Precision" for the one two-word type); 34 entries.
struct SQLiteTypeWord
{
    int32_t Kind;
    const char *Spelling;
};
const SQLiteTypeWord *SQLiteSimpleTypeWords();
int SQLiteSimpleTypeWordCount();
