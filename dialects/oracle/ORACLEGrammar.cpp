#include "dialects/oracle/ORACLEGrammar.h"

#include "dialects/generic/GenericGrammar.h"
#include "dialects/oracle/ORACLETokens.h"

using namespace oracle;

const int32_t kOracleKeywordIdentifiers[kOracleKeywordIdentifierCount] = {
    kwAUTO,      kwBASE64,   kwBINARY,       kwCAST,         kwCONCAT,         kwCUBE,      kwELEMENTS,
    kwEXPAND,    kwEXPLICIT, kwFAST,         kwFASTFIRSTROW, kwFORCE,          kwHASH,      kwKEEP,
    kwKEEPFIXED, kwLOOP,     kwMAXDOP,       kwMERGE,        kwMODEL,          kwNOLOCK,    kwPAGLOCK,
    kwRAW,       kwRANGE,    kwREADCOMMITED, kwREADPAST,     kwREADUNCOMMITED, kwREMOTE,    kwREPEATABLEREAD,
    kwROBUST,    kwROLLUP,   kwROWLOCK,      kwSEED,         kwSERIALIZABLE,   kwTABLOCK,   kwTABLOCKX,
    kwTIES,      kwTYPE,     kwUPDLOCK,      kwVIEWS,        kwXLOCK,          kwXML,       kwXMLDATA,
    kwMONTH,     kwDAY,      kwHOUR,         kwMINUTE,       kwYEAR,           kwTIMESTAMP, kwZONE,
    kwUNTIL,     kwUPDATED,  kwAVG,          kwSUM,          kwCOUNT,          kwMAX,       kwMIN,
    kwSTDEV,     kwSTDEVP,   kwVAR,          kwVARP,         kwDENSE_RANK,     kwTRUE,      kwFALSE,
    kwROWID};

int OracleServerVersionCode(const TvqBaseParser &Parser)
{
    const auto *settings = SettingsOf<ORACLEParserSettings>(Parser);
    return settings ? settings->ServerVersionCode : 10;
}

namespace {

// Only for servers of version code Code and later.
TvqGuard Since(int Code)
{
    return TvqGuard::Only([Code](const TvqBaseParser &P) { return OracleServerVersionCode(P) >= Code; });
}

// Only paths whose token Places on is one of Kinds. It prunes a branch that could not go on anyway.
TvqGuard Ahead(int Places, std::initializer_list<int32_t> Kinds)
{
    return AheadIs(Places, Kinds, kMaxKind);
}

// A column reference ends before a dot only where a member call may follow it: the dotted name from its
// last part on is followed by "(" (or is no plain dotted name of up to four dots). Elsewhere the reading
// that takes the dot as one more part reads at least as far (nothing else reads a dot after a column),
// so no error position moves, and a qualified column is no longer also read as its first part up to the
// dot after it.
TvqGuard MemberCallMayFollow()
{
    TvqTokenKindSet parts{kIdentifier, kQuotedIdentifier};
    for (int32_t kind : kOracleKeywordIdentifiers)
        parts.Insert(kind);
    return TvqGuard::PlainListEndsIn(4, kDot, parts, {kDot, kLParen});
}

// An object's ".*" is tried only where it follows a plain dotted name of up to four dots (or a name that is
// not plain, or one followed by "@"): the column reference reads every such name as far (its loop takes
// the dots as the object name's does), so no error position moves, and a qualified column in a select
// list is no longer also read as an object up to its last part.
TvqGuard DotStarFollows()
{
    return TvqGuard::PlainNameEndsIn(4, kDot, kMaxKind, {}, {kDotStar, kAt});
}

// A column of one name is no column before "(" but in its "(+)": elsewhere the reading dies at the
// bracket, where a call reads the name and the bracket, and went up the expression levels beside the call
// before it did. The one place a column's level may end before "(" (a bracketed query after WITH's
// CYCLE ... DEFAULT) is read again without it (a guard of the first recognition).
TvqGuard NoColumnBeforeBracket()
{
    return TvqGuard::AheadPair(2, {kLParen}, {kPlus}, true, true);
}

// IS NOT's tails part at the word after NOT, which the two kinds that tell the alternatives apart do not
// reach: each of IS NOT NAN, EMPTY and OF is tried only before its word, IS NOT NULL before any other
// word, so that the one reading that reads furthest is the only one run (they all read IS NOT alike).
TvqGuard IsNotThen(std::initializer_list<int32_t> Words, bool ThenIn)
{
    return TvqGuard::AheadPair(2, {kwNOT}, Words, ThenIn, false);
}

// Which of the hierarchical clause's two forms a CONNECT opens, by token: kConnectByLast where no START
// comes after it at its bracket depth before the next query term, else kStartWithLast (the START WITH is
// then the clause's own). Both forms read CONNECT BY's condition, and the one that dies after it read it
// a second time beside the other. Other tokens pass both. A first recognition leaves the other form out
// (a text refused is read again).
constexpr uint8_t kConnectByLast = 1;
constexpr uint8_t kStartWithLast = 2;
void FillConnectByForms(const int32_t *Kinds, int Count, std::vector<uint8_t> &Table)
{
    Table.assign(static_cast<std::size_t>(Count), kConnectByLast | kStartWithLast);
    // From the last token back: whether the next START or query term at each depth is a START (a closing
    // bracket, read backwards, opens a depth; the answer at the bracket's own depth is kept meanwhile).
    // (Kept for the thread's next fill: one runs in most recognitions.)
    thread_local std::vector<uint8_t> outer;
    outer.clear();
    uint8_t startNext = 0;
    for (int i = Count - 1; i >= 0; --i) {
        switch (Kinds[i]) {
        case kRParen:
            outer.push_back(startNext);
            startNext = 0;
            break;
        case kLParen:
            startNext = 0;
            if (!outer.empty()) {
                startNext = outer.back();
                outer.pop_back();
            }
            break;
        case kwSTART:
            startNext = 1;
            break;
        case kwUNION:
        case kwINTERSECT:
        case kwMINUS:
            startNext = 0;
            break;
        case kwCONNECT:
            Table[static_cast<std::size_t>(i)] = startNext ? kStartWithLast : kConnectByLast;
            break;
        default:
            break;
        }
    }
}

// Whether a comma stands in a bracket at the bracket's own depth, by the opening bracket's token: a row
// of expressions has one (kCommaInside), a bracketed expression or condition none (kNoCommaInside). The
// bracket reads as all three alike up to a comma or its end, and the readings that cannot read it went on
// beside the one that can as far as that. A bracket never closed passes both. A first recognition leaves
// the others out (a text refused is read again).
constexpr uint8_t kCommaInside = 1;
constexpr uint8_t kNoCommaInside = 2;
void FillBracketCommas(const int32_t *Kinds, int Count, std::vector<uint8_t> &Table)
{
    Table.assign(static_cast<std::size_t>(Count), kCommaInside | kNoCommaInside);
    // The open brackets, innermost last, each with whether a comma stood in it so far.
    thread_local std::vector<std::pair<int, bool>> open;
    open.clear();
    for (int i = 0; i < Count; ++i) {
        switch (Kinds[i]) {
        case kLParen:
            open.emplace_back(i, false);
            break;
        case kComma:
            if (!open.empty())
                open.back().second = true;
            break;
        case kRParen:
            if (!open.empty()) {
                Table[static_cast<std::size_t>(open.back().first)] =
                    open.back().second ? kCommaInside : kNoCommaInside;
                open.pop_back();
            }
            break;
        default:
            break;
        }
    }
}

// A call whose bracket holds one token and AS or FROM after it (CAST's and EXTRACT's forms read those
// on; no argument list reads them) is not read: it died at that word. That token is no ")": "f() AS x"
// is a call and its alias. A guard of the first recognition, since only those two words' forms read on
// there.
TvqGuard NoFormWordAfterOneToken()
{
    TvqTokenKindSet any;
    for (int32_t kind = 0; kind <= kMaxKind; ++kind)
        if (kind != kRParen)
            any.Insert(kind);
    return TvqGuard::AheadPair(3, any, {kwAS, kwFROM}, false, true);
}

// Whether a cell dimension may be a condition, by its first token: only where one of the words every
// condition holds (a comparison's operator, IS, NOT, LIKE, BETWEEN, IN, EXISTS, REGEXP_LIKE) stands in it
// before the "," or "]" that ends it. The condition read the dimension beside the expression up to its
// end. Other tokens pass. A first recognition leaves it out there (a text refused is read again).
void FillCellDimensions(const int32_t *Kinds, int Count, std::vector<uint8_t> &Table)
{
    Table.assign(static_cast<std::size_t>(Count), 1);
    // The open square brackets, innermost last: the bracket depth inside, the dimension's first token and
    // whether a condition's word stood in it so far.
    struct TOpen
    {
        int Depth;
        int First;
        bool Word;
    };
    thread_local std::vector<TOpen> open;
    open.clear();
    int depth = 0;
    const auto end = [&](int Next) {
        TOpen &o = open.back();
        if (o.First < Count)
            Table[static_cast<std::size_t>(o.First)] = o.Word;
        o.First = Next;
        o.Word = false;
    };
    for (int i = 0; i < Count; ++i) {
        switch (Kinds[i]) {
        case kLParen:
            ++depth;
            break;
        case kRParen:
            --depth;
            break;
        case kLBracket:
            open.push_back({depth, i + 1, false});
            break;
        case kComma:
            if (!open.empty() && open.back().Depth == depth)
                end(i + 1);
            break;
        case kRBracket:
            if (!open.empty()) {
                end(Count);
                open.pop_back();
            }
            break;
        case kEq:
        case kNotEqual:
        case kBangEqual:
        case kLessEqual:
        case kNotGreater:
        case kLess:
        case kGreaterEqual:
        case kNotLess:
        case kGreater:
        case kwIS:
        case kwNOT:
        case kwLIKE:
        case kwBETWEEN:
        case kwIN:
        case kwEXISTS:
        case kwREGEXP_LIKE:
            if (!open.empty())
                open.back().Word = true;
            break;
        default:
            break;
        }
    }
}

// A bracket that opens a query (SELECT or WITH after it) holds no expression, row or condition, which the
// query's reading reads as far: those are not tried there, nor their table asked.
TvqGuard NoQueryInBracket()
{
    return TvqGuard::AheadNotIn(2, TvqTokenKindSet{kwSELECT, kwWITH});
}

TvqGrammarExpr Precision()
{
    return T(kLParen) + T(kInteger) + T(kRParen);
}

} // namespace

