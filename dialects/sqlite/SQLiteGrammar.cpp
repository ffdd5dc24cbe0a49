#include "dialects/sqlite/SQLiteGrammar.h"

#include "dialects/generic/GenericGrammar.h"
#include "dialects/sqlite/SQLiteTokens.h"

using namespace sqlite;

namespace {

// Only paths whose token Ahead places on is one of Kinds.
TvqGuard Ahead(int Places, std::initializer_list<int32_t> Kinds)
{
    return AheadIs(Places, Kinds, kMaxKind);
}

// A call by a dotted name is tried only where "(" follows the name (or it has more than two dots):
// ObjectColumn reads every plain dotted name of up to two dots as far, its parts by the call's own rule, so
// no error position moves; otherwise each qualified column kept a call reading up to its last part.
// An object's ".*" is tried only where it follows a plain name of up to one dot (or a longer one):
// ObjectColumn reads every such name as far (its levels take their dots as DatabaseObject's do), so no
// error position moves, and a qualified column in a select list is no longer also read as an object up to
// its last part.
TvqGuard DotStarFollows()
{
    return TvqGuard::PlainNameEndsIn(1, kDot, kMaxKind, {}, {kDotStar});
}

// A table function is tried only where "(" follows its plain dotted name (or the name has more than one dot):
// the table alternative reads the name by the same rule, so it reads as far, no error position moves, and
// a qualified table no longer keeps a function reading open up to its last part.
TvqGuard ArgumentsFollow()
{
    return TvqGuard::PlainNameEndsIn(1, kDot, kMaxKind, {}, {kLParen});
}

TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(2, kDot, kMaxKind, {}, {kLParen});
}

const SQLiteTypeWord kTypeWords[] = {
    {kwBIGINT, "BigInt"},
    {kwINT8, "Int8"},
    {kwBIGSERIAL, "BigSerial"},
    {kwSERIAL8, "Serial8"},
    {kwINT, "Int"},
    {kwINT4, "Int4"},
    {kwINTEGER, "Integer"},
    {kwBOOL, "Bool"},
    {kwBOOLEAN, "Boolean"},
    {kwBOX, "Box"},
    {kwBYTEA, "ByteA"},
    {kwCIDR, "cidr"},
    {kwCIRCLE, "Circle"},
    {kwDATE, "Date"},
    {kwDOUBLE, "Double"},
    {kwFLOAT8, "Float8"},
    {kwINET, "INet"},
    {kwLINE, "Line"},
    {kwLSEG, "LSeg"},
    {kwMACADDR, "MACAddr"},
    {kwMONEY, "Money"},
    {kwPOINT, "Point"},
    {kwPOLYGON, "Polygon"},
    {kwREAL, "Real"},
    {kwFLOAT4, "Float4"},
    {kwSMALLINT, "SmallInt"},
    {kwINT2, "Int2"},
    {kwSERIAL, "Serial"},
    {kwSERIAL4, "Serial4"},
    {kwTEXT, "Text"},
    {kwTIME, "Time"},
    {kwTIMETZ, "TimeTZ"},
    {kwTIMESTAMP, "TimeStamp"},
    {kwTIMESTAMPTZ, "TimeStampTZ"},
};

} // namespace

const SQLiteTypeWord *SQLiteSimpleTypeWords()
{
    return kTypeWords;
}

int SQLiteSimpleTypeWordCount()
{
    return static_cast<int>(sizeof(kTypeWords) / sizeof(kTypeWords[0]));
}

