#include "dialects/access/ACCESSGrammar.h"

#include "dialects/access/ACCESSTokens.h"
#include "dialects/generic/GenericGrammar.h"
#include "sqlcore/parser/vqBaseParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <vector>

using namespace msaccess;

int ACCESSServerVersionCode(const TvqBaseParser &Parser)
{
    const auto *settings = SettingsOf<ACCESSParserSettings>(Parser);
    return settings ? settings->ServerVersionCode : 4;
}

namespace {

// Only paths whose token Ahead places on is one of Kinds.
TvqGuard Ahead(int Places, std::initializer_list<int32_t> Kinds)
{
    return AheadIs(Places, Kinds, kNoSym);
}

// Derived tables in FROM came with Jet 4.
// An object's ".*" is tried only where it follows a plain dotted name (or one of more than three dots):
// the column reference reads every such name as far (its levels take their dots as the object name's do),
// so no error position moves, and a qualified column in a select list is no longer also read as an object
// up to its last part.
TvqGuard DotStarFollows()
{
    return TvqGuard::PlainNameEndsIn(3, kDot, kNoSym, {}, {kDotStar});
}

// A call by an object name is tried only where "(" follows its dotted name (or a "!" does, or the name has
// more than four dots or parts that are no simple identifiers): the column reference reads every dotted
// name of up to four separators whose parts are simple identifiers as far, so no error position moves, and
// a qualified column no longer keeps a call reading open up to its last part.
TvqGuard CallFollows()
{
    return TvqGuard::PlainListEndsIn(4, kDot,
                                     TvqTokenKindSet{kIdentifier, kBracketIdentifier, kBackQuoteIdentifier,
                                                     kwAVG, kwMAX, kwMIN, kwSUM, kwCOUNT, kwSTDEV, kwSTDEVP,
                                                     kwVAR, kwVARP},
                                     {kLParen, kBang});
}

// A table function is tried only where "(" follows its plain dotted name (or the name has more than three
// dots): the table alternative reads the name by the same rule, so it reads as far, no error position moves,
// and a qualified table no longer keeps a function reading open up to its last part.
TvqGuard ArgumentsFollow()
{
    return TvqGuard::PlainNameEndsIn(3, kDot, kNoSym, {}, {kLParen});
}

TvqGuard DerivedTablesAllowed()
{
    return TvqGuard::Only([](const TvqBaseParser &P) { return ACCESSServerVersionCode(P) >= 4; });
}

// The INTO target is read while the context's provider allows an INTO clause.
TvqGuard IntoAllowed()
{
    return TvqGuard::Only([](const TvqBaseParser &P) {
        const TvqBaseSQLContext *context = P.Context();
        const TvqBaseSyntaxProvider *provider = context ? context->SyntaxProvider() : nullptr;
        return !(provider && provider->DenyIntoClause());
    });
}

// clang-format off
const ACCESSWord kBuiltinFunctions[] = {
    {kwALL, "All"},
    {kwBNOT, "BNot"},
    {kwDISTINCT, "Distinct"},
    {kwFIRST, "First"},
    {kwLAST, "Last"},
    {kwNOT, "Not"},
    {kwTRIM, "Trim"},
    {kwABS, "Abs"},
    {kwASC, "Asc"},
    {kwATN, "Atn"},
    {kwCBOOL, "CBool"},
    {kwCBYTE, "CByte"},
    {kwCCUR, "CCur"},
    {kwCDATE, "CDate"},
    {kwCDBL, "CDbl"},
    {kwCHR, "Chr"},
    {kwCHRB, "ChrB"},
    {kwCHRW, "ChrW"},
    {kwCHR_S, "Chr$"},
    {kwCHRB_S, "ChrB$"},
    {kwCINT, "CInt"},
    {kwCLNG, "CLng"},
    {kwCOS, "Cos"},
    {kwCSNG, "CSng"},
    {kwCSTR, "CStr"},
    {kwCVAR, "Cvar"},
    {kwCVDATE, "CVDate"},
    {kwCVERR, "CVErr"},
    {kwDATE, "Date"},
    {kwDATE_S, "Date$"},
    {kwDATEADD, "DateAdd"},
    {kwDATEDIFF, "DateDiff"},
    {kwDATEPART, "DatePart"},
    {kwDATESERIAL, "DateSerial"},
    {kwDATEVALUE, "DateValue"},
    {kwDAY, "Day"},
    {kwDDB, "DDB"},
    {kwERROR, "Error"},
    {kwERROR_S, "Error$"},
    {kwEXP, "Exp"},
    {kwFIX, "Fix"},
    {kwFORMAT, "Format"},
    {kwFORMAT_S, "Format$"},
    {kwFV, "FV"},
    {kwHEX, "Hex"},
    {kwHEX_S, "Hex$"},
    {kwHOUR, "Hour"},
    {kwIIF, "IIF"},
    {kwINSTR, "InStr"},
    {kwINT, "Int"},
    {kwIPMT, "IPmt"},
    {kwIRR, "IRR"},
    {kwISDATE, "IsDate"},
    {kwISEMPTY, "IsEmpty"},
    {kwISERROR, "IsError"},
    {kwISNULL, "IsNull"},
    {kwISNUMERIC, "IsNumeric"},
    {kwISOBJECT, "IsObject"},
    {kwLCASE, "LCase"},
    {kwLCASE_S, "LCase$"},
    {kwLEFT, "Left"},
    {kwLEFTB, "LeftB"},
    {kwLEFT_S, "Left$"},
    {kwLEFTB_S, "LeftB$"},
    {kwLEN, "Len"},
    {kwLOG, "Log"},
    {kwLTRIM, "LTrim"},
    {kwLTRIM_S, "LTrim$"},
    {kwMID, "Mid"},
    {kwMID_S, "Mid$"},
    {kwMINUTE, "Minute"},
    {kwMIRR, "MIRR"},
    {kwMONTH, "Month"},
    {kwNOW, "Now"},
    {kwNPER, "NPer"},
    {kwNPV, "NPV"},
    {kwOCT, "Oct"},
    {kwOCT_S, "Oct$"},
    {kwPMT, "Pmt"},
    {kwPPMT, "PPmt"},
    {kwPV, "PV"},
    {kwQBCOLOR, "QBColor"},
    {kwRATE, "Rate"},
    {kwRGB, "RGB"},
    {kwRIGHT, "Right"},
    {kwRIGHTB, "RightB"},
    {kwRIGHT_S, "Right$"},
    {kwRIGHTB_S, "RightB$"},
    {kwRND, "Rnd"},
    {kwRTRIM, "RTrim"},
    {kwRTRIM_S, "RTrim$"},
    {kwSECOND, "Second"},
    {kwSGN, "Sgn"},
    {kwSIN, "Sin"},
    {kwSLN, "SLN"},
    {kwSPACE, "Space"},
    {kwSPACE_S, "Space$"},
    {kwSQR, "Sqr"},
    {kwSTR, "Str"},
    {kwSTR_S, "Str$"},
    {kwSTRCOMP, "StrComp"},
    {kwSTRCONV, "StrConv"},
    {kwSTRING, "String"},
    {kwSTRING_S, "String$"},
    {kwSYD, "SYD"},
    {kwTAN, "Tan"},
    {kwTIME, "Time"},
    {kwTIME_S, "Time$"},
    {kwTIMER, "Timer"},
    {kwTIMESERIAL, "TimeSerial"},
    {kwTIMEVALUE, "TimeValue"},
    {kwTRIM_S, "Trim$"},
    {kwTYPENAME, "TypeName"},
    {kwUCASE, "UCase"},
    {kwUCASE_S, "UCase$"},
    {kwVAL, "Val"},
    {kwVARTYPE, "VarType"},
    {kwWEEKDAY, "Weekday"},
    {kwYEAR, "Year"},
};

const int32_t kColumnKeywords[] = {
    kwAVG, kwMIN, kwMAX, kwSUM, kwCOUNT, kwABSOLUTE,
    kwACTION, kwADD, kwADMINDB, kwALL, kwALLOCATE, kwALPHANUMERIC,
    kwALTER, kwAND, kwANY, kwARE, kwAS, kwASC,
    kwASSERTION, kwAT, kwAUTHORIZATION, kwAUTOINCREMENT, kwBAND, kwBEGIN,
    kwBETWEEN, kwBINARY, kwBIT, kwBIT_LENGTH, kwBNOT, kwBOR,
    kwBOTH, kwBXOR, kwBY, kwBYTE, kwCASCADE, kwCASCADED,
    kwCASE, kwCAST, kwCATALOG, kwCHAR, kwCHARACTER, kwCHAR_LENGTH,
    kwCHARACTER_LENGTH, kwCHECK, kwCLOSE, kwCOALESCE, kwCOLLATE, kwCOLLATION,
    kwCOLUMN, kwCOMMIT, kwCOMP, kwCOMPRESSION, kwCONNECT, kwCONNECTION,
    kwCONSTRAINT, kwCONSTRAINTS, kwCONTAINER, kwCONTINUE, kwCONVERT, kwCORRESPONDING,
    kwCOUNTER, kwCREATE, kwCREATEDB, kwCROSS, kwCURRENCY, kwCURRENT,
    kwCURRENT_DATE, kwCURRENT_TIME, kwCURRENT_TIMESTAMP, kwCURRENT_USER, kwCURSOR, kwDATABASE,
    kwDATE, kwDATETIME, kwDAY, kwDEALLOCATE, kwDEC, kwDECIMAL,
    kwDECLARE, kwDEFAULT, kwDEFERRABLE, kwDEFERRED, kwDELETE, kwDESC,
    kwDESCRIBE, kwDESCRIPTOR, kwDIAGNOSTICS, kwDISALLOW, kwDISCONNECT, kwDISTINCT,
    kwDOMAIN, kwDOUBLE, kwDROP, kwELSE, kwEND, kwEND_EXEC,
    kwESCAPE, kwEXCEPT, kwEXCEPTION, kwEXCLUSIVECONNECT, kwEXEC, kwEXECUTE,
    kwEXISTS, kwEXTERNAL, kwEXTRACT, kwFALSE, kwFETCH, kwFIRST,
    kwFLOAT, kwFLOAT4, kwFLOAT8, kwFOR, kwFOREIGN, kwFOUND,
    kwFROM, kwFULL, kwGENERAL, kwGET, kwGLOBAL, kwGO,
    kwGOTO, kwGRANT, kwGROUP, kwGUID, kwHAVING, kwHOUR,
    kwIDENTITY, kwIEEEDOUBLE, kwIEEESINGLE, kwIGNORE, kwIMAGE, kwIMMEDIATE,
    kwINDICATOR, kwINHERITABLE, kwINITIALLY, kwINNER, kwINPUT, kwINSENSITIVE,
    kwINSERT, kwINT, kwINTEGER, kwINTEGER1, kwINTEGER2, kwINTEGER4,
    kwINTERSECT, kwINTERVAL, kwINTO, kwIS, kwISOLATION, kwJOIN,
    kwKEY, kwLANGUAGE, kwLAST, kwLEADING, kwLEFT, kwLEVEL,
    kwLIKE, kwLOCAL, kwLOGICAL, kwLOGICAL1, kwLONG, kwLONGBINARY,
    kwLONGCHAR, kwLONGTEXT, kwLOWER, kwMATCH, kwMEMO, kwMINUTE,
    kwMODULE, kwMONEY, kwMONTH, kwNAMES, kwNATIONAL, kwNATURAL,
    kwNCHAR, kwNEXT, kwNO, kwNOT, kwNOTE, kwNULLIF,
    kwNUMBER, kwNUMERIC, kwOBJECT, kwOCTET_LENGTH, kwOPEN, kwOPTION,
    kwOUTER, kwOUTPUT, kwOVERLAPS, kwOWNERACCESS, kwPAD, kwPARAMETERS,
    kwPARTIAL, kwPASSWORD, kwPERCENT, kwPIVOT, kwPOSITION, kwPRECISION,
    kwPREPARE, kwPRESERVE, kwPRIMARY, kwPRIOR, kwPRIVILEGES, kwPROC,
    kwPROCEDURE, kwPUBLIC, kwREAD, kwREAL, kwREFERENCES, kwRELATIVE,
    kwRESTRICT, kwREVOKE, kwRIGHT, kwROLLBACK, kwROWS, kwSCHEMA,
    kwSCROLL, kwSECOND, kwSECTION, kwSELECT, kwSELECTSCHEMA, kwSELECTSECURITY,
    kwSESSION, kwSESSION_USER, kwSET, kwSHORT, kwSINGLE, kwSIZE,
    kwSMALLINT, kwSOME, kwSPACE, kwSQL, kwSQLCODE, kwSQLERROR,
    kwSQLSTATE, kwSTRING, kwSUBSTRING, kwSYSTEM_USER, kwTABLE, kwTABLEID,
    kwTEMPORARY, kwTEXT, kwTHEN, kwTIME, kwTIMESTAMP, kwTIMEZONE_HOUR,
    kwTIMEZONE_MINUTE, kwTO, kwTOP, kwTRAILING, kwTRANSACTION, kwTRANSFORM,
    kwTRANSLATE, kwTRANSLATION, kwTRIM, kwTRUE, kwUNION, kwUNIQUE,
    kwUNIQUEIDENTIFIER, kwUNKNOWN, kwUPDATE, kwUPDATEIDENTITY, kwUPDATEOWNER, kwUPDATESECURITY,
    kwUPPER, kwUSAGE, kwUSER, kwUSING, kwVALUE, kwVALUES,
    kwVARBINARY, kwVARCHAR, kwVARYING, kwVIEW, kwWHEN, kwWHENEVER,
    kwWHERE, kwWITH, kwWORK, kwWRITE, kwYEAR, kwYESNO,
    kwZONE,
};
// clang-format on

constexpr int kBuiltinTotal = static_cast<int>(sizeof(kBuiltinFunctions) / sizeof(kBuiltinFunctions[0]));
static_assert(kBuiltinTotal == 119, "119 built-in function names");
constexpr int kColumnKeywordTotal = static_cast<int>(sizeof(kColumnKeywords) / sizeof(kColumnKeywords[0]));
static_assert(kColumnKeywordTotal == 283, "282 keywords and END-EXEC may end a column reference");

} // namespace

