#include "dialects/db2/DB2Grammar.h"

#include "dialects/db2/DB2Tokens.h"
#include "dialects/generic/GenericGrammar.h"

#include <algorithm>
#include <vector>

using namespace db2;

namespace {

// Only paths whose token Ahead places on is one of Kinds.
TvqGuard Ahead(int Places, std::initializer_list<int32_t> Kinds)
{
    return AheadIs(Places, Kinds, kMaxKind);
}

// A call by a dotted name is tried only where "(" follows the name (or it has more than four dots):
// ColumnReference reads every plain dotted name of up to four dots as far, its parts by the call's own
// rule, so no error position moves; otherwise each qualified column kept a call reading up to its last
// part. A system name pair begins a column of one dot only: no part.
TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(
        4, kDot, kMaxKind,
        {kSystemName, kSystemNameQuotedRight, kSystemNameQuotedLeft, kSystemNameQuotedBoth}, {kLParen});
}

// An object's ".*" is tried only where it follows a plain dotted name (or one of more than three dots):
// ColumnReference reads every such name as far (its levels take their dots as ObjectName's do, and a system
// name pair before a dot goes on to a name), so no error position moves, and a qualified column in a select
// list is no longer also read as an object up to its last part.
TvqGuard DotStarFollows()
{
    return TvqGuard::PlainNameEndsIn(3, kDot, kMaxKind, {}, {kDotStar});
}

// The outermost level of a dotted name (its dot the token after the next) whose body and the name after it
// both begin with AnyIdentifier: taken where the dot stands, and skipped without a guard, as the recogniser
// tells the two ways apart by those two tokens (a skip before a dot ends the name, and no dot may follow
// one); the guard only cost a test on every name read.
TvqGrammarExpr OuterDottedLevel(const TvqGrammarExpr &Body)
{
    return Opt(Body.If(Ahead(2, {kDot})));
}

// A call's arguments do not begin with a name before FROM: that is SUBSTRING's own form, which the call
// read up to the FROM beside it and died there. A guard of the first recognition, so a refused text keeps
// its error position.
TvqGuard NoNameBeforeFrom()
{
    return TvqGuard::AheadPair(1, {kIdentifier, kQuotedIdentifier}, {kwFROM}, false, true);
}

// CASE before WHEN is read as a name only where the text reads no other way. As a name it lets the CASE
// around it take that WHEN, so each CASE nested in a THEN could close at every END after it: nested CASEs
// cost time quadratic in their depth (a kept reading per pair of CASE and END). A server reads such a CASE
// as the one that opens a nesting, and so does the first recognition; a text that reads only with the name
// (or none) is recognised again with it.
TvqGuard CaseNotBeforeWhen()
{
    return TvqGuard::PreferTable(
        [](const int32_t *Kinds, int Count, std::vector<uint8_t> &Table) {
            Table.assign(static_cast<std::size_t>(Count), 1);
            for (int i = 0; i + 1 < Count; ++i)
                if (Kinds[i] == kwCASE && Kinds[i + 1] == kwWHEN)
                    Table[static_cast<std::size_t>(i)] = 0;
        },
        1);
}

TvqGrammarExpr AnyOfList(const std::vector<int32_t> &Kinds)
{
    std::vector<TvqGrammarExpr> alternatives;
    for (int32_t k : Kinds)
        alternatives.push_back(T(k));
    return Alt(alternatives);
}

const DB2Spelling kDurations[] = {
    {kwYEAR, "Year"},
    {kwYEARS, "Years"},
    {kwMONTH, "Month"},
    {kwMONTHS, "Months"},
    {kwDAY, "Day"},
    {kwDAYS, "Days"},
    {kwHOUR, "Hour"},
    {kwHOURS, "Hours"},
    {kwMINUTE, "Minute"},
    {kwMINUTES, "Minutes"},
    {kwSECOND, "Second"},
    {kwSECONDS, "Seconds"},
    {kwMICROSECOND, "Microsecond"},
    {kwMICROSECONDS, "Microseconds"},
};

const DB2Spelling kFunctionNames[] = {
    {kwDAY, "Day"},
    {kwDAYS, "Days"},
    {kwHOUR, "Hour"},
    {kwMICROSECOND, "Microsecond"},
    {kwMINUTE, "Minute"},
    {kwMONTH, "Month"},
    {kwSECOND, "Second"},
    {kwYEAR, "Year"},
    {kwRIGHT, "Right"},
    {kwLEFT, "Left"},
    {kwCURRENT_DATE, "Current_Date"},
    {kwCURRENT_TIME, "Current_Time"},
    {kwCURRENT_TIMESTAMP, "Current_TimeStamp"},
};

const DB2Register kRegisters[] = {
    {{kwCLIENT_ACCTNG}, "Client_Acctng"},
    {{kwCLIENT_APPLNAME}, "Client_ApplName"},
    {{kwCLIENT_USERID}, "Client_UserId"},
    {{kwCLIENT_WRKSTNNAME}, "Client_WrkStnName"},
    {{kwDATE}, "Date"},
    {{kwDBPARTITIONNUM}, "DBPartitionNum"},
    {{kwDEFAULT, kwTRANSFORM, kwGROUP}, "Default Transform Group"},
    {{kwDEGREE}, "Degree"},
    {{kwEXPLAIN, kwMODE}, "Explain Mode"},
    {{kwEXPLAIN, kwSNAPSHOT}, "Explain Snapshot"},
    {{kwFEDERATED, kwASYNCHRONY}, "Federated Asynchrony"},
    {{kwIMPLICIT, kwXMLPARSE, kwOPTION}, "Implicit XMLParse Option"},
    {{kwISOLATION}, "Isolation"},
    {{kwLOCK, kwTIMEOUT}, "Lock Timeout"},
    {{kwMAINTAINED, kwTABLE, kwTYPES, kwFOR, kwOPTIMIZATION}, "Maintained Table Types For Optimization"},
    {{kwPACKAGE, kwPATH}, "Package Path"},
    {{kwPATH}, "Path"},
    {{kwQUERY, kwOPTIMIZATION}, "Query Optimization"},
    {{kwREFRESH, kwAGE}, "Refresh Age"},
    {{kwSCHEMA}, "Schema"},
    {{kwSERVER}, "Server"},
    {{kwTIME}, "Time"},
    {{kwTIMESTAMP}, "TimeStamp"},
    {{kwTIMEZONE}, "TimeZone"},
    {{kwUSER}, "User"},
};

