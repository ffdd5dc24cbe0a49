// Tree building for expressions: logical operators, predicates, operator levels, the common primaries,
// literals, column references and calls.
#include "dialects/generic/GenericReplayRuns.h"
#include "dialects/generic/GenericRunReaders.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/sqlite/SQLiteGrammar.h"
#include "dialects/sqlite/SQLiteNodes.h"
#include "dialects/sqlite/SQLiteTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqToken.h"

#include <algorithm>

namespace {

// The levels of binary operators, loosest first: < <= > >=, then & | << >>, then + -, then ||, then * / %;
// the level of each alternative of BinaryOperator and of ChainOperator.
constexpr int kRelationalLevel = 0;
constexpr int kBinaryOperatorLevel[] = {1, 1, 1, 1, 2, 2, 3, 4, 4, 4};
constexpr int kChainOperatorLevel[] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 4, 4, 4};

// Operands joined by operators of several levels, read in a loop: an operator first closes the open
// ones of its own level or a tighter one, so each level nests to the left and binds looser than the
// levels after it, as a rule per level would have it. The open levels rise from the first, so there are
// never more open than there are levels.
class TOperatorStack
{
public:
    explicit TOperatorStack(TastContextBase *Context) : C(Context) {}
    // Closes the open operators of Level or a tighter one, then opens Operator over what is open.
    void Push(int Level, std::unique_ptr<TSQLOperator> Operator)
    {
        while (FOpen > 0 && FLevels[FOpen - 1] >= Level)
            Close();
        FLevels[FOpen] = Level;
        FOperators[FOpen] = std::move(Operator);
        ++FOpen;
    }
    // The last operand: the first one, or the right operand of the last operator opened. The first
    // stays null for a comparison without left operand.
    std::unique_ptr<TSQLExpressionItem> &Top() { return FOperands[FOpen]; }
    std::unique_ptr<TSQLExpressionItem> Finish()
    {
        while (FOpen > 0)
            Close();
        return std::move(FOperands[0]);
    }

private:
    static constexpr int kLevels = 5;

    void Close()
    {
        --FOpen;
        auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(FOperands[FOpen]), std::move(FOperators[FOpen]));
        node->Right.reset(std::move(FOperands[FOpen + 1]));
        FOperands[FOpen] = std::move(node);
    }

    TastContextBase *C;
    std::unique_ptr<TSQLExpressionItem> FOperands[kLevels + 1];
    std::unique_ptr<TSQLOperator> FOperators[kLevels];
    int FLevels[kLevels] = {};
    int FOpen = 0;
};

// Reads { operator operand } into Stack: loop decisions, the operator's alternative (its level in
// Levels) and token, then the operand Next reads.
template <class Operand>
void OperatorLoop(TvqReplay &R, TastContextBase *C, TOperatorStack &Stack, const int *Levels, Operand Next)
{
    while (R.Decision() == 1) {
        const int level = Levels[R.Decision()];
        Stack.Push(level, TSQLOperator::CreateWithText(C, R.TokenText()));
        Stack.Top() = Next();
    }
}

// OperatorLoop after its first loop decision (an operator follows).
template <class Operand>
void OperatorSteps(TvqReplay &R, TastContextBase *C, TOperatorStack &Stack, const int *Levels, Operand Next)
{
    do {
        const int level = Levels[R.Decision()];
        Stack.Push(level, TSQLOperator::CreateWithText(C, R.TokenText()));
        Stack.Top() = Next();
    } while (R.Decision() == 1);
}

} // namespace