const ACCESSWord *ACCESSBuiltinFunctions()
{
    return kBuiltinFunctions;
}

int ACCESSBuiltinFunctionCount()
{
    return kBuiltinTotal;
}

const int32_t *ACCESSColumnKeywords()
{
    return kColumnKeywords;
}

int ACCESSColumnKeywordCount()
{
    return kColumnKeywordTotal;
}

ACCESSGrammar::ACCESSGrammar()
{
    SelectStatement = G.Rule("SelectStatement");
    Subquery = G.Rule("Subquery");
    QueryExpression = G.Rule("QueryExpression");
    QueryTerm = G.Rule("QueryTerm");
    OrderByClause = G.Rule("OrderByClause");
    OrderByItem = G.Rule("OrderByItem");
    Expression = G.Rule("Expression");
    Condition = G.Rule("Condition");
    QueryBlock = G.Rule("QueryBlock");
    SelectClause = G.Rule("SelectClause");
    IntoClause = G.Rule("IntoClause");
    ObjectName = G.Rule("ObjectName");
    FromClause = G.Rule("FromClause");
    GroupByClause = G.Rule("GroupByClause");
    SelectList = G.Rule("SelectList");
    SelectItem = G.Rule("SelectItem");
    DatabaseObjectName = G.Rule("DatabaseObjectName");
    FromGroup = G.Rule("FromGroup");
    FromSource = G.Rule("FromSource");
    JoinPart = G.Rule("JoinPart");
    JoinType = G.Rule("JoinType", true);
    ObjectAlias = G.Rule("ObjectAlias");
    ArgumentList = G.Rule("ArgumentList");
    SimpleIdentifier = G.Rule("SimpleIdentifier");
    AndCondition = G.Rule("AndCondition");
    NotCondition = G.Rule("NotCondition");
    Predicate = G.Rule("Predicate");
    PredicateTail = G.Rule("PredicateTail");
    ComparisonOperator = G.Rule("ComparisonOperator", true);
    ExpressionList = G.Rule("ExpressionList");
    AdditiveExpression = G.Rule("AdditiveExpression");
    MultiplicativeExpression = G.Rule("MultiplicativeExpression");
    UnaryExpression = G.Rule("UnaryExpression");
    PrimaryExpression = G.Rule("PrimaryExpression");
    Literal = G.Rule("Literal");
    StringLiteral = G.Rule("StringLiteral");
    AliasName = G.Rule("AliasName");
    ColumnReference = G.Rule("ColumnReference");
    NameSeparator = G.Rule("NameSeparator", true);
    ColumnLastPart = G.Rule("ColumnLastPart");
    AggregateName = G.Rule("AggregateName", true);
    FunctionCall = G.Rule("FunctionCall");
    BuiltinFunctionName = G.Rule("BuiltinFunctionName");

    DefineQueries();
    DefineFrom();
    DefineConditions();
    DefineValues();
    DefineNames();
    for (TvqRule r : {SelectStatement, Subquery, DatabaseObjectName, Expression, SelectItem, Condition,
                      FromSource, SimpleIdentifier})
        G.Start(r);
    G.Finish();
}

