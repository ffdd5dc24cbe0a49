// Tree building for search conditions and predicates.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/generic/UNIVERSALGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::SearchCondition()
{
    R.Enter(G.SearchCondition);
    std::unique_ptr<TSQLExpressionItem> e =
        LogicalChain<TSQLExpressionOr>(R, C, [this] { return BooleanTerm(); });
    R.Leave(G.SearchCondition);
    return e;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::BooleanTerm()
{
    R.Enter(G.BooleanTerm);
    std::unique_ptr<TSQLExpressionItem> e =
        LogicalChain<TSQLExpressionAnd>(R, C, [this] { return BooleanFactor(); });
    R.Leave(G.BooleanTerm);
    return e;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::BooleanFactor()
{
    R.Enter(G.BooleanFactor);
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0) {
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, BooleanFactor());
    } else {
        e = BooleanPrimary();
    }
    R.Leave(G.BooleanFactor);
    return e;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::BooleanPrimary()
{
    R.Enter(G.BooleanPrimary);
    std::unique_ptr<TSQLExpressionItem> e;
    const int d = R.Decision();
    if (d == 0) {
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, SearchCondition());
        R.Skip();
    } else if (d == 2) {
        e = ExistsPredicate();
    } else {
        e = Predicate();
    }
    R.Leave(G.BooleanPrimary);
    return e;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::ExistsPredicate()
{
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
    auto value = [this] { return PredicateValue(); };
    auto subSelect = [this] { return Subquery(); };
    auto valueList = [this] { return ExpressionList(); };
    auto comparisonOperator = [this] { return ComparisonOperator(); };
    auto quantified = [this](std::unique_ptr<TSQLExpressionItem> Left,
                             std::unique_ptr<TSQLOperator> Operator) {
        return QuantifiedSubquery(std::move(Left), std::move(Operator));
    };
    const TPredicateReaders read{value, subSelect, valueList, comparisonOperator, quantified, FTruthTests};
    return PredicateTailBody(R, C, std::move(left), read);
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::PredicateValue()
{
    return Expression();
}

std::unique_ptr<TSQLOperator> UNIVERSALTreeBuilder::ComparisonOperator()
{
    R.Enter(G.ComparisonOperator);
    R.Decision();
    auto op = TSQLOperator::CreateWithText(C, R.TokenText());
    R.Leave(G.ComparisonOperator);
    return op;
}

std::unique_ptr<TSQLExpressionItem>
UNIVERSALTreeBuilder::QuantifiedSubquery(std::unique_ptr<TSQLExpressionItem> Left,
                                         std::unique_ptr<TSQLOperator> Operator)
{
    R.Enter(G.QuantifiedSubquery);
    const int quantifier = R.Decision();
    R.Skip(2);
    auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSubQuery>(
        C, std::move(Left), std::move(Operator));
    node->Statement.reset(Subquery());
    R.Skip();
    node->Quantifier = static_cast<std::uint8_t>(quantifier);
    R.Leave(G.QuantifiedSubquery);
    return node;
}
