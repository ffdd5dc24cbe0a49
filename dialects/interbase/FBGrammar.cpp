#include "dialects/interbase/FBGrammar.h"

#include "dialects/generic/GenericGrammar.h"
#include "dialects/interbase/FBTokens.h"
#include "sqlcore/parser/vqBaseParser.h"

using namespace fb;

namespace {

// Only paths whose token Places on is one of Kinds.
TvqGuard Ahead(int Places, std::initializer_list<int32_t> Kinds)
{
    return AheadIs(Places, Kinds, kMaxKind);
}

// A call by a dotted name is tried only where "(" follows the name (or it has more than one dot):
// ObjectColumn reads every plain dotted name of up to one dot as far, its parts by the call's own rule, so no
// error position moves; otherwise each qualified column kept a call reading up to its last part. LEFT and
// RIGHT begin calls of their own but no column: no parts.
TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(1, kDot, kMaxKind, {kwLEFT, kwRIGHT}, {kLParen});
}

// Only while the parser's server version is at least Code.
TvqGuard FromVersion(int Code)
{
    return TvqGuard::Only([Code](const TvqBaseParser &P) { return FirebirdServerVersionCode(P) >= Code; });
}

} // namespace

int FirebirdServerVersionCode(const TvqBaseParser &Parser)
{
    const auto *settings = SettingsOf<FBParserSettings>(Parser);
    return settings ? settings->ServerVersionCode : 0;
}

namespace {

// Firebird's kinds, for the shared productions.
struct FBKinds
{
    using enum fb::TokenKind;
};

} // namespace

FBGrammar::FBGrammar()
{
    // Each is read where it stands: no start and end in the replay.
    for (auto [rule, name] : std::initializer_list<std::pair<TvqRule *, const char *>>{
             {&WithClause, "WithClause"},
             {&WithClauseItem, "WithClauseItem"},
             {&AliasExpressionsList, "AliasExpressionsList"},
             {&Iif, "Iif"},
             {&Substring, "Substring"},
             {&DateAdd, "DateAdd"},
             {&DateDiff, "DateDiff"},
             {&Overlay, "Overlay"},
             {&Position, "Position"},
             {&Trim, "Trim"},
             {&StandardType, "StandardType"},
             {&PlanClause, "PlanClause"},
             {&PlanExpression, "PlanExpression"},
             {&PlanItemList, "PlanItemList"},
             {&PlanSort, "PlanSort"},
             {&PlanJoin, "PlanJoin"},
             {&PlanMerge, "PlanMerge"},
             {&PlanSortBody, "PlanSortBody"},
             {&PlanJoinBody, "PlanJoinBody"},
             {&PlanMergeBody, "PlanMergeBody"},
             {&PlanItem, "PlanItem"},
             {&PlanNatural, "PlanNatural"},
             {&PlanIndexed, "PlanIndexed"},
             {&PlanOrdered, "PlanOrdered"},
             {&PlanIndexList, "PlanIndexList"},
             {&LeftRightName, "LeftRightName"},
             {&RowLimitPrimary, "RowLimitPrimary"}})
        *rule = G.Rule(name, true);

    DefineShared<FBKinds>();
    DefineQueries();
    DefineConditions();
    DefineExpressions();
    DefinePlan();
    FinishStarts();
}

