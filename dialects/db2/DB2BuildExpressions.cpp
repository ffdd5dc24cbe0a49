// Tree building for conditions, expressions, the special-syntax functions, names and types.
#include "dialects/db2/DB2Grammar.h"
#include "dialects/db2/DB2TreeBuilder.h"
#include "dialects/generic/GenericReplayRuns.h"
#include "dialects/generic/GenericRunReaders.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqToken.h"

#include <algorithm>

namespace {

// Space kind of the words the builders put into token lists.
constexpr int kListSpace = 2;

std::unique_ptr<TastTokenKeyword> Keyword(TastContextBase *C, const QString &Text)
{
    return TastToken::CreateWithText<TastTokenKeyword>(C, Text);
}

// Lets a construct that has no node class of its own travel as an expression: its words and
// operands sit in a plain list, and this wrapper takes ownership of that list.
std::unique_ptr<TSQLExpressionNodesList> NodesList(TastContextBase *C, std::unique_ptr<TastNodeWithList> List)
{
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    node->Node.reset(std::move(List));
    return node;
}

} // namespace

// --- Conditions ---

// The primary after an operand's way down, read inline by the conditions and the expression levels.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::OperandPrimary()
{
    // R replays the parser's record: rule starts, rule ends and the number of the alternative
    // chosen, along with the tokens. TakeWords passes a whole run of such events when it matches
    // and otherwise leaves the record where it was, which is why a second run and then Primary can
    // still be tried from the same place. After a match the record stands just before the column's
    // first name token.
    if (R.TakeWords(W.PlainColumn))
        return PlainColumn();
    if (R.TakeWords(W.QualifiedColumn))
        return QualifiedColumn();
    return Primary();
}

// Most conditions are a predicate on a plain operand, or a chain of them joined by AND: the levels down
// to the operand and back up around the tail are read as runs.
std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::SearchCondition()
{
    if (R.TakeWords(W.ConditionDown)) [[likely]] {
        // The run ends after UnaryExpression's decision, so the next thing in the record is the
        // operand's primary, which is the state PredicateFrom expects its operand to come from.
        std::unique_ptr<TSQLExpressionItem> e = PredicateFrom(OperandPrimary());
        if (R.TakeWords(W.ConditionUp)) [[likely]]
            return e;
        // Something follows the first predicate, so the levels are closed one by one. For a = 1
        // AND b = 2 OR c = 3, the first decision is 1 and the AND chain takes b = 2; the second is
        // 1 too and the OR chain takes c = 3 with the finished AND as its first member.
        R.Leave(G.Predicate);
        R.Leave(G.NotCondition);
        if (R.Decision() == 1)
            e = LogicalChainRest<TSQLExpressionAnd>(R, C, std::move(e), [this] { return AndMember(); });
        R.Leave(G.AndCondition);
        if (R.Decision() == 1)
            e = LogicalChainRest<TSQLExpressionOr>(R, C, std::move(e), [this] { return AndCondition(); });
        R.Leave(G.SearchCondition);
        return e;
    }
    // Reached when the condition does not open with a plain operand: NOT, a bracketed condition,
    // EXISTS, a prefix operator or a missing left side.
    R.Enter(G.SearchCondition);
    std::unique_ptr<TSQLExpressionItem> e =
        LogicalChain<TSQLExpressionOr>(R, C, [this] { return AndCondition(); });
    R.Leave(G.SearchCondition);
    return e;
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::AndCondition()
{
    R.Enter(G.AndCondition);
    std::unique_ptr<TSQLExpressionItem> e =
        LogicalChain<TSQLExpressionAnd>(R, C, [this] { return AndMember(); });
    R.Leave(G.AndCondition);
    return e;
}

// Same shortcut as in SearchCondition, but starting at NotCondition, because the AND rule around
// the member is already open and is closed by the caller.
std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::AndMember()
{
    if (R.TakeWords(W.MemberDown)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = PredicateFrom(OperandPrimary());
        // Both ways pass the same two rule ends; the run merely does it in one step.
        if (!R.TakeWords(W.MemberUp)) [[unlikely]] {
            R.Leave(G.Predicate);
            R.Leave(G.NotCondition);
        }
        return e;
    }
    return NotCondition();
}

// Finishes a predicate whose operand was read through one of the "down" runs. On entry the
// expression rules are still open and the record stands at the duration decision, so this method
// must close those rules before the tail is read; the Predicate rule stays open for the caller.
std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::PredicateFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    // The run closes the bare operand's rules and also takes the tail's decision for a comparison,
    // so PredicateTail must not be called on this path: it would look for that decision again.
    if (R.TakeWords(W.UpToComparison)) [[likely]] {
        std::unique_ptr<TSQLOperator> op = ComparisonOperator();
        // The decision comes after the operator in the record. In a > 5 it is 0 and a plain right
        // side follows; otherwise a quantifier and a subselect follow, as in a > ALL (select ...).
        if (R.Decision() != 0)
            return QuantifiedComparison(std::move(Operand), std::move(op));
        auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(Operand), std::move(op));
        comparison->Right.reset(Expression());
        return comparison;
    }
    // The run covers an operand with nothing around it; with a duration or an operator after it,
    // ExpressionUpFrom extends the operand and closes the same rules.
    if (!R.TakeWords(W.ExpressionUp))
        Operand = ExpressionUpFrom(std::move(Operand));
    return PredicateTail(std::move(Operand));
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::NotCondition()
{
    R.Enter(G.NotCondition);
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0) {
        R.Skip();
        // Calls itself for what follows the word, so NOT NOT a = 1 becomes two nested nodes, with
        // the last NOT innermost.
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, NotCondition());
    } else {
        e = Predicate();
    }
    R.Leave(G.NotCondition);
    return e;
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::Predicate()
{
    R.Enter(G.Predicate);
    std::unique_ptr<TSQLExpressionItem> e;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        // The brackets get a node of their own, so the grouping survives when the tree is written
        // back. The Skip calls before and after pass the bracket tokens.
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, SearchCondition());
        R.Skip();
        break;
    case 1: {
        // The left operand is missing only in criterion mode.
        std::unique_ptr<TSQLExpressionItem> left;
        if (R.Decision() == 1)
            left = Expression();
        // Left may be null here, and is handed on as it is.
        e = PredicateTail(std::move(left));
        break;
    }
    default: {
        // Passes EXISTS and the opening bracket; the closing one is passed after the subselect.
        R.Skip(2);
        auto exists = std::make_unique<TSQLExpressionExists>(C);
        exists->Statement.reset(SubSelect());
        R.Skip();
        e = std::move(exists);
        break;
    }
    }
    R.Leave(G.Predicate);
    return e;
}

