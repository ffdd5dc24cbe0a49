#include "dialects/interbase/IBGrammar.h"

#include "dialects/interbase/IBTokens.h"

using namespace ib;

namespace {

// A call by a dotted name is tried only where "(" follows the name (or it has more than one dot):
// ObjectColumn reads every plain dotted name of up to one dot as far, its parts by the call's own rule, so no
// error position moves; otherwise each qualified column kept a call reading up to its last part.
TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(1, kDot, kMaxKind, {}, {kLParen});
}

// InterBase's kinds, for the shared productions.
struct IBKinds
{
    using enum ib::TokenKind;
};

} // namespace

IBGrammar::IBGrammar()
{
    // Read where they stand: no start and end in the replay.
    PlanExpression = G.Rule("PlanExpression", true);
    PlanItem = G.Rule("PlanItem", true);
    DefineShared<IBKinds>();

    // SelectStatement: UnionChain [ OrderByClause ] [ RowsClause ] [ ForUpdateClause ] [ ';' ]
    G.Define(SelectStatement, N(UnionChain) + Opt(N(OrderByClause)) + Opt(N(RowsClause)) +
                                  Opt(N(ForUpdateClause)) + Opt(T(kSemicolon)));
    // SubSelectStatement: UnionChain [ OrderByClause ]
    G.Define(SubSelectStatement, N(UnionChain) + Opt(N(OrderByClause)));
    // SubQuerySelectExpression: SelectClause [ FromClause ] [ WHERE ExpressionOr ] [ GroupByList ]
    //                           [ HAVING ExpressionOr ] [ PLAN PlanExpression ]
    G.Define(SubQuerySelectExpression,
             N(SelectClause) + Opt(N(FromClause)) + Opt(T(kwWHERE) + N(ExpressionOr)) + Opt(N(GroupByList)) +
                 Opt(T(kwHAVING) + N(ExpressionOr)) + Opt(T(kwPLAN) + N(PlanExpression)));
    // SelectClause: SELECT [ TRANSACTION Identifier ] [ (0) ALL | (1) DISTINCT ] SelectItems
    G.Define(SelectClause, T(kwSELECT) + Opt(T(kwTRANSACTION) + N(Identifier)) +
                               Opt(AnyOf({kwALL, kwDISTINCT})) + N(SelectItems));
    // FromSource: (0) '(' FromList ')' | (1) DatabaseObject '(' ExpressionsListOpt ')' [ ObjectAlias ]
    //           | (2) DatabaseObject [ ObjectAlias ]
    G.Define(FromSource,
             Alt({T(kLParen) + N(FromList) + T(kRParen),
                  (N(DatabaseObject) + T(kLParen) + N(ExpressionsListOpt) + T(kRParen) + Opt(N(ObjectAlias)))
                      .If(AheadIs(2, {kLParen}, kMaxKind)),
                  N(DatabaseObject) + Opt(N(ObjectAlias))}));
    // PlanExpression: [ (0) JOIN | (1) MERGE | (2) SORT [ MERGE ] ] '(' PlanElement { ',' PlanElement } ')',
    // PlanElement: (0) PlanItem | (1) PlanExpression
    const TvqGrammarExpr element = Alt({N(PlanItem), N(PlanExpression)});
    G.Define(PlanExpression, Opt(Alt({T(kwJOIN), T(kwMERGE), T(kwSORT) + Opt(T(kwMERGE))})) + T(kLParen) +
                                 element + Loop(T(kComma) + element) + T(kRParen));
    // PlanItem: DatabaseObject ( (0) NATURAL | (1) INDEX '(' Identifier { ',' Identifier } ')'
    //                          | (2) ORDER Identifier )
    G.Define(PlanItem, N(DatabaseObject) + Alt({T(kwNATURAL),
                                                T(kwINDEX) + T(kLParen) + N(Identifier) +
                                                    Loop(T(kComma) + N(Identifier)) + T(kRParen),
                                                T(kwORDER) + N(Identifier)}));
    // OrderByItem: Expression [ (0) ASC | (1) DESC ]
    G.Define(OrderByItem, N(Expression) + Opt(AnyOf({kwASC, kwDESC})));
    // RowsClause: ROWS Expression [ ( (0) TO | (1) BY ) Expression ] [ PERCENT ] [ WITH TIES ]
    G.Define(RowsClause, T(kwROWS) + N(Expression) + Opt(AnyOf({kwTO, kwBY}) + N(Expression)) +
                             Opt(T(kwPERCENT)) + Opt(T(kwWITH) + T(kwTIES)));
    // KeywordIdentifier: AVG | SUM | COUNT | MAX | MIN | TRUE | FALSE
    G.Define(KeywordIdentifier, AnyOf({kwAVG, kwSUM, kwCOUNT, kwMAX, kwMIN, kwTRUE, kwFALSE}));
    G.Define(StringLiteral, T(kString));

    // PredicateTail: (0) '=' ( (0) TRUE | (1) FALSE ), only in criterion mode
    //   | (1) ComparisonOperator ( (0) Expression | (1) CompWithSubQuery ) | (2) IS [ NOT ] NULL
    //   | (3) [ NOT ] LIKE Expression [ ESCAPE Expression ] | (4) [ NOT ] BETWEEN Expression AND Expression
    //   | (5) [ NOT ] IN '(' ( (0) SubSelectStatement | (1) ExpressionsList ) ')'
    //   | (6) [ NOT ] CONTAINING Expression | (7) [ NOT ] STARTING [ WITH ] Expression
    // The criterion's "= TRUE" is tried only before TRUE or FALSE (the two tokens tell, so "=" no longer
    // opens it beside every comparison): elsewhere it died after the "=", which the comparison reads too.
    G.Define(PredicateTail, Alt({(T(kEq) + AnyOf({kwTRUE, kwFALSE}))
                                     .If(AheadIs(2, {kwTRUE, kwFALSE}, kMaxKind))
                                     .If(TvqGuard::InCriterionMode()),
                                 N(ComparisonOperator) + Alt({N(Expression), N(CompWithSubQuery)}),
                                 T(kwIS) + Opt(T(kwNOT)) + T(kwNULL),
                                 Opt(T(kwNOT)) + T(kwLIKE) + N(Expression) + Opt(T(kwESCAPE) + N(Expression)),
                                 Opt(T(kwNOT)) + T(kwBETWEEN) + N(Expression) + T(kwAND) + N(Expression),
                                 Opt(T(kwNOT)) + T(kwIN) + T(kLParen) +
                                     Alt({N(SubSelectStatement), N(ExpressionsList)}) + T(kRParen),
                                 Opt(T(kwNOT)) + T(kwCONTAINING) + N(Expression),
                                 Opt(T(kwNOT)) + T(kwSTARTING) + Opt(T(kwWITH)) + N(Expression)}));
    // Primary: (0) '(' Expression ')' | (1) Constant | (2) ObjectColumn | (3) FunctionCall
    //   | (4) '(' SubSelectStatement ')' | (5) CaseFunction | (6) Cast | (7) Extract | (8) '?' [ Integer ]
    //   | (9) ':' ( (0) Identifier | (1) Integer )
    // A name is a call only where CallFollows finds '(' after it; '(' SELECT opens a sub-query.
    G.Define(Primary,
             Alt({(T(kLParen) + N(Expression) + T(kRParen)).If(TvqGuard::SecondNextNotIn({kwSELECT})),
                  N(Constant), N(ObjectColumn), N(FunctionCall).If(CallFollows()),
                  (T(kLParen) + N(SubSelectStatement) + T(kRParen)).If(AheadIs(2, {kwSELECT}, kMaxKind)),
                  N(CaseFunction), N(Cast), N(Extract), T(kQuestion) + Opt(T(kInteger)),
                  T(kColon) + Alt({N(Identifier), T(kInteger)})}));
    // Constant: (0) Integer | (1) Float | (2) NULL | (3) StringLiteral | (4) HexNumber | (5) USER
    //   | (6) RDB$DB_KEY | (7) CURRENT_DATE | (8) CURRENT_TIME | (9) CURRENT_TIMESTAMP
    G.Define(Constant, Alt({T(kInteger), T(kFloat), T(kwNULL), N(StringLiteral), T(kHexNumber), T(kwUSER),
                            T(kwRDB_DB_KEY), T(kwCURRENT_DATE), T(kwCURRENT_TIME), T(kwCURRENT_TIMESTAMP)}));
    // FunctionCall: QualifiedName '(' ( (0) '*' | (1) [ (0) ALL | (1) DISTINCT ] ExpressionsListOpt ) ')'
    G.Define(FunctionCall, N(QualifiedName) + T(kLParen) +
                               Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) + N(ExpressionsListOpt)}) +
                               T(kRParen));
    // ExtractDatePart: YEAR | MONTH | DAY | HOUR | MINUTE
    G.Define(ExtractDatePart, AnyOf({kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE}));
    // DataType: (0) TypeUser | (1) SMALLINT | (2) INTEGER | (3) FLOAT | (4) DOUBLE PRECISION | (5) DATE
    //   | (6) TIME | (7) TIMESTAMP | (8) BLOB | (9) CharacterType [ '(' Integer ')' ]
    //   | (10) ( (0) DECIMAL | (1) NUMERIC ) [ '(' Integer [ ',' Integer ] ')' ]
    G.Define(DataType, Alt({N(TypeUser), T(kwSMALLINT), T(kwINTEGER), T(kwFLOAT),
                            T(kwDOUBLE) + T(kwPRECISION), T(kwDATE), T(kwTIME), T(kwTIMESTAMP), T(kwBLOB),
                            N(CharacterType) + Opt(T(kLParen) + T(kInteger) + T(kRParen)),
                            AnyOf({kwDECIMAL, kwNUMERIC}) +
                                Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen))}));
    FinishStarts();
}

const IBGrammar &InterBaseGrammar()
{
    static const IBGrammar grammar;
    return grammar;
}
