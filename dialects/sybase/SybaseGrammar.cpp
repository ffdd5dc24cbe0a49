#include "dialects/sybase/SybaseGrammar.h"

#include "dialects/generic/JoinListGrammar.h"
#include "dialects/sybase/SybaseParser.h"
#include "dialects/sybase/SybaseTokens.h"

#include <algorithm>

using namespace sybase;

namespace {

// Words of the shared productions this dialect does not have: intervals, the SQL-92 date-time words
// and the keyword form of SUBSTRING. They never come from the scanner.
constexpr int32_t kwDATE = kAbsent, kwDAY = kAbsent, kwHOUR = kAbsent, kwINTERVAL = kAbsent,
                  kwMINUTE = kAbsent, kwMONTH = kAbsent, kwSECOND = kAbsent, kwSUBSTRING = kAbsent,
                  kwTIME = kAbsent, kwTO = kAbsent, kwYEAR = kAbsent, kwZONE = kAbsent;

// keyword-name: the 50 keywords that may stand as names, in this order.
constexpr std::initializer_list<int32_t> kKeywordNames = {
    kwAUTO,     kwBASE64,         kwBINARY,       kwCAST,
    kwCONCAT,   kwCUBE,           kwELEMENTS,     kwEXPAND,
    kwEXPLICIT, kwFAST,           kwFASTFIRSTROW, kwFORCE,
    kwHASH,     kwKEEP,           kwKEEPFIXED,    kwLOOP,
    kwMAXDOP,   kwMERGE,          kwNOLOCK,       kwPAGLOCK,
    kwRAW,      kwREADCOMMITTED,  kwREADPAST,     kwREADUNCOMMITTED,
    kwREMOTE,   kwREPEATABLEREAD, kwROBUST,       kwROLLUP,
    kwROWLOCK,  kwSERIALIZABLE,   kwTABLOCK,      kwTABLOCKX,
    kwTIES,     kwUPDLOCK,        kwVIEWS,        kwXLOCK,
    kwXML,      kwXMLDATA,        kwAVG,          kwSUM,
    kwCOUNT,    kwCOUNT_BIG,      kwMAX,          kwMIN,
    kwLEFT,     kwRIGHT,          kwCHAR,         kwNCHAR,
    kwTRUE,     kwFALSE};

constexpr std::initializer_list<int32_t> kAdditiveOperators = {kPlus, kMinus, kAmp, kCaret, kBar, kConcat};

// EXCEPT, INTERSECT and IS [ NOT ] TRUE / FALSE / UNKNOWN: from server version 9 on.
bool FromVersion9(const TvqBaseParser &Parser)
{
    const auto *parser = SettingsOf<SybaseParser>(Parser);
    return !parser || parser->ServerVersion >= 9;
}

TvqGuard SecondNextIs(std::initializer_list<int32_t> Kinds)
{
    return AheadIs(2, Kinds, kMaxKind);
}

// The kinds a name may be.
TvqTokenKindSet NameKinds()
{
    TvqTokenKindSet names{kIdentifier, kBracketIdentifier, kQuotedIdentifier};
    for (int32_t k : kKeywordNames)
        names.Insert(k);
    return names;
}

// A call is tried only where "(" follows its dotted name (or the name has more than four dots or parts
// that are no names): the column reading reads every dotted name of up to four dots whose parts are names
// as far, so no error position moves, and a qualified column no longer keeps a call reading open up to its
// last part. Its parts are names alone: a column level is not taken before a part that is none. IDENTITYCOL
// and ROWGUIDCOL count as parts too: no call's name holds them (the call reading died before them, where the
// column reads on), so a column that ends in one is no longer also read as a call.
TvqGuard CallFollows()
{
    TvqTokenKindSet parts = NameKinds();
    parts.Insert(kwIDENTITYCOL);
    parts.Insert(kwROWGUIDCOL);
    return TvqGuard::PlainListEndsIn(4, kDot, parts, {kLParen});
}

// A table function is tried only where "(" follows its plain dotted name (or the name has more than three
// dots): the table alternative reads the name by the same rule, so it reads as far, no error position moves,
// and a qualified table no longer keeps a function reading open up to its last part.
TvqGuard ArgumentsFollow()
{
    return TvqGuard::PlainNameEndsIn(3, kDot, kMaxKind, {}, {kLParen});
}

// The same where a part of the name is empty (db..t), which the test above keeps: such a table no longer
// reads its name twice, once as a function's up to the "(" it lacks.
TvqGuard ArgumentsFollowEmptyPart()
{
    return NameRunBefore(NameKinds(), kDot, kLParen);
}

// "(" integer ")"
TvqGrammarExpr Length()
{
    return T(kLParen) + T(kInteger) + T(kRParen);
}

// Sybase's join lists (see JoinListGrammar.h): JOIN alone is free, and so are LEFT and RIGHT JOIN where
// the word may be the alias of the table before.
bool IsJoinWord(int32_t Kind)
{
    switch (Kind) {
    case kwINNER:
    case kwOUTER:
    case kwLEFT:
    case kwRIGHT:
    case kwFULL:
    case kwCROSS:
    case kwLOOP:
    case kwHASH:
    case kwMERGE:
    case kwREMOTE:
        return true;
    default:
        return false;
    }
}

bool IsFreeJoin(const int32_t *Kinds, int At)
{
    const int32_t before = At > 0 ? Kinds[At - 1] : -1;
    if (!IsJoinWord(before))
        return true;
    if ((before != kwLEFT && before != kwRIGHT) || At < 3)
        return false;
    // LEFT or RIGHT straight after a table's name, itself straight after JOIN, FROM or a comma: no alias
    // between them, so the word may be the table's alias.
    const int32_t name = Kinds[At - 2];
    const int32_t lead = Kinds[At - 3];
    return (name == kIdentifier || name == kBracketIdentifier || name == kQuotedIdentifier) &&
           (lead == kwJOIN || lead == kwFROM || lead == kComma);
}

void FillSybaseJoinForms(const int32_t *Kinds, int Count, std::vector<uint8_t> &Table)
{
    FillJoinForms(Kinds, Count, Table, TJoinListKinds{kwJOIN, kwON, kwSELECT, kLParen, kRParen}, IsFreeJoin,
                  [](const int32_t *Kinds, int At) { return At > 0 && Kinds[At - 1] == kwCROSS; });
}

} // namespace