// CallFollows for a call as a whole, tried before its decision is recorded: a function name keyword is no
// item either, as it begins a call that no column reading reads as far.
TvqGuard CallMayFollow()
{
    TvqTokenKindSet notItems{kSystemName, kSystemNameQuotedRight, kSystemNameQuotedLeft,
                             kSystemNameQuotedBoth};
    for (const DB2Spelling &f : kFunctionNames)
        notItems.Insert(f.Kind);
    return TvqGuard::PlainNameEndsIn(4, kDot, kMaxKind, notItems, {kLParen});
}

std::vector<int32_t> IdentifierKeywordKinds()
{
    std::vector<int32_t> kinds;
    for (int i = 0; i < IdentifierKeywordCount(); ++i)
        kinds.push_back(IdentifierKeyword(i));
    return kinds;
}

// The tokens that can begin an expression (expression start).
TvqTokenKindSet ExpressionStart()
{
    TvqTokenKindSet set;
    for (int32_t k : IdentifierKeywordKinds())
        set.Insert(k);
    for (int32_t k :
         {kIdentifier, kQuotedIdentifier, kSystemName, kSystemNameQuotedRight, kSystemNameQuotedLeft,
          kSystemNameQuotedBoth, kInteger, kReal, kDateTimeEscape, kHexString, kString, kUnicodeHexString,
          kGraphicString, kLParen, kPlus, kMinus, kTilde, kQuestion, kColon})
        set.Insert(k);
    for (const DB2Spelling &f : kFunctionNames)
        set.Insert(f.Kind);
    return set;
}

// Set less Kinds.
TvqTokenKindSet Without(const TvqTokenKindSet &Set, std::initializer_list<int32_t> Kinds)
{
    TvqTokenKindSet result;
    for (int32_t k : Set.Kinds())
        if (std::find(Kinds.begin(), Kinds.end(), k) == Kinds.end())
            result.Insert(k);
    return result;
}

} // namespace

const DB2Spelling *DB2DurationKeywords()
{
    return kDurations;
}

const DB2Spelling *DB2FunctionNameKeywords()
{
    return kFunctionNames;
}

const DB2Register *DB2CurrentRegisters()
{
    return kRegisters;
}

int DB2CurrentRegisterCount()
{
    return static_cast<int>(sizeof(kRegisters) / sizeof(kRegisters[0]));
}

DB2Grammar::DB2Grammar()
{
    SelectStatement = G.Rule("SelectStatement");
    WithClause = G.Rule("WithClause");
    QueryExpression = G.Rule("QueryExpression");
    OrderByClause = G.Rule("OrderByClause");
    ForUpdateClause = G.Rule("ForUpdateClause");
    ForReadOnlyClause = G.Rule("ForReadOnlyClause");
    OptimizeForClause = G.Rule("OptimizeForClause");
    IsolationClause = G.Rule("IsolationClause");
    SubSelect = G.Rule("SubSelect");
    CommonTableExpression = G.Rule("CommonTableExpression");
    ColumnNameList = G.Rule("ColumnNameList");
    AliasName = G.Rule("AliasName", true);
    OrderByItem = G.Rule("OrderByItem");
    QueryPrimary = G.Rule("QueryPrimary");
    SelectExpression = G.Rule("SelectExpression");
    SelectClause = G.Rule("SelectClause");
    FetchFirstClause = G.Rule("FetchFirstClause");
    SelectList = G.Rule("SelectList");
    SelectItem = G.Rule("SelectItem");

    FromClause = G.Rule("FromClause");
    GroupByClause = G.Rule("GroupByClause");
    ObjectName = G.Rule("ObjectName");
    TableReferenceList = G.Rule("TableReferenceList");
    TableReference = G.Rule("TableReference");
    JoinedTable = G.Rule("JoinedTable");
    ReturnDataUntilClause = G.Rule("ReturnDataUntilClause");
    CorrelationClause = G.Rule("CorrelationClause", true);
    ArgumentList = G.Rule("ArgumentList");
    TablesampleClause = G.Rule("TablesampleClause");
    SpecificConditionValue = G.Rule("SpecificConditionValue");
    ExpressionList = G.Rule("ExpressionList");

    SearchCondition = G.Rule("SearchCondition");
    AndCondition = G.Rule("AndCondition");
    NotCondition = G.Rule("NotCondition");
    Predicate = G.Rule("Predicate");
    PredicateOperand = G.Rule("PredicateOperand", true);
    PredicateTail = G.Rule("PredicateTail", true);
    ComparisonOperator = G.Rule("ComparisonOperator", true);
    QuantifiedComparison = G.Rule("QuantifiedComparison");

    ColumnReference = G.Rule("ColumnReference");
    ValuesClause = G.Rule("ValuesClause");
    RowValue = G.Rule("RowValue");
    Expression = G.Rule("Expression");
    AdditiveExpression = G.Rule("AdditiveExpression");
    MultiplicativeExpression = G.Rule("MultiplicativeExpression");
    UnaryExpression = G.Rule("UnaryExpression");
    DurationExpression = G.Rule("DurationExpression", true);
    Primary = G.Rule("Primary");
    Constant = G.Rule("Constant");
    CurrentRegister = G.Rule("CurrentRegister", true);
    FunctionCall = G.Rule("FunctionCall");
    WindowSpecification = G.Rule("WindowSpecification", true);

    CaseExpression = G.Rule("CaseExpression");
    CastExpression = G.Rule("CastExpression");
    ExtractExpression = G.Rule("ExtractExpression");
    SubstringExpression = G.Rule("SubstringExpression");
    PositionExpression = G.Rule("PositionExpression");
    TrimExpression = G.Rule("TrimExpression");

    AnyIdentifier = G.Rule("AnyIdentifier");
    IdentifierKeyword = G.Rule("IdentifierKeyword", true);
    StringToken = G.Rule("StringToken", true);
    StringUnit = G.Rule("StringUnit");
    ExtractField = G.Rule("ExtractField");
    PrimaryDateTimeField = G.Rule("PrimaryDateTimeField");
    TimeZoneField = G.Rule("TimeZoneField");
    NonSecondDateTimeField = G.Rule("NonSecondDateTimeField");
    UserDefinedType = G.Rule("UserDefinedType");
    QualifiedName = G.Rule("QualifiedName");
    DataType = G.Rule("DataType");
    PredefinedType = G.Rule("PredefinedType", true);
    IntervalStartField = G.Rule("IntervalStartField");
    IntervalEndField = G.Rule("IntervalEndField");
    IntervalSingleField = G.Rule("IntervalSingleField");
    FunctionNameKeyword = G.Rule("FunctionNameKeyword");
    SystemNamePair = G.Rule("SystemNamePair", true);

    DefineStatements();
    DefineFrom();
    DefineConditions();
    DefineExpressions();
    DefineNames();
    for (TvqRule r : {SelectStatement, SubSelect, ObjectName, Expression, SelectItem, SearchCondition,
                      TableReference, AnyIdentifier})
        G.Start(r);
    G.Finish();
}