void ACCESSGrammar::DefineQueries()
{
    // SelectStatement: QueryExpression [ OrderByClause ] [ ';' ]
    G.Define(SelectStatement, N(QueryExpression) + Opt(N(OrderByClause)) + Opt(T(kSemicolon)));
    // Subquery: QueryExpression [ OrderByClause ]
    G.Define(Subquery, N(QueryExpression) + Opt(N(OrderByClause)));
    // QueryExpression: QueryTerm { UNION [ ALL ] QueryTerm }
    G.Define(QueryExpression, N(QueryTerm) + Loop(T(kwUNION) + Opt(T(kwALL)) + N(QueryTerm)));
    // QueryTerm: (0) QueryBlock | (1) '(' QueryExpression ')'
    G.Define(QueryTerm, Alt({N(QueryBlock), T(kLParen) + N(QueryExpression) + T(kRParen)}));
    // OrderByClause: ORDER BY OrderByItem { ',' OrderByItem }
    G.Define(OrderByClause, T(kwORDER) + T(kwBY) + N(OrderByItem) + Loop(T(kComma) + N(OrderByItem)));
    // OrderByItem: Expression [ (0) ASC | (1) DESC ]
    G.Define(OrderByItem, N(Expression) + Opt(AnyOf({kwASC, kwDESC})));
    // Expression: AndCondition { OR AndCondition }
    G.Define(Expression, N(AndCondition) + Loop(T(kwOR) + N(AndCondition)));
    G.Define(Condition, N(Expression));

    // QueryBlock: SelectClause ( (0) IntoClause, while INTO is allowed | (1) nothing ) [ FromClause ]
    //             [ WHERE Condition ] [ GroupByClause ] [ HAVING Condition ]
    G.Define(QueryBlock, N(SelectClause) + Alt({N(IntoClause).If(IntoAllowed()), Nothing()}) +
                             Opt(N(FromClause)) + Opt(T(kwWHERE) + N(Condition)) + Opt(N(GroupByClause)) +
                             Opt(T(kwHAVING) + N(Condition)));
    // SelectClause: SELECT ( (0) nothing | (1) ALL | (2) DISTINCT | (3) DISTINCTROW )
    //               [ TOP TopCount ( (0) nothing | (1) PERCENT ) ] SelectList
    // TopCount: a PrimaryExpression that is a number, a parameter or bracketed. An expression there could
    // end before any '+', '-' or '(' of the select list, which may be empty, so where it ended would hang
    // on what the rest of the text allows.
    const TvqGrammarExpr topCount = N(PrimaryExpression)
                                        .If(TvqGuard::NextIn({kInteger, kReal, kLParen, kQuestionParameter,
                                                              kColonParameter, kAtParameter}));
    G.Define(SelectClause, T(kwSELECT) + Alt({Nothing(), T(kwALL), T(kwDISTINCT), T(kwDISTINCTROW)}) +
                               Opt(T(kwTOP) + topCount + Alt({Nothing(), T(kwPERCENT)})) + N(SelectList));
    // IntoClause: INTO ObjectName
    G.Define(IntoClause, T(kwINTO) + N(ObjectName));
    // ObjectName: { SimpleIdentifier ( (0) '.' | (1) '!' ) } SimpleIdentifier
    G.Define(ObjectName, Loop((N(SimpleIdentifier) + AnyOf({kDot, kBang})).If(Ahead(2, {kDot, kBang}))) +
                             N(SimpleIdentifier));
    // FromClause: FROM [ FromGroup ]
    G.Define(FromClause, T(kwFROM) + Opt(N(FromGroup)));
    // GroupByClause: GROUP BY Expression { ',' Expression }
    G.Define(GroupByClause, T(kwGROUP) + T(kwBY) + N(Expression) + Loop(T(kComma) + N(Expression)));
    // SelectList: [ SelectItem { ',' SelectItem } ]
    G.Define(SelectList, Opt(N(SelectItem) + Loop(T(kComma) + N(SelectItem))));
    // SelectItem: (0) '*' | (1) DatabaseObjectName '.*' | (2) Expression [ AS AliasName ]
    // A name is read as a table's ".*" only where a dot or ".*" follows its first part.
    G.Define(SelectItem,
             Alt({T(kStar),
                  (N(DatabaseObjectName) + T(kDotStar)).If(Ahead(2, {kDot, kDotStar})).If(DotStarFollows()),
                  N(Expression) + Opt(T(kwAS) + N(AliasName))}));
}

