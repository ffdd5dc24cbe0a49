#include "dialects/mssql/MSSQLGrammar.h"

#include "dialects/generic/GenericGrammar.h"
#include "dialects/mssql/MSSQLTokens.h"
#include "sqlcore/parser/vqBaseParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <vector>

using namespace mssql;

int MSSQLServerVersionCode(const TvqBaseParser &Parser)
{
    const auto *settings = SettingsOf<MSSQLParserSettings>(Parser);
    return settings ? settings->ServerVersionCode : 12;
}

namespace {

TvqGuard VersionAbove(int Code)
{
    return TvqGuard::Only([Code](const TvqBaseParser &P) { return MSSQLServerVersionCode(P) > Code; });
}

TvqGuard VersionAtMost(int Code)
{
    return TvqGuard::Only([Code](const TvqBaseParser &P) { return MSSQLServerVersionCode(P) <= Code; });
}

// SELECT ... INTO is offered while the context's provider allows an INTO clause.
TvqGuard IntoAllowed()
{
    return TvqGuard::Only([](const TvqBaseParser &P) {
        const TvqBaseSQLContext *context = P.Context();
        const TvqBaseSyntaxProvider *provider = context ? context->SyntaxProvider() : nullptr;
        return !(provider && provider->DenyIntoClause());
    });
}

// "= TRUE" / "= FALSE" as a whole criterion: a left operand left out that is itself a condition.
TvqGuard TruthCriterion()
{
    return TvqGuard::Only([](const TvqBaseParser &P) { return !P.StrictConditions && P.ConditionOperand; });
}

TvqGuard SecondNextIs(std::initializer_list<int32_t> Kinds)
{
    return AheadIs(2, Kinds, kMaxKind);
}

// The 83 keywords that stand as names, in decision order.
const std::initializer_list<int32_t> kNonReservedKeywords = {
    kwAUTO,
    kwBASE64,
    kwCAST,
    kwCONCAT,
    kwCUBE,
    kwELEMENTS,
    kwEXPAND,
    kwEXPLICIT,
    kwFAST,
    kwFASTFIRSTROW,
    kwFORCE,
    kwHASH,
    kwKEEP,
    kwKEEPFIXED,
    kwLOOP,
    kwMAXDOP,
    kwMERGE,
    kwNOLOCK,
    kwPAGLOCK,
    kwPATH,
    kwPRECISION,
    kwRAW,
    kwREADCOMMITTED,
    kwREADPAST,
    kwREADUNCOMMITTED,
    kwREMOTE,
    kwREPEATABLEREAD,
    kwROBUST,
    kwROLLUP,
    kwROWLOCK,
    kwSERIALIZABLE,
    kwTABLOCK,
    kwTABLOCKX,
    kwTIES,
    kwUPDLOCK,
    kwVIEWS,
    kwXLOCK,
    kwXMLDATA,
    kwAVG,
    kwSUM,
    kwCOUNT,
    kwCOUNT_BIG,
    kwCHECKSUM_AGG,
    kwMAX,
    kwMIN,
    kwSTDEV,
    kwSTDEVP,
    kwVAR,
    kwVARP,
    kwCHECKSUM,
    kwBINARY_CHECKSUM,
    kwTRUE,
    kwFALSE,
    kwBIGINT,
    kwINT,
    kwINTEGER,
    kwSMALLINT,
    kwTINYINT,
    kwBIT,
    kwREAL,
    kwMONEY,
    kwSMALLMONEY,
    kwDATETIME,
    kwSMALLDATETIME,
    kwTEXT,
    kwNTEXT,
    kwIMAGE,
    kwCURSOR,
    kwSQL_VARIANT,
    kwTIMESTAMP,
    kwROWVERSION,
    kwUNIQUEIDENTIFIER,
    kwXML,
    kwFLOAT,
    kwNVARCHAR,
    kwVARCHAR,
    kwBINARY,
    kwVARBINARY,
    kwDECIMAL,
    kwDEC,
    kwNUMERIC,
    kwTYPE,
    kwPARSE,
};

// The parts of a plain dotted name for the plain-name guards below: the identifier's kinds, and More.
TvqTokenKindSet NameParts(std::initializer_list<int32_t> More = {})
{
    TvqTokenKindSet parts{kIdentifier, kBracketedIdentifier, kQuotedIdentifier};
    for (int32_t k : More)
        parts.Insert(k);
    for (int32_t k : kNonReservedKeywords)
        parts.Insert(k);
    return parts;
}

// A level of a dotted name that needs Dots dots is not tried before a name of plain parts with fewer.
TvqGuard NameHasDots(int Dots)
{
    return TvqGuard::PlainListAtLeast(Dots, kDot, NameParts({kwIDENTITYCOL, kwROWGUIDCOL}));
}

// A column of one part is read before a dot only where a method call may follow it: the dotted name is
// followed by "(" (or is no plain dotted name of up to four dots). Elsewhere the reading of the whole
// name reads at least as far (its parts are the identifiers both read), so no error position moves, and
// a qualified column is no longer also read as its first part up to the token after its second.
TvqGuard MethodMayFollow()
{
    return TvqGuard::PlainListEndsIn(4, kDot, NameParts(), {kDot, kLParen});
}

// A call is tried only where its name is followed by "(" (or is no plain dotted name). The column
// alternative reads every dotted name of up to four dots as far, so no error position moves; keyword
// function names are no items, as no column reads them.
TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(
        4, kDot, kMaxKind, {kwALL, kwDISTINCT, kwLEFT, kwRIGHT, kwCHAR, kwNCHAR, kwCOALESCE, kwNULLIF},
        {kLParen});
}