void DB2Grammar::DefineStatements()
{
    // SelectStatement: [ WithClause ] QueryExpression [ OrderByClause ]
    //   [ (0) ForUpdateClause | (1) ForReadOnlyClause ] [ OptimizeForClause ] [ IsolationClause ] [ ';' ]
    G.Define(SelectStatement, Opt(N(WithClause)) + N(QueryExpression) + Opt(N(OrderByClause)) +
                                  Opt(Alt({N(ForUpdateClause), N(ForReadOnlyClause)})) +
                                  Opt(N(OptimizeForClause)) + Opt(N(IsolationClause)) + Opt(T(kSemicolon)));
    // WithClause: WITH CommonTableExpression { ',' CommonTableExpression }
    G.Define(WithClause, T(kwWITH) + N(CommonTableExpression) + Loop(T(kComma) + N(CommonTableExpression)));
    // QueryExpression: QueryPrimary { ( (0) UNION | (1) EXCEPT | (2) MINUS | (3) INTERSECT ) [ ALL ]
    //   QueryPrimary }
    G.Define(QueryExpression, N(QueryPrimary) + Loop(AnyOf({kwUNION, kwEXCEPT, kwMINUS, kwINTERSECT}) +
                                                     Opt(T(kwALL)) + N(QueryPrimary)));
    // OrderByClause: ORDER BY OrderByItem { ',' OrderByItem }
    G.Define(OrderByClause, T(kwORDER) + T(kwBY) + N(OrderByItem) + Loop(T(kComma) + N(OrderByItem)));
    // ForUpdateClause: FOR UPDATE [ OF ColumnReference { ',' ColumnReference } ]
    G.Define(ForUpdateClause, T(kwFOR) + T(kwUPDATE) +
                                  Opt(T(kwOF) + N(ColumnReference) + Loop(T(kComma) + N(ColumnReference))));
    // ForReadOnlyClause: FOR ( (0) READ | (1) FETCH ) ONLY
    G.Define(ForReadOnlyClause, T(kwFOR) + AnyOf({kwREAD, kwFETCH}) + T(kwONLY));
    // OptimizeForClause: OPTIMIZE FOR Integer ( (0) ROW | (1) ROWS )
    G.Define(OptimizeForClause, T(kwOPTIMIZE) + T(kwFOR) + T(kInteger) + AnyOf({kwROW, kwROWS}));
    // IsolationClause: WITH ( (0) RR | (1) RS | (2) CS | (3) UR )
    //   [ USE AND KEEP ( (0) SHARE | (1) UPDATE | (2) EXCLUSIVE ) LOCKS ]
    G.Define(IsolationClause,
             T(kwWITH) + AnyOf({kwRR, kwRS, kwCS, kwUR}) +
                 Opt(T(kwUSE) + T(kwAND) + T(kwKEEP) + AnyOf({kwSHARE, kwUPDATE, kwEXCLUSIVE}) + T(kwLOCKS)));
    // SubSelect: QueryExpression [ OrderByClause ]
    G.Define(SubSelect, N(QueryExpression) + Opt(N(OrderByClause)));
    // CommonTableExpression: AnyIdentifier [ '(' ColumnNameList ')' ] AS '(' SubSelect ')'
    G.Define(CommonTableExpression, N(AnyIdentifier) + Opt(T(kLParen) + N(ColumnNameList) + T(kRParen)) +
                                        T(kwAS) + T(kLParen) + N(SubSelect) + T(kRParen));
    // ColumnNameList: AliasName { ',' AliasName }
    G.Define(ColumnNameList, N(AliasName) + Loop(T(kComma) + N(AliasName)));
    G.Define(AliasName, N(AnyIdentifier));
    // OrderByItem: Expression [ (0) ASC | (1) DESC ] [ NULLS ( (0) FIRST | (1) LAST ) ]
    G.Define(OrderByItem,
             N(Expression) + Opt(AnyOf({kwASC, kwDESC})) + Opt(T(kwNULLS) + AnyOf({kwFIRST, kwLAST})));
    // QueryPrimary: (0) SelectExpression | (1) '(' QueryExpression ')'
    G.Define(QueryPrimary, Alt({N(SelectExpression), T(kLParen) + N(QueryExpression) + T(kRParen)}));
    // SelectExpression: SelectClause FromClause [ WHERE SearchCondition ] [ GroupByClause ]
    //   [ HAVING SearchCondition ] [ (0) OrderByClause FetchFirstClause | (1) FetchFirstClause ]
    // The ORDER BY here is tried only where a FETCH follows at its depth (a guard of the first recognition):
    // otherwise the statement's own ORDER BY is the one, and this reading read the whole clause to fail
    // at its end.
    G.Define(SelectExpression, N(SelectClause) + N(FromClause) + Opt(T(kwWHERE) + N(SearchCondition)) +
                                   Opt(N(GroupByClause)) + Opt(T(kwHAVING) + N(SearchCondition)) +
                                   Opt(Alt({(N(OrderByClause) + N(FetchFirstClause))
                                                .If(TvqGuard::LaterAtSameDepth(kwFETCH, kLParen, kRParen)),
                                            N(FetchFirstClause)})));
    // SelectClause: SELECT ( (0) nothing | (1) nothing, before ALL as a name | (2) ALL | (3) DISTINCT )
    //   SelectList
    // ALL followed by what can begin a select item is the select mode; ALL as a column comes first only
    // where the next word cannot begin an item (FROM, AS, an operator, a comma ...).
    const TvqTokenKindSet itemAfterAll = Without(ExpressionStart(), {kwFROM, kwAS, kPlus, kMinus});
    G.Define(SelectClause,
             T(kwSELECT) +
                 Alt({Nothing().If(TvqGuard::NextNotIn({kwALL})),
                      Nothing().If(TvqGuard::NextIn({kwALL})).If(TvqGuard::AheadNotIn(2, itemAfterAll)),
                      T(kwALL), T(kwDISTINCT)}) +
                 N(SelectList));
    // FetchFirstClause: FETCH FIRST ( (0) nothing | (1) Expression ) ( (0) ROW | (1) ROWS ) ONLY
    G.Define(FetchFirstClause, T(kwFETCH) + T(kwFIRST) +
                                   Alt({Nothing().If(TvqGuard::NextIn({kwROW, kwROWS})), N(Expression)}) +
                                   AnyOf({kwROW, kwROWS}) + T(kwONLY));
    // SelectList: [ SelectItem { ',' SelectItem } ]
    G.Define(SelectList, Opt(N(SelectItem) + Loop(T(kComma) + N(SelectItem))));
    // SelectItem: (0) '*' | (1) AliasName '=' Expression | (2) ObjectName '.*'
    //   | (3) Expression [ [ AS ] AliasName ]
    G.Define(SelectItem,
             Alt({T(kStar), (N(AliasName) + T(kEq) + N(Expression)).If(Ahead(2, {kEq})),
                  (N(ObjectName) + T(kDotStar)).If(Ahead(2, {kDot, kDotStar})).If(DotStarFollows()),
                  N(Expression) + Opt(Opt(T(kwAS)) + N(AliasName))}));
}

