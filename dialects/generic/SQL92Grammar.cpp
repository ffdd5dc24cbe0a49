#include "dialects/generic/SQL92Grammar.h"

#include "dialects/generic/SQL92Tokens.h"

using namespace sql92;

namespace {

// Only paths whose token two places on is one of Kinds: a branch that begins with a one-token part.
TvqGuard SecondNextIs(std::initializer_list<int32_t> Kinds)
{
    return AheadIs(2, Kinds, kMaxKind);
}

// The keywords that name a built-in function, in decision order.
const std::initializer_list<int32_t> kBuiltinFunctionNames = {
    kwPOSITION,     kwCHAR_LENGTH,  kwCHARACTER_LENGTH,  kwOCTET_LENGTH,
    kwBIT_LENGTH,   kwEXTRACT,      kwSUBSTRING,         kwUPPER,
    kwLOWER,        kwCONVERT,      kwTRANSLATE,         kwTRIM,
    kwCURRENT_DATE, kwCURRENT_TIME, kwCURRENT_TIMESTAMP, kwNULLIF,
    kwCOALESCE};

// A call is tried only where "(" follows its dotted name (or it has more than four dots): the column
// reference reads every plain dotted name of up to four dots as far, its parts by the call's own rule, so
// no error position moves; otherwise each qualified column kept a call reading up to its last part. The
// built-in function names begin calls of their own but no column: no parts.
TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(4, kDot, kMaxKind, kBuiltinFunctionNames, {kLParen});
}

} // namespace

SQL92Grammar::SQL92Grammar()
{
    ExtractExpression = G.Rule("extract-expression");
    ExtractCall = G.Rule("extract-call");
    ExtractField = G.Rule("extract-field");
    DatetimeField = G.Rule("datetime-field");
    TimeZoneField = G.Rule("time-zone-field");

    // name: (0) identifier; (1) quoted-identifier; (2) keyword-name
    G.Define(Name, Alt({T(kIdentifier), T(kQuotedIdentifier), N(KeywordName)}));
    // keyword-name: (0) AVG; (1) MAX; (2) MIN; (3) SUM; (4) COUNT; (5) TRUE; (6) FALSE
    G.Define(KeywordName, AnyOf({kwAVG, kwMAX, kwMIN, kwSUM, kwCOUNT, kwTRUE, kwFALSE}));
    // literal: (0) integer; (1) real; (2) NULL; (3) string-literal; (4) DATE string-literal;
    // (5) TIME string-literal; (6) TIMESTAMP string-literal; (7) hex-integer; (8) odbc-literal;
    // (9) CURRENT_DATE; (10) CURRENT_TIME; (11) CURRENT_TIMESTAMP; (12) CURRENT_USER; (13) SESSION_USER;
    // (14) SYSTEM_USER
    G.Define(Literal, Alt({T(kInteger), T(kReal), T(kwNULL), N(StringLiteral), T(kwDATE) + N(StringLiteral),
                           T(kwTIME) + N(StringLiteral), T(kwTIMESTAMP) + N(StringLiteral), T(kHexInteger),
                           T(kOdbcLiteral), T(kwCURRENT_DATE), T(kwCURRENT_TIME), T(kwCURRENT_TIMESTAMP),
                           T(kwCURRENT_USER), T(kwSESSION_USER), T(kwSYSTEM_USER)}));
    // datetime-field: (0) non-second-field; (1) SECOND
    G.Define(DatetimeField, Alt({N(NonSecondField), T(kwSECOND)}));
    // time-zone-field: (0) TIMEZONE_HOUR; (1) TIMEZONE_MINUTE
    G.Define(TimeZoneField, AnyOf({kwTIMEZONE_HOUR, kwTIMEZONE_MINUTE}));
    // extract-field: (0) datetime-field; (1) time-zone-field
    G.Define(ExtractField, Alt({N(DatetimeField), N(TimeZoneField)}));

    // primary-expression: (0) "(" expression ")"; (1) literal; (2) column-reference; (3) function-call;
    // (4) "(" subquery ")"; (5) case-expression; (6) cast-expression; (7) extract-expression;
    // (8) substring-expression; (9) "?" [ integer ]; (10) ":" ( (0) name | (1) integer )
    // ((SELECT ...)) reads both as brackets around a scalar sub-query and as a sub-query of a bracketed
    // query, a keyword name as a name and as its own alternative: ties merged, the first reading built.
    G.Define(PrimaryExpression,
             Alt({T(kLParen) + N(Expression) + T(kRParen), N(Literal), N(ColumnReference),
                  N(FunctionCall).If(CallFollows()),
                  (T(kLParen) + N(Subquery) + T(kRParen)).If(SecondNextIs({kwSELECT, kLParen})),
                  N(CaseExpression), N(CastExpression), N(ExtractExpression), N(SubstringExpression),
                  T(kQuestion) + Opt(T(kInteger)), T(kColon) + Alt({N(Name), T(kInteger)})})
                 .MergeTies());
    // builtin-function-name: (0) POSITION; (1) CHAR_LENGTH; (2) CHARACTER_LENGTH; (3) OCTET_LENGTH;
    // (4) BIT_LENGTH; (5) EXTRACT; (6) SUBSTRING; (7) UPPER; (8) LOWER; (9) CONVERT; (10) TRANSLATE;
    // (11) TRIM; (12) CURRENT_DATE; (13) CURRENT_TIME; (14) CURRENT_TIMESTAMP; (15) NULLIF; (16) COALESCE
    G.Define(BuiltinFunctionName, AnyOf(kBuiltinFunctionNames));
    // argument-list: [ expression { "," expression } ]
    G.Define(ArgumentList, Opt(N(Expression) + Loop(T(kComma) + N(Expression))));
    G.Define(ExtractExpression, N(ExtractCall));
    // extract-call: EXTRACT "(" extract-field FROM expression ")"
    G.Define(ExtractCall,
             T(kwEXTRACT) + T(kLParen) + N(ExtractField) + T(kwFROM) + N(Expression) + T(kRParen));

    GenericTokenKinds kinds;
    GENERIC_TOKEN_KINDS_FROM_SCOPE(kinds);
    DefineSharedProductions(kinds);
    FinishStarts();
}

const SQL92Grammar &Sql92Grammar()
{
    static const SQL92Grammar grammar;
    return grammar;
}
