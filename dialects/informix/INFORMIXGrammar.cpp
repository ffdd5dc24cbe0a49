#include "dialects/informix/INFORMIXGrammar.h"

#include "dialects/generic/GenericGrammar.h"
#include "dialects/informix/INFORMIXTokens.h"

#include <algorithm>
#include <vector>

using namespace informix;

INFORMIXGrammar::INFORMIXGrammar()
{
    SelectStatement = G.Rule("select_statement");
    Subquery = G.Rule("subquery");
    QueryExpression = G.Rule("query_expression");
    SelectItem = G.Rule("select_item");
    Alias = G.Rule("alias");
    ForClause = G.Rule("for_clause");

    Identifier = G.Rule("identifier");
    KeywordIdentifier = G.Rule("keyword_identifier", true);
    ObjectName = G.Rule("object_name");
    ObjectNamePart = G.Rule("object_name_part");
    DottedName = G.Rule("dotted_name");
    FromList = G.Rule("from_list");
    FromSource = G.Rule("from_source");
    JoinPart = G.Rule("join_part");
    JoinType = G.Rule("join_type", true);
    OuterOrInner = G.Rule("outer_or_inner", true);
    FromAlias = G.Rule("from_alias");

    SearchCondition = G.Rule("search_condition");
    NotCondition = G.Rule("not_condition");
    BooleanValue = G.Rule("boolean_value", true);
    ComparisonOperand = G.Rule("comparison_operand", true);
    InList = G.Rule("in_list", true);
    ComparisonOperator = G.Rule("comparison_operator", true);
    QuantifiedSubquery = G.Rule("quantified_subquery");
    InValueList = G.Rule("in_value_list");

    Expression = G.Rule("expression");
    BinaryOperator = G.Rule("binary_operator", true);
    UnaryExpression = G.Rule("unary_expression");
    Sign = G.Rule("sign", true);
    Postfix = G.Rule("postfix");
    SelectedField = G.Rule("selected_field");
    Primary = G.Rule("primary");
    CastExpression = G.Rule("cast_expression");
    CaseExpression = G.Rule("case_expression");
    SimpleWhen = G.Rule("simple_when", true);
    SearchedWhen = G.Rule("searched_when", true);
    CollectionConstructor = G.Rule("collection_constructor");
    CollectionKind = G.Rule("collection_kind", true);
    CollectionSubquery = G.Rule("collection_subquery");
    TypedName = G.Rule("typed_name");
    FunctionCall = G.Rule("function_call");
    ExpressionList = G.Rule("expression_list");
    StringLiteral = G.Rule("string_literal");

    Literal = G.Rule("literal");
    SequenceReference = G.Rule("sequence_reference");
    DatetimeValue = G.Rule("datetime_value");
    DatetimeRest = G.Rule("datetime_rest");
    Seconds = G.Rule("seconds", true);
    IntervalValue = G.Rule("interval_value");
    DataType = G.Rule("data_type");
    UserTypeName = G.Rule("user_type_name");
    BuiltinType = G.Rule("builtin_type");
    DatetimeField = G.Rule("datetime_field", true);

    DefineQueries();
    DefineNames();
    DefineConditions();
    DefineExpressions();
    DefineLiterals();
    for (TvqRule r : {SelectStatement, Subquery, ObjectName, Expression, SelectItem, SearchCondition,
                      FromSource, Identifier})
        G.Start(r);
    G.Finish();
}

namespace {
TvqGuard DotStarFollows();
} // namespace

