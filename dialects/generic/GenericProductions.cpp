// The productions the generic dialects share, written once over the dialect's token kinds.
#include "dialects/generic/GenericGrammar.h"

namespace {

// Only paths whose token two places on is one of Kinds: a branch that begins with a one-token part.
TvqGuard SecondNextIs(const GenericTokenKinds &K, std::initializer_list<int32_t> Kinds)
{
    return AheadIs(2, Kinds, K.MaxKind);
}

// A boolean primary that begins with NOT is criterion mode's tail without its operand (NOT LIKE ...): before
// any other token the NOT is the factor's, where the primary died at the token after it (or, outside
// criterion mode, at once), and the factor reads as far. Two kinds tell, so NOT x no longer runs both.
TvqGuard NotOnlyBeforeTail(const GenericTokenKinds &K)
{
    return TvqGuard::AheadPair(1, {K.kwNOT}, {K.kwLIKE, K.kwBETWEEN, K.kwIN}, true, false);
}

// An object's ".*" is tried only where it follows a plain dotted name of up to three dots (or a name that
// is not plain): the expression's column reading reads every such name as far (its levels take their dots
// as the object name's do), so no error position moves, and a qualified column in a select list is no
// longer also read as an object up to its last part.
TvqGuard DotStarFollows(const GenericTokenKinds &K)
{
    return TvqGuard::PlainNameEndsIn(3, K.Dot, K.MaxKind, {}, {K.DotStar});
}

// A table function is tried only where "(" follows its plain dotted name (or the name has more than three
// dots): the table alternative reads the name by the same rule, so it reads as far, no error position moves,
// and a qualified table no longer keeps a function reading open up to its last part.
TvqGuard ArgumentsFollow(const GenericTokenKinds &K)
{
    return TvqGuard::PlainNameEndsIn(3, K.Dot, K.MaxKind, {}, {K.LParen});
}

// The outermost level (Ahead 2) has no skip guard: its body and the name after it both begin with a name,
// so the recogniser tells taking from skipping by the two tokens (a skip before a dot ends the name where
// no dot may follow), and the guard only cost a test on every name read.
TvqGrammarExpr Dotted(const GenericTokenKinds &K, const TvqGrammarExpr &Body, int Ahead)
{
    if (Ahead == 2)
        return Opt(Body.If(SecondNextIs(K, {K.Dot})));
    return DottedLevel(Body, Ahead, K.Dot, K.MaxKind);
}

// "(" integer ")"
TvqGrammarExpr Length(const GenericTokenKinds &K)
{
    return T(K.LParen) + T(K.Integer) + T(K.RParen);
}

// FALSE, TRUE or UNKNOWN after IS [ NOT ], offered only where the dialect's test passes.
TvqGrammarExpr TruthWord(const GenericTokenKinds &K, int32_t Word)
{
    return K.TruthTestsWhen ? T(Word).If(TvqGuard::Only(K.TruthTestsWhen)) : T(Word);
}

} // namespace

void GenericGrammarRules::DefineUnlessOwn(TvqRule Rule, const TvqGrammarExpr &Body)
{
    if (G.GetRule(Rule).Body < 0)
        G.Define(Rule, Body);
}

void GenericGrammarRules::DefineSharedProductions(const GenericTokenKinds &K)
{
    DefineDottedNames(K);
    DefineDataTypes(K);
    DefineOperatorLevels(K);
    DefineFunctionCall(K);
    DefineValueForms(K);
    DefineSubstring(K);
    DefineConditions(K);
    DefineTableReference(K);
    DefineJoins(K);
    DefineQueries(K);
}

void GenericGrammarRules::DefineDottedNames(const GenericTokenKinds &K)
{
    G.Define(StringLiteral, T(K.String));
    // object-name: [ [ [ name "." ] name "." ] name "." ] name
    // Each level is taken or skipped by the dot furthest ahead, so a name does not try every depth.
    DefineUnlessOwn(
        ObjectName,
        Dotted(K, Dotted(K, Dotted(K, N(Name) + T(K.Dot), 6) + N(Name) + T(K.Dot), 4) + N(Name) + T(K.Dot),
               2) +
            N(Name));
    // column-reference: [ [ [ [ name "." ] name "." ] name "." ] name "." ] name
    DefineUnlessOwn(ColumnReference,
                    Dotted(K,
                           Dotted(K,
                                  Dotted(K, Dotted(K, N(Name) + T(K.Dot), 8) + N(Name) + T(K.Dot), 6) +
                                      N(Name) + T(K.Dot),
                                  4) +
                               N(Name) + T(K.Dot),
                           2) +
                        N(Name));
    // qualified-name: { name "." } name
    G.Define(QualifiedName, Loop((N(Name) + T(K.Dot)).If(SecondNextIs(K, {K.Dot}))) + N(Name));
    G.Define(DomainName, N(QualifiedName));
}