// The NOT, comparison and unary levels are read inline by the level above them, so that an operand with
// no operator or predicate after it passes them all in the frame of ExpressionOr (each level still reads
// its own rule and decisions); what an operator, a predicate or NOT starts goes out of line.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::UnaryLevel()
{
    R.Enter(G.UnaryExpression);
    std::unique_ptr<TSQLExpressionItem> e = R.Decision() == 0 ? PrefixedFrom() : Primary();
    R.Leave(G.UnaryExpression);
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::RelationalLevel()
{
    R.Enter(G.RelationalComparison);
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0) {
        e = SubjectlessComparison();
    } else {
        e = UnaryLevel();
        // Most operands stand alone: the operator stack is set up only when an operator follows.
        if (R.Decision() == 1) [[unlikely]]
            e = OperatorChainFrom(std::move(e), kChainOperatorLevel);
    }
    R.Leave(G.RelationalComparison);
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::NotLevel()
{
    R.Enter(G.ExpressionNot);
    std::unique_ptr<TSQLExpressionItem> e;
    const int d = R.Decision();
    if (d == 0) [[unlikely]] {
        e = NegatedFrom();
    } else {
        e = d == 1 ? PredicateTail(nullptr) : RelationalLevel();
        if (R.Decision() == 1) [[unlikely]]
            e = PredicateTailsFrom(std::move(e));
    }
    R.Leave(G.ExpressionNot);
    return e;
}

const SQLiteTreeBuilder::TOperandRuns &SQLiteTreeBuilder::OperandRuns()
{
    static const TOperandRuns runs = [] {
        const SQLiteGrammar &g = SqliteGrammar();
        auto enter = TvqReplay::EnterWord;
        auto leave = TvqReplay::LeaveWord;
        const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1),
                       d2 = TvqReplay::DecisionWord(2);
        TOperandRuns runs{
            {enter(g.ExpressionOr), enter(g.ExpressionNot), d2, enter(g.RelationalComparison), d1,
             enter(g.UnaryExpression), d1},
            {leave(g.UnaryExpression), d0, leave(g.RelationalComparison), d0, leave(g.ExpressionNot), d0,
             leave(g.ExpressionOr)},
            {enter(g.Primary), d2, enter(g.ObjectColumn), d0, d0, enter(g.Identifier), d0},
            {},
            {},
            {},
            {leave(g.UnaryExpression), d0, leave(g.RelationalComparison), d1},
            {enter(g.RelationalComparison), d1, enter(g.UnaryExpression), d1},
            {leave(g.UnaryExpression), d0, leave(g.RelationalComparison)},
            {},
            {},
            {},
            {leave(g.UnaryExpression), d0, leave(g.RelationalComparison), leave(g.PredicateTail), d0},
            {enter(g.FromSource), TvqReplay::DecisionWord(3), enter(g.DatabaseObject), d0,
             enter(g.Identifier), d0},
            {leave(g.Identifier), leave(g.DatabaseObject), d0, leave(g.FromSource)},
            {},
            {},
            {enter(g.ObjectColumn), d1, d0, enter(g.Identifier), d0}};
        // A select item's expression form (2) around the operand's runs.
        PutSelectItemRuns(runs, runs.ExpressionDown, runs.ExpressionUp, g.SelectItem, 2);
        // A chain's term is the operand's way down and up inside ExpressionOr.
        PutRun(runs.TermDown, {std::span(runs.ExpressionDown).subspan(1)});
        PutRun(runs.TermUp, {std::span(runs.ExpressionUp).first(5)});
        // A comparison's subject: the way up to the predicate's tail, then the tail's start and its
        // comparison form (0).
        const uint32_t comparison[] = {enter(g.PredicateTail), d0};
        PutRun(runs.UpToComparison, {runs.UpToTail, comparison});
        // An ORDER BY item's start around the operand's way down; its way up, no COLLATE, no direction and
        // the item's end.
        const uint32_t itemStart[] = {enter(g.OrderByItem)}, itemEnd[] = {d0, d0, leave(g.OrderByItem)};
        PutRun(runs.OrderItemDown, {itemStart, runs.ExpressionDown});
        PutRun(runs.OrderItemUp, {runs.ExpressionUp, itemEnd});
        return runs;
    }();
    return runs;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::OperandPrimary()
{
    return R.TakeWords(W.PlainColumn) ? PlainColumn() : Primary();
}

// Most operands are a primary with nothing around it: its way down and back up are each one run.
std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::ExpressionOr()
{
    if (!R.TakeWords(W.ExpressionDown)) [[unlikely]]
        return ExpressionOrLevels();
    std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
    if (R.TakeWords(W.ExpressionUp)) [[likely]]
        return e;
    return ExpressionOrUpFrom(std::move(e));
}

std::unique_ptr<TastNode> SQLiteTreeBuilder::ItemOperand()
{
    return TRunReaders::SelectItem<&TOperandRuns::ExpressionUp>(
        *this,
        [this](auto &Operand)
            __attribute__((always_inline)) { Operand = ExpressionOrUpFrom(std::move(Operand)); },
        [this](auto &Alias) __attribute__((always_inline)) { AliasExpression(Alias); });
}

std::unique_ptr<TSQLExpressionItem>
SQLiteTreeBuilder::ExpressionOrUp(std::unique_ptr<TSQLExpressionItem> Operand)
{
    if (R.TakeWords(W.ExpressionUp)) [[likely]]
        return Operand;
    return ExpressionOrUpFrom(std::move(Operand));
}

// The unary level's end, and the levels above it after their first operand, as NotLevel and
// ExpressionOrLevels read them.
std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::NotUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    if (R.TakeWords(W.UpToComparison)) [[likely]] {
        Operand = ComparisonFrom(std::move(Operand));
    } else if (R.TakeWords(W.UpToTail)) {
        Operand = PredicateTailsFrom(std::move(Operand));
    } else {
        R.Leave(G.UnaryExpression);
        if (R.Decision() == 1)
            Operand = OperatorChainFrom(std::move(Operand), kChainOperatorLevel);
        R.Leave(G.RelationalComparison);
        if (R.Decision() == 1)
            Operand = PredicateTailsFrom(std::move(Operand));
    }
    R.Leave(G.ExpressionNot);
    return Operand;
}