SQLiteGrammar::SQLiteGrammar()
{
    SelectStatement = G.Rule("SelectStatement");
    SubSelectStatement = G.Rule("SubSelectStatement");
    WithClause = G.Rule("WithClause");
    WithClauseItem = G.Rule("WithClauseItem");
    AliasExpressionsList = G.Rule("AliasExpressionsList");
    AliasExpression = G.Rule("AliasExpression");
    UnionChain = G.Rule("UnionChain");
    SubQuerySelectExpression = G.Rule("SubQuerySelectExpression");
    SelectClause = G.Rule("SelectClause");
    SelectItems = G.Rule("SelectItems");
    SelectItem = G.Rule("SelectItem");
    FromClause = G.Rule("FromClause");
    FromGroup = G.Rule("FromGroup");
    FromSource = G.Rule("FromSource");
    JoinedSource = G.Rule("JoinedSource");
    ObjectAlias = G.Rule("ObjectAlias");
    GroupByList = G.Rule("GroupByList");
    OrderByClause = G.Rule("OrderByClause");
    OrderByItem = G.Rule("OrderByItem");
    Limit = G.Rule("Limit");
    DatabaseObject = G.Rule("DatabaseObject");
    ExpressionsList = G.Rule("ExpressionsList");
    SearchCondition = G.Rule("SearchCondition");
    Identifier = G.Rule("Identifier");
    NonReservedKeyword = G.Rule("NonReservedKeyword", true);
    TokenString = G.Rule("TokenString");

    ExpressionOr = G.Rule("ExpressionOr");
    LogicalOperator = G.Rule("LogicalOperator", true);
    ExpressionNot = G.Rule("ExpressionNot");
    PredicateTail = G.Rule("PredicateTail");
    InList = G.Rule("InList");
    RelationalComparison = G.Rule("RelationalComparison");
    EqualityOperator = G.Rule("EqualityOperator", true);
    RelationalOperator = G.Rule("RelationalOperator", true);
    BitExpression = G.Rule("BitExpression");
    BinaryOperator = G.Rule("BinaryOperator", true);
    ChainOperator = G.Rule("ChainOperator", true);
    UnaryExpression = G.Rule("UnaryExpression");
    Primary = G.Rule("Primary");
    ExpressionConstant = G.Rule("ExpressionConstant");
    ObjectColumn = G.Rule("ObjectColumn");
    FunctionCall = G.Rule("FunctionCall");
    QualifiedName = G.Rule("QualifiedName");
    ExpressionCaseFunction = G.Rule("ExpressionCaseFunction");
    ExpressionCast = G.Rule("ExpressionCast");
    DataType = G.Rule("DataType");
    TypeUser = G.Rule("TypeUser");
    StandardType = G.Rule("StandardType");
    SimpleTypeWord = G.Rule("SimpleTypeWord", true);
    CharacterType = G.Rule("CharacterType", true);

    DefineQueries();
    DefineExpressions();
    for (TvqRule r : {SelectStatement, SubSelectStatement, DatabaseObject, ExpressionOr, SelectItem,
                      SearchCondition, FromSource, Identifier})
        G.Start(r);
    G.Finish();
}