void ACCESSGrammar::DefineFrom()
{
    // DatabaseObjectName: [ [ [ SimpleIdentifier '.' ] SimpleIdentifier '.' ] SimpleIdentifier '.' ]
    //                     SimpleIdentifier
    // The outermost level is skipped without a guard: it and the name after it both begin with a
    // SimpleIdentifier, so the recogniser tells the two ways apart by the two tokens (a skip before a dot
    // ends the name, and no dot may follow one); the guard only cost a test on every name read.
    const TvqGrammarExpr part = N(SimpleIdentifier) + T(kDot);
    G.Define(DatabaseObjectName,
             Opt((DottedLevel(DottedLevel(part, 6, kDot, kNoSym) + part, 4, kDot, kNoSym) + part)
                     .If(Ahead(2, {kDot}))) +
                 N(SimpleIdentifier));
    // FromGroup: FromSource { JoinPart }
    G.Define(FromGroup, N(FromSource) + Loop(N(JoinPart)));
    // FromSource: (0) '(' ( (0) FromGroup ')' | (1) Subquery ')' [ ObjectAlias ], from Jet 4 on )
    //           | (1) DatabaseObjectName '(' ArgumentList ')' [ ObjectAlias ]
    //           | (2) DatabaseObjectName [ ObjectAlias ]
    G.Define(
        FromSource,
        // ((SELECT ...)) without alias is a bracketed group and a derived table: ties merged.
        Alt({T(kLParen) + Alt({N(FromGroup) + T(kRParen),
                               (N(Subquery) + T(kRParen) + Opt(N(ObjectAlias))).If(DerivedTablesAllowed())})
                              .MergeTies(),
             (N(DatabaseObjectName) + T(kLParen) + N(ArgumentList) + T(kRParen) + Opt(N(ObjectAlias)))
                 .If(Ahead(2, {kDot, kLParen}))
                 .If(ArgumentsFollow()),
             N(DatabaseObjectName) + Opt(N(ObjectAlias))}));
    // JoinPart: (0) ',' FromSource | (1) CROSS JOIN FromSource
    //         | (2) JoinType JOIN FromSource [ JoinPart { JoinPart } ] ON Condition
    G.Define(JoinPart, Alt({T(kComma) + N(FromSource), T(kwCROSS) + T(kwJOIN) + N(FromSource),
                            N(JoinType) + T(kwJOIN) + N(FromSource) +
                                Opt((N(JoinPart) + Loop(N(JoinPart)))
                                        .If(TvqGuard::LaterAtSameDepth(kwON, kLParen, kRParen))) +
                                T(kwON) + N(Condition)}));
    // JoinType: (0) ( (0) INNER | (1) ( (0) LEFT | (1) RIGHT ) [ OUTER ] ) | (1) nothing
    G.Define(JoinType, Alt({Alt({T(kwINNER), AnyOf({kwLEFT, kwRIGHT}) + Opt(T(kwOUTER))}), Nothing()}));
    // ObjectAlias: [ AS ] SimpleIdentifier
    G.Define(ObjectAlias, Opt(T(kwAS)) + N(SimpleIdentifier));
    // ArgumentList: [ Expression { ',' Expression } ]
    G.Define(ArgumentList, Opt(N(Expression) + Loop(T(kComma) + N(Expression))));
    // SimpleIdentifier: (0) identifier | (1) [bracketed] | (2) `back-quoted` | (3) AggregateName
    G.Define(SimpleIdentifier,
             Alt({T(kIdentifier), T(kBracketIdentifier), T(kBackQuoteIdentifier), N(AggregateName)}));
}