std::unique_ptr<TSQLExpressionItem>
SQLiteTreeBuilder::ComparisonFrom(std::unique_ptr<TSQLExpressionItem> Left)
{
    R.Decision();
    auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
        C, std::move(Left), TSQLOperator::CreateWithText(C, R.TokenText()));
    std::unique_ptr<TSQLExpressionItem> right;
    if (R.TakeWords(W.RelationalDown)) [[likely]] {
        right = OperandPrimary();
        if (R.TakeWords(W.ComparedUp)) [[likely]] {
            node->Right.reset(std::move(right));
            return node;
        }
        R.Leave(G.UnaryExpression);
        if (R.Decision() == 1)
            right = OperatorChainFrom(std::move(right), kChainOperatorLevel);
        R.Leave(G.RelationalComparison);
    } else {
        right = RelationalComparison();
    }
    node->Right.reset(std::move(right));
    R.Leave(G.PredicateTail);
    std::unique_ptr<TSQLExpressionItem> e = std::move(node);
    if (R.Decision() == 1)
        e = PredicateTailsFrom(std::move(e));
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem>
SQLiteTreeBuilder::ExpressionOrUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    Operand = NotUpFrom(std::move(Operand));
    if (R.Decision() == 0) {
        R.Leave(G.ExpressionOr);
        return Operand;
    }
    return OrChainFrom(std::move(Operand));
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::ExpressionOrLevels()
{
    R.Enter(G.ExpressionOr);
    std::unique_ptr<TSQLExpressionItem> term = NotLevel();
    // Most conditions and values are one term: no chain to build.
    if (R.Decision() == 0) {
        R.Leave(G.ExpressionOr);
        return term;
    }
    return OrChainFrom(std::move(term));
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::OrChainFrom(std::unique_ptr<TSQLExpressionItem> First)
{
    // The terms between two ORs make one AND node, the terms joined by OR one OR node; either only when
    // it has two members or more.
    std::unique_ptr<TSQLExpressionItem> term = std::move(First);
    std::unique_ptr<TSQLExpressionAnd> conjunction;
    std::unique_ptr<TSQLExpressionOr> disjunction;
    const auto takeTerm = [&]() -> std::unique_ptr<TSQLExpressionItem> {
        if (conjunction)
            return std::move(conjunction);
        return std::move(term);
    };
    do {
        const bool isAnd = R.Decision() == 1;
        R.Skip();
        if (isAnd) {
            if (!conjunction) {
                conjunction = std::make_unique<TSQLExpressionAnd>(C);
                conjunction->Add(std::move(term));
            }
            conjunction->Add(ChainTerm());
        } else {
            if (!disjunction)
                disjunction = std::make_unique<TSQLExpressionOr>(C);
            disjunction->Add(takeTerm());
            term = ChainTerm();
        }
    } while (R.Decision() == 1);
    std::unique_ptr<TSQLExpressionItem> e = takeTerm();
    if (disjunction) {
        disjunction->Add(std::move(e));
        e = std::move(disjunction);
    }
    R.Leave(G.ExpressionOr);
    return e;
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::ExpressionNot()
{
    return NotLevel();
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::ChainTerm()
{
    // The NOT level as a call: a copy inline here counts against the file's inlining budget, which the
    // node constructors need.
    if (!R.TakeWords(W.TermDown)) [[unlikely]]
        return ExpressionNot();
    std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
    if (R.TakeWords(W.TermUp))
        return e;
    return NotUpFrom(std::move(e));
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::NegatedFrom()
{
    R.Skip();
    return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, ExpressionNot());
}

std::unique_ptr<TSQLExpressionItem>
SQLiteTreeBuilder::PredicateTailsFrom(std::unique_ptr<TSQLExpressionItem> Subject)
{
    // Each tail of a predicate takes the node so far as its subject: a = b IS NULL is (a = b) IS NULL.
    std::unique_ptr<TSQLExpressionItem> e = std::move(Subject);
    do
        e = PredicateTail(std::move(e));
    while (R.Decision() == 1);
    return e;
}

std::unique_ptr<TSQLExpressionItem>
SQLiteTreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Subject)
{
    R.Enter(G.PredicateTail);
    std::unique_ptr<TSQLExpressionItem> e;
    // An optional NOT before the predicate word.
    auto negated = [this] {
        if (R.Decision() != 1)
            return false;
        R.Skip();
        return true;
    };
    switch (R.Decision()) {
    case 0: {
        R.Decision();
        auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(Subject), TSQLOperator::CreateWithText(C, R.TokenText()));
        node->Right.reset(RelationalComparison());
        e = std::move(node);
        break;
    }
    case 1: {
        R.Skip();
        const bool isNot = negated();
        if (R.Decision() == 0) {
            auto node =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNull>(C, std::move(Subject));
            node->Negated = isNot;
            R.Skip();
            e = std::move(node);
        } else {
            auto node =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLiteExpressionIs>(C, std::move(Subject));
            node->Negated = isNot;
            node->Right.reset(RelationalComparison());
            e = std::move(node);
        }
        break;
    }
    case 2: {
        static const char *const keywords[] = {"Like", "GLOB", "RegExp", "Match"};
        auto node = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(
            C, std::move(Subject));
        node->Negated = negated();
        node->Keyword = StaticText(keywords[R.Decision()]);
        R.Skip();
        node->Pattern.reset(RelationalComparison());
        if (R.Decision() == 1) {
            R.Skip();
            node->Escape.reset(BitExpression());
        }
        e = std::move(node);
        break;
    }
    case 3: {
        auto node =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBetween>(C, std::move(Subject));
        node->Negated = negated();
        R.Skip();
        node->Low.reset(RelationalComparison());
        R.Skip();
        node->High.reset(RelationalComparison());
        e = std::move(node);
        break;
    }
    case 4: {
        const bool isNot = negated();
        R.Skip(2);
        switch (R.Decision()) {
        case 0: {
            auto node = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSubQuery>(
                C, std::move(Subject));
            node->Statement.reset(SubSelectStatement());
            node->Negated = isNot;
            e = std::move(node);
            break;
        }
        case 1: {
            auto node =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSet>(C, std::move(Subject));
            node->Values.reset(InList());
            node->Negated = isNot;
            e = std::move(node);
            break;
        }
        default: {
            auto node = TSQLExpressionExpressionItem::CreateWithOperand<TSQLiteExpressionInTable>(
                C, std::move(Subject));
            node->Table.reset(DatabaseObject());
            node->Negated = isNot;
            e = std::move(node);
            break;
        }
        }
        R.Skip();
        break;
    }
    case 5:
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNotNull>(C, std::move(Subject));
        break;
    default:
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNullOp>(C, std::move(Subject));
        break;
    }
    R.Leave(G.PredicateTail);
    return e;
}

std::unique_ptr<TSQLExpressionsList> SQLiteTreeBuilder::InList()
{
    R.Enter(G.InList);
    auto list = std::make_unique<TSQLExpressionsList>(C);
    list->Add(ExpressionOr());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(ExpressionOr());
    }
    R.Leave(G.InList);
    return list;
}

