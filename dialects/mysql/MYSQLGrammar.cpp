#include "dialects/mysql/MYSQLGrammar.h"

#include "dialects/generic/GenericGrammar.h"
#include "dialects/generic/JoinListGrammar.h"
#include "dialects/mysql/MYSQLTokens.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <array>

using namespace mysql;

namespace {

// MySQL's join lists (see JoinListGrammar.h): JOIN alone and INNER JOIN may be plain or read an ON, CROSS
// JOIN is only plain, a JOIN after any other join word reads an ON.
void FillMySqlJoinForms(const int32_t *Kinds, int Count, std::vector<uint8_t> &Table)
{
    const auto before = [](const int32_t *Kinds, int At) { return At > 0 ? Kinds[At - 1] : -1; };
    FillJoinForms(
        Kinds, Count, Table, TJoinListKinds{kwJOIN, kwON, kwSELECT, kLParen, kRParen},
        [&](const int32_t *Kinds, int At) {
            const int32_t word = before(Kinds, At);
            return word != kwCROSS && word != kwLEFT && word != kwRIGHT && word != kwFULL && word != kwOUTER;
        },
        [&](const int32_t *Kinds, int At) { return before(Kinds, At) == kwCROSS; });
}

// A query's ORDER BY at the top level (no bracket around it) with nothing after its list that only the
// query reads (LIMIT, PROCEDURE, a locking clause, or a UNION after it) is read by the statement's ORDER BY
// too, and that reading is the one built: the first recognition leaves the query's out there, which read
// the rest of the text a second time. A text only it reads (a subquery read alone) is recognised again.
void FillQueryOrderBy(const int32_t *Kinds, int Count, std::vector<uint8_t> &Table)
{
    // Only the last top-level ORDER with no such word after it is left out, so one walk forward finds it:
    // each token looked up once by its class, since most are none of these. A token stands at the top
    // level where the brackets closed up to it, itself included, match those opened before it.
    enum : uint8_t { kOther, kOpen, kClose, kOrder, kQueryWord };
    static constexpr auto kClass = [] {
        std::array<uint8_t, kMaxKind + 1> c{};
        c[kLParen] = kOpen;
        c[kRParen] = kClose;
        c[kwORDER] = kOrder;
        for (int32_t word : {kwLIMIT, kwPROCEDURE, kwFOR, kwLOCK, kwUNION})
            c[static_cast<std::size_t>(word)] = kQueryWord;
        return c;
    }();
    int depth = 0;
    int leftOut = -1;
    for (int i = 0; i < Count; ++i) {
        switch (kClass[static_cast<std::size_t>(Kinds[i])]) {
        case kOpen:
            ++depth;
            break;
        case kClose:
            --depth;
            break;
        case kOrder:
            if (depth == 0)
                leftOut = i;
            break;
        case kQueryWord:
            if (depth == 0)
                leftOut = -1;
            break;
        default:
            break;
        }
    }
    Table.assign(static_cast<std::size_t>(Count), 1);
    if (leftOut >= 0)
        Table[static_cast<std::size_t>(leftOut)] = 0;
}

TvqGuard SecondNextIs(std::initializer_list<int32_t> Kinds)
{
    return AheadIs(2, Kinds, kMaxKind);
}

// Skips a level of a dotted name only where no dot stands Ahead tokens on. Exact because no dot can follow
// a whole name; it spares the paths that would try every depth of every name. (A skip before a bare "."
// needs no guard: the name after it cannot begin with one, which the recogniser sees by the next token.)
TvqGrammarExpr SkipUnlessDot(const TvqGrammarExpr &Option, int Ahead)
{
    return Option.ElseIf(TvqGuard::AheadNotIn(Ahead, TvqTokenKindSet{kDot}));
}

// A call is tried only where its name is followed by "(" (or is no plain dotted name). The column
// alternative reads every dotted name of up to two dots as far, so no error position moves; keyword
// function names are no items, as no column reads them.
TvqGuard CallFollows()
{
    return TvqGuard::PlainNameEndsIn(2, kDot, kMaxKind, {kwLEFT, kwRIGHT, kwTRIM}, {kLParen});
}

// Takes a level of a dotted name only before a name of plain parts with at least Dots dots (or one that
// is not plain). The readings it drops fail where the reading with the name's own depth has read as far,
// so no error position moves; any token may stand for a part, since every depth asks the same of it.
TvqGuard NameHasDots(int Dots)
{
    TvqTokenKindSet parts;
    for (int32_t k = 0; k <= kMaxKind; ++k)
        if (k != kDot)
            parts.Insert(k);
    return TvqGuard::PlainListAtLeast(Dots, kDot, parts);
}

// An object's ".*" is tried only where it follows a plain name of up to one dot (or a longer one): the
// column reads every such name as far (its levels take their dots as the object name's do), so no error
// position moves, and a qualified column in a select list is no longer also read as an object up to its
// last part.
TvqGuard DotStarFollows()
{
    return TvqGuard::PlainNameEndsIn(1, kDot, kMaxKind, {}, {kDotStar});
}

// A table function is tried only where "(" follows its plain dotted name (or the name has more than one dot):
// the table alternative reads the name by the same rule, so it reads as far, no error position moves, and
// a qualified table no longer keeps a function reading open up to its last part.
TvqGuard ArgumentsFollow()
{
    return TvqGuard::PlainNameEndsIn(1, kDot, kMaxKind, {}, {kLParen});
}

// INTO OUTFILE and INTO DUMPFILE are offered while the context's provider allows an INTO clause.
TvqGuard IntoAllowed()
{
    return TvqGuard::Only([](const TvqBaseParser &P) {
        const TvqBaseSQLContext *context = P.Context();
        const TvqBaseSyntaxProvider *provider = context ? context->SyntaxProvider() : nullptr;
        return !(provider && provider->DenyIntoClause());
    });
}

// The predicate tails of Predicate and ExpressionPredicate: (0) nothing; (1) "=" ( (0) TRUE | (1) FALSE );
// (2) comparison ( (0) additive | (1) sub-query comparison );
// (3) IS [ NOT ] ( (0) NULL | (1) TRUE | (2) FALSE | (3) identifier: UNKNOWN, which is no keyword here );
// (4) [ NOT ] LIKE additive [ ESCAPE additive ]; (5) [ NOT ] ( (0) RLIKE | (1) REGEXP ) additive;
// (6) [ NOT ] BETWEEN additive AND additive; (7) [ NOT ] IN "(" ( (0) sub-select | (1) value list ) ")", ties
// merged (IN ((SELECT ...))).
// Each tail but (0) may be followed by more of (1) to (3), each taking the result so far as its left
// operand, as the server chains them: "a = b = c" is "(a = b) = c", "a LIKE b IS TRUE" is "(a LIKE b) IS
// TRUE". A comparison's right operand stays additive ("a = b LIKE c" is refused: the server reads
// "a = (b LIKE c)"). Ties in the chain merged: "= TRUE" is also a comparison with the name TRUE.
TvqGrammarExpr PredicateTails(const MYSQLGrammar &M, TvqGrammarExpr TruthTail)
{
    const TvqGrammarExpr additive = N(M.AdditiveExpression);
    const TvqGrammarExpr comparison = N(M.ComparisonOperator) + Alt({additive, N(M.SubQueryComparison)});
    const TvqGrammarExpr isTest = T(kwIS) + Opt(T(kwNOT)) + AnyOf({kwNULL, kwTRUE, kwFALSE, kIdentifier});
    const TvqGrammarExpr chain = Loop(Alt({TruthTail, comparison, isTest}).MergeTies());
    return Alt({Nothing(), TruthTail + chain, comparison + chain, isTest + chain,
                Opt(T(kwNOT)) + T(kwLIKE) + additive + Opt(T(kwESCAPE) + additive) + chain,
                Opt(T(kwNOT)) + AnyOf({kwRLIKE, kwREGEXP}) + additive + chain,
                Opt(T(kwNOT)) + T(kwBETWEEN) + additive + T(kwAND) + additive + chain,
                Opt(T(kwNOT)) + T(kwIN) + T(kLParen) +
                    Alt({N(M.SubSelectStatement), N(M.InValueList)}).MergeTies() + T(kRParen) + chain});
}

} // namespace

