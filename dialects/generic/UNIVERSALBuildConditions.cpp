// Tree building for search conditions and predicates.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/generic/UNIVERSALGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"
#include "dialects/generic/UNIVERSALTreeBuilderLevels.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

// Most conditions are a comparison, or an AND chain of predicates, whose left operands are primaries with
// nothing around them: the way down to the first operand's primary (the condition levels are inline, so
// it is a member's, FactorDown), its way up to a comparison's tail and the way from the tail to the
// condition's end are each one run.
std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::SearchCondition()
{
    // TakeWords() consumes the whole run if it matches and nothing if it does not, so the slow
    // path starts from the same event. FactorDown stands for four decisions of 1: no NOT, a
    // predicate, a left operand present, no prefix.
    if (!R.TakeWords(W.FactorDown)) [[unlikely]]
        return LogicalChain<TSQLExpressionOr>(R, C, [this] { return BooleanTerm(); });
    std::unique_ptr<TSQLExpressionItem> e = PredicateFrom(OperandPrimary());
    if (R.TakeWords(W.ConditionUp)) [[likely]]
        return e;
    // No run matched, so the loops are read one by one, AND before OR because it binds tighter. In
    // "a = 1 AND b = 2 OR c = 3" the finished AND chain becomes the first operand of the OR.
    if (R.Decision() == 1)
        e = LogicalChainRest<TSQLExpressionAnd>(R, C, std::move(e), [this] { return ChainFactor(); });
    if (R.Decision() == 1)
        e = LogicalChainRest<TSQLExpressionOr>(R, C, std::move(e), [this] { return BooleanTerm(); });
    return e;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::BooleanTerm()
{
    return LogicalChain<TSQLExpressionAnd>(R, C, [this] { return ChainFactor(); });
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::ChainFactor()
{
    // Tries the short way for every operand of an AND chain; a NOT, a bracket, EXISTS or a
    // prefixed operand goes through BooleanFactor().
    if (!R.TakeWords(W.FactorDown)) [[unlikely]]
        return BooleanFactor();
    return PredicateFrom(OperandPrimary());
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::BooleanFactor()
{
    if (R.Decision() == 0) {
        R.Skip();
        // Recurses once for each NOT, so "NOT NOT a = 1" gives two nested nodes.
        return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, BooleanFactor());
    }
    return BooleanPrimary();
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::BooleanPrimary()
{
    // Decision 0 is a bracketed condition, 2 is EXISTS, and 1 falls through to a predicate.
    const int d = R.Decision();
    if (d == 0) {
        R.Skip();
        auto e =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, SearchCondition());
        R.Skip();
        return e;
    }
    if (d == 2)
        return ExistsPredicate();
    return Predicate();
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::ExistsPredicate()
{
    // Passes EXISTS and the opening bracket; the closing one follows the subquery.
    R.Skip(2);
    auto exists = std::make_unique<TSQLExpressionExists>(C);
    exists->Statement.reset(Subquery());
    R.Skip();
    return exists;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::Predicate()
{
    // The left operand is missing only in criterion mode.
    std::unique_ptr<TSQLExpressionItem> left;
    if (R.Decision() == 1)
        left = PredicateValue();
    // Left is still null here if the decision was 0, so the tail has to accept a missing operand.
    return PredicateTail(std::move(left));
}

std::unique_ptr<TSQLExpressionItem>
UNIVERSALTreeBuilder::PredicateFrom(std::unique_ptr<TSQLExpressionItem> Left)
{
    // Left is a bare primary whose operator loops are still unread. The run matches if no
    // arithmetic follows and the tail is a comparison.
    if (R.TakeWords(W.UpToComparison)) [[likely]] {
        std::unique_ptr<TSQLOperator> op = ComparisonOperator();
        if (R.TakeWords(W.ValueDown)) [[likely]] {
            auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
                C, std::move(Left), std::move(op));
            std::unique_ptr<TSQLExpressionItem> right = OperandPrimary();
            // In "a = b + 1" the run fails at the additive loop, and AdditiveUpFrom() adds the
            // rest to b.
            if (!R.TakeWords(W.ExpressionUp)) [[unlikely]]
                right = AdditiveUpFrom(std::move(right));
            comparison->Right.reset(std::move(right));
            return comparison;
        }
        // ValueDown did not match, for one of two reasons: a quantifier follows the operator, or
        // the right side starts with a prefix, as in "a = -b".
        if (R.Decision() != 0)
            return QuantifiedSubquery(std::move(Left), std::move(op));
        auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(Left), std::move(op));
        comparison->Right.reset(UNIVERSALTreeBuilder::Expression());
        return comparison;
    }
    // Reached by "a IS NULL" and also by "a + 1 > 2", whose comparison is then read by
    // PredicateTail() once the sum is complete.
    if (!R.TakeWords(W.ExpressionUp))
        Left = AdditiveUpFrom(std::move(Left));
    return PredicateTail(std::move(Left));
}

std::unique_ptr<TSQLExpressionItem>
UNIVERSALTreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Left)
{
    auto value = [this] { return PredicateValue(); };
    auto subSelect = [this] { return Subquery(); };
    auto valueList = [this] { return ExpressionList(); };
    auto comparisonOperator = [this] { return ComparisonOperator(); };
    auto quantified = [this](std::unique_ptr<TSQLExpressionItem> Left,
                             std::unique_ptr<TSQLOperator> Operator) {
        return QuantifiedSubquery(std::move(Left), std::move(Operator));
    };
    // The readers are named locals, so they live until PredicateTailBody() returns.
    const TPredicateReaders read{value, subSelect, valueList, comparisonOperator, quantified, FTruthTests};
    return PredicateTailBody(R, C, std::move(Left), read);
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::PredicateValue()
{
    return Expression();
}

std::unique_ptr<TSQLOperator> UNIVERSALTreeBuilder::ComparisonOperator()
{
    // The number is dropped but must be read to reach the token. The operator keeps its own text,
    // so "!=" is not turned into "<>".
    R.Decision();
    return TSQLOperator::CreateWithText(C, R.TokenText());
}

std::unique_ptr<TSQLExpressionItem>
UNIVERSALTreeBuilder::QuantifiedSubquery(std::unique_ptr<TSQLExpressionItem> Left,
                                         std::unique_ptr<TSQLOperator> Operator)
{
    const int quantifier = R.Decision();
    // Passes the quantifier word and the opening bracket.
    R.Skip(2);
    auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSubQuery>(
        C, std::move(Left), std::move(Operator));
    node->Statement.reset(Subquery());
    R.Skip();
    // The decision number is stored as it is, so the grammar's order of quantifiers must agree
    // with the numbering the node uses.
    node->Quantifier = static_cast<std::uint8_t>(quantifier);
    return node;
}