void DB2Grammar::DefineFrom()
{
    // FromClause: FROM [ TableReferenceList ]
    G.Define(FromClause, T(kwFROM) + Opt(N(TableReferenceList)));
    // GroupByClause: GROUP BY Expression { ',' Expression }
    G.Define(GroupByClause, T(kwGROUP) + T(kwBY) + N(Expression) + Loop(T(kComma) + N(Expression)));
    // ObjectName: (0) SystemNamePair | (1) [ [ [ AnyIdentifier '.' ] AnyIdentifier '.' ] AnyIdentifier '.' ]
    //   AnyIdentifier
    // Each level is taken or skipped by the dot furthest ahead, so a name does not try every depth.
    G.Define(ObjectName,
             Alt({N(SystemNamePair),
                  OuterDottedLevel(DottedLevel(DottedLevel(N(AnyIdentifier) + T(kDot), 6, kDot, kMaxKind) +
                                                   N(AnyIdentifier) + T(kDot),
                                               4, kDot, kMaxKind) +
                                   N(AnyIdentifier) + T(kDot)) +
                      N(AnyIdentifier)}));
    // TableReferenceList: TableReference { JoinedTable }
    G.Define(TableReferenceList, N(TableReference) + Loop(N(JoinedTable)));
    const TvqGrammarExpr columnNames = Opt(T(kLParen) + N(ColumnNameList) + T(kRParen));
    // TableReference:
    //   (0) '(' TableReferenceList ')'
    //   (1) [ ( (0) LATERAL | (1) TABLE ) [ ReturnDataUntilClause WITHIN ] ] '(' SubSelect ')'
    //       [ CorrelationClause ] [ '(' ColumnNameList ')' ]
    //   (2) '(' ValuesClause ')' CorrelationClause [ '(' ColumnNameList ')' ]
    //   (3) TABLE '(' ObjectName '(' ArgumentList ')' ')' [ CorrelationClause ]
    //   (4) ObjectName [ CorrelationClause ] [ TablesampleClause ]
    //   (5) ( (0) ONLY | (1) OUTER ) '(' ObjectName ')' [ CorrelationClause ]
    // Ties merged: ((SELECT ...)) is (0) a group holding a derived table and (1) a derived table of a
    // bracketed query.
    G.Define(
        TableReference,
        Alt({T(kLParen) + N(TableReferenceList) + T(kRParen),
             Opt(AnyOf({kwLATERAL, kwTABLE}) + Opt(N(ReturnDataUntilClause) + T(kwWITHIN))) + T(kLParen) +
                 N(SubSelect) + T(kRParen) + Opt(N(CorrelationClause)) + columnNames,
             T(kLParen) + N(ValuesClause) + T(kRParen) + N(CorrelationClause) + columnNames,
             T(kwTABLE) + T(kLParen) + N(ObjectName) + T(kLParen) + N(ArgumentList) + T(kRParen) +
                 T(kRParen) + Opt(N(CorrelationClause)),
             N(ObjectName) + Opt(N(CorrelationClause)) + Opt(N(TablesampleClause)),
             AnyOf({kwONLY, kwOUTER}) + T(kLParen) + N(ObjectName) + T(kRParen) + Opt(N(CorrelationClause))})
            .MergeTies());
    // JoinedTable: (0) ',' TableReference | (1) CROSS JOIN TableReference
    //   | (2) ( (0) ( (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ] ) | (1) nothing ) JOIN
    //     TableReference [ JoinedTable { JoinedTable } ] ON SearchCondition
    G.Define(JoinedTable,
             Alt({T(kComma) + N(TableReference), T(kwCROSS) + T(kwJOIN) + N(TableReference),
                  Alt({Alt({T(kwINNER), AnyOf({kwLEFT, kwRIGHT, kwFULL}) + Opt(T(kwOUTER))}), Nothing()}) +
                      T(kwJOIN) + N(TableReference) +
                      Opt((N(JoinedTable) + Loop(N(JoinedTable)))
                              .If(TvqGuard::LaterAtSameDepth(kwON, kLParen, kRParen))) +
                      T(kwON) + N(SearchCondition)}));
    // ReturnDataUntilClause: RETURN DATA UNTIL SpecificConditionValue { ',' SpecificConditionValue }
    G.Define(ReturnDataUntilClause, T(kwRETURN) + T(kwDATA) + T(kwUNTIL) + N(SpecificConditionValue) +
                                        Loop(T(kComma) + N(SpecificConditionValue)));
    // CorrelationClause: [ AS ] AnyIdentifier
    G.Define(CorrelationClause, Opt(T(kwAS)) + N(AnyIdentifier));
    // ArgumentList: [ Expression { ',' Expression } ]
    G.Define(ArgumentList, Opt(N(Expression) + Loop(T(kComma) + N(Expression))));
    // TablesampleClause: TABLESAMPLE ( (0) BERNOULLI | (1) SYSTEM ) '(' Expression ')'
    //   [ REPEATABLE '(' Expression ')' ]
    G.Define(TablesampleClause, T(kwTABLESAMPLE) + AnyOf({kwBERNOULLI, kwSYSTEM}) + T(kLParen) +
                                    N(Expression) + T(kRParen) +
                                    Opt(T(kwREPEATABLE) + T(kLParen) + N(Expression) + T(kRParen)));
    // SpecificConditionValue: FEDERATED SQLSTATE [ VALUE ] StringToken [ SQLCODE Integer { ',' Integer } ]
    G.Define(SpecificConditionValue,
             T(kwFEDERATED) + T(kwSQLSTATE) + Opt(T(kwVALUE)) + N(StringToken) +
                 Opt(T(kwSQLCODE) + T(kInteger) + Loop((T(kComma) + T(kInteger)).If(Ahead(2, {kInteger})))));
    // ExpressionList: Expression { ',' Expression }
    G.Define(ExpressionList, N(Expression) + Loop(T(kComma) + N(Expression)));
}