void FBGrammar::DefineQueries()
{
    // SelectStatement: [ WithClause ] UnionChain [ OrderByClause ] [ RowsClause ] [ ForUpdateClause ] [ ';' ]
    G.Define(SelectStatement, Opt(N(WithClause)) + N(UnionChain) + Opt(N(OrderByClause)) +
                                  Opt(N(RowsClause)) + Opt(N(ForUpdateClause)) + Opt(T(kSemicolon)));
    // SubSelectStatement: UnionChain [ OrderByClause ] [ RowsClause ]
    G.Define(SubSelectStatement, N(UnionChain) + Opt(N(OrderByClause)) + Opt(N(RowsClause)));
    // WithClause: WITH [ RECURSIVE ] WithClauseItem { ',' WithClauseItem }
    G.Define(WithClause,
             T(kwWITH) + Opt(T(kwRECURSIVE)) + N(WithClauseItem) + Loop(T(kComma) + N(WithClauseItem)));
    // WithClauseItem: Identifier [ '(' AliasExpressionsList ')' ] AS '(' SubSelectStatement ')'
    G.Define(WithClauseItem, N(Identifier) + Opt(T(kLParen) + N(AliasExpressionsList) + T(kRParen)) +
                                 T(kwAS) + T(kLParen) + N(SubSelectStatement) + T(kRParen));
    // AliasExpressionsList: ExpressionAlias { ',' ExpressionAlias }
    G.Define(AliasExpressionsList, N(ExpressionAlias) + Loop(T(kComma) + N(ExpressionAlias)));
    // SubQuerySelectExpression: SelectClause [ FromClause ] [ WHERE ExpressionOr ] [ GroupByList ]
    //                           [ HAVING ExpressionOr ] [ PlanClause ]
    G.Define(SubQuerySelectExpression, N(SelectClause) + Opt(N(FromClause)) +
                                           Opt(T(kwWHERE) + N(ExpressionOr)) + Opt(N(GroupByList)) +
                                           Opt(T(kwHAVING) + N(ExpressionOr)) + Opt(N(PlanClause)));
    // SelectClause: SELECT [ TRANSACTION Identifier ] [ FIRST RowLimitPrimary [ SKIP RowLimitPrimary ] ]
    //               [ (0) ALL | (1) DISTINCT ] SelectItems
    G.Define(SelectClause, T(kwSELECT) + Opt(T(kwTRANSACTION) + N(Identifier)) +
                               Opt(T(kwFIRST) + N(RowLimitPrimary) + Opt(T(kwSKIP) + N(RowLimitPrimary))) +
                               Opt(AnyOf({kwALL, kwDISTINCT})) + N(SelectItems));
    // FromSource: (0) '(' SubSelectStatement ')' [ ObjectAlias ], from version 20 | (1) '(' FromList ')'
    //           | (2) DatabaseObject '(' ExpressionsListOpt ')' [ ObjectAlias ] | (3) DatabaseObject [
    //           ObjectAlias ]
    G.Define(FromSource,
             Alt({(T(kLParen) + N(SubSelectStatement) + T(kRParen) + Opt(N(ObjectAlias))).If(FromVersion(20)),
                  T(kLParen) + N(FromList) + T(kRParen),
                  (N(DatabaseObject) + T(kLParen) + N(ExpressionsListOpt) + T(kRParen) + Opt(N(ObjectAlias)))
                      .If(Ahead(2, {kLParen})),
                  N(DatabaseObject) + Opt(N(ObjectAlias))}));
    // OrderByItem: Expression [ (0) ASC | (1) DESC ] [ NULLS ( (0) FIRST | (1) LAST ) ]
    G.Define(OrderByItem,
             N(Expression) + Opt(AnyOf({kwASC, kwDESC})) + Opt(T(kwNULLS) + AnyOf({kwFIRST, kwLAST})));
    // RowsClause: ROWS Expression [ TO Expression ]
    G.Define(RowsClause, T(kwROWS) + N(Expression) + Opt(T(kwTO) + N(Expression)));
    // KeywordIdentifier: AVG | SUM | COUNT | MAX | MIN | IIF | TRUE | FALSE | TRIM
    G.Define(KeywordIdentifier, AnyOf({kwAVG, kwSUM, kwCOUNT, kwMAX, kwMIN, kwIIF, kwTRUE, kwFALSE, kwTRIM}));
    // StringLiteral: (0) String | (1) HexString
    G.Define(StringLiteral, AnyOf({kString, kHexString}));
}