void GenericGrammarRules::DefineDataTypes(const GenericTokenKinds &K)
{
    // data-type: (0) domain-name; (1) predefined-type
    G.Define(DataType, Alt({N(DomainName), N(PredefinedType)}));
    // predefined-type:
    //   (0) ( (0) INT | (1) INTEGER | (2) SMALLINT | (3) REAL | (4) DOUBLE PRECISION | (5) DATE );
    //   (1) character-type [ "(" integer ")" ];
    //   (2) ( (0) DECIMAL | (1) DEC | (2) NUMERIC ) [ "(" integer [ "," integer ] ")" ];
    //   (3) ( (0) TIME | (1) TIMESTAMP ) [ "(" integer ")" ] [ WITH TIME ZONE ];
    //   (4) INTERVAL interval-qualifier
    G.Define(
        PredefinedType,
        Alt({Alt({T(K.kwINT), T(K.kwINTEGER), T(K.kwSMALLINT), T(K.kwREAL), T(K.kwDOUBLE) + T(K.kwPRECISION),
                  T(K.kwDATE)}),
             N(CharacterType) + Opt(Length(K)),
             AnyOf({K.kwDECIMAL, K.kwDEC, K.kwNUMERIC}) +
                 Opt(T(K.LParen) + T(K.Integer) + Opt(T(K.Comma) + T(K.Integer)) + T(K.RParen)),
             AnyOf({K.kwTIME, K.kwTIMESTAMP}) + Opt(Length(K)) + Opt(T(K.kwWITH) + T(K.kwTIME) + T(K.kwZONE)),
             T(K.kwINTERVAL) + N(IntervalQualifier)}));
    // character-type: (0) [ NATIONAL ] ( (0) CHAR | (1) CHARACTER ) [ VARYING ]; (1) VARCHAR;
    // (2) NCHAR [ VARYING ]; (3) BIT [ VARYING ]; (4) FLOAT
    G.Define(
        CharacterType,
        Alt({Opt(T(K.kwNATIONAL)) + AnyOf({K.kwCHAR, K.kwCHARACTER}) + Opt(T(K.kwVARYING)), T(K.kwVARCHAR),
             T(K.kwNCHAR) + Opt(T(K.kwVARYING)), T(K.kwBIT) + Opt(T(K.kwVARYING)), T(K.kwFLOAT)}));
    // interval-qualifier: (0) interval-start-field TO interval-end-field; (1) interval-single-field
    G.Define(IntervalQualifier,
             Alt({N(IntervalStartField) + T(K.kwTO) + N(IntervalEndField), N(IntervalSingleField)}));
    // non-second-field: (0) YEAR; (1) MONTH; (2) DAY; (3) HOUR; (4) MINUTE
    G.Define(NonSecondField, AnyOf({K.kwYEAR, K.kwMONTH, K.kwDAY, K.kwHOUR, K.kwMINUTE}));
    G.Define(IntervalStartField, N(NonSecondField) + Opt(Length(K)));
    // interval-end-field: (0) non-second-field; (1) SECOND [ "(" integer ")" ]
    G.Define(IntervalEndField, Alt({N(NonSecondField), T(K.kwSECOND) + Opt(Length(K))}));
    // interval-single-field: (0) non-second-field [ "(" integer ")" ];
    // (1) SECOND [ "(" integer [ "," integer ] ")" ]
    G.Define(IntervalSingleField, Alt({N(NonSecondField) + Opt(Length(K)),
                                       T(K.kwSECOND) + Opt(T(K.LParen) + T(K.Integer) +
                                                           Opt(T(K.Comma) + T(K.Integer)) + T(K.RParen))}));
}

void GenericGrammarRules::DefineOperatorLevels(const GenericTokenKinds &K)
{
    // additive-expression: multiplicative-expression { ( (0) "+" | (1) "-" | (2) "||" )
    // multiplicative-expression }
    DefineOperatorLevels(K, {K.Plus, K.Minus, K.Concat});
}

