// Tree building for conditions and the operator levels: OR/AND/NOT, the predicates (comparisons with and
// without ALL/SOME/ANY, the IS family, LIKE, BETWEEN, IN, EXISTS, REGEXP_LIKE), argument lists with named
// arguments, and the additive, multiplicative and sign levels.
#include "dialects/generic/GenericReplayRuns.h"
#include "dialects/generic/GenericRunReaders.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/oracle/ORACLEGrammar.h"
#include "dialects/oracle/ORACLETreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

#include <algorithm>

namespace {

constexpr int kListSpace = 2;

} // namespace

// An operand's primary (an inline rule) after the way down to it.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::OperandPrimary()
{
    if (R.TakeWords(W.PlainColumn))
        return PlainColumn();
    if (R.TakeWords(W.QualifiedColumn))
        return QualifiedColumn();
    return Primary();
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::ConditionTerm()
{
    return ConditionTermFrom(ConditionFactor());
}

std::unique_ptr<TSQLExpressionItem>
ORACLETreeBuilder::ConditionTermFrom(std::unique_ptr<TSQLExpressionItem> First)
{
    std::unique_ptr<TSQLExpressionAnd> chain;
    while (R.Decision() == 1) {
        R.Skip();
        if (!chain) {
            chain = std::make_unique<TSQLExpressionAnd>(C);
            chain->Add(std::move(First));
        }
        chain->Add(ConditionFactor());
    }
    if (chain)
        return chain;
    return First;
}

// Most factors are a comparison of two operands with nothing around them: the way down to the left
// operand's primary, its way up into the comparison's operator, from there the way down to the right
// operand's primary, and its way up to the factor's end are each one run (the condition levels are
// inline rules, so their decisions alone). Any other factor reads its levels one at a time.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::ConditionFactor()
{
    if (!R.TakeWords(W.MemberDown)) [[unlikely]]
        return ConditionFactorLevels();
    std::unique_ptr<TSQLExpressionItem> subject = OperandPrimary();
    if (!R.TakeWords(W.SubjectUp)) [[unlikely]] {
        if (!R.TakeWords(W.ExpressionUp))
            subject = ExpressionUpFrom(std::move(subject));
        return PredicateTail(std::move(subject));
    }
    R.Decision();
    std::unique_ptr<TSQLOperator> op = TSQLOperator::CreateWithText(C, R.TokenText());
    if (R.TakeWords(W.OperandDown)) [[likely]] {
        auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(subject), std::move(op));
        std::unique_ptr<TSQLExpressionItem> right = OperandPrimary();
        if (!R.TakeWords(W.ExpressionUp)) [[unlikely]]
            right = ExpressionUpFrom(std::move(right));
        comparison->Right.reset(std::move(right));
        return comparison;
    }
    if (R.Decision() == 0) {
        auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(subject), std::move(op));
        comparison->Right.reset(Expression());
        return comparison;
    }
    return QuantifiedComparison(std::move(subject), std::move(op));
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::ConditionFactorLevels()
{
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0) {
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, ConditionFactor());
    } else {
        e = Predicate();
    }
    return e;
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::Predicate()
{
    std::unique_ptr<TSQLExpressionItem> e;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, Condition());
        R.Skip();
        break;
    case 1: {
        std::unique_ptr<TSQLExpressionItem> subject = R.Decision() == 1 ? Expression() : nullptr;
        e = PredicateTail(std::move(subject));
        break;
    }
    case 2: {
        R.Skip(2);
        auto exists = std::make_unique<TSQLExpressionExists>(C);
        exists->Statement.reset(Subquery());
        R.Skip();
        e = std::move(exists);
        break;
    }
    default: {
        R.Skip(2);
        auto function = std::make_unique<TSQLExpressionLogicalFunction>(C);
        auto name = std::make_unique<TSQLQualifiedName>(C);
        name->AppendPart(TastToken::CreateWithText<TastTokenBuiltin>(C, QStringLiteral("RegExp_Like")));
        function->Name.reset(std::move(name));
        function->Arguments.reset(ArgumentList());
        R.Skip();
        e = std::move(function);
        break;
    }
    }
    return e;
}

