// Tree building the InterBase family shares for conditions and the expression levels.
#include "dialects/generic/GenericReplayRuns.h"
#include "dialects/generic/GenericRunReaders.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/interbase/IBFamilyNodes.h"
#include "dialects/interbase/IBFamilyTreeBuilder.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqToken.h"

#include <algorithm>

void IBFamilyTreeBuilder::RaiseEmptySide(const TvqToken *Connective)
{
    throw EvqSQLError::CreateFromToken(
        GetQBLocalizer()->Translate(QStringLiteral("vqQBEmptyConditionSide"),
                                    QStringLiteral("A condition is missing beside AND or OR.")),
        Connective);
}

namespace {

// A chain joined by one logical keyword becomes one collection node only with two members or more; a
// member left empty by a criterion cell is refused at its connective.
template <class Collection, class Member>
std::unique_ptr<TSQLExpressionItem> LogicalChainFrom(TvqReplay &R, TastContextBase *C,
                                                     std::unique_ptr<TSQLExpressionItem> First, Member Next,
                                                     void (*Raise)(const TvqToken *))
{
    std::unique_ptr<TSQLExpressionItem> first = std::move(First);
    std::unique_ptr<Collection> chain;
    while (R.Decision() == 1) {
        const TvqToken *connective = R.Token();
        if (!chain) {
            if (!first)
                Raise(connective);
            chain = std::make_unique<Collection>(C);
            chain->Add(std::move(first));
        }
        std::unique_ptr<TSQLExpressionItem> next = Next();
        if (!next)
            Raise(connective);
        chain->Add(std::move(next));
    }
    if (chain)
        return chain;
    return first;
}

template <class Collection, class Member>
std::unique_ptr<TSQLExpressionItem> LogicalChain(TvqReplay &R, TastContextBase *C, Member Next,
                                                 void (*Raise)(const TvqToken *))
{
    return LogicalChainFrom<Collection>(R, C, Next(), Next, Raise);
}

std::unique_ptr<TSQLExpressionItem> Binary(TastContextBase *C, std::unique_ptr<TSQLExpressionItem> Left,
                                           std::unique_ptr<TSQLOperator> Operator,
                                           std::unique_ptr<TSQLExpressionItem> Right)
{
    return TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(Left), std::move(Operator),
                                                            std::move(Right));
}

} // namespace

// --- Conditions ---

// The primary after an operand's way down, read inline by the conditions and the expression levels.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::OperandPrimary()
{
    if (R.TakeWords(W.PlainColumn))
        return PlainColumn();
    if (R.TakeWords(W.QualifiedColumn))
        return QualifiedColumn();
    return Primary();
}

// Most conditions are a predicate on a plain operand, or a chain of them joined by AND: the levels down
// to the operand and back up around the tail are read as runs. The OR and AND levels are inline rules:
// each is its loop's decisions alone.
std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::ExpressionOr()
{
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.TakeWords(W.MemberDown)) [[likely]] {
        e = PredicateFrom(OperandPrimary());
        if (R.TakeWords(W.ConditionUp)) [[likely]]
            return e;
        e = LogicalChainFrom<TSQLExpressionAnd>(
            R, C, std::move(e), [this] { return AndMember(); }, &RaiseEmptySide);
    } else {
        e = ExpressionAnd();
    }
    return LogicalChainFrom<TSQLExpressionOr>(
        R, C, std::move(e), [this] { return ExpressionAnd(); }, &RaiseEmptySide);
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::ExpressionAnd()
{
    return LogicalChain<TSQLExpressionAnd>(
        R, C, [this] { return AndMember(); }, &RaiseEmptySide);
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::AndMember()
{
    if (R.TakeWords(W.MemberDown)) [[likely]]
        return PredicateFrom(OperandPrimary());
    return ExpressionNot();
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::ExpressionNot()
{
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0) {
        const TvqToken *keyword = R.Token();
        std::unique_ptr<TSQLExpressionItem> operand = ExpressionNot();
        if (!operand)
            RaiseEmptySide(keyword);
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, std::move(operand));
    } else {
        e = Predicate();
    }
    return e;
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::Predicate()
{
    std::unique_ptr<TSQLExpressionItem> e;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, ExpressionOr());
        R.Skip();
        break;
    case 1: {
        std::unique_ptr<TSQLExpressionItem> left = Expression();
        e = PredicateTail(std::move(left));
        break;
    }
    case 2:
        e = PredicateTail(nullptr);
        break;
    case 3: {
        R.Skip(2);
        auto exists = std::make_unique<TSQLExpressionExists>(C);
        exists->Statement.reset(SubSelectStatement());
        R.Skip();
        e = std::move(exists);
        break;
    }
    default: {
        R.Skip(2);
        auto singular = std::make_unique<TSQLExpressionSingular>(C);
        singular->Statement.reset(SubSelectStatement());
        R.Skip();
        e = std::move(singular);
        break;
    }
    }
    return e;
}