void GenericGrammarRules::DefineOperatorLevels(const GenericTokenKinds &K,
                                               std::initializer_list<int32_t> AdditiveOperators)
{
    G.Define(Expression, N(AdditiveExpression));
    G.Define(AdditiveExpression,
             N(MultiplicativeExpression) + Loop(AnyOf(AdditiveOperators) + N(MultiplicativeExpression)));
    // multiplicative-expression: unary-expression { ( (0) "*" | (1) "/" | (2) "%" ) unary-expression }
    G.Define(MultiplicativeExpression,
             N(UnaryExpression) + Loop(AnyOf({K.Star, K.Slash, K.Percent}) + N(UnaryExpression)));
    // unary-expression: (0) ( (0) "-" | (1) "+" | (2) "~" ) unary-expression; (1) primary-expression
    G.Define(UnaryExpression,
             Alt({AnyOf({K.Minus, K.Plus, K.Tilde}) + N(UnaryExpression), N(PrimaryExpression)}));
}

void GenericGrammarRules::DefineFunctionCall(const GenericTokenKinds &K)
{
    // function-call: ( (0) builtin-function-name | (1) qualified-name ) "("
    //                ( (0) "*" | (1) [ ( (0) ALL | (1) DISTINCT ) ] argument-list ) ")"
    G.Define(FunctionCall,
             Alt({N(BuiltinFunctionName), N(QualifiedName).If(SecondNextIs(K, {K.LParen, K.Dot}))}) +
                 T(K.LParen) + Alt({T(K.Star), Opt(AnyOf({K.kwALL, K.kwDISTINCT})) + N(ArgumentList)}) +
                 T(K.RParen));
}

void GenericGrammarRules::DefineValueForms(const GenericTokenKinds &K)
{
    G.Define(ExpressionList, N(Expression) + Loop(T(K.Comma) + N(Expression)));
    // case-expression: CASE ( (0) expression WHEN expression THEN expression { WHEN expression THEN
    // expression } | (1) WHEN search-condition THEN expression { WHEN search-condition THEN expression } )
    // [ ELSE expression ] END
    G.Define(CaseExpression,
             T(K.kwCASE) +
                 Alt({N(Expression) + T(K.kwWHEN) + N(Expression) + T(K.kwTHEN) + N(Expression) +
                          Loop(T(K.kwWHEN) + N(Expression) + T(K.kwTHEN) + N(Expression)),
                      T(K.kwWHEN) + N(SearchCondition) + T(K.kwTHEN) + N(Expression) +
                          Loop(T(K.kwWHEN) + N(SearchCondition) + T(K.kwTHEN) + N(Expression))}) +
                 Opt(T(K.kwELSE) + N(Expression)) + T(K.kwEND));
    G.Define(CastExpression,
             T(K.kwCAST) + T(K.LParen) + N(Expression) + T(K.kwAS) + N(DataType) + T(K.RParen));
}

void GenericGrammarRules::DefineSubstring(const GenericTokenKinds &K)
{
    // substring-expression: SUBSTRING "(" expression FROM expression [ FOR expression ] ")"
    G.Define(SubstringExpression, T(K.kwSUBSTRING) + T(K.LParen) + N(Expression) + T(K.kwFROM) +
                                      N(Expression) + Opt(T(K.kwFOR) + N(Expression)) + T(K.RParen));
}