// Most are a primary with nothing around it: the way down to it and back up are runs.
std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::RelationalComparison()
{
    if (!R.TakeWords(W.RelationalDown)) [[unlikely]]
        return RelationalLevel();
    std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
    if (R.TakeWords(W.RelationalUp)) [[likely]]
        return e;
    R.Leave(G.UnaryExpression);
    if (R.Decision() == 1)
        e = OperatorChainFrom(std::move(e), kChainOperatorLevel);
    R.Leave(G.RelationalComparison);
    return e;
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::SubjectlessComparison()
{
    // The first comparison has no left operand.
    TOperatorStack stack(C);
    R.Decision();
    stack.Push(kRelationalLevel, TSQLOperator::CreateWithText(C, R.TokenText()));
    stack.Top() = UnaryExpression();
    OperatorLoop(R, C, stack, kChainOperatorLevel, [this] { return UnaryExpression(); });
    return stack.Finish();
}

std::unique_ptr<TSQLExpressionItem>
SQLiteTreeBuilder::OperatorChainFrom(std::unique_ptr<TSQLExpressionItem> First, const int *Levels)
{
    // Most chains are one operator: the stack is set up only when a second follows.
    const int level = Levels[R.Decision()];
    std::unique_ptr<TSQLOperator> op = TSQLOperator::CreateWithText(C, R.TokenText());
    std::unique_ptr<TSQLExpressionItem> right = UnaryExpression();
    if (R.Decision() == 0) [[likely]] {
        auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(First), std::move(op));
        node->Right.reset(std::move(right));
        return node;
    }
    TOperatorStack stack(C);
    stack.Top() = std::move(First);
    stack.Push(level, std::move(op));
    stack.Top() = std::move(right);
    OperatorSteps(R, C, stack, Levels, [this] { return UnaryExpression(); });
    return stack.Finish();
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::BitExpression()
{
    R.Enter(G.BitExpression);
    std::unique_ptr<TSQLExpressionItem> e = UnaryExpression();
    if (R.Decision() == 1)
        e = OperatorChainFrom(std::move(e), kBinaryOperatorLevel);
    R.Leave(G.BitExpression);
    return e;
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::UnaryExpression()
{
    return UnaryLevel();
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::PrefixedFrom()
{
    const int d = R.Decision();
    QString text = R.TokenText();
    std::unique_ptr<TSQLExpressionItem> operand = UnaryExpression();
    // "~" is a name character, and "-" before another "-" would open a comment: both are written
    // apart from their operand so the text reads back the same.
    const auto *inner = NodeCast<TSQLExpressionOperatorPrefix>(operand.get());
    const bool apart = d == 3 || (d == 0 && inner && inner->OperatorText().startsWith(u'-'));
    std::unique_ptr<TSQLExpressionOperator> prefix;
    if (apart)
        prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefixWithSpace>(C, text);
    else
        prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefix>(C, text);
    prefix->Operand.reset(std::move(operand));
    return prefix;
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::PlainColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Leave(G.Identifier);
    R.Leave(G.ObjectColumn);
    R.Leave(G.Primary);
    column->Column.reset(std::move(name));
    return column;
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::Primary()
{
    R.Enter(G.Primary);
    std::unique_ptr<TSQLExpressionItem> e;
    switch (const int d = R.Decision()) {
    case 0:
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, ExpressionOr());
        R.Skip();
        break;
    case 1:
        e = ExpressionConstant();
        break;
    case 2: {
        auto column = std::make_unique<TSQLExpressionColumn>(C);
        column->Column.reset(ObjectColumn());
        e = std::move(column);
        break;
    }
    case 3:
        e = FunctionCall();
        break;
    default:
        e = PrimaryForm(d);
        break;
    }
    R.Leave(G.Primary);
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::ExpressionConstant()
{
    R.Enter(G.ExpressionConstant);
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    switch (R.Decision()) {
    case 0:
    case 1:
    case 4:
        constant->AddNumber(R.TokenText());
        break;
    case 2:
        R.Skip();
        constant->AddKeyword(QStringLiteral("Null"));
        break;
    case 3:
        constant->Add(TokenString());
        break;
    default:
        // Written back exactly as read, braces included.
        constant->AddString(R.TokenText());
        break;
    }
    R.Leave(G.ExpressionConstant);
    return constant;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLObjectColumn> SQLiteTreeBuilder::ObjectColumn()
{
    auto name = std::make_unique<TSQLObjectColumn>(C);
    // Each part is inserted at the front as it is read, so the parts end up rightmost first. Most columns
    // read here have a qualifier of one plain name: the way to its token is a run.
    if (R.TakeWords(W.QualifierDown)) [[likely]] {
        name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
        R.Leave(G.Identifier);
        R.Skip();
    } else {
        R.Enter(G.ObjectColumn);
        if (R.Decision() == 1) {
            if (R.Decision() == 1) {
                name->Insert(0, Identifier());
                R.Skip();
            }
            name->Insert(0, Identifier());
            R.Skip();
        }
    }
    static const char *const rowIds[] = {"RowId", "OId", "_RowId_"};
    const int d = R.Decision();
    if (d == 0) {
        name->Insert(0, Identifier());
    } else {
        R.Skip();
        name->InsertKeyword(0, StaticText(rowIds[d - 1]));
    }
    R.Leave(G.ObjectColumn);
    return name;
}

std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::FunctionCall()
{
    R.Enter(G.FunctionCall);
    std::unique_ptr<TSQLQualifiedName> name = QualifiedName();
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
        if (R.Decision() == 1) {
            distinct = R.Decision() == 1;
            quantifier = R.Token();
        }
        result = MakeCallNode(FSQLContext, C, std::move(name), quantifier, distinct, ExpressionsList());
    }
    R.Skip();
    R.Leave(G.FunctionCall);
    return result;
}

std::unique_ptr<TSQLQualifiedName> SQLiteTreeBuilder::QualifiedName()
{
    R.Enter(G.QualifiedName);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    while (R.Decision() == 1) {
        name->Insert(0, Identifier());
        R.Skip();
    }
    name->Insert(0, Identifier());
    R.Leave(G.QualifiedName);
    return name;
}