void INFORMIXGrammar::DefineQueries()
{
    // order_by_clause = ORDER BY order_by_item { "," order_by_item }, order_by_item = expression
    //   [(0) ASC | (1) DESC]; group_by_clause = GROUP BY expression { "," expression }: read in the
    // statement's, sub-query's and block's levels (levels of their own only passed their parts through).
    const TvqGrammarExpr orderByItem = N(Expression) + Opt(AnyOf({kwASC, kwDESC}));
    const TvqGrammarExpr orderByClause = T(kwORDER) + T(kwBY) + orderByItem + Loop(T(kComma) + orderByItem);
    const TvqGrammarExpr groupByClause =
        T(kwGROUP) + T(kwBY) + N(Expression) + Loop(T(kComma) + N(Expression));
    // select_statement = query_expression [order_by_clause] [for_clause] [";"]
    G.Define(SelectStatement,
             N(QueryExpression) + Opt(orderByClause) + Opt(N(ForClause)) + Opt(T(kSemicolon)));
    // subquery = query_expression [order_by_clause]
    G.Define(Subquery, N(QueryExpression) + Opt(orderByClause));
    // query_expression = query_term { UNION [ALL] query_term }
    // query_term = (0) query_block | (1) "(" query_expression ")"
    // query_block = select_clause [from_clause] [WHERE search_condition] [group_by_clause]
    //               [HAVING search_condition]
    // select_clause = SELECT [SKIP integer] [((0) FIRST | (1) LIMIT | (2) MIDDLE) integer]
    //                 [(0) no mode | (1) ALL | (2) DISTINCT | (3) UNIQUE] select_list
    // select_list = [ select_item { "," select_item } ]
    // from_clause = FROM [from_list]
    // The terms, blocks and their clauses are read in the query expression's level (levels of their own
    // only passed their parts through).
    const TvqGrammarExpr selectList = Opt(N(SelectItem) + Loop(T(kComma) + N(SelectItem)));
    const TvqGrammarExpr selectClause = T(kwSELECT) + Opt(T(kwSKIP) + T(kInteger)) +
                                        Opt(AnyOf({kwFIRST, kwLIMIT, kwMIDDLE}) + T(kInteger)) +
                                        Alt({Nothing(), T(kwALL), T(kwDISTINCT), T(kwUNIQUE)}) + selectList;
    // The FROM clause reads its list in its own level; a bracketed one is a level of its own.
    const TvqGrammarExpr fromClause = T(kwFROM) + Opt(N(FromSource) + Loop(N(JoinPart)));
    const TvqGrammarExpr queryBlock = selectClause + Opt(fromClause) + Opt(T(kwWHERE) + N(SearchCondition)) +
                                      Opt(groupByClause) + Opt(T(kwHAVING) + N(SearchCondition));
    const TvqGrammarExpr queryTerm = Alt({queryBlock, T(kLParen) + N(QueryExpression) + T(kRParen)});
    G.Define(QueryExpression, queryTerm + Loop(T(kwUNION) + Opt(T(kwALL)) + queryTerm));
    // select_item = (0) "*" | (1) alias "=" expression | (2) object_name ".*"
    //             | (3) expression [ [AS] alias ]
    G.Define(SelectItem, Alt({T(kStar), (N(Alias) + T(kEq) + N(Expression)).If(AheadIs(2, {kEq}, kMaxKind)),
                              (N(ObjectName) + T(kDotStar)).If(DotStarFollows()),
                              N(Expression) + Opt(Opt(T(kwAS)) + N(Alias))}));
    // alias = (0) identifier | (1) string_literal
    G.Define(Alias, Alt({N(Identifier), N(StringLiteral)}));
    // for_clause = FOR ( (0) READ ONLY | (1) UPDATE OF identifier { "," identifier } )
    G.Define(ForClause, T(kwFOR) + Alt({T(kwREAD) + T(kwONLY), T(kwUPDATE) + T(kwOF) + N(Identifier) +
                                                                   Loop(T(kComma) + N(Identifier))}));
}