SybaseGrammar::SybaseGrammar()
{
    IfExpression = G.Rule("if-expression");
    ConvertExpression = G.Rule("convert-expression");
    RowLimit = G.Rule("row-limit");
    GlobalVariable = G.Rule("global-variable");
    RowLimitValue = G.Rule("row-limit-value");
    WithClause = G.Rule("with-clause");
    CommonTableExpression = G.Rule("common-table-expression");
    ForClause = G.Rule("for-clause");
    OptionClause = G.Rule("option-clause");
    QueryHint = G.Rule("query-hint");
    TableHints = G.Rule("table-hints");
    TableHint = G.Rule("table-hint");
    JoinHint = G.Rule("join-hint");

    DefineStatement();
    DefineNames();
    DefineFromClause();

    // name: (0) identifier; (1) bracket-identifier; (2) quoted-identifier; (3) keyword-name
    G.Define(Name, Alt({T(kIdentifier), T(kBracketIdentifier), T(kQuotedIdentifier), N(KeywordName)}));
    // keyword-name: the 50 keywords that may stand as names, in this order.
    G.Define(KeywordName, AnyOf(kKeywordNames));
    // global-variable: F_CONNECTIONS ... F_VERSION, in keyword order.
    G.Define(GlobalVariable, AnyOf({kwF_CONNECTIONS,   kwF_CPU_BUSY,
                                    kwF_CURSOR_ROWS,   kwF_DATEFIRST,
                                    kwF_DBTS,          kwF_ERROR,
                                    kwF_FETCH_STATUS,  kwF_IDENTITY,
                                    kwF_IDLE,          kwF_IO_BUSY,
                                    kwF_LANGID,        kwF_LANGUAGE,
                                    kwF_LOCK_TIMEOUT,  kwF_MAX_CONNECTIONS,
                                    kwF_MAX_PRECISION, kwF_NESTLEVEL,
                                    kwF_OPTIONS,       kwF_PACK_RECEIVED,
                                    kwF_PACK_SENT,     kwF_PACKET_ERRORS,
                                    kwF_PROCID,        kwF_REMSERVER,
                                    kwF_ROWCOUNT,      kwF_SERVERNAME,
                                    kwF_SERVICENAME,   kwF_SPID,
                                    kwF_TEXTSIZE,      kwF_TIMETICKS,
                                    kwF_TOTAL_ERRORS,  kwF_TOTAL_READ,
                                    kwF_TOTAL_WRITE,   kwF_TRANCOUNT,
                                    kwF_VERSION}));
    // literal: (0) integer; (1) real; (2) NULL; (3) string-literal; (4) hex-number; (5) date-time-escape;
    // (6) global-variable; (7) CURRENT_TIMESTAMP; (8) CURRENT_USER; (9) SESSION_USER; (10) SYSTEM_USER
    G.Define(Literal, Alt({T(kInteger), T(kReal), T(kwNULL), N(StringLiteral), T(kHexNumber),
                           T(kDateTimeEscape), N(GlobalVariable), T(kwCURRENT_TIMESTAMP), T(kwCURRENT_USER),
                           T(kwSESSION_USER), T(kwSYSTEM_USER)}));
    // primary-expression: (0) "(" expression ")"; (1) literal; (2) "@@" name; (3) column-reference;
    // (4) function-call; (5) "(" subquery ")"; (6) case-expression; (7) if-expression;
    // (8) cast-expression; (9) convert-expression; (10) "?" [ integer ];
    // (11) ":" ( (0) name | (1) integer ); (12) "@" ( (0) name | (1) integer ). ((SELECT ...)) reads as
    // (0) and as (5): ties merged, the first reading built. An integer after "?" is always its number:
    // after TOP ? it could else as well start the select list. CAST before "(" is no call in a first
    // recognition: that reading died at AS beside the cast (a call CAST(x) is read again without the guard).
    G.Define(
        PrimaryExpression,
        Alt({T(kLParen) + N(Expression) + T(kRParen), N(Literal), T(kAtAt) + N(Name), N(ColumnReference),
             N(FunctionCall).If(CallFollows()).If(TvqGuard::AheadPair(1, {kwCAST}, {kLParen}, false, true)),
             (T(kLParen) + N(Subquery) + T(kRParen)).If(SecondNextIs({kwSELECT, kLParen})), N(CaseExpression),
             N(IfExpression), N(CastExpression), N(ConvertExpression),
             T(kQuestion) + Alt({Nothing().If(TvqGuard::NextNotIn({kInteger})), T(kInteger)}),
             T(kColon) + Alt({N(Name), T(kInteger)}), T(kAt) + Alt({N(Name), T(kInteger)})})
            .MergeTies());
    // Every call is written with a qualified name: the dialect has no keyword-named built-in calls.
    G.Define(BuiltinFunctionName, T(kAbsent));
    // argument-list: [ expression { "," expression } ]
    G.Define(ArgumentList, Opt(N(Expression) + Loop(T(kComma) + N(Expression))));
    // if-expression: IF search-condition THEN expression [ ELSE expression ] ENDIF
    G.Define(IfExpression, T(kwIF) + N(SearchCondition) + T(kwTHEN) + N(Expression) +
                               Opt(T(kwELSE) + N(Expression)) + T(kwENDIF));
    // convert-expression: CONVERT "(" data-type "," expression [ "," integer ] ")"
    G.Define(ConvertExpression, T(kwCONVERT) + T(kLParen) + N(DataType) + T(kComma) + N(Expression) +
                                    Opt(T(kComma) + T(kInteger)) + T(kRParen));

    // data-type: (0) domain-name; (1) predefined-type
    G.Define(DataType, Alt({N(DomainName), N(PredefinedType)}));
    // predefined-type:
    //   (0) ( (0) BIGINT | (1) INT | (2) INTEGER | (3) SMALLINT | (4) TINYINT | (5) BIT | (6) REAL | (7)
    //   MONEY
    //       | (8) SMALLMONEY | (9) DATETIME | (10) SMALLDATETIME | (11) TEXT | (12) NTEXT | (13) NATIONAL
    //       TEXT | (14) IMAGE | (15) CURSOR | (16) DOUBLE PRECISION | (17) SQL_VARIANT | (18) TABLE | (19)
    //       TIMESTAMP | (20) ROWVERSION | (21) UNIQUEIDENTIFIER | (22) XML );
    //   (1) character-type [ "(" integer ")" ];
    //   (2) ( (0) DECIMAL | (1) DEC | (2) NUMERIC ) [ "(" integer [ "," integer ] ")" ]
    G.Define(PredefinedType,
             Alt({Alt({T(kwBIGINT),
                       T(kwINT),
                       T(kwINTEGER),
                       T(kwSMALLINT),
                       T(kwTINYINT),
                       T(kwBIT),
                       T(kwREAL),
                       T(kwMONEY),
                       T(kwSMALLMONEY),
                       T(kwDATETIME),
                       T(kwSMALLDATETIME),
                       T(kwTEXT),
                       T(kwNTEXT),
                       T(kwNATIONAL) + T(kwTEXT),
                       T(kwIMAGE),
                       T(kwCURSOR),
                       T(kwDOUBLE) + T(kwPRECISION),
                       T(kwSQL_VARIANT),
                       T(kwTABLE),
                       T(kwTIMESTAMP),
                       T(kwROWVERSION),
                       T(kwUNIQUEIDENTIFIER),
                       T(kwXML)}),
                  N(CharacterType) + Opt(Length()),
                  AnyOf({kwDECIMAL, kwDEC, kwNUMERIC}) +
                      Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen))}));
    // character-type: (0) FLOAT; (1) NCHAR; (2) NVARCHAR; (3) VARCHAR;
    // (4) [ NATIONAL ] ( (0) CHAR | (1) CHARACTER ) [ VARYING ]; (5) BINARY [ VARYING ]; (6) VARBINARY
    G.Define(CharacterType, Alt({T(kwFLOAT), T(kwNCHAR), T(kwNVARCHAR), T(kwVARCHAR),
                                 Opt(T(kwNATIONAL)) + AnyOf({kwCHAR, kwCHARACTER}) + Opt(T(kwVARYING)),
                                 T(kwBINARY) + Opt(T(kwVARYING)), T(kwVARBINARY)}));
    // The dialect has no interval types.
    G.Define(IntervalQualifier, T(kAbsent));
    G.Define(NonSecondField, T(kAbsent));
    G.Define(IntervalStartField, T(kAbsent));
    G.Define(IntervalEndField, T(kAbsent));
    G.Define(IntervalSingleField, T(kAbsent));

    // select-head: SELECT ( (0) nothing | (1) ALL | (2) DISTINCT ) [ row-limit ] select-list
    G.Define(SelectHead,
             T(kwSELECT) + Alt({Nothing(), T(kwALL), T(kwDISTINCT)}) + Opt(N(RowLimit)) + N(SelectList));
    // row-limit: (0) FIRST; (1) TOP row-limit-value [ START AT row-limit-value ]
    G.Define(RowLimit,
             Alt({T(kwFIRST), T(kwTOP) + N(RowLimitValue) + Opt(T(kwSTART) + T(kwAT) + N(RowLimitValue))}));
    // row-limit-value: a primary-expression that is a number, a variable, a parameter or bracketed, as
    // the servers read it. An expression there could end before any "+", "-" or "(" of the select list,
    // which may be empty, so where it ended would hang on what the rest of the text allows.
    G.Define(
        RowLimitValue,
        N(PrimaryExpression).If(TvqGuard::NextIn({kInteger, kReal, kLParen, kQuestion, kColon, kAt, kAtAt})));

    // comparison-operator: (0) ( (0) "=" | (1) "<>" | (2) "!=" | (3) "<=" | (4) "!>" | (5) "<" | (6) ">="
    // | (7) "!<" | (8) ">" ); (1) "*" "="; (2) "=" "*" - the outer-join forms as two tokens, so a space
    // may stand between them.
    G.Define(ComparisonOperator, Alt({AnyOf({kEq, kNotEqual, kBangEqual, kLessEqual, kNotGreater, kLess,
                                             kGreaterEqual, kNotLess, kGreater}),
                                      (T(kStar) + T(kEq)).If(SecondNextIs({kEq})),
                                      (T(kEq) + T(kStar)).If(SecondNextIs({kStar}))}));

    GenericTokenKinds kinds;
    GENERIC_TOKEN_KINDS_FROM_SCOPE(kinds);
    kinds.kwUNKNOWN = kwUNKNOWN;
    kinds.TruthTestsWhen = FromVersion9;
    DefineDottedNames(kinds);
    // additive-expression: multiplicative-expression { ( (0) "+" | (1) "-" | (2) "&" | (3) "^" | (4) "|"
    // | (5) "||" ) multiplicative-expression }
    DefineOperatorLevels(kinds, kAdditiveOperators);
    DefineFunctionCall(kinds);
    DefineValueForms(kinds);
    DefineSubstring(kinds);
    DefineConditions(kinds);
    DefineTableReference(kinds);
    DefineJoins(kinds);
    DefineQueriesBesideSelectHead(kinds);
    FinishStarts();
}