std::unique_ptr<TSQLExpressionItem>
IBFamilyTreeBuilder::PredicateFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    if (R.TakeWords(W.UpToComparison)) [[likely]] {
        return ComparisonFrom(std::move(Operand));
    }
    if (R.TakeWords(W.UpToTail))
        return PredicateTailFrom(std::move(Operand));
    return PredicateTail(ExpressionUpFrom(std::move(Operand)));
}

std::unique_ptr<TSQLExpressionItem>
IBFamilyTreeBuilder::ComparisonFrom(std::unique_ptr<TSQLExpressionItem> Left)
{
    R.Decision();
    auto op = TSQLOperator::CreateWithText(C, R.TokenText());
    if (R.Decision() == 0)
        return Binary(C, std::move(Left), std::move(op), Expression());
    const int quantifier = R.Decision();
    R.Skip(2);
    auto set = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSubQuery>(C, std::move(Left),
                                                                                          std::move(op));
    set->Statement.reset(SubSelectStatement());
    set->Quantifier = static_cast<std::uint8_t>(quantifier);
    R.Skip();
    return set;
}

std::unique_ptr<TSQLExpressionItem>
IBFamilyTreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Left)
{
    return PredicateTailFrom(std::move(Left));
}

std::unique_ptr<TSQLExpressionItem>
IBFamilyTreeBuilder::PredicateTailFrom(std::unique_ptr<TSQLExpressionItem> Left)
{
    std::unique_ptr<TSQLExpressionItem> e;
    auto negated = [this]() {
        if (R.Decision() != 1)
            return false;
        R.Skip();
        return true;
    };
    const TPredicateForm form = PredicateFormOf(R.Decision());
    switch (form) {
    case TPredicateForm::TrueFalse: {
        // A criterion cell's "= True": the constant, not a column named true.
        auto op = TSQLOperator::CreateWithText(C, R.TokenText());
        auto constant = std::make_unique<TSQLExpressionConstant>(C);
        constant->AddKeyword(StaticText(R.Decision() == 0 ? "True" : "False"));
        R.Skip();
        e = Binary(C, std::move(Left), std::move(op), std::move(constant));
        break;
    }
    case TPredicateForm::Comparison:
        e = ComparisonFrom(std::move(Left));
        break;
    case TPredicateForm::IsNull: {
        R.Skip();
        auto test = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNull>(C, std::move(Left));
        test->Negated = negated();
        R.Skip();
        e = std::move(test);
        break;
    }
    case TPredicateForm::IsNullOrDistinctFrom: {
        R.Skip();
        const bool isNegated = negated();
        if (R.Decision() == 0) {
            auto test =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNull>(C, std::move(Left));
            test->Negated = isNegated;
            R.Skip();
            e = std::move(test);
        } else {
            auto test = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsDistinctFrom>(
                C, std::move(Left));
            test->Negated = isNegated;
            R.Skip(2);
            test->Right.reset(Expression());
            e = std::move(test);
        }
        break;
    }
    case TPredicateForm::Like:
    case TPredicateForm::SimilarTo: {
        auto like =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(C, std::move(Left));
        like->Negated = negated();
        if (form == TPredicateForm::Like) {
            like->Keyword = QStringLiteral("Like");
            R.Skip();
        } else {
            like->Keyword = QStringLiteral("Similar To");
            R.Skip(2);
        }
        like->Pattern.reset(Expression());
        if (R.Decision() == 1) {
            R.Skip();
            like->Escape.reset(Expression());
        }
        e = std::move(like);
        break;
    }
    case TPredicateForm::Between: {
        auto between =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBetween>(C, std::move(Left));
        between->Negated = negated();
        R.Skip();
        between->Low.reset(Expression());
        R.Skip();
        between->High.reset(Expression());
        e = std::move(between);
        break;
    }
    case TPredicateForm::In: {
        const bool isNegated = negated();
        R.Skip(2);
        if (R.Decision() == 0) {
            auto in =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSubQuery>(C, std::move(Left));
            in->Statement.reset(SubSelectStatement());
            in->Negated = isNegated;
            e = std::move(in);
        } else {
            auto in =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSet>(C, std::move(Left));
            in->Values.reset(ExpressionsList());
            in->Negated = isNegated;
            e = std::move(in);
        }
        R.Skip();
        break;
    }
    case TPredicateForm::Containing: {
        auto test =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionContaining>(C, std::move(Left));
        test->Not = negated();
        R.Skip();
        test->Expression.reset(Expression());
        e = std::move(test);
        break;
    }
    case TPredicateForm::Starting: {
        auto test =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionStarting>(C, std::move(Left));
        test->Not = negated();
        R.Skip();
        if (R.Decision() == 1) {
            R.Skip();
            test->With = true;
        }
        test->Expression.reset(Expression());
        e = std::move(test);
        break;
    }
    }
    return e;
}

