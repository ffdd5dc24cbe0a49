#include "dialects/generic/UNIVERSALGrammar.h"

#include "dialects/generic/UNIVERSALTokens.h"

using namespace universal;

namespace {

// Only paths whose token two places on is one of Kinds: a branch that begins with a one-token part.
TvqGuard SecondNextIs(std::initializer_list<int32_t> Kinds)
{
    return AheadIs(2, Kinds, kMaxKind);
}

// The keywords that name a built-in function, in decision order.
const std::initializer_list<int32_t> kBuiltinFunctionNames = {kwAVG,          kwCOUNT,
                                                              kwMAX,          kwMIN,
                                                              kwSUM,          kwPOSITION,
                                                              kwCHAR_LENGTH,  kwCHARACTER_LENGTH,
                                                              kwOCTET_LENGTH, kwBIT_LENGTH,
                                                              kwEXTRACT,      kwSUBSTRING,
                                                              kwUPPER,        kwLOWER,
                                                              kwCONVERT,      kwTRANSLATE,
                                                              kwTRIM,         kwLEFT,
                                                              kwRIGHT,        kwCURRENT_DATE,
                                                              kwCURRENT_TIME, kwCURRENT_TIMESTAMP,
                                                              kwDAY,          kwHOUR,
                                                              kwMICROSECOND,  kwMINUTE,
                                                              kwMONTH,        kwSECOND,
                                                              kwYEAR,         kwNULLIF,
                                                              kwCOALESCE};

// A call is tried only where "(" follows its dotted name (or it has more than four dots): the column
// reference reads every plain dotted name of up to four dots as far, its parts by the call's own rule, so
// no error position moves; otherwise each qualified column kept a call reading up to its last part. The
// built-in function names begin calls of their own but no column: no parts.
TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(4, kDot, kMaxKind, kBuiltinFunctionNames, {kLParen});
}

// An argument is read as a condition only where it is not a plain dotted name or a one-token literal
// followed by "," or ")": the condition reads such an argument through the same expression rule and then
// needs a predicate's tail, which neither of them begins, so it died there; the expression reading reads
// as far, and no error position moves. Each such argument of each call kept a condition reading up to it.
// The plain operands of those two guards: dotted names and one-token literals.
const TvqTokenKindSet kPlainOperands = {
    kIdentifier, kBracketedIdentifier, kQuotedIdentifier, kBackquotedIdentifier, kInteger, kReal, kHexInteger,
    kString};

TvqGuard ConditionMayFollow()
{
    TvqTokenKindSet ends;
    for (int32_t k = 0; k <= kMaxKind; ++k)
        if (k != kRParen && k != kComma && k != kDot)
            ends.Insert(k);
    return TvqGuard::PlainListEndsIn(4, kDot, kPlainOperands, ends);
}

// And an argument is read as an expression only where such an operand is followed by what may go on in
// one: ",", ")", a call's "(" or an operator. Elsewhere (a comparison's operator, IS, LIKE ...) the
// expression died there, and the condition reads as far: IIF(a.v > 0, ...) no longer reads its first
// argument both ways up to the ">".
TvqGuard ExpressionMayFollow()
{
    return TvqGuard::PlainListEndsIn(
        4, kDot, kPlainOperands, {kComma, kRParen, kLParen, kStar, kSlash, kPercent, kPlus, kMinus, kConcat});
}

} // namespace

UNIVERSALGrammar::UNIVERSALGrammar()
{
    // name: (0) identifier; (1) bracketed-identifier; (2) quoted-identifier; (3) backquoted-identifier;
    // (4) keyword-name
    G.Define(Name, Alt({T(kIdentifier), T(kBracketedIdentifier), T(kQuotedIdentifier),
                        T(kBackquotedIdentifier), N(KeywordName)}));
    // keyword-name: (0) TRUE; (1) FALSE
    G.Define(KeywordName, AnyOf({kwTRUE, kwFALSE}));
    // literal: (0) integer; (1) real; (2) NULL; (3) string-literal; (4) hex-integer; (5) odbc-literal;
    // (6) CURRENT_DATE; (7) CURRENT_TIME; (8) CURRENT_TIMESTAMP; (9) CURRENT_USER; (10) SESSION_USER;
    // (11) SYSTEM_USER
    G.Define(Literal, Alt({T(kInteger), T(kReal), T(kwNULL), N(StringLiteral), T(kHexInteger),
                           T(kOdbcLiteral), T(kwCURRENT_DATE), T(kwCURRENT_TIME), T(kwCURRENT_TIMESTAMP),
                           T(kwCURRENT_USER), T(kwSESSION_USER), T(kwSYSTEM_USER)}));

    // primary-expression: (0) "(" expression ")"; (1) literal; (2) column-reference; (3) function-call;
    // (4) substring-expression; (5) "(" subquery ")"; (6) case-expression; (7) cast-expression;
    // (8) "?" [ integer ]; (9) ":" ( (0) name | (1) integer ); (10) "@" ( (0) name | (1) integer )
    // ((SELECT ...)) reads both as brackets around a scalar sub-query and as a sub-query of a bracketed
    // query, a keyword name as a name and as its own alternative: ties merged, the first reading built.
    G.Define(PrimaryExpression,
             Alt({T(kLParen) + N(Expression) + T(kRParen), N(Literal), N(ColumnReference),
                  N(FunctionCall).If(CallFollows()), N(SubstringExpression),
                  (T(kLParen) + N(Subquery) + T(kRParen)).If(SecondNextIs({kwSELECT, kLParen})),
                  N(CaseExpression), N(CastExpression), T(kQuestion) + Opt(T(kInteger)),
                  T(kColon) + Alt({N(Name), T(kInteger)}), T(kAt) + Alt({N(Name), T(kInteger)})})
                 .MergeTies());
    // builtin-function-name: the 31 keywords that name a function, in decision order.
    G.Define(BuiltinFunctionName, AnyOf(kBuiltinFunctionNames));
    // argument-list: [ ( (0) expression | (1) search-condition ) { "," expression } ]
    G.Define(ArgumentList,
             Opt(Alt({N(Expression).If(ExpressionMayFollow()), N(SearchCondition).If(ConditionMayFollow())}) +
                 Loop(T(kComma) + N(Expression))));

    GenericTokenKinds kinds;
    GENERIC_TOKEN_KINDS_FROM_SCOPE(kinds);
    DefineSharedProductions(kinds);
    FinishStarts();
}

const UNIVERSALGrammar &UniversalGrammar()
{
    static const UNIVERSALGrammar grammar;
    return grammar;
}