ORACLEGrammar::ORACLEGrammar()
{
    // Every rule is inline (true): its start and end leave the replay, two events fewer a use, and the
    // builders' runs of fixed events (ORACLETreeBuilder::TOperandRuns) hold decisions alone.
    SelectStatement = G.Rule("select_statement", true);
    Subquery = G.Rule("subquery", true);
    QueryExpression = G.Rule("query_expression", true);
    QueryTerm = G.Rule("query_term", true);
    QueryBlock = G.Rule("query_block", true);
    SelectClause = G.Rule("select_clause", true);
    SelectList = G.Rule("select_list", true);
    FromClause = G.Rule("from_clause", true);
    GroupByClause = G.Rule("group_by_clause", true);
    Condition = G.Rule("condition", true);
    Expression = G.Rule("expression", true);
    Identifier = G.Rule("identifier", true);
    WithClause = G.Rule("with_clause", true);
    WithClauseItem = G.Rule("with_clause_item", true);
    ColumnAliasList = G.Rule("column_alias_list", true);
    SearchClause = G.Rule("search_clause", true);
    SearchItem = G.Rule("search_item", true);
    CycleClause = G.Rule("cycle_clause", true);
    OrderByClause = G.Rule("order_by_clause", true);
    OrderByItem = G.Rule("order_by_item", true);
    ForUpdateClause = G.Rule("for_update_clause", true);
    SubqueryRestriction = G.Rule("subquery_restriction", true);
    ColumnReference = G.Rule("column_reference", true);
    HierarchicalQueryClause = G.Rule("hierarchical_query_clause", true);
    ModelClause = G.Rule("model_clause", true);
    CellReferenceOptions = G.Rule("cell_reference_options", true);
    ReturnRowsClause = G.Rule("return_rows_clause", true);
    ReferenceModel = G.Rule("reference_model", true);
    MainModel = G.Rule("main_model", true);
    ModelColumnClauses = G.Rule("model_column_clauses", true);
    PartitionByClause = G.Rule("partition_by_clause", true);
    ModelColumnList = G.Rule("model_column_list", true);
    ModelColumn = G.Rule("model_column", true);
    ModelRulesClause = G.Rule("model_rules_clause", true);
    ModelRule = G.Rule("model_rule", true);
    CellAssignment = G.Rule("cell_assignment", true);
    CellDimension = G.Rule("cell_dimension", true);
    ConditionTerm = G.Rule("condition_term", true);
    ConditionFactor = G.Rule("condition_factor", true);
    Predicate = G.Rule("predicate", true);
    PredicateSubject = G.Rule("predicate_subject", true);
    PredicateTail = G.Rule("predicate_tail", true);
    ComparisonOperator = G.Rule("comparison_operator", true);
    ComparisonOperand = G.Rule("comparison_operand", true);
    QuantifiedComparison = G.Rule("quantified_comparison", true);
    ExpressionList = G.Rule("expression_list", true);
    TypeListItem = G.Rule("type_list_item", true);
    ArgumentList = G.Rule("argument_list", true);
    Argument = G.Rule("argument", true);
    AdditiveExpression = G.Rule("additive_expression", true);
    MultiplicativeExpression = G.Rule("multiplicative_expression", true);
    UnaryExpression = G.Rule("unary_expression", true);
    MemberExpression = G.Rule("member_expression", true);
    Primary = G.Rule("primary", true);
    ExpressionRow = G.Rule("expression_row", true);
    FunctionCall = G.Rule("function_call", true);
    Literal = G.Rule("literal", true);
    AnalyticFunction = G.Rule("analytic_function", true);
    WindowingClause = G.Rule("windowing_clause", true);
    DataType = G.Rule("data_type", true);
    BuiltinDataType = G.Rule("builtin_data_type", true);
    FromJoinList = G.Rule("from_join_list", true);
    FromPrimary = G.Rule("from_primary", true);
    JoinContinuation = G.Rule("join_continuation", true);
    FromSource = G.Rule("from_source", true);
    ObjectAlias = G.Rule("object_alias", true);
    PartitionExtension = G.Rule("partition_extension", true);
    SampleClause = G.Rule("sample_clause", true);
    SelectItem = G.Rule("select_item", true);
    QualifiedName = G.Rule("qualified_name", true);
    DatabaseObjectName = G.Rule("database_object_name", true);
    UserTypeName = G.Rule("user_type_name", true);
    KeywordIdentifier = G.Rule("keyword_identifier", true);
    StringLiteral = G.Rule("string_literal", true);
    IntervalLiteral = G.Rule("interval_literal", true);
    IntervalQualifier = G.Rule("interval_qualifier", true);
    IntervalLeadingField = G.Rule("interval_leading_field", true);
    IntervalTrailingField = G.Rule("interval_trailing_field", true);
    SingleIntervalField = G.Rule("single_interval_field", true);
    DatetimeField = G.Rule("datetime_field", true);
    KeepAggregate = G.Rule("keep_aggregate", true);
    CaseExpression = G.Rule("case_expression", true);
    CastExpression = G.Rule("cast_expression", true);
    SubstringFunction = G.Rule("substring_function", true);
    TranslateFunction = G.Rule("translate_function", true);
    ExtractFunction = G.Rule("extract_function", true);
    ExtractField = G.Rule("extract_field", true);
    CursorExpression = G.Rule("cursor_expression", true);
    XmlaggFunction = G.Rule("xmlagg_function", true);
    ListaggFunction = G.Rule("listagg_function", true);
    DatetimeDifferenceInterval = G.Rule("datetime_difference_interval", true);
    WindowFrameBound = G.Rule("window_frame_bound", true);

    DefineQueries();
    DefineClauses();
    DefineModel();
    DefineConditions();
    DefinePrimaries();
    DefineTypesAndNames();
    DefineFrom();
    DefineSpecialForms();
    for (TvqRule r : {SelectStatement, Subquery, DatabaseObjectName, Expression, SelectItem, Condition,
                      FromPrimary, Identifier})
        G.Start(r);
    G.Finish();
}