void FBGrammar::DefineConditions()
{
    // PredicateTail: (0) '=' ( (0) TRUE | (1) FALSE ), only in criterion mode
    //   | (1) ComparisonOperator ( (0) Expression | (1) CompWithSubQuery )
    //   | (2) IS [ NOT ] ( (0) NULL | (1) DISTINCT FROM Expression )
    //   | (3) [ NOT ] LIKE Expression [ ESCAPE Expression ]
    //   | (4) [ NOT ] SIMILAR TO Expression [ ESCAPE Expression ], from version 25
    //   | (5) [ NOT ] BETWEEN Expression AND Expression
    //   | (6) [ NOT ] IN '(' ( (0) SubSelectStatement | (1) ExpressionsList ) ')'
    //   | (7) [ NOT ] CONTAINING Expression | (8) [ NOT ] STARTING [ WITH ] Expression
    // The criterion's "= TRUE" is tried only before TRUE or FALSE (the two tokens tell, so "=" no longer
    // opens it beside every comparison): elsewhere it died after the "=", which the comparison reads too.
    // SIMILAR's version test stands on its word, where the two kinds have told it from the other forms
    // after NOT (a test of the whole form would leave it to run beside each of them). The two IS forms are
    // one, so that IS NOT, which the kinds do not tell apart, runs once.
    G.Define(PredicateTail,
             Alt({(T(kEq) + AnyOf({kwTRUE, kwFALSE}))
                      .If(Ahead(2, {kwTRUE, kwFALSE}))
                      .If(TvqGuard::InCriterionMode()),
                  N(ComparisonOperator) + Alt({N(Expression), N(CompWithSubQuery)}),
                  T(kwIS) + Opt(T(kwNOT)) + Alt({T(kwNULL), T(kwDISTINCT) + T(kwFROM) + N(Expression)}),
                  Opt(T(kwNOT)) + T(kwLIKE) + N(Expression) + Opt(T(kwESCAPE) + N(Expression)),
                  Opt(T(kwNOT)) + T(kwSIMILAR).If(FromVersion(25)) + T(kwTO) + N(Expression) +
                      Opt(T(kwESCAPE) + N(Expression)),
                  Opt(T(kwNOT)) + T(kwBETWEEN) + N(Expression) + T(kwAND) + N(Expression),
                  Opt(T(kwNOT)) + T(kwIN) + T(kLParen) + Alt({N(SubSelectStatement), N(ExpressionsList)}) +
                      T(kRParen),
                  Opt(T(kwNOT)) + T(kwCONTAINING) + N(Expression),
                  Opt(T(kwNOT)) + T(kwSTARTING) + Opt(T(kwWITH)) + N(Expression)}));
}

