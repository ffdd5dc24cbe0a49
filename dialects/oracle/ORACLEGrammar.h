// The Oracle grammar, written as data in the grammar notation: rules with numbered alternatives, options
// and loops, one per production of the dialect (statements, WITH, ORDER BY, FOR UPDATE, the hierarchical
// and MODEL clauses, conditions, expressions, data types, FROM, names and the special forms). The
// recogniser and the tree builders both walk this one description, so the decisions they record and read
// back are the same by construction.
//
// The parser's server-version code (ORACLEParserSettings) gates WITH, CONNECT BY and FOR UPDATE WAIT (9
// and up), the ANSI joins (9 and up), NOCYCLE and SEED (10 and up). In criterion mode (StrictConditions
// False) a predicate may lack its subject, and "= TRUE" / "= FALSE" compare with the constants.
#pragma once

#include "sqlcore/parser/vqGrammar.h"

class TvqBaseParser;

// What a recognition reads besides the tokens: the server-version code the provider passes (7, 8, 9 or
// 10). A parser that does not carry these settings reads as 10.
struct ORACLEParserSettings
{
    int ServerVersionCode = 10;
    virtual ~ORACLEParserSettings() = default;
};

int OracleServerVersionCode(const TvqBaseParser &Parser);

struct ORACLEGrammar
{
    TvqGrammar G;

    // Statements and query blocks.
    TvqRule SelectStatement, Subquery, QueryExpression, QueryTerm, QueryBlock, SelectClause, SelectList,
        FromClause, GroupByClause, Condition, Expression, Identifier;
    // WITH.
    TvqRule WithClause, WithClauseItem, ColumnAliasList, SearchClause, SearchItem, CycleClause;
    // ORDER BY, FOR UPDATE, restriction, column references, hierarchical clause.
    TvqRule OrderByClause, OrderByItem, ForUpdateClause, SubqueryRestriction, ColumnReference,
        HierarchicalQueryClause;
    // MODEL.
    TvqRule ModelClause, CellReferenceOptions, ReturnRowsClause, ReferenceModel, MainModel,
        ModelColumnClauses, PartitionByClause, ModelColumnList, ModelColumn, ModelRulesClause, ModelRule,
        CellAssignment, CellDimension;
    // Conditions and operator levels.
    TvqRule ConditionTerm, ConditionFactor, Predicate, PredicateSubject, PredicateTail, ComparisonOperator,
        ComparisonOperand, QuantifiedComparison, ExpressionList, TypeListItem, ArgumentList, Argument,
        AdditiveExpression, MultiplicativeExpression, UnaryExpression;
    // Primaries.
    TvqRule MemberExpression, Primary, ExpressionRow, FunctionCall, Literal, AnalyticFunction,
        WindowingClause;
    // Data types.
    TvqRule DataType, BuiltinDataType;
    // FROM and select items.
    TvqRule FromJoinList, FromPrimary, JoinContinuation, FromSource, ObjectAlias, PartitionExtension,
        SampleClause, SelectItem;
    // Names and literals.
    TvqRule QualifiedName, DatabaseObjectName, UserTypeName, KeywordIdentifier, StringLiteral,
        IntervalLiteral, IntervalQualifier, IntervalLeadingField, IntervalTrailingField, SingleIntervalField,
        DatetimeField;
    // Special forms.
    TvqRule KeepAggregate, CaseExpression, CastExpression, SubstringFunction, TranslateFunction,
        ExtractFunction, ExtractField, CursorExpression, XmlaggFunction, ListaggFunction,
        DatetimeDifferenceInterval, WindowFrameBound;

    ORACLEGrammar();

private:
    // A name where it stands: the identifier rule's alternatives, which the builders read as that inline
    // rule's. A reference to the rule would cost the recognition a rule's entry and exit at every name.
    TvqGrammarExpr Name() const;
    // The same for the bodies of the column reference and literal rules: the primary and the other places
    // that read them hold their bodies, not references.
    TvqGrammarExpr ColumnReferenceBody() const;
    TvqGrammarExpr LiteralBody() const;
    TvqGrammarExpr StringLiteralBody() const;
    void DefineQueries();
    void DefineClauses();
    void DefineModel();
    void DefineConditions();
    void DefinePrimaries();
    void DefineTypesAndNames();
    void DefineFrom();
    void DefineSpecialForms();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const ORACLEGrammar &OracleGrammar();

// keyword_identifier's alternatives in decision order: the keywords that may stand as a name.
constexpr int kOracleKeywordIdentifierCount = 64;
extern const int32_t kOracleKeywordIdentifiers[kOracleKeywordIdentifierCount];