// A cast by "::" is tried only where "::" or the type's "(" follows its plain dotted name: the column
// alternative reads every such name of up to four dots as far (the type name's parts are its
// identifiers), so no error position moves, and a column is no longer also read as a type up to the
// token after it. BINARY is no item, as BINARY VARYING goes on past it.
TvqGuard CastFollows()
{
    TvqTokenKindSet parts{kIdentifier, kBracketedIdentifier, kQuotedIdentifier};
    for (int32_t k : kNonReservedKeywords)
        if (k != kwBINARY)
            parts.Insert(k);
    return TvqGuard::PlainListEndsIn(4, kDot, parts, {kColonColon, kLParen});
}

// A type of one name goes on after "(" only with its length or MAX: before a call's "(" (Sum(x),
// count(*)) the cast reading took the name and the bracket and died at the argument, beside the call that
// reads them. A guard of the first recognition, so a refused text keeps its error position.
TvqGuard TypeLengthFollows()
{
    return TvqGuard::AheadPair(2, {kLParen}, {kInteger, kwMAX}, true, true);
}

// An object's ".*" is tried only where it follows a plain name (or a name that is not plain): the
// expression alternative reads every such name of up to four dots, and a variable, as far.
TvqGuard DotStarFollows()
{
    return TvqGuard::PlainNameEndsIn(4, kDot, kMaxKind, {}, {kDotStar});
}

// A table function is tried only where "(" follows its plain dotted name (or the name has more than three
// dots): the table alternative reads the name by the same rule, so it reads as far, no error position moves,
// and a qualified table no longer keeps a function reading open up to its last part.
TvqGuard ArgumentsFollow()
{
    return TvqGuard::PlainNameEndsIn(3, kDot, kMaxKind, {}, {kLParen});
}

TvqGrammarExpr Kw(std::initializer_list<int32_t> Kinds)
{
    return AnyOf(Kinds);
}

} // namespace

// clang-format off
#define MSSQL_RULES(X) \
    X(SelectStatement) X(WithClause) X(QueryExpression) X(OrderByClause) X(OffsetClause) X(FetchClause) \
    X(ComputeClause) X(ForClause) X(OptionClause) X(SubSelectStatement) X(Expression) X(ColumnAliasList) \
    X(AliasName) X(WithClauseItem) X(Identifier) X(OrderByItem) X(QueryTerm) X(QuerySpecification) \
    X(SelectClause) X(IntoTarget) X(FromClause) X(SearchCondition) X(GroupByList) X(SelectItems) \
    X(QualifiedName) X(QueryHint) X(OptimizeForItem) X(StringToken) X(TableHint) X(Constant) \
    X(ComputeFunctionName) X(ExpressionList) X(AndCondition) X(NotCondition) X(Predicate) \
    X(ComparisonOperator) X(SubQueryComparison) X(ObjectColumn) X(BitwiseOrExpression) \
    X(AdditiveExpression) X(MultiplicativeExpression) X(PrefixExpression) X(MethodCallExpression) \
    X(PrimaryExpression) X(MemberFunctionCall) X(KeywordFunctionName) X(FunctionArguments) \
    X(FunctionOrAggregateCall) X(OverClause) X(CaseExpression) X(CastExpression) X(ConvertExpression) \
    X(DateFunction) X(ParseExpression) X(DataType) X(CollateClause) X(DatePartToken) X(WindowFrame) \
    X(WindowFrameBound) X(WindowFrameBetween) X(SelectItem) X(ObjectName) X(FromGroup) X(FromSource) \
    X(JoinedSource) X(ObjectAlias) X(TableHintList) X(JoinHint) X(SystemVariableKeyword) \
    X(NonReservedKeyword)
// clang-format on