namespace {

// The kinds that can begin an identifier.
std::vector<int32_t> IdentifierStart()
{
    return {kIdentifier, kQuotedIdentifier, kwAVG,   kwMAX,      kwMIN,  kwSUM,  kwCOUNT,
            kwEXTEND,    kwRANGE,           kwSTDEV, kwVARIANCE, kwTRUE, kwFALSE};
}

// The parts of a plain dotted name for the plain-name guards below: the identifier's kinds, and More.
TvqTokenKindSet NameParts(std::initializer_list<int32_t> More = {})
{
    TvqTokenKindSet parts(More);
    for (int32_t k : IdentifierStart())
        parts.Insert(k);
    return parts;
}

// Only paths whose token Ahead is none of Kinds.
TvqGuard AheadNoneOf(int Ahead, const std::vector<int32_t> &Kinds)
{
    TvqTokenKindSet set;
    for (int32_t k : Kinds)
        set.Insert(k);
    return TvqGuard::AheadNotIn(Ahead, set);
}

// What may stand after the first token of a qualifier part and its ".": the "." itself when the part is a
// name, or the next part (a name or another ".") when it is empty.
TvqGuard QualifierAhead(std::initializer_list<int32_t> More)
{
    std::vector<int32_t> kinds = IdentifierStart();
    kinds.push_back(kDot);
    kinds.insert(kinds.end(), More);
    std::vector<int32_t> others;
    for (int32_t k = 0; k <= kMaxKind; ++k)
        if (std::find(kinds.begin(), kinds.end(), k) == kinds.end())
            others.push_back(k);
    return AheadNoneOf(2, others);
}

// A call is tried only where its dotted name is followed by "(": the column reading (a name, then a
// field selected per ".") reads every such name as far, so no error position moves. ROWID, CURRVAL and
// NEXTVAL are parts of such a name too: no call's name holds them (the call reading died before them, where
// the field selected or the sequence reference reads on), and a name that ends in one is no longer also
// read as a call.
TvqGuard CallFollows()
{
    return TvqGuard::PlainListEndsIn(8, kDot, NameParts({kwROWID, kwCURRVAL, kwNEXTVAL}), {kLParen});
}

// An object's ".*" is tried only where it follows a plain dotted name (or a name that is not plain): the
// expression alternative (a name, then a field selected per ".") reads every such name as far, so no
// error position moves. ROWID, CURRVAL and NEXTVAL are items too: the object name stops before them,
// where the field selected or the sequence reference reads on.
TvqGuard DotStarFollows()
{
    return TvqGuard::PlainListEndsIn(8, kDot, NameParts({kwROWID, kwCURRVAL, kwNEXTVAL}), {kDotStar});
}

// A literal is not tried before a plain dotted name (identifiers only): of the literals only a sequence
// reference begins with a name, and it needs CURRVAL or NEXTVAL, no identifier, as its last part. Its
// qualifier's guards would drop the path before it read a token, so no error position moves, and a
// qualified column no longer also opens a literal reading.
TvqGuard NoPlainNameFollows()
{
    return TvqGuard::PlainListEndsIn(8, kDot, NameParts(), {});
}

// A level of an object name that needs Dots dots is not tried before a name of plain parts with fewer:
// the reading with the name's own count of dots reads it all, so no error position moves, and a name of
// one dot no longer opens the deeper levels that die at their missing dot.
TvqGuard NameHasDots(int Dots)
{
    return TvqGuard::PlainListAtLeast(Dots, kDot, NameParts());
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
    return NameRunBefore(NameParts(), kDot, kLParen);
}

} // namespace