TvqGrammarExpr ORACLEGrammar::Name() const
{
    return Alt({T(kIdentifier), T(kQuotedIdentifier), N(KeywordIdentifier)});
}

TvqGrammarExpr ORACLEGrammar::ColumnReferenceBody() const
{
    // column_reference = { identifier "." } ( (0) identifier | (1) quoted identifier | (2) keyword_identifier
    //                    | (3) ROWNUM ) [ "@" qualified_name ] [ "(" "+" ")" ]
    // The last part is the identifier's alternatives and ROWNUM in one choice: a column's commonest name
    // reads one decision there, not two.
    return Loop((Name() + T(kDot)).If(Ahead(2, {kDot}))) +
           Alt({T(kIdentifier), T(kQuotedIdentifier), N(KeywordIdentifier), T(kwROWNUM)})
               .If(MemberCallMayFollow()) +
           Opt(T(kAt) + N(QualifiedName)) + Opt((T(kLParen) + T(kPlus) + T(kRParen)).If(Ahead(2, {kPlus})));
}

TvqGrammarExpr ORACLEGrammar::StringLiteralBody() const
{
    // string_literal = (0) national string | (1) string
    return AnyOf({kNationalString, kString});
}

TvqGrammarExpr ORACLEGrammar::LiteralBody() const
{
    // literal = (0) integer | (1) real | (2) NULL | (3) string_literal | (4) hexadecimal | (5) escape literal
    //   | (6) DATE string_literal | (7) TIME string_literal | (8) TIMESTAMP string_literal
    //   | (9) interval_literal | (10) SYSDATE | (11) UID | (12) USER | (13) ROWID | (14) LEVEL
    return Alt({T(kInteger), T(kReal), T(kwNULL), StringLiteralBody(), T(kHexInteger), T(kOdbcLiteral),
                T(kwDATE) + StringLiteralBody(), T(kwTIME) + StringLiteralBody(),
                T(kwTIMESTAMP) + StringLiteralBody(), N(IntervalLiteral), T(kwSYSDATE), T(kwUID), T(kwUSER),
                T(kwROWID), T(kwLEVEL)});
}

void ORACLEGrammar::DefineQueries()
{
    // select_statement = [ with_clause ] query_expression [ order_by_clause ] [ for_update_clause ]
    //                    [ subquery_restriction ] [ (0) ";" | (1) "/" ]
    G.Define(SelectStatement, Opt(N(WithClause).If(Since(9))) + N(QueryExpression) + Opt(N(OrderByClause)) +
                                  Opt(N(ForUpdateClause)) + Opt(N(SubqueryRestriction)) +
                                  Opt(AnyOf({kSemicolon, kSlash})));
    // subquery = [ with_clause ] query_expression [ order_by_clause ]
    G.Define(Subquery, Opt(N(WithClause).If(Since(9))) + N(QueryExpression) + Opt(N(OrderByClause)));
    // query_expression = query_term { ( (0) UNION [ ALL ] | (1) INTERSECT | (2) MINUS ) query_term }
    G.Define(QueryExpression,
             N(QueryTerm) +
                 Loop(Alt({T(kwUNION) + Opt(T(kwALL)), T(kwINTERSECT), T(kwMINUS)}) + N(QueryTerm)));
    // query_term = (0) query_block | (1) "(" query_expression ")"
    G.Define(QueryTerm, Alt({N(QueryBlock), T(kLParen) + N(QueryExpression) + T(kRParen)}));
    // query_block = select_clause [ from_clause ] [ WHERE condition ] [ hierarchical_query_clause ]
    //               [ group_by_clause ] [ HAVING condition ] [ model_clause ]
    G.Define(QueryBlock, N(SelectClause) + Opt(N(FromClause)) + Opt(T(kwWHERE) + N(Condition)) +
                             Opt(N(HierarchicalQueryClause).If(Since(9))) + Opt(N(GroupByClause)) +
                             Opt(T(kwHAVING) + N(Condition)) + Opt(N(ModelClause)));
    // select_clause = SELECT ( (0) nothing | (1) ALL | (2) DISTINCT | (3) UNIQUE ) select_list
    // With no quantifier, a list that opens with one of its words reads it as a call's name, which needs
    // "(" after it: elsewhere that reading died at the word after, which the quantifier read too.
    G.Define(
        SelectClause,
        T(kwSELECT) +
            Alt({Nothing().If(TvqGuard::AheadPair(1, {kwALL, kwDISTINCT, kwUNIQUE}, {kLParen}, true, false)),
                 T(kwALL), T(kwDISTINCT), T(kwUNIQUE)}) +
            N(SelectList));
    // select_list = [ select_item { "," select_item } ]
    G.Define(SelectList, Opt(N(SelectItem) + Loop(T(kComma) + N(SelectItem))));
    // from_clause = FROM [ from_join_list ]
    G.Define(FromClause, T(kwFROM) + Opt(N(FromJoinList)));
    // group_by_clause = GROUP BY expression { "," expression }
    G.Define(GroupByClause, T(kwGROUP) + T(kwBY) + N(Expression) + Loop(T(kComma) + N(Expression)));
    // condition = condition_term { OR condition_term }
    G.Define(Condition, N(ConditionTerm) + Loop(T(kwOR) + N(ConditionTerm)));
    G.Define(Expression, N(AdditiveExpression));
    // identifier = (0) identifier | (1) quoted identifier | (2) keyword_identifier
    G.Define(Identifier, Name());
    std::vector<TvqGrammarExpr> words;
    for (int32_t kind : kOracleKeywordIdentifiers)
        words.push_back(T(kind));
    G.Define(KeywordIdentifier, Alt(words));
}

