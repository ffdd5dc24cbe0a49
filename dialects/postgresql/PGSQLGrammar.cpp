#include "dialects/postgresql/PGSQLGrammar.h"

#include "dialects/generic/GenericGrammar.h"
#include "dialects/postgresql/PGSQLTokens.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace pgsql;

QStringList PGSQLComparisonOperators::DefaultList()
{
    return QStringLiteral("=,>,<,>=,<=,<>,!=,~~,~~*,!~~,!~~*,~,~*,!~,!~*").split(QLatin1Char(','));
}

namespace {

// The keywords that may stand as names, in the order of NonReservedKeyword's alternatives.
const int32_t kNonReserved[] = {kwADA,
                                kwC,
                                kwCATALOG_NAME,
                                kwCHARACTER_SET_CATALOG,
                                kwCHARACTER_SET_NAME,
                                kwCHARACTER_SET_SCHEMA,
                                kwCLASS_ORIGIN,
                                kwCOBOL,
                                kwCOLLATION_CATALOG,
                                kwCOLLATION_NAME,
                                kwCOLLATION_SCHEMA,
                                kwCOLUMN_NAME,
                                kwCOMMAND_FUNCTION,
                                kwCOMMITTED,
                                kwCONDITION_NUMBER,
                                kwCONNECTION_NAME,
                                kwCONSTRAINT_CATALOG,
                                kwCONSTRAINT_NAME,
                                kwCONSTRAINT_SCHEMA,
                                kwCURSOR_NAME,
                                kwDATA,
                                kwDATETIME_INTERVAL_CODE,
                                kwDATETIME_INTERVAL_PRECISION,
                                kwDYNAMIC_FUNCTION,
                                kwFORTRAN,
                                kwLENGTH,
                                kwMESSAGE_LENGTH,
                                kwMESSAGE_OCTET_LENGTH,
                                kwMESSAGE_TEXT,
                                kwMORE,
                                kwMUMPS,
                                kwNAME,
                                kwNULLABLE,
                                kwNUMBER,
                                kwPASCAL,
                                kwPLI,
                                kwREPEATABLE,
                                kwRETURNED_LENGTH,
                                kwRETURNED_OCTET_LENGTH,
                                kwRETURNED_SQLSTATE,
                                kwROW_COUNT,
                                kwSCALE,
                                kwSCHEMA_NAME,
                                kwSERIALIZABLE,
                                kwSERVER_NAME,
                                kwSUBCLASS_ORIGIN,
                                kwTABLE_NAME,
                                kwTYPE,
                                kwUNCOMMITTED,
                                kwUNNAMED,
                                kwAVG,
                                kwMAX,
                                kwMIN,
                                kwSUM,
                                kwCOUNT};

// The simple-type table's single keywords, in order (DOUBLE PRECISION stands between DATE and FLOAT8).
const int32_t kSimpleTypesBefore[] = {kwBIGINT, kwINT8,    kwBIGSERIAL, kwSERIAL8, kwINT,
                                      kwINT4,   kwINTEGER, kwBOOL,      kwBOOLEAN, kwBOX,
                                      kwBYTEA,  kwCIDR,    kwCIRCLE,    kwDATE};
const int32_t kSimpleTypesAfter[] = {
    kwFLOAT8, kwINET,     kwLINE, kwLSEG,   kwMACADDR, kwMONEY, kwPATH, kwPOINT,  kwPOLYGON,   kwREAL,
    kwFLOAT4, kwSMALLINT, kwINT2, kwSERIAL, kwSERIAL4, kwTEXT,  kwTIME, kwTIMETZ, kwTIMESTAMP, kwTIMESTAMPTZ};

TvqGrammarExpr AnyOfKinds(const int32_t *Kinds, std::size_t Count)
{
    std::vector<TvqGrammarExpr> alternatives;
    for (std::size_t i = 0; i < Count; ++i)
        alternatives.push_back(T(Kinds[i]));
    return Alt(alternatives);
}

TvqGuard AheadIsOneOf(int Ahead, std::initializer_list<int32_t> Kinds)
{
    return AheadIs(Ahead, Kinds, kMaxKind);
}

// Only paths whose token Ahead places on is one of Kinds.
TvqGuard AheadIsAnyOf(int Ahead, const std::vector<int32_t> &Kinds)
{
    TvqTokenKindSet others;
    for (int32_t k = 0; k <= kMaxKind; ++k)
        if (std::find(Kinds.begin(), Kinds.end(), k) == Kinds.end())
            others.Insert(k);
    return TvqGuard::AheadNotIn(Ahead, others);
}

// An object's ".*" is tried only where it follows a plain dotted name (or one of more than three dots, or
// a name that is not plain): ObjectColumn reads every such name as far (from the left, each dot going on
// as in DatabaseObject), so no error position moves, and a qualified column in a select list is no longer
// also read as an object up to its last part.
TvqGuard DotStarFollows()
{
    return TvqGuard::PlainNameEndsIn(3, kDot, kMaxKind, {}, {kDotStar});
}

// A call is tried only where "(" follows its plain dotted name (or it has more than four dots): ObjectColumn
// reads every such name as far (its parts by the call's own rule), so no error position moves, and a
// qualified column no longer keeps a call reading open up to its last part. A built-in function name is
// no item, as no column reading reads it.
TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(4, kDot, kMaxKind, {kwLEFT, kwRIGHT, kwTIMEZONE}, {kLParen});
}

// A constant is not tried before a dotted name of plain identifiers (up to four dots) that no string
// follows: of the constants only a typed literal begins with such a name (its type's), and that needs the
// string next. ObjectColumn reads every such name as far, so no error position moves, and a column or a
// call no longer also opens a typed literal reading.
TvqGuard TypedLiteralMayFollow()
{
    return TvqGuard::PlainListEndsIn(4, kDot, {kIdentifier, kQuotedIdentifier},
                                     {kString, kUnicodeString, kEscapeString});
}

TvqGuard NotNextIn(std::initializer_list<int32_t> Kinds)
{
    return TvqGuard::NextNotIn(Kinds);
}

// The subject-less forms of the criteria cells.
TvqGuard SubjectLess()
{
    return TvqGuard::InCriterionMode();
}

TvqGuard IntoAllowed()
{
    return TvqGuard::Only([](const TvqBaseParser &P) {
        const TvqBaseSQLContext *context = P.Context();
        return !context || !context->SyntaxProvider() || !context->SyntaxProvider()->DenyIntoClause();
    });
}

TvqGuard NotAComparisonOperator()
{
    return TvqGuard::NextTextNotIn([](const TvqBaseParser &P) -> const QStringList & {
        if (const auto *holder = SettingsOf<PGSQLComparisonOperators>(P))
            return holder->ComparisonOperators;
        static const QStringList defaults = PGSQLComparisonOperators::DefaultList();
        return defaults;
    });
}