void DB2Grammar::DefineConditions()
{
    G.Define(SearchCondition, N(AndCondition) + Loop(T(kwOR) + N(AndCondition)));
    G.Define(AndCondition, N(NotCondition) + Loop(T(kwAND) + N(NotCondition)));
    // NotCondition: (0) NOT NotCondition, unless LIKE, BETWEEN or IN follows the NOT | (1) Predicate
    G.Define(NotCondition,
             Alt({(T(kwNOT) + N(NotCondition)).If(TvqGuard::SecondNextNotIn({kwLIKE, kwBETWEEN, kwIN})),
                  N(Predicate)}));
    // Predicate: (0) '(' SearchCondition ')' | (1) PredicateOperand PredicateTail
    //   | (2) EXISTS '(' SubSelect ')'
    G.Define(Predicate,
             Alt({T(kLParen) + N(SearchCondition) + T(kRParen), N(PredicateOperand) + N(PredicateTail),
                  T(kwEXISTS) + T(kLParen) + N(SubSelect) + T(kRParen)}));
    // PredicateOperand: (0) nothing, only in criterion mode | (1) Expression
    G.Define(PredicateOperand, Alt({Nothing().If(TvqGuard::InCriterionMode()), N(Expression)}));
    // PredicateTail: (0) '=' ( (0) TRUE | (1) FALSE ), only in criterion mode
    //   | (1) ComparisonOperator ( (0) Expression | (1) QuantifiedComparison ) | (2) IS [ NOT ] NULL
    //   | (3) [ NOT ] LIKE Expression [ ESCAPE Expression ]
    //   | (4) [ NOT ] BETWEEN Expression AND Expression
    //   | (5) [ NOT ] IN '(' ( (0) SubSelect | (1) ExpressionList ) ')'
    // IN ((SELECT ...)) reads both ways, and so does = ANY ((SELECT ...)) (a call to ANY or a quantified
    // comparison): ties merged, the first reading built.
    // The criterion's "= TRUE" is tried only before TRUE or FALSE (the two tokens tell, so "=" no longer
    // opens it beside every comparison): elsewhere it died after the "=", which the comparison reads too.
    G.Define(PredicateTail,
             Alt({(T(kEq) + AnyOf({kwTRUE, kwFALSE}))
                      .If(Ahead(2, {kwTRUE, kwFALSE}))
                      .If(TvqGuard::InCriterionMode()),
                  N(ComparisonOperator) + Alt({N(Expression), N(QuantifiedComparison)}).MergeTies(),
                  T(kwIS) + Opt(T(kwNOT)) + T(kwNULL),
                  Opt(T(kwNOT)) + T(kwLIKE) + N(Expression) + Opt(T(kwESCAPE) + N(Expression)),
                  Opt(T(kwNOT)) + T(kwBETWEEN) + N(Expression) + T(kwAND) + N(Expression),
                  Opt(T(kwNOT)) + T(kwIN) + T(kLParen) + Alt({N(SubSelect), N(ExpressionList)}).MergeTies() +
                      T(kRParen)}));
    // ComparisonOperator: '=' | '<>' | '!=' | '<=' | '!>' | '<' | '>=' | '!<' | '>'
    G.Define(ComparisonOperator, AnyOf({kEq, kNotEqual, kBangEqual, kLessEqual, kNotGreater, kLess,
                                        kGreaterEqual, kNotLess, kGreater}));
    // QuantifiedComparison: ( (0) ALL | (1) SOME | (2) ANY ) '(' SubSelect ')'
    G.Define(QuantifiedComparison, AnyOf({kwALL, kwSOME, kwANY}) + T(kLParen) + N(SubSelect) + T(kRParen));
}