void ORACLEGrammar::DefineClauses()
{
    // with_clause = WITH with_clause_item { "," with_clause_item }
    G.Define(WithClause, T(kwWITH) + N(WithClauseItem) + Loop(T(kComma) + N(WithClauseItem)));
    // with_clause_item = identifier [ "(" column_alias_list ")" ] AS "(" subquery ")" [ search_clause ]
    //                    [ cycle_clause ]
    G.Define(WithClauseItem, Name() + Opt(T(kLParen) + N(ColumnAliasList) + T(kRParen)) + T(kwAS) +
                                 T(kLParen) + N(Subquery) + T(kRParen) + Opt(N(SearchClause)) +
                                 Opt(N(CycleClause)));
    G.Define(ColumnAliasList, Name() + Loop(T(kComma) + Name()));
    // search_clause = SEARCH ( (0) DEPTH | (1) BREADTH ) FIRST BY search_item { "," search_item } SET
    // identifier
    G.Define(SearchClause, T(kwSEARCH) + AnyOf({kwDEPTH, kwBREADTH}) + T(kwFIRST) + T(kwBY) + N(SearchItem) +
                               Loop(T(kComma) + N(SearchItem)) + T(kwSET) + Name());
    // search_item = identifier [ (0) ASC | (1) DESC ] [ (0) NULLS FIRST | (1) NULLS LAST ]
    G.Define(SearchItem,
             Name() + Opt(AnyOf({kwASC, kwDESC})) +
                 Opt(Alt({(T(kwNULLS) + T(kwFIRST)).If(Ahead(2, {kwFIRST})), T(kwNULLS) + T(kwLAST)})));
    // cycle_clause = CYCLE identifier { "," identifier } SET identifier TO expression DEFAULT expression
    G.Define(CycleClause, T(kwCYCLE) + Name() + Loop(T(kComma) + Name()) + T(kwSET) + Name() + T(kwTO) +
                              N(Expression) + T(kwDEFAULT) + N(Expression));
    // order_by_clause = ORDER [ SIBLINGS ] BY order_by_item { "," order_by_item }
    G.Define(OrderByClause,
             T(kwORDER) + Opt(T(kwSIBLINGS)) + T(kwBY) + N(OrderByItem) + Loop(T(kComma) + N(OrderByItem)));
    // order_by_item = expression [ (0) ASC | (1) DESC ] [ NULLS ( (0) FIRST | (1) LAST ) ]
    G.Define(OrderByItem,
             N(Expression) + Opt(AnyOf({kwASC, kwDESC})) + Opt(T(kwNULLS) + AnyOf({kwFIRST, kwLAST})));
    // for_update_clause = FOR UPDATE [ OF column_reference { "," column_reference } ]
    //                     [ (0) NOWAIT | (1) WAIT integer ]
    G.Define(ForUpdateClause, T(kwFOR) + T(kwUPDATE) +
                                  Opt(T(kwOF) + N(ColumnReference) + Loop(T(kComma) + N(ColumnReference))) +
                                  Opt(Alt({T(kwNOWAIT), (T(kwWAIT) + T(kInteger)).If(Since(9))})));
    // subquery_restriction = WITH ( (0) READ ONLY | (1) CHECK OPTION [ CONSTRAINT condition ] )
    G.Define(SubqueryRestriction,
             T(kwWITH) + Alt({T(kwREAD) + T(kwONLY),
                              T(kwCHECK) + T(kwOPTION) + Opt(T(kwCONSTRAINT) + N(Condition))}));
    G.Define(ColumnReference, ColumnReferenceBody());
    // hierarchical_query_clause = (0) [ START WITH condition ] CONNECT BY [ NOCYCLE ] condition
    //                           | (1) CONNECT BY [ NOCYCLE ] condition START WITH condition
    const TvqGrammarExpr connectBy = T(kwCONNECT) + T(kwBY) + Opt(T(kwNOCYCLE).If(Since(10))) + N(Condition);
    const TvqGrammarExpr startWith = T(kwSTART) + T(kwWITH) + N(Condition);
    G.Define(HierarchicalQueryClause,
             Alt({Opt(startWith).ElseIf(TvqGuard::TokenTable(FillConnectByForms, kConnectByLast)) + connectBy,
                  (connectBy + startWith).If(TvqGuard::TokenTable(FillConnectByForms, kStartWithLast))}));
}