void ACCESSGrammar::DefineConditions()
{
    // AndCondition: NotCondition { AND NotCondition }
    G.Define(AndCondition, N(NotCondition) + Loop(T(kwAND) + N(NotCondition)));
    // NotCondition: (0) NOT NotCondition, unless LIKE, BETWEEN or IN follows the NOT | (1) Predicate
    // Where NOT "(" starts a condition, the operator reading always survives where a call of the function
    // Not (or a column named Not) does, and comes first; so the predicate reading is not tried there, which
    // keeps nested NOT ( ... ) from doubling the paths at every level. Alternatives 1 and 2 are the one
    // predicate alternative, split by that test.
    G.Define(NotCondition,
             Alt({(T(kwNOT) + N(NotCondition)).If(TvqGuard::SecondNextNotIn({kwLIKE, kwBETWEEN, kwIN})),
                  N(Predicate).If(TvqGuard::NextNotIn({kwNOT})),
                  N(Predicate).If(TvqGuard::NextIn({kwNOT})).If(TvqGuard::SecondNextNotIn({kLParen}))}));
    // Predicate: (0) PredicateTail, only in criterion mode | (1) AdditiveExpression [ PredicateTail ]
    G.Define(Predicate, Alt({N(PredicateTail).If(TvqGuard::InCriterionMode()),
                             N(AdditiveExpression) + Opt(N(PredicateTail))}));
    // PredicateTail: (0) ComparisonOperator Predicate | (1) IS [ NOT ] NULL
    //   | (2) [ NOT ] LIKE AdditiveExpression [ ESCAPE AdditiveExpression ]
    //   | (3) [ NOT ] BETWEEN AdditiveExpression AND AdditiveExpression
    //   | (4) [ NOT ] IN '(' ( (0) Subquery | (1) ExpressionList ) ')'
    const TvqGrammarExpr additive = N(AdditiveExpression);
    G.Define(PredicateTail, Alt({N(ComparisonOperator) + N(Predicate), T(kwIS) + Opt(T(kwNOT)) + T(kwNULL),
                                 Opt(T(kwNOT)) + T(kwLIKE) + additive + Opt(T(kwESCAPE) + additive),
                                 Opt(T(kwNOT)) + T(kwBETWEEN) + additive + T(kwAND) + additive,
                                 Opt(T(kwNOT)) + T(kwIN) + T(kLParen) +
                                     Alt({N(Subquery), N(ExpressionList)}).MergeTies() + T(kRParen)}));
    // ComparisonOperator: (0) '=' | (1) '<>' | (2) '<' | (3) '<=' | (4) '>' | (5) '>='
    G.Define(ComparisonOperator, AnyOf({kEq, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual}));
    // ExpressionList: Expression { ',' Expression }
    G.Define(ExpressionList, N(Expression) + Loop(T(kComma) + N(Expression)));
}