void SybaseGrammar::DefineStatement()
{
    // select-statement: [ with-clause ] query-expression [ order-by-clause ] [ for-clause ]
    // [ option-clause ] [ ";" ]
    G.Define(SelectStatement, Opt(N(WithClause)) + N(QueryExpression) + Opt(N(OrderByClause)) +
                                  Opt(N(ForClause)) + Opt(N(OptionClause)) + Opt(T(kSemicolon)));
    // query-expression: query-primary { ( (0) UNION [ ALL ] | (1) EXCEPT | (2) INTERSECT ) query-primary }
    G.Define(QueryExpression, N(QueryPrimary) + Loop(Alt({T(kwUNION) + Opt(T(kwALL)),
                                                          T(kwEXCEPT).If(TvqGuard::Only(FromVersion9)),
                                                          T(kwINTERSECT).If(TvqGuard::Only(FromVersion9))}) +
                                                     N(QueryPrimary)));
    // with-clause: WITH common-table-expression { "," common-table-expression }
    G.Define(WithClause, T(kwWITH) + N(CommonTableExpression) + Loop(T(kComma) + N(CommonTableExpression)));
    // common-table-expression: name AS "(" subquery ")"
    G.Define(CommonTableExpression, N(Name) + T(kwAS) + T(kLParen) + N(Subquery) + T(kRParen));
    // for-clause: FOR ( (0) BROWSE | (1) XML ( (0) RAW | (1) AUTO | (2) EXPLICIT ) [ "," XMLDATA ]
    // [ "," ELEMENTS ] [ "," BINARY BASE64 ] )
    G.Define(ForClause,
             T(kwFOR) + Alt({T(kwBROWSE), T(kwXML) + AnyOf({kwRAW, kwAUTO, kwEXPLICIT}) +
                                              Opt(T(kComma) + T(kwXMLDATA)) + Opt(T(kComma) + T(kwELEMENTS)) +
                                              Opt(T(kComma) + T(kwBINARY) + T(kwBASE64))}));
    // option-clause: OPTION "(" query-hint { "," query-hint } ")"
    G.Define(OptionClause,
             T(kwOPTION) + T(kLParen) + N(QueryHint) + Loop(T(kComma) + N(QueryHint)) + T(kRParen));
    // query-hint: (0) HASH ( (0) GROUP | (1) UNION | (2) JOIN ); (1) ORDER GROUP; (2) CONCAT UNION;
    // (3) MERGE ( (0) UNION | (1) JOIN ); (4) LOOP JOIN; (5) FAST integer; (6) FORCE ORDER;
    // (7) MAXDOP integer; (8) ROBUST PLAN; (9) KEEP PLAN; (10) KEEPFIXED PLAN; (11) EXPAND VIEWS
    G.Define(QueryHint, Alt({T(kwHASH) + AnyOf({kwGROUP, kwUNION, kwJOIN}), T(kwORDER) + T(kwGROUP),
                             T(kwCONCAT) + T(kwUNION), T(kwMERGE) + AnyOf({kwUNION, kwJOIN}),
                             T(kwLOOP) + T(kwJOIN), T(kwFAST) + T(kInteger), T(kwFORCE) + T(kwORDER),
                             T(kwMAXDOP) + T(kInteger), T(kwROBUST) + T(kwPLAN), T(kwKEEP) + T(kwPLAN),
                             T(kwKEEPFIXED) + T(kwPLAN), T(kwEXPAND) + T(kwVIEWS)}));
}

