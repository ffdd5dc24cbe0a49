#include "dialects/generic/SQL92Grammar.h"

#include "dialects/generic/SQL92Tokens.h"

using namespace sql92;

namespace {

TvqGuard AheadIs(int Ahead, std::initializer_list<int32_t> Kinds)
{
    return ::AheadIs(Ahead, Kinds, kMaxKind);
}

// As AheadIs for the token after the next one: a branch that begins with a one-token part.
TvqGuard SecondNextIs(std::initializer_list<int32_t> Kinds)
{
    return AheadIs(2, Kinds);
}

TvqGrammarExpr DottedLevel(const TvqGrammarExpr &Body, int Ahead)
{
    return ::DottedLevel(Body, Ahead, kDot, kMaxKind);
}

// "(" integer ")"
TvqGrammarExpr Length()
{
    return T(kLParen) + T(kInteger) + T(kRParen);
}

} // namespace

SQL92Grammar::SQL92Grammar()
{
    ExtractExpression = G.Rule("extract-expression");
    ExtractCall = G.Rule("extract-call");
    ExtractField = G.Rule("extract-field");
    DatetimeField = G.Rule("datetime-field");
    TimeZoneField = G.Rule("time-zone-field");

    // --- Names, literals and data types ---

    // name: (0) identifier; (1) quoted-identifier; (2) keyword-name
    G.Define(Name, Alt({T(kIdentifier), T(kQuotedIdentifier), N(KeywordName)}));
    // keyword-name: (0) AVG; (1) MAX; (2) MIN; (3) SUM; (4) COUNT; (5) TRUE; (6) FALSE
    G.Define(KeywordName, AnyOf({kwAVG, kwMAX, kwMIN, kwSUM, kwCOUNT, kwTRUE, kwFALSE}));
    G.Define(StringLiteral, T(kString));
    // object-name: [ [ [ name "." ] name "." ] name "." ] name
    // Each level is taken or skipped by the dot furthest ahead, so a name does not try every depth.
    G.Define(ObjectName, DottedLevel(DottedLevel(DottedLevel(N(Name) + T(kDot), 6) + N(Name) + T(kDot), 4) +
                                         N(Name) + T(kDot),
                                     2) +
                             N(Name));
    // column-reference: [ [ [ [ name "." ] name "." ] name "." ] name "." ] name
    G.Define(ColumnReference,
             DottedLevel(DottedLevel(DottedLevel(DottedLevel(N(Name) + T(kDot), 8) + N(Name) + T(kDot), 6) +
                                         N(Name) + T(kDot),
                                     4) +
                             N(Name) + T(kDot),
                         2) +
                 N(Name));
    // qualified-name: { name "." } name
    G.Define(QualifiedName, Loop((N(Name) + T(kDot)).If(SecondNextIs({kDot}))) + N(Name));
    G.Define(DomainName, N(QualifiedName));
    // literal: (0) integer; (1) real; (2) NULL; (3) string-literal; (4) DATE string-literal;
    // (5) TIME string-literal; (6) TIMESTAMP string-literal; (7) hex-integer; (8) odbc-literal;
    // (9) CURRENT_DATE; (10) CURRENT_TIME; (11) CURRENT_TIMESTAMP; (12) CURRENT_USER; (13) SESSION_USER;
    // (14) SYSTEM_USER
    G.Define(Literal, Alt({T(kInteger), T(kReal), T(kwNULL), N(StringLiteral), T(kwDATE) + N(StringLiteral),
                           T(kwTIME) + N(StringLiteral), T(kwTIMESTAMP) + N(StringLiteral), T(kHexInteger),
                           T(kOdbcLiteral), T(kwCURRENT_DATE), T(kwCURRENT_TIME), T(kwCURRENT_TIMESTAMP),
                           T(kwCURRENT_USER), T(kwSESSION_USER), T(kwSYSTEM_USER)}));
    // data-type: (0) domain-name; (1) predefined-type
    G.Define(DataType, Alt({N(DomainName), N(PredefinedType)}));
    // predefined-type:
    //   (0) ( (0) INT | (1) INTEGER | (2) SMALLINT | (3) REAL | (4) DOUBLE PRECISION | (5) DATE );
    //   (1) character-type [ "(" integer ")" ];
    //   (2) ( (0) DECIMAL | (1) DEC | (2) NUMERIC ) [ "(" integer [ "," integer ] ")" ];
    //   (3) ( (0) TIME | (1) TIMESTAMP ) [ "(" integer ")" ] [ WITH TIME ZONE ];
    //   (4) INTERVAL interval-qualifier
    G.Define(
        PredefinedType,
        Alt({Alt({T(kwINT), T(kwINTEGER), T(kwSMALLINT), T(kwREAL), T(kwDOUBLE) + T(kwPRECISION), T(kwDATE)}),
             N(CharacterType) + Opt(Length()),
             AnyOf({kwDECIMAL, kwDEC, kwNUMERIC}) +
                 Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen)),
             AnyOf({kwTIME, kwTIMESTAMP}) + Opt(Length()) + Opt(T(kwWITH) + T(kwTIME) + T(kwZONE)),
             T(kwINTERVAL) + N(IntervalQualifier)}));
    // character-type: (0) [ NATIONAL ] ( (0) CHAR | (1) CHARACTER ) [ VARYING ]; (1) VARCHAR;
    // (2) NCHAR [ VARYING ]; (3) BIT [ VARYING ]; (4) FLOAT
    G.Define(CharacterType,
             Alt({Opt(T(kwNATIONAL)) + AnyOf({kwCHAR, kwCHARACTER}) + Opt(T(kwVARYING)), T(kwVARCHAR),
                  T(kwNCHAR) + Opt(T(kwVARYING)), T(kwBIT) + Opt(T(kwVARYING)), T(kwFLOAT)}));
    // interval-qualifier: (0) interval-start-field TO interval-end-field; (1) interval-single-field
    G.Define(IntervalQualifier,
             Alt({N(IntervalStartField) + T(kwTO) + N(IntervalEndField), N(IntervalSingleField)}));
    // non-second-field: (0) YEAR; (1) MONTH; (2) DAY; (3) HOUR; (4) MINUTE
    G.Define(NonSecondField, AnyOf({kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE}));
    G.Define(IntervalStartField, N(NonSecondField) + Opt(Length()));
    // interval-end-field: (0) non-second-field; (1) SECOND [ "(" integer ")" ]
    G.Define(IntervalEndField, Alt({N(NonSecondField), T(kwSECOND) + Opt(Length())}));
    // interval-single-field: (0) non-second-field [ "(" integer ")" ];
    // (1) SECOND [ "(" integer [ "," integer ] ")" ]
    G.Define(IntervalSingleField,
             Alt({N(NonSecondField) + Opt(Length()),
                  T(kwSECOND) + Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen))}));
    // datetime-field: (0) non-second-field; (1) SECOND
    G.Define(DatetimeField, Alt({N(NonSecondField), T(kwSECOND)}));
    // time-zone-field: (0) TIMEZONE_HOUR; (1) TIMEZONE_MINUTE
    G.Define(TimeZoneField, AnyOf({kwTIMEZONE_HOUR, kwTIMEZONE_MINUTE}));
    // extract-field: (0) datetime-field; (1) time-zone-field
    G.Define(ExtractField, Alt({N(DatetimeField), N(TimeZoneField)}));

    // --- Value expressions and functions ---

    G.Define(Expression, N(AdditiveExpression));
    // additive-expression: multiplicative-expression { ( (0) "+" | (1) "-" | (2) "||" )
    // multiplicative-expression }
    G.Define(AdditiveExpression, N(MultiplicativeExpression) +
                                     Loop(AnyOf({kPlus, kMinus, kConcat}) + N(MultiplicativeExpression)));
    // multiplicative-expression: unary-expression { ( (0) "*" | (1) "/" | (2) "%" ) unary-expression }
    G.Define(MultiplicativeExpression,
             N(UnaryExpression) + Loop(AnyOf({kStar, kSlash, kPercent}) + N(UnaryExpression)));
    // unary-expression: (0) ( (0) "-" | (1) "+" | (2) "~" ) unary-expression; (1) primary-expression
    G.Define(UnaryExpression,
             Alt({AnyOf({kMinus, kPlus, kTilde}) + N(UnaryExpression), N(PrimaryExpression)}));
    // primary-expression: (0) "(" expression ")"; (1) literal; (2) column-reference; (3) function-call;
    // (4) "(" subquery ")"; (5) case-expression; (6) cast-expression; (7) extract-expression;
    // (8) substring-expression; (9) "?" [ integer ]; (10) ":" ( (0) name | (1) integer )
    G.Define(PrimaryExpression,
             Alt({T(kLParen) + N(Expression) + T(kRParen), N(Literal), N(ColumnReference), N(FunctionCall),
                  (T(kLParen) + N(Subquery) + T(kRParen)).If(SecondNextIs({kwSELECT, kLParen})),
                  N(CaseExpression), N(CastExpression), N(ExtractExpression), N(SubstringExpression),
                  T(kQuestion) + Opt(T(kInteger)), T(kColon) + Alt({N(Name), T(kInteger)})}));
    // function-call: ( (0) builtin-function-name | (1) qualified-name ) "("
    //                ( (0) "*" | (1) [ ( (0) ALL | (1) DISTINCT ) ] argument-list ) ")"
    G.Define(FunctionCall,
             Alt({N(BuiltinFunctionName), N(QualifiedName).If(SecondNextIs({kLParen, kDot}))}) + T(kLParen) +
                 Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) + N(ArgumentList)}) + T(kRParen));
    // builtin-function-name: (0) POSITION; (1) CHAR_LENGTH; (2) CHARACTER_LENGTH; (3) OCTET_LENGTH;
    // (4) BIT_LENGTH; (5) EXTRACT; (6) SUBSTRING; (7) UPPER; (8) LOWER; (9) CONVERT; (10) TRANSLATE;
    // (11) TRIM; (12) CURRENT_DATE; (13) CURRENT_TIME; (14) CURRENT_TIMESTAMP; (15) NULLIF; (16) COALESCE
    G.Define(BuiltinFunctionName,
             AnyOf({kwPOSITION, kwCHAR_LENGTH, kwCHARACTER_LENGTH, kwOCTET_LENGTH, kwBIT_LENGTH, kwEXTRACT,
                    kwSUBSTRING, kwUPPER, kwLOWER, kwCONVERT, kwTRANSLATE, kwTRIM, kwCURRENT_DATE,
                    kwCURRENT_TIME, kwCURRENT_TIMESTAMP, kwNULLIF, kwCOALESCE}));
    // argument-list: [ expression { "," expression } ]
    G.Define(ArgumentList, Opt(N(Expression) + Loop(T(kComma) + N(Expression))));
    G.Define(ExpressionList, N(Expression) + Loop(T(kComma) + N(Expression)));
    // case-expression: CASE ( (0) expression WHEN expression THEN expression { WHEN expression THEN
    // expression } | (1) WHEN search-condition THEN expression { WHEN search-condition THEN expression } )
    // [ ELSE expression ] END
    G.Define(CaseExpression, T(kwCASE) +
                                 Alt({N(Expression) + T(kwWHEN) + N(Expression) + T(kwTHEN) + N(Expression) +
                                          Loop(T(kwWHEN) + N(Expression) + T(kwTHEN) + N(Expression)),
                                      T(kwWHEN) + N(SearchCondition) + T(kwTHEN) + N(Expression) +
                                          Loop(T(kwWHEN) + N(SearchCondition) + T(kwTHEN) + N(Expression))}) +
                                 Opt(T(kwELSE) + N(Expression)) + T(kwEND));
    G.Define(CastExpression, T(kwCAST) + T(kLParen) + N(Expression) + T(kwAS) + N(DataType) + T(kRParen));
    G.Define(ExtractExpression, N(ExtractCall));
    // extract-call: EXTRACT "(" extract-field FROM expression ")"
    G.Define(ExtractCall,
             T(kwEXTRACT) + T(kLParen) + N(ExtractField) + T(kwFROM) + N(Expression) + T(kRParen));
    // substring-expression: SUBSTRING "(" expression FROM expression [ FOR expression ] ")"
    G.Define(SubstringExpression, T(kwSUBSTRING) + T(kLParen) + N(Expression) + T(kwFROM) + N(Expression) +
                                      Opt(T(kwFOR) + N(Expression)) + T(kRParen));

    // --- Search conditions and predicates ---

    G.Define(SearchCondition, N(BooleanTerm) + Loop(T(kwOR) + N(BooleanTerm)));
    G.Define(BooleanTerm, N(BooleanFactor) + Loop(T(kwAND) + N(BooleanFactor)));
    // boolean-factor: (0) NOT boolean-factor, unless LIKE, BETWEEN or IN follows the NOT;
    // (1) boolean-primary
    G.Define(BooleanFactor,
             Alt({(T(kwNOT) + N(BooleanFactor)).If(TvqGuard::SecondNextNotIn({kwLIKE, kwBETWEEN, kwIN})),
                  N(BooleanPrimary)}));
    // boolean-primary: (0) "(" search-condition ")"; (1) predicate-operand predicate-tail;
    // (2) EXISTS "(" subquery ")"
    G.Define(BooleanPrimary,
             Alt({T(kLParen) + N(SearchCondition) + T(kRParen), N(PredicateOperand) + N(PredicateTail),
                  T(kwEXISTS) + T(kLParen) + N(Subquery) + T(kRParen)}));
    // predicate-operand: (0) nothing, only in criterion mode; (1) expression
    G.Define(PredicateOperand, Alt({Nothing().If(TvqGuard::InCriterionMode()), N(Expression)}));
    // predicate-tail: (0) "=" ( (0) TRUE | (1) FALSE ), only in criterion mode;
    // (1) comparison-operator ( (0) expression | (1) quantified-subquery ); (2) IS [ NOT ] NULL;
    // (3) [ NOT ] LIKE expression [ ESCAPE expression ]; (4) [ NOT ] BETWEEN expression AND expression;
    // (5) [ NOT ] IN "(" ( (0) subquery | (1) expression-list ) ")"
    G.Define(PredicateTail, Alt({(T(kEq) + AnyOf({kwTRUE, kwFALSE})).If(TvqGuard::InCriterionMode()),
                                 N(ComparisonOperator) + Alt({N(Expression), N(QuantifiedSubquery)}),
                                 T(kwIS) + Opt(T(kwNOT)) + T(kwNULL),
                                 Opt(T(kwNOT)) + T(kwLIKE) + N(Expression) + Opt(T(kwESCAPE) + N(Expression)),
                                 Opt(T(kwNOT)) + T(kwBETWEEN) + N(Expression) + T(kwAND) + N(Expression),
                                 Opt(T(kwNOT)) + T(kwIN) + T(kLParen) +
                                     Alt({N(Subquery), N(ExpressionList)}) + T(kRParen)}));
    // comparison-operator: (0) "="; (1) "<>"; (2) "!="; (3) "<="; (4) "!>"; (5) "<"; (6) ">="; (7) "!<";
    // (8) ">"
    G.Define(ComparisonOperator, AnyOf({kEq, kNotEqual, kBangEqual, kLessEqual, kNotGreater, kLess,
                                        kGreaterEqual, kNotLess, kGreater}));
    // quantified-subquery: ( (0) ALL | (1) SOME | (2) ANY ) "(" subquery ")"
    G.Define(QuantifiedSubquery, AnyOf({kwALL, kwSOME, kwANY}) + T(kLParen) + N(Subquery) + T(kRParen));

    // --- FROM clause and joins ---

    G.Define(FromClause, T(kwFROM) + Opt(N(TableReferenceList)));
    G.Define(TableReferenceList, N(TableReference) + Loop(N(JoinPart)));
    // table-reference: (0) "(" ( (0) table-reference-list ")" | (1) subquery ")" [ correlation ] );
    // (1) object-name "(" argument-list ")" [ correlation ]; (2) object-name [ correlation ]
    G.Define(TableReference,
             Alt({T(kLParen) + Alt({N(TableReferenceList) + T(kRParen),
                                    N(Subquery) + T(kRParen) + Opt(N(Correlation))}),
                  (N(ObjectName) + T(kLParen) + N(ArgumentList) + T(kRParen) + Opt(N(Correlation)))
                      .If(SecondNextIs({kLParen, kDot})),
                  N(ObjectName) + Opt(N(Correlation))}));
    // join-part: (0) "," table-reference; (1) CROSS JOIN table-reference;
    // (2) join-type JOIN table-reference [ join-part { join-part } ] ON search-condition
    G.Define(JoinPart, Alt({T(kComma) + N(TableReference), T(kwCROSS) + T(kwJOIN) + N(TableReference),
                            N(JoinType) + T(kwJOIN) + N(TableReference) +
                                Opt(N(JoinPart) + Loop(N(JoinPart))) + T(kwON) + N(SearchCondition)}));
    // join-type: (0) ( (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ] ); (1) nothing
    G.Define(JoinType,
             Alt({Alt({T(kwINNER), AnyOf({kwLEFT, kwRIGHT, kwFULL}) + Opt(T(kwOUTER))}), Nothing()}));
    G.Define(Correlation, Opt(T(kwAS)) + N(Name));

    // --- Select statement, query expressions and select list ---

    G.Define(SelectStatement, N(QueryExpression) + Opt(N(OrderByClause)) + Opt(T(kSemicolon)));
    G.Define(Subquery, N(QueryExpression) + Opt(N(OrderByClause)));
    // query-expression: query-primary { ( (0) UNION | (1) EXCEPT | (2) INTERSECT ) [ ALL ] query-primary }
    G.Define(QueryExpression, N(QueryPrimary) + Loop(AnyOf({kwUNION, kwEXCEPT, kwINTERSECT}) + Opt(T(kwALL)) +
                                                     N(QueryPrimary)));
    // query-primary: (0) query-specification; (1) "(" query-expression ")"
    G.Define(QueryPrimary, Alt({N(QuerySpecification), T(kLParen) + N(QueryExpression) + T(kRParen)}));
    G.Define(QuerySpecification, N(SelectHead) + Opt(N(FromClause)) + Opt(T(kwWHERE) + N(SearchCondition)) +
                                     Opt(N(GroupByClause)) + Opt(T(kwHAVING) + N(SearchCondition)));
    // select-head: SELECT ( (0) nothing | (1) ALL | (2) DISTINCT ) select-list
    G.Define(SelectHead, T(kwSELECT) + Alt({Nothing(), T(kwALL), T(kwDISTINCT)}) + N(SelectList));
    G.Define(SelectList, Opt(N(SelectItem) + Loop(T(kComma) + N(SelectItem))));
    // select-item: (0) "*"; (1) alias-name "=" expression; (2) object-name ".*";
    // (3) expression [ [ AS ] alias-name ]
    G.Define(SelectItem, Alt({T(kStar), (N(AliasName) + T(kEq) + N(Expression)).If(SecondNextIs({kEq})),
                              (N(ObjectName) + T(kDotStar)).If(SecondNextIs({kDot, kDotStar})),
                              N(Expression) + Opt(Opt(T(kwAS)) + N(AliasName))}));
    // alias-name: (0) name; (1) string-literal
    G.Define(AliasName, Alt({N(Name), N(StringLiteral)}));
    G.Define(GroupByClause, T(kwGROUP) + T(kwBY) + N(Expression) + Loop(T(kComma) + N(Expression)));
    G.Define(OrderByClause,
             T(kwORDER) + T(kwBY) + N(SortSpecification) + Loop(T(kComma) + N(SortSpecification)));
    // sort-specification: expression [ ( (0) ASC | (1) DESC ) ]
    G.Define(SortSpecification, N(Expression) + Opt(AnyOf({kwASC, kwDESC})));

    FinishStarts();
}

const SQL92Grammar &Sql92Grammar()
{
    static const SQL92Grammar grammar;
    return grammar;
}
