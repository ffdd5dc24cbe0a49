// What the grammars of the generic dialects share: the productions they have in common, declared once
// under the same names (so the shared tree builders find them in either grammar), and the grammar
// pieces they are written with.
#pragma once

#include "sqlcore/parser/vqGrammar.h"

#include <initializer_list>

struct GenericGrammarRules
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

    // Declares the rules above in G (constructs of a production - predefined-type, character-type,
    // interval-qualifier, predicate-operand, predicate-tail, join-type - as inline rules).
    GenericGrammarRules();
    // Marks the start symbols of the eight parser entries and finishes G.
    void FinishStarts();
};

// ( (0) k0 | (1) k1 | ... ) over single tokens.
TvqGrammarExpr AnyOf(std::initializer_list<int32_t> Kinds);

// Only paths whose token Ahead places after the last one consumed is one of Kinds (of the kinds 0 to
// MaxKind). It prunes a branch that cannot go on without one of Kinds there, after consuming only
// tokens that another branch consumes as well, so neither the language nor the error position changes.
TvqGuard AheadIs(int Ahead, std::initializer_list<int32_t> Kinds, int32_t MaxKind);

// One optional level of a dotted name whose parts end with a dot (of kind Dot) Ahead tokens on: taken
// when that dot is there, skipped when it is not. Exact only where no dot can follow the whole name.
TvqGrammarExpr DottedLevel(const TvqGrammarExpr &Body, int Ahead, int32_t Dot, int32_t MaxKind);