void SybaseGrammar::DefineNames()
{
    // The parts of a dotted name before its last one may be empty (db..t): a part is
    // ( (0) name | (1) nothing, only before its dot ), a name in such a part always followed by its dot.
    const TvqGrammarExpr part =
        Alt({N(Name).If(SecondNextIs({kDot})), Nothing().If(TvqGuard::NextIn({kDot}))});
    const TvqGrammarExpr dot = T(kDot);
    // A name is read by its first token: (0) a name, whose levels are nested as written; (1) the dot
    // after an empty first part, the other parts then read left to right.
    // Where the first part is a name, a name of k dots or more has a dot after that part and at least
    // k + 2 tokens (its first and last parts are names), so a level is taken only where its first
    // tokens can be the name's: a name of two parts does not try the deeper levels.
    TvqTokenKindSet notInName;
    for (int32_t k = 0; k <= kMaxKind; ++k)
        if (k != kDot && k != kIdentifier && k != kBracketIdentifier && k != kQuotedIdentifier &&
            k != kwIDENTITYCOL && k != kwROWGUIDCOL &&
            std::find(kKeywordNames.begin(), kKeywordNames.end(), k) == kKeywordNames.end())
            notInName.Insert(k);
    // Where the name's parts are plain (no empty one), a level of k dots is taken only where the name
    // has k dots: a deeper reading died after the name, which the reading of its own depth reads whole
    // (a qualified table before its alias no longer reads its name at two depths).
    TvqTokenKindSet parts = NameKinds();
    parts.Insert(kwIDENTITYCOL);
    parts.Insert(kwROWGUIDCOL);
    auto level = [&](const TvqGrammarExpr &Body, int Dots) {
        return Opt(Body.If(AheadIs(2, {kDot}, kMaxKind))
                       .If(TvqGuard::AheadNotIn(Dots + 2, notInName))
                       .If(TvqGuard::PlainListAtLeast(Dots, kDot, parts)));
    };
    const TvqGrammarExpr laterPart = part + dot;
    // object-name: [ [ [ part "." ] part "." ] part "." ] name, as
    // (0) [ [ [ part "." ] part "." ] part "." ] name; (1) "." [ part "." [ part "." ] ] name
    G.Define(ObjectName, Alt({level(level(level(part + dot, 3) + part + dot, 2) + part + dot, 1) + N(Name),
                              dot + Opt(laterPart + Opt(laterPart)) + N(Name)}));
    // column-reference: [ [ [ [ part "." ] part "." ] part "." ] name "." ]
    // ( (0) name | (1) IDENTITYCOL | (2) ROWGUIDCOL ), the table part, when there, a name; as object-name
    // (0) [ [ [ [ part "." ] part "." ] part "." ] name "." ] column;
    // (1) "." [ part "." [ part "." ] ] name "." column
    // Its outermost level asks for the dot alone: the call beside the column (the primary's) reads a
    // name and its dot as far where no part follows the dot, so no error position moves, and the third
    // token of each qualified column is no longer tested. It is skipped only where neither a dot nor "("
    // follows a first part that is a name: a column of that name alone dies at either (they follow a
    // column only where a TOP value ends, never a column), which the level reads too, or the call (the
    // cast, for CAST). IDENTITYCOL and ROWGUIDCOL, which neither reads, keep the skip. So the two kinds
    // tell the column from a call by a name alone, and a qualified column from its first part even where
    // what may follow the column is not known (a condition read once for several readings).
    const TvqGrammarExpr column = Alt({N(Name), T(kwIDENTITYCOL), T(kwROWGUIDCOL)});
    const TvqGrammarExpr table = N(Name).If(SecondNextIs({kDot})) + dot;
    G.Define(ColumnReference,
             Alt({Opt((level(level(level(part + dot, 4) + part + dot, 3) + part + dot, 2) + table)
                          .If(AheadIs(2, {kDot}, kMaxKind)))
                          .ElseIf(TvqGuard::AheadPair(1, NameKinds(), {kDot, kLParen}, false, false)) +
                      column,
                  dot + Opt(laterPart + Opt(laterPart)) + table + column}));
}

