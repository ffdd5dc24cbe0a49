// Tree building for search conditions and predicates.
#include "dialects/generic/UNIVERSALGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

namespace {

// A chain of terms joined by one logical operator becomes one collection node only when there are at
// least two members.
template <class Collection, class Member>
std::unique_ptr<TSQLExpressionItem> LogicalChain(TvqReplay &R, TastContextBase *C, Member Next)
{
    std::unique_ptr<TSQLExpressionItem> first = Next();
    std::unique_ptr<Collection> chain;
    while (R.Decision() == 1) {
        R.Skip();
        if (!chain) {
            chain = std::make_unique<Collection>(C);
            chain->Add(std::move(first));
        }
        chain->Add(Next());
    }
    if (chain)
        return chain;
    return first;
}

} // namespace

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
    std::unique_ptr<TSQLExpressionItem> e;
    {
        // The left operand is missing only in criterion mode.
        std::unique_ptr<TSQLExpressionItem> left;
        if (R.Decision() == 1)
            left = PredicateValue();
        switch (R.Decision()) {
        case 0: {
            R.Skip();
            auto truth = std::make_unique<TSQLExpressionConstant>(C);
            truth->AddKeyword(R.Decision() == 0 ? QStringLiteral("True") : QStringLiteral("False"));
            R.Skip();
            e = TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(left), QStringLiteral("="),
                                                                 std::move(truth));
            break;
        }
        case 1: {
            std::unique_ptr<TSQLOperator> op = ComparisonOperator();
            if (R.Decision() == 0) {
                auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
                    C, std::move(left), std::move(op));
                comparison->Right.reset(PredicateValue());
                e = std::move(comparison);
            } else {
                e = QuantifiedSubquery(std::move(left), std::move(op));
            }
            break;
        }
        case 2: {
            R.Skip();
            auto isNull =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNull>(C, std::move(left));
            if (R.Decision() == 1) {
                R.Skip();
                isNull->Negated = true;
            }
            R.Skip();
            e = std::move(isNull);
            break;
        }
        case 3: {
            auto like = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(
                C, std::move(left));
            if (R.Decision() == 1) {
                R.Skip();
                like->Negated = true;
            }
            R.Skip();
            like->Keyword = QStringLiteral("Like");
            like->Pattern.reset(PredicateValue());
            if (R.Decision() == 1) {
                R.Skip();
                like->Escape.reset(PredicateValue());
            }
            e = std::move(like);
            break;
        }
        case 4: {
            auto between =
                TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBetween>(C, std::move(left));
            if (R.Decision() == 1) {
                R.Skip();
                between->Negated = true;
            }
            R.Skip();
            between->Low.reset(PredicateValue());
            R.Skip();
            between->High.reset(PredicateValue());
            e = std::move(between);
            break;
        }
        default: {
            bool negated = false;
            if (R.Decision() == 1) {
                R.Skip();
                negated = true;
            }
            R.Skip(2);
            if (R.Decision() == 0) {
                auto in = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSubQuery>(
                    C, std::move(left));
                in->Statement.reset(Subquery());
                in->Negated = negated;
                e = std::move(in);
            } else {
                auto in =
                    TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSet>(C, std::move(left));
                in->Values.reset(ExpressionList());
                in->Negated = negated;
                e = std::move(in);
            }
            R.Skip();
            break;
        }
        }
    }
    return e;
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