void GenericGrammarRules::DefineConditions(const GenericTokenKinds &K)
{
    G.Define(SearchCondition, N(BooleanTerm) + Loop(T(K.kwOR) + N(BooleanTerm)));
    G.Define(BooleanTerm, N(BooleanFactor) + Loop(T(K.kwAND) + N(BooleanFactor)));
    // boolean-factor: (0) NOT boolean-factor, unless LIKE, BETWEEN or IN follows the NOT;
    // (1) boolean-primary, which begins with NOT only before those three (criterion mode's tail)
    G.Define(
        BooleanFactor,
        Alt({(T(K.kwNOT) + N(BooleanFactor)).If(TvqGuard::SecondNextNotIn({K.kwLIKE, K.kwBETWEEN, K.kwIN})),
             N(BooleanPrimary).If(NotOnlyBeforeTail(K))}));
    // boolean-primary: (0) "(" search-condition ")"; (1) predicate-operand predicate-tail;
    // (2) EXISTS "(" subquery ")"
    G.Define(BooleanPrimary,
             Alt({T(K.LParen) + N(SearchCondition) + T(K.RParen), N(PredicateOperand) + N(PredicateTail),
                  T(K.kwEXISTS) + T(K.LParen) + N(Subquery) + T(K.RParen)}));
    // predicate-operand: (0) nothing, only in criterion mode; (1) expression
    G.Define(PredicateOperand, Alt({Nothing().If(TvqGuard::InCriterionMode()), N(Expression)}));
    // predicate-tail: (0) "=" ( (0) TRUE | (1) FALSE ), only in criterion mode;
    // (1) comparison-operator ( (0) expression | (1) quantified-subquery ); (2) IS [ NOT ] NULL, or
    // where the dialect has them IS [ NOT ] ( (0) NULL | (1) FALSE | (2) TRUE | (3) UNKNOWN );
    // (3) [ NOT ] LIKE expression [ ESCAPE expression ]; (4) [ NOT ] BETWEEN expression AND expression;
    // (5) [ NOT ] IN "(" ( (0) subquery | (1) expression-list ) ")", ties merged (IN ((SELECT ...)) reads
    // both ways)
    // The criterion's "= TRUE" is tried only before TRUE or FALSE (the two tokens tell, so "=" no longer
    // opens it beside every comparison): elsewhere it died after the "=", which the comparison reads too.
    G.Define(PredicateTail,
             Alt({(T(K.Eq) + AnyOf({K.kwTRUE, K.kwFALSE}))
                      .If(SecondNextIs(K, {K.kwTRUE, K.kwFALSE}))
                      .If(TvqGuard::InCriterionMode()),
                  N(ComparisonOperator) + Alt({N(Expression), N(QuantifiedSubquery)}),
                  T(K.kwIS) + Opt(T(K.kwNOT)) +
                      (K.kwUNKNOWN < 0 ? T(K.kwNULL)
                                       : Alt({T(K.kwNULL), TruthWord(K, K.kwFALSE), TruthWord(K, K.kwTRUE),
                                              TruthWord(K, K.kwUNKNOWN)})),
                  Opt(T(K.kwNOT)) + T(K.kwLIKE) + N(Expression) + Opt(T(K.kwESCAPE) + N(Expression)),
                  Opt(T(K.kwNOT)) + T(K.kwBETWEEN) + N(Expression) + T(K.kwAND) + N(Expression),
                  Opt(T(K.kwNOT)) + T(K.kwIN) + T(K.LParen) +
                      Alt({N(Subquery), N(ExpressionList)}).MergeTies() + T(K.RParen)}));
    // comparison-operator: (0) "="; (1) "<>"; (2) "!="; (3) "<="; (4) "!>"; (5) "<"; (6) ">="; (7) "!<";
    // (8) ">"
    DefineUnlessOwn(ComparisonOperator, AnyOf({K.Eq, K.NotEqual, K.BangEqual, K.LessEqual, K.NotGreater,
                                               K.Less, K.GreaterEqual, K.NotLess, K.Greater}));
    // quantified-subquery: ( (0) ALL | (1) SOME | (2) ANY ) "(" subquery ")"
    G.Define(QuantifiedSubquery,
             AnyOf({K.kwALL, K.kwSOME, K.kwANY}) + T(K.LParen) + N(Subquery) + T(K.RParen));
}

void GenericGrammarRules::DefineTableReference(const GenericTokenKinds &K)
{
    G.Define(FromClause, T(K.kwFROM) + Opt(N(TableReferenceList)));
    // table-reference: (0) "(" ( (0) table-reference-list ")" | (1) subquery ")" [ correlation ] );
    // (1) object-name "(" argument-list ")" [ correlation ]; (2) object-name [ correlation ]. The inner
    // choice merges ties: ((SELECT ...)) is a group holding a derived table and a derived table of a
    // bracketed query.
    DefineUnlessOwn(TableReference,
                    Alt({T(K.LParen) + Alt({N(TableReferenceList) + T(K.RParen),
                                            N(Subquery) + T(K.RParen) + Opt(N(Correlation))})
                                           .MergeTies(),
                         (N(ObjectName) + T(K.LParen) + N(ArgumentList) + T(K.RParen) + Opt(N(Correlation)))
                             .If(SecondNextIs(K, {K.LParen, K.Dot}))
                             .If(ArgumentsFollow(K)),
                         N(ObjectName) + Opt(N(Correlation))}));
    G.Define(Correlation, Opt(T(K.kwAS)) + N(Name));
}