void ORACLEGrammar::DefineModel()
{
    // [ cell_reference_options ], whose body may be empty and then reads what skipping it reads: the empty
    // body is the first of the two readings and the one kept, so the skip is not run beside it (it
    // doubled every path from there to the end of the text).
    const auto CellOptions = [this] {
        return Opt(N(CellReferenceOptions)).ElseIf(TvqGuard::Only([](const TvqBaseParser &) {
            return false;
        }));
    };
    // model_clause = MODEL [ cell_reference_options ] [ return_rows_clause ] { reference_model } main_model
    G.Define(ModelClause,
             T(kwMODEL) + CellOptions() + Opt(N(ReturnRowsClause)) + Loop(N(ReferenceModel)) + N(MainModel));
    // cell_reference_options = [ (0) IGNORE NAV | (1) KEEP NAV | (2) nothing ]
    //                          [ (0) UNIQUE DIMENSION | (1) UNIQUE SINGLE REFERENCE | (2) nothing ]
    G.Define(CellReferenceOptions, Alt({T(kwIGNORE) + T(kwNAV), T(kwKEEP) + T(kwNAV), Nothing()}) +
                                       Alt({(T(kwUNIQUE) + T(kwDIMENSION)).If(Ahead(2, {kwDIMENSION})),
                                            T(kwUNIQUE) + T(kwSINGLE) + T(kwREFERENCE), Nothing()}));
    // return_rows_clause = RETURN ( (0) ALL | (1) UPDATED ) ROWS
    G.Define(ReturnRowsClause, T(kwRETURN) + AnyOf({kwALL, kwUPDATED}) + T(kwROWS));
    // reference_model = REFERENCE identifier ON "(" subquery ")" model_column_clauses [
    // cell_reference_options ]
    G.Define(ReferenceModel, T(kwREFERENCE) + Name() + T(kwON) + T(kLParen) + N(Subquery) + T(kRParen) +
                                 N(ModelColumnClauses) + CellOptions());
    // main_model = [ MAIN identifier ] model_column_clauses [ cell_reference_options ] model_rules_clause
    G.Define(MainModel,
             Opt(T(kwMAIN) + Name()) + N(ModelColumnClauses) + CellOptions() + N(ModelRulesClause));
    // model_column_clauses = [ partition_by_clause [ identifier ] ] DIMENSION BY "(" model_column_list ")"
    //                        MEASURES "(" model_column_list ")"
    G.Define(ModelColumnClauses, Opt(N(PartitionByClause) + Opt(Name())) + T(kwDIMENSION) + T(kwBY) +
                                     T(kLParen) + N(ModelColumnList) + T(kRParen) + T(kwMEASURES) +
                                     T(kLParen) + N(ModelColumnList) + T(kRParen));
    // partition_by_clause = PARTITION BY ( (0) "(" expression { "," expression } ")"
    //                                     | (1) expression { "," expression } )
    // Ties merged: a bracketed list of one or more plain expressions reads as (0) and as (1), a bracketed
    // expression, and the two readings went on alike side by side; the first is built.
    G.Define(PartitionByClause,
             T(kwPARTITION) + T(kwBY) +
                 Alt({T(kLParen) + N(Expression) + Loop(T(kComma) + N(Expression)) + T(kRParen),
                      N(Expression) + Loop(T(kComma) + N(Expression))})
                     .MergeTies());
    G.Define(ModelColumnList, N(ModelColumn) + Loop(T(kComma) + N(ModelColumn)));
    // model_column = expression [ [ AS ] identifier ]
    G.Define(ModelColumn, N(Expression) + Opt(Opt(T(kwAS)) + Name()));
    // model_rules_clause = RULES ( (0) nothing | (1) UPDATE | (2) UPSERT [ ALL ] )
    //   ( (0) nothing | (1) ( (0) AUTOMATIC | (1) SEQUENTIAL ) ORDER )
    //   [ ITERATE "(" integer ")" [ UNTIL "(" condition ")" ] ] "(" model_rule { "," model_rule } ")"
    const TvqGrammarExpr ruleMode = Alt({Nothing(), T(kwUPDATE), T(kwUPSERT) + Opt(T(kwALL))});
    G.Define(ModelRulesClause,
             T(kwRULES) + ruleMode + Alt({Nothing(), AnyOf({kwAUTOMATIC, kwSEQUENTIAL}) + T(kwORDER)}) +
                 Opt(T(kwITERATE) + Precision() + Opt(T(kwUNTIL) + T(kLParen) + N(Condition) + T(kRParen))) +
                 T(kLParen) + N(ModelRule) + Loop(T(kComma) + N(ModelRule)) + T(kRParen));
    // model_rule = rule mode, cell_assignment [ order_by_clause ] "=" expression
    G.Define(ModelRule, ruleMode + N(CellAssignment) + Opt(N(OrderByClause)) + T(kEq) + N(Expression));
    // cell_assignment = column_reference "[" cell_dimension { "," cell_dimension } "]"
    G.Define(CellAssignment, N(ColumnReference) + T(kLBracket) + N(CellDimension) +
                                 Loop(T(kComma) + N(CellDimension)) + T(kRBracket));
    // cell_dimension = (0) condition | (1) expression
    G.Define(CellDimension,
             Alt({N(Condition).If(TvqGuard::TokenTable(FillCellDimensions, 1)), N(Expression)}));
}

void ORACLEGrammar::DefineConditions()
{
    G.Define(ConditionTerm, N(ConditionFactor) + Loop(T(kwAND) + N(ConditionFactor)));
    // condition_factor = (0) NOT condition_factor, unless LIKE, BETWEEN or IN follows the NOT | (1) predicate
    G.Define(ConditionFactor,
             Alt({(T(kwNOT) + N(ConditionFactor)).If(TvqGuard::SecondNextNotIn({kwLIKE, kwBETWEEN, kwIN})),
                  N(Predicate)}));
    // predicate = (0) "(" condition ")" | (1) predicate_subject predicate_tail | (2) EXISTS "(" subquery ")"
    //           | (3) REGEXP_LIKE "(" argument_list ")"
    G.Define(Predicate,
             Alt({(T(kLParen) + N(Condition) + T(kRParen))
                      .If(NoQueryInBracket())
                      .If(TvqGuard::TokenTable(FillBracketCommas, kNoCommaInside)),
                  N(PredicateSubject) + N(PredicateTail), T(kwEXISTS) + T(kLParen) + N(Subquery) + T(kRParen),
                  T(kwREGEXP_LIKE) + T(kLParen) + N(ArgumentList) + T(kRParen)}));
    // predicate_subject = (0) nothing, only in criterion mode | (1) expression
    G.Define(PredicateSubject, Alt({Nothing().If(TvqGuard::InCriterionMode()), N(Expression)}));
    // predicate_tail = (0) "=" ( (0) TRUE | (1) FALSE ), only in criterion mode
    //   | (1) comparison_operator comparison_operand | (2) IS [ NOT ] NULL | (3) IS [ NOT ] NAN
    //   | (4) IS [ NOT ] EMPTY | (5) IS [ NOT ] OF [ TYPE ] "(" type_list_item { "," type_list_item } ")"
    //   | (6) [ NOT ] LIKE expression [ ESCAPE expression ] | (7) [ NOT ] BETWEEN expression AND expression
    //   | (8) [ NOT ] IN expression
    const TvqGrammarExpr isNot = T(kwIS) + Opt(T(kwNOT));
    // The criterion's "= TRUE" is tried only before TRUE or FALSE (the two tokens tell, so "=" no longer
    // opens it beside every comparison): elsewhere it died after the "=", which the comparison reads too.
    G.Define(PredicateTail, Alt({(T(kEq) + AnyOf({kwTRUE, kwFALSE}))
                                     .If(Ahead(2, {kwTRUE, kwFALSE}))
                                     .If(TvqGuard::InCriterionMode()),
                                 N(ComparisonOperator) + N(ComparisonOperand),
                                 (isNot + T(kwNULL)).If(IsNotThen({kwNAN, kwEMPTY, kwOF}, false)),
                                 (isNot + T(kwNAN)).If(IsNotThen({kwNAN}, true)),
                                 (isNot + T(kwEMPTY)).If(IsNotThen({kwEMPTY}, true)),
                                 (isNot + T(kwOF) + Opt(T(kwTYPE)) + T(kLParen) + N(TypeListItem) +
                                  Loop(T(kComma) + N(TypeListItem)) + T(kRParen))
                                     .If(IsNotThen({kwOF}, true)),
                                 Opt(T(kwNOT)) + T(kwLIKE) + N(Expression) + Opt(T(kwESCAPE) + N(Expression)),
                                 Opt(T(kwNOT)) + T(kwBETWEEN) + N(Expression) + T(kwAND) + N(Expression),
                                 Opt(T(kwNOT)) + T(kwIN) + N(Expression)}));
    // comparison_operator = (0) "=" | (1) "<>" | (2) "!=" | (3) "<=" | (4) "!>" | (5) "<" | (6) ">=" | (7)
    // "!<"
    //                     | (8) ">"
    G.Define(ComparisonOperator, AnyOf({kEq, kNotEqual, kBangEqual, kLessEqual, kNotGreater, kLess,
                                        kGreaterEqual, kNotLess, kGreater}));
    // comparison_operand = (0) expression | (1) quantified_comparison
    G.Define(ComparisonOperand, Alt({N(Expression), N(QuantifiedComparison)}));
    // quantified_comparison = ( (0) ALL | (1) SOME | (2) ANY ) "(" ( (0) subquery | (1) expression_list )
    // ")", ties merged (ANY ((SELECT ...)) reads both ways)
    G.Define(QuantifiedComparison, AnyOf({kwALL, kwSOME, kwANY}) + T(kLParen) +
                                       Alt({N(Subquery), N(ExpressionList)}).MergeTies() + T(kRParen));
    G.Define(ExpressionList, N(Expression) + Loop(T(kComma) + N(Expression)));
    // type_list_item = [ ONLY ] data_type
    G.Define(TypeListItem, Opt(T(kwONLY)) + N(DataType));
    // argument_list = [ argument { "," argument } ]
    G.Define(ArgumentList, Opt(N(Argument) + Loop(T(kComma) + N(Argument))));
    // argument = [ identifier "=>" ] expression
    G.Define(Argument, Opt((Name() + T(kArrow)).If(Ahead(2, {kArrow}))) + N(Expression));
    // additive_expression = multiplicative_expression { ( (0) "+" | (1) "-" | (2) "||" )
    // multiplicative_expression }
    G.Define(AdditiveExpression, N(MultiplicativeExpression) +
                                     Loop(AnyOf({kPlus, kMinus, kConcat}) + N(MultiplicativeExpression)));
    // multiplicative_expression = unary_expression { ( (0) "*" | (1) "/" ) unary_expression }
    G.Define(MultiplicativeExpression,
             N(UnaryExpression) + Loop(AnyOf({kStar, kSlash}) + N(UnaryExpression)));
    // unary_expression = (0) ( (0) "-" | (1) "+" ) unary_expression | (1) member_expression
    G.Define(UnaryExpression, Alt({AnyOf({kMinus, kPlus}) + N(UnaryExpression), N(MemberExpression)}));
}

