#include "dialects/generic/GenericGrammar.h"

#include <algorithm>
#include <vector>

GenericGrammarRules::GenericGrammarRules()
{
    Name = G.Rule("name");
    KeywordName = G.Rule("keyword-name");
    StringLiteral = G.Rule("string-literal");
    ObjectName = G.Rule("object-name");
    ColumnReference = G.Rule("column-reference");
    QualifiedName = G.Rule("qualified-name");
    DomainName = G.Rule("domain-name");
    Literal = G.Rule("literal");
    DataType = G.Rule("data-type");
    PredefinedType = G.Rule("predefined-type", true);
    CharacterType = G.Rule("character-type", true);
    IntervalQualifier = G.Rule("interval-qualifier", true);
    NonSecondField = G.Rule("non-second-field");
    IntervalStartField = G.Rule("interval-start-field");
    IntervalEndField = G.Rule("interval-end-field");
    IntervalSingleField = G.Rule("interval-single-field");

    Expression = G.Rule("expression");
    AdditiveExpression = G.Rule("additive-expression");
    MultiplicativeExpression = G.Rule("multiplicative-expression");
    UnaryExpression = G.Rule("unary-expression");
    PrimaryExpression = G.Rule("primary-expression");
    FunctionCall = G.Rule("function-call");
    BuiltinFunctionName = G.Rule("builtin-function-name");
    ArgumentList = G.Rule("argument-list");
    ExpressionList = G.Rule("expression-list");
    SubstringExpression = G.Rule("substring-expression");
    CaseExpression = G.Rule("case-expression");
    CastExpression = G.Rule("cast-expression");

    SearchCondition = G.Rule("search-condition");
    BooleanTerm = G.Rule("boolean-term");
    BooleanFactor = G.Rule("boolean-factor");
    BooleanPrimary = G.Rule("boolean-primary");
    PredicateOperand = G.Rule("predicate-operand", true);
    PredicateTail = G.Rule("predicate-tail", true);
    ComparisonOperator = G.Rule("comparison-operator");
    QuantifiedSubquery = G.Rule("quantified-subquery");

    FromClause = G.Rule("from-clause");
    TableReferenceList = G.Rule("table-reference-list");
    TableReference = G.Rule("table-reference");
    JoinPart = G.Rule("join-part");
    JoinType = G.Rule("join-type", true);
    Correlation = G.Rule("correlation");

    SelectStatement = G.Rule("select-statement");
    Subquery = G.Rule("subquery");
    QueryExpression = G.Rule("query-expression");
    QueryPrimary = G.Rule("query-primary");
    QuerySpecification = G.Rule("query-specification");
    SelectHead = G.Rule("select-head");
    SelectList = G.Rule("select-list");
    SelectItem = G.Rule("select-item");
    AliasName = G.Rule("alias-name");
    GroupByClause = G.Rule("group-by-clause");
    OrderByClause = G.Rule("order-by-clause");
    SortSpecification = G.Rule("sort-specification");
}

void GenericGrammarRules::FinishStarts()
{
    for (TvqRule r : {SelectStatement, Subquery, ObjectName, Expression, SelectItem, SearchCondition,
                      TableReference, Name})
        G.Start(r);
    G.Finish();
}

TvqGrammarExpr AnyOf(std::initializer_list<int32_t> Kinds)
{
    std::vector<TvqGrammarExpr> alternatives;
    for (int32_t k : Kinds)
        alternatives.push_back(T(k));
    return Alt(alternatives);
}

TvqGuard AheadIs(int Ahead, std::initializer_list<int32_t> Kinds, int32_t MaxKind)
{
    TvqTokenKindSet others;
    for (int32_t k = 0; k <= MaxKind; ++k)
        if (std::find(Kinds.begin(), Kinds.end(), k) == Kinds.end())
            others.Insert(k);
    return TvqGuard::AheadNotIn(Ahead, others);
}

TvqGuard NameRunBefore(const TvqTokenKindSet &Parts, int32_t Dot, int32_t Open)
{
    return TvqGuard::TokenTable(
        [Parts, Dot, Open](const int32_t *Kinds, int Count, std::vector<uint8_t> &Table) {
            // From the last token back, the kind after the run each token stands in.
            Table.assign(static_cast<std::size_t>(Count), 1);
            int32_t after = -1;
            for (int i = Count - 1; i >= 0; --i) {
                if (Kinds[i] == Dot || Parts.Contains(Kinds[i]))
                    Table[static_cast<std::size_t>(i)] = after == Open;
                else
                    after = Kinds[i];
            }
        },
        1);
}

TvqGrammarExpr DottedLevel(const TvqGrammarExpr &Body, int Ahead, int32_t Dot, int32_t MaxKind)
{
    return Opt(Body.If(AheadIs(Ahead, {Dot}, MaxKind)))
        .ElseIf(TvqGuard::AheadNotIn(Ahead, TvqTokenKindSet{Dot}));
}