void GenericGrammarRules::DefineJoins(const GenericTokenKinds &K)
{
    G.Define(TableReferenceList, N(TableReference) + Loop(N(JoinPart)));
    // join-part: (0) "," table-reference; (1) CROSS JOIN table-reference;
    // (2) join-type JOIN table-reference [ join-part { join-part } ] ON search-condition
    DefineUnlessOwn(JoinPart,
                    Alt({T(K.Comma) + N(TableReference), T(K.kwCROSS) + T(K.kwJOIN) + N(TableReference),
                         N(JoinType) + T(K.kwJOIN) + N(TableReference) +
                             Opt((N(JoinPart) + Loop(N(JoinPart)))
                                     .If(TvqGuard::LaterAtSameDepth(K.kwON, K.LParen, K.RParen))) +
                             T(K.kwON) + N(SearchCondition)}));
    // join-type: (0) ( (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ] ); (1) nothing
    DefineUnlessOwn(
        JoinType,
        Alt({Alt({T(K.kwINNER), AnyOf({K.kwLEFT, K.kwRIGHT, K.kwFULL}) + Opt(T(K.kwOUTER))}), Nothing()}));
}

void GenericGrammarRules::DefineQueries(const GenericTokenKinds &K)
{
    DefineQueriesBesideSelectHead(K);
    // select-head: SELECT ( (0) nothing | (1) ALL | (2) DISTINCT ) select-list
    G.Define(SelectHead, T(K.kwSELECT) + Alt({Nothing(), T(K.kwALL), T(K.kwDISTINCT)}) + N(SelectList));
}

void GenericGrammarRules::DefineQueriesBesideSelectHead(const GenericTokenKinds &K)
{
    DefineUnlessOwn(SelectStatement, N(QueryExpression) + Opt(N(OrderByClause)) + Opt(T(K.Semicolon)));
    G.Define(Subquery, N(QueryExpression) + Opt(N(OrderByClause)));
    // query-expression: query-primary { ( (0) UNION | (1) EXCEPT | (2) INTERSECT ) [ ALL ] query-primary }
    DefineUnlessOwn(QueryExpression, N(QueryPrimary) + Loop(AnyOf({K.kwUNION, K.kwEXCEPT, K.kwINTERSECT}) +
                                                            Opt(T(K.kwALL)) + N(QueryPrimary)));
    // query-primary: (0) query-specification; (1) "(" query-expression ")"
    G.Define(QueryPrimary, Alt({N(QuerySpecification), T(K.LParen) + N(QueryExpression) + T(K.RParen)}));
    G.Define(QuerySpecification, N(SelectHead) + Opt(N(FromClause)) + Opt(T(K.kwWHERE) + N(SearchCondition)) +
                                     Opt(N(GroupByClause)) + Opt(T(K.kwHAVING) + N(SearchCondition)));
    G.Define(SelectList, Opt(N(SelectItem) + Loop(T(K.Comma) + N(SelectItem))));
    // select-item: (0) "*"; (1) alias-name "=" expression; (2) object-name ".*";
    // (3) expression [ [ AS ] alias-name ]
    G.Define(
        SelectItem,
        Alt({T(K.Star), (N(AliasName) + T(K.Eq) + N(Expression)).If(SecondNextIs(K, {K.Eq})),
             (N(ObjectName) + T(K.DotStar)).If(SecondNextIs(K, {K.Dot, K.DotStar})).If(DotStarFollows(K)),
             N(Expression) + Opt(Opt(T(K.kwAS)) + N(AliasName))}));
    // alias-name: (0) name; (1) string-literal
    G.Define(AliasName, Alt({N(Name), N(StringLiteral)}));
    G.Define(GroupByClause, T(K.kwGROUP) + T(K.kwBY) + N(Expression) + Loop(T(K.Comma) + N(Expression)));
    G.Define(OrderByClause,
             T(K.kwORDER) + T(K.kwBY) + N(SortSpecification) + Loop(T(K.Comma) + N(SortSpecification)));
    // sort-specification: expression [ ( (0) ASC | (1) DESC ) ]
    G.Define(SortSpecification, N(Expression) + Opt(AnyOf({K.kwASC, K.kwDESC})));
}