void FBGrammar::DefineExpressions()
{
    // Primary: (0) '(' Expression ')' | (1) Constant | (2) ObjectColumn | (3) FunctionCall
    //   | (4) '(' SubSelectStatement ')' | (5) CaseFunction, from version 15 | (6) Cast | (7) Iif
    //   | (8) Extract | (9) Substring | (10) DateAdd | (11) DateDiff | (12) Overlay | (13) Position
    //   | (14) Trim | (15) '?' parameter | (16) ':' parameter | (17) '@' parameter
    // Only a name followed by '(' or '.' can be a call; '(' SELECT opens a sub-query.
    // RowLimitPrimary: the same alternatives, for FIRST and SKIP. A select item may follow those, and so
    // '(': were it Primary, '(' could follow every primary, and a call's name, which a column of that
    // name reads as far, would be told from one by the levels above it rather than by the two kinds.
    const TvqGrammarExpr primary =
        Alt({(T(kLParen) + N(Expression) + T(kRParen)).If(TvqGuard::SecondNextNotIn({kwSELECT})), N(Constant),
             N(ObjectColumn), N(FunctionCall).If(Ahead(2, {kLParen, kDot})).If(CallFollows()),
             (T(kLParen) + N(SubSelectStatement) + T(kRParen)).If(Ahead(2, {kwSELECT})),
             N(CaseFunction).If(FromVersion(15)), N(Cast), N(Iif), N(Extract), N(Substring), N(DateAdd),
             N(DateDiff), N(Overlay), N(Position), N(Trim), T(kQuestionParameter), T(kColonParameter),
             T(kAtParameter)});
    G.Define(Primary, primary);
    G.Define(RowLimitPrimary, primary);
    // Constant: (0) Integer | (1) Float | (2) NULL | (3) StringLiteral | (4) HexNumber | (5) USER
    //   | (6) RDB$DB_KEY | (7) TIME StringLiteral | (8) DATE StringLiteral | (9) TIMESTAMP StringLiteral
    //   | (10) CURRENT_DATE | (11) CURRENT_TIME | (12) CURRENT_TIMESTAMP | (13) CURRENT_CONNECTION
    //   | (14) CURRENT_ROLE | (15) CURRENT_USER | (16) CURRENT_TRANSACTION
    G.Define(Constant, Alt({T(kInteger), T(kFloat), T(kwNULL), N(StringLiteral), T(kHexNumber), T(kwUSER),
                            T(kwRDB_DB_KEY), T(kwTIME) + N(StringLiteral), T(kwDATE) + N(StringLiteral),
                            T(kwTIMESTAMP) + N(StringLiteral), T(kwCURRENT_DATE), T(kwCURRENT_TIME),
                            T(kwCURRENT_TIMESTAMP), T(kwCURRENT_CONNECTION), T(kwCURRENT_ROLE),
                            T(kwCURRENT_USER), T(kwCURRENT_TRANSACTION)}));
    // FunctionCall: ( (0) LeftRightName | (1) QualifiedName ) '('
    //               ( (0) '*' | (1) [ (0) ALL | (1) DISTINCT ] ExpressionsListOpt ) ')'
    G.Define(FunctionCall, Alt({N(LeftRightName), N(QualifiedName)}) + T(kLParen) +
                               Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) + N(ExpressionsListOpt)}) +
                               T(kRParen));
    // LeftRightName: (0) LEFT | (1) RIGHT
    G.Define(LeftRightName, AnyOf({kwLEFT, kwRIGHT}));
    // Iif: IIF '(' ExpressionOr ',' Expression ',' Expression ')'
    G.Define(Iif, T(kwIIF) + T(kLParen) + N(ExpressionOr) + T(kComma) + N(Expression) + T(kComma) +
                      N(Expression) + T(kRParen));
    // Substring: SUBSTRING '(' Expression FROM Expression [ FOR Expression ] ')'
    G.Define(Substring, T(kwSUBSTRING) + T(kLParen) + N(Expression) + T(kwFROM) + N(Expression) +
                            Opt(T(kwFOR) + N(Expression)) + T(kRParen));
    // DateAdd: DATEADD '(' ( (0) Expression ExtractDateTimePart TO Expression
    //                      | (1) ExtractDateTimePart ',' Expression ',' Expression ) ')'
    G.Define(DateAdd,
             T(kwDATEADD) + T(kLParen) +
                 Alt({N(Expression) + N(ExtractDateTimePart) + T(kwTO) + N(Expression),
                      N(ExtractDateTimePart) + T(kComma) + N(Expression) + T(kComma) + N(Expression)}) +
                 T(kRParen));
    // DateDiff: DATEDIFF '(' ExtractDateTimePart ( (0) FROM Expression TO Expression
    //                                            | (1) ',' Expression ',' Expression ) ')'
    G.Define(DateDiff, T(kwDATEDIFF) + T(kLParen) + N(ExtractDateTimePart) +
                           Alt({T(kwFROM) + N(Expression) + T(kwTO) + N(Expression),
                                T(kComma) + N(Expression) + T(kComma) + N(Expression)}) +
                           T(kRParen));
    // Overlay: OVERLAY '(' Expression PLACING Expression FROM Expression [ FOR Expression ] ')'
    G.Define(Overlay, T(kwOVERLAY) + T(kLParen) + N(Expression) + T(kwPLACING) + N(Expression) + T(kwFROM) +
                          N(Expression) + Opt(T(kwFOR) + N(Expression)) + T(kRParen));
    // Position: POSITION '(' ( (0) Expression IN Expression | (1) Expression ',' Expression [ ',' Expression
    // ] ) ')'
    G.Define(Position, T(kwPOSITION) + T(kLParen) +
                           Alt({N(Expression) + T(kwIN) + N(Expression),
                                N(Expression) + T(kComma) + N(Expression) + Opt(T(kComma) + N(Expression))}) +
                           T(kRParen));
    // Trim: TRIM '(' [ (0) BOTH | (1) LEADING | (2) TRAILING ] [ Expression ] FROM Expression ')'
    G.Define(Trim, T(kwTRIM) + T(kLParen) + Opt(AnyOf({kwBOTH, kwLEADING, kwTRAILING})) + Opt(N(Expression)) +
                       T(kwFROM) + N(Expression) + T(kRParen));
    // ExtractDatePart: YEAR | MONTH | WEEK | DAY | HOUR | MINUTE
    G.Define(ExtractDatePart, AnyOf({kwYEAR, kwMONTH, kwWEEK, kwDAY, kwHOUR, kwMINUTE}));
    // DataType: (0) TypeUser | (1) StandardType
    G.Define(DataType, Alt({N(TypeUser), N(StandardType)}));
    // StandardType: (0) SMALLINT | (1) INT | (2) INTEGER | (3) BIGINT | (4) FLOAT | (5) DOUBLE PRECISION
    //   | (6) DATE | (7) TIME | (8) TIMESTAMP | (9) BLOB | (10) CharacterType [ '(' Integer ')' ]
    //   | (11) ( (0) DECIMAL | (1) NUMERIC ) [ '(' Integer [ ',' Integer ] ')' ]
    G.Define(StandardType,
             Alt({T(kwSMALLINT), T(kwINT), T(kwINTEGER), T(kwBIGINT), T(kwFLOAT),
                  T(kwDOUBLE) + T(kwPRECISION), T(kwDATE), T(kwTIME), T(kwTIMESTAMP), T(kwBLOB),
                  N(CharacterType) + Opt(T(kLParen) + T(kInteger) + T(kRParen)),
                  AnyOf({kwDECIMAL, kwNUMERIC}) +
                      Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen))}));
}