std::unique_ptr<TSQLExpressionItem>
ORACLETreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Subject)
{
    std::unique_ptr<TSQLExpressionItem> e;
    // An optional NOT before the predicate word.
    auto negated = [this] {
        if (R.Decision() != 1)
            return false;
        R.Skip();
        return true;
    };
    const int d = R.Decision();
    switch (d) {
    case 0: {
        R.Skip();
        auto constant = std::make_unique<TSQLExpressionConstant>(C);
        constant->AddKeyword(R.Decision() == 0 ? QStringLiteral("True") : QStringLiteral("False"), false,
                             kListSpace);
        R.Skip();
        e = TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(Subject), QStringLiteral("="),
                                                             std::move(constant));
        break;
    }
    case 1: {
        std::unique_ptr<TSQLOperator> op = ComparisonOperator();
        if (R.Decision() == 0) {
            auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
                C, std::move(Subject), std::move(op));
            node->Right.reset(Expression());
            e = std::move(node);
        } else {
            e = QuantifiedComparison(std::move(Subject), std::move(op));
        }
        break;
    }
    case 2:
    case 3:
    case 4: {
        R.Skip();
        std::unique_ptr<TSQLExpressionIs> node;
        if (d == 2)
            node =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNull>(C, std::move(Subject));
        else if (d == 3)
            node =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNaN>(C, std::move(Subject));
        else
            node =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsEmpty>(C, std::move(Subject));
        node->Negated = negated();
        R.Skip();
        e = std::move(node);
        break;
    }
    case 5: {
        R.Skip();
        auto node =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsOfType>(C, std::move(Subject));
        node->Types.reset(std::make_unique<TastNodeWithList>(C));
        node->Negated = negated();
        R.Skip();
        if (R.Decision() == 1) {
            R.Skip();
            node->TypeKeyword = true;
        }
        R.Skip();
        node->Types->Add(TypeListItem());
        while (R.Decision() == 1) {
            R.Skip();
            node->Types->Add(TypeListItem());
        }
        R.Skip();
        e = std::move(node);
        break;
    }
    case 6: {
        auto node = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(
            C, std::move(Subject));
        node->Negated = negated();
        R.Skip();
        node->Keyword = QStringLiteral("Like");
        node->Pattern.reset(Expression());
        if (R.Decision() == 1) {
            R.Skip();
            node->Escape.reset(Expression());
        }
        e = std::move(node);
        break;
    }
    case 7: {
        auto node =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBetween>(C, std::move(Subject));
        node->Negated = negated();
        R.Skip();
        node->Low.reset(Expression());
        R.Skip();
        node->High.reset(Expression());
        e = std::move(node);
        break;
    }
    default: {
        const bool isNot = negated();
        R.Skip();
        std::unique_ptr<TSQLExpressionItem> set = Expression();
        if (auto *select = NodeCast<TSQLExpressionSelect>(set.get())) {
            auto node = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSubQuery>(
                C, std::move(Subject));
            node->Statement.reset(select->Statement.release());
            node->Negated = isNot;
            e = std::move(node);
            break;
        }
        auto node =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSet>(C, std::move(Subject));
        node->Negated = isNot;
        if (auto *row = NodeCast<TSQLExpressionExpressionsList>(set.get())) {
            node->Values.reset(row->Expressions.release());
        } else {
            auto values = std::make_unique<TSQLExpressionsList>(C);
            if (auto *brackets = NodeCast<TSQLExpressionBrackets>(set.get()))
                values->Add(brackets->Operand.release());
            else
                values->Add(std::move(set));
            node->Values.reset(std::move(values));
        }
        e = std::move(node);
        break;
    }
    }
    return e;
}

std::unique_ptr<TSQLOperator> ORACLETreeBuilder::ComparisonOperator()
{
    R.Decision();
    std::unique_ptr<TSQLOperator> op = TSQLOperator::CreateWithText(C, R.TokenText());
    return op;
}