// --- Expressions ---

// The multiplicative and sign levels are read inline by the level above them, and the additive level by
// Expression, so that an operand passes the arithmetic levels in one frame. All four are inline rules:
// each reads its decisions alone.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::UnaryLevel()
{
    return R.Decision() == 0 ? SignedFrom() : Primary();
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem>
IBFamilyTreeBuilder::ExpressionMultiplicative()
{
    return LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return UnaryLevel(); });
}

const IBFamilyTreeBuilder::TOperandRuns &IBFamilyTreeBuilder::OperandRuns()
{
    static const TOperandRuns runs = [] {
        const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1),
                       d2 = TvqReplay::DecisionWord(2);
        // Primary's 2 is a column, its qualifier's option 0 none and 1 one, Identifier's 0 a plain name.
        TOperandRuns r{{d0, d0}, {d2, d0, d0}, {d2, d1, d0}, {}, {}, {}, {}, {}, {}, {}};
        // The sign level's 1 is no sign: an operand's whole way down. A select item is its expression
        // form (2) and the operand's runs, then no alias (0) or an alias after AS (1, 1).
        const uint32_t expressionDown[] = {d1}, itemStart[] = {d2}, noAlias[] = {d0}, asAlias[] = {d1, d1};
        PutRun(r.ItemDown, {itemStart, expressionDown});
        PutRun(r.ItemUp, {r.ExpressionUp, noAlias});
        PutRun(r.ItemUpAs, {r.ExpressionUp, asAlias});
        // ExpressionNot's 1 is no NOT, Predicate's 1 an expression and its tail, PredicateTail's 1 a
        // comparison in both grammars; each chain's 0 is no further AND or OR.
        const uint32_t memberStart[] = {d1, d1}, comparison[] = {d1}, conditionEnd[] = {d0, d0};
        PutRun(r.MemberDown, {memberStart, expressionDown});
        PutRun(r.UpToTail, {r.ExpressionUp});
        PutRun(r.UpToComparison, {r.ExpressionUp, comparison});
        PutRun(r.ConditionUp, {conditionEnd});
        return r;
    }();
    return runs;
}

// Most operands are a primary with nothing around it: no sign before it (the first decision, as
// Expression is an inline rule), and its way back up one run.
std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::Expression()
{
    if (R.Decision() == 1) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
        if (R.TakeWords(W.ExpressionUp)) [[likely]]
            return e;
        return ExpressionUpFrom(std::move(e));
    }
    return ExpressionUpFrom(SignedFrom());
}

std::unique_ptr<TastNode> IBFamilyTreeBuilder::ItemOperand()
{
    return TRunReaders::SelectItem<&TOperandRuns::ExpressionUp, true>(
        *this,
        [this](auto &Operand)
            __attribute__((always_inline)) { Operand = ExpressionUpFrom(std::move(Operand)); },
        [this](auto &Alias) __attribute__((always_inline)) { ExpressionAlias(Alias); });
}

// The levels above the sign level after their first operand.
std::unique_ptr<TSQLExpressionItem>
IBFamilyTreeBuilder::ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    // The multiplicative and additive levels are inline rules: each is its loop's decision alone.
    if (R.Decision() == 1)
        Operand = LeftChainRest(
            R, C, std::move(Operand), [this]() __attribute__((always_inline)) { return UnaryLevel(); });
    if (R.Decision() == 1)
        Operand = LeftChainRest(
            R, C, std::move(Operand), [this]() __attribute__((always_inline)) {
                return ExpressionMultiplicative();
            });
    return Operand;
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::ExpressionUnary()
{
    return UnaryLevel();
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::SignedFrom()
{
    R.Decision();
    QString sign = R.TokenText();
    // Two signs written together ("--") would read back as a comment.
    return MakeSignOperator(C, std::move(sign), ExpressionUnary(), true);
}

std::unique_ptr<TSQLExpressionsList> IBFamilyTreeBuilder::ExpressionsList()
{
    auto list = std::make_unique<TSQLExpressionsList>(C);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    return list;
}

std::unique_ptr<TSQLExpressionsList> IBFamilyTreeBuilder::ExpressionsListOpt()
{
    auto list = std::make_unique<TSQLExpressionsList>(C);
    if (R.Decision() == 1) {
        list->Add(Expression());
        while (R.Decision() == 1) {
            R.Skip();
            list->Add(Expression());
        }
    }
    return list;
}