void ORACLEGrammar::DefinePrimaries()
{
    // member_expression = primary { "." function_call }
    G.Define(MemberExpression, N(Primary) + Loop((T(kDot) + N(FunctionCall)).If(Ahead(3, {kLParen}))));
    // primary = (0) "(" expression ")" [ datetime_difference_interval ] | (1) expression_row | (2) literal
    //   | (3) column_reference | (4) function_call [ (0) analytic_function | (1) keep_aggregate ]
    //   | (5) "(" subquery ")" | (6) case_expression | (7) cast_expression | (8) substring_function
    //   | (9) translate_function | (10) "?" parameter | (11) ":" parameter | (12) "&" variable
    //   | (13) PRIOR expression | (14) CONNECT_BY_ROOT expression | (15) extract_function
    //   | (16) cursor_expression | (17) xmlagg_function | (18) listagg_function
    // A call's name is one token followed by "("; a bracketed sub-query opens with SELECT, WITH or "(".
    // The OVER and KEEP parts follow the call they belong to, so that a call is read once, not once for
    // each form it might take. KEEP is a name too, but not one that "(" may follow: the call without its
    // KEEP part is not read before "KEEP (" (it read KEEP as an alias and died at the bracket). Likewise the
    // datetime difference "(" a "-" b ")" field TO field is the bracketed expression with the qualifier after
    // it: read as an alternative of its own, every "-" inside a bracket would keep a reading alive up to the
    // closing bracket, and nested brackets would multiply them. Its field is a name too, but not one that TO
    // or "(" may follow: the bracket without the qualifier is not read before those (it read the field as an
    // alias and died after it). ((SELECT ...)) reads as (0) and as (5): ties merged, the first reading
    // built. A row whose first item is one token, "(" a "," ..., is not read as (0) too: that died at the
    // comma, where the row reads on.
    G.Define(Primary,
             Alt({(T(kLParen) + N(Expression) + T(kRParen) +
                   Opt(N(DatetimeDifferenceInterval))
                       .ElseIf(TvqGuard::AheadPair(1, {kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE},
                                                   {kwTO, kLParen}, false, false)))
                      .If(TvqGuard::AheadNotIn(3, TvqTokenKindSet{kComma}))
                      .If(NoQueryInBracket())
                      .If(TvqGuard::TokenTable(FillBracketCommas, kNoCommaInside)),
                  N(ExpressionRow)
                      .If(NoQueryInBracket())
                      .If(TvqGuard::TokenTable(FillBracketCommas, kCommaInside)),
                  LiteralBody(), ColumnReferenceBody().If(NoColumnBeforeBracket()),
                  (N(FunctionCall) + Opt(Alt({N(AnalyticFunction), N(KeepAggregate)}))
                                         .ElseIf(TvqGuard::AheadPair(1, {kwKEEP}, {kLParen}, false, false)))
                      .If(Ahead(2, {kLParen}))
                      .If(NoFormWordAfterOneToken()),
                  (T(kLParen) + N(Subquery) + T(kRParen)).If(Ahead(2, {kwSELECT, kwWITH, kLParen})),
                  N(CaseExpression), N(CastExpression), N(SubstringFunction), N(TranslateFunction),
                  T(kQuestionParameter), T(kColonParameter), T(kAmpParameter), T(kwPRIOR) + N(Expression),
                  T(kwCONNECT_BY_ROOT) + N(Expression), N(ExtractFunction), N(CursorExpression),
                  N(XmlaggFunction), N(ListaggFunction)})
                 .MergeTies());
    // expression_row = "(" expression "," expression { "," expression } ")"
    G.Define(ExpressionRow, T(kLParen) + N(Expression) + T(kComma) + N(Expression) +
                                Loop(T(kComma) + N(Expression)) + T(kRParen));
    // function_call = ( (0) ALL | (1) DISTINCT | (2) SET | (3) UNIQUE | (4) EXTRACT | (5) DATE | (6)
    // identifier
    //                 | (7) quoted identifier | (8) keyword_identifier )
    //                 "(" ( (0) "*" | (1) [ (0) ALL | (1) DISTINCT ] argument_list ) ")"
    // The words and the name's alternatives are one choice: a call by a plain name reads one decision there.
    G.Define(FunctionCall, Alt({T(kwALL), T(kwDISTINCT), T(kwSET), T(kwUNIQUE), T(kwEXTRACT), T(kwDATE),
                                T(kIdentifier), T(kQuotedIdentifier), N(KeywordIdentifier)}) +
                               T(kLParen) +
                               Alt({T(kStar), Opt(AnyOf({kwALL, kwDISTINCT})) + N(ArgumentList)}) +
                               T(kRParen));
    G.Define(Literal, LiteralBody());
    // analytic_function = OVER "(" [ partition_by_clause ] [ order_by_clause [ windowing_clause ] ] ")",
    // after its function_call
    G.Define(AnalyticFunction, T(kwOVER) + T(kLParen) + Opt(N(PartitionByClause)) +
                                   Opt(N(OrderByClause) + Opt(N(WindowingClause))) + T(kRParen));
    // windowing_clause = ( (0) ROWS | (1) RANGE ) ( (0) BETWEEN window_frame_bound AND window_frame_bound
    //                                             | (1) window_frame_bound )
    G.Define(WindowingClause, AnyOf({kwROWS, kwRANGE}) +
                                  Alt({T(kwBETWEEN) + N(WindowFrameBound) + T(kwAND) + N(WindowFrameBound),
                                       N(WindowFrameBound)}));
}