MYSQLGrammar::MYSQLGrammar()
{
    const char *const names[] = {"SelectStatement",
                                 "SearchCondition",
                                 "QueryExpression",
                                 "OrderByClause",
                                 "SubSelectStatement",
                                 "OrderByItem",
                                 "Expression",
                                 "QueryTerm",
                                 "QuerySpecification",
                                 "SelectClause",
                                 "FromClause",
                                 "GroupByList",
                                 "LimitClause",
                                 "ProcedureClause",
                                 "LockingClause",
                                 "FunctionOrAggregateCall",
                                 "SelectItems",
                                 "StringToken",
                                 "SelectItem",
                                 "ObjectName",
                                 "SelectItemAlias",
                                 "FromGroup",
                                 "FromSource",
                                 "JoinedSource",
                                 "ObjectAlias",
                                 "ArgumentList",
                                 "Identifier",
                                 "InValueList",
                                 "AndCondition",
                                 "NotCondition",
                                 "Predicate",
                                 "AdditiveExpression",
                                 "ComparisonOperator",
                                 "SubQueryComparison",
                                 "AndExpression",
                                 "NotExpression",
                                 "ExpressionPredicate",
                                 "MultiplicativeExpression",
                                 "PrefixExpression",
                                 "PrimaryExpression",
                                 "Constant",
                                 "ObjectColumn",
                                 "ExtractExpression",
                                 "CaseExpression",
                                 "CastExpression",
                                 "GroupConcatCall",
                                 "ConvertExpression",
                                 "TrimExpression",
                                 "IntervalExpression",
                                 "DataType",
                                 "ExtractField",
                                 "DatetimeField",
                                 "TimeZoneField",
                                 "NonSecondDatetimeField",
                                 "UserType",
                                 "QualifiedName",
                                 "KeywordFunctionName",
                                 "SystemVariableKeyword",
                                 "NonReservedKeyword"};
    TvqRule *const rules[] = {&SelectStatement,
                              &SearchCondition,
                              &QueryExpression,
                              &OrderByClause,
                              &SubSelectStatement,
                              &OrderByItem,
                              &Expression,
                              &QueryTerm,
                              &QuerySpecification,
                              &SelectClause,
                              &FromClause,
                              &GroupByList,
                              &LimitClause,
                              &ProcedureClause,
                              &LockingClause,
                              &FunctionOrAggregateCall,
                              &SelectItems,
                              &StringToken,
                              &SelectItem,
                              &ObjectName,
                              &SelectItemAlias,
                              &FromGroup,
                              &FromSource,
                              &JoinedSource,
                              &ObjectAlias,
                              &ArgumentList,
                              &Identifier,
                              &InValueList,
                              &AndCondition,
                              &NotCondition,
                              &Predicate,
                              &AdditiveExpression,
                              &ComparisonOperator,
                              &SubQueryComparison,
                              &AndExpression,
                              &NotExpression,
                              &ExpressionPredicate,
                              &MultiplicativeExpression,
                              &PrefixExpression,
                              &PrimaryExpression,
                              &Constant,
                              &ObjectColumn,
                              &ExtractExpression,
                              &CaseExpression,
                              &CastExpression,
                              &GroupConcatCall,
                              &ConvertExpression,
                              &TrimExpression,
                              &IntervalExpression,
                              &DataType,
                              &ExtractField,
                              &DatetimeField,
                              &TimeZoneField,
                              &NonSecondDatetimeField,
                              &UserType,
                              &QualifiedName,
                              &KeywordFunctionName,
                              &SystemVariableKeyword,
                              &NonReservedKeyword};
    static_assert(sizeof(names) / sizeof(names[0]) == 59 && sizeof(rules) / sizeof(rules[0]) == 59);
    for (int i = 0; i < 59; ++i)
        *rules[i] = G.Rule(QString::fromLatin1(names[i]));

    const TvqGrammarExpr id = N(Identifier);
    const TvqGrammarExpr expr = N(Expression);
    const TvqGrammarExpr str = N(StringToken);
    const TvqGrammarExpr by = T(kwBY);

    // --- Statement structure ---

    // (0) SelectStatement: QueryExpression [ OrderByClause ] [ ";" ]
    G.Define(SelectStatement, N(QueryExpression) + Opt(N(OrderByClause)) + Opt(T(kSemicolon)));
    // (2) QueryExpression: QueryTerm { UNION [ ALL ] QueryTerm }
    G.Define(QueryExpression, N(QueryTerm) + Loop(T(kwUNION) + Opt(T(kwALL)) + N(QueryTerm)));
    // (3) OrderByClause: ORDER BY OrderByItem { "," OrderByItem }
    G.Define(OrderByClause, T(kwORDER) + by + N(OrderByItem) + Loop(T(kComma) + N(OrderByItem)));
    G.Define(SubSelectStatement, N(QueryExpression));
    // (5) OrderByItem: Expression [ ( (0) ASC | (1) DESC ) ]
    G.Define(OrderByItem, expr + Opt(AnyOf({kwASC, kwDESC})));
    // (7) QueryTerm: (0) QuerySpecification; (1) "(" QueryExpression ")" [ [ OrderByClause ] LimitClause ]
    //     The statement's ORDER BY and LIMIT after a bracketed last term ("... UNION (SELECT ...) LIMIT 2")
    //     are read with that term, where no block's LIMIT can stand: a statement's LIMIT read after the
    //     statement would keep a second reading of every block's LIMIT up to the end. Without a LIMIT, an
    //     ORDER BY there is the statement's own. The tree builder gives them to the statement.
    G.Define(QueryTerm, Alt({N(QuerySpecification), T(kLParen) + N(QueryExpression) + T(kRParen) +
                                                        Opt(Opt(N(OrderByClause)) + N(LimitClause))}));
    // (12) LimitClause: (0) LIMIT integer OFFSET integer; (1) LIMIT integer "," integer; (2) LIMIT integer
    //      The first two are tried only where their third word is there; (2) reads as far where it is not.
    G.Define(LimitClause,
             Alt({(T(kwLIMIT) + T(kInteger) + T(kwOFFSET) + T(kInteger)).If(AheadIs(3, {kwOFFSET}, kMaxKind)),
                  (T(kwLIMIT) + T(kInteger) + T(kComma) + T(kInteger)).If(AheadIs(3, {kComma}, kMaxKind)),
                  T(kwLIMIT) + T(kInteger)}));
    // (14) LockingClause: (0) FOR UPDATE; (1) LOCK IN SHARE MODE
    G.Define(LockingClause, Alt({T(kwFOR) + T(kwUPDATE), T(kwLOCK) + T(kwIN) + T(kwSHARE) + T(kwMODE)}));

    // --- Query specification ---

    // (8) QuerySpecification: SelectClause [ FromClause ] [ WHERE Expression ] [ GroupByList ]
    //     [ HAVING Expression ] [ OrderByClause ] [ LimitClause ] [ ProcedureClause ] [ LockingClause ]
    G.Define(QuerySpecification, N(SelectClause) + Opt(N(FromClause)) + Opt(T(kwWHERE) + expr) +
                                     Opt(N(GroupByList)) + Opt(T(kwHAVING) + expr) +
                                     Opt(N(OrderByClause).If(TvqGuard::PreferTable(FillQueryOrderBy, 1))) +
                                     Opt(N(LimitClause)) + Opt(N(ProcedureClause)) + Opt(N(LockingClause)));
    // (9) SelectClause: SELECT ( (0) ALL | (1) DISTINCT | (2) DISTINCTROW | (3) nothing ) { option }
    //     SelectItems [ INTO ( (0) OUTFILE StringToken [ FIELDS [ TERMINATED BY StringToken ]
    //     [ [ OPTIONALLY ] ENCLOSED BY StringToken ] [ ESCAPED BY StringToken ] ]
    //     [ LINES [ STARTING BY StringToken ] [ TERMINATED BY StringToken ] ] | (1) DUMPFILE StringToken ) ]
    const TvqGrammarExpr outfile =
        T(kwOUTFILE) + str +
        Opt(T(kwFIELDS) + Opt(T(kwTERMINATED) + by + str) +
            Opt(Opt(T(kwOPTIONALLY)) + T(kwENCLOSED) + by + str) + Opt(T(kwESCAPED) + by + str)) +
        Opt(T(kwLINES) + Opt(T(kwSTARTING) + by + str) + Opt(T(kwTERMINATED) + by + str));
    G.Define(SelectClause,
             T(kwSELECT) + Alt({T(kwALL), T(kwDISTINCT), T(kwDISTINCTROW), Nothing()}) +
                 Loop(AnyOf({kwHIGH_PRIORITY, kwSTRAIGHT_JOIN, kwSQL_SMALL_RESULT, kwSQL_BIG_RESULT,
                             kwSQL_BUFFER_RESULT, kwSQL_CACHE, kwSQL_NO_CACHE, kwSQL_CALC_FOUND_ROWS})) +
                 N(SelectItems) + Opt((T(kwINTO) + Alt({outfile, T(kwDUMPFILE) + str})).If(IntoAllowed())));
    // (10) FromClause: FROM [ FromGroup ]
    G.Define(FromClause, T(kwFROM) + Opt(N(FromGroup)));
    // (11) GroupByList: GROUP BY Expression { "," Expression } [ WITH ROLLUP ]
    G.Define(GroupByList, T(kwGROUP) + by + expr + Loop(T(kComma) + expr) + Opt(T(kwWITH) + T(kwROLLUP)));
    G.Define(ProcedureClause, T(kwPROCEDURE) + N(FunctionOrAggregateCall));
    // (15) FunctionOrAggregateCall: ( (0) KeywordFunctionName | (1) QualifiedName ) "("
    //      ( (0) "*" | (1) [ ( (0) ALL | (1) DISTINCT ) ] ArgumentList ) ")"
    G.Define(FunctionOrAggregateCall,
             Alt({N(KeywordFunctionName), N(QualifiedName).If(SecondNextIs({kLParen, kDot}))}) + T(kLParen) +
                 Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) + N(ArgumentList)}) + T(kRParen));
    // (16) SelectItems: [ SelectItem { "," SelectItem } ]
    G.Define(SelectItems, Opt(N(SelectItem) + Loop(T(kComma) + N(SelectItem))));
    // (18) SelectItem: (0) "*"; (1) ObjectName ".*"; (2) Expression [ [ AS ] SelectItemAlias ]
    G.Define(SelectItem, Alt({T(kStar), (N(ObjectName) + T(kDotStar)).If(DotStarFollows()),
                              expr + Opt(Opt(T(kwAS)) + N(SelectItemAlias))}));
    // (20) SelectItemAlias: (0) Identifier; (1) StringToken
    G.Define(SelectItemAlias, Alt({id, str}));

    // --- Names and FROM sources ---

    // (17) StringToken: [ Identifier ] string [ COLLATE Identifier ]
    // The introducer is one token, so it is there exactly when a string follows it.
    G.Define(StringToken, Opt(id.If(SecondNextIs({kString}))) + T(kString) + Opt(T(kwCOLLATE) + id));
    // (19) ObjectName: [ ( (0) Identifier | (1) nothing ) "." ] Identifier
    // Its level is skipped without a guard: it and the Identifier after it begin alike (the level also with a
    // bare "."), so the recogniser tells taking from skipping by the two tokens.
    G.Define(ObjectName, Opt((Alt({id, Nothing()}) + T(kDot)).If(NameHasDots(1))) + id);
    // (21) FromGroup: FromSource { JoinedSource }
    G.Define(FromGroup, N(FromSource) + Loop(N(JoinedSource)));
    // (22) FromSource: (0) "(" ( (0) FromGroup ")" | (1) SubSelectStatement ")" [ ObjectAlias ] );
    //      (1) ObjectName "(" ArgumentList ")" [ ObjectAlias ]; (2) ObjectName [ ObjectAlias ]. The inner
    //      choice merges ties: ((SELECT ...)) is a group holding a derived table and a derived table.
    G.Define(FromSource,
             Alt({T(kLParen) + Alt({N(FromGroup) + T(kRParen),
                                    N(SubSelectStatement) + T(kRParen) + Opt(N(ObjectAlias))})
                                   .MergeTies(),
                  (N(ObjectName) + T(kLParen) + N(ArgumentList) + T(kRParen) + Opt(N(ObjectAlias)))
                      .If(ArgumentsFollow()),
                  N(ObjectName) + Opt(N(ObjectAlias))}));
    // (23) JoinedSource: (0) "," FromSource; (1) [ ( (0) CROSS | (1) INNER ) ] JOIN FromSource;
    //      (2) ( (0) ( (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ] ) | (1) nothing ) JOIN
    //      FromSource [ JoinedSource { JoinedSource } ] ON Expression
    //      Where a join list has fewer ON than free JOINs, the ON say which JOINs open (FillMySqlJoinForms).
    G.Define(JoinedSource,
             Alt({T(kComma) + N(FromSource),
                  Opt(AnyOf({kwCROSS, kwINNER})) +
                      T(kwJOIN).If(TvqGuard::TokenTable(FillMySqlJoinForms, kPlainJoin)) + N(FromSource),
                  Alt({Alt({T(kwINNER), AnyOf({kwLEFT, kwRIGHT, kwFULL}) + Opt(T(kwOUTER))}), Nothing()}) +
                      T(kwJOIN).If(TvqGuard::TokenTable(FillMySqlJoinForms, kNestedJoin)) + N(FromSource) +
                      Opt((N(JoinedSource) + Loop(N(JoinedSource)))
                              .If(TvqGuard::LaterAtSameDepth(kwON, kLParen, kRParen))) +
                      T(kwON) + expr}));
    // (24) ObjectAlias: [ AS ] Identifier
    G.Define(ObjectAlias, Opt(T(kwAS)) + id);
    // (25) ArgumentList: [ Expression { "," Expression } ]
    G.Define(ArgumentList, Opt(expr + Loop(T(kComma) + expr)));
    // (26) Identifier: (0) identifier; (1) backquoted identifier; (2) quoted identifier; (3)
    // NonReservedKeyword
    G.Define(Identifier,
             Alt({T(kIdentifier), T(kBackquotedIdentifier), T(kQuotedIdentifier), N(NonReservedKeyword)}));
    // (27) InValueList: Expression { "," Expression }
    G.Define(InValueList, expr + Loop(T(kComma) + expr));

    // --- Conditions and expression levels ---

    const TvqGuard notResolver = TvqGuard::SecondNextNotIn({kwLIKE, kwBETWEEN, kwIN, kwRLIKE, kwREGEXP});
    const TvqGrammarExpr truthTail = T(kEq) + AnyOf({kwTRUE, kwFALSE});
    // (1) SearchCondition: AndCondition { ( (0) OR | (1) "||" ) AndCondition }
    G.Define(SearchCondition, N(AndCondition) + Loop(AnyOf({kwOR, kConcat}) + N(AndCondition)));
    // (6) Expression: AndExpression { ( (0) OR | (1) "||" ) AndExpression }
    G.Define(Expression, N(AndExpression) + Loop(AnyOf({kwOR, kConcat}) + N(AndExpression)));
    // (28) AndCondition: NotCondition { ( (0) AND | (1) "&&" | (2) XOR ) NotCondition }
    //      XOR binds between AND and OR; it shares AND's loop, and the tree builder joins the members
    //      between two XORs by AND first. A rule for the XOR level would take every operand through it.
    G.Define(AndCondition, N(NotCondition) + Loop(AnyOf({kwAND, kAndAnd, kwXOR}) + N(NotCondition)));
    // (29) NotCondition: (0) NOT NotCondition, unless LIKE, BETWEEN, IN, RLIKE or REGEXP follows; (1)
    // Predicate
    G.Define(NotCondition, Alt({(T(kwNOT) + N(NotCondition)).If(notResolver), N(Predicate)}));
    // (30) Predicate: (0) [ AdditiveExpression ] tail, the operand left out only in criterion mode and the
    //      "= TRUE" tail offered only there; (1) EXISTS "(" SubSelectStatement ")"
    G.Define(Predicate, Alt({Opt(N(AdditiveExpression)).ElseIf(TvqGuard::InCriterionMode()) +
                                 PredicateTails(*this, truthTail.If(TvqGuard::InCriterionMode())),
                             T(kwEXISTS) + T(kLParen) + N(SubSelectStatement) + T(kRParen)}));
    // (31) AdditiveExpression: MultiplicativeExpression { ( (0) "+" | (1) "-" | (2) ":=" )
    // MultiplicativeExpression }
    G.Define(AdditiveExpression, N(MultiplicativeExpression) +
                                     Loop(AnyOf({kPlus, kMinus, kAssign}) + N(MultiplicativeExpression)));
    // (32) ComparisonOperator: "=" | "<>" | "!=" | "<=" | "!>" | "<" | ">=" | "!<" | ">" | "<=>"
    G.Define(ComparisonOperator, AnyOf({kEq, kNotEqual, kBangEqual, kLessEqual, kNotGreater, kLess,
                                        kGreaterEqual, kNotLess, kGreater, kNullSafeEqual}));
    // (33) SubQueryComparison: ( (0) ALL | (1) SOME | (2) ANY ) "(" SubSelectStatement ")"
    G.Define(SubQueryComparison,
             AnyOf({kwALL, kwSOME, kwANY}) + T(kLParen) + N(SubSelectStatement) + T(kRParen));
    // (34) AndExpression: NotExpression { ( (0) AND | (1) "&&" | (2) XOR ) NotExpression }, XOR as in
    //      AndCondition
    G.Define(AndExpression, N(NotExpression) + Loop(AnyOf({kwAND, kAndAnd, kwXOR}) + N(NotExpression)));
    // (35) NotExpression: (0) NOT NotExpression (same resolver); (1) ExpressionPredicate
    G.Define(NotExpression, Alt({(T(kwNOT) + N(NotExpression)).If(notResolver), N(ExpressionPredicate)}));
    // (36) ExpressionPredicate: (0) AdditiveExpression tail; (1) EXISTS "(" SubSelectStatement ")"
    G.Define(ExpressionPredicate, Alt({N(AdditiveExpression) + PredicateTails(*this, truthTail),
                                       T(kwEXISTS) + T(kLParen) + N(SubSelectStatement) + T(kRParen)}));
    // (37) MultiplicativeExpression: PrefixExpression { ( "*" | "/" | "%" | MOD | DIV | "|" | "&" | "<<" |
    //      ">>" | "^" ) PrefixExpression }
    G.Define(MultiplicativeExpression,
             N(PrefixExpression) + Loop(AnyOf({kStar, kSlash, kPercent, kwMOD, kwDIV, kBar, kAmp, kShiftLeft,
                                               kShiftRight, kCaret}) +
                                        N(PrefixExpression)));
    // (38) PrefixExpression: (0) ( (0) "-" | (1) "+" | (2) "~" ) PrefixExpression; (1) BINARY
    // PrefixExpression;
    //      (2) PrimaryExpression
    G.Define(PrefixExpression, Alt({AnyOf({kMinus, kPlus, kTilde}) + N(PrefixExpression),
                                    T(kwBINARY) + N(PrefixExpression), N(PrimaryExpression)}));

    // --- Primaries, constants and names ---

    // (39) PrimaryExpression: (0) "(" Expression ")"; (1) Constant; (2) ObjectColumn;
    //      (3) FunctionOrAggregateCall; (4) "(" SubSelectStatement ")"; (5) ExtractExpression;
    //      (6) CaseExpression; (7) CastExpression; (8) GroupConcatCall; (9) ConvertExpression;
    //      (10) TrimExpression; (11) IntervalExpression; (12) question parameter; (13) colon parameter;
    //      (14) variable; (15) ampersand parameter. ((SELECT ...)) reads as (0) and as (4): ties merged,
    //      the first reading built. CAST before "(" is no call in a first recognition: that reading died at
    //      AS beside the cast (a call CAST(x) is read again without the guard).
    G.Define(PrimaryExpression,
             Alt({T(kLParen) + expr + T(kRParen), N(Constant), N(ObjectColumn),
                  N(FunctionOrAggregateCall)
                      .If(SecondNextIs({kLParen, kDot}))
                      .If(CallFollows())
                      .If(TvqGuard::AheadPair(1, {kwCAST}, {kLParen}, false, true)),
                  (T(kLParen) + N(SubSelectStatement) + T(kRParen)).If(SecondNextIs({kwSELECT, kLParen})),
                  N(ExtractExpression), N(CaseExpression), N(CastExpression), N(GroupConcatCall),
                  N(ConvertExpression), N(TrimExpression), N(IntervalExpression), T(kQuestionParameter),
                  T(kColonParameter), T(kVariable), T(kAmpersandParameter)})
                 .MergeTies());
    // (40) Constant: (0) integer; (1) real; (2) NULL; (3) StringToken; (4) hex number; (5) date-time escape;
    //      (6) DATE StringToken; (7) TIME StringToken; (8) TIMESTAMP StringToken; (9) SystemVariableKeyword;
    //      (10) CURRENT_DATE [ "(" ")" ]; (11) CURRENT_TIME; (12) CURRENT_TIMESTAMP; (13) CURRENT_USER;
    //      (14) LOCALTIME; (15) LOCALTIMESTAMP, each with optional empty brackets
    const TvqGrammarExpr brackets = Opt(T(kLParen) + T(kRParen));
    G.Define(Constant, Alt({T(kInteger), T(kReal), T(kwNULL), str, T(kHexNumber), T(kDateTimeEscape),
                            T(kwDATE) + str, T(kwTIME) + str, T(kwTIMESTAMP) + str, N(SystemVariableKeyword),
                            T(kwCURRENT_DATE) + brackets, T(kwCURRENT_TIME) + brackets,
                            T(kwCURRENT_TIMESTAMP) + brackets, T(kwCURRENT_USER) + brackets,
                            T(kwLOCALTIME) + brackets, T(kwLOCALTIMESTAMP) + brackets}));
    // (41) ObjectColumn: [ [ [ Identifier ] "." ] Identifier "." ] Identifier
    //      The outer level is skipped without a guard: it and the Identifier after it begin alike (the level
    //      also with a bare "."), so the recogniser tells taking from skipping by the two tokens.
    G.Define(ObjectColumn, Opt((SkipUnlessDot(Opt((Opt(id) + T(kDot)).If(NameHasDots(2))), 4) + id + T(kDot))
                                   .If(NameHasDots(1))) +
                               id);
    // (55) QualifiedName: { Identifier "." } Identifier
    G.Define(QualifiedName, Loop((id + T(kDot)).If(SecondNextIs({kDot}))) + id);
    // (56) KeywordFunctionName: (0) LEFT; (1) RIGHT; (2) TRIM
    G.Define(KeywordFunctionName, AnyOf({kwLEFT, kwRIGHT, kwTRIM}));
    // (57) SystemVariableKeyword: the 33 words "f_connections" to "f_version", in kind order
    std::vector<TvqGrammarExpr> systemWords;
    for (int32_t k = kwF_CONNECTIONS; k <= kwF_VERSION; ++k)
        systemWords.push_back(T(k));
    G.Define(SystemVariableKeyword, Alt(systemWords));
    // (58) NonReservedKeyword: the keywords that may stand as names; (41) STDDEV besides them, so that the
    //      aggregate the provider offers under that name can be called.
    G.Define(
        NonReservedKeyword,
        AnyOf({kwCAST,     kwAVG,      kwGROUP_CONCAT, kwMIN,       kwMAX,        kwSUM,         kwBIT_AND,
               kwBIT_OR,   kwBIT_XOR,  kwSTD,          kwSTDEV,     kwSTDDEV_POP, kwSTDDEV_SAMP, kwVAR_POP,
               kwVAR_SAMP, kwVARIANCE, kwCOUNT,        kwACTION,    kwBIT,        kwDATE,        kwENUM,
               kwNO,       kwTEXT,     kwTIME,         kwTIMESTAMP, kwKEY,        kwREPLACE,     kwDIV,
               kwMOD,      kwYEAR,     kwQUARTER,      kwMONTH,     kwWEEK,       kwDAY,         kwHOUR,
               kwMINUTE,   kwSECOND,   kwMICROSECOND,  kwDATETIME,  kwTRUE,       kwFALSE,       kwSTDDEV}));

    // --- Special forms and time units ---

    // (42) ExtractExpression: EXTRACT "(" ExtractField FROM Expression ")"
    G.Define(ExtractExpression, T(kwEXTRACT) + T(kLParen) + N(ExtractField) + T(kwFROM) + expr + T(kRParen));
    // (43) CaseExpression: CASE ( (0) Expression | (1) nothing ) WHEN Expression THEN Expression
    //      { WHEN Expression THEN Expression } [ ELSE Expression ] END
    G.Define(CaseExpression, T(kwCASE) + Alt({expr, Nothing()}) + T(kwWHEN) + expr + T(kwTHEN) + expr +
                                 Loop(T(kwWHEN) + expr + T(kwTHEN) + expr) + Opt(T(kwELSE) + expr) +
                                 T(kwEND));
    // (44) CastExpression: CAST "(" Expression AS DataType ")"
    G.Define(CastExpression, T(kwCAST) + T(kLParen) + expr + T(kwAS) + N(DataType) + T(kRParen));
    // (45) GroupConcatCall: GROUP_CONCAT "(" [ DISTINCT ] Expression { "," Expression } [ OrderByClause ]
    //      [ SEPARATOR StringToken ] ")"
    G.Define(GroupConcatCall, T(kwGROUP_CONCAT) + T(kLParen) + Opt(T(kwDISTINCT)) + expr +
                                  Loop(T(kComma) + expr) + Opt(N(OrderByClause)) + Opt(T(kwSEPARATOR) + str) +
                                  T(kRParen));
    // (46) ConvertExpression: CONVERT "(" Expression ( (0) USING | (1) "," ) DataType ")"
    G.Define(ConvertExpression,
             T(kwCONVERT) + T(kLParen) + expr + AnyOf({kwUSING, kComma}) + N(DataType) + T(kRParen));
    // (47) TrimExpression: TRIM "(" ( (0) LEADING | (1) TRAILING | (2) BOTH ) [ Expression ] FROM Expression
    // ")"
    G.Define(TrimExpression, T(kwTRIM) + T(kLParen) + AnyOf({kwLEADING, kwTRAILING, kwBOTH}) + Opt(expr) +
                                 T(kwFROM) + expr + T(kRParen));
    // (48) IntervalExpression: INTERVAL Expression unit (20 units)
    G.Define(IntervalExpression, T(kwINTERVAL) + expr +
                                     AnyOf({kwMICROSECOND,
                                            kwSECOND,
                                            kwMINUTE,
                                            kwHOUR,
                                            kwDAY,
                                            kwWEEK,
                                            kwMONTH,
                                            kwQUARTER,
                                            kwYEAR,
                                            kwSECOND_MICROSECOND,
                                            kwMINUTE_MICROSECOND,
                                            kwMINUTE_SECOND,
                                            kwHOUR_MICROSECOND,
                                            kwHOUR_SECOND,
                                            kwHOUR_MINUTE,
                                            kwDAY_MICROSECOND,
                                            kwDAY_SECOND,
                                            kwDAY_MINUTE,
                                            kwDAY_HOUR,
                                            kwYEAR_MONTH}));
    // (50) ExtractField: (0) DatetimeField; (1) TimeZoneField
    G.Define(ExtractField, Alt({N(DatetimeField), N(TimeZoneField)}));
    // (51) DatetimeField: (0) NonSecondDatetimeField; (1) SECOND
    G.Define(DatetimeField, Alt({N(NonSecondDatetimeField), T(kwSECOND)}));
    G.Define(TimeZoneField, AnyOf({kwTIMEZONE_HOUR, kwTIMEZONE_MINUTE}));
    G.Define(NonSecondDatetimeField, AnyOf({kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE}));

    // --- Data types ---

    // (49) DataType: (0) UserType; (1) ( (0) table A | (1) table B [ "(" integer ")" ] |
    //      (2) table C [ "(" integer [ "," integer ] ")" ] | (3) ( (0) ENUM | (1) SET ) "(" StringToken
    //      { "," StringToken } ")" )
    const TvqGrammarExpr tableA =
        AnyOf({kwBOOL, kwBOOLEAN, kwTINYBLOB, kwTINYTEXT, kwMEDIUMBLOB, kwMEDIUMTEXT, kwLONGBLOB, kwLONGTEXT,
               kwGEOMETRY, kwPOINT, kwLINESTRING, kwPOLYGON, kwMULTIGEOMETRY, kwMULTIPOINT, kwMULTILINESTRING,
               kwMULTIPOLYGON});
    const TvqGrammarExpr tableB =
        Alt({T(kwBIT), T(kwTINYINT), T(kwSMALLINT), T(kwMEDIUMINT), T(kwINT), T(kwUNSIGNED), T(kwINTEGER),
             T(kwBIGINT), T(kwTIMESTAMP), T(kwYEAR), T(kwNCHAR), T(kwNVARCHAR), T(kwVARCHAR),
             Opt(T(kwNATIONAL)) + AnyOf({kwCHAR, kwCHARACTER}) + Opt(T(kwVARYING)), T(kwBINARY),
             T(kwVARBINARY), T(kwBLOB), T(kwTEXT)});
    const TvqGrammarExpr tableC = Alt(
        {T(kwFLOAT), T(kwDOUBLE) + Opt(T(kwPRECISION)), T(kwDECIMAL), T(kwDEC), T(kwNUMERIC), T(kwFIXED)});
    G.Define(DataType,
             Alt({N(UserType),
                  Alt({tableA, tableB + Opt(T(kLParen) + T(kInteger) + T(kRParen)),
                       tableC + Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen)),
                       AnyOf({kwENUM, kwSET}) + T(kLParen) + str + Loop(T(kComma) + str) + T(kRParen)})}));
    G.Define(UserType, N(QualifiedName));

    for (TvqRule start : {SelectStatement, SubSelectStatement, ObjectName, Expression, SelectItem,
                          SearchCondition, FromSource, Identifier})
        G.Start(start);
    G.Finish();
}

const MYSQLGrammar &MySQLGrammar()
{
    static const MYSQLGrammar grammar;
    return grammar;
}