// The shared PredicateTailBody reads the tail and calls back for the pieces that depend on this
// grammar. The callbacks read from the same R, so each has to run exactly where its piece starts
// in the record.
std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Left)
{
    auto value = [this] { return Expression(); };
    auto subSelect = [this] { return SubSelect(); };
    auto valueList = [this] { return ExpressionList(); };
    auto comparisonOperator = [this] { return ComparisonOperator(); };
    auto quantified = [this](std::unique_ptr<TSQLExpressionItem> Left,
                             std::unique_ptr<TSQLOperator> Operator) {
        return QuantifiedComparison(std::move(Left), std::move(Operator));
    };
    const TPredicateReaders read{value, subSelect, valueList, comparisonOperator, quantified};
    return PredicateTailBody(R, C, std::move(Left), read);
}

std::unique_ptr<TSQLOperator> DB2TreeBuilder::ComparisonOperator()
{
    // The number is not needed, as the token's own text says which operator it is, but it has to
    // be read to keep the record in step.
    R.Decision();
    auto op = TSQLOperator::CreateWithText(C, R.TokenText());
    return op;
}

std::unique_ptr<TSQLExpressionItem>
DB2TreeBuilder::QuantifiedComparison(std::unique_ptr<TSQLExpressionItem> Left,
                                     std::unique_ptr<TSQLOperator> Operator)
{
    R.Enter(G.QuantifiedComparison);
    const int quantifier = R.Decision();
    // Passes the quantifier word and the opening bracket.
    R.Skip(2);
    auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSubQuery>(
        C, std::move(Left), std::move(Operator));
    node->Statement.reset(SubSelect());
    R.Skip();
    // The alternative's number is stored as it is, so the order of the quantifiers in the grammar
    // and the meaning of the node's Quantifier values have to agree.
    node->Quantifier = static_cast<std::uint8_t>(quantifier);
    R.Leave(G.QuantifiedComparison);
    return node;
}

// --- Expressions ---

std::unique_ptr<TSQLObjectColumn> DB2TreeBuilder::ColumnReference()
{
    // Names are stored innermost first: index 0 is the column and the qualifiers follow outwards.
    // The system form LIB/TAB.COL first adds TAB and LIB, then puts COL in front, giving COL, TAB,
    // LIB.
    R.Enter(G.ColumnReference);
    auto column = std::make_unique<TSQLObjectColumn>(C);
    if (R.Decision() == 0) {
        std::unique_ptr<TastTokenIdentifier> qualifier, name;
        SystemNamePair(qualifier, name);
        column->Add(std::move(name));
        column->Add(std::move(qualifier));
        R.Skip();
        column->Insert(0, AnyIdentifier());
    } else {
        // At most four qualifiers may precede the column's own name.
        DottedNameLevels(*column, 4);
    }
    R.Leave(G.ColumnReference);
    return column;
}

std::unique_ptr<TastNodeWithList> DB2TreeBuilder::ValuesClause()
{
    R.Enter(G.ValuesClause);
    auto list = std::make_unique<TastNodeWithList>(C);
    R.Skip();
    list->AddKeyword(QStringLiteral("Values"));
    list->AddSpace(kListSpace);
    // A row of several values needs no handling here: in VALUES (1, 2), (3, 4) each row is one
    // expression, and Primary builds its bracketed list.
    list->Add(RowValue());
    while (R.Decision() == 1) {
        R.Skip();
        list->AddSymbol(QStringLiteral(","));
        list->AddSpace(kListSpace);
        list->Add(RowValue());
    }
    R.Leave(G.ValuesClause);
    return list;
}

std::unique_ptr<TastNodeWithList> DB2TreeBuilder::RowValue()
{
    R.Enter(G.RowValue);
    auto list = std::make_unique<TastNodeWithList>(C);
    list->Add(Expression());
    R.Leave(G.RowValue);
    return list;
}

// The levels from the additive one down to the duration level are read inline by the level above them,
// so that an operand passes them all in the frame of Expression (each level still reads its own rule and
// decisions); what an operator or a duration starts goes out of line.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::DurationLevel()
{
    std::unique_ptr<TSQLExpressionItem> e = Primary();
    // The decision follows the primary in the record: 1 means a duration word comes next.
    if (R.Decision() == 1) [[unlikely]]
        e = DurationFrom(std::move(e));
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::UnaryLevel()
{
    R.Enter(G.UnaryExpression);
    // Decision 0 is a prefix operator, and the rule's end is read here for both outcomes, so
    // PrefixedFrom must not read it.
    std::unique_ptr<TSQLExpressionItem> e = R.Decision() == 0 ? PrefixedFrom() : DurationLevel();
    R.Leave(G.UnaryExpression);
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::MultiplicativeLevel()
{
    R.Enter(G.MultiplicativeExpression);
    std::unique_ptr<TSQLExpressionItem> e = LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return UnaryLevel(); });
    R.Leave(G.MultiplicativeExpression);
    return e;
}