void DB2Grammar::DefineExpressions()
{
    // ColumnReference: (0) SystemNamePair '.' AnyIdentifier
    //   | (1) [ [ [ [ AnyIdentifier '.' ] AnyIdentifier '.' ] AnyIdentifier '.' ] AnyIdentifier '.' ]
    //     AnyIdentifier
    G.Define(ColumnReference,
             Alt({N(SystemNamePair) + T(kDot) + N(AnyIdentifier),
                  OuterDottedLevel(
                      DottedLevel(DottedLevel(DottedLevel(N(AnyIdentifier) + T(kDot), 8, kDot, kMaxKind) +
                                                  N(AnyIdentifier) + T(kDot),
                                              6, kDot, kMaxKind) +
                                      N(AnyIdentifier) + T(kDot),
                                  4, kDot, kMaxKind) +
                      N(AnyIdentifier) + T(kDot)) +
                      N(AnyIdentifier)}));
    // ValuesClause: VALUES RowValue { ',' RowValue }
    G.Define(ValuesClause, T(kwVALUES) + N(RowValue) + Loop(T(kComma) + N(RowValue)));
    G.Define(RowValue, N(Expression));
    G.Define(Expression, N(AdditiveExpression));
    // AdditiveExpression: MultiplicativeExpression { ( (0) ( (0) '+' | (1) '-' | (2) '||' ) | (1) CONCAT )
    //   MultiplicativeExpression }
    G.Define(AdditiveExpression,
             N(MultiplicativeExpression) +
                 Loop(Alt({AnyOf({kPlus, kMinus, kConcat}), T(kwCONCAT)}) + N(MultiplicativeExpression)));
    // MultiplicativeExpression: UnaryExpression { ( (0) '*' | (1) '/' | (2) '%' ) UnaryExpression }
    G.Define(MultiplicativeExpression,
             N(UnaryExpression) + Loop(AnyOf({kStar, kSlash, kPercent}) + N(UnaryExpression)));
    // UnaryExpression: (0) ( (0) '-' | (1) '+' | (2) '~' ) UnaryExpression | (1) DurationExpression
    G.Define(UnaryExpression,
             Alt({AnyOf({kMinus, kPlus, kTilde}) + N(UnaryExpression), N(DurationExpression)}));
    // DurationExpression: Primary [ YEAR | YEARS | ... | MICROSECONDS ]
    std::vector<int32_t> durations;
    for (const DB2Spelling &d : kDurations)
        durations.push_back(d.Kind);
    G.Define(DurationExpression, N(Primary) + Opt(AnyOfList(durations)));
    // Primary: (0) '(' Expression ( (0) ')' | (1) ',' Expression { ',' Expression } ')' ) | (1) Constant
    //   | (2) ColumnReference | (3) FunctionCall [ WindowSpecification ] | (4) '(' SubSelect ')'
    //   | (5) CaseExpression | (6) CastExpression | (7) ExtractExpression | (8) SubstringExpression
    //   | (9) PositionExpression | (10) TrimExpression | (11) '?' [ Integer ] | (12) ':' ( (0) AnyIdentifier
    //   | (1) Integer )
    // A window call is a call followed by its OVER part, read once rather than as a second alternative
    // that would read every call again: only OVER "(" continues the call, and OVER without it can only
    // be an alias, which the window part cannot take. ((SELECT ...)) reads as (0) and as (4): ties
    // merged, the first reading built.
    G.Define(
        Primary,
        Alt({T(kLParen) + N(Expression) +
                 Alt({T(kRParen), T(kComma) + N(Expression) + Loop(T(kComma) + N(Expression)) + T(kRParen)}),
             N(Constant), N(ColumnReference),
             (N(FunctionCall) + Opt(N(WindowSpecification))).If(CallMayFollow()),
             (T(kLParen) + N(SubSelect) + T(kRParen)).If(Ahead(2, {kwSELECT, kLParen})), N(CaseExpression),
             N(CastExpression), N(ExtractExpression), N(SubstringExpression), N(PositionExpression),
             N(TrimExpression), T(kQuestion) + Opt(T(kInteger)),
             T(kColon) + Alt({N(AnyIdentifier), T(kInteger)})})
            .MergeTies());
    // Constant: (0) Integer | (1) Real | (2) NULL | (3) StringToken | (4) DATE StringToken
    //   | (5) TIME StringToken | (6) TIMESTAMP StringToken | (7) DateTimeEscape | (8) CURRENT CurrentRegister
    //   | (9) CLIENT ACCTNG | (10) CLIENT APPLNAME | (11) CLIENT USERID | (12) CLIENT WRKSTNNAME
    //   | (13) CURRENT_DATE | (14) CURRENT_PATH | (15) CURRENT_SCHEMA | (16) CURRENT_SERVER
    //   | (17) CURRENT_TIME | (18) CURRENT_TIMESTAMP | (19) CURRENT_TIMEZONE | (20) CURRENT_USER
    //   | (21) SESSION_USER | (22) USER | (23) SYSTEM_USER
    G.Define(Constant, Alt({T(kInteger),
                            T(kReal),
                            T(kwNULL),
                            N(StringToken),
                            T(kwDATE) + N(StringToken),
                            T(kwTIME) + N(StringToken),
                            T(kwTIMESTAMP) + N(StringToken),
                            T(kDateTimeEscape),
                            T(kwCURRENT) + N(CurrentRegister),
                            T(kwCLIENT) + T(kwACCTNG),
                            T(kwCLIENT) + T(kwAPPLNAME),
                            T(kwCLIENT) + T(kwUSERID),
                            T(kwCLIENT) + T(kwWRKSTNNAME),
                            T(kwCURRENT_DATE),
                            T(kwCURRENT_PATH),
                            T(kwCURRENT_SCHEMA),
                            T(kwCURRENT_SERVER),
                            T(kwCURRENT_TIME),
                            T(kwCURRENT_TIMESTAMP),
                            T(kwCURRENT_TIMEZONE),
                            T(kwCURRENT_USER),
                            T(kwSESSION_USER),
                            T(kwUSER),
                            T(kwSYSTEM_USER)}));
    // CurrentRegister: one alternative per register, CLIENT_ACCTNG to USER.
    std::vector<TvqGrammarExpr> registers;
    for (const DB2Register &r : kRegisters) {
        TvqGrammarExpr words = T(r.Kinds[0]);
        for (int i = 1; i < 5 && r.Kinds[i]; ++i)
            words = words + T(r.Kinds[i]);
        registers.push_back(words);
    }
    G.Define(CurrentRegister, Alt(registers));
    // FunctionCall: ( (0) FunctionNameKeyword | (1) QualifiedName ) '('
    //   ( (0) '*' | (1) [ (0) ALL | (1) DISTINCT ] ArgumentList ) ')'
    // A call's name is followed by '(' or, qualified, by '.'.
    G.Define(FunctionCall,
             Alt({N(FunctionNameKeyword), N(QualifiedName).If(Ahead(2, {kLParen, kDot})).If(CallFollows())}) +
                 T(kLParen) +
                 Alt({T(kStar), (Opt(AnyOf({kwALL, kwDISTINCT})) + N(ArgumentList)).If(NoNameBeforeFrom())}) +
                 T(kRParen));
    // WindowSpecification: OVER '(' [ PARTITION BY Expression { ',' Expression } ] [ OrderByClause ] ')'
    G.Define(WindowSpecification,
             T(kwOVER) + T(kLParen) +
                 Opt(T(kwPARTITION) + T(kwBY) + N(Expression) + Loop(T(kComma) + N(Expression))) +
                 Opt(N(OrderByClause)) + T(kRParen));
    // CaseExpression: CASE ( (0) Expression WHEN Expression THEN Expression { WHEN Expression THEN
    //   Expression } | (1) WHEN SearchCondition THEN Expression { WHEN SearchCondition THEN Expression } )
    //   [ ELSE Expression ] END
    G.Define(CaseExpression, T(kwCASE) +
                                 Alt({N(Expression) + T(kwWHEN) + N(Expression) + T(kwTHEN) + N(Expression) +
                                          Loop(T(kwWHEN) + N(Expression) + T(kwTHEN) + N(Expression)),
                                      T(kwWHEN) + N(SearchCondition) + T(kwTHEN) + N(Expression) +
                                          Loop(T(kwWHEN) + N(SearchCondition) + T(kwTHEN) + N(Expression))}) +
                                 Opt(T(kwELSE) + N(Expression)) + T(kwEND));
    G.Define(CastExpression, T(kwCAST) + T(kLParen) + N(Expression) + T(kwAS) + N(DataType) + T(kRParen));
    G.Define(ExtractExpression,
             T(kwEXTRACT) + T(kLParen) + N(ExtractField) + T(kwFROM) + N(Expression) + T(kRParen));
    G.Define(SubstringExpression, T(kwSUBSTRING) + T(kLParen) + N(Expression) + T(kwFROM) + N(Expression) +
                                      Opt(T(kwFOR) + N(Expression)) + T(kRParen));
    // PositionExpression: POSITION '(' Expression ( (0) IN Expression [ USING StringUnit ]
    //   | (1) ',' Expression ',' StringUnit ) ')'
    G.Define(PositionExpression, T(kwPOSITION) + T(kLParen) + N(Expression) +
                                     Alt({T(kwIN) + N(Expression) + Opt(T(kwUSING) + N(StringUnit)),
                                          T(kComma) + N(Expression) + T(kComma) + N(StringUnit)}) +
                                     T(kRParen));
    // TrimExpression: TRIM '(' ( (0) nothing | (1) nothing, before a kind word as a name | (2) BOTH | (3) B
    //   | (4) LEADING | (5) L | (6) TRAILING | (7) T ) [ Expression ] FROM Expression ')'
    // A kind word right before FROM is the trim kind, not the trim character.
    const std::initializer_list<int32_t> kinds = {kwBOTH, kwB, kwLEADING, kwL, kwTRAILING, kwT};
    // Nor is it a name before a string, which no name goes on with (the kind's own alternative reads it).
    const TvqTokenKindSet nameEnds{kwFROM, kUnicodeHexString, kString, kHexString, kGraphicString};
    G.Define(TrimExpression,
             T(kwTRIM) + T(kLParen) +
                 Alt({Nothing().If(TvqGuard::NextNotIn(kinds)),
                      Nothing().If(TvqGuard::NextIn(kinds)).If(TvqGuard::AheadNotIn(2, nameEnds)), T(kwBOTH),
                      T(kwB), T(kwLEADING), T(kwL), T(kwTRAILING), T(kwT)}) +
                 Opt(N(Expression)) + T(kwFROM) + N(Expression) + T(kRParen));
}