void INFORMIXGrammar::DefineNames()
{
    // identifier = (0) identifier | (1) quoted identifier | (2) keyword_identifier
    G.Define(Identifier, Alt({T(kIdentifier), T(kQuotedIdentifier), N(KeywordIdentifier)}));
    G.Define(KeywordIdentifier, AnyOf({kwAVG, kwMAX, kwMIN, kwSUM, kwCOUNT, kwEXTEND, kwRANGE, kwSTDEV,
                                       kwVARIANCE, kwTRUE, kwFALSE}));
    // object_name = [ [ [ part "." ] part "." ] part "." ] identifier, a part being (0) identifier or
    // (1) nothing (before a ".").
    G.Define(ObjectNamePart, Alt({N(Identifier), Nothing().If(TvqGuard::NextIn({kDot}))}));
    // Each qualifier is tried only where a "." can follow its part, and only before a name with as many
    // dots.
    const TvqGuard qualifier = QualifierAhead({});
    G.Define(ObjectName, Opt((Opt((Opt((N(ObjectNamePart) + T(kDot)).If(qualifier).If(NameHasDots(3))) +
                                   N(ObjectNamePart) + T(kDot))
                                      .If(qualifier)
                                      .If(NameHasDots(2))) +
                              N(ObjectNamePart) + T(kDot))
                                 .If(qualifier)
                                 .If(NameHasDots(1))) +
                             N(Identifier));
    // dotted_name = { identifier "." } identifier (a name is one token, so a pass needs its dot next).
    G.Define(DottedName, Loop((N(Identifier) + T(kDot)).If(AheadIs(2, {kDot}, kMaxKind))) + N(Identifier));
    // from_list = from_source { join_part }
    G.Define(FromList, N(FromSource) + Loop(N(JoinPart)));
    // from_source = (0) "(" from_list ")" | (1) object_name "(" expression_list ")" [from_alias]
    //             | (2) object_name [from_alias]
    G.Define(FromSource,
             Alt({T(kLParen) + N(FromList) + T(kRParen),
                  (N(ObjectName) + T(kLParen) + N(ExpressionList) + T(kRParen) + Opt(N(FromAlias)))
                      .If(QualifierAhead({kLParen}))
                      .If(ArgumentsFollow())
                      .If(ArgumentsFollowEmptyPart()),
                  N(ObjectName) + Opt(N(FromAlias))}));
    // join_part = (0) "," from_source | (1) CROSS JOIN from_source
    //           | (2) join_type JOIN from_source [ join_part { join_part } ] ON search_condition
    G.Define(JoinPart, Alt({T(kComma) + N(FromSource), T(kwCROSS) + T(kwJOIN) + N(FromSource),
                            N(JoinType) + T(kwJOIN) + N(FromSource) +
                                Opt((N(JoinPart) + Loop(N(JoinPart)))
                                        .If(TvqGuard::LaterAtSameDepth(kwON, kLParen, kRParen))) +
                                T(kwON) + N(SearchCondition)}));
    // join_type = (0) outer_or_inner | (1) nothing
    G.Define(JoinType, Alt({N(OuterOrInner), Nothing()}));
    // outer_or_inner = (0) INNER | (1) ((0) LEFT | (1) RIGHT | (2) FULL) [OUTER]
    G.Define(OuterOrInner, Alt({T(kwINNER), AnyOf({kwLEFT, kwRIGHT, kwFULL}) + Opt(T(kwOUTER))}));
    // from_alias = [AS] identifier
    G.Define(FromAlias, Opt(T(kwAS)) + N(Identifier));
}