void FBGrammar::DefinePlan()
{
    // PlanClause: PLAN PlanExpression
    G.Define(PlanClause, T(kwPLAN) + N(PlanExpression));
    // PlanExpression: (0) '(' PlanItemList ')' | (1) PlanSort | (2) PlanJoin | (3) PlanMerge
    //               | (4) '(' PlanExpression ')'
    G.Define(PlanExpression,
             Alt({T(kLParen) + N(PlanItemList) + T(kRParen), N(PlanSort).If(Ahead(2, {kLParen})), N(PlanJoin),
                  N(PlanMerge), T(kLParen) + N(PlanExpression) + T(kRParen)}));
    // PlanItemList: PlanItem { PlanItem }
    G.Define(PlanItemList, N(PlanItem) + Loop(N(PlanItem)));
    // PlanSort: SORT '(' PlanSortBody ')'
    G.Define(PlanSort, T(kwSORT) + T(kLParen) + N(PlanSortBody) + T(kRParen));
    // PlanJoin: JOIN '(' PlanJoinBody ')'
    G.Define(PlanJoin, T(kwJOIN) + T(kLParen) + N(PlanJoinBody) + T(kRParen));
    // PlanMerge: [ SORT ] MERGE '(' PlanMergeBody ')'
    G.Define(PlanMerge, Opt(T(kwSORT)) + T(kwMERGE) + T(kLParen) + N(PlanMergeBody) + T(kRParen));
    // PlanSortBody: (0) PlanItemList | (1) '(' PlanSortBody ')'
    G.Define(PlanSortBody, Alt({N(PlanItemList), T(kLParen) + N(PlanSortBody) + T(kRParen)}));
    // PlanJoinBody: (0) PlanItemList { ',' PlanItemList } | (1) '(' PlanMergeBody ')'
    G.Define(PlanJoinBody, Alt({N(PlanItemList) + Loop(T(kComma) + N(PlanItemList)),
                                T(kLParen) + N(PlanMergeBody) + T(kRParen)}));
    // PlanMergeBody: (0) PlanSort ',' PlanSort | (1) '(' PlanMergeBody ')'
    G.Define(PlanMergeBody,
             Alt({N(PlanSort) + T(kComma) + N(PlanSort), T(kLParen) + N(PlanMergeBody) + T(kRParen)}));
    // PlanItem: (0) PlanNatural | (1) PlanIndexed | (2) PlanOrdered; the word after the name decides.
    G.Define(PlanItem, Alt({N(PlanNatural).If(Ahead(2, {kwNATURAL})), N(PlanIndexed).If(Ahead(2, {kwINDEX})),
                            N(PlanOrdered).If(Ahead(2, {kwORDER}))}));
    // PlanNatural: DatabaseObject NATURAL
    G.Define(PlanNatural, N(DatabaseObject) + T(kwNATURAL));
    // PlanIndexed: DatabaseObject PlanIndexList
    G.Define(PlanIndexed, N(DatabaseObject) + N(PlanIndexList));
    // PlanOrdered: DatabaseObject ORDER Identifier [ PlanIndexList ]
    G.Define(PlanOrdered, N(DatabaseObject) + T(kwORDER) + N(Identifier) + Opt(N(PlanIndexList)));
    // PlanIndexList: INDEX '(' Identifier { ',' Identifier } ')'
    G.Define(PlanIndexList,
             T(kwINDEX) + T(kLParen) + N(Identifier) + Loop(T(kComma) + N(Identifier)) + T(kRParen));
}

const FBGrammar &FirebirdGrammar()
{
    static const FBGrammar grammar;
    return grammar;
}