// Spells out, as runs of events, the commonest paths through the rule-by-rule readers in this
// class. The runs and those readers describe the same grammar, so a change to a rule's nesting or
// to the order of its alternatives has to be made in both. The table is built once, at the first
// call, and shared from then on.
const DB2TreeBuilder::TOperandRuns &DB2TreeBuilder::OperandRuns()
{
    static const TOperandRuns runs = [] {
        const DB2Grammar &g = Db2Grammar();
        auto enter = TvqReplay::EnterWord;
        auto leave = TvqReplay::LeaveWord;
        const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1);
        // The initialiser goes by position. The first run opens the expression levels, with 1 for
        // no prefix operator; the second closes them, its zeros meaning no duration, no
        // multiplicative and no additive operator. The next two lead into a column: the plain one
        // has 1, 0 after ColumnReference and the qualified one 1, 1, 0, one 1 more for its single
        // qualifier. The empty ones are filled below.
        TOperandRuns runs{{enter(g.Expression), enter(g.AdditiveExpression),
                           enter(g.MultiplicativeExpression), enter(g.UnaryExpression), d1},
                          {d0, leave(g.UnaryExpression), d0, leave(g.MultiplicativeExpression), d0,
                           leave(g.AdditiveExpression), leave(g.Expression)},
                          {enter(g.Primary), TvqReplay::DecisionWord(2), enter(g.ColumnReference), d1, d0,
                           enter(g.AnyIdentifier), d0},
                          {enter(g.Primary), TvqReplay::DecisionWord(2), enter(g.ColumnReference), d1, d1, d0,
                           enter(g.AnyIdentifier), d0},
                          {},
                          {},
                          {},
                          {},
                          {},
                          {},
                          {},
                          {}};
        // A select item's expression form (3) around the operand's runs.
        PutSelectItemRuns(runs, runs.ExpressionDown, runs.ExpressionUp, g.SelectItem, 3);
        // NotCondition's 1 is no NOT, Predicate's 1 an operand and its tail, the operand's 1 an
        // expression, the tail's 1 a comparison; each chain's 0 is no further AND or OR.
        const uint32_t conditionStart[] = {enter(g.SearchCondition), enter(g.AndCondition)},
                       memberStart[] = {enter(g.NotCondition), d1, enter(g.Predicate), d1, d1},
                       comparison[] = {d1}, memberEnd[] = {leave(g.Predicate), leave(g.NotCondition)},
                       conditionEnd[] = {d0, leave(g.AndCondition), d0, leave(g.SearchCondition)};
        // The longer runs are joined from shorter ones, so ExpressionDown and ExpressionUp must be
        // filled before this point.
        PutRun(runs.ConditionDown, {conditionStart, memberStart, runs.ExpressionDown});
        PutRun(runs.MemberDown, {memberStart, runs.ExpressionDown});
        PutRun(runs.UpToComparison, {runs.ExpressionUp, comparison});
        PutRun(runs.ConditionUp, {memberEnd, conditionEnd});
        PutRun(runs.MemberUp, {memberEnd});
        return runs;
    }();
    return runs;
}

// Most operands are a primary with nothing around it: its way down and back up are each one run.
std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::Expression()
{
    // A lone column or number is finished by this run, its primary and the closing run. In a + 1
    // the closing run fails at the additive decision, and ExpressionUpFrom goes on with a as the
    // left side.
    if (R.TakeWords(W.ExpressionDown)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
        if (R.TakeWords(W.ExpressionUp)) [[likely]]
            return e;
        return ExpressionUpFrom(std::move(e));
    }
    // The opening run covers everything but a prefix operator on the first operand, so an
    // expression such as -a is read here level by level.
    R.Enter(G.Expression);
    R.Enter(G.AdditiveExpression);
    std::unique_ptr<TSQLExpressionItem> e = MultiplicativeLevel();
    if (R.Decision() == 1) [[unlikely]]
        e = AdditiveFrom(std::move(e));
    R.Leave(G.AdditiveExpression);
    R.Leave(G.Expression);
    return e;
}

std::unique_ptr<TastNode> DB2TreeBuilder::ItemOperand()
{
    // The shared reader walks the select item by its runs and calls back for two things: an
    // operand with something around it, which it gives to ExpressionUpFrom to be replaced by the
    // larger expression, and an alias.
    return TRunReaders::SelectItem<&TOperandRuns::ExpressionUp>(
        *this,
        [this](auto &Operand)
            __attribute__((always_inline)) { Operand = ExpressionUpFrom(std::move(Operand)); },
        [this](auto &Alias) __attribute__((always_inline)) { AliasName(Alias); });
}