void INFORMIXGrammar::DefineConditions()
{
    // search_condition = and_condition { OR and_condition }, and_condition = not_condition { AND
    // not_condition }: the AND chains are read in the OR chain's level (one of their own only passed
    // their members through).
    const TvqGrammarExpr andCondition = N(NotCondition) + Loop(T(kwAND) + N(NotCondition));
    G.Define(SearchCondition, andCondition + Loop(T(kwOR) + andCondition));
    // not_condition = (0) NOT not_condition, unless LIKE, BETWEEN or IN follows the NOT | a predicate:
    //   (1) "(" search_condition ")" | (2) predicate_subject predicate_tail | (3) EXISTS "(" subquery ")"
    // The predicate, its subject and its tail are read in the negation's level (levels of their own only
    // passed their parts through).
    // predicate_subject = (0) nothing, in criterion mode | (1) expression
    // Left out, the subject has NOT after it only before LIKE, BETWEEN or IN: before any other NOT the
    // two tokens drop it (it died at the token after the NOT, which a negation reads too), so that a
    // negation no longer opens a predicate reading beside it.
    const TvqGrammarExpr subject =
        Alt({Nothing()
                 .If(TvqGuard::AheadPair(1, {kwNOT}, {kwLIKE, kwBETWEEN, kwIN}, true, false))
                 .If(TvqGuard::InCriterionMode()),
             N(Expression)});
    // predicate_tail = (0) "=" boolean_value, in criterion mode
    //   | (1) comparison_operator comparison_operand | (2) IS [NOT] NULL
    //   | (3) [NOT] LIKE expression [ESCAPE expression] | (4) [NOT] BETWEEN expression AND expression
    //   | (5) [NOT] IN "(" in_list ")"
    // The criterion's "= TRUE" is tried only before TRUE or FALSE (the two tokens tell, so "=" no longer
    // opens it beside every comparison): elsewhere it died after the "=", which the comparison reads too.
    const TvqGrammarExpr tail =
        Alt({(T(kEq) + N(BooleanValue))
                 .If(AheadIs(2, {kwTRUE, kwFALSE}, kMaxKind))
                 .If(TvqGuard::InCriterionMode()),
             N(ComparisonOperator) + N(ComparisonOperand), T(kwIS) + Opt(T(kwNOT)) + T(kwNULL),
             Opt(T(kwNOT)) + T(kwLIKE) + N(Expression) + Opt(T(kwESCAPE) + N(Expression)),
             Opt(T(kwNOT)) + T(kwBETWEEN) + N(Expression) + T(kwAND) + N(Expression),
             Opt(T(kwNOT)) + T(kwIN) + T(kLParen) + N(InList) + T(kRParen)});
    G.Define(NotCondition,
             Alt({(T(kwNOT) + N(NotCondition)).If(TvqGuard::SecondNextNotIn({kwLIKE, kwBETWEEN, kwIN})),
                  T(kLParen) + N(SearchCondition) + T(kRParen), subject + tail,
                  T(kwEXISTS) + T(kLParen) + N(Subquery) + T(kRParen)}));
    G.Define(BooleanValue, AnyOf({kwTRUE, kwFALSE}));
    // comparison_operand = (0) expression | (1) quantified_subquery
    G.Define(ComparisonOperand, Alt({N(Expression), N(QuantifiedSubquery)}));
    // in_list = (0) subquery | (1) in_value_list; ties merged (IN ((SELECT ...)) reads both ways)
    G.Define(InList, Alt({N(Subquery), N(InValueList)}).MergeTies());
    G.Define(ComparisonOperator, AnyOf({kEq, kNotEqual, kBangEqual, kLessEqual, kNotGreater, kLess,
                                        kGreaterEqual, kNotLess, kGreater}));
    // quantified_subquery = ((0) ALL | (1) SOME | (2) ANY) "(" subquery ")"
    G.Define(QuantifiedSubquery, AnyOf({kwALL, kwSOME, kwANY}) + T(kLParen) + N(Subquery) + T(kRParen));
    G.Define(InValueList, N(Expression) + Loop(T(kComma) + N(Expression)));
}