MSSQLGrammar::MSSQLGrammar()
{
    int count = 0;
#define MSSQL_DECLARE_RULE(Name)                                                                             \
    Name = G.Rule(QStringLiteral(#Name));                                                                    \
    ++count;
    MSSQL_RULES(MSSQL_DECLARE_RULE)
#undef MSSQL_DECLARE_RULE
    Q_ASSERT(count == 70);

    const TvqGrammarExpr id = N(Identifier);
    const TvqGrammarExpr expr = N(Expression);
    const TvqGrammarExpr str = N(StringToken);
    const TvqGrammarExpr cond = N(SearchCondition);
    const TvqGrammarExpr lp = T(kLParen);
    const TvqGrammarExpr rp = T(kRParen);
    const TvqGrammarExpr comma = T(kComma);
    const TvqGrammarExpr by = T(kwBY);
    const TvqGrammarExpr subSelect = lp + N(SubSelectStatement) + rp;
    const TvqGrammarExpr rowOrRows = Kw({kwROW, kwROWS});
    const TvqGrammarExpr orderTail = N(OrderByClause) + Opt(N(OffsetClause).If(VersionAbove(10))) +
                                     Opt(N(FetchClause).If(VersionAbove(10)));

    // --- Statement structure ---

    // (0) [ WithClause ] QueryExpression [ OrderByClause [ OffsetClause ] [ FetchClause ] ]
    //     [ ComputeClause ] [ ForClause ] [ OptionClause ] [ ";" ] { GO }
    G.Define(SelectStatement, Opt(N(WithClause)) + N(QueryExpression) + Opt(orderTail) +
                                  Opt(N(ComputeClause)) + Opt(N(ForClause)) + Opt(N(OptionClause)) +
                                  Opt(T(kSemicolon)) + Loop(T(kwGO)));
    // (1) WITH WithClauseItem { "," WithClauseItem }
    G.Define(WithClause, T(kwWITH) + N(WithClauseItem) + Loop(comma + N(WithClauseItem)));
    // (2) QueryTerm { ( (0) UNION [ ALL ] | (1) EXCEPT | (2) INTERSECT ) QueryTerm }, EXCEPT and
    //     INTERSECT above SQL Server 2000
    G.Define(QueryExpression,
             N(QueryTerm) + Loop(Alt({T(kwUNION) + Opt(T(kwALL)), T(kwEXCEPT).If(VersionAbove(8)),
                                      T(kwINTERSECT).If(VersionAbove(8))}) +
                                 N(QueryTerm)));
    // (3) ORDER BY OrderByItem { "," OrderByItem }
    G.Define(OrderByClause, T(kwORDER) + by + N(OrderByItem) + Loop(comma + N(OrderByItem)));
    // (4) OFFSET Expression ( ROW | ROWS )
    G.Define(OffsetClause, T(kwOFFSET) + expr + rowOrRows);
    // (5) FETCH ( FIRST | NEXT ) Expression ( ROW | ROWS ) ONLY
    G.Define(FetchClause, T(kwFETCH) + Kw({kwFIRST, kwNEXT}) + expr + rowOrRows + T(kwONLY));
    // (6) COMPUTE name "(" Expression ")" { "," name "(" Expression ")" } [ BY Expression { "," Expression }
    // ]
    const TvqGrammarExpr computeItem = N(ComputeFunctionName) + lp + expr + rp;
    G.Define(ComputeClause,
             T(kwCOMPUTE) + computeItem + Loop(comma + computeItem) + Opt(by + expr + Loop(comma + expr)));
    // (7) FOR ( (0) BROWSE | (1) XML mode [ "," BINARY BASE64 ] [ "," TYPE ] [ "," ROOT [ name ] ]
    //     [ "," XMLDATA ] [ "," XMLSCHEMA [ name ] ] [ "," ELEMENTS [ XSINIL | ABSENT ] ] )
    const TvqGrammarExpr xmlName = Opt(lp + str + rp);
    G.Define(ForClause,
             T(kwFOR) +
                 Alt({T(kwBROWSE),
                      T(kwXML) + Alt({T(kwRAW) + xmlName, T(kwAUTO), T(kwEXPLICIT), T(kwPATH) + xmlName}) +
                          Opt(comma + T(kwBINARY) + T(kwBASE64)) + Opt(comma + T(kwTYPE)) +
                          Opt(comma + T(kwROOT) + xmlName) + Opt(comma + T(kwXMLDATA)) +
                          Opt(comma + T(kwXMLSCHEMA) + xmlName) +
                          Opt(comma + T(kwELEMENTS) + Opt(Kw({kwXSINIL, kwABSENT})))}));
    // (8) OPTION "(" QueryHint { "," QueryHint } ")"
    G.Define(OptionClause, T(kwOPTION) + lp + N(QueryHint) + Loop(comma + N(QueryHint)) + rp);
    // (9) QueryExpression [ OrderByClause [ OffsetClause ] [ FetchClause ] ] [ ForClause ]
    G.Define(SubSelectStatement, N(QueryExpression) + Opt(orderTail) + Opt(N(ForClause)));

    // --- Names, literals and lists ---

    // (10) BitwiseOrExpression
    G.Define(Expression, N(BitwiseOrExpression));
    // (11) AliasName { "," AliasName }
    G.Define(ColumnAliasList, N(AliasName) + Loop(comma + N(AliasName)));
    // (12) (0) Identifier | (1) StringToken
    G.Define(AliasName, Alt({id, str}));
    // (14) (0) identifier | (1) bracketed identifier | (2) quoted identifier | (3) NonReservedKeyword
    G.Define(Identifier,
             Alt({T(kIdentifier), T(kBracketedIdentifier), T(kQuotedIdentifier), N(NonReservedKeyword)}));
    // (24) { Identifier "." } Identifier
    G.Define(QualifiedName, Loop((id + T(kDot)).If(SecondNextIs({kDot}))) + id);
    // (27) (0) national string | (1) string
    G.Define(StringToken, Kw({kNationalString, kString}));
    // (29) the thirteen constant forms in decision order
    G.Define(Constant, Alt({T(kInteger), T(kReal), T(kwNULL), str, T(kHexNumber), T(kDateTimeEscape),
                            N(SystemVariableKeyword), T(kwCURRENT_TIMESTAMP), T(kwCURRENT_USER),
                            T(kwSESSION_USER), T(kwSYSTEM_USER), T(kwIDENTITYCOL), T(kwUSER)}));
    // (30) AVG | COUNT | MAX | MIN | STDEV | STDEVP | VAR | VARP | SUM
    G.Define(ComputeFunctionName,
             Kw({kwAVG, kwCOUNT, kwMAX, kwMIN, kwSTDEV, kwSTDEVP, kwVAR, kwVARP, kwSUM}));
    // (31) Expression { "," Expression }
    G.Define(ExpressionList, expr + Loop(comma + expr));

    // --- Query specification ---

    // (13) Identifier [ "(" ColumnAliasList ")" ] AS "(" SubSelectStatement ")"
    G.Define(WithClauseItem, id + Opt(lp + N(ColumnAliasList) + rp) + T(kwAS) + subSelect);
    // (15) Expression [ ( (0) ASC | (1) DESC ) ]
    G.Define(OrderByItem, expr + Opt(Kw({kwASC, kwDESC})));
    // (16) (0) QuerySpecification | (1) "(" QueryExpression ")"
    G.Define(QueryTerm, Alt({N(QuerySpecification), lp + N(QueryExpression) + rp}));
    // (17) SelectClause ( (0) IntoTarget | (1) nothing ) [ FromClause ] [ WHERE SearchCondition ]
    //      [ GroupByList ] [ HAVING SearchCondition ]
    G.Define(QuerySpecification, N(SelectClause) + Alt({N(IntoTarget).If(IntoAllowed()), Nothing()}) +
                                     Opt(N(FromClause)) + Opt(T(kwWHERE) + cond) + Opt(N(GroupByList)) +
                                     Opt(T(kwHAVING) + cond));
    // (18) SELECT ( (0) nothing | (1) ALL | (2) DISTINCT ) [ TOP TopCount [ PERCENT ] [ WITH TIES ] ]
    //      SelectItems
    //      TopCount: a PrimaryExpression that is a number, a parameter, a variable or bracketed, as the
    //      server reads it. An expression there could end before any "+", "-" or "(" of the select list,
    //      which may be empty, so where it ended would hang on what the rest of the text allows.
    const TvqGrammarExpr topCount =
        N(PrimaryExpression)
            .If(TvqGuard::NextIn({kInteger, kReal, kLParen, kQuestionParameter, kColonParameter, kVariable}));
    G.Define(SelectClause, T(kwSELECT) + Alt({Nothing(), T(kwALL), T(kwDISTINCT)}) +
                               Opt(T(kwTOP) + topCount + Opt(T(kwPERCENT)) + Opt(T(kwWITH) + T(kwTIES))) +
                               N(SelectItems));
    // (19) INTO QualifiedName
    G.Define(IntoTarget, T(kwINTO) + N(QualifiedName));
    // (20) FROM [ FromGroup ]
    G.Define(FromClause, T(kwFROM) + Opt(N(FromGroup)));
    // (22) GROUP BY [ ALL ] Expression { "," Expression } [ WITH ( (0) CUBE | (1) ROLLUP ) ]
    G.Define(GroupByList, T(kwGROUP) + by + Opt(T(kwALL)) + expr + Loop(comma + expr) +
                              Opt(T(kwWITH) + Kw({kwCUBE, kwROLLUP})));
    // (23) [ SelectItem { "," SelectItem } ]
    G.Define(SelectItems, Opt(N(SelectItem) + Loop(comma + N(SelectItem))));

    // --- Query and table hints ---

    // (25) the sixteen query hints in decision order
    const TvqGrammarExpr plan = T(kwPLAN);
    G.Define(QueryHint,
             Alt({Kw({kwHASH, kwORDER}) + T(kwGROUP), Kw({kwCONCAT, kwHASH, kwMERGE}) + T(kwUNION),
                  Kw({kwLOOP, kwMERGE, kwHASH}) + T(kwJOIN), T(kwFAST) + T(kInteger), T(kwFORCE) + T(kwORDER),
                  T(kwMAXDOP) + T(kInteger),
                  T(kwOPTIMIZE) + T(kwFOR) +
                      Alt({T(kwUNKNOWN), lp + N(OptimizeForItem) + Loop(comma + N(OptimizeForItem)) + rp}),
                  T(kwPARAMETRIZATION) + Kw({kwSIMPLE, kwFORCED}), T(kwRECOMPILE), T(kwROBUST) + plan,
                  T(kwKEEP) + plan, T(kwKEEPFIXED) + plan, T(kwEXPAND) + T(kwVIEWS),
                  T(kwMAXRECURSION) + T(kInteger), T(kwUSE) + plan + str,
                  T(kwTABLE) + T(kwHINT) + lp + N(QualifiedName) + Loop(Opt(comma) + N(TableHint)) + rp}));
    // (26) variable ( (0) UNKNOWN | (1) "=" Constant )
    G.Define(OptimizeForItem, T(kVariable) + Alt({T(kwUNKNOWN), T(kEq) + N(Constant)}));
    // (28) the 25 table hints in decision order; SPATIAL_WINDOW_MAX_CELLS takes its "=" or goes without,
    //      so that the dialect reads the text it writes
    const TvqGrammarExpr indexValue = Alt({id, T(kInteger)});
    G.Define(TableHint,
             Alt({T(kwINDEX) + Alt({lp + indexValue + Loop(comma + indexValue) + rp, T(kEq) + lp + id + rp}),
                  T(kwFASTFIRSTROW),
                  T(kwFORCESCAN),
                  T(kwFORCESEEK) + Opt(lp + id + lp + id + Loop(comma + id) + rp + rp),
                  T(kwHOLDLOCK),
                  T(kwNOLOCK),
                  T(kwNOWAIT),
                  T(kwPAGLOCK),
                  T(kwREADCOMMITTED),
                  T(kwREADCOMMITTEDLOCK),
                  T(kwREADPAST),
                  T(kwREADUNCOMMITTED),
                  T(kwREPEATABLEREAD),
                  T(kwROWLOCK),
                  T(kwSERIALIZABLE),
                  T(kwSPATIAL_WINDOW_MAX_CELLS) + Opt(T(kEq)) + T(kInteger),
                  T(kwTABLOCK),
                  T(kwTABLOCKX),
                  T(kwUPDLOCK),
                  T(kwXLOCK),
                  T(kwNOEXPAND),
                  T(kwKEEPIDENTITY),
                  T(kwKEEPDEFAULTS),
                  T(kwIGNORE_CONSTRAINTS),
                  T(kwIGNORE_TRIGGERS)}));

    // --- Search conditions ---

    // (21) AndCondition { OR AndCondition }
    G.Define(SearchCondition, N(AndCondition) + Loop(T(kwOR) + N(AndCondition)));
    // (32) NotCondition { AND NotCondition }
    G.Define(AndCondition, N(NotCondition) + Loop(T(kwAND) + N(NotCondition)));
    // (33) (0) NOT NotCondition, unless LIKE, BETWEEN or IN follows the NOT; (1) Predicate
    G.Define(NotCondition,
             Alt({(T(kwNOT) + N(NotCondition)).If(TvqGuard::SecondNextNotIn({kwLIKE, kwBETWEEN, kwIN})),
                  N(Predicate)}));
    // (34) (0) "(" SearchCondition ")"; (1) [ Expression ] tail, the operand left out only in criterion
    //      mode; (2) EXISTS "(" SubSelectStatement ")"; (3) ( CONTAINS | FREETEXT ) "(" ( ObjectColumn | "*"
    //      )
    //      "," StringToken ")"
    const TvqGrammarExpr isWord = Alt({T(kwNULL), T(kwFALSE).If(VersionAbove(8)),
                                       T(kwTRUE).If(VersionAbove(8)), T(kwUNKNOWN).If(VersionAbove(8))});
    // The criterion's "= TRUE" is tried only before TRUE or FALSE (the two tokens tell, so "=" no longer
    // opens it beside every comparison): elsewhere it died after the "=", which the comparison reads too.
    const TvqGrammarExpr tails = Alt(
        {(T(kEq) + Kw({kwTRUE, kwFALSE})).If(SecondNextIs({kwTRUE, kwFALSE})).If(TruthCriterion()),
         N(ComparisonOperator) + Alt({expr, N(SubQueryComparison)}), T(kwIS) + Opt(T(kwNOT)) + isWord,
         Opt(T(kwNOT)) + T(kwLIKE) + expr + Opt(T(kwESCAPE) + expr),
         Opt(T(kwNOT)) + T(kwBETWEEN) + expr + T(kwAND) + expr,
         Opt(T(kwNOT)) + T(kwIN) + lp + Alt({N(SubSelectStatement), N(ExpressionList)}).MergeTies() + rp});
    G.Define(
        Predicate,
        Alt({lp + cond + rp, Opt(expr).ElseIf(TvqGuard::InCriterionMode()) + tails, T(kwEXISTS) + subSelect,
             Kw({kwCONTAINS, kwFREETEXT}) + lp + Alt({N(ObjectColumn), T(kStar)}) + comma + str + rp}));

    // --- Operators and expression levels ---

    // (35) (0) one of = <> != <= !> < >= !< >; (1) "*" "="; (2) "=" "*" (the last two up to SQL Server 2000)
    //      "=" "*" is tried only before its "*" (the two tokens tell, so "=" no longer opens it beside every
    //      "=" comparison); elsewhere it died after the "=", which (0) reads too.
    G.Define(ComparisonOperator, Alt({Kw({kEq, kNotEqual, kBangEqual, kLessEqual, kNotGreater, kLess,
                                          kGreaterEqual, kNotLess, kGreater}),
                                      (T(kStar) + T(kEq)).If(VersionAtMost(8)),
                                      (T(kEq) + T(kStar)).If(SecondNextIs({kStar})).If(VersionAtMost(8))}));
    // (36) ( (0) ALL | (1) SOME | (2) ANY ) "(" SubSelectStatement ")"
    G.Define(SubQueryComparison, Kw({kwALL, kwSOME, kwANY}) + subSelect);
    // (37) [ [ [ [ Part "." ] Part "." ] Part "." ] Identifier "." ] ( Identifier | IDENTITYCOL | ROWGUIDCOL
    // ),
    //      Part: (0) Identifier | (1) nothing, the empty part only before a dot
    const TvqGrammarExpr part = Alt({id, Nothing().If(TvqGuard::NextIn({kDot}))});
    const TvqGrammarExpr dot = T(kDot);
    //      Each level is tried only where a name with as many dots may follow
    G.Define(
        ObjectColumn,
        Opt((Opt((Opt((Opt((part + dot).If(NameHasDots(4))) + part + dot).If(NameHasDots(3))) + part + dot)
                     .If(NameHasDots(2))) +
             id + dot)
                .If(NameHasDots(1)))
                .ElseIf(MethodMayFollow()) +
            Alt({id, T(kwIDENTITYCOL), T(kwROWGUIDCOL)}));
    // (38) AdditiveExpression { ( (0) "^" | (1) "|" ) AdditiveExpression }
    G.Define(BitwiseOrExpression, N(AdditiveExpression) + Loop(Kw({kCaret, kBar}) + N(AdditiveExpression)));
    // (39) MultiplicativeExpression { ( (0) "+" | (1) "-" | (2) "&" ) MultiplicativeExpression }
    G.Define(AdditiveExpression,
             N(MultiplicativeExpression) + Loop(Kw({kPlus, kMinus, kAmp}) + N(MultiplicativeExpression)));
    // (40) PrefixExpression { ( (0) "*" | (1) "/" | (2) "%" ) PrefixExpression }
    G.Define(MultiplicativeExpression,
             N(PrefixExpression) + Loop(Kw({kStar, kSlash, kPercent}) + N(PrefixExpression)));
    // (41) (0) ( (0) "-" | (1) "+" | (2) "~" ) PrefixExpression; (1) MethodCallExpression
    G.Define(PrefixExpression,
             Alt({Kw({kMinus, kPlus, kTilde}) + N(PrefixExpression), N(MethodCallExpression)}));
    // (42) PrimaryExpression { "." MemberFunctionCall }
    G.Define(MethodCallExpression, N(PrimaryExpression) + Loop(dot + N(MemberFunctionCall)));
    // (43) the fourteen primary forms, then [ CollateClause ]; PARSE from SQL Server 2012 on. ((SELECT ...))
    //      reads as (0) and as (4), IN ((SELECT ...)) both ways too: ties merged, the first reading built.
    //      The expression after "::" reads as far as it can (int::x + 1 is int::(x + 1)): it ends only
    //      before a token that cannot go on with it, or each cast in a chain would double the readings.
    //      CAST before "(" is no call in a first recognition: that reading died at AS beside the cast (a
    //      call CAST(x) is read again without the guard).
    const TvqGrammarExpr castEnds = Nothing().If(
        TvqGuard::NextNotIn({kDot, kStar, kSlash, kPercent, kPlus, kMinus, kAmp, kCaret, kBar, kwCOLLATE}));
    G.Define(PrimaryExpression,
             Alt({lp + expr + rp, N(Constant), N(ObjectColumn),
                  (N(FunctionOrAggregateCall) + Opt(N(OverClause)))
                      .If(CallFollows())
                      .If(TvqGuard::AheadPair(1, {kwCAST}, {kLParen}, false, true)),
                  subSelect.If(SecondNextIs({kwSELECT, kLParen})), N(CaseExpression), N(CastExpression),
                  N(ConvertExpression), N(DateFunction), N(ParseExpression).If(VersionAbove(10)),
                  T(kQuestionParameter), T(kColonParameter), T(kVariable),
                  (N(DataType) + T(kColonColon) + expr + castEnds).If(CastFollows()).If(TypeLengthFollows())})
                     .MergeTies() +
                 Opt(N(CollateClause)));

    // --- Function calls, OVER and CASE ---

    // (44) ( (0) KeywordFunctionName | (1) Identifier ) "(" FunctionArguments ")"
    G.Define(MemberFunctionCall, Alt({N(KeywordFunctionName), id}) + lp + N(FunctionArguments) + rp);
    // (45) ALL | DISTINCT | LEFT | RIGHT | CHAR | NCHAR | COALESCE | NULLIF
    G.Define(KeywordFunctionName,
             Kw({kwALL, kwDISTINCT, kwLEFT, kwRIGHT, kwCHAR, kwNCHAR, kwCOALESCE, kwNULLIF}));
    // (46) [ Expression { "," Expression } ]
    G.Define(FunctionArguments, Opt(expr + Loop(comma + expr)));
    // (47) ( (0) KeywordFunctionName | (1) QualifiedName ) "(" ( (0) "*" | (1) [ ( (0) ALL | (1) DISTINCT ) ]
    //      FunctionArguments ) ")"
    G.Define(FunctionOrAggregateCall,
             Alt({N(KeywordFunctionName), N(QualifiedName).If(SecondNextIs({kLParen, kDot}))}) + lp +
                 Alt({T(kStar), Opt(Kw({kwALL, kwDISTINCT})) + N(FunctionArguments)}) + rp);
    // (48) OVER "(" [ PARTITION BY Expression { "," Expression } ] [ OrderByClause ] [ WindowFrame ] ")"
    G.Define(OverClause, T(kwOVER) + lp + Opt(T(kwPARTITION) + by + expr + Loop(comma + expr)) +
                             Opt(N(OrderByClause)) + Opt(N(WindowFrame)) + rp);
    // (49) CASE ( (0) Expression WHEN Expression THEN Expression { ... } | (1) WHEN SearchCondition THEN
    //      Expression { ... } ) [ ELSE Expression ] END
    const TvqGrammarExpr simpleWhen = T(kwWHEN) + expr + T(kwTHEN) + expr;
    const TvqGrammarExpr searchedWhen = T(kwWHEN) + cond + T(kwTHEN) + expr;
    G.Define(CaseExpression,
             T(kwCASE) + Alt({expr + simpleWhen + Loop(simpleWhen), searchedWhen + Loop(searchedWhen)}) +
                 Opt(T(kwELSE) + expr) + T(kwEND));

    // --- Conversions, date functions and data types ---

    // (50) CAST "(" Expression AS DataType ")"
    G.Define(CastExpression, T(kwCAST) + lp + expr + T(kwAS) + N(DataType) + rp);
    // (51) CONVERT "(" DataType "," Expression [ "," integer ] ")"
    G.Define(ConvertExpression,
             T(kwCONVERT) + lp + N(DataType) + comma + expr + Opt(comma + T(kInteger)) + rp);
    // (52) ( DATENAME | DATEPART | DATEDIFF | DATEADD ) "(" DatePartToken { "," Expression } ")"
    G.Define(DateFunction, Kw({kwDATENAME, kwDATEPART, kwDATEDIFF, kwDATEADD}) + lp + N(DatePartToken) +
                               Loop(comma + expr) + rp);
    // (53) ( PARSE | TRY_PARSE ) "(" Expression AS DataType [ USING Expression ] ")"
    G.Define(ParseExpression,
             Kw({kwPARSE, kwTRY_PARSE}) + lp + expr + T(kwAS) + N(DataType) + Opt(T(kwUSING) + expr) + rp);
    // (54) ( (0) QualifiedName | (1) NATIONAL TEXT | (2) DOUBLE PRECISION | (3) [ NATIONAL ] ( CHAR |
    //      CHARACTER ) [ VARYING ] | (4) BINARY VARYING ) [ "(" ( (0) integer [ "," integer ] | (1) MAX ) ")"
    //      ]
    G.Define(DataType, Alt({N(QualifiedName), T(kwNATIONAL) + T(kwTEXT), T(kwDOUBLE) + T(kwPRECISION),
                            Opt(T(kwNATIONAL)) + Kw({kwCHAR, kwCHARACTER}) + Opt(T(kwVARYING)),
                            T(kwBINARY) + T(kwVARYING)}) +
                           Opt(lp + Alt({T(kInteger) + Opt(comma + T(kInteger)), T(kwMAX)}) + rp));

    // --- Select items and object names ---

    // (55) COLLATE Identifier
    G.Define(CollateClause, T(kwCOLLATE) + id);
    // (56) identifier
    G.Define(DatePartToken, T(kIdentifier));
    // (60) (0) "*"; (1) AliasName "=" Expression; (2) ObjectName ".*"; (3) Expression [ [ AS ] AliasName ]
    //      The alias (one token, which the expression reads as well) only before "=", the object only
    //      before ".*"
    G.Define(SelectItem, Alt({T(kStar), (N(AliasName) + T(kEq) + expr).If(SecondNextIs({kEq})),
                              (N(ObjectName) + T(kDotStar)).If(DotStarFollows()),
                              expr + Opt(Opt(T(kwAS)) + N(AliasName))}));
    // (61) (0) [ [ [ Part "." ] Part "." ] Part "." ] Identifier; (1) variable
    //      Each level is tried only where a name with as many dots may follow
    G.Define(
        ObjectName,
        Alt({Opt((Opt((Opt((part + dot).If(NameHasDots(3))) + part + dot).If(NameHasDots(2))) + part + dot)
                     .If(NameHasDots(1))) +
                 id,
             T(kVariable)}));
    // (65) [ AS ] Identifier
    G.Define(ObjectAlias, Opt(T(kwAS)) + id);

    // --- FROM sources and joins ---

    // (62) FromSource { JoinedSource }
    G.Define(FromGroup, N(FromSource) + Loop(N(JoinedSource)));
    // (63) (0) ( (0) "(" ( (0) FromGroup ")" | (1) SubSelectStatement ")" [ ObjectAlias ]
    //      [ "(" ColumnAliasList ")" ] ) | (1) ObjectName "(" FunctionArguments ")" [ ObjectAlias
    //      [ "(" ColumnAliasList ")" ] ] | (2) ObjectName [ ObjectAlias ] [ TableHintList ] | (3) full-text
    //      table | (4) "@@" ObjectName "(" FunctionArguments ")" [ ObjectAlias ] );
    //      (1) OPENQUERY "(" FunctionArguments ")" [ ObjectAlias ]. The innermost choice merges ties:
    //      ((SELECT ...)) is a group holding a derived table and a derived table of a bracketed query.
    const TvqGrammarExpr alias = Opt(N(ObjectAlias));
    const TvqGrammarExpr columnAliases = lp + N(ColumnAliasList) + rp;
    const TvqGrammarExpr arguments = lp + N(FunctionArguments) + rp;
    G.Define(FromSource,
             Alt({Alt({lp + Alt({N(FromGroup) + rp, N(SubSelectStatement) + rp + alias + Opt(columnAliases)})
                                .MergeTies(),
                       (N(ObjectName) + arguments + Opt(N(ObjectAlias) + Opt(columnAliases)))
                           .If(ArgumentsFollow()),
                       N(ObjectName) + alias + Opt(N(TableHintList)),
                       Kw({kwCONTAINSTABLE, kwFREETEXTTABLE}) + lp + N(ObjectName) + comma +
                           Alt({N(ObjectColumn), T(kStar)}) + comma + str + Opt(comma + T(kInteger)) + rp +
                           Opt(N(ObjectAlias) + Opt(columnAliases)),
                       T(kwATAT) + N(ObjectName) + arguments + alias}),
                  T(kwOPENQUERY) + arguments + alias}));
    // (64) (0) "," FromSource; (1) CROSS JOIN FromSource; (2) ( (0) ( (0) INNER | (1) ( LEFT | RIGHT | FULL )
    //      [ OUTER ] ) [ JoinHint ] | (1) nothing ) JOIN FromSource [ JoinedSource { JoinedSource } ] ON
    //      SearchCondition
    G.Define(JoinedSource,
             Alt({comma + N(FromSource), T(kwCROSS) + T(kwJOIN) + N(FromSource),
                  Alt({Alt({T(kwINNER), Kw({kwLEFT, kwRIGHT, kwFULL}) + Opt(T(kwOUTER))}) + Opt(N(JoinHint)),
                       Nothing()}) +
                      T(kwJOIN) + N(FromSource) +
                      Opt((N(JoinedSource) + Loop(N(JoinedSource)))
                              .If(TvqGuard::LaterAtSameDepth(kwON, kLParen, kRParen))) +
                      T(kwON) + cond}));
    // (66) [ WITH ] "(" TableHint { [ "," ] TableHint } ")"
    G.Define(TableHintList, Opt(T(kwWITH)) + lp + N(TableHint) + Loop(Opt(comma) + N(TableHint)) + rp);

    // --- Window frames and keyword choices ---

    // (57) ( ROWS | RANGE ) ( (0) WindowFrameBound | (1) WindowFrameBetween )
    G.Define(WindowFrame, Kw({kwROWS, kwRANGE}) + Alt({N(WindowFrameBound), N(WindowFrameBetween)}));
    // (58) (0) ( (0) UNBOUNDED | (1) integer ) ( (0) PRECEDING | (1) FOLLOWING ); (1) CURRENT ROW
    G.Define(WindowFrameBound,
             Alt({Kw({kwUNBOUNDED, kInteger}) + Kw({kwPRECEDING, kwFOLLOWING}), T(kwCURRENT) + T(kwROW)}));
    // (59) BETWEEN WindowFrameBound AND WindowFrameBound
    G.Define(WindowFrameBetween, T(kwBETWEEN) + N(WindowFrameBound) + T(kwAND) + N(WindowFrameBound));
    // (67) LOOP | HASH | MERGE | REMOTE
    G.Define(JoinHint, Kw({kwLOOP, kwHASH, kwMERGE, kwREMOTE}));
    // (68) the 33 words "f_connections" to "f_version", in kind order
    std::vector<TvqGrammarExpr> systemWords;
    for (int32_t k = kwF_CONNECTIONS; k <= kwF_VERSION; ++k)
        systemWords.push_back(T(k));
    G.Define(SystemVariableKeyword, Alt(systemWords));
    // (69) the 83 keywords that stand as names
    G.Define(NonReservedKeyword, AnyOf(kNonReservedKeywords));

    for (TvqRule start : {SelectStatement, SubSelectStatement, ObjectName, Expression, SelectItem,
                          SearchCondition, FromSource, Identifier})
        G.Start(start);
    G.Finish();
}

const MSSQLGrammar &MsSqlGrammar()
{
    static const MSSQLGrammar grammar;
    return grammar;
}