void SybaseGrammar::DefineFromClause()
{
    // table-reference: (0) "(" ( (0) table-reference-list ")" | (1) subquery ")" [ correlation ] );
    // (1) object-name "(" argument-list ")" [ correlation ]; (2) object-name [ correlation ] [ table-hints ];
    // (3) "@@" object-name "(" argument-list ")" [ correlation ]. The inner choice merges ties:
    // ((SELECT ...)) is a group holding a derived table and a derived table of a bracketed query.
    G.Define(
        TableReference,
        Alt({T(kLParen) +
                 Alt({N(TableReferenceList) + T(kRParen), N(Subquery) + T(kRParen) + Opt(N(Correlation))})
                     .MergeTies(),
             (N(ObjectName) + T(kLParen) + N(ArgumentList) + T(kRParen) + Opt(N(Correlation)))
                 .If(SecondNextIs({kLParen, kDot}))
                 .If(ArgumentsFollow())
                 .If(ArgumentsFollowEmptyPart()),
             N(ObjectName) + Opt(N(Correlation)) + Opt(N(TableHints)),
             T(kAtAt) + N(ObjectName) + T(kLParen) + N(ArgumentList) + T(kRParen) + Opt(N(Correlation))}));
    // table-hints: [ WITH ] "(" table-hint { "," table-hint } ")"
    G.Define(TableHints,
             Opt(T(kwWITH)) + T(kLParen) + N(TableHint) + Loop(T(kComma) + N(TableHint)) + T(kRParen));
    // table-hint: (0) nothing; (1) FASTFIRSTROW ... (14) XLOCK
    G.Define(TableHint,
             Alt({Nothing(), AnyOf({kwFASTFIRSTROW, kwHOLDLOCK, kwNOLOCK, kwPAGLOCK, kwREADCOMMITTED,
                                    kwREADPAST, kwREADUNCOMMITTED, kwREPEATABLEREAD, kwROWLOCK,
                                    kwSERIALIZABLE, kwTABLOCK, kwTABLOCKX, kwUPDLOCK, kwXLOCK})}));
    // join-part: (0) "," table-reference; (1) JOIN table-reference; (2) CROSS JOIN table-reference;
    // (3) join-type JOIN table-reference [ join-part { join-part } ] ON search-condition
    // An ON after the joined reference decides between (1) and (3).
    // A plain JOIN reads no ON, while every ON is read by a join of form (3) with a JOIN of its own at its
    // depth: where a bracket group holds as many ON as JOIN, no JOIN of it is a plain one (the readings of
    // a word both as an alias and as a join type then go on alike up to the ON).
    // Where a join list has fewer ON than free JOINs, the ON say which JOINs open (FillSybaseJoinForms).
    G.Define(JoinPart,
             Alt({T(kComma) + N(TableReference),
                  (T(kwJOIN) + N(TableReference))
                      .If(TvqGuard::FewerInGroup(kwON, kwJOIN, kLParen, kRParen))
                      .If(TvqGuard::TokenTable(FillSybaseJoinForms, kPlainJoin)),
                  T(kwCROSS) + T(kwJOIN) + N(TableReference),
                  N(JoinType) + T(kwJOIN).If(TvqGuard::TokenTable(FillSybaseJoinForms, kNestedJoin)) +
                      N(TableReference) +
                      Opt((N(JoinPart) + Loop(N(JoinPart)))
                              .If(TvqGuard::LaterAtSameDepth(kwON, kLParen, kRParen))) +
                      T(kwON) + N(SearchCondition)}));
    // join-type: (0) ( (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ] ) [ join-hint ];
    // (1) nothing, only before JOIN
    G.Define(JoinType,
             Alt({Alt({T(kwINNER), AnyOf({kwLEFT, kwRIGHT, kwFULL}) + Opt(T(kwOUTER))}) + Opt(N(JoinHint)),
                  Nothing().If(TvqGuard::NextIn({kwJOIN}))}));
    // join-hint: (0) LOOP; (1) HASH; (2) MERGE; (3) REMOTE
    G.Define(JoinHint, AnyOf({kwLOOP, kwHASH, kwMERGE, kwREMOTE}));
}

const SybaseGrammar &SybaseSqlGrammar()
{
    static const SybaseGrammar grammar;
    return grammar;
}
