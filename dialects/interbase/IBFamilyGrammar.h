// What the InterBase and Firebird grammars share: the rules both write alike, declared once under the
// same names, and the productions they define alike, written once over a dialect's token kinds (a
// struct that brings the dialect's TokenKind enumerators into scope). Each dialect defines the rest:
// the statement shapes, the select clause, FROM sources, predicates, primaries, constants, data types
// and the PLAN clause, where the two differ.
#pragma once

#include "dialects/generic/GenericGrammar.h"
#include "sqlcore/parser/vqGrammar.h"

struct IBFamilyGrammar
{
    TvqGrammar G;

    TvqRule SelectStatement, SubSelectStatement, ExpressionAlias, UnionChain, SubQuerySelectExpression,
        SelectClause, SelectItems, SelectItem, FromClause, FromList, FromSource, JoinPart, ObjectAlias,
        GroupByList, OrderByClause, OrderByItem, RowsClause, ForUpdateClause, ObjectColumn, DatabaseObject,
        Identifier, KeywordIdentifier, StringLiteral;
    TvqRule ExpressionOr, ExpressionAnd, ExpressionNot, Predicate, PredicateTail, ComparisonOperator,
        CompWithSubQuery, ExpressionsList, Expression, ExpressionAdditive, ExpressionMultiplicative,
        ExpressionUnary, Primary, Constant, FunctionCall, QualifiedName, ExpressionsListOpt, CaseFunction,
        Cast, Extract, ExtractPart, ExtractDateTimePart, ExtractTimeZonePart, ExtractDatePart, DataType,
        CharacterType, TypeUser;

protected:
    IBFamilyGrammar();
    // The productions both dialects write alike, over the kinds of K.
    template <class K> void DefineShared();
    // Marks the eight entries' start rules and finishes G.
    void FinishStarts();
};