// The duration level after its primary, and the levels above it after their first operand.
std::unique_ptr<TSQLExpressionItem>
DB2TreeBuilder::ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    // The record must stand right after the primary, with the four expression rules open. For a *
    // 2 + b and the operand a, the duration decision is 0, LeftChainUp takes * 2 and closes the
    // multiplicative rule, and the last decision is 1, so + b is added around the product.
    if (R.Decision() == 1)
        Operand = DurationFrom(std::move(Operand));
    R.Leave(G.UnaryExpression);
    LeftChainUp(
        R, C, Operand, [this]() __attribute__((always_inline)) { return UnaryLevel(); },
        G.MultiplicativeExpression);
    if (R.Decision() == 1)
        Operand = AdditiveFrom(std::move(Operand));
    R.Leave(G.AdditiveExpression);
    R.Leave(G.Expression);
    return Operand;
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::AdditiveFrom(std::unique_ptr<TSQLExpressionItem> Left)
{
    std::unique_ptr<TSQLExpressionItem> left = std::move(Left);
    // The caller has already read the 1 that announces the first operator, hence a loop that tests
    // at its end.
    do {
        QString text;
        if (R.Decision() == 0) {
            // Read only to stay in step; the operator is taken from the token's text.
            R.Decision();
            text = R.TokenText();
        } else {
            R.Skip();
            // The token is passed over and not read, so a concatenation is written with this word
            // however it was spelled.
            text = QStringLiteral("Concat");
        }
        auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(left), TSQLOperator::CreateWithText(C, text));
        node->Right.reset(MultiplicativeExpression());
        // The finished node becomes the left side of the next one, so a - b - c is built as (a -
        // b) - c.
        left = std::move(node);
    } while (R.Decision() == 1);
    return left;
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::MultiplicativeExpression()
{
    // A real function around the inlined level, so that AdditiveFrom can read its right sides
    // without a copy of that code.
    return MultiplicativeLevel();
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::UnaryExpression()
{
    // UnaryLevel is forced inline and may call PrefixedFrom, which needs a unary level again; this
    // ordinary function is where that recursion passes.
    return UnaryLevel();
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::PrefixedFrom()
{
    // "~" is a name character too: written against its operand it would read back as one name.
    std::unique_ptr<TSQLExpressionOperator> prefix;
    // Alternative 2 is the one that needs the space described above; the other prefixes are
    // written right against their operand.
    if (R.Decision() == 2)
        prefix =
            TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefixWithSpace>(C, R.TokenText());
    else
        prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefix>(C, R.TokenText());
    // The operand is a unary level and no more, so -a * b is read as (-a) * b, and prefixes may be
    // repeated.
    prefix->Operand.reset(UnaryExpression());
    return prefix;
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::DurationFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    // The decision serves directly as an index, so the keyword table must keep the order of the
    // grammar's alternatives. The word is written in the table's spelling and the source token is
    // skipped.
    const char *word = DB2DurationKeywords()[R.Decision()].Text;
    R.Skip();
    auto list = std::make_unique<TastNodeWithList>(C);
    list->Add(std::move(Operand));
    list->AddSpace(kListSpace);
    list->AddKeyword(StaticText(word));
    return NodesList(C, std::move(list));
}

// Call only after the PlainColumn run has matched: that run opened Primary, ColumnReference and
// AnyIdentifier, and the three rules are closed here, innermost first.
std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::PlainColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Leave(G.AnyIdentifier);
    R.Leave(G.ColumnReference);
    R.Leave(G.Primary);
    column->Column.reset(std::move(name));
    return column;
}

// Call only after the QualifiedColumn run has matched. The first token is the qualifier and the
// run has checked only that one to be plain; the column's name may still be quoted, so it goes
// through AnyIdentifier. Inserting it at 0 keeps the innermost part first: T.A is stored as A, T.
std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::QualifiedColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Leave(G.AnyIdentifier);
    R.Skip();
    name->Insert(0, AnyIdentifier());
    R.Leave(G.ColumnReference);
    R.Leave(G.Primary);
    column->Column.reset(std::move(name));
    return column;
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::Primary()
{
    R.Enter(G.Primary);
    std::unique_ptr<TSQLExpressionItem> e;
    switch (R.Decision()) {
    case 0: {
        R.Skip();
        std::unique_ptr<TSQLExpressionItem> first = Expression();
        // The decision after the first expression tells the two bracketed forms apart: 0 means the
        // bracket closes, so (a) becomes a brackets node; otherwise a comma follows and (a, b)
        // becomes a token list.
        if (R.Decision() == 0) {
            R.Skip();
            e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, std::move(first));
        } else {
            auto list = std::make_unique<TastNodeWithList>(C);
            list->AddSymbol(QStringLiteral("("));
            list->Add(std::move(first));
            // The 1 for the first comma has been read above, so the loop body runs before the next
            // decision is asked for.
            do {
                R.Skip();
                list->AddSymbol(QStringLiteral(","));
                list->AddSpace(kListSpace);
                list->Add(Expression());
            } while (R.Decision() == 1);
            R.Skip();
            list->AddSymbol(QStringLiteral(")"));
            e = NodesList(C, std::move(list));
        }
        break;
    }
    case 1:
        e = Constant();
        break;
    case 2: {
        auto column = std::make_unique<TSQLExpressionColumn>(C);
        column->Column.reset(ColumnReference());
        e = std::move(column);
        break;
    }
    case 3:
        e = FunctionCall();
        // Read after FunctionCall has closed its own rule: the OVER part belongs to Primary, and
        // the finished call is moved into the window expression.
        if (R.Decision() == 1)
            e = WindowFunctionCall(std::move(e));
        break;
    case 4: {
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        R.Skip();
        select->Statement.reset(SubSelect());
        R.Skip();
        e = std::move(select);
        break;
    }
    case 5:
        e = CaseExpression();
        break;
    case 6:
        e = CastExpression();
        break;
    case 7:
        e = ExtractExpression();
        break;
    case 8:
        e = SubstringExpression();
        break;
    case 9:
        e = PositionExpression();
        break;
    case 10:
        e = TrimExpression();
        break;
    case 11: {
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
        // The number after the prefix is optional, and Name stays null without it.
        if (R.Decision() == 1)
            parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
        e = std::move(parameter);
        break;
    }
    default: {
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
        // Here something must follow the prefix: 0 is a name, which may be quoted, and otherwise a
        // number.
        if (R.Decision() == 0)
            parameter->Name.reset(AnyIdentifier());
        else
            parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
        e = std::move(parameter);
        break;
    }
    }
    R.Leave(G.Primary);
    return e;
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::Constant()
{
    // The built-in names of alternatives 9 to 23: the CLIENT registers, then the one-word registers.
    static const char *const clients[] = {"Acctng", "ApplName", "UserId", "WrkStnName"};
    static const char *const words[] = {
        "Current_Date",      "Current_Path",     "Current_Schema", "Current_Server", "Current_Time",
        "Current_TimeStamp", "Current_TimeZone", "Current_User",   "Session_User",   "User",
        "System_User"};
    static const char *const typed[] = {"Date", "Time", "Timestamp"};
    R.Enter(G.Constant);
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    // Kept in a variable because the number also picks the spelling: d - 4 for the typed literals,
    // d - 9 for the CLIENT registers and d - 13 for the one-word ones. So 13 gives Current_Date
    // and 23, at index 10, gives System_User. Inserting an alternative shifts these offsets.
    const int d = R.Decision();
    switch (d) {
    case 0:
    case 1:
        constant->AddNumber(R.TokenText());
        break;
    case 2:
        R.Skip();
        constant->AddKeyword(QStringLiteral("Null"));
        break;
    case 3:
        constant->AddToken(StringToken());
        break;
    case 4:
    case 5:
    case 6:
        // Passes the type word, which is written from the table; the string after it is read by
        // StringToken.
        R.Skip();
        constant->AddKeyword(StaticText(typed[d - 4]));
        constant->AddSpace(kListSpace);
        constant->AddToken(StringToken());
        break;
    case 7:
        // Taken straight from the token: unlike alternative 3, this one has no decision of its own
        // to read, so StringToken would put the record out of step.
        constant->AddString(R.TokenText());
        break;
    case 8: {
        R.Skip();
        constant->AddBuiltin(QStringLiteral("Current"));
        const DB2Register &reg = DB2CurrentRegisters()[R.Decision()];
        // One entry of the table can stand for several source words. The spelling is split at its
        // blanks and one token is passed for each part, so the number of words in the table has to
        // equal the number of tokens in the grammar.
        const QStringList spellings = QString::fromLatin1(reg.Spelling).split(u' ');
        for (const QString &word : spellings) {
            R.Skip();
            constant->AddSpace(kListSpace);
            constant->AddBuiltin(word);
        }
        break;
    }
    case 9:
    case 10:
    case 11:
    case 12:
        // The register is two tokens in the source, and both are written from fixed spellings.
        R.Skip(2);
        constant->AddBuiltin(QStringLiteral("Client"));
        constant->AddSpace(kListSpace);
        constant->AddBuiltin(StaticText(clients[d - 9]));
        break;
    default:
        R.Skip();
        constant->AddBuiltin(StaticText(words[d - 13]));
        break;
    }
    R.Leave(G.Constant);
    return constant;
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::FunctionCall()
{
    R.Enter(G.FunctionCall);
    // Decision 0 means the name is one of the keywords that may also name a function; other names
    // may be qualified.
    std::unique_ptr<TSQLQualifiedName> name = R.Decision() == 0 ? FunctionNameKeyword() : QualifiedName();
    R.Skip();
    std::unique_ptr<TSQLExpressionItem> result;
    if (R.Decision() == 0) {
        // name(*): an aggregate without argument, whatever the name.
        R.Skip();
        auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
        aggregate->Name.reset(std::move(name));
        result = std::move(aggregate);
    } else {
        bool distinct = false;
        const TvqToken *quantifier = nullptr;
        // Two decisions in a row: the first tells whether a quantifier is written at all, the
        // second whether it is the distinct one. The token is kept as well, so a quantifier that
        // was written can be told from none even when distinct is false.
        if (R.Decision() == 1) {
            distinct = R.Decision() == 1;
            quantifier = R.Token();
        }
        std::unique_ptr<TSQLExpressionsList> arguments = ArgumentList();
        result = MakeCallNode(FSQLContext, C, std::move(name), quantifier, distinct, std::move(arguments));
    }
    // Passes the closing bracket for both forms; the star form has passed only its star.
    R.Skip();
    R.Leave(G.FunctionCall);
    return result;
}

std::unique_ptr<TSQLExpressionItem>
DB2TreeBuilder::WindowFunctionCall(std::unique_ptr<TSQLExpressionItem> Call)
{
    auto list = std::make_unique<TastNodeWithList>(C);
    list->Add(std::move(Call));
    // Passes OVER and the opening bracket. No rule is opened or closed in this method, since the
    // window part is read inside Primary.
    R.Skip(2);
    list->AddSpace(kListSpace);
    list->AddKeyword(QStringLiteral("Over"));
    list->AddSpace(kListSpace);
    list->AddSymbol(QStringLiteral("("));
    // Remembered for the space before ORDER: Over (Order By a) has none after the bracket, while a
    // partition list before it needs one.
    const bool partition = R.Decision() == 1;
    if (partition) {
        R.Skip(2);
        list->AddKeyword(QStringLiteral("Partition"));
        list->AddSpace(kListSpace);
        list->AddKeyword(QStringLiteral("By"));
        list->AddSpace(kListSpace);
        list->Add(Expression());
        while (R.Decision() == 1) {
            R.Skip();
            list->AddSymbol(QStringLiteral(","));
            list->AddSpace(kListSpace);
            list->Add(Expression());
        }
    }
    if (R.Decision() == 1) {
        if (partition)
            list->AddSpace(kListSpace);
        list->AddKeyword(QStringLiteral("Order"));
        list->AddSpace(kListSpace);
        list->AddKeyword(QStringLiteral("By"));
        list->AddSpace(kListSpace);
        // No tokens are skipped for ORDER BY in this branch, unlike PARTITION BY above: the words
        // are written here, but their tokens are left for OrderByClause to pass.
        list->Add(OrderByClause());
    }
    R.Skip();
    list->AddSymbol(QStringLiteral(")"));
    return NodesList(C, std::move(list));
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::CaseExpression()
{
    R.Enter(G.CaseExpression);
    // The body is shared code; it gets one reader for values and one for conditions, both reading
    // from the same record.
    std::unique_ptr<TSQLExpressionItem> node = CaseFunctionBody(
        R, C, [this] { return Expression(); }, [this] { return SearchCondition(); });
    R.Leave(G.CaseExpression);
    return node;
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::CastExpression()
{
    R.Enter(G.CastExpression);
    auto cast = std::make_unique<TSQLExpressionCast>(C);
    // Passes CAST and the opening bracket; the next two Skip calls pass the word before the type
    // and the closing bracket.
    R.Skip(2);
    cast->Operand.reset(Expression());
    R.Skip();
    cast->Type.reset(DataType());
    R.Skip();
    R.Leave(G.CastExpression);
    return cast;
}

// The result is a token list, so the words must be put in by hand in written order. Skipping
// source tokens and adding words are separate acts, and a change to one needs the matching change
// to the other.
std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::ExtractExpression()
{
    R.Enter(G.ExtractExpression);
    auto list = std::make_unique<TastNodeWithList>(C);
    R.Skip(2);
    list->AddBuiltin(QStringLiteral("Extract"));
    list->AddSymbol(QStringLiteral("("));
    list->Add(ExtractField());
    R.Skip();
    list->AddSpace(kListSpace);
    list->AddKeyword(QStringLiteral("From"));
    list->AddSpace(kListSpace);
    list->Add(Expression());
    R.Skip();
    list->AddSymbol(QStringLiteral(")"));
    R.Leave(G.ExtractExpression);
    return NodesList(C, std::move(list));
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::SubstringExpression()
{
    R.Enter(G.SubstringExpression);
    R.Skip(2);
    auto function = std::make_unique<TSQLExpressionFunctionSubString>(C);
    // reset() gives back the list that the function node now owns, so the arguments are added to
    // it in place.
    TSQLExpressionsList &arguments = *function->Arguments.reset(std::make_unique<TSQLExpressionsList>(C));
    arguments.Add(Expression());
    // The separators are passed and not stored: the node holds just two or three arguments, and
    // their order alone carries the meaning.
    R.Skip();
    arguments.Add(Expression());
    if (R.Decision() == 1) {
        R.Skip();
        arguments.Add(Expression());
    }
    R.Skip();
    R.Leave(G.SubstringExpression);
    return function;
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::PositionExpression()
{
    R.Enter(G.PositionExpression);
    auto list = std::make_unique<TastNodeWithList>(C);
    R.Skip(2);
    list->AddBuiltin(QStringLiteral("Position"));
    list->AddSymbol(QStringLiteral("("));
    list->Add(Expression());
    // Decision 0 is the form with IN, where USING and a unit are optional; the comma form has
    // three parts, with the unit required.
    if (R.Decision() == 0) {
        R.Skip();
        list->AddSpace(kListSpace);
        list->AddKeyword(QStringLiteral("In"));
        list->AddSpace(kListSpace);
        list->Add(Expression());
        if (R.Decision() == 1) {
            R.Skip();
            list->AddSpace(kListSpace);
            list->AddKeyword(QStringLiteral("Using"));
            list->AddSpace(kListSpace);
            list->Add(StringUnit());
        }
    } else {
        R.Skip();
        list->AddSymbol(QStringLiteral(","));
        list->AddSpace(kListSpace);
        list->Add(Expression());
        R.Skip();
        list->AddSymbol(QStringLiteral(","));
        list->AddSpace(kListSpace);
        list->Add(StringUnit());
    }
    R.Skip();
    list->AddSymbol(QStringLiteral(")"));
    R.Leave(G.PositionExpression);
    return NodesList(C, std::move(list));
}

std::unique_ptr<TSQLExpressionItem> DB2TreeBuilder::TrimExpression()
{
    static const char *const kinds[] = {"Both", "B", "Leading", "L", "Trailing", "T"};
    R.Enter(G.TrimExpression);
    auto list = std::make_unique<TastNodeWithList>(C);
    R.Skip(2);
    list->AddBuiltin(QStringLiteral("Trim"));
    list->AddSymbol(QStringLiteral("("));
    // Alternatives 0 and 1 name no side; from 2 on the number minus 2 picks the word. Trim(Leading
    // '0' From a) has kind 4, hence kinds[2]. The short forms have entries of their own, so L
    // stays L.
    const int kind = R.Decision();
    if (kind >= 2) {
        R.Skip();
        list->AddKeyword(StaticText(kinds[kind - 2]));
        list->AddSpace(kListSpace);
    }
    // A separate decision, because the characters to trim may be given with or without a side.
    if (R.Decision() == 1) {
        list->Add(Expression());
        list->AddSpace(kListSpace);
    }
    R.Skip();
    list->AddKeyword(QStringLiteral("From"));
    list->AddSpace(kListSpace);
    list->Add(Expression());
    R.Skip();
    list->AddSymbol(QStringLiteral(")"));
    R.Leave(G.TrimExpression);
    return NodesList(C, std::move(list));
}

// --- Names, strings and types ---

std::unique_ptr<TastTokenIdentifier> DB2TreeBuilder::AnyIdentifier()
{
    // A plain name, the commonest, is read in one check of its four events; the other forms out of line,
    // so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeLoneToken(G.AnyIdentifier, 0))
        return PlainIdentifier(FSQLContext, token->Text);
    // The failed check has consumed nothing, so the rule is read here from its start. The last
    // argument holds the opening and the closing quote character.
    return QuotedOrKeywordIdentifier(R, G.AnyIdentifier, FSQLContext, C, "\"\"");
}

std::unique_ptr<TastTokenString> DB2TreeBuilder::StringToken()
{
    // The decision is dropped, since the token's text is all that is needed, yet it must be read
    // to stay in step.
    R.Decision();
    auto s = TastToken::CreateWithText<TastTokenString>(C, R.TokenText());
    return s;
}

std::unique_ptr<TastTokenKeyword> DB2TreeBuilder::StringUnit()
{
    static const char *const units[] = {"CodeUnits16", "CodeUnits32", "Octets"};
    R.Enter(G.StringUnit);
    // The decision is read before the token is passed, and the unit is written in the table's
    // spelling.
    auto unit = Keyword(C, StaticText(units[R.Decision()]));
    R.Skip();
    R.Leave(G.StringUnit);
    return unit;
}

std::unique_ptr<TastTokenKeyword> DB2TreeBuilder::ExtractField()
{
    // The two inner rules have no reader of their own, so their starts and ends are read in place.
    // Year to Minute go to a separate method because the interval types use the same fields.
    R.Enter(G.ExtractField);
    std::unique_ptr<TastTokenKeyword> field;
    if (R.Decision() == 0) {
        R.Enter(G.PrimaryDateTimeField);
        if (R.Decision() == 0) {
            field = NonSecondDateTimeField();
        } else {
            R.Skip();
            field = Keyword(C, QStringLiteral("Second"));
        }
        R.Leave(G.PrimaryDateTimeField);
    } else {
        R.Enter(G.TimeZoneField);
        field = Keyword(C, R.Decision() == 0 ? QStringLiteral("TimeZone_Hour")
                                             : QStringLiteral("TimeZone_Minute"));
        R.Skip();
        R.Leave(G.TimeZoneField);
    }
    R.Leave(G.ExtractField);
    return field;
}

std::unique_ptr<TastTokenKeyword> DB2TreeBuilder::NonSecondDateTimeField()
{
    static const char *const fields[] = {"Year", "Month", "Day", "Hour", "Minute"};
    R.Enter(G.NonSecondDateTimeField);
    auto field = Keyword(C, StaticText(fields[R.Decision()]));
    R.Skip();
    R.Leave(G.NonSecondDateTimeField);
    return field;
}

std::unique_ptr<TSQLQualifiedName> DB2TreeBuilder::QualifiedName()
{
    R.Enter(G.QualifiedName);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    // Decision 0 is the system form: for LIB/A.B the pair gives A, LIB and the loop then puts B in
    // front, giving B, A, LIB.
    if (R.Decision() == 0) {
        std::unique_ptr<TastTokenIdentifier> qualifier, own;
        SystemNamePair(qualifier, own);
        name->Add(std::move(own));
        name->Add(std::move(qualifier));
        while (R.Decision() == 1) {
            R.Skip();
            name->Insert(0, AnyIdentifier());
        }
    } else {
        // Each decision here stands directly before its identifier, unlike in DottedNameLevels,
        // where they come in one block. For a.b the record is 1, a, dot, 0, b, and the name is
        // stored as b, a.
        while (R.Decision() == 1) {
            name->Insert(0, AnyIdentifier());
            R.Skip();
        }
        name->Insert(0, AnyIdentifier());
    }
    R.Leave(G.QualifiedName);
    return name;
}

std::unique_ptr<TSQLType> DB2TreeBuilder::DataType()
{
    R.Enter(G.DataType);
    std::unique_ptr<TSQLType> type;
    // A user-defined type is stored by name; a built-in one is stored as a list of its words,
    // which PredefinedType fills without opening a rule.
    if (R.Decision() == 0) {
        R.Enter(G.UserDefinedType);
        auto user = std::make_unique<TSQLTypeUser>(C);
        user->TypeName.reset(QualifiedName());
        R.Leave(G.UserDefinedType);
        type = std::move(user);
    } else {
        auto standard = std::make_unique<TSQLTypeStandard>(C);
        auto tokens = std::make_unique<TastNodeWithList>(C);
        PredefinedType(*tokens);
        standard->Tokens.reset(std::move(tokens));
        type = std::move(standard);
    }
    R.Leave(G.DataType);
    return type;
}

// Appends "(" n ")" when a length was written and nothing otherwise. The decision is read in
// either case, so a call is needed wherever the grammar allows a length, even if none is expected.
void DB2TreeBuilder::OptionalLength(TastNodeWithList &Tokens)
{
    if (R.Decision() == 1) {
        R.Skip();
        Tokens.AddSymbol(QStringLiteral("("));
        Tokens.AddNumber(R.TokenText());
        R.Skip();
        Tokens.AddSymbol(QStringLiteral(")"));
    }
}

// Appends the type's words in a fixed spelling while passing the source tokens. The two word
// helpers pass one token per call, so their calls in a branch have to match the words of that
// alternative; lengths are read between them in source order.
void DB2TreeBuilder::PredefinedType(TastNodeWithList &Tokens)
{
    // Reads "(" p [ "," s ] ")" when written.
    auto precision = [this, &Tokens]() {
        if (R.Decision() == 1) {
            R.Skip();
            Tokens.AddSymbol(QStringLiteral("("));
            Tokens.AddNumber(R.TokenText());
            // A second decision covers the scale: Decimal(10,2) takes this branch, Decimal(10)
            // goes straight to the closing bracket.
            if (R.Decision() == 1) {
                R.Skip();
                Tokens.AddSymbol(QStringLiteral(","));
                Tokens.AddNumber(R.TokenText());
            }
            R.Skip();
            Tokens.AddSymbol(QStringLiteral(")"));
        }
    };
    auto word = [this, &Tokens](const char *Text) {
        R.Skip();
        Tokens.AddKeyword(StaticText(Text));
    };
    // The same as word, with a space first, for a word that follows another one or a closing
    // bracket.
    auto spaced = [this, &Tokens](const char *Text) {
        R.Skip();
        Tokens.AddSpace(kListSpace);
        Tokens.AddKeyword(StaticText(Text));
    };
    switch (R.Decision()) {
    case 0:
        word("Double");
        spaced("Precision");
        break;
    case 1: {
        static const char *const strings[] = {"varchar", "clob", "graphic", "vargraphic", "dbclob"};
        const int d = R.Decision();
        // Only the Character and Char spellings have inner choices: Varying, Large Object or
        // neither. The other types are one word, found at d - 1, so 1 is varchar and 5 is dbclob.
        if (d == 0) {
            word(R.Decision() == 0 ? "Character" : "Char");
            if (R.Decision() == 1) {
                if (R.Decision() == 0) {
                    spaced("Varying");
                } else {
                    spaced("Large");
                    spaced("Object");
                }
            }
        } else {
            word(strings[d - 1]);
        }
        OptionalLength(Tokens);
        // The parts come in a fixed order, length, CCSID, then FOR ... DATA, each with its own
        // decision, as in Char(10) CCSID 37 For Bit Data.
        if (R.Decision() == 1) {
            // Entry 0 is null because that alternative is a number, which is added from the token
            // and never looked up here.
            static const char *const sets[] = {nullptr, "ASCII", "EBCDIC", "Unicode"};
            spaced("CCSID");
            Tokens.AddSpace(kListSpace);
            const int s = R.Decision();
            if (s == 0)
                Tokens.AddNumber(R.TokenText());
            else
                word(sets[s]);
        }
        if (R.Decision() == 1) {
            static const char *const data[] = {"SBCS", "Mixed", "Bit"};
            spaced("For");
            Tokens.AddSpace(kListSpace);
            word(data[R.Decision()]);
            spaced("Data");
        }
        break;
    }
    case 2:
        if (R.Decision() == 0) {
            word("Bit");
            if (R.Decision() == 1)
                spaced("Varying");
        } else {
            word("Float");
        }
        OptionalLength(Tokens);
        break;
    case 3: {
        // NUM keeps its own word: a bare "Numeric" reads back as a user-defined type of that name.
        static const char *const numbers[] = {"Decimal", "Dec", "Numeric", "Num"};
        word(numbers[R.Decision()]);
        precision();
        break;
    }
    case 4:
        word(R.Decision() == 0 ? "Time" : "TimeStamp");
        // The length stands between the type word and WITH TIME ZONE, so it must be read before
        // that decision: TimeStamp(6) With Time Zone.
        OptionalLength(Tokens);
        if (R.Decision() == 1) {
            spaced("With");
            spaced("Time");
            spaced("Zone");
        }
        break;
    default:
        word("Interval");
        Tokens.AddSpace(kListSpace);
        // Decision 0 is a range of two fields, otherwise a single one. The fields' rules are
        // opened and closed here because they have no readers of their own.
        if (R.Decision() == 0) {
            R.Enter(G.IntervalStartField);
            Tokens.Add(NonSecondDateTimeField());
            OptionalLength(Tokens);
            R.Leave(G.IntervalStartField);
            Tokens.AddSpace(kListSpace);
            spaced("To");
            Tokens.AddSpace(kListSpace);
            R.Enter(G.IntervalEndField);
            // The end field takes a length only when it is Second, so Interval Day(2) To Second(6)
            // has one on both sides, while an end field such as Hour has none.
            if (R.Decision() == 0) {
                Tokens.Add(NonSecondDateTimeField());
            } else {
                word("Second");
                OptionalLength(Tokens);
            }
            R.Leave(G.IntervalEndField);
        } else {
            R.Enter(G.IntervalSingleField);
            if (R.Decision() == 0) {
                Tokens.Add(NonSecondDateTimeField());
                OptionalLength(Tokens);
            } else {
                word("Second");
                // A lone Second is the one interval field that may take two numbers, as in
                // Interval Second(5,2); that is why precision is used and not OptionalLength.
                precision();
            }
            R.Leave(G.IntervalSingleField);
        }
        break;
    }
}

std::unique_ptr<TSQLQualifiedName> DB2TreeBuilder::FunctionNameKeyword()
{
    R.Enter(G.FunctionNameKeyword);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    // The decision indexes the keyword table, whose order must follow the grammar's alternatives.
    // The name is added as a built-in word, not as an identifier that might need quoting.
    name->AddBuiltin(StaticText(DB2FunctionNameKeywords()[R.Decision()].Text));
    R.Skip();
    R.Leave(G.FunctionNameKeyword);
    return name;
}

void DB2TreeBuilder::DottedNameLevels(TSQLQualifiedName &Name, int MaxLevels)
{
    int levels = 0;
    // The decisions for the qualifiers are recorded together before the first identifier, so they
    // are counted first. When MaxLevels is reached the loop stops without asking again, as no
    // closing 0 is expected then.
    while (levels < MaxLevels && R.Decision() == 1)
        ++levels;
    for (; levels > 0; --levels) {
        // Inserting at 0 turns the written order round: a.b.c has decisions 1, 1, 0, so two
        // levels, and ends up as c, b, a. The Skip passes the dot.
        Name.Insert(0, AnyIdentifier());
        R.Skip();
    }
    Name.Insert(0, AnyIdentifier());
}

void DB2TreeBuilder::SystemNamePair(std::unique_ptr<TastTokenIdentifier> &Qualifier,
                                    std::unique_ptr<TastTokenIdentifier> &Name)
{
    // The whole pair is a single token. Kind 0 has no quoted part, 1 a quoted name, 2 a quoted
    // qualifier and 3 both.
    const int kind = R.Decision();
    const QString text = R.TokenText();
    // A quoted qualifier may hold "/" itself: the split is after its closing quote.
    int slash = text.indexOf(u'/');
    const bool quotedLeft = kind == 2 || kind == 3;
    const bool quotedRight = kind == 1 || kind == 3;
    if (quotedLeft) {
        int i = 1;
        while (i < text.size()) {
            if (text[i] == u'"') {
                // A doubled quote is part of the name and does not end it, so both characters are
                // stepped over.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        // The separator stands directly after the closing quote. In "A/B"/C the scan stops at
        // index 4, so the split is at 5: the left part is "A/B" with its quotes and the right part
        // is C.
        slash = i + 1;
    }
    const QString left = text.left(slash);
    const QString right = text.mid(slash + 1);
    const QString quote = QStringLiteral("\"");
    // A quoted part loses its quotes and is marked as quoted; a bare part is stored as written and
    // unmarked.
    Qualifier = quotedLeft
                    ? TastTokenIdentifier::CreateWithName(C, UnquoteIdentifier(left, quote, quote), true)
                    : TastTokenIdentifier::CreateWithName(C, left, false);
    Name = quotedRight ? TastTokenIdentifier::CreateWithName(C, UnquoteIdentifier(right, quote, quote), true)
                       : TastTokenIdentifier::CreateWithName(C, right, false);
}