void DB2Grammar::DefineNames()
{
    // AnyIdentifier: (0) Identifier | (1) QuotedIdentifier | (2) IdentifierKeyword
    G.Define(AnyIdentifier, Alt({T(kIdentifier), T(kQuotedIdentifier), N(IdentifierKeyword)}));
    // CASE's own alternative carries the guard, so that no other name pays for it.
    std::vector<TvqGrammarExpr> keywords;
    for (int32_t k : IdentifierKeywordKinds())
        keywords.push_back(k == kwCASE ? T(k).If(CaseNotBeforeWhen()) : T(k));
    G.Define(IdentifierKeyword, Alt(keywords));
    // StringToken: (0) UnicodeHexString | (1) String | (2) HexString | (3) GraphicString
    G.Define(StringToken, AnyOf({kUnicodeHexString, kString, kHexString, kGraphicString}));
    G.Define(StringUnit, AnyOf({kwCODEUNITS16, kwCODEUNITS32, kwOCTETS}));
    G.Define(ExtractField, Alt({N(PrimaryDateTimeField), N(TimeZoneField)}));
    G.Define(PrimaryDateTimeField, Alt({N(NonSecondDateTimeField), T(kwSECOND)}));
    G.Define(TimeZoneField, AnyOf({kwTIMEZONE_HOUR, kwTIMEZONE_MINUTE}));
    G.Define(NonSecondDateTimeField, AnyOf({kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE}));
    G.Define(UserDefinedType, N(QualifiedName));
    // QualifiedName: (0) SystemNamePair { '.' AnyIdentifier } | (1) { AnyIdentifier '.' } AnyIdentifier
    G.Define(QualifiedName,
             Alt({N(SystemNamePair) + Loop(T(kDot) + N(AnyIdentifier)),
                  Loop((N(AnyIdentifier) + T(kDot)).If(Ahead(2, {kDot}))) + N(AnyIdentifier)}));
    // DataType: (0) UserDefinedType | (1) PredefinedType
    G.Define(DataType, Alt({N(UserDefinedType), N(PredefinedType)}));
    const TvqGrammarExpr length = Opt(T(kLParen) + T(kInteger) + T(kRParen));
    // PredefinedType: (0) DOUBLE PRECISION
    //   | (1) ( (0) ( (0) CHARACTER | (1) CHAR ) [ (0) VARYING | (1) LARGE OBJECT ] | (1) VARCHAR | (2) CLOB
    //     | (3) GRAPHIC | (4) VARGRAPHIC | (5) DBCLOB ) [ '(' Integer ')' ]
    //     [ CCSID ( (0) Integer | (1) ASCII | (2) EBCDIC | (3) UNICODE ) ]
    //     [ FOR ( (0) SBCS | (1) MIXED | (2) BIT ) DATA ]
    //   | (2) ( (0) BIT [ VARYING ] | (1) FLOAT ) [ '(' Integer ')' ]
    //   | (3) ( (0) DECIMAL | (1) DEC | (2) NUMERIC | (3) NUM ) [ '(' Integer [ ',' Integer ] ')' ]
    //   | (4) ( (0) TIME | (1) TIMESTAMP ) [ '(' Integer ')' ] [ WITH TIME ZONE ]
    //   | (5) INTERVAL ( (0) IntervalStartField TO IntervalEndField | (1) IntervalSingleField )
    G.Define(PredefinedType,
             Alt({T(kwDOUBLE) + T(kwPRECISION),
                  Alt({AnyOf({kwCHARACTER, kwCHAR}) + Opt(Alt({T(kwVARYING), T(kwLARGE) + T(kwOBJECT)})),
                       T(kwVARCHAR), T(kwCLOB), T(kwGRAPHIC), T(kwVARGRAPHIC), T(kwDBCLOB)}) +
                      length + Opt(T(kwCCSID) + AnyOf({kInteger, kwASCII, kwEBCDIC, kwUNICODE})) +
                      Opt(T(kwFOR) + AnyOf({kwSBCS, kwMIXED, kwBIT}) + T(kwDATA)),
                  Alt({T(kwBIT) + Opt(T(kwVARYING)), T(kwFLOAT)}) + length,
                  AnyOf({kwDECIMAL, kwDEC, kwNUMERIC, kwNUM}) +
                      Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen)),
                  AnyOf({kwTIME, kwTIMESTAMP}) + length + Opt(T(kwWITH) + T(kwTIME) + T(kwZONE)),
                  T(kwINTERVAL) +
                      Alt({N(IntervalStartField) + T(kwTO) + N(IntervalEndField), N(IntervalSingleField)})}));
    G.Define(IntervalStartField, N(NonSecondDateTimeField) + length);
    G.Define(IntervalEndField, Alt({N(NonSecondDateTimeField), T(kwSECOND) + length}));
    G.Define(IntervalSingleField,
             Alt({N(NonSecondDateTimeField) + length,
                  T(kwSECOND) + Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen))}));
    std::vector<int32_t> functionNames;
    for (const DB2Spelling &f : kFunctionNames)
        functionNames.push_back(f.Kind);
    G.Define(FunctionNameKeyword, AnyOfList(functionNames));
    G.Define(SystemNamePair,
             AnyOf({kSystemName, kSystemNameQuotedRight, kSystemNameQuotedLeft, kSystemNameQuotedBoth}));
}

const DB2Grammar &Db2Grammar()
{
    static const DB2Grammar grammar;
    return grammar;
}