std::unique_ptr<TSQLExpressionItem>
ORACLETreeBuilder::QuantifiedComparison(std::unique_ptr<TSQLExpressionItem> Subject,
                                        std::unique_ptr<TSQLOperator> Operator)
{
    const int quantifier = R.Decision();
    R.Skip(2);
    std::unique_ptr<TSQLExpressionCompWithSet> node;
    if (R.Decision() == 0) {
        auto sub = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSubQuery>(
            C, std::move(Subject), std::move(Operator));
        sub->Statement.reset(Subquery());
        node = std::move(sub);
    } else {
        auto set = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSetSetOfExpressions>(
            C, std::move(Subject), std::move(Operator));
        set->Expressions.reset(ExpressionList());
        node = std::move(set);
    }
    R.Skip();
    node->Quantifier = static_cast<std::uint8_t>(quantifier);
    return node;
}

std::unique_ptr<TSQLExpressionsList> ORACLETreeBuilder::ExpressionList()
{
    auto list = std::make_unique<TSQLExpressionsList>(C);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    return list;
}

std::unique_ptr<TastNode> ORACLETreeBuilder::TypeListItem()
{
    auto item = std::make_unique<TastNodeWithList>(C);
    if (R.Decision() == 1) {
        R.Skip();
        item->AddKeyword(QStringLiteral("Only"));
        item->AddSpace(kListSpace);
    }
    item->Add(DataType());
    return item;
}

std::unique_ptr<TSQLExpressionsList> ORACLETreeBuilder::ArgumentList()
{
    std::unique_ptr<TSQLExpressionsList> list;
    if (R.Decision() == 1) {
        list = std::make_unique<TSQLExpressionsList>(C);
        ArgumentsInto(*list);
    }
    return list;
}

// Most arguments are an operand with nothing around it and no name: the argument's decision with the way
// down to the primary is one run, and the way back up another (the argument is an inline rule).
void ORACLETreeBuilder::ArgumentsInto(TSQLExpressionsList &List)
{
    do {
        if (R.TakeWords(W.ArgumentDown)) [[likely]] {
            std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
            if (!R.TakeWords(W.ExpressionUp)) [[unlikely]]
                e = ExpressionUpFrom(std::move(e));
            List.Add(std::move(e));
            continue;
        }
        if (R.Decision() == 1) {
            auto nodes = std::make_unique<TastNodeWithList>(C);
            nodes->Add(Identifier());
            R.Skip();
            nodes->WithSpace(kListSpace)->WithSymbol(QStringLiteral("=>"))->WithSpace(kListSpace);
            nodes->Add(Expression());
            auto named = std::make_unique<TSQLExpressionNodesList>(C);
            named->Node.reset(std::move(nodes));
            List.Add(std::move(named));
        } else {
            List.Add(Expression());
        }
    } while (R.Decision() == 1 && (R.Skip(), true));
}

// The levels from the additive one down to the member level are inline rules, read inline by the level
// above them, so that an operand passes them all in the frame of Expression (each level still reads its
// own decisions); what an operator or a method call starts goes out of line.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::MemberLevel()
{
    std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
    if (R.Decision() == 1) [[unlikely]]
        e = MemberCallsFrom(std::move(e));
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::UnaryLevel()
{
    return R.Decision() == 0 ? PrefixedFrom() : MemberLevel();
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::MultiplicativeLevel()
{
    return LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return UnaryLevel(); });
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::AdditiveLevel()
{
    return LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return MultiplicativeLevel(); });
}