void SQLiteGrammar::DefineQueries()
{
    // SelectStatement: [ WithClause ] UnionChain [ OrderByClause ] [ Limit ] [ ';' ]
    G.Define(SelectStatement,
             Opt(N(WithClause)) + N(UnionChain) + Opt(N(OrderByClause)) + Opt(N(Limit)) + Opt(T(kSemicolon)));
    // SubSelectStatement: [ WithClause ] UnionChain [ OrderByClause ] [ Limit ]
    G.Define(SubSelectStatement, Opt(N(WithClause)) + N(UnionChain) + Opt(N(OrderByClause)) + Opt(N(Limit)));
    // WithClause: WITH [ RECURSIVE ] WithClauseItem { ',' WithClauseItem }
    G.Define(WithClause,
             T(kwWITH) + Opt(T(kwRECURSIVE)) + N(WithClauseItem) + Loop(T(kComma) + N(WithClauseItem)));
    // WithClauseItem: Identifier [ '(' AliasExpressionsList ')' ] AS '(' SubSelectStatement ')'
    G.Define(WithClauseItem, N(Identifier) + Opt(T(kLParen) + N(AliasExpressionsList) + T(kRParen)) +
                                 T(kwAS) + T(kLParen) + N(SubSelectStatement) + T(kRParen));
    // AliasExpressionsList: AliasExpression { ',' AliasExpression }
    G.Define(AliasExpressionsList, N(AliasExpression) + Loop(T(kComma) + N(AliasExpression)));
    // AliasExpression: (0) Identifier | (1) TokenString
    G.Define(AliasExpression, Alt({N(Identifier), N(TokenString)}));
    // UnionChain: operand { ( (0) UNION [ ALL ] | (1) EXCEPT | (2) INTERSECT ) operand }
    G.Define(UnionChain, N(SubQuerySelectExpression) +
                             Loop(Alt({T(kwUNION) + Opt(T(kwALL)), T(kwEXCEPT), T(kwINTERSECT)}) +
                                  N(SubQuerySelectExpression)));
    // SubQuerySelectExpression: SelectClause [ FromClause ] [ WHERE SearchCondition ] [ GroupByList ]
    //                           [ HAVING SearchCondition ]
    G.Define(SubQuerySelectExpression, N(SelectClause) + Opt(N(FromClause)) +
                                           Opt(T(kwWHERE) + N(SearchCondition)) + Opt(N(GroupByList)) +
                                           Opt(T(kwHAVING) + N(SearchCondition)));
    // SelectClause: SELECT [ (0) ALL | (1) DISTINCT ] SelectItems
    G.Define(SelectClause, T(kwSELECT) + Opt(AnyOf({kwALL, kwDISTINCT})) + N(SelectItems));
    // SelectItems: [ SelectItem { ',' SelectItem } ]
    G.Define(SelectItems, Opt(N(SelectItem) + Loop(T(kComma) + N(SelectItem))));
    // SelectItem: (0) '*' | (1) DatabaseObject '.*' | (2) ExpressionOr [ [ AS ] AliasExpression ]
    G.Define(
        SelectItem,
        Alt({T(kStar), (N(DatabaseObject) + T(kDotStar)).If(Ahead(2, {kDot, kDotStar})).If(DotStarFollows()),
             N(ExpressionOr) + Opt(Opt(T(kwAS)) + N(AliasExpression))}));
    // FromClause: FROM [ FromGroup ]
    G.Define(FromClause, T(kwFROM) + Opt(N(FromGroup)));
    // FromGroup: FromSource { JoinedSource }
    G.Define(FromGroup, N(FromSource) + Loop(N(JoinedSource)));
    // FromSource: (0) '(' FromGroup ')' | (1) '(' SubSelectStatement ')' [ ObjectAlias ]
    //           | (2) DatabaseObject '(' ExpressionsList ')' [ ObjectAlias ] | (3) DatabaseObject [
    //           ObjectAlias ]
    // A parenthesis followed by WITH or SELECT opens a sub-query.
    G.Define(FromSource,
             Alt({(T(kLParen) + N(FromGroup) + T(kRParen)).If(TvqGuard::SecondNextNotIn({kwWITH, kwSELECT})),
                  (T(kLParen) + N(SubSelectStatement) + T(kRParen) + Opt(N(ObjectAlias)))
                      .If(Ahead(2, {kwWITH, kwSELECT})),
                  (N(DatabaseObject) + T(kLParen) + N(ExpressionsList) + T(kRParen) + Opt(N(ObjectAlias)))
                      .If(Ahead(2, {kLParen, kDot}))
                      .If(ArgumentsFollow()),
                  N(DatabaseObject) + Opt(N(ObjectAlias))}));
    // JoinedSource: (0) ',' FromSource | (1) CROSS JOIN FromSource
    //             | (2) [ (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ] ] JOIN FromSource
    //               ON SearchCondition
    G.Define(JoinedSource, Alt({T(kComma) + N(FromSource), T(kwCROSS) + T(kwJOIN) + N(FromSource),
                                Opt(Alt({T(kwINNER), AnyOf({kwLEFT, kwRIGHT, kwFULL}) + Opt(T(kwOUTER))})) +
                                    T(kwJOIN) + N(FromSource) + T(kwON) + N(SearchCondition)}));
    // ObjectAlias: [ AS ] Identifier
    G.Define(ObjectAlias, Opt(T(kwAS)) + N(Identifier));
    // GroupByList: GROUP BY ExpressionOr { ',' ExpressionOr }
    G.Define(GroupByList, T(kwGROUP) + T(kwBY) + N(ExpressionOr) + Loop(T(kComma) + N(ExpressionOr)));
    // OrderByClause: ORDER BY OrderByItem { ',' OrderByItem }
    G.Define(OrderByClause, T(kwORDER) + T(kwBY) + N(OrderByItem) + Loop(T(kComma) + N(OrderByItem)));
    // OrderByItem: ExpressionOr [ COLLATE Identifier ] [ (0) ASC | (1) DESC ]
    G.Define(OrderByItem, N(ExpressionOr) + Opt(T(kwCOLLATE) + N(Identifier)) + Opt(AnyOf({kwASC, kwDESC})));
    // Limit: LIMIT ( (0) Integer OFFSET Integer | (1) Integer ',' Integer | (2) Integer )
    G.Define(Limit,
             T(kwLIMIT) + Alt({(T(kInteger) + T(kwOFFSET) + T(kInteger)).If(Ahead(2, {kwOFFSET})),
                               (T(kInteger) + T(kComma) + T(kInteger)).If(Ahead(2, {kComma})), T(kInteger)}));
    // DatabaseObject: [ Identifier '.' ] Identifier; the qualifier is taken where its dot stands, and
    // skipping needs no guard: both ways begin with an Identifier, so the recogniser tells them apart by the
    // two tokens (a skip before a dot ends the name, and no dot may follow one).
    G.Define(DatabaseObject, Opt((N(Identifier) + T(kDot)).If(Ahead(2, {kDot}))) + N(Identifier));
    // ExpressionsList: [ ExpressionOr { ',' ExpressionOr } ]
    G.Define(ExpressionsList, Opt(N(ExpressionOr) + Loop(T(kComma) + N(ExpressionOr))));
    G.Define(SearchCondition, N(ExpressionOr));
    // Identifier: (0) Identifier | (1) BracketedIdentifier | (2) QuotedIdentifier | (3) BackquotedIdentifier
    //           | (4) NonReservedKeyword
    G.Define(Identifier, Alt({T(kIdentifier), T(kBracketedIdentifier), T(kQuotedIdentifier),
                              T(kBackquotedIdentifier), N(NonReservedKeyword)}));
    // NonReservedKeyword: AVG | MAX | MIN | SUM | COUNT | GLOB | LIKE | DATE | TIME | DATETIME | PATH
    G.Define(NonReservedKeyword, AnyOf({kwAVG, kwMAX, kwMIN, kwSUM, kwCOUNT, kwGLOB, kwLIKE, kwDATE, kwTIME,
                                        kwDATETIME, kwPATH}));
    G.Define(TokenString, T(kString));
}

