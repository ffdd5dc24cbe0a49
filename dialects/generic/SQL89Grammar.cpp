#include "dialects/generic/SQL89Grammar.h"

#include "dialects/generic/SQL89Tokens.h"

#include <vector>

using namespace sql89;

namespace {

// The shared productions' keywords that SQL-89 lacks; only the productions it does not take use them.
constexpr int32_t kwBIT = kNoToken, kwCROSS = kNoToken, kwDATE = kNoToken, kwDAY = kNoToken, kwFOR = kNoToken,
                  kwFULL = kNoToken, kwHOUR = kNoToken, kwINNER = kNoToken, kwINTERVAL = kNoToken,
                  kwJOIN = kNoToken, kwLEFT = kNoToken, kwMINUTE = kNoToken, kwMONTH = kNoToken,
                  kwNATIONAL = kNoToken, kwNCHAR = kNoToken, kwON = kNoToken, kwOUTER = kNoToken,
                  kwRIGHT = kNoToken, kwSECOND = kNoToken, kwSUBSTRING = kNoToken, kwTIME = kNoToken,
                  kwTIMESTAMP = kNoToken, kwTO = kNoToken, kwVARCHAR = kNoToken, kwVARYING = kNoToken,
                  kwWITH = kNoToken, kwYEAR = kNoToken, kwZONE = kNoToken;

// A call by a dotted name is tried only where "(" follows the name (or it has more than four dots): the
// column reference reads every plain dotted name of up to four dots as far, its parts by the call's own rule,
// so no error position moves; otherwise each qualified column kept a call reading up to its last part.
TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(4, kDot, kMaxKind, {}, {kLParen});
}

// Only paths whose token two places on is one of Kinds: a branch that begins with a one-token part.
TvqGuard SecondNextIs(std::initializer_list<int32_t> Kinds)
{
    return AheadIs(2, Kinds, kMaxKind);
}

// keyword-name: (0) AVG; (1) MAX; (2) MIN; (3) SUM; (4) COUNT; (5) ADA ... (54) UNNAMED, the descriptor
// words in kind order; (55) TRUE; (56) FALSE
TvqGrammarExpr KeywordNames()
{
    std::vector<TvqGrammarExpr> names{T(kwAVG), T(kwMAX), T(kwMIN), T(kwSUM), T(kwCOUNT)};
    for (int32_t k = kFirstDescriptor; k <= kLastDescriptor; ++k)
        names.push_back(T(k));
    names.push_back(T(kwTRUE));
    names.push_back(T(kwFALSE));
    return Alt(names);
}

} // namespace

SQL89Grammar::SQL89Grammar()
{
    // name: (0) identifier; (1) quoted-identifier; (2) keyword-name
    G.Define(Name, Alt({T(kIdentifier), T(kQuotedIdentifier), N(KeywordName)}));
    G.Define(KeywordName, KeywordNames());
    // literal: (0) integer; (1) real; (2) NULL; (3) string-literal; (4) hex-integer; (5) odbc-literal;
    // (6) CURRENT_TIMESTAMP; (7) CURRENT_USER; (8) SESSION_USER; (9) SYSTEM_USER
    G.Define(Literal,
             Alt({T(kInteger), T(kReal), T(kwNULL), N(StringLiteral), T(kHexInteger), T(kOdbcLiteral),
                  T(kwCURRENT_TIMESTAMP), T(kwCURRENT_USER), T(kwSESSION_USER), T(kwSYSTEM_USER)}));
    // data-type: (0) domain-name; (1) predefined-type
    G.Define(DataType, Alt({N(DomainName), N(PredefinedType)}));
    // predefined-type: (0) ( (0) INT | (1) INTEGER | (2) SMALLINT | (3) REAL | (4) DOUBLE PRECISION );
    // (1) character-type [ "(" integer ")" ];
    // (2) ( (0) DECIMAL | (1) DEC | (2) NUMERIC ) [ "(" integer [ "," integer ] ")" ]
    G.Define(PredefinedType,
             Alt({Alt({T(kwINT), T(kwINTEGER), T(kwSMALLINT), T(kwREAL), T(kwDOUBLE) + T(kwPRECISION)}),
                  N(CharacterType) + Opt(T(kLParen) + T(kInteger) + T(kRParen)),
                  AnyOf({kwDECIMAL, kwDEC, kwNUMERIC}) +
                      Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen))}));
    // character-type: (0) ( (0) CHAR | (1) CHARACTER ); (1) FLOAT
    G.Define(CharacterType, Alt({AnyOf({kwCHAR, kwCHARACTER}), T(kwFLOAT)}));

    // primary-expression: (0) "(" expression ")"; (1) literal; (2) column-reference; (3) function-call;
    // (4) "(" subquery ")"; (5) case-expression; (6) cast-expression; (7) "?" [ integer ];
    // (8) ":" ( (0) name | (1) integer )
    // ((SELECT ...)) reads both as brackets around a scalar sub-query and as a sub-query of a bracketed
    // query, a keyword name as a name and as its own alternative: ties merged, the first reading built.
    G.Define(
        PrimaryExpression,
        Alt({T(kLParen) + N(Expression) + T(kRParen), N(Literal), N(ColumnReference),
             N(FunctionCall).If(CallFollows()),
             (T(kLParen) + N(Subquery) + T(kRParen)).If(SecondNextIs({kwSELECT, kLParen})), N(CaseExpression),
             N(CastExpression), T(kQuestion) + Opt(T(kInteger)), T(kColon) + Alt({N(Name), T(kInteger)})})
            .MergeTies());
    // function-call: qualified-name "(" ( (0) "*" | (1) [ ( (0) ALL | (1) DISTINCT ) ] argument-list ) ")"
    G.Define(FunctionCall, N(QualifiedName) + T(kLParen) +
                               Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) + N(ArgumentList)}) +
                               T(kRParen));
    // argument-list: [ expression { "," expression } ]
    G.Define(ArgumentList, Opt(N(Expression) + Loop(T(kComma) + N(Expression))));
    // table-reference-list: table-reference { "," table-reference }
    G.Define(TableReferenceList, N(TableReference) + Loop(T(kComma) + N(TableReference)));

    // SQL-89 has no interval types, no built-in function names, no SUBSTRING form and no joins: those
    // productions of the shared rule set match no token.
    for (TvqRule r : {IntervalQualifier, NonSecondField, IntervalStartField, IntervalEndField,
                      IntervalSingleField, BuiltinFunctionName, SubstringExpression, JoinPart, JoinType})
        G.Define(r, T(kNoToken));

    GenericTokenKinds kinds;
    GENERIC_TOKEN_KINDS_FROM_SCOPE(kinds);
    DefineDottedNames(kinds);
    DefineOperatorLevels(kinds);
    DefineValueForms(kinds);
    DefineConditions(kinds);
    DefineTableReference(kinds);
    DefineQueries(kinds);
    FinishStarts();
}

const SQL89Grammar &Sql89Grammar()
{
    static const SQL89Grammar grammar;
    return grammar;
}