template <class K> void IBFamilyGrammar::DefineShared()
{
    const auto ahead = [](int Places, std::initializer_list<int32_t> Kinds) {
        return AheadIs(Places, Kinds, K::kMaxKind);
    };
    // ExpressionAlias: (0) Identifier | (1) StringLiteral
    G.Define(ExpressionAlias, Alt({N(Identifier), N(StringLiteral)}));
    // UnionChain: SubQuerySelectExpression { UNION [ ALL ] SubQuerySelectExpression }
    G.Define(UnionChain, N(SubQuerySelectExpression) +
                             Loop(T(K::kwUNION) + Opt(T(K::kwALL)) + N(SubQuerySelectExpression)));
    // SelectItems: [ SelectItem { ',' SelectItem } ]
    G.Define(SelectItems, Opt(N(SelectItem) + Loop(T(K::kComma) + N(SelectItem))));
    // SelectItem: (0) '*' | (1) DatabaseObject '.*' | (2) Expression [ [ AS ] ExpressionAlias ]
    G.Define(SelectItem, Alt({T(K::kStar), (N(DatabaseObject) + T(K::kDotStar)).If(ahead(2, {K::kDotStar})),
                              N(Expression) + Opt(Opt(T(K::kwAS)) + N(ExpressionAlias))}));
    // FromClause: FROM [ FromList ]
    G.Define(FromClause, T(K::kwFROM) + Opt(N(FromList)));
    // FromList: FromSource { JoinPart }
    G.Define(FromList, N(FromSource) + Loop(N(JoinPart)));
    // JoinPart: (0) ',' FromSource
    //         | (1) [ (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ] ] JOIN FromSource
    //           [ JoinPart { JoinPart } ] ON ExpressionOr
    G.Define(JoinPart,
             Alt({T(K::kComma) + N(FromSource),
                  Opt(Alt({T(K::kwINNER), AnyOf({K::kwLEFT, K::kwRIGHT, K::kwFULL}) + Opt(T(K::kwOUTER))})) +
                      T(K::kwJOIN) + N(FromSource) +
                      Opt((N(JoinPart) + Loop(N(JoinPart)))
                              .If(TvqGuard::LaterAtSameDepth(K::kwON, K::kLParen, K::kRParen))) +
                      T(K::kwON) + N(ExpressionOr)}));
    // ObjectAlias: [ AS ] Identifier
    G.Define(ObjectAlias, Opt(T(K::kwAS)) + N(Identifier));
    // GroupByList: GROUP BY Expression { ',' Expression }
    G.Define(GroupByList, T(K::kwGROUP) + T(K::kwBY) + N(Expression) + Loop(T(K::kComma) + N(Expression)));
    // OrderByClause: ORDER BY OrderByItem { ',' OrderByItem }
    G.Define(OrderByClause,
             T(K::kwORDER) + T(K::kwBY) + N(OrderByItem) + Loop(T(K::kComma) + N(OrderByItem)));
    // ForUpdateClause: FOR UPDATE [ OF ObjectColumn { ',' ObjectColumn } ]
    G.Define(ForUpdateClause, T(K::kwFOR) + T(K::kwUPDATE) +
                                  Opt(T(K::kwOF) + N(ObjectColumn) + Loop(T(K::kComma) + N(ObjectColumn))));
    // ObjectColumn: [ Identifier '.' ] Identifier; the qualifier is taken where its dot stands, and skipping
    // needs no guard: both ways begin with an Identifier, so the recogniser tells them apart by the two
    // tokens (a skip before a dot ends the name, and no dot may follow one).
    G.Define(ObjectColumn,
             Opt((N(Identifier) + T(K::kDot)).If(AheadIs(2, {K::kDot}, K::kMaxKind))) + N(Identifier));
    // DatabaseObject: Identifier
    G.Define(DatabaseObject, N(Identifier));
    // Identifier: (0) Identifier | (1) QuotedIdentifier | (2) KeywordIdentifier
    G.Define(Identifier, Alt({T(K::kIdentifier), T(K::kQuotedIdentifier), N(KeywordIdentifier)}));

    G.Define(ExpressionOr, N(ExpressionAnd) + Loop(T(K::kwOR) + N(ExpressionAnd)));
    G.Define(ExpressionAnd, N(ExpressionNot) + Loop(T(K::kwAND) + N(ExpressionNot)));
    // ExpressionNot: (0) NOT ExpressionNot, unless LIKE, BETWEEN or IN follows the NOT | (1) Predicate
    G.Define(ExpressionNot, Alt({(T(K::kwNOT) + N(ExpressionNot))
                                     .If(TvqGuard::SecondNextNotIn({K::kwLIKE, K::kwBETWEEN, K::kwIN})),
                                 N(Predicate)}));
    // Predicate: (0) '(' ExpressionOr ')' | (1) Expression PredicateTail
    //          | (2) PredicateTail, only in criterion mode
    //          | (3) EXISTS '(' SubSelectStatement ')' | (4) SINGULAR '(' SubSelectStatement ')'
    // A tail that opens with NOT goes on with one of the words below: the two kinds drop it before any
    // other (NOT EXISTS ...) first, which the mode's test, asked of each path, would leave to run.
    TvqTokenKindSet afterNot({K::kwLIKE, K::kwBETWEEN, K::kwIN, K::kwCONTAINING, K::kwSTARTING});
    if constexpr (requires { K::kwSIMILAR; })
        afterNot.Insert(K::kwSIMILAR);
    G.Define(Predicate,
             Alt({T(K::kLParen) + N(ExpressionOr) + T(K::kRParen), N(Expression) + N(PredicateTail),
                  N(PredicateTail)
                      .If(TvqGuard::AheadPair(1, TvqTokenKindSet({K::kwNOT}), afterNot, true, false))
                      .If(TvqGuard::InCriterionMode()),
                  T(K::kwEXISTS) + T(K::kLParen) + N(SubSelectStatement) + T(K::kRParen),
                  T(K::kwSINGULAR) + T(K::kLParen) + N(SubSelectStatement) + T(K::kRParen)}));
    // ComparisonOperator: '=' | '<' | '>' | '<=' | '>=' | '!<' | '!>' | '<>' | '!='
    G.Define(ComparisonOperator, AnyOf({K::kEq, K::kLess, K::kGreater, K::kLessEqual, K::kGreaterEqual,
                                        K::kNotLess, K::kNotGreater, K::kNotEqual, K::kBangEqual}));
    // CompWithSubQuery: ( (0) ALL | (1) SOME | (2) ANY ) '(' SubSelectStatement ')'
    G.Define(CompWithSubQuery,
             AnyOf({K::kwALL, K::kwSOME, K::kwANY}) + T(K::kLParen) + N(SubSelectStatement) + T(K::kRParen));
    G.Define(ExpressionsList, N(Expression) + Loop(T(K::kComma) + N(Expression)));
    G.Define(Expression, N(ExpressionAdditive));
    G.Define(ExpressionAdditive, N(ExpressionMultiplicative) + Loop(AnyOf({K::kPlus, K::kMinus, K::kConcat}) +
                                                                    N(ExpressionMultiplicative)));
    G.Define(ExpressionMultiplicative,
             N(ExpressionUnary) + Loop(AnyOf({K::kStar, K::kSlash}) + N(ExpressionUnary)));
    // ExpressionUnary: (0) ( '-' | '+' | '~' ) ExpressionUnary | (1) Primary
    G.Define(ExpressionUnary,
             Alt({AnyOf({K::kMinus, K::kPlus, K::kTilde}) + N(ExpressionUnary), N(Primary)}));
    // QualifiedName: { Identifier '.' } Identifier
    G.Define(QualifiedName, Loop((N(Identifier) + T(K::kDot)).If(ahead(2, {K::kDot}))) + N(Identifier));
    // ExpressionsListOpt: [ Expression { ',' Expression } ]
    G.Define(ExpressionsListOpt, Opt(N(Expression) + Loop(T(K::kComma) + N(Expression))));
    // CaseFunction: CASE ( (0) Expression WHEN Expression THEN Expression { WHEN Expression THEN Expression }
    //   | (1) WHEN ExpressionOr THEN Expression { WHEN ExpressionOr THEN Expression } )
    //   [ ELSE Expression ] END
    G.Define(CaseFunction,
             T(K::kwCASE) +
                 Alt({N(Expression) + T(K::kwWHEN) + N(Expression) + T(K::kwTHEN) + N(Expression) +
                          Loop(T(K::kwWHEN) + N(Expression) + T(K::kwTHEN) + N(Expression)),
                      T(K::kwWHEN) + N(ExpressionOr) + T(K::kwTHEN) + N(Expression) +
                          Loop(T(K::kwWHEN) + N(ExpressionOr) + T(K::kwTHEN) + N(Expression))}) +
                 Opt(T(K::kwELSE) + N(Expression)) + T(K::kwEND));
    // Cast: CAST '(' Expression AS DataType ')'
    G.Define(Cast, T(K::kwCAST) + T(K::kLParen) + N(Expression) + T(K::kwAS) + N(DataType) + T(K::kRParen));
    // Extract: EXTRACT '(' ExtractPart FROM Expression ')'
    G.Define(Extract,
             T(K::kwEXTRACT) + T(K::kLParen) + N(ExtractPart) + T(K::kwFROM) + N(Expression) + T(K::kRParen));
    // ExtractPart: (0) ExtractDateTimePart | (1) ExtractTimeZonePart | (2) WEEKDAY | (3) YEARDAY
    G.Define(ExtractPart,
             Alt({N(ExtractDateTimePart), N(ExtractTimeZonePart), T(K::kwWEEKDAY), T(K::kwYEARDAY)}));
    // ExtractDateTimePart: (0) ExtractDatePart | (1) SECOND | (2) MILLISECOND
    G.Define(ExtractDateTimePart, Alt({N(ExtractDatePart), T(K::kwSECOND), T(K::kwMILLISECOND)}));
    // ExtractTimeZonePart: (0) TIMEZONE_HOUR | (1) TIMEZONE_MINUTE
    G.Define(ExtractTimeZonePart, AnyOf({K::kwTIMEZONE_HOUR, K::kwTIMEZONE_MINUTE}));
    G.Define(TypeUser, N(QualifiedName));
    // CharacterType: (0) NCHAR [ VARYING ] | (1) VARCHAR
    //              | (2) [ NATIONAL ] ( (0) CHAR | (1) CHARACTER ) [ VARYING ]
    G.Define(CharacterType,
             Alt({T(K::kwNCHAR) + Opt(T(K::kwVARYING)), T(K::kwVARCHAR),
                  Opt(T(K::kwNATIONAL)) + AnyOf({K::kwCHAR, K::kwCHARACTER}) + Opt(T(K::kwVARYING))}));
}