void SQLiteGrammar::DefineExpressions()
{
    // ExpressionOr: ExpressionNot { LogicalOperator ExpressionNot }, OR and AND in one loop; the tree
    // builder joins the terms between two ORs by AND first. A rule for the AND level would take every
    // operand through it.
    G.Define(ExpressionOr, N(ExpressionNot) + Loop(N(LogicalOperator) + N(ExpressionNot)));
    // LogicalOperator: (0) OR | (1) AND
    G.Define(LogicalOperator, AnyOf({kwOR, kwAND}));
    // ExpressionNot: (0) NOT ExpressionNot, unless LIKE, BETWEEN or IN follows the NOT
    //   | (1) PredicateTail { PredicateTail }, only in criterion mode
    //   | (2) RelationalComparison { PredicateTail }
    // The predicate's two forms stand among the alternatives themselves, in the same order, rather than
    // in a rule of their own that every operand would pass through.
    G.Define(ExpressionNot,
             Alt({(T(kwNOT) + N(ExpressionNot)).If(TvqGuard::SecondNextNotIn({kwLIKE, kwBETWEEN, kwIN})),
                  (N(PredicateTail) + Loop(N(PredicateTail))).If(TvqGuard::InCriterionMode()),
                  N(RelationalComparison) + Loop(N(PredicateTail))}));
    // PredicateTail: (0) EqualityOperator RelationalComparison
    //   | (1) IS [ NOT ] ( (0) NULL | (1) RelationalComparison ): NULL is a value too, which (1) reads only
    //     where an operator of RelationalComparison follows it ("IS NULL + 1"); elsewhere (0) reads as far
    //     and stays the null test
    //   | (2) [ NOT ] ( (0) LIKE | (1) GLOB | (2) REGEXP | (3) MATCH ) RelationalComparison
    //     [ ESCAPE BitExpression ]
    //   | (3) [ NOT ] BETWEEN RelationalComparison AND RelationalComparison
    //   | (4) [ NOT ] IN '(' ( (0) SubSelectStatement | (1) InList | (2) DatabaseObject ) ')'
    //   | (5) NOTNULL | (6) ISNULL
    // The IN choice merges ties: "(x)" is both a list of one value and a table, and the two readings go on
    // alike, so each further "IN (x)" of a chain doubled them.
    G.Define(PredicateTail,
             Alt({N(EqualityOperator) + N(RelationalComparison),
                  T(kwIS) + Opt(T(kwNOT)) +
                      Alt({T(kwNULL), N(RelationalComparison)
                                          .If(TvqGuard::AheadPair(1, {kwNULL},
                                                                  {kLess, kLessEqual, kGreater, kGreaterEqual,
                                                                   kAmp, kBar, kShiftLeft, kShiftRight, kPlus,
                                                                   kMinus, kConcat, kStar, kSlash, kPercent},
                                                                  true, false))}),
                  Opt(T(kwNOT)) + AnyOf({kwLIKE, kwGLOB, kwREGEXP, kwMATCH}) + N(RelationalComparison) +
                      Opt(T(kwESCAPE) + N(BitExpression)),
                  Opt(T(kwNOT)) + T(kwBETWEEN) + N(RelationalComparison) + T(kwAND) + N(RelationalComparison),
                  Opt(T(kwNOT)) + T(kwIN) + T(kLParen) +
                      Alt({N(SubSelectStatement), N(InList), N(DatabaseObject)}).MergeTies() + T(kRParen),
                  T(kwNOTNULL), T(kwISNULL)}));
    G.Define(InList, N(ExpressionOr) + Loop(T(kComma) + N(ExpressionOr)));
    // RelationalComparison: (0) RelationalOperator UnaryExpression { ChainOperator UnaryExpression }, only
    // in criterion mode | (1) UnaryExpression { ChainOperator UnaryExpression }
    // The relational operators over the operators of BitExpression, in one loop: the tree builder nests
    // them by level, the relational ones loosest. A rule per level would take every operand through each.
    const TvqGrammarExpr chain = Loop(N(ChainOperator) + N(UnaryExpression));
    G.Define(RelationalComparison,
             Alt({(N(RelationalOperator) + N(UnaryExpression) + chain).If(TvqGuard::InCriterionMode()),
                  N(UnaryExpression) + chain}));
    // ChainOperator: (0) '<' | (1) '<=' | (2) '>' | (3) '>=' | (4) to (13) the BinaryOperator alternatives
    G.Define(ChainOperator, AnyOf({kLess, kLessEqual, kGreater, kGreaterEqual, kAmp, kBar, kShiftLeft,
                                   kShiftRight, kPlus, kMinus, kConcat, kStar, kSlash, kPercent}));
    G.Define(EqualityOperator, AnyOf({kEq, kEqEq, kNotEqual, kBangEqual}));
    G.Define(RelationalOperator, AnyOf({kLess, kLessEqual, kGreater, kGreaterEqual}));
    // BitExpression: UnaryExpression { BinaryOperator UnaryExpression }, the operand of ESCAPE: the four
    // levels of binary operators in one loop, nested by level as in RelationalComparison:
    //   ( & | << >> ) over ( + - ) over ( || ) over ( * / % ).
    G.Define(BitExpression, N(UnaryExpression) + Loop(N(BinaryOperator) + N(UnaryExpression)));
    // BinaryOperator: (0) '&' | (1) '|' | (2) '<<' | (3) '>>' | (4) '+' | (5) '-' | (6) '||' | (7) '*'
    //   | (8) '/' | (9) '%'
    G.Define(BinaryOperator,
             AnyOf({kAmp, kBar, kShiftLeft, kShiftRight, kPlus, kMinus, kConcat, kStar, kSlash, kPercent}));
    // UnaryExpression: (0) ( '-' | '+' | '!' | '~' ) UnaryExpression | (1) Primary
    G.Define(UnaryExpression, Alt({AnyOf({kMinus, kPlus, kBang, kTilde}) + N(UnaryExpression), N(Primary)}));
    // Primary: (0) '(' ExpressionOr ')' | (1) ExpressionConstant | (2) ObjectColumn | (3) FunctionCall
    //   | (4) '(' SubSelectStatement ')' | (5) ExpressionCaseFunction | (6) ExpressionCast
    //   | (7) EXISTS '(' SubSelectStatement ')' | (8) '?' [ Integer ] | (9) ':' ( (0) Identifier | (1)
    //   Integer ) | (10) '$' Identifier
    // A name followed by '(' is a call; '(' followed by WITH or SELECT opens a sub-select.
    G.Define(
        Primary,
        Alt({(T(kLParen) + N(ExpressionOr) + T(kRParen)).If(TvqGuard::SecondNextNotIn({kwWITH, kwSELECT})),
             N(ExpressionConstant), N(ObjectColumn), N(FunctionCall).If(CallFollows()),
             (T(kLParen) + N(SubSelectStatement) + T(kRParen)).If(Ahead(2, {kwWITH, kwSELECT})),
             N(ExpressionCaseFunction), N(ExpressionCast),
             T(kwEXISTS) + T(kLParen) + N(SubSelectStatement) + T(kRParen), T(kQuestion) + Opt(T(kInteger)),
             T(kColon) + Alt({N(Identifier), T(kInteger)}), T(kDollar) + N(Identifier)}));
    // ExpressionConstant: (0) Integer | (1) Float | (2) NULL | (3) TokenString | (4) HexNumber
    //                   | (5) DateTimeLiteral
    G.Define(ExpressionConstant,
             Alt({T(kInteger), T(kFloat), T(kwNULL), N(TokenString), T(kHexNumber), T(kDateTimeLiteral)}));
    // ObjectColumn: [ [ Identifier '.' ] Identifier '.' ] ( (0) Identifier | (1) ROWID | (2) OID | (3)
    // _ROWID_ )
    // The outermost qualifier is skipped without a guard, as the recogniser tells taking from skipping by the
    // two tokens where both begin with an Identifier (a skip before a dot ends the column, and no dot may
    // follow one); the last parts that are no Identifier stand before no dot instead, so that a skip does not
    // read one that the qualifier could not.
    const TvqGuard noDotAfter = TvqGuard::AheadNotIn(2, TvqTokenKindSet{kDot});
    G.Define(ObjectColumn,
             Opt((DottedLevel(N(Identifier) + T(kDot), 4, kDot, kMaxKind) + N(Identifier) + T(kDot))
                     .If(Ahead(2, {kDot}))) +
                 Alt({N(Identifier), T(kwROWID).If(noDotAfter), T(kwOID).If(noDotAfter),
                      T(kw_ROWID_).If(noDotAfter)}));
    // FunctionCall: QualifiedName '(' ( (0) '*' | (1) [ (0) ALL | (1) DISTINCT ] ExpressionsList ) ')'
    G.Define(FunctionCall, N(QualifiedName) + T(kLParen) +
                               Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) + N(ExpressionsList)}) +
                               T(kRParen));
    // QualifiedName: { Identifier '.' } Identifier
    G.Define(QualifiedName, Loop((N(Identifier) + T(kDot)).If(Ahead(2, {kDot}))) + N(Identifier));
    // ExpressionCaseFunction: CASE ( (0) ExpressionOr WHEN ExpressionOr THEN ExpressionOr
    //   { WHEN ExpressionOr THEN ExpressionOr } | (1) WHEN SearchCondition THEN ExpressionOr
    //   { WHEN SearchCondition THEN ExpressionOr } ) [ ELSE ExpressionOr ] END
    G.Define(ExpressionCaseFunction,
             T(kwCASE) +
                 Alt({N(ExpressionOr) + T(kwWHEN) + N(ExpressionOr) + T(kwTHEN) + N(ExpressionOr) +
                          Loop(T(kwWHEN) + N(ExpressionOr) + T(kwTHEN) + N(ExpressionOr)),
                      T(kwWHEN) + N(SearchCondition) + T(kwTHEN) + N(ExpressionOr) +
                          Loop(T(kwWHEN) + N(SearchCondition) + T(kwTHEN) + N(ExpressionOr))}) +
                 Opt(T(kwELSE) + N(ExpressionOr)) + T(kwEND));
    // ExpressionCast: CAST '(' ExpressionOr AS DataType ')'
    G.Define(ExpressionCast, T(kwCAST) + T(kLParen) + N(ExpressionOr) + T(kwAS) + N(DataType) + T(kRParen));
    // DataType: (0) TypeUser | (1) StandardType
    G.Define(DataType, Alt({N(TypeUser), N(StandardType)}));
    G.Define(TypeUser, N(QualifiedName));
    // StandardType: (0) SimpleTypeWord | (1) [ CharacterType ] [ '(' Integer ')' ]
    //   | (2) ( (0) DECIMAL | (1) NUMERIC ) [ '(' Integer [ ',' Integer ] ')' ]
    //   | (3) ( (0) TIME | (1) TIMESTAMP ) [ '(' Integer ')' ] [ ( (0) WITH | (1) WITHOUT ) TIME ZONE ]
    const TvqGrammarExpr length = T(kLParen) + T(kInteger) + T(kRParen);
    G.Define(StandardType, Alt({N(SimpleTypeWord), Opt(N(CharacterType)) + Opt(length),
                                AnyOf({kwDECIMAL, kwNUMERIC}) +
                                    Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen)),
                                AnyOf({kwTIME, kwTIMESTAMP}) + Opt(length) +
                                    Opt(AnyOf({kwWITH, kwWITHOUT}) + T(kwTIME) + T(kwZONE))}));
    // SimpleTypeWord: one alternative per entry of the type-word table; DOUBLE takes PRECISION.
    std::vector<TvqGrammarExpr> words;
    for (int i = 0; i < SQLiteSimpleTypeWordCount(); ++i) {
        const int32_t kind = kTypeWords[i].Kind;
        words.push_back(kind == kwDOUBLE ? T(kwDOUBLE) + T(kwPRECISION) : T(kind));
    }
    G.Define(SimpleTypeWord, Alt(words));
    // CharacterType: (0) BIT [ VARYING ] | (1) VARBIT | (2) ( (0) CHAR | (1) CHARACTER ) [ VARYING ]
    //   | (3) VARCHAR | (4) INTERVAL | (5) FLOAT | (6) NCHAR | (7) NVARCHAR | (8) BINARY | (9) VARBINARY
    //   | (10) BINARY VARYING
    G.Define(CharacterType,
             Alt({T(kwBIT) + Opt(T(kwVARYING)), T(kwVARBIT), AnyOf({kwCHAR, kwCHARACTER}) + Opt(T(kwVARYING)),
                  T(kwVARCHAR), T(kwINTERVAL), T(kwFLOAT), T(kwNCHAR), T(kwNVARCHAR), T(kwBINARY),
                  T(kwVARBINARY), T(kwBINARY) + T(kwVARYING)}));
}

const SQLiteGrammar &SqliteGrammar()
{
    static const SQLiteGrammar grammar;
    return grammar;
}
