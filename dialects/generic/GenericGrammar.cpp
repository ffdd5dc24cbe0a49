/*
 * Declares the rules that the generic dialects' grammars share and builds the small expressions
 * and guards their productions are written with. All rules live in one TvqGrammar, G. The order of
 * use is fixed: the constructor creates the rule handles, the productions are then defined on
 * them, and FinishStarts closes the grammar last. The free functions keep no state and can be
 * called wherever a production is being written.
 */
#include "dialects/generic/GenericGrammar.h"

#include <algorithm>
#include <vector>

// Only handles are created here, without bodies, so productions defined later can refer to each
// other in any order and recursively. The strings are the names the tree builders look rules up
// by, so renaming one means changing the builders too.
GenericGrammarRules::GenericGrammarRules()
{
    // A rule the builders never enter by its start is inline: a statement's replay makes and reads two
    // events fewer for each reference. So are the names (name, object-name, column-reference) and the
    // operator and condition levels and select-item, whose runs of events (the operand and
    // condition runs, Sybase's object-name and column runs) hold their decisions alone.
    Name = G.Rule("name", true);
    KeywordName = G.Rule("keyword-name");
    StringLiteral = G.Rule("string-literal", true);
    ObjectName = G.Rule("object-name", true);
    ColumnReference = G.Rule("column-reference", true);
    QualifiedName = G.Rule("qualified-name", true);
    DomainName = G.Rule("domain-name", true);
    Literal = G.Rule("literal", true);
    DataType = G.Rule("data-type", true);
    PredefinedType = G.Rule("predefined-type", true);
    CharacterType = G.Rule("character-type", true);
    IntervalQualifier = G.Rule("interval-qualifier", true);
    NonSecondField = G.Rule("non-second-field", true);
    IntervalStartField = G.Rule("interval-start-field", true);
    IntervalEndField = G.Rule("interval-end-field", true);
    IntervalSingleField = G.Rule("interval-single-field", true);

    Expression = G.Rule("expression", true);
    AdditiveExpression = G.Rule("additive-expression", true);
    MultiplicativeExpression = G.Rule("multiplicative-expression", true);
    UnaryExpression = G.Rule("unary-expression", true);
    PrimaryExpression = G.Rule("primary-expression", true);
    FunctionCall = G.Rule("function-call", true);
    BuiltinFunctionName = G.Rule("builtin-function-name", true);
    ArgumentList = G.Rule("argument-list", true);
    ExpressionList = G.Rule("expression-list", true);
    SubstringExpression = G.Rule("substring-expression", true);
    CaseExpression = G.Rule("case-expression", true);
    CastExpression = G.Rule("cast-expression", true);

    SearchCondition = G.Rule("search-condition", true);
    BooleanTerm = G.Rule("boolean-term", true);
    BooleanFactor = G.Rule("boolean-factor", true);
    BooleanPrimary = G.Rule("boolean-primary", true);
    PredicateOperand = G.Rule("predicate-operand", true);
    PredicateTail = G.Rule("predicate-tail", true);
    ComparisonOperator = G.Rule("comparison-operator", true);
    QuantifiedSubquery = G.Rule("quantified-subquery", true);

    FromClause = G.Rule("from-clause", true);
    TableReferenceList = G.Rule("table-reference-list", true);
    TableReference = G.Rule("table-reference", true);
    JoinPart = G.Rule("join-part", true);
    JoinType = G.Rule("join-type", true);
    Correlation = G.Rule("correlation", true);

    SelectStatement = G.Rule("select-statement", true);
    Subquery = G.Rule("subquery", true);
    QueryExpression = G.Rule("query-expression", true);
    QueryPrimary = G.Rule("query-primary", true);
    QuerySpecification = G.Rule("query-specification", true);
    SelectHead = G.Rule("select-head", true);
    SelectList = G.Rule("select-list", true);
    SelectItem = G.Rule("select-item", true);
    AliasName = G.Rule("alias-name", true);
    GroupByClause = G.Rule("group-by-clause", true);
    OrderByClause = G.Rule("order-by-clause", true);
    SortSpecification = G.Rule("sort-specification", true);
}

void GenericGrammarRules::FinishStarts()
{
    // The start symbols are marked before Finish, so all productions must be defined by the time
    // this is called.
    for (TvqRule r : {SelectStatement, Subquery, ObjectName, Expression, SelectItem, SearchCondition,
                      TableReference, Name})
        G.Start(r);
    G.Finish();
}

TvqGrammarExpr AnyOf(std::initializer_list<int32_t> Kinds)
{
    std::vector<TvqGrammarExpr> alternatives;
    // List order becomes the alternative's number: with {kwASC, kwDESC}, ASC is decision 0 and
    // DESC is 1. Reordering a list changes the decisions its readers see.
    for (int32_t k : Kinds)
        alternatives.push_back(T(k));
    return Alt(alternatives);
}

TvqGuard AheadIs(int Ahead, std::initializer_list<int32_t> Kinds, int32_t MaxKind)
{
    // The guard can only exclude kinds, so the set is turned round: for Kinds {5} and MaxKind 7 it
    // excludes 0 to 4, 6 and 7. A MaxKind below the dialect's largest kind would let the kinds
    // above it pass.
    TvqTokenKindSet others;
    for (int32_t k = 0; k <= MaxKind; ++k)
        if (std::find(Kinds.begin(), Kinds.end(), k) == Kinds.end())
            others.Insert(k);
    return TvqGuard::AheadNotIn(Ahead, others);
}

TvqGuard NameRunBefore(const TvqTokenKindSet &Parts, int32_t Dot, int32_t Open)
{
    // Parts, Dot and Open are captured by value because the guard keeps the function after this
    // call has returned.
    return TvqGuard::TokenTable(
        [Parts, Dot, Open](const int32_t *Kinds, int Count, std::vector<uint8_t> &Table) {
            // From the last token back, the kind after the run each token stands in.
            Table.assign(static_cast<std::size_t>(Count), 1);
            // Stands for the end of the input: a run that reaches it has no Open behind it, so its
            // entries become 0.
            int32_t after = -1;
            for (int i = Count - 1; i >= 0; --i) {
                // A part or dot leaves the kind behind it unchanged, so a whole run shares one
                // answer: in a . b ( all three tokens before the parenthesis get 1, in a . b ,
                // they get 0. Open must be neither Dot nor one of Parts, or it would count as part
                // of the run.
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
    // The two guards are opposites, so the next tokens alone settle the choice. With Ahead 2, the
    // input s.t has a dot in second place and takes the level, while t followed by a comma skips
    // it.
    return Opt(Body.If(AheadIs(Ahead, {Dot}, MaxKind)))
        .ElseIf(TvqGuard::AheadNotIn(Ahead, TvqTokenKindSet{Dot}));
}