void ACCESSGrammar::DefineValues()
{
    // AdditiveExpression: MultiplicativeExpression { ( (0) '+' | (1) '-' | (2) '&' ) MultiplicativeExpression
    // }
    G.Define(AdditiveExpression,
             N(MultiplicativeExpression) + Loop(AnyOf({kPlus, kMinus, kAmp}) + N(MultiplicativeExpression)));
    // MultiplicativeExpression: UnaryExpression
    //   { ( (0) '*' | (1) '/' | (2) '\' | (3) '^' | (4) MOD ) UnaryExpression }
    G.Define(MultiplicativeExpression,
             N(UnaryExpression) +
                 Loop(AnyOf({kStar, kSlash, kBackslash, kCaret, kwMOD}) + N(UnaryExpression)));
    // UnaryExpression: (0) ( (0) '-' | (1) '+' ) UnaryExpression | (1) PrimaryExpression
    G.Define(UnaryExpression, Alt({AnyOf({kMinus, kPlus}) + N(UnaryExpression), N(PrimaryExpression)}));
    // PrimaryExpression: (0) '(' Expression ')' | (1) Literal | (2) ColumnReference | (3) FunctionCall
    //   | (4) '(' Subquery ')' | (5) EXISTS '(' Subquery ')' | (6) ?parameter | (7) :parameter
    //   | (8) @parameter
    // TRUE, FALSE and NO are read as literals and as column names, ((SELECT ...)) both as brackets
    // around a sub-query and as a sub-query of a bracketed query; the first reading is built, and the
    // ties are merged so that a run of them does not double the paths at each one.
    G.Define(PrimaryExpression,
             Alt({T(kLParen) + N(Expression) + T(kRParen), N(Literal), N(ColumnReference),
                  N(FunctionCall).If(CallFollows()),
                  (T(kLParen) + N(Subquery) + T(kRParen)).If(Ahead(2, {kwSELECT, kLParen})),
                  T(kwEXISTS) + T(kLParen) + N(Subquery) + T(kRParen), T(kQuestionParameter),
                  T(kColonParameter), T(kAtParameter)})
                 .MergeTies());
    // Literal: (0) integer | (1) real | (2) NULL | (3) StringLiteral | (4) hex number | (5) YES | (6) NO
    //   | (7) TRUE | (8) FALSE | (9) #date# | (10) {guid} | (11) '{' GUID {guid} '}'
    G.Define(Literal, Alt({T(kInteger), T(kReal), T(kwNULL), N(StringLiteral), T(kHexNumber), T(kwYES),
                           T(kwNO), T(kwTRUE), T(kwFALSE), T(kDateLiteral), T(kGuidLiteral),
                           T(kLBrace) + T(kwGUID) + T(kGuidLiteral) + T(kRBrace)}));
    G.Define(StringLiteral, T(kString));
    // AliasName: (0) SimpleIdentifier | (1) StringLiteral
    G.Define(AliasName, Alt({N(SimpleIdentifier), N(StringLiteral)}));
}