// "(" Integer ")"
TvqGrammarExpr Length()
{
    return T(kLParen) + T(kInteger) + T(kRParen);
}

} // namespace

PGSQLGrammar::PGSQLGrammar()
{
    auto rule = [this](const char *Name, bool Inline = false) {
        return G.Rule(QString::fromLatin1(Name), Inline);
    };
    SelectStatement = rule("SelectStatement");
    WithClause = rule("WithClause");
    WithClauseItem = rule("WithClauseItem");
    AliasExpressionsList = rule("AliasExpressionsList");
    AliasExpression = rule("AliasExpression", true);
    UnionChain = rule("UnionChain");
    UnionOperand = rule("UnionOperand", true);
    SubSelectStatement = rule("SubSelectStatement");
    SubQuerySelectExpression = rule("SubQuerySelectExpression", true);
    SelectClause = rule("SelectClause", true);
    SelectItems = rule("SelectItems", true);
    SelectItem = rule("SelectItem");
    SelectIntoClause = rule("SelectIntoClause");
    QualifiedName = rule("QualifiedName", true);
    GroupByList = rule("GroupByList", true);
    OrderByClause = rule("OrderByClause", true);
    OrderByItem = rule("OrderByItem", true);
    Limit = rule("Limit");
    Offset = rule("Offset");
    DatabaseObject = rule("DatabaseObject");
    Identifier = rule("Identifier");
    ExpressionOr = rule("ExpressionOr");
    ExpressionsList = rule("ExpressionsList", true);

    // The levels every operand passes through are inline: their replay carries no enter and leave marks.
    EqualityComparison = rule("EqualityComparison", true);
    ExpressionCompWithSet = rule("ExpressionCompWithSet", true);
    Predicate = rule("Predicate", true);
    PredicateTail = rule("PredicateTail", true);
    InSource = rule("InSource", true);
    InList = rule("InList", true);
    OperatorExpression = rule("OperatorExpression", true);
    OperatorSymbol = rule("OperatorSymbol", true);
    ExpressionNotNull = rule("ExpressionNotNull", true);
    TruthValue = rule("TruthValue", true);
    AdditiveExpression = rule("AdditiveExpression", true);
    SignedExpression = rule("SignedExpression", true);

    Primary = rule("Primary", true);
    PrefixOperator = rule("PrefixOperator", true);
    BracketTail = rule("BracketTail", true);
    FieldSelections = rule("FieldSelections", true);
    ObjectColumn = rule("ObjectColumn", true);
    FunctionCall = rule("FunctionCall", true);
    BuiltinFunctionName = rule("BuiltinFunctionName");
    WindowFunctionCall = rule("WindowFunctionCall", true);
    ExpressionCaseFunction = rule("ExpressionCaseFunction");
    ExpressionCast = rule("ExpressionCast");
    ExpressionFunctionSubString = rule("ExpressionFunctionSubString");
    ExtractOrLengthFunction = rule("ExtractOrLengthFunction");
    ArrayConstructor = rule("ArrayConstructor");
    RowConstructor = rule("RowConstructor");
    ArrayElement = rule("ArrayElement", true);
    ArrayElementList = rule("ArrayElementList");
    ExtractFunction = rule("ExtractFunction");
    LengthFunction = rule("LengthFunction");
    ExtractField = rule("ExtractField");
    ExtractTimeUnit = rule("ExtractTimeUnit");
    ExtractTimeZoneField = rule("ExtractTimeZoneField");
    NonReservedKeyword = rule("NonReservedKeyword", true);

    FromClause = rule("FromClause", true);
    FromGroup = rule("FromGroup", true);
    FromSource = rule("FromSource");
    JoinedSource = rule("JoinedSource", true);
    ObjectAlias = rule("ObjectAlias", true);

    WindowClause = rule("WindowClause");
    WindowItem = rule("WindowItem");
    WindowSpecification = rule("WindowSpecification");
    FrameBound = rule("FrameBound");

    DataType = rule("DataType", true);
    SimpleTypeName = rule("SimpleTypeName", true);
    SizedTypeName = rule("SizedTypeName", true);
    TypeUser = rule("TypeUser", true);
    TokenString = rule("TokenString", true);
    ExpressionConstant = rule("ExpressionConstant", true);
    IntervalLiteral = rule("IntervalLiteral");
    IntervalQualifier = rule("IntervalQualifier");
    IntervalStartField = rule("IntervalStartField");
    IntervalEndField = rule("IntervalEndField");
    IntervalSingleField = rule("IntervalSingleField");
    DateTimeField = rule("DateTimeField");

    const TvqGrammarExpr Expr = N(ExpressionOr);
    auto CommaList = [](const TvqGrammarExpr &Item) { return Item + Loop(T(kComma) + Item); };

    // --- Query structure ---

    // SelectStatement: [WithClause] UnionChain [OrderByClause] [Limit] [Offset] [';']
    G.Define(SelectStatement, Opt(N(WithClause)) + N(UnionChain) + Opt(N(OrderByClause)) + Opt(N(Limit)) +
                                  Opt(N(Offset)) + Opt(T(kSemicolon)));
    // WithClause: WITH [RECURSIVE] WithClauseItem {',' WithClauseItem}
    G.Define(WithClause, T(kwWITH) + Opt(T(kwRECURSIVE)) + CommaList(N(WithClauseItem)));
    // WithClauseItem: Identifier ['(' AliasExpressionsList ')'] AS '(' SubSelectStatement ')'
    G.Define(WithClauseItem, N(Identifier) + Opt(T(kLParen) + N(AliasExpressionsList) + T(kRParen)) +
                                 T(kwAS) + T(kLParen) + N(SubSelectStatement) + T(kRParen));
    G.Define(AliasExpressionsList, CommaList(N(AliasExpression)));
    G.Define(AliasExpression, N(Identifier));
    // UnionChain: UnionOperand { ( (0) UNION | (1) EXCEPT | (2) INTERSECT ) [ALL] UnionOperand }
    G.Define(UnionChain, N(UnionOperand) +
                             Loop(AnyOf({kwUNION, kwEXCEPT, kwINTERSECT}) + Opt(T(kwALL)) + N(UnionOperand)));
    // UnionOperand: (0) SubQuerySelectExpression; (1) '(' UnionChain ')'
    G.Define(UnionOperand, Alt({N(SubQuerySelectExpression), T(kLParen) + N(UnionChain) + T(kRParen)}));
    // SubSelectStatement: UnionChain [OrderByClause] [Limit] [Offset]
    G.Define(SubSelectStatement, N(UnionChain) + Opt(N(OrderByClause)) + Opt(N(Limit)) + Opt(N(Offset)));
    // SubQuerySelectExpression: SelectClause [SelectIntoClause] [FromClause] [WHERE ExpressionOr]
    //   [GroupByList] [HAVING ExpressionOr] [WINDOW WindowClause]; INTO only while the provider allows it
    G.Define(SubQuerySelectExpression, N(SelectClause) + Opt(N(SelectIntoClause).If(IntoAllowed())) +
                                           Opt(N(FromClause)) + Opt(T(kwWHERE) + Expr) + Opt(N(GroupByList)) +
                                           Opt(T(kwHAVING) + Expr) + Opt(T(kwWINDOW) + N(WindowClause)));
    // SelectClause: SELECT [ (0) ALL | (1) DISTINCT ] SelectItems
    G.Define(SelectClause, T(kwSELECT) + Opt(AnyOf({kwALL, kwDISTINCT})) + N(SelectItems));
    G.Define(SelectItems, Opt(CommaList(N(SelectItem))));
    // SelectItem: (0) '*'; (1) DatabaseObject '.*'; (2) ExpressionOr [[AS] AliasExpression]
    // A name's second token is '.*', a dot or (after a leading dot) a name part: any other ends the
    // reading of alternative 1 before it starts.
    std::vector<int32_t> objectSecond{kDotStar, kDot, kIdentifier, kQuotedIdentifier};
    objectSecond.insert(objectSecond.end(), std::begin(kNonReserved), std::end(kNonReserved));
    G.Define(SelectItem,
             Alt({T(kStar),
                  (N(DatabaseObject) + T(kDotStar)).If(AheadIsAnyOf(2, objectSecond)).If(DotStarFollows()),
                  Expr + Opt(Opt(T(kwAS)) + N(AliasExpression))}));
    // SelectIntoClause: INTO [ (0) TEMPORARY | (1) TEMP ] [TABLE] QualifiedName
    G.Define(SelectIntoClause,
             T(kwINTO) + Opt(AnyOf({kwTEMPORARY, kwTEMP})) + Opt(T(kwTABLE)) + N(QualifiedName));
    // QualifiedName: {Identifier '.'} Identifier, read from the left: Identifier {'.' Identifier}, so that
    // each dot alone decides whether the name goes on
    G.Define(QualifiedName, N(Identifier) + Loop(T(kDot) + N(Identifier)));
    G.Define(GroupByList, T(kwGROUP) + T(kwBY) + CommaList(Expr));
    G.Define(OrderByClause, T(kwORDER) + T(kwBY) + CommaList(N(OrderByItem)));
    // OrderByItem: ExpressionOr [ (0) ASC | (1) DESC ] [NULLS ( (0) FIRST | (1) LAST )]
    G.Define(OrderByItem, Expr + Opt(AnyOf({kwASC, kwDESC})) + Opt(T(kwNULLS) + AnyOf({kwFIRST, kwLAST})));
    G.Define(Limit, T(kwLIMIT) + T(kInteger));
    G.Define(Offset, T(kwOFFSET) + T(kInteger));
    // Dotted names are read from the left, each part deciding by its own token whether it is a name or
    // left out (a dot), and each name by the token after it whether more parts follow; no '.' ever
    // follows a whole name.
    // DatabaseObject: [ [ [ Part '.' ] Part '.' ] Part '.' ] Identifier, Part = [Identifier], read as
    //   Parts(4), Parts(1) = Identifier, Parts(k) = (0) Identifier [ '.' Parts(k - 1) ]; (1) '.' Parts(k - 1)
    TvqGrammarExpr objectParts = N(Identifier);
    for (int k = 2; k <= 4; ++k)
        objectParts = Alt({N(Identifier) + Opt(T(kDot) + objectParts), T(kDot) + objectParts});
    G.Define(DatabaseObject, objectParts);
    // Identifier: (0) Identifier; (1) QuotedIdentifier; (2) NonReservedKeyword
    G.Define(Identifier, Alt({T(kIdentifier), T(kQuotedIdentifier), N(NonReservedKeyword)}));
    G.Define(NonReservedKeyword, AnyOfKinds(kNonReserved, std::size(kNonReserved)));
    // ExpressionOr: the OR, AND and NOT levels as one chain, the tree builder grouping the members by AND
    // and the groups by OR: NotOperand { ( (0) OR | (1) AND ) NotOperand }, where NotOperand is
    // { NOT, unless LIKE, BETWEEN or IN follows it } EqualityComparison
    const TvqGrammarExpr notOperand =
        Loop(T(kwNOT).If(TvqGuard::SecondNextNotIn({kwLIKE, kwBETWEEN, kwIN}))) + N(EqualityComparison);
    G.Define(ExpressionOr, notOperand + Loop(AnyOf({kwOR, kwAND}) + notOperand));
    G.Define(ExpressionsList, Opt(CommaList(Expr)));

    // --- Conditions and operators ---

    // ExpressionCompWithSet: ( ALL | SOME | ANY ) '(' ( (0) ExpressionOr | (1) SubSelectStatement ) ')';
    // ties merged (ANY ((SELECT ...)) reads both ways)
    G.Define(ExpressionCompWithSet,
             AnyOf({kwALL, kwSOME, kwANY}) + T(kLParen) +
                 Alt({Expr, N(SubSelectStatement).If(TvqGuard::NextIn({kwSELECT, kLParen}))}).MergeTies() +
                 T(kRParen));
    // PredicateTail:
    //   (0) [NOT] ( (0) LIKE | (1) ILIKE | (2) SIMILAR TO ) OperatorExpression [ESCAPE OperatorExpression];
    //   (1) OVERLAPS '(' OperatorExpression ',' OperatorExpression ')';
    //   { [NOT] IN '(' InSource ')' } { [NOT] BETWEEN OperatorExpression AND OperatorExpression } as
    //   (2) neither, (3) IN first or (4) BETWEEN first, so that an operand without a tail records one
    //   decision
    const TvqGrammarExpr OE = N(OperatorExpression);
    const TvqGrammarExpr like =
        Opt(T(kwNOT)) + Alt({T(kwLIKE), T(kwILIKE), T(kwSIMILAR) + T(kwTO)}) + OE + Opt(T(kwESCAPE) + OE);
    const TvqGrammarExpr in = Opt(T(kwNOT)) + T(kwIN) + T(kLParen) + N(InSource) + T(kRParen);
    const TvqGrammarExpr between = Opt(T(kwNOT)) + T(kwBETWEEN) + OE + T(kwAND) + OE;
    const TvqGrammarExpr inFirst = in + Loop(in) + Loop(between);
    const TvqGrammarExpr betweenFirst = between + Loop(between);
    const TvqGrammarExpr overlaps = T(kwOVERLAPS) + T(kLParen) + OE + T(kComma) + OE + T(kRParen);
    // No tail, unless the next token opens one (that reading takes it: see EqualityComparison).
    G.Define(PredicateTail,
             Alt({like, overlaps,
                  Nothing().If(NotNextIn({kwNOT, kwLIKE, kwILIKE, kwSIMILAR, kwIN, kwBETWEEN, kwOVERLAPS})),
                  inFirst, betweenFirst}));
    // Predicate (the right operand of '>' and '<'): the left operand is read once, then its tail:
    //   (0) subject-less, a tail that opens with NOT, IN, BETWEEN, LIKE, ILIKE or SIMILAR:
    //       (0) the LIKE form; (1) IN first; (2) BETWEEN first;
    //   (1) OperatorExpression PredicateTail
    // (The subject-less tails are an alternative of their own rather than an empty left operand, so that
    // an operand's first token no longer opens two alternatives.)
    const TvqGrammarExpr subjectLessTails = Alt({like, inFirst, betweenFirst});
    G.Define(Predicate, Alt({subjectLessTails.If(SubjectLess()), OE + N(PredicateTail)}));
    // EqualityComparison, with the relational level and the predicate in it (a relational comparison is
    // never followed by another, and '=' binds more loosely):
    //   (0) subject-less '=' ( EqualityComparison | ExpressionCompWithSet );
    //   (1) subject-less RelationalRight [EqualRight];
    //   (2) subject-less, a predicate tail that opens with NOT, IN, BETWEEN, LIKE, ILIKE or SIMILAR:
    //       ( (0) the LIKE form | (1) IN first | (2) BETWEEN first ), then After;
    //   (3) OperatorExpression PredicateTail After, the two choices as one: (0) LIKE form After;
    //       (1) OVERLAPS form After; (2) to (4) no tail, After's (0) to (2); (5) IN first After;
    //       (6) BETWEEN first After;
    //   (2) and (3) unless '=', '>' or '<' stands first;
    // After: (0) RelationalRight [EqualRight] | (1) EqualRight | (2) nothing (one decision where a
    // predicate stands alone, its readings in the order of two options);
    // RelationalRight: ( '>' | '<' ) ( (0) Predicate | (1) ExpressionCompWithSet );
    // EqualRight: '=' ( (0) EqualityComparison | (1) ExpressionCompWithSet )
    const TvqGrammarExpr equalRight = T(kEq) + Alt({N(EqualityComparison), N(ExpressionCompWithSet)});
    const TvqGrammarExpr relationalRight =
        AnyOf({kGreater, kLess}) + Alt({N(Predicate), N(ExpressionCompWithSet)});
    const TvqGuard noComparisonFirst = NotNextIn({kEq, kGreater, kLess});
    // Where a comparison could go on, it does: a reading that ends one before a token a longer reading
    // takes (a comparison, a predicate's tail, an operator) is dropped there. Nothing after a whole
    // comparison begins with one, so such a reading could only fail further on, and in a chain nested
    // through '=' it ran up through every level before failing (a chain of n comparisons cost n^2).
    const TvqGuard comparisonEnded =
        NotNextIn({kEq,     kGreater,  kLess,     kOperator, kwOPERATOR, kwNOTNULL, kwISNULL,  kwIS,
                   kPlus,   kMinus,    kStar,     kSlash,    kPercent,   kCaret,    kLBracket, kDoubleColon,
                   kwAT,    kwNOT,     kwLIKE,    kwILIKE,   kwSIMILAR,  kwIN,      kwBETWEEN, kwOVERLAPS,
                   kwESCAPE});
    const TvqGrammarExpr equalAfter = Opt(equalRight).ElseIf(NotNextIn({kEq}));
    const TvqGrammarExpr noComparison = Nothing().If(comparisonEnded);
    const TvqGrammarExpr after = Alt({relationalRight + equalAfter, equalRight, noComparison});
    // Of the readings that end at one token (a criterion's left-out operands), the first is the one built:
    // ties merged.
    G.Define(EqualityComparison,
             Alt({equalRight.If(SubjectLess()), (relationalRight + equalAfter).If(SubjectLess()),
                  (subjectLessTails + after).If(SubjectLess()).If(noComparisonFirst),
                  (OE + Alt({like + after, overlaps + after, relationalRight + equalAfter, equalRight,
                             noComparison, inFirst + after, betweenFirst + after})
                            .MergeTies())
                      .If(noComparisonFirst)}));
    // InSource: (0) SubSelectStatement; (1) InList; ties merged (IN ((SELECT ...)) reads both ways)
    G.Define(InSource,
             Alt({N(SubSelectStatement).If(TvqGuard::NextIn({kwSELECT, kLParen})), N(InList)}).MergeTies());
    G.Define(InList, CommaList(Expr));
    // ExpressionNotNull: the levels of the postfix tests in one rule, loosest last:
    //   ( subject-less IS [NOT] TruthValue | AdditiveExpression ) { IS [NOT] TruthValue } { ISNULL } {
    //   NOTNULL },
    // where ISNULL and NOTNULL may each stand alone, subject-less, at the start of their level. After an
    // operand: (0) nothing, or the first test (1) IS, (2) ISNULL, (3) NOTNULL and what may follow it.
    const TvqGrammarExpr isTest = T(kwIS) + Opt(T(kwNOT)) + N(TruthValue);
    const TvqGrammarExpr notNulls = Loop(T(kwNOTNULL));
    const TvqGrammarExpr isNulls = Loop(T(kwISNULL)) + notNulls;
    const TvqGrammarExpr isTests = Loop(isTest) + isNulls;
    const TvqGrammarExpr subjectLessTests[] = {(T(kwNOTNULL) + notNulls).If(SubjectLess()),
                                               (T(kwISNULL) + isNulls).If(SubjectLess()),
                                               (isTest + isTests).If(SubjectLess())};
    const TvqGrammarExpr testsAfter =
        Alt({Nothing(), isTest + isTests, T(kwISNULL) + isNulls, T(kwNOTNULL) + notNulls});
    const TvqGrammarExpr testedOperand = N(AdditiveExpression) + testsAfter;
    G.Define(ExpressionNotNull,
             Alt({subjectLessTests[0], subjectLessTests[1], subjectLessTests[2], testedOperand}));
    // OperatorExpression: ( (0) ( (0) subject-less OperatorSymbol ( ExpressionNotNull | ExpressionCompWithSet
    // )
    //   | (1) ExpressionNotNull that an operator opens whose text is no comparison operator ) Operators
    //   | ExpressionNotNull's other alternatives: (1) to (3) its subject-less tests, then Operators;
    //   (4) its tested operand that no operator opens, then its tests and Operators as one choice );
    // Operators: ( (0) nothing | (1) OperatorSymbol ( (0) ExpressionNotNull | (1) ExpressionCompWithSet )
    //   { the same } { postfix OperatorSymbol } | (2) postfix OperatorSymbol { postfix OperatorSymbol } )
    const TvqGrammarExpr operand = Alt({N(ExpressionNotNull), N(ExpressionCompWithSet)});
    // An operator followed by what can begin an operand is binary: read as postfix, "a || b" would
    // become "a ||" aliased b.
    const TvqTokenKindSet operandStart{kIdentifier,   kQuotedIdentifier,
                                       kInteger,      kFloat,
                                       kString,       kUnicodeString,
                                       kEscapeString, kBitString,
                                       kHexString,    kLParen,
                                       kDollar,       kQuestion,
                                       kColon,        kOperator,
                                       kMinus,        kPlus,
                                       kwCASE,        kwCAST,
                                       kwNULL,        kwTRUE,
                                       kwFALSE,       kwEXISTS,
                                       kwARRAY,       kwROW,
                                       kwSUBSTRING,   kwEXTRACT,
                                       kwDATE,        kwTIME,
                                       kwTIMESTAMP,   kwINTERVAL,
                                       kwNOT};
    // A comparison operator's text is tested only where one could stand: its kinds are these.
    const TvqTokenKindSet operatorKinds{kOperator, kEq, kGreater, kLess};
    // A postfix operator: one not followed by what can begin an operand.
    const TvqGrammarExpr postfix =
        Alt({N(OperatorSymbol).If(TvqGuard::NextIn({kOperator})).If(TvqGuard::AheadNotIn(2, operandStart)),
             N(OperatorSymbol)
                 .If(TvqGuard::NextIn({kwOPERATOR}))
                 .If(TvqGuard::AheadNotIn(4, TvqTokenKindSet{kDot}))
                 .If(TvqGuard::AheadNotIn(5, operandStart)),
             N(OperatorSymbol).If(AheadIsOneOf(4, {kDot})).If(TvqGuard::AheadNotIn(7, operandStart))});
    const TvqGrammarExpr binary = N(OperatorSymbol) + operand;
    // The binary and postfix operators after the first operand are one choice whose first alternative is
    // none of them, so an operand without them records one decision and readings keep the order of
    // loops (fewer operators first).
    // OperatorSymbol: (0) Operator; (1) OPERATOR '(' [Identifier '.'] operator ')'
    G.Define(OperatorSymbol, Alt({T(kOperator), T(kwOPERATOR) + T(kLParen) + Opt(N(Identifier) + T(kDot)) +
                                                    AnyOf({kOperator, kEq, kGreater, kLess, kStar, kPlus,
                                                           kMinus, kSlash, kPercent, kCaret, kQuestion}) +
                                                    T(kRParen)}));
    // TruthValue: (0) TRUE; (1) FALSE; (2) NULL; (3) UNKNOWN
    G.Define(TruthValue, AnyOf({kwTRUE, kwFALSE, kwNULL, kwUNKNOWN}));
    // AdditiveExpression: the three arithmetic levels as one chain of operands, the tree builder nesting
    // them by precedence: SignedExpression { (0) '^' | (1) ( '*' | '/' | '%' ) | (2) ( '+' | '-' ) then
    // ( SignedExpression | ExpressionCompWithSet ) }. ALL/SOME/ANY (...) ends its level: no operator
    // that binds more tightly than the one before it may follow.
    const TvqGrammarExpr signedOperand = N(SignedExpression);
    const TvqGrammarExpr set = N(ExpressionCompWithSet);
    const TvqGrammarExpr arithmetic = Loop(
        Alt({T(kCaret) + Alt({signedOperand, set}),
             AnyOf({kStar, kSlash, kPercent}) + Alt({signedOperand, set + Nothing().If(NotNextIn({kCaret}))}),
             AnyOf({kPlus, kMinus}) +
                 Alt({signedOperand, set + Nothing().If(NotNextIn({kCaret, kStar, kSlash, kPercent}))})}));
    G.Define(AdditiveExpression, signedOperand + arithmetic);
    // SignedExpression: (0) ( '-' | '+' ) SignedExpression; (1) Primary then its postfix forms in their
    // order, { AT TIME ZONE TokenString } { '::' DataType } { '[' ExpressionOr [ ':' ExpressionOr ] ']' },
    // as one choice: (0) none, or the first form (1) AT TIME ZONE, (2) '::', (3) '[' and what may follow.
    const TvqGrammarExpr atTimeZone = T(kwAT) + T(kwTIME) + T(kwZONE) + N(TokenString);
    const TvqGrammarExpr castTo = T(kDoubleColon) + N(DataType);
    const TvqGrammarExpr subscript = T(kLBracket) + Expr + Opt(T(kColon) + Expr) + T(kRBracket);
    const TvqGrammarExpr subscripts = Loop(subscript);
    const TvqGrammarExpr casts = Loop(castTo) + subscripts;
    const TvqGrammarExpr postfixForms =
        Alt({Nothing(), atTimeZone + Loop(atTimeZone) + casts, castTo + casts, subscript + subscripts});
    G.Define(SignedExpression,
             Alt({AnyOf({kMinus, kPlus}) + N(SignedExpression), N(Primary) + postfixForms}));

    // --- Primaries and functions ---

    // Primary: (0) PrefixOperator ( (0) AdditiveExpression | (1) NotOperand ); (1) '(' BracketTail;
    // (2) ExpressionConstant; (3) '$' Integer FieldSelections; (4) ObjectColumn; (5) WindowFunctionCall;
    // (6) ExpressionCaseFunction; (7) ExpressionCast; (8) ExpressionFunctionSubString;
    // (9) ExtractOrLengthFunction; (10) EXISTS '(' SubSelectStatement ')'; (11) '?' [Integer];
    // (12) ':' ( (0) Identifier | (1) Integer ); (13) ArrayConstructor; (14) RowConstructor
    // A prefix operator binds as the server binds it: more loosely than the arithmetic operators, '::',
    // subscripts and AT TIME ZONE, more tightly than any other operator, comparison, test or connective.
    // Its operand is the arithmetic chain after it, read as far as it goes, or, where NOT opens it, what a
    // NOT takes (up to the next AND or OR): "@ a + b" is @(a + b), "@ a = b" (@a) = b, "@ a AND b"
    // (@a) AND b. Either operand ends at one place, so a chain of prefixed comparisons reads one way.
    const TvqGuard arithmeticEnded =
        NotNextIn({kPlus, kMinus, kStar, kSlash, kPercent, kCaret, kLBracket, kDoubleColon, kwAT});
    const TvqGrammarExpr prefixed =
        N(PrefixOperator) + Alt({N(AdditiveExpression) + Nothing().If(arithmeticEnded),
                                 (notOperand + Nothing().If(comparisonEnded)).If(TvqGuard::NextIn({kwNOT}))});
    G.Define(
        Primary,
        Alt({prefixed, T(kLParen) + N(BracketTail), N(ExpressionConstant).If(TypedLiteralMayFollow()),
             T(kDollar) + T(kInteger) + N(FieldSelections), N(ObjectColumn),
             N(WindowFunctionCall).If(CallFollows()), N(ExpressionCaseFunction), N(ExpressionCast),
             N(ExpressionFunctionSubString), N(ExtractOrLengthFunction),
             T(kwEXISTS) + T(kLParen) + N(SubSelectStatement) + T(kRParen), T(kQuestion) + Opt(T(kInteger)),
             T(kColon) + Alt({N(Identifier), T(kInteger)}), N(ArrayConstructor), N(RowConstructor)}));
    // After an operand that no operator opens, its tests and the operators are one choice: (0) neither;
    // (1) the binary operators; (2) the postfix operators; (3) to (5) the tests from IS, ISNULL or
    // NOTNULL on, then the operators (readings that open with the same token keep their order). An
    // operand that an operator opens is written out from the prefix operator of its first primary on, so
    // that a name opens one alternative alone; it may be read alongside the subject-less binary form, so
    // the two share the operators after them, which keeps their readings in order. Where the two end at
    // one token only the first goes on (ties merged), so a criterion's chain of them does not double its
    // readings per operator.
    const TvqGrammarExpr operators =
        Alt({Nothing(), binary + Loop(binary) + Loop(postfix), postfix + Loop(postfix)});
    const TvqGrammarExpr testsAndOperators =
        Alt({Nothing(), binary + Loop(binary) + Loop(postfix), postfix + Loop(postfix),
             isTest + isTests + operators, T(kwISNULL) + isNulls + operators,
             T(kwNOTNULL) + notNulls + operators});
    G.Define(OperatorExpression,
             Alt({Alt({(N(OperatorSymbol) + operand).If(SubjectLess()),
                       (prefixed + postfixForms + arithmetic + testsAfter)
                           .If(TvqGuard::NextIn({kOperator, kEq, kGreater, kLess, kwOPERATOR}))
                           .If(NotAComparisonOperator())})
                          .MergeTies() +
                      operators,
                  subjectLessTests[0] + operators, subjectLessTests[1] + operators,
                  subjectLessTests[2] + operators,
                  (N(AdditiveExpression) + testsAndOperators)
                      .If(NotNextIn({kOperator, kEq, kGreater, kLess, kwOPERATOR}))}));
    // PrefixOperator: (0) OperatorSymbol; (1) one of '=', '>', '<', '*', '/', '%', '^', '::', '.'
    G.Define(PrefixOperator, Alt({N(OperatorSymbol), AnyOf({kEq, kGreater, kLess, kStar, kSlash, kPercent,
                                                            kCaret, kDoubleColon, kDot})}));
    // BracketTail, after '(': (0) ExpressionOr ( (0) ')' FieldSelections | (1) ',' ExpressionOr
    // {',' ExpressionOr} ')' ); (1) SubSelectStatement ')'. ((SELECT ...)) reads as (0) and as (1): ties
    // merged, the first reading built.
    G.Define(BracketTail,
             Alt({Expr + Alt({T(kRParen) + N(FieldSelections), T(kComma) + CommaList(Expr) + T(kRParen)}),
                  (N(SubSelectStatement) + T(kRParen)).If(TvqGuard::NextIn({kwSELECT, kLParen}))})
                 .MergeTies());
    G.Define(FieldSelections, Loop(T(kDot) + N(Identifier)));
    // ObjectColumn: [ [ [ [ Part '.' ] Part '.' ] Part '.' ] Identifier '.' ] Identifier, read from the left
    // as Columns(5): Columns(1) = Identifier; Columns(k) = (0) Identifier [ '.' Columns(k - 1) ];
    // (1) '.' Columns2(k - 1), a part left out, after which two parts at least follow;
    // Columns2(2) = Identifier '.' Identifier; Columns2(k) = (0) Identifier '.' Columns(k - 1);
    // (1) '.' Columns2(k - 1). (No part may be left out where fewer parts would follow it.)
    std::function<TvqGrammarExpr(int, bool)> columnParts = [&](int Parts, bool TwoAtLeast) -> TvqGrammarExpr {
        if (Parts == (TwoAtLeast ? 2 : 1))
            return TwoAtLeast ? N(Identifier) + T(kDot) + N(Identifier) : N(Identifier);
        const TvqGrammarExpr named = TwoAtLeast
                                         ? N(Identifier) + T(kDot) + columnParts(Parts - 1, false)
                                         : N(Identifier) + Opt(T(kDot) + columnParts(Parts - 1, false));
        if (Parts - 1 < 2)
            return named;
        return Alt({named, T(kDot) + columnParts(Parts - 1, true)});
    };
    // A name whose leading parts are left out (".t.c", "..t.c") also reads as the prefix operator '.' before
    // the rest, which goes on wherever the name could (its operand is the arithmetic after it), so the two
    // tie; the prefix reading is the one built. Only where that operand must end, before an AT that opens
    // no time zone, may the name go on alone: anywhere else it is dropped where it ends, or every such
    // name in a chain would double the readings (".t.c + ..t.c + x - .t.c ...").
    const TvqGrammarExpr prefixReadingEnded =
        Nothing().If(TvqGuard::NextIn({kwAT})).If(TvqGuard::AheadNotIn(2, TvqTokenKindSet{kwTIME}));
    G.Define(ObjectColumn, Alt({N(Identifier) + Opt(T(kDot) + columnParts(4, false)),
                                T(kDot) + columnParts(4, true) + prefixReadingEnded}));
    // FunctionCall: ( (0) BuiltinFunctionName | (1) QualifiedName ) '('
    //   ( (0) '*' | (1) [ (0) ALL | (1) DISTINCT ] ExpressionsList [OrderByClause] ) ')'
    // An ORDER BY orders arguments: with none before it ("f(ORDER BY x)") the server refuses the call, and
    // a call without arguments would write no ORDER BY.
    G.Define(FunctionCall,
             Alt({N(BuiltinFunctionName), N(QualifiedName).If(AheadIsOneOf(2, {kLParen, kDot}))}) + T(kLParen) +
                 Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) +
                                    N(ExpressionsList).If(TvqGuard::NextNotIn({kwORDER})) +
                                    Opt(N(OrderByClause))}) +
                 T(kRParen));
    G.Define(BuiltinFunctionName, AnyOf({kwLEFT, kwRIGHT, kwTIMEZONE}));
    // WindowFunctionCall: FunctionCall [ OVER ( (0) '(' WindowSpecification ')' | (1) Identifier ) ]
    G.Define(WindowFunctionCall,
             N(FunctionCall) +
                 Opt(T(kwOVER) + Alt({T(kLParen) + N(WindowSpecification) + T(kRParen), N(Identifier)})));
    // ExpressionCaseFunction: CASE [ExpressionOr] WHEN ExpressionOr THEN ExpressionOr
    //   { WHEN ExpressionOr THEN ExpressionOr } [ELSE ExpressionOr] END
    G.Define(ExpressionCaseFunction, T(kwCASE) + Opt(Expr) + T(kwWHEN) + Expr + T(kwTHEN) + Expr +
                                         Loop(T(kwWHEN) + Expr + T(kwTHEN) + Expr) + Opt(T(kwELSE) + Expr) +
                                         T(kwEND));
    G.Define(ExpressionCast, T(kwCAST) + T(kLParen) + Expr + T(kwAS) + N(DataType) + T(kRParen));
    // ExpressionFunctionSubString: SUBSTRING '(' ExpressionOr ( FROM | ',' ) ExpressionOr
    //   [ ( FOR | ',' ) ExpressionOr ] ')'
    G.Define(ExpressionFunctionSubString, T(kwSUBSTRING) + T(kLParen) + Expr + AnyOf({kwFROM, kComma}) +
                                              Expr + Opt(AnyOf({kwFOR, kComma}) + Expr) + T(kRParen));
    G.Define(ExtractOrLengthFunction, Alt({N(ExtractFunction), N(LengthFunction)}));
    // ArrayConstructor: ARRAY ( (0) '[' ArrayElement {',' ArrayElement} ']' | (1) '(' SubSelectStatement ')'
    // )
    G.Define(ArrayConstructor, T(kwARRAY) + Alt({T(kLBracket) + CommaList(N(ArrayElement)) + T(kRBracket),
                                                 T(kLParen) + N(SubSelectStatement) + T(kRParen)}));
    // ArrayElement: (0) ExpressionOr; (1) ArrayElementList
    G.Define(ArrayElement, Alt({Expr, N(ArrayElementList)}));
    G.Define(ArrayElementList, T(kLBracket) + CommaList(N(ArrayElement)) + T(kRBracket));
    // RowConstructor: ROW '(' [ExpressionOr {',' ExpressionOr}] ')'
    G.Define(RowConstructor, T(kwROW) + T(kLParen) + Opt(CommaList(Expr)) + T(kRParen));
    G.Define(ExtractFunction, T(kwEXTRACT) + T(kLParen) + N(ExtractField) + T(kwFROM) + Expr + T(kRParen));
    // LengthFunction: ( CHAR_LENGTH | CHARACTER_LENGTH | OCTET_LENGTH | BIT_LENGTH ) '(' ExpressionOr ')'
    G.Define(LengthFunction, AnyOf({kwCHAR_LENGTH, kwCHARACTER_LENGTH, kwOCTET_LENGTH, kwBIT_LENGTH}) +
                                 T(kLParen) + Expr + T(kRParen));
    // ExtractField: (0) ExtractTimeUnit; (1) ExtractTimeZoneField; (2) CENTURY ... (12) WEEK
    G.Define(ExtractField, Alt({N(ExtractTimeUnit), N(ExtractTimeZoneField), T(kwCENTURY), T(kwDECADE),
                                T(kwDOY), T(kwDOW), T(kwEPOCH), T(kwISODOW), T(kwISOYEAR), T(kwMILLENNIUM),
                                T(kwQUARTER), T(kwTIMEZONE), T(kwWEEK)}));
    // ExtractTimeUnit: (0) DateTimeField; (1) SECOND; (2) MILLISECONDS; (3) MICROSECONDS
    G.Define(ExtractTimeUnit, Alt({N(DateTimeField), T(kwSECOND), T(kwMILLISECONDS), T(kwMICROSECONDS)}));
    G.Define(ExtractTimeZoneField, AnyOf({kwTIMEZONE_HOUR, kwTIMEZONE_MINUTE}));

    // --- FROM clause and joins ---

    G.Define(FromClause, T(kwFROM) + Opt(N(FromGroup)));
    G.Define(FromGroup, N(FromSource) + Loop(N(JoinedSource)));
    // FromSource: (0) '(' ( (0) FromGroup ')' | (1) SubSelectStatement ')'
    //   [ ObjectAlias [ '(' AliasExpressionsList ')' ] ] ); (1) DatabaseObject [ '(' ExpressionsList ')' ]
    //   [ObjectAlias]: a table function's name is read once.
    // The inner choice merges ties: ((SELECT ...)) is a group holding a derived table and a derived table.
    const TvqGrammarExpr derivedAlias =
        Opt(N(ObjectAlias) + Opt(T(kLParen) + N(AliasExpressionsList) + T(kRParen)));
    G.Define(
        FromSource,
        Alt({T(kLParen) + Alt({N(FromGroup) + T(kRParen), (N(SubSelectStatement) + T(kRParen) + derivedAlias)
                                                              .If(TvqGuard::NextIn({kwSELECT, kLParen}))})
                              .MergeTies(),
             N(DatabaseObject) + Opt(T(kLParen) + N(ExpressionsList) + T(kRParen)) + Opt(N(ObjectAlias))}));
    // JoinedSource: (0) ',' FromSource; (1) CROSS JOIN FromSource;
    // (2) [ (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [OUTER] ] JOIN FromSource
    //     [ JoinedSource {JoinedSource} ] ON ExpressionOr
    G.Define(JoinedSource, Alt({T(kComma) + N(FromSource), T(kwCROSS) + T(kwJOIN) + N(FromSource),
                                Opt(Alt({T(kwINNER), AnyOf({kwLEFT, kwRIGHT, kwFULL}) + Opt(T(kwOUTER))})) +
                                    T(kwJOIN) + N(FromSource) +
                                    Opt((N(JoinedSource) + Loop(N(JoinedSource)))
                                            .If(TvqGuard::LaterAtSameDepth(kwON, kLParen, kRParen))) +
                                    T(kwON) + Expr}));
    G.Define(ObjectAlias, Opt(T(kwAS)) + N(Identifier));

    // --- WINDOW clause ---

    G.Define(WindowClause, CommaList(N(WindowItem)));
    G.Define(WindowItem, N(Identifier) + T(kwAS) + T(kLParen) + N(WindowSpecification) + T(kRParen));
    // WindowSpecification: [Identifier] [PARTITION BY ExpressionOr {',' ExpressionOr}] [OrderByClause]
    //   [ [ (0) RANGE | (1) ROWS ] ( (0) FrameBound | (1) BETWEEN FrameBound AND FrameBound ) ]
    G.Define(WindowSpecification,
             Opt(N(Identifier)) + Opt(T(kwPARTITION) + T(kwBY) + CommaList(Expr)) + Opt(N(OrderByClause)) +
                 Opt(Opt(AnyOf({kwRANGE, kwROWS})) +
                     Alt({N(FrameBound), T(kwBETWEEN) + N(FrameBound) + T(kwAND) + N(FrameBound)})));
    // FrameBound: (0) UNBOUNDED ( (0) PRECEDING | (1) FOLLOWING ); (1) CURRENT ROW;
    // (2) ExpressionOr ( (0) PRECEDING | (1) FOLLOWING )
    G.Define(FrameBound, Alt({T(kwUNBOUNDED) + AnyOf({kwPRECEDING, kwFOLLOWING}), T(kwCURRENT) + T(kwROW),
                              Expr + AnyOf({kwPRECEDING, kwFOLLOWING})}));

    // --- Literals and data types ---

    // DataType: (0) TypeUser; (1) SimpleTypeName; (2) SizedTypeName ['(' Integer ')'];
    // (3) ( (0) DECIMAL | (1) NUMERIC ) ['(' Integer [',' Integer] ')'];
    // (4) ( (0) TIME | (1) TIMESTAMP ) ['(' Integer ')'] [ ( (0) WITH | (1) WITHOUT ) TIME ZONE ]
    G.Define(DataType, Alt({N(TypeUser), N(SimpleTypeName), N(SizedTypeName) + Opt(Length()),
                            AnyOf({kwDECIMAL, kwNUMERIC}) +
                                Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen)),
                            AnyOf({kwTIME, kwTIMESTAMP}) + Opt(Length()) +
                                Opt(AnyOf({kwWITH, kwWITHOUT}) + T(kwTIME) + T(kwZONE))}));
    // SimpleTypeName: the simple-type table, DOUBLE PRECISION as alternative 14.
    std::vector<TvqGrammarExpr> simple;
    for (int32_t k : kSimpleTypesBefore)
        simple.push_back(T(k));
    simple.push_back(T(kwDOUBLE) + T(kwPRECISION));
    for (int32_t k : kSimpleTypesAfter)
        simple.push_back(T(k));
    G.Define(SimpleTypeName, Alt(simple));
    // SizedTypeName: (0) BIT [VARYING]; (1) VARBIT; (2) ( (0) CHAR | (1) CHARACTER ) [VARYING];
    // (3) INTERVAL; (4) FLOAT; (5) NCHAR; (6) NVARCHAR; (7) VARCHAR; (8) BINARY [VARYING]; (9) VARBINARY
    G.Define(SizedTypeName,
             Alt({T(kwBIT) + Opt(T(kwVARYING)), T(kwVARBIT), AnyOf({kwCHAR, kwCHARACTER}) + Opt(T(kwVARYING)),
                  T(kwINTERVAL), T(kwFLOAT), T(kwNCHAR), T(kwNVARCHAR), T(kwVARCHAR),
                  T(kwBINARY) + Opt(T(kwVARYING)), T(kwVARBINARY)}));
    G.Define(TypeUser, N(QualifiedName));
    // TokenString: (0) String; (1) UnicodeString; (2) EscapeString
    G.Define(TokenString, AnyOf({kString, kUnicodeString, kEscapeString}));
    // ExpressionConstant: (0) Integer; (1) Float; (2) NULL; (3) TRUE; (4) FALSE; (5) BitString;
    // (6) HexString; (7) TokenString; (8) DATE TokenString; (9) TIME TokenString; (10) TIMESTAMP TokenString;
    // (11) IntervalLiteral; (12) DataType TokenString, any other type; (13) CURRENT_TIMESTAMP
    // ['(' Integer ')']; (14) CURRENT_DATE; (15) CURRENT_TIME [...]; (16) LOCALTIME [...];
    // (17) LOCALTIMESTAMP [...]; (18) CURRENT_CATALOG; (19) CURRENT_USER; (20) SESSION_USER; (21) USER;
    // (22) DataType TokenString, TIME, TIMESTAMP or INTERVAL not right before the string
    // A typed literal's type is followed by a string, or goes on with '.', '(' or the rest of its words.
    const TvqGuard typedLiteral = AheadIsOneOf(2, {kString, kUnicodeString, kEscapeString, kDot, kLParen,
                                                   kwPRECISION, kwVARYING, kwWITH, kwWITHOUT});
    // DATE, TIME, TIMESTAMP or INTERVAL right before a string is alternative 8 to 11 alone: read as a
    // typed literal too, every such literal would double the complete readings of a statement.
    const TvqGrammarExpr typedLiteral12 = N(DataType) + N(TokenString);
    // TIME, TIMESTAMP or INTERVAL not right before the string is an alternative of its own (22), its type
    // written out in the two forms DataType reads those words in, (0) its alternative 4 and (1) its
    // alternative 2, so that a name does not open it.
    const TvqGrammarExpr timeType =
        Alt({AnyOf({kwTIME, kwTIMESTAMP}) + Opt(Length()) +
                 Opt(AnyOf({kwWITH, kwWITHOUT}) + T(kwTIME) + T(kwZONE)),
             N(SizedTypeName).If(TvqGuard::NextIn({kwINTERVAL})) + Opt(Length())});
    G.Define(
        ExpressionConstant,
        Alt({T(kInteger),
             T(kFloat),
             T(kwNULL),
             T(kwTRUE),
             T(kwFALSE),
             T(kBitString),
             T(kHexString),
             N(TokenString),
             T(kwDATE) + N(TokenString),
             T(kwTIME) + N(TokenString),
             T(kwTIMESTAMP) + N(TokenString),
             N(IntervalLiteral),
             typedLiteral12.If(typedLiteral).If(NotNextIn({kwDATE, kwTIME, kwTIMESTAMP, kwINTERVAL})),
             T(kwCURRENT_TIMESTAMP) + Opt(Length()),
             T(kwCURRENT_DATE),
             T(kwCURRENT_TIME) + Opt(Length()),
             T(kwLOCALTIME) + Opt(Length()),
             T(kwLOCALTIMESTAMP) + Opt(Length()),
             T(kwCURRENT_CATALOG),
             T(kwCURRENT_USER),
             T(kwSESSION_USER),
             T(kwUSER),
             (timeType + N(TokenString))
                 .If(TvqGuard::NextIn({kwTIME, kwTIMESTAMP, kwINTERVAL}))
                 .If(TvqGuard::AheadNotIn(2, TvqTokenKindSet{kString, kUnicodeString, kEscapeString}))}));
    // IntervalLiteral: INTERVAL [ (0) '+' | (1) '-' ] TokenString [IntervalQualifier]
    G.Define(IntervalLiteral,
             T(kwINTERVAL) + Opt(AnyOf({kPlus, kMinus})) + N(TokenString) + Opt(N(IntervalQualifier)));
    // IntervalQualifier: (0) IntervalStartField TO IntervalEndField; (1) IntervalSingleField
    G.Define(IntervalQualifier,
             Alt({N(IntervalStartField) + T(kwTO) + N(IntervalEndField), N(IntervalSingleField)}));
    G.Define(IntervalStartField, N(DateTimeField) + Opt(Length()));
    // IntervalEndField: (0) DateTimeField; (1) SECOND ['(' Integer ')']
    G.Define(IntervalEndField, Alt({N(DateTimeField), T(kwSECOND) + Opt(Length())}));
    // IntervalSingleField: (0) DateTimeField ['(' Integer ')']; (1) SECOND ['(' Integer [',' Integer] ')']
    G.Define(IntervalSingleField,
             Alt({N(DateTimeField) + Opt(Length()),
                  T(kwSECOND) + Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen))}));
    // DateTimeField: (0) YEAR; (1) MONTH; (2) DAY; (3) HOUR; (4) MINUTE
    G.Define(DateTimeField, AnyOf({kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE}));

    for (TvqRule r : {SelectStatement, SubSelectStatement, DatabaseObject, ExpressionOr, SelectItem,
                      FromSource, Identifier})
        G.Start(r);
    G.Finish();
}

const PGSQLGrammar &PgSQLGrammar()
{
    static const PGSQLGrammar grammar;
    return grammar;
}
