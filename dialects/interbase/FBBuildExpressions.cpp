// Tree building for conditions, the expression levels and the primaries.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/interbase/FBGrammar.h"
#include "dialects/interbase/FBNodes.h"
#include "dialects/interbase/FBTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqToken.h"

void FBTreeBuilder::RaiseEmptySide(const TvqToken *Connective)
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
std::unique_ptr<TSQLExpressionItem> LogicalChain(TvqReplay &R, TastContextBase *C, Member Next,
                                                 void (*Raise)(const TvqToken *))
{
    std::unique_ptr<TSQLExpressionItem> first = Next();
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

std::unique_ptr<TSQLExpressionItem> Binary(TastContextBase *C, std::unique_ptr<TSQLExpressionItem> Left,
                                           std::unique_ptr<TSQLOperator> Operator,
                                           std::unique_ptr<TSQLExpressionItem> Right)
{
    return TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(Left), std::move(Operator),
                                                            std::move(Right));
}

} // namespace

// --- Conditions ---

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::ExpressionOr()
{
    R.Enter(G.ExpressionOr);
    std::unique_ptr<TSQLExpressionItem> e = LogicalChain<TSQLExpressionOr>(
        R, C, [this] { return ExpressionAnd(); }, &RaiseEmptySide);
    R.Leave(G.ExpressionOr);
    return e;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::ExpressionAnd()
{
    R.Enter(G.ExpressionAnd);
    std::unique_ptr<TSQLExpressionItem> e = LogicalChain<TSQLExpressionAnd>(
        R, C, [this] { return ExpressionNot(); }, &RaiseEmptySide);
    R.Leave(G.ExpressionAnd);
    return e;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::ExpressionNot()
{
    R.Enter(G.ExpressionNot);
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
    R.Leave(G.ExpressionNot);
    return e;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Predicate()
{
    R.Enter(G.Predicate);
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
    R.Leave(G.Predicate);
    return e;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Left)
{
    R.Enter(G.PredicateTail);
    std::unique_ptr<TSQLExpressionItem> e;
    auto negated = [this]() {
        if (R.Decision() != 1)
            return false;
        R.Skip();
        return true;
    };
    const int d = R.Decision();
    switch (d) {
    case 0:
        UnsupportedAt(R.Token(), "= TRUE or = FALSE");
    case 1: {
        R.Decision();
        auto op = TSQLOperator::CreateWithText(C, R.TokenText());
        if (R.Decision() == 0) {
            e = Binary(C, std::move(Left), std::move(op), Expression());
        } else {
            R.Enter(G.CompWithSubQuery);
            const int quantifier = R.Decision();
            R.Skip(2);
            auto set = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSubQuery>(
                C, std::move(Left), std::move(op));
            set->Statement.reset(SubSelectStatement());
            set->Quantifier = static_cast<std::uint8_t>(quantifier);
            R.Skip();
            R.Leave(G.CompWithSubQuery);
            e = std::move(set);
        }
        break;
    }
    case 2: {
        R.Skip();
        auto test = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNull>(C, std::move(Left));
        test->Negated = negated();
        R.Skip();
        e = std::move(test);
        break;
    }
    case 3: {
        R.Skip();
        auto test =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsDistinctFrom>(C, std::move(Left));
        test->Negated = negated();
        R.Skip(2);
        test->Right.reset(Expression());
        e = std::move(test);
        break;
    }
    case 4:
    case 5: {
        auto like =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(C, std::move(Left));
        like->Negated = negated();
        if (d == 4) {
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
    case 6: {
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
    case 7: {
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
    case 8: {
        auto test =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionContaining>(C, std::move(Left));
        test->Not = negated();
        R.Skip();
        test->Expression.reset(Expression());
        e = std::move(test);
        break;
    }
    default: {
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
    R.Leave(G.PredicateTail);
    return e;
}

// --- Expressions ---

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Expression()
{
    R.Enter(G.Expression);
    std::unique_ptr<TSQLExpressionItem> e = ExpressionAdditive();
    R.Leave(G.Expression);
    return e;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::ExpressionAdditive()
{
    R.Enter(G.ExpressionAdditive);
    std::unique_ptr<TSQLExpressionItem> e = LeftChain(R, C, [this] { return ExpressionMultiplicative(); });
    R.Leave(G.ExpressionAdditive);
    return e;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::ExpressionMultiplicative()
{
    R.Enter(G.ExpressionMultiplicative);
    std::unique_ptr<TSQLExpressionItem> e = LeftChain(R, C, [this] { return ExpressionUnary(); });
    R.Leave(G.ExpressionMultiplicative);
    return e;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::ExpressionUnary()
{
    R.Enter(G.ExpressionUnary);
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0) {
        R.Decision();
        QString sign = R.TokenText();
        std::unique_ptr<TSQLExpressionItem> operand = ExpressionUnary();
        // Two signs written together ("--") would read back as a comment, a sign before a parameter as
        // another token.
        const bool apart = dynamic_cast<TSQLExpressionParameter *>(operand.get()) ||
                           dynamic_cast<TSQLExpressionOperatorPrefix *>(operand.get()) ||
                           dynamic_cast<TSQLExpressionOperatorPrefixWithSpace *>(operand.get());
        std::unique_ptr<TSQLExpressionOperator> prefix;
        if (apart)
            prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefixWithSpace>(C, sign);
        else
            prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefix>(C, sign);
        prefix->Operand.reset(std::move(operand));
        e = std::move(prefix);
    } else {
        e = Primary();
    }
    R.Leave(G.ExpressionUnary);
    return e;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Primary()
{
    R.Enter(G.Primary);
    std::unique_ptr<TSQLExpressionItem> e;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, Expression());
        R.Skip();
        break;
    case 1:
        e = Constant();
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
    case 4: {
        R.Skip();
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        select->Statement.reset(SubSelectStatement());
        R.Skip();
        e = std::move(select);
        break;
    }
    case 5:
        e = CaseFunction();
        break;
    case 6:
        e = Cast();
        break;
    case 7:
        e = Iif();
        break;
    case 8:
        e = Extract();
        break;
    case 9:
        e = Substring();
        break;
    case 10:
        e = DateAdd();
        break;
    case 11:
        e = DateDiff();
        break;
    case 12:
        e = Overlay();
        break;
    case 13:
        e = Position();
        break;
    case 14:
        e = Trim();
        break;
    default: {
        // The scanner reads the sign and the name as one token; the name is kept exactly as written.
        const QString text = R.TokenText();
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, text.left(1)));
        if (text.size() > 1)
            parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, text.mid(1)));
        e = std::move(parameter);
        break;
    }
    }
    R.Leave(G.Primary);
    return e;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::CaseFunction()
{
    R.Enter(G.CaseFunction);
    auto node = std::make_unique<TSQLExpressionCaseFunction>(C);
    R.Skip();
    // The simple form compares an operand with each WHEN value; the searched form tests conditions.
    const bool simple = R.Decision() == 0;
    if (simple)
        node->Operand.reset(Expression());
    do {
        auto item = std::make_unique<TSQLCaseFunctionItem>(C);
        R.Skip();
        item->WhenValue.reset(simple ? Expression() : ExpressionOr());
        R.Skip();
        item->ThenValue.reset(Expression());
        node->Add(std::move(item));
    } while (R.Decision() == 1);
    if (R.Decision() == 1) {
        R.Skip();
        node->ElseValue.reset(Expression());
    }
    R.Skip();
    R.Leave(G.CaseFunction);
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Constant()
{
    static const char *const current[] = {"Current_Date",       "Current_Time", "Current_TimeStamp",
                                          "Current_Connection", "Current_Role", "Current_User",
                                          "Current_Transaction"};
    R.Enter(G.Constant);
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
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
        R.Enter(G.StringLiteral);
        R.Decision();
        constant->AddString(R.TokenText());
        R.Leave(G.StringLiteral);
        break;
    case 4:
        UnsupportedAt(R.Token(), "A hexadecimal number");
    case 5:
        R.Skip();
        constant->AddKeyword(QStringLiteral("User"));
        break;
    case 6:
        UnsupportedAt(R.Token(), "RDB$DB_KEY");
    case 7:
    case 8:
    case 9: {
        static const char *const types[] = {"Time", "Date", "TimeStamp"};
        R.Skip();
        constant->AddKeyword(QString::fromLatin1(types[d - 7]));
        R.Enter(G.StringLiteral);
        R.Decision();
        constant->AddString(R.TokenText(), true);
        R.Leave(G.StringLiteral);
        break;
    }
    default:
        R.Skip();
        constant->AddKeyword(QString::fromLatin1(current[d - 10]));
        break;
    }
    R.Leave(G.Constant);
    return constant;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::FunctionCall()
{
    R.Enter(G.FunctionCall);
    std::unique_ptr<TSQLQualifiedName> name;
    if (R.Decision() == 0) {
        name = std::make_unique<TSQLQualifiedName>(C);
        name->AddBuiltin(QString::fromLatin1(R.Decision() == 0 ? "Left" : "Right"));
        R.Skip();
    } else {
        name = QualifiedName();
    }
    R.Skip();
    std::unique_ptr<TSQLExpressionItem> result;
    if (R.Decision() == 0) {
        // name(*): an aggregate without argument, whatever the name.
        R.Skip();
        auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
        aggregate->Name.reset(std::move(name));
        result = std::move(aggregate);
    } else {
        int quantifier = -1;
        if (R.Decision() == 1) {
            quantifier = R.Decision();
            R.Skip();
        }
        std::unique_ptr<TSQLExpressionsList> arguments = ExpressionsListOpt();
        const bool empty = arguments->GetCount() == 0;
        // DISTINCT changes what any function computes, so a call written with it keeps it, aggregate or
        // not; empty parentheses stay a call without arguments.
        if ((IsAggregateName(FSQLContext, *name) && !empty) || quantifier == 1) {
            auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
            if (FSQLContext)
                FSQLContext->NormalizeAggregateName(*name);
            aggregate->Name.reset(std::move(name));
            aggregate->Quantifier = quantifier == 1 ? 1 : 0;
            if (arguments->GetCount() == 1) {
                aggregate->Argument.reset(std::unique_ptr<TSQLExpressionItem>(
                    static_cast<TSQLExpressionItem *>(arguments->ExtractAt(0).release())));
            } else if (!empty) {
                auto list = std::make_unique<TSQLExpressionItemWithExpressionList>(C);
                while (arguments->GetCount() > 0)
                    list->Add(arguments->ExtractAt(0));
                aggregate->Argument.reset(std::move(list));
            }
            result = std::move(aggregate);
        } else {
            auto function = std::make_unique<TSQLExpressionFunction>(C);
            function->Name.reset(std::move(name));
            function->Arguments.reset(std::move(arguments));
            result = std::move(function);
        }
    }
    R.Skip();
    R.Leave(G.FunctionCall);
    return result;
}

std::unique_ptr<TSQLExpressionsList> FBTreeBuilder::ExpressionsList()
{
    R.Enter(G.ExpressionsList);
    auto list = std::make_unique<TSQLExpressionsList>(C);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    R.Leave(G.ExpressionsList);
    return list;
}

std::unique_ptr<TSQLExpressionsList> FBTreeBuilder::ExpressionsListOpt()
{
    R.Enter(G.ExpressionsListOpt);
    auto list = std::make_unique<TSQLExpressionsList>(C);
    if (R.Decision() == 1) {
        list->Add(Expression());
        while (R.Decision() == 1) {
            R.Skip();
            list->Add(Expression());
        }
    }
    R.Leave(G.ExpressionsListOpt);
    return list;
}