void ACCESSGrammar::DefineNames()
{
    // ColumnReference: [ [ [ [ SimpleIdentifier NameSeparator ] SimpleIdentifier NameSeparator ]
    //                  SimpleIdentifier NameSeparator ] SimpleIdentifier NameSeparator ] ColumnLastPart
    // A qualifier level is taken only where its separator stands; an inner level, whose skipping consumes
    // the same names, is also skipped only where none stands.
    const TvqGrammarExpr qualifier = N(SimpleIdentifier) + N(NameSeparator);
    auto level = [](const TvqGrammarExpr &Body, int Places) {
        return Opt(Body.If(Ahead(Places, {kDot, kBang})))
            .ElseIf(TvqGuard::AheadNotIn(Places, TvqTokenKindSet{kDot, kBang}));
    };
    G.Define(ColumnReference,
             Opt((level(level(level(qualifier, 8) + qualifier, 6) + qualifier, 4) + qualifier)
                     .If(Ahead(2, {kDot, kBang}))) +
                 N(ColumnLastPart));
    // NameSeparator: (0) '.' | (1) '!'
    G.Define(NameSeparator, AnyOf({kDot, kBang}));
    // ColumnLastPart: (0) SimpleIdentifier | (1 ...) one keyword each; the engine picks the one alternative
    // the next token admits with a single table look-up.
    std::vector<TvqGrammarExpr> lastParts{N(SimpleIdentifier)};
    for (const int32_t kind : kColumnKeywords)
        lastParts.push_back(T(kind));
    // AVG, MIN, MAX, SUM and COUNT are read both ways, alternative 0 first: ties merged.
    G.Define(ColumnLastPart, Alt(lastParts).MergeTies());
    // AggregateName: (0) AVG | (1) MAX | (2) MIN | (3) SUM | (4) COUNT | (5) STDEV | (6) STDEVP | (7) VAR
    //              | (8) VARP
    G.Define(AggregateName, AnyOf({kwAVG, kwMAX, kwMIN, kwSUM, kwCOUNT, kwSTDEV, kwSTDEVP, kwVAR, kwVARP}));
    // FunctionCall: ( (0) BuiltinFunctionName | (1) ObjectName ) '('
    //               ( (0) '*' | (1) [ (0) ALL | (1) DISTINCT ] ArgumentList ) ')'
    // A name is read as a function's only where "(" or a separator follows its first part; a built-in
    // name is not pruned so, since no column reading takes the same word.
    G.Define(
        FunctionCall,
        Alt({N(BuiltinFunctionName), N(ObjectName).If(Ahead(2, {kLParen, kDot, kBang})).If(CallFollows())}) +
            T(kLParen) + Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) + N(ArgumentList)}) + T(kRParen));
    // BuiltinFunctionName: one alternative per entry of the built-in table.
    std::vector<TvqGrammarExpr> names;
    for (const ACCESSWord &w : kBuiltinFunctions)
        names.push_back(T(w.Kind));
    G.Define(BuiltinFunctionName, Alt(names));
}

const ACCESSGrammar &AccessGrammar()
{
    static const ACCESSGrammar grammar;
    return grammar;
}
