#include "dialects/generic/SQL2003Grammar.h"

#include "dialects/generic/SQL2003Tokens.h"

using namespace sql2003;

namespace {

const std::initializer_list<int32_t> kBuiltinFunctionNames = {
    kwPOSITION,
    kwCHAR_LENGTH,
    kwCHARACTER_LENGTH,
    kwOCTET_LENGTH,
    kwEXTRACT,
    kwCARDINALITY,
    kwABS,
    kwMOD,
    kwLN,
    kwEXP,
    kwPOWER,
    kwSQRT,
    kwFLOOR,
    kwCEIL,
    kwCEILING,
    kwWIDTH_BUCKET,
    kwSUBSTRING,
    kwUPPER,
    kwLOWER,
    kwCONVERT,
    kwTRANSLATE,
    kwTRIM,
    kwOVERLAY,
    kwNORMALIZE,
    kwCURRENT_TIME,
    kwLOCALTIME,
    kwCURRENT_TIMESTAMP,
    kwLOCALTIMESTAMP,
    kwNULLIF,
    kwCOALESCE,
    kwSET,
};

// A call by a dotted name is tried only where "(" follows the name (or it has more than four dots): the
// column reference reads every plain dotted name of up to four dots as far, its parts by the call's own rule,
// so no error position moves; otherwise each qualified column kept a call reading up to its last part.
TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(4, kDot, kMaxKind, {}, {kLParen});
}

// CallFollows for the call as a whole, tried before its decision is recorded: a built-in function name is
// no item, as it may begin a call that no column reading reads as far.
TvqGuard CallMayFollow()
{
    return TvqGuard::PlainNameEndsIn(4, kDot, kMaxKind, kBuiltinFunctionNames, {kLParen});
}

// Only paths whose token two places on is one of Kinds: a branch that begins with a one-token part.
// An object's ".*" is tried only where it follows a plain dotted name (or one of more than three dots):
// the column reference reads every such name as far (its levels take their dots as the object name's
// do), so no error position moves, and a qualified column in a select list is no longer also read as an
// object up to its last part.
TvqGuard DotStarFollows()
{
    return TvqGuard::PlainNameEndsIn(3, kDot, kMaxKind, {}, {kDotStar});
}

// A table function is tried only where "(" follows its plain dotted name (or the name has more than three
// dots): the table alternative reads the name by the same rule, so it reads as far, no error position moves,
// and a qualified table no longer keeps a function reading open up to its last part.
TvqGuard ArgumentsFollow()
{
    return TvqGuard::PlainNameEndsIn(3, kDot, kMaxKind, {}, {kLParen});
}

TvqGuard SecondNextIs(std::initializer_list<int32_t> Kinds)
{
    return AheadIs(2, Kinds, kMaxKind);
}

// As the shared productions' levels: the outermost one, whose body and the name after it both begin with
// a name, is told from skipping by the two tokens alone and needs no skip guard.
TvqGrammarExpr Dotted(const TvqGrammarExpr &Body, int Ahead)
{
    if (Ahead == 2)
        return Opt(Body.If(SecondNextIs({kDot})));
    return DottedLevel(Body, Ahead, kDot, kMaxKind);
}

// "(" integer ")"
TvqGrammarExpr Length()
{
    return T(kLParen) + T(kInteger) + T(kRParen);
}

// "(" integer [ "," integer ] ")"
TvqGrammarExpr PrecisionAndScale()
{
    return T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen);
}

} // namespace

