// The MS SQL Server (Transact-SQL) grammar, written as data in the grammar notation: 70 productions with
// their numbered alternatives, options and loops. The recogniser and the tree builder both walk this one
// description, so the decisions recorded and read back agree by construction. Version gates read the
// server-version code of the parser (MSSQLParserSettings); the INTO clause reads the context's provider.
#pragma once

#include "sqlcore/parser/vqGrammar.h"

class TvqBaseParser;

// What a recognition reads besides the tokens: the server-version code, 7 (SQL Server 7) to 12 (2014
// and the automatic setting). A parser that does not carry these settings reads as 12.
struct MSSQLParserSettings
{
    int ServerVersionCode = 12;
    virtual ~MSSQLParserSettings() = default;
};

int MSSQLServerVersionCode(const TvqBaseParser &Parser);

struct MSSQLGrammar
{
    TvqGrammar G;

    // Statement structure (0-9).
    TvqRule SelectStatement, WithClause, QueryExpression, OrderByClause, OffsetClause, FetchClause,
        ComputeClause, ForClause, OptionClause, SubSelectStatement;
    // Names, literals, lists and the query specification (10-31).
    TvqRule Expression, ColumnAliasList, AliasName, WithClauseItem, Identifier, OrderByItem, QueryTerm,
        QuerySpecification, SelectClause, IntoTarget, FromClause, SearchCondition, GroupByList, SelectItems,
        QualifiedName, QueryHint, OptimizeForItem, StringToken, TableHint, Constant, ComputeFunctionName,
        ExpressionList;
    // Conditions and expression levels (32-43).
    TvqRule AndCondition, NotCondition, Predicate, ComparisonOperator, SubQueryComparison, ObjectColumn,
        BitwiseOrExpression, AdditiveExpression, MultiplicativeExpression, PrefixExpression,
        MethodCallExpression, PrimaryExpression;
    // Calls, special forms and data types (44-56).
    TvqRule MemberFunctionCall, KeywordFunctionName, FunctionArguments, FunctionOrAggregateCall, OverClause,
        CaseExpression, CastExpression, ConvertExpression, DateFunction, ParseExpression, DataType,
        CollateClause, DatePartToken;
    // Window frames, select items, FROM sources and keyword choices (57-69).
    TvqRule WindowFrame, WindowFrameBound, WindowFrameBetween, SelectItem, ObjectName, FromGroup, FromSource,
        JoinedSource, ObjectAlias, TableHintList, JoinHint, SystemVariableKeyword, NonReservedKeyword;

    MSSQLGrammar();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const MSSQLGrammar &MsSqlGrammar();