const ORACLETreeBuilder::TOperandRuns &ORACLETreeBuilder::OperandRuns()
{
    static const TOperandRuns runs = [] {
        const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1);
        TOperandRuns runs{{d1},
                          {d0, d0, d0},
                          {TvqReplay::DecisionWord(3), d0, d0},
                          {d0, d0},
                          {TvqReplay::DecisionWord(3), d1, d0},
                          {d0, d0},
                          {},
                          {},
                          {},
                          {d0, d0},
                          {},
                          {},
                          {},
                          {},
                          {},
                          {},
                          {},
                          {}};
        // A select item (an inline rule) is its expression form (2) and the operand's runs, then no alias
        // (0) or an alias after AS (1, 1).
        const uint32_t itemStart[] = {TvqReplay::DecisionWord(2)}, noItemAlias[] = {d0}, asAlias[] = {d1, d1};
        PutRun(runs.ItemDown, {itemStart, runs.ExpressionDown});
        PutRun(runs.ItemUp, {runs.ExpressionUp, noItemAlias});
        PutRun(runs.ItemUpAs, {runs.ExpressionUp, asAlias});
        // A condition factor that is a predicate with a subject (1, 1), its tail a comparison (1) whose
        // operand is an expression (0).
        const uint32_t start[] = {d1, d1}, subject[] = {d1}, toOperator[] = {d1}, operand[] = {d0};
        PutRun(runs.MemberDown, {start, subject, runs.ExpressionDown});
        PutRun(runs.SubjectUp, {runs.ExpressionUp, toOperator});
        PutRun(runs.OperandDown, {operand, runs.ExpressionDown});
        // A FROM primary of a source (1) that is a table (1) of a name with no qualifier (0): no database
        // link, partition extension or sample clause after it (0, 0, 0); an alias (1) with no AS (0), or none
        // (0); no outer join partition (0), read after an alias.
        const uint32_t table[] = {d1, d1}, object[] = {d0}, name[] = {d0};
        const uint32_t nameEnd[] = {d0}, sourceEnd[] = {d0, d0}, noAlias[] = {d0, d0};
        const uint32_t alias[] = {d1, d0};
        PutRun(runs.TableName, {table, object, name});
        PutRun(runs.TableEnd, {nameEnd, sourceEnd, noAlias});
        PutRun(runs.TableAlias, {nameEnd, sourceEnd, alias, name});
        // An argument with no name (0) around an operand's runs; a call's arguments that are a list (1)
        // with no quantifier (0) that is not empty (1).
        const uint32_t argument[] = {d0}, arguments[] = {d1, d0, d1};
        PutRun(runs.ArgumentDown, {argument, runs.ExpressionDown});
        PutRun(runs.CallArguments, {arguments});
        return runs;
    }();
    return runs;
}

// The levels are inline rules: an operand with nothing around it is a decision on the way down to its
// primary and one for each level on the way back up, read in this frame (a run of them would save
// nothing).
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::Expression()
{
    return AdditiveLevel();
}

std::unique_ptr<TastNode> ORACLETreeBuilder::ItemOperand()
{
    return TRunReaders::SelectItem<&TOperandRuns::ExpressionUp, true>(
        *this,
        [this](auto &Operand)
            __attribute__((always_inline)) { Operand = ExpressionUpFrom(std::move(Operand)); },
        [this](auto &Alias) __attribute__((always_inline)) { Alias.Name.reset(Identifier()); });
}

// The member level after its primary, and the levels above it after their first operand.
std::unique_ptr<TSQLExpressionItem>
ORACLETreeBuilder::ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    if (R.Decision() == 1)
        Operand = MemberCallsFrom(std::move(Operand));
    if (R.Decision() == 1)
        Operand = LeftChainRest(
            R, C, std::move(Operand), [this]() __attribute__((always_inline)) { return UnaryLevel(); });
    if (R.Decision() == 1)
        Operand = LeftChainRest(
            R, C,
            std::move(Operand), [this]() __attribute__((always_inline)) { return MultiplicativeLevel(); });
    return Operand;
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::AdditiveExpression()
{
    return AdditiveLevel();
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::MultiplicativeExpression()
{
    return MultiplicativeLevel();
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::UnaryExpression()
{
    return UnaryLevel();
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::PrefixedFrom()
{
    const bool minus = R.Decision() == 0;
    QString text = R.TokenText();
    std::unique_ptr<TSQLExpressionItem> operand = UnaryExpression();
    // "-" written against another "-" would open a comment: the two are written apart.
    const auto *inner = NodeCast<TSQLExpressionOperatorPrefix>(operand.get());
    std::unique_ptr<TSQLExpressionOperator> prefix;
    if (minus && inner && inner->OperatorText().startsWith(u'-'))
        prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefixWithSpace>(C, text);
    else
        prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefix>(C, text);
    prefix->Operand.reset(std::move(operand));
    return prefix;
}
