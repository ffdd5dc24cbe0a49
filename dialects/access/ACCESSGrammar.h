// The MS Access (Jet) grammar, written as data in the grammar notation: one rule per production, with
// numbered alternatives, options and loops. The recogniser and the tree builders both walk this one
// description, so the decisions they record and read back are the same by construction.
//
// Values and conditions share one expression grammar: a condition may stand wherever a value may, and any
// value may stand as a condition. In criterion mode (StrictConditions False) a predicate may lack its
// left operand. The derived-table form of FROM needs Jet 4 (version code 4); the INTO target is read only
// while the provider allows an INTO clause.
#pragma once

#include "sqlcore/parser/vqGrammar.h"

class TvqBaseParser;

// The Jet generation a parser reads: 3 or 4 (the default).
struct ACCESSParserSettings
{
    int ServerVersionCode = 4;
    virtual ~ACCESSParserSettings() = default;
};

int ACCESSServerVersionCode(const TvqBaseParser &Parser);

struct ACCESSGrammar
{
    TvqGrammar G;

    // Statements, unions and ORDER BY.
    TvqRule SelectStatement, Subquery, QueryExpression, QueryTerm, OrderByClause, OrderByItem, Expression,
        Condition;
    // The SELECT block.
    TvqRule QueryBlock, SelectClause, IntoClause, ObjectName, FromClause, GroupByClause, SelectList,
        SelectItem;
    // Names, FROM and joins.
    TvqRule DatabaseObjectName, FromGroup, FromSource, JoinPart, JoinType, ObjectAlias, ArgumentList,
        SimpleIdentifier;
    // Conditions and predicates.
    TvqRule AndCondition, NotCondition, Predicate, PredicateTail, ComparisonOperator, ExpressionList;
    // Values.
    TvqRule AdditiveExpression, MultiplicativeExpression, UnaryExpression, PrimaryExpression, Literal,
        StringLiteral, AliasName;
    // Column references and function calls.
    TvqRule ColumnReference, NameSeparator, ColumnLastPart, AggregateName, FunctionCall, BuiltinFunctionName;

    ACCESSGrammar();

private:
    void DefineQueries();
    void DefineFrom();
    void DefineConditions();
    void DefineValues();
    void DefineNames();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const ACCESSGrammar &AccessGrammar();

// A word of a fixed-spelling table: its token kind and how the tree writes it.
struct ACCESSWord
{
    int32_t Kind;
    const char *Spelling;
};
// The 119 built-in function names in the order of BuiltinFunctionName's alternatives; the first six are
// written as keywords, the others as built-in names.
const ACCESSWord *ACCESSBuiltinFunctions();
int ACCESSBuiltinFunctionCount();
constexpr int kACCESSKeywordFunctionCount = 6;
// The keywords a column's last part may be, in the order of ColumnLastPart's alternatives 1 on.
const int32_t *ACCESSColumnKeywords();
int ACCESSColumnKeywordCount();