void INFORMIXGrammar::DefineExpressions()
{
    // expression = unary_expression { binary_operator unary_expression }: one precedence, read in the
    // expression's own level (a level of its own only passed the operands through).
    G.Define(Expression, N(UnaryExpression) + Loop(N(BinaryOperator) + N(UnaryExpression)));
    G.Define(BinaryOperator, AnyOf({kPlus, kMinus, kStar, kSlash, kConcat}));
    // unary_expression = (0) sign unary_expression | (1) primary { postfix }: the postfixes are read in the
    // unary level (a level of their own only passed the primary through).
    G.Define(UnaryExpression, Alt({N(Sign) + N(UnaryExpression), N(Primary) + Loop(N(Postfix))}));
    G.Define(Sign, AnyOf({kMinus, kPlus}));
    // postfix = (0) "::" data_type | (1) "." selected_field | (2) "[" integer "," integer "]"
    G.Define(Postfix, Alt({T(kCast) + N(DataType), T(kDot) + N(SelectedField),
                           T(kLBracket) + T(kInteger) + T(kComma) + T(kInteger) + T(kRBracket)}));
    // selected_field = (0) identifier | (1) ROWID | (2) "*"
    G.Define(SelectedField, Alt({N(Identifier), T(kwROWID), T(kStar)}));
    // primary = (0) cast_expression | (1) column_reference | (2) case_expression
    //   | (3) collection_constructor | (4) collection_subquery | (5) literal | (6) typed_name
    //   | (7) function_call | (8) "(" subquery ")" | (9) "(" expression ")" | (10) "?" [integer]
    //   | (11) ":" ((0) identifier | (1) integer)
    // A name followed by "(" or "." is no plain column, and a call needs "(" after its name; "(" followed by
    // SELECT or "(" may open a sub-query, anything else cannot. ((SELECT ...)) reads as (8) and as (9): ties
    // merged, the first reading built.
    // The column reference is read in the primary's level: (1) = (0) identifier | (1) ROWID.
    G.Define(Primary,
             Alt({N(CastExpression),
                  Alt({T(kIdentifier), N(Identifier).If(TvqGuard::NextNotIn({kIdentifier})), T(kwROWID)}),
                  N(CaseExpression), N(CollectionConstructor), N(CollectionSubquery),
                  N(Literal).If(NoPlainNameFollows()), N(TypedName).If(AheadIs(2, {kHash}, kMaxKind)),
                  N(FunctionCall).If(AheadIs(2, {kLParen, kDot}, kMaxKind)).If(CallFollows()),
                  (T(kLParen) + N(Subquery) + T(kRParen)).If(AheadIs(2, {kwSELECT, kLParen}, kMaxKind)),
                  T(kLParen) + N(Expression) + T(kRParen), T(kQuestion) + Opt(T(kInteger)),
                  T(kColon) + Alt({N(Identifier), T(kInteger)})})
                 .MergeTies());
    G.Define(CastExpression, T(kwCAST) + T(kLParen) + N(Expression) + T(kwAS) + N(DataType) + T(kRParen));
    // case_expression = CASE ((0) simple_when | (1) searched_when) [ELSE expression] END
    G.Define(CaseExpression,
             T(kwCASE) + Alt({N(SimpleWhen), N(SearchedWhen)}) + Opt(T(kwELSE) + N(Expression)) + T(kwEND));
    G.Define(SimpleWhen, N(Expression) + T(kwWHEN) + N(Expression) + T(kwTHEN) + N(Expression) +
                             Loop(T(kwWHEN) + N(Expression) + T(kwTHEN) + N(Expression)));
    G.Define(SearchedWhen, T(kwWHEN) + N(SearchCondition) + T(kwTHEN) + N(Expression) +
                               Loop(T(kwWHEN) + N(SearchCondition) + T(kwTHEN) + N(Expression)));
    // collection_constructor = collection_kind "(" expression { "," expression } ")"
    G.Define(CollectionConstructor,
             N(CollectionKind) + T(kLParen) + N(Expression) + Loop(T(kComma) + N(Expression)) + T(kRParen));
    G.Define(CollectionKind, AnyOf({kwROW, kwSET, kwMULTISET, kwLIST}));
    G.Define(CollectionSubquery, T(kwMULTISET) + T(kLParen) + N(Subquery) + T(kRParen));
    // typed_name = identifier "#" data_type
    G.Define(TypedName, N(Identifier) + T(kHash) + N(DataType));
    // function_call = dotted_name "(" function_arguments ")", function_arguments = (0) "*"
    //   | (1) [(0) ALL | (1) DISTINCT] expression_list: the arguments and their list are read in the call's
    // level (levels of their own only passed their parts through).
    const TvqGrammarExpr expressionList = Opt(N(Expression) + Loop(T(kComma) + N(Expression)));
    G.Define(FunctionCall, N(DottedName) + T(kLParen) +
                               Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) + expressionList}) +
                               T(kRParen));
    G.Define(ExpressionList, expressionList);
    G.Define(StringLiteral, T(kString));
}