void ORACLEGrammar::DefineTypesAndNames()
{
    // data_type = (0) user_type_name | (1) builtin_data_type
    G.Define(DataType, Alt({N(UserTypeName), N(BuiltinDataType)}));
    const TvqGrammarExpr optPrecision = Opt(Precision());
    const TvqGrammarExpr lengthUnit = T(kLParen) + T(kInteger) + Opt(AnyOf({kwBYTE, kwCHAR})) + T(kRParen);
    const TvqGrammarExpr precisionScale =
        Opt(T(kLParen) + T(kInteger) + Opt(T(kComma) + T(kInteger)) + T(kRParen));
    G.Define(
        BuiltinDataType,
        Alt({T(kwVARCHAR2) + lengthUnit,
             T(kwNVARCHAR2) + Precision(),
             T(kwNUMBER) + precisionScale,
             T(kwLONG),
             T(kwBINARY_FLOAT),
             T(kwBINARY_DOUBLE),
             T(kwSIMPLE_INTEGER),
             T(kwSIMPLE_FLOAT),
             T(kwSIMPLE_DOUBLE),
             T(kwRAW) + Precision(),
             T(kwLONG_RAW),
             T(kwROWID),
             T(kwUROWID) + optPrecision,
             T(kwCHAR) + Opt(lengthUnit),
             T(kwNCHAR) + optPrecision,
             T(kwCLOB),
             T(kwNCLOB),
             T(kwBLOB),
             T(kwBFILE),
             Alt({T(kwINT), T(kwINTEGER), T(kwSMALLINT), T(kwREAL), T(kwDOUBLE) + T(kwPRECISION), T(kwDATE)}),
             Alt({Opt(T(kwNATIONAL)) + T(kwCHARACTER) + Opt(T(kwVARYING)), T(kwVARCHAR),
                  T(kwBIT) + Opt(T(kwVARYING)), T(kwFLOAT)}) +
                 optPrecision,
             AnyOf({kwDECIMAL, kwDEC, kwNUMERIC}) + precisionScale,
             AnyOf({kwTIME, kwTIMESTAMP}) + optPrecision +
                 Opt(T(kwWITH) + Opt(T(kwLOCAL)) + T(kwTIME) + T(kwZONE)),
             T(kwINTERVAL) + N(IntervalQualifier)}));
    // qualified_name = { identifier "." } identifier [ "@" qualified_name ]
    const TvqGrammarExpr dotted =
        Loop((Name() + T(kDot)).If(Ahead(2, {kDot}))) + Name() + Opt(T(kAt) + N(QualifiedName));
    G.Define(QualifiedName, dotted);
    G.Define(DatabaseObjectName, dotted);
    G.Define(UserTypeName, N(QualifiedName));
    G.Define(StringLiteral, StringLiteralBody());
    // interval_literal = INTERVAL [ (0) "+" | (1) "-" ] string_literal interval_qualifier
    G.Define(IntervalLiteral,
             T(kwINTERVAL) + Opt(AnyOf({kPlus, kMinus})) + StringLiteralBody() + N(IntervalQualifier));
    // interval_qualifier = (0) interval_leading_field TO interval_trailing_field | (1) single_interval_field
    G.Define(IntervalQualifier,
             Alt({N(IntervalLeadingField) + T(kwTO) + N(IntervalTrailingField), N(SingleIntervalField)}));
    G.Define(IntervalLeadingField, N(DatetimeField) + optPrecision);
    // interval_trailing_field = (0) datetime_field | (1) SECOND [ "(" integer ")" ]
    G.Define(IntervalTrailingField, Alt({N(DatetimeField), T(kwSECOND) + optPrecision}));
    // single_interval_field = (0) datetime_field [ "(" integer ")" ]
    //                       | (1) SECOND [ "(" integer [ "," integer ] ")" ]
    G.Define(SingleIntervalField, Alt({N(DatetimeField) + optPrecision, T(kwSECOND) + precisionScale}));
    // datetime_field = (0) YEAR | (1) MONTH | (2) DAY | (3) HOUR | (4) MINUTE
    G.Define(DatetimeField, AnyOf({kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE}));
}

void ORACLEGrammar::DefineFrom()
{
    // from_join_list = from_primary { join_continuation }
    G.Define(FromJoinList, N(FromPrimary) + Loop(N(JoinContinuation)));
    // from_primary = (0) "(" from_join_list ")" | (1) from_source [ object_alias ] [ partition_by_clause ];
    // ties merged: ((SELECT ...)) is a group holding a derived table and a derived table of a bracketed query
    G.Define(
        FromPrimary,
        Alt({(T(kLParen) + N(FromJoinList) + T(kRParen)).If(TvqGuard::SecondNextNotIn({kwSELECT, kwWITH})),
             N(FromSource) + Opt(N(ObjectAlias)) + Opt(N(PartitionByClause))})
            .MergeTies());
    // join_continuation = (0) "," from_primary | (1) CROSS JOIN from_primary
    //   | (2) ( (0) INNER | (1) ( (0) LEFT | (1) RIGHT | (2) FULL ) [ OUTER ] | (2) nothing ) JOIN
    //   from_primary
    //     [ join_continuation { join_continuation } ] ON condition
    G.Define(JoinContinuation,
             Alt({T(kComma) + N(FromPrimary), (T(kwCROSS) + T(kwJOIN) + N(FromPrimary)).If(Since(9)),
                  (Alt({T(kwINNER), AnyOf({kwLEFT, kwRIGHT, kwFULL}) + Opt(T(kwOUTER)), Nothing()}) +
                   T(kwJOIN) + N(FromPrimary) +
                   Opt((N(JoinContinuation) + Loop(N(JoinContinuation)))
                           .If(TvqGuard::LaterAtSameDepth(kwON, kLParen, kRParen))) +
                   T(kwON) + N(Condition))
                      .If(Since(9))}));
    // from_source = (0) ONLY "(" database_object_name ")" [ partition_extension ] [ sample_clause ]
    //   | (1) database_object_name [ partition_extension ] [ sample_clause ]
    //   | (2) TABLE "(" database_object_name [ "(" argument_list ")" ] ")"
    //   | (3) "(" subquery [ subquery_restriction ] ")"
    // Skipping the partition extension reads PARTITION as an outer join partition's, which needs BY next.
    const TvqGrammarExpr extensions =
        Opt(N(PartitionExtension)).ElseIf(TvqGuard::AheadPair(1, {kwPARTITION}, {kLParen}, false, false)) +
        Opt(N(SampleClause));
    G.Define(FromSource, Alt({T(kwONLY) + T(kLParen) + N(DatabaseObjectName) + T(kRParen) + extensions,
                              N(DatabaseObjectName) + extensions,
                              T(kwTABLE) + T(kLParen) + N(DatabaseObjectName) +
                                  Opt(T(kLParen) + N(ArgumentList) + T(kRParen)) + T(kRParen),
                              (T(kLParen) + N(Subquery) + Opt(N(SubqueryRestriction)) + T(kRParen))
                                  .If(Ahead(2, {kwSELECT, kwWITH, kLParen}))}));
    // object_alias = [ AS ] identifier
    G.Define(ObjectAlias, Opt(T(kwAS)) + Name());
    // partition_extension = ( (0) PARTITION | (1) SUBPARTITION ) "(" identifier ")"
    G.Define(PartitionExtension, AnyOf({kwPARTITION, kwSUBPARTITION}) + T(kLParen) + Name() + T(kRParen));
    // sample_clause = SAMPLE [ BLOCK ] "(" number ")" ( (0) SEED "(" number ")" | (1) nothing ), with
    // number = (0) real | (1) integer
    const TvqGrammarExpr number = T(kLParen) + AnyOf({kReal, kInteger}) + T(kRParen);
    // SEED is a name too, but not one that "(" may follow: no seed is not read before "SEED (" (that read
    // SEED as the table's alias and died at the bracket). A guard of the first recognition, since SEED
    // itself needs version 10.
    G.Define(SampleClause, T(kwSAMPLE) + Opt(T(kwBLOCK)) + number +
                               Alt({(T(kwSEED) + number).If(Since(10)),
                                    Nothing().If(TvqGuard::AheadPair(1, {kwSEED}, {kLParen}, false, true))}));
    // select_item = (0) "*" | (1) database_object_name ".*" | (2) expression [ [ AS ] identifier ]
    G.Define(
        SelectItem,
        Alt({T(kStar),
             (N(DatabaseObjectName) + T(kDotStar)).If(Ahead(2, {kDot, kDotStar, kAt})).If(DotStarFollows()),
             N(Expression) + Opt(Opt(T(kwAS)) + Name())}));
}