SQL2003Grammar::SQL2003Grammar()
{
    AliasNameList = G.Rule("alias-name-list");
    CharacterSetName = G.Rule("character-set-name");
    CollateClause = G.Rule("collate-clause");
    CharacterLargeObjectType = G.Rule("character-large-object-type");
    NationalCharacterStringType = G.Rule("national-character-string-type");
    NationalCharacterLargeObjectType = G.Rule("national-character-large-object-type");
    BinaryLargeObjectStringType = G.Rule("binary-large-object-string-type");
    CharacterLength = G.Rule("character-length");
    LargeObjectLength = G.Rule("large-object-length");
    CharLengthUnits = G.Rule("char-length-units");
    Multiplier = G.Rule("multiplier");
    NumericType = G.Rule("numeric-type");
    ExactNumericType = G.Rule("exact-numeric-type");
    ApproximateNumericType = G.Rule("approximate-numeric-type");
    BooleanType = G.Rule("boolean-type");
    DatetimeType = G.Rule("datetime-type");
    WithOrWithoutTimeZone = G.Rule("with-or-without-time-zone");
    IntervalType = G.Rule("interval-type");
    NonSecondIntervalField = G.Rule("non-second-interval-field");
    RowType = G.Rule("row-type");
    RowTypeBody = G.Rule("row-type-body");
    FieldDefinition = G.Rule("field-definition");
    ReferenceType = G.Rule("reference-type");
    ReferencedType = G.Rule("referenced-type");
    ScopeClause = G.Rule("scope-clause");
    TableName = G.Rule("table-name");
    OverlapsPredicate = G.Rule("overlaps-predicate");
    IntervalLiteral = G.Rule("interval-literal");
    ExtractExpression = G.Rule("extract-expression");
    ExtractCall = G.Rule("extract-call");
    ExtractField = G.Rule("extract-field");
    DatetimeField = G.Rule("datetime-field");
    TimeZoneField = G.Rule("time-zone-field");
    WithClause = G.Rule("with-clause");
    WithListElement = G.Rule("with-list-element");

    // --- Names ---

    G.Define(Name, Alt({T(kIdentifier), T(kQuotedIdentifier), N(KeywordName)}));
    // keyword-name: (0) AVG; (1) MAX; (2) MIN; (3) SUM; (4) COUNT; (5) TRUE; (6) FALSE; (7) K; (8) M; (9) G
    G.Define(KeywordName, AnyOf({kwAVG, kwMAX, kwMIN, kwSUM, kwCOUNT, kwTRUE, kwFALSE, kwK, kwM, kwG}));
    G.Define(AliasName, Alt({N(Name), N(StringLiteral)}));
    G.Define(AliasNameList, N(AliasName) + Loop(T(kComma) + N(AliasName)));
    // string-literal: (0) string; (1) national-string; (2) unicode-string; (3) hex-string
    G.Define(StringLiteral, AnyOf({kString, kNationalString, kUnicodeString, kHexString}));
    // object-name: [ [ [ name "." ] name "." ] name "." ] name; each level is taken or skipped by the dot
    // furthest ahead, so a name does not try every depth.
    G.Define(ObjectName,
             Dotted(Dotted(Dotted(N(Name) + T(kDot), 6) + N(Name) + T(kDot), 4) + N(Name) + T(kDot), 2) +
                 N(Name));
    G.Define(QualifiedName, Loop((N(Name) + T(kDot)).If(SecondNextIs({kDot}))) + N(Name));
    // column-reference: [ [ [ [ name "." ] name "." ] name "." ] name "." ] name
    G.Define(
        ColumnReference,
        Dotted(Dotted(Dotted(Dotted(N(Name) + T(kDot), 8) + N(Name) + T(kDot), 6) + N(Name) + T(kDot), 4) +
                   N(Name) + T(kDot),
               2) +
            N(Name));

    // --- Data types and interval qualifiers ---

    // data-type: (0) domain-name; (1) ( (0) predefined-type | (1) row-type | (2) reference-type )
    G.Define(DataType, Alt({N(DomainName), Alt({N(PredefinedType), N(RowType), N(ReferenceType)})}));
    G.Define(DomainName, N(QualifiedName));
    // predefined-type: (0) character-string-type [ CHARACTER SET character-set-name ] [ collate-clause ];
    // (1) national-character-string-type [ collate-clause ]; (2) binary-large-object-string-type;
    // (3) numeric-type; (4) boolean-type; (5) datetime-type; (6) interval-type
    G.Define(
        PredefinedType,
        Alt({N(CharacterType) + Opt(T(kwCHARACTER) + T(kwSET) + N(CharacterSetName)) + Opt(N(CollateClause)),
             N(NationalCharacterStringType) + Opt(N(CollateClause)), N(BinaryLargeObjectStringType),
             N(NumericType), N(BooleanType), N(DatetimeType), N(IntervalType)}));
    G.Define(CharacterSetName, N(QualifiedName));
    G.Define(CollateClause, T(kwCOLLATE) + N(QualifiedName));
    const TvqGrammarExpr characterLength = T(kLParen) + N(CharacterLength) + T(kRParen);
    const TvqGrammarExpr largeObjectLength = T(kLParen) + N(LargeObjectLength) + T(kRParen);
    // character-string-type: (0) CHARACTER [ "(" character-length ")" ]; (1) CHAR [ ... ];
    // (2) CHARACTER VARYING "(" character-length ")"; (3) CHAR VARYING ...; (4) VARCHAR ...;
    // (5) character-large-object-type
    G.Define(CharacterType,
             Alt({T(kwCHARACTER) + Opt(characterLength), T(kwCHAR) + Opt(characterLength),
                  T(kwCHARACTER) + T(kwVARYING) + characterLength, T(kwCHAR) + T(kwVARYING) + characterLength,
                  T(kwVARCHAR) + characterLength, N(CharacterLargeObjectType)}));
    G.Define(CharacterLargeObjectType,
             Alt({T(kwCHARACTER) + T(kwLARGE) + T(kwOBJECT) + Opt(largeObjectLength),
                  T(kwCHAR) + T(kwLARGE) + T(kwOBJECT) + Opt(largeObjectLength),
                  T(kwCLOB) + Opt(largeObjectLength)}));
    G.Define(NationalCharacterStringType,
             Alt({T(kwNATIONAL) + T(kwCHARACTER) + Opt(characterLength),
                  T(kwNATIONAL) + T(kwCHAR) + Opt(characterLength), T(kwNCHAR) + Opt(characterLength),
                  T(kwNATIONAL) + T(kwCHARACTER) + T(kwVARYING) + characterLength,
                  T(kwNATIONAL) + T(kwCHAR) + T(kwVARYING) + characterLength,
                  T(kwNCHAR) + T(kwVARYING) + characterLength, N(NationalCharacterLargeObjectType)}));
    G.Define(NationalCharacterLargeObjectType,
             Alt({T(kwNATIONAL) + T(kwCHARACTER) + T(kwLARGE) + T(kwOBJECT) + Opt(largeObjectLength),
                  T(kwNCHAR) + T(kwLARGE) + T(kwOBJECT) + Opt(largeObjectLength),
                  T(kwNCLOB) + Opt(largeObjectLength)}));
    G.Define(BinaryLargeObjectStringType,
             Alt({T(kwBINARY) + T(kwLARGE) + T(kwOBJECT) + Opt(largeObjectLength),
                  T(kwBLOB) + Opt(largeObjectLength)}));
    G.Define(CharacterLength, T(kInteger) + Opt(N(CharLengthUnits)));
    G.Define(LargeObjectLength, T(kInteger) + Opt(N(Multiplier)) + Opt(N(CharLengthUnits)));
    G.Define(CharLengthUnits, AnyOf({kwCHARACTERS, kwOCTETS}));
    G.Define(Multiplier, AnyOf({kwK, kwM, kwG}));
    G.Define(NumericType, Alt({N(ExactNumericType), N(ApproximateNumericType)}));
    G.Define(ExactNumericType,
             Alt({T(kwNUMERIC) + Opt(PrecisionAndScale()), T(kwDECIMAL) + Opt(PrecisionAndScale()),
                  T(kwDEC) + Opt(PrecisionAndScale()), T(kwSMALLINT), T(kwINTEGER), T(kwINT), T(kwBIGINT)}));
    G.Define(ApproximateNumericType,
             Alt({T(kwFLOAT) + Opt(Length()), T(kwREAL), T(kwDOUBLE) + T(kwPRECISION)}));
    G.Define(BooleanType, T(kwBOOLEAN));
    G.Define(DatetimeType, Alt({T(kwDATE), T(kwTIME) + Opt(Length()) + Opt(N(WithOrWithoutTimeZone)),
                                T(kwTIMESTAMP) + Opt(Length()) + Opt(N(WithOrWithoutTimeZone))}));
    G.Define(WithOrWithoutTimeZone,
             Alt({T(kwWITH) + T(kwTIME) + T(kwZONE), T(kwWITHOUT) + T(kwTIME) + T(kwZONE)}));
    G.Define(IntervalType, T(kwINTERVAL) + N(IntervalQualifier));
    G.Define(IntervalQualifier,
             Alt({N(IntervalStartField) + T(kwTO) + N(IntervalEndField), N(IntervalSingleField)}));
    G.Define(IntervalStartField, N(NonSecondIntervalField) + Opt(Length()));
    G.Define(IntervalEndField, Alt({N(NonSecondIntervalField), T(kwSECOND) + Opt(Length())}));
    G.Define(IntervalSingleField,
             Alt({N(NonSecondIntervalField) + Opt(Length()), T(kwSECOND) + Opt(PrecisionAndScale())}));
    G.Define(NonSecondIntervalField, AnyOf({kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE}));
    G.Define(RowType, T(kwROW) + N(RowTypeBody));
    G.Define(RowTypeBody,
             T(kLParen) + N(FieldDefinition) + Loop(T(kComma) + N(FieldDefinition)) + T(kRParen));
    G.Define(FieldDefinition, N(Name) + N(DataType));
    G.Define(ReferenceType, T(kwREF) + T(kLParen) + N(ReferencedType) + T(kRParen) + Opt(N(ScopeClause)));
    G.Define(ReferencedType, N(QualifiedName));
    G.Define(ScopeClause, T(kwSCOPE) + N(TableName));
    G.Define(TableName, Alt({N(QualifiedName), T(kwMODULE)}));

    // --- Expressions and predicates ---

    G.Define(Expression, N(BooleanTerm) + Loop(T(kwOR) + N(BooleanTerm)));
    G.Define(SearchCondition, N(Expression));
    G.Define(BooleanTerm, N(BooleanFactor) + Loop(T(kwAND) + N(BooleanFactor)));
    // boolean-factor: (0) NOT boolean-factor, unless LIKE, BETWEEN or IN follows the NOT; (1) boolean-primary
    // Only criterion mode's tail begins a primary with NOT, before those three: elsewhere the primary died at
    // the token after it, which the factor reads too, and NOT x ran both.
    G.Define(
        BooleanFactor,
        Alt({(T(kwNOT) + N(BooleanFactor)).If(TvqGuard::SecondNextNotIn({kwLIKE, kwBETWEEN, kwIN})),
             N(BooleanPrimary).If(TvqGuard::AheadPair(1, {kwNOT}, {kwLIKE, kwBETWEEN, kwIN}, true, false))}));
    // boolean-primary: (0) additive-expression [ predicate-tail ]; (1) predicate-operand predicate-tail,
    // only in criterion mode; (2) EXISTS "(" subquery ")"; (3) overlaps-predicate
    // OVERLAPS is tried only where an OVERLAPS follows at its depth (a guard of the first recognition):
    // elsewhere every bracket that opens a primary also opened an OVERLAPS reading up to its first comma.
    // A predicate's left operand is read once, as the additive expression it would be on its own: as
    // two alternatives every operand was read twice. No token that opens a predicate's tail may follow
    // a boolean-primary (a test checks the sets), so taking the tail first decides nothing.
    G.Define(BooleanPrimary,
             Alt({N(AdditiveExpression) + Opt(N(PredicateTail)),
                  (N(PredicateOperand) + N(PredicateTail)).If(TvqGuard::InCriterionMode()),
                  T(kwEXISTS) + T(kLParen) + N(Subquery) + T(kRParen),
                  N(OverlapsPredicate).If(TvqGuard::LaterAtSameDepth(kwOVERLAPS, kLParen, kRParen))}));
    // predicate-operand: nothing (the left operand criterion mode leaves out)
    G.Define(PredicateOperand, Nothing());
    // predicate-tail: (0) "=" ( (0) TRUE | (1) FALSE ), only in criterion mode;
    // (1) comparison-operator ( (0) additive-expression | (1) quantified-subquery ); (2) IS [ NOT ] NULL;
    // (3) [ NOT ] LIKE additive-expression [ ESCAPE additive-expression ];
    // (4) [ NOT ] BETWEEN additive-expression AND additive-expression;
    // (5) [ NOT ] IN "(" ( (0) subquery | (1) expression-list ) ")", ties merged (IN ((SELECT ...)))
    // The criterion's "= TRUE" is tried only before TRUE or FALSE (the two tokens tell, so "=" no longer
    // opens it beside every comparison): elsewhere it died after the "=", which the comparison reads too.
    G.Define(
        PredicateTail,
        Alt({(T(kEq) + AnyOf({kwTRUE, kwFALSE}))
                 .If(SecondNextIs({kwTRUE, kwFALSE}))
                 .If(TvqGuard::InCriterionMode()),
             N(ComparisonOperator) + Alt({N(AdditiveExpression), N(QuantifiedSubquery)}),
             T(kwIS) + Opt(T(kwNOT)) + T(kwNULL),
             Opt(T(kwNOT)) + T(kwLIKE) + N(AdditiveExpression) + Opt(T(kwESCAPE) + N(AdditiveExpression)),
             Opt(T(kwNOT)) + T(kwBETWEEN) + N(AdditiveExpression) + T(kwAND) + N(AdditiveExpression),
             Opt(T(kwNOT)) + T(kwIN) + T(kLParen) + Alt({N(Subquery), N(ExpressionList)}).MergeTies() +
                 T(kRParen)}));
    // comparison-operator: (0) "="; (1) "<>"; (2) "!="; (3) "<="; (4) "<"; (5) ">="; (6) ">"
    G.Define(ComparisonOperator,
             AnyOf({kEq, kNotEqual, kBangEqual, kLessEqual, kLess, kGreaterEqual, kGreater}));
    G.Define(QuantifiedSubquery, AnyOf({kwALL, kwSOME, kwANY}) + T(kLParen) + N(Subquery) + T(kRParen));
    G.Define(ExpressionList, N(Expression) + Loop(T(kComma) + N(Expression)));
    G.Define(OverlapsPredicate, T(kLParen) + N(Expression) + T(kComma) + N(Expression) + T(kRParen) +
                                    T(kwOVERLAPS) + T(kLParen) + N(Expression) + T(kComma) + N(Expression) +
                                    T(kRParen));
    G.Define(AdditiveExpression, N(MultiplicativeExpression) +
                                     Loop(AnyOf({kPlus, kMinus, kConcat}) + N(MultiplicativeExpression)));
    G.Define(MultiplicativeExpression,
             N(UnaryExpression) + Loop(AnyOf({kStar, kSlash, kPercent}) + N(UnaryExpression)));
    G.Define(UnaryExpression,
             Alt({AnyOf({kMinus, kPlus, kTilde}) + N(UnaryExpression), N(PrimaryExpression)}));
    // primary-expression: (0) "(" expression ")"; (1) literal; (2) column-reference; (3) function-call;
    // (4) "(" subquery ")"; (5) case-expression; (6) cast-expression; (7) extract-expression;
    // (8) substring-expression; (9) "?" [ integer ]; (10) ":" ( (0) name | (1) integer )
    // ((SELECT ...)) reads both as brackets around a scalar sub-query and as a sub-query of a bracketed
    // query, a keyword name as a name and as its own alternative: ties merged, the first reading built.
    G.Define(PrimaryExpression,
             Alt({T(kLParen) + N(Expression) + T(kRParen), N(Literal), N(ColumnReference),
                  N(FunctionCall).If(CallMayFollow()),
                  (T(kLParen) + N(Subquery) + T(kRParen)).If(SecondNextIs({kwSELECT, kLParen})),
                  N(CaseExpression), N(CastExpression), N(ExtractExpression), N(SubstringExpression),
                  T(kQuestion) + Opt(T(kInteger)), T(kColon) + Alt({N(Name), T(kInteger)})})
                 .MergeTies());

    // --- Literals, function calls and special forms ---

    G.Define(Literal, Alt({T(kInteger),
                           T(kReal),
                           T(kwNULL),
                           N(StringLiteral),
                           T(kwDATE) + N(StringLiteral),
                           T(kwTIME) + N(StringLiteral),
                           T(kwTIMESTAMP) + N(StringLiteral),
                           N(IntervalLiteral),
                           T(kwTRUE),
                           T(kwFALSE),
                           T(kwUNKNOWN),
                           T(kwCURRENT_DEFAULT_TRANSFORM_GROUP),
                           T(kwCURRENT_PATH),
                           T(kwCURRENT_ROLE),
                           T(kwCURRENT_TRANSFORM_GROUP_FOR_TYPE) + N(QualifiedName),
                           T(kwCURRENT_USER),
                           T(kwSESSION_USER),
                           T(kwSYSTEM_USER),
                           T(kwUSER),
                           T(kwVALUE),
                           T(kwCURRENT_TIMESTAMP),
                           T(kwCURRENT_DATE),
                           T(kwCURRENT_TIME),
                           T(kwLOCALTIMESTAMP)}));
    G.Define(IntervalLiteral,
             T(kwINTERVAL) + Opt(AnyOf({kPlus, kMinus})) + N(StringLiteral) + N(IntervalQualifier));
    // function-call: ( (0) builtin-function-name | (1) qualified-name ) "("
    //                ( (0) "*" | (1) [ ( (0) ALL | (1) DISTINCT ) ] argument-list ) ")"
    G.Define(FunctionCall, Alt({N(BuiltinFunctionName), N(QualifiedName).If(CallFollows())}) + T(kLParen) +
                               Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) + N(ArgumentList)}) +
                               T(kRParen));
    G.Define(BuiltinFunctionName, AnyOf(kBuiltinFunctionNames));
    G.Define(ArgumentList, Opt(N(Expression) + Loop(T(kComma) + N(Expression))));
    G.Define(CaseExpression, T(kwCASE) +
                                 Alt({N(Expression) + T(kwWHEN) + N(Expression) + T(kwTHEN) + N(Expression) +
                                          Loop(T(kwWHEN) + N(Expression) + T(kwTHEN) + N(Expression)),
                                      T(kwWHEN) + N(SearchCondition) + T(kwTHEN) + N(Expression) +
                                          Loop(T(kwWHEN) + N(SearchCondition) + T(kwTHEN) + N(Expression))}) +
                                 Opt(T(kwELSE) + N(Expression)) + T(kwEND));
    G.Define(CastExpression, T(kwCAST) + T(kLParen) + N(Expression) + T(kwAS) + N(DataType) + T(kRParen));
    G.Define(ExtractExpression, N(ExtractCall));
    G.Define(ExtractCall,
             T(kwEXTRACT) + T(kLParen) + N(ExtractField) + T(kwFROM) + N(Expression) + T(kRParen));
    G.Define(ExtractField, Alt({N(DatetimeField), N(TimeZoneField)}));
    G.Define(DatetimeField, Alt({N(NonSecondField), T(kwSECOND)}));
    G.Define(TimeZoneField, AnyOf({kwTIMEZONE_HOUR, kwTIMEZONE_MINUTE}));
    G.Define(NonSecondField, AnyOf({kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE}));
    G.Define(SubstringExpression, T(kwSUBSTRING) + T(kLParen) + N(Expression) + T(kwFROM) + N(Expression) +
                                      Opt(T(kwFOR) + N(Expression)) + T(kRParen));

    // --- SELECT statement and query expressions ---

    G.Define(SelectStatement,
             Opt(N(WithClause)) + N(QueryExpression) + Opt(N(OrderByClause)) + Opt(T(kSemicolon)));
    G.Define(WithClause, T(kwWITH) + N(WithListElement) + Loop(T(kComma) + N(WithListElement)));
    G.Define(WithListElement, N(Name) + Opt(T(kLParen) + N(AliasNameList) + T(kRParen)) + T(kwAS) +
                                  T(kLParen) + N(Subquery) + T(kRParen));
    G.Define(QueryExpression, N(QueryPrimary) + Loop(AnyOf({kwUNION, kwEXCEPT, kwINTERSECT}) + Opt(T(kwALL)) +
                                                     N(QueryPrimary)));
    G.Define(QueryPrimary, Alt({N(QuerySpecification), T(kLParen) + N(QueryExpression) + T(kRParen)}));
    G.Define(Subquery, N(QueryExpression) + Opt(N(OrderByClause)));
    G.Define(QuerySpecification, N(SelectHead) + Opt(N(FromClause)) + Opt(T(kwWHERE) + N(SearchCondition)) +
                                     Opt(N(GroupByClause)) + Opt(T(kwHAVING) + N(SearchCondition)));
    G.Define(SelectHead, T(kwSELECT) + Alt({Nothing(), T(kwALL), T(kwDISTINCT)}) + N(SelectList));
    G.Define(SelectList, Opt(N(SelectItem) + Loop(T(kComma) + N(SelectItem))));
    // select-item: (0) "*"; (1) alias-name "=" expression; (2) object-name ".*";
    // (3) expression [ [ AS ] alias-name ]
    G.Define(SelectItem,
             Alt({T(kStar), (N(AliasName) + T(kEq) + N(Expression)).If(SecondNextIs({kEq})),
                  (N(ObjectName) + T(kDotStar)).If(SecondNextIs({kDot, kDotStar})).If(DotStarFollows()),
                  N(Expression) + Opt(Opt(T(kwAS)) + N(AliasName))}));
    G.Define(GroupByClause, T(kwGROUP) + T(kwBY) + N(Expression) + Loop(T(kComma) + N(Expression)));
    G.Define(OrderByClause,
             T(kwORDER) + T(kwBY) + N(SortSpecification) + Loop(T(kComma) + N(SortSpecification)));
    // sort-specification: expression [ ( (0) ASC | (1) DESC ) ] [ NULLS ( (0) FIRST | (1) LAST ) ]
    G.Define(SortSpecification,
             N(Expression) + Opt(AnyOf({kwASC, kwDESC})) + Opt(T(kwNULLS) + AnyOf({kwFIRST, kwLAST})));

    // --- FROM clause and joins ---

    G.Define(FromClause, T(kwFROM) + Opt(N(TableReferenceList)));
    G.Define(TableReferenceList, N(TableReference) + Loop(N(JoinPart)));
    // table-reference: (0) "(" ( (0) table-reference-list ")" | (1) subquery ")" [ correlation ]
    // [ "(" alias-name-list ")" ] ); (1) object-name "(" argument-list ")" [ correlation ];
    // (2) object-name [ correlation ]. The inner choice merges ties (FROM ((SELECT ...)) reads both ways).
    G.Define(TableReference,
             Alt({T(kLParen) + Alt({N(TableReferenceList) + T(kRParen),
                                    N(Subquery) + T(kRParen) + Opt(N(Correlation)) +
                                        Opt(T(kLParen) + N(AliasNameList) + T(kRParen))})
                                   .MergeTies(),
                  (N(ObjectName) + T(kLParen) + N(ArgumentList) + T(kRParen) + Opt(N(Correlation)))
                      .If(SecondNextIs({kLParen, kDot}))
                      .If(ArgumentsFollow()),
                  N(ObjectName) + Opt(N(Correlation))}));
    // join-part: (0) "," table-reference; (1) CROSS JOIN table-reference;
    // (2) join-type JOIN table-reference [ join-part { join-part } ] ON search-condition
    G.Define(JoinPart, Alt({T(kComma) + N(TableReference), T(kwCROSS) + T(kwJOIN) + N(TableReference),
                            N(JoinType) + T(kwJOIN) + N(TableReference) +
                                Opt((N(JoinPart) + Loop(N(JoinPart)))
                                        .If(TvqGuard::LaterAtSameDepth(kwON, kLParen, kRParen))) +
                                T(kwON) + N(SearchCondition)}));
    // join-type: (0) ( (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ] ); (1) nothing
    G.Define(JoinType,
             Alt({Alt({T(kwINNER), AnyOf({kwLEFT, kwRIGHT, kwFULL}) + Opt(T(kwOUTER))}), Nothing()}));
    G.Define(Correlation, Opt(T(kwAS)) + N(Name));

    FinishStarts();
}

const SQL2003Grammar &Sql2003Grammar()
{
    static const SQL2003Grammar grammar;
    return grammar;
}