void INFORMIXGrammar::DefineLiterals()
{
    const TvqGrammarExpr precision = T(kLParen) + T(kInteger) + T(kRParen);
    const TvqGrammarExpr qualifier = N(DatetimeField) + T(kwTO) + N(DatetimeField);
    // literal = (0) CURRENT [qualifier [precision]] | (1) CURRENT_ROLE | (2) DEFAULT_ROLE
    //   | (3) DBSERVERNAME | (4) SITENAME | (5) TODAY | (6) USER | (7) string_literal
    //   | (8) integer [UNITS datetime_field] | (9) real [UNITS datetime_field]
    //   | (10) DATETIME "(" datetime_value ")" qualifier [precision]
    //   | (11) INTERVAL "(" [(0) none | (1) "+" | (2) "-"] interval_value ")" datetime_field [precision]
    //        TO datetime_field [precision]
    //   | (12) sequence_reference | (13) NULL
    G.Define(
        Literal,
        Alt({T(kwCURRENT) + Opt(qualifier + Opt(precision)), T(kwCURRENT_ROLE), T(kwDEFAULT_ROLE),
             T(kwDBSERVERNAME), T(kwSITENAME), T(kwTODAY), T(kwUSER), N(StringLiteral),
             T(kInteger) + Opt(T(kwUNITS) + N(DatetimeField)), T(kReal) + Opt(T(kwUNITS) + N(DatetimeField)),
             T(kwDATETIME) + T(kLParen) + N(DatetimeValue) + T(kRParen) + qualifier + Opt(precision),
             T(kwINTERVAL) + T(kLParen) + Alt({Nothing(), T(kPlus), T(kMinus)}) + N(IntervalValue) +
                 T(kRParen) + N(DatetimeField) + Opt(precision) + T(kwTO) + N(DatetimeField) + Opt(precision),
             N(SequenceReference).If(AheadIs(2, {kDot}, kMaxKind)), T(kwNULL)}));
    // sequence_reference = [identifier "."] identifier "." ((0) CURRVAL | (1) NEXTVAL)
    // Each way of the qualifier is tried only where CURRVAL or NEXTVAL stands where it needs one: every
    // dotted name else would keep a sequence reading open up to its last part.
    G.Define(SequenceReference,
             Opt((N(Identifier) + T(kDot)).If(AheadIs(5, {kwCURRVAL, kwNEXTVAL}, kMaxKind)))
                     .ElseIf(AheadIs(3, {kwCURRVAL, kwNEXTVAL}, kMaxKind)) +
                 N(Identifier) + T(kDot) + AnyOf({kwCURRVAL, kwNEXTVAL}));
    const TvqGrammarExpr minuteSecond = Opt(T(kColon) + T(kInteger) + Opt(T(kColon) + N(Seconds)));
    // datetime_value = (0) real | (1) integer datetime_rest
    G.Define(DatetimeValue, Alt({T(kReal), T(kInteger) + N(DatetimeRest)}));
    // datetime_rest = (0) [ "-" integer [ "-" integer [ integer [ ":" integer [ ":" seconds ] ] ] ] ]
    //   | (1) "-" integer integer [ ":" integer [ ":" seconds ] ]
    //   | (2) integer [ ":" integer [ ":" seconds ] ] | (3) ":" integer [ ":" seconds ] | (4) ":" real
    G.Define(
        DatetimeRest,
        Alt({Opt(T(kMinus) + T(kInteger) + Opt(T(kMinus) + T(kInteger) + Opt(T(kInteger) + minuteSecond))),
             T(kMinus) + T(kInteger) + T(kInteger) + minuteSecond, T(kInteger) + minuteSecond,
             T(kColon) + T(kInteger) + Opt(T(kColon) + N(Seconds)), T(kColon) + T(kReal)}));
    G.Define(Seconds, AnyOf({kInteger, kReal}));
    // interval_value = (0) integer [ "-" integer ] | (1) integer integer [ ":" integer [ ":" seconds ] ]
    //   | (2) integer ":" integer [ ":" seconds ] | (3) integer ":" real | (4) real
    G.Define(IntervalValue,
             Alt({T(kInteger) + Opt(T(kMinus) + T(kInteger)), T(kInteger) + T(kInteger) + minuteSecond,
                  T(kInteger) + T(kColon) + T(kInteger) + Opt(T(kColon) + N(Seconds)),
                  T(kInteger) + T(kColon) + T(kReal), T(kReal)}));
    // data_type = (0) user_type_name | (1) builtin_type
    G.Define(DataType, Alt({N(UserTypeName), N(BuiltinType)}));
    // user_type_name = dotted_name, taking every "." name that follows it: such a name would also read as
    // a field selected from the value cast, and each cast of a chain would multiply the readings. After
    // the name: (0) no "." | (1) a "." before no name (a field "*" or ROWID).
    G.Define(UserTypeName,
             N(DottedName) +
                 Alt({Nothing().If(TvqGuard::NextNotIn({kDot})),
                      Nothing().If(TvqGuard::NextIn({kDot})).If(AheadNoneOf(2, IdentifierStart()))}));
    // builtin_type = (0) simple type | (1) length type [ "(" integer ")" ]
    //   | (2) scaled type [ "(" integer [ "," integer ] ")" ]
    //   | (3) ((0) INTERVAL | (1) DATETIME) datetime_field [precision] TO datetime_field [precision]
    //   | (4) ROW "(" identifier data_type { "," identifier data_type } ")"
    //   | (5) ((0) SET | (1) MULTISET | (2) LIST) "(" data_type ")"
    G.Define(BuiltinType, Alt({AnyOf({kwINT, kwINTEGER, kwSMALLINT, kwINT8, kwSMALLFLOAT, kwREAL, kwTEXT,
                                      kwBYTE, kwDATE, kwBOOLEAN, kwBLOB, kwCLOB, kwCOLLECTION}),
                               Alt({T(kwCHAR), T(kwCHARACTER), T(kwNCHAR), T(kwLVARCHAR), T(kwSERIAL),
                                    T(kwSERIAL8), T(kwFLOAT), T(kwDOUBLE) + T(kwPRECISION)}) +
                                   Opt(precision),
                               Alt({T(kwNVARCHAR), T(kwVARCHAR), T(kwCHARACTER) + T(kwVARYING), T(kwDECIMAL),
                                    T(kwDEC), T(kwNUMERIC), T(kwMONEY)}) +
                                   Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen)),
                               AnyOf({kwINTERVAL, kwDATETIME}) + N(DatetimeField) + Opt(precision) + T(kwTO) +
                                   N(DatetimeField) + Opt(precision),
                               T(kwROW) + T(kLParen) + N(Identifier) + N(DataType) +
                                   Loop(T(kComma) + N(Identifier) + N(DataType)) + T(kRParen),
                               AnyOf({kwSET, kwMULTISET, kwLIST}) + T(kLParen) + N(DataType) + T(kRParen)}));
    G.Define(DatetimeField, AnyOf({kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE, kwSECOND, kwFRACTION}));
}

const INFORMIXGrammar &InformixGrammar()
{
    static const INFORMIXGrammar grammar;
    return grammar;
}