void ORACLEGrammar::DefineSpecialForms()
{
    // keep_aggregate = KEEP "(" DENSE_RANK [ (0) FIRST | (1) LAST ] order_by_clause ")"
    //                  [ OVER "(" partition_by_clause ")" ], after its function_call
    G.Define(KeepAggregate, T(kwKEEP) + T(kLParen) + T(kwDENSE_RANK) + Opt(AnyOf({kwFIRST, kwLAST})) +
                                N(OrderByClause) + T(kRParen) +
                                Opt(T(kwOVER) + T(kLParen) + N(PartitionByClause) + T(kRParen)));
    // case_expression = CASE ( (0) expression WHEN expression THEN expression { WHEN expression THEN
    // expression }
    //   | (1) WHEN condition THEN expression { WHEN condition THEN expression } ) [ ELSE expression ] END
    G.Define(CaseExpression, T(kwCASE) +
                                 Alt({N(Expression) + T(kwWHEN) + N(Expression) + T(kwTHEN) + N(Expression) +
                                          Loop(T(kwWHEN) + N(Expression) + T(kwTHEN) + N(Expression)),
                                      T(kwWHEN) + N(Condition) + T(kwTHEN) + N(Expression) +
                                          Loop(T(kwWHEN) + N(Condition) + T(kwTHEN) + N(Expression))}) +
                                 Opt(T(kwELSE) + N(Expression)) + T(kwEND));
    // cast_expression = CAST "(" ( (0) expression | (1) MULTISET "(" subquery ")" ) AS data_type ")"
    G.Define(CastExpression, T(kwCAST) + T(kLParen) +
                                 Alt({N(Expression), T(kwMULTISET) + T(kLParen) + N(Subquery) + T(kRParen)}) +
                                 T(kwAS) + N(DataType) + T(kRParen));
    // substring_function = SUBSTRING "(" expression FROM expression [ FOR expression ] ")"
    G.Define(SubstringFunction, T(kwSUBSTRING) + T(kLParen) + N(Expression) + T(kwFROM) + N(Expression) +
                                    Opt(T(kwFOR) + N(Expression)) + T(kRParen));
    // translate_function = TRANSLATE "(" expression ( (0) USING | (1) "," ) expression [ "," expression ] ")"
    // Two operands need their separator: without one the text would be written with the operands run
    // together.
    G.Define(TranslateFunction, T(kwTRANSLATE) + T(kLParen) + N(Expression) + AnyOf({kwUSING, kComma}) +
                                    N(Expression) + Opt(T(kComma) + N(Expression)) + T(kRParen));
    // extract_function = EXTRACT "(" extract_field FROM expression ")"
    G.Define(ExtractFunction,
             T(kwEXTRACT) + T(kLParen) + N(ExtractField) + T(kwFROM) + N(Expression) + T(kRParen));
    // extract_field = (0) YEAR | (1) MONTH | (2) DAY | (3) HOUR | (4) MINUTE | (5) SECOND | (6) TIMEZONE_HOUR
    //               | (7) TIMEZONE_MINUTE
    G.Define(ExtractField,
             AnyOf({kwYEAR, kwMONTH, kwDAY, kwHOUR, kwMINUTE, kwSECOND, kwTIMEZONE_HOUR, kwTIMEZONE_MINUTE}));
    // cursor_expression = CURSOR "(" subquery ")"
    G.Define(CursorExpression, T(kwCURSOR) + T(kLParen) + N(Subquery) + T(kRParen));
    // xmlagg_function = XMLAGG "(" expression [ order_by_clause ] ")"
    G.Define(XmlaggFunction, T(kwXMLAGG) + T(kLParen) + N(Expression) + Opt(N(OrderByClause)) + T(kRParen));
    // listagg_function = LISTAGG "(" expression [ "," expression ] ")" WITHIN GROUP "(" order_by_clause ")"
    G.Define(ListaggFunction, T(kwLISTAGG) + T(kLParen) + N(Expression) + Opt(T(kComma) + N(Expression)) +
                                  T(kRParen) + T(kwWITHIN) + T(kwGROUP) + T(kLParen) + N(OrderByClause) +
                                  T(kRParen));
    // datetime_difference_interval = interval_leading_field TO interval_trailing_field, after "(" a "-" b ")"
    G.Define(DatetimeDifferenceInterval, N(IntervalLeadingField) + T(kwTO) + N(IntervalTrailingField));
    // window_frame_bound = (0) CURRENT ROW | (1) ( (0) UNBOUNDED | (1) expression ) ( (0) PRECEDING
    //                    | (1) FOLLOWING )
    G.Define(WindowFrameBound, Alt({T(kwCURRENT) + T(kwROW), Alt({T(kwUNBOUNDED), N(Expression)}) +
                                                                 AnyOf({kwPRECEDING, kwFOLLOWING})}));
}

const ORACLEGrammar &OracleGrammar()
{
    static const ORACLEGrammar grammar;
    return grammar;
}
