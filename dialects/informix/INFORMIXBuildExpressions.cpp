// Tree building for conditions and values: OR, AND, NOT, predicates, the one level of binary operators,
// signs, the postfix operators (::, field selection, substring), primaries and function calls.
#include "dialects/generic/GenericReplayRuns.h"
#include "dialects/generic/GenericRunReaders.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/informix/INFORMIXGrammar.h"
#include "dialects/informix/INFORMIXNodes.h"
#include "dialects/informix/INFORMIXTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqToken.h"

#include <algorithm>

namespace {

// Space kind between the parts of a typed name.
constexpr int kWordSpace = 2;

} // namespace

// An operand's primary after the way down to it.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::OperandPrimary()
{
    if (!R.TakeWords(W.PlainColumn))
        return Primary();
    std::unique_ptr<TSQLExpressionItem> e = PlainColumn();
    if (R.TakeWords(W.FieldDot))
        e = DottedColumnFrom(std::move(e));
    return e;
}

// The OR chain reads its AND chains in its own level; their ends after a condition of one member, the
// commonest, are one run.
std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::SearchCondition()
{
    R.Enter(G.SearchCondition);
    std::unique_ptr<TSQLExpressionItem> e = NotCondition();
    if (R.TakeWords(W.ConditionEnd)) [[likely]]
        return e;
    if (R.Decision() == 1)
        e = LogicalChainRest<TSQLExpressionAnd>(R, C, std::move(e), [this] { return NotCondition(); });
    if (R.Decision() == 1)
        e = LogicalChainRest<TSQLExpressionOr>(R, C, std::move(e), [this] { return AndCondition(); });
    R.Leave(G.SearchCondition);
    return e;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::AndCondition()
{
    return LogicalChain<TSQLExpressionAnd>(R, C, [this] { return NotCondition(); });
}

// Most members are a comparison of two operands with nothing around them: the way down to the left
// operand's primary, its way up to the comparison's operator, the way down to the right operand's primary
// and its way up to the member's end are each one run. Any other member reads its levels one at a time.
std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::NotCondition()
{
    if (!R.TakeWords(W.MemberDown)) [[unlikely]]
        return NotConditionLevels();
    std::unique_ptr<TSQLExpressionItem> subject = OperandPrimary();
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.TakeWords(W.SubjectUp)) [[likely]] {
        // The operator is an inline rule: its choice and its token, read here rather than in a call.
        R.Decision();
        std::unique_ptr<TSQLOperator> op = TSQLOperator::CreateWithText(C, R.TokenText());
        if (R.TakeWords(W.OperandDown)) [[likely]] {
            auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
                C, std::move(subject), std::move(op));
            std::unique_ptr<TSQLExpressionItem> right = OperandPrimary();
            if (R.TakeWords(W.OperandUp)) [[likely]] {
                comparison->Right.reset(std::move(right));
                return comparison;
            }
            if (!R.TakeWords(W.ExpressionUp))
                right = ExpressionUpFrom(std::move(right));
            comparison->Right.reset(std::move(right));
            e = std::move(comparison);
        } else if (R.Decision() == 0) {
            auto comparison = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
                C, std::move(subject), std::move(op));
            comparison->Right.reset(Expression());
            e = std::move(comparison);
        } else {
            e = QuantifiedSubquery(std::move(subject), std::move(op));
        }
    } else {
        if (!R.TakeWords(W.ExpressionUp))
            subject = ExpressionUpFrom(std::move(subject));
        e = PredicateTail(std::move(subject));
    }
    R.Leave(G.NotCondition);
    return e;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::NotConditionLevels()
{
    R.Enter(G.NotCondition);
    std::unique_ptr<TSQLExpressionItem> e;
    if (const int form = R.Decision(); form == 0) {
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, NotCondition());
    } else {
        e = Predicate(form);
    }
    R.Leave(G.NotCondition);
    return e;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::Predicate(int Form)
{
    std::unique_ptr<TSQLExpressionItem> e;
    switch (Form) {
    case 1:
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, SearchCondition());
        R.Skip();
        break;
    case 2:
        e = PredicateTail(PredicateSubject());
        break;
    default: {
        R.Skip(2);
        auto exists = std::make_unique<TSQLExpressionExists>(C);
        exists->Statement.reset(Subquery());
        R.Skip();
        e = std::move(exists);
        break;
    }
    }
    return e;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::PredicateSubject()
{
    // The subject is missing only in criterion mode.
    std::unique_ptr<TSQLExpressionItem> subject;
    if (R.Decision() == 1)
        subject = Expression();
    return subject;
}

std::unique_ptr<TSQLExpressionItem>
INFORMIXTreeBuilder::PredicateTail(std::unique_ptr<TSQLExpressionItem> Subject)
{
    auto value = [this] { return Expression(); };
    auto subSelect = [this] { return Subquery(); };
    auto valueList = [this] { return InValueList(); };
    auto comparisonOperator = [this] { return ComparisonOperator(); };
    auto quantified = [this](std::unique_ptr<TSQLExpressionItem> Left,
                             std::unique_ptr<TSQLOperator> Operator) {
        return QuantifiedSubquery(std::move(Left), std::move(Operator));
    };
    const TPredicateReaders read{value, subSelect, valueList, comparisonOperator, quantified};
    return PredicateTailBody(R, C, std::move(Subject), read);
}

std::unique_ptr<TSQLOperator> INFORMIXTreeBuilder::ComparisonOperator()
{
    // An inline rule: its choice and its token.
    R.Decision();
    return TSQLOperator::CreateWithText(C, R.TokenText());
}

std::unique_ptr<TSQLExpressionItem>
INFORMIXTreeBuilder::QuantifiedSubquery(std::unique_ptr<TSQLExpressionItem> Subject,
                                        std::unique_ptr<TSQLOperator> Operator)
{
    R.Enter(G.QuantifiedSubquery);
    const int quantifier = R.Decision();
    R.Skip(2);
    auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionCompWithSubQuery>(
        C, std::move(Subject), std::move(Operator));
    node->Statement.reset(Subquery());
    R.Skip();
    node->Quantifier = static_cast<std::uint8_t>(quantifier);
    R.Leave(G.QuantifiedSubquery);
    return node;
}

std::unique_ptr<TSQLExpressionsList> INFORMIXTreeBuilder::InValueList()
{
    R.Enter(G.InValueList);
    auto list = std::make_unique<TSQLExpressionsList>(C);
    CommaList(R, *list, [this] { return Expression(); });
    R.Leave(G.InValueList);
    return list;
}

// The arithmetic, sign and postfix levels are read inline by the level above them, so that an operand
// passes from Expression to its primary in one frame (each level still reads its own rule and decisions).
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::PostfixExpression()
{
    std::unique_ptr<TSQLExpressionItem> e = Primary();
    while (R.Decision() == 1)
        e = Postfix(std::move(e));
    return e;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::UnaryLevel()
{
    R.Enter(G.UnaryExpression);
    std::unique_ptr<TSQLExpressionItem> e = R.Decision() == 0 ? SignedFrom() : PostfixExpression();
    R.Leave(G.UnaryExpression);
    return e;
}

// The expression's one level of binary operators, after its start.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::ArithmeticExpression()
{
    return LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return UnaryLevel(); });
}

const INFORMIXTreeBuilder::TOperandRuns &INFORMIXTreeBuilder::OperandRuns()
{
    static const TOperandRuns runs = [] {
        const INFORMIXGrammar &g = InformixGrammar();
        auto enter = TvqReplay::EnterWord;
        auto leave = TvqReplay::LeaveWord;
        const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1);
        TOperandRuns runs{{enter(g.Expression), enter(g.UnaryExpression), d1},
                          {d0, leave(g.UnaryExpression), d0, leave(g.Expression)},
                          {enter(g.Primary), d1, d0},
                          {},
                          {},
                          {},
                          {d1, enter(g.Postfix), d1},
                          {enter(g.SelectedField), d0, enter(g.Identifier), d0},
                          {leave(g.Identifier), leave(g.SelectedField), leave(g.Postfix)},
                          {d0, d0, leave(g.SearchCondition)},
                          {},
                          {},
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
        // A condition member that is a predicate with a subject (the negation's form 2, the subject an
        // expression: 1), its tail a comparison (1) whose operand is an expression (0).
        const uint32_t start[] = {enter(g.NotCondition), TvqReplay::DecisionWord(2)};
        const uint32_t subject[] = {d1};
        const uint32_t toTail[] = {d1}, operand[] = {d0};
        const uint32_t end[] = {leave(g.NotCondition)};
        PutRun(runs.MemberDown, {start, subject, runs.ExpressionDown});
        PutRun(runs.SubjectUp, {runs.ExpressionUp, toTail});
        PutRun(runs.OperandDown, {operand, runs.ExpressionDown});
        PutRun(runs.OperandUp, {runs.ExpressionUp, end});
        // A FROM source that is a table (2) of a name with no qualifier (0); its alias (1) with no AS (0).
        const uint32_t table[] = {enter(g.FromSource), TvqReplay::DecisionWord(2), enter(g.ObjectName), d0};
        const uint32_t name[] = {enter(g.Identifier), d0},
                       nameEnd[] = {leave(g.Identifier), leave(g.ObjectName)};
        const uint32_t noAlias[] = {d0, leave(g.FromSource)}, alias[] = {d1, enter(g.FromAlias), d0};
        const uint32_t aliasEnd[] = {leave(g.Identifier), leave(g.FromAlias), leave(g.FromSource)};
        PutRun(runs.TableName, {table, name});
        PutRun(runs.TableEnd, {nameEnd, noAlias});
        PutRun(runs.TableAlias, {nameEnd, alias, name});
        PutRun(runs.TableAliasEnd, {aliasEnd});
        // A call whose name is one part (no dotted part before it, 0); its arguments a list (1) with no
        // quantifier (0) that is not empty (1).
        const uint32_t callName[] = {enter(g.FunctionCall), enter(g.DottedName), d0};
        const uint32_t arguments[] = {d1, d0, d1};
        PutRun(runs.CallName, {callName});
        PutRun(runs.CallArguments, {arguments});
        return runs;
    }();
    return runs;
}

// Most operands are a primary with nothing around it: its way down and back up are each one run.
std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::Expression()
{
    if (R.TakeWords(W.ExpressionDown)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = OperandPrimary();
        if (R.TakeWords(W.ExpressionUp)) [[likely]]
            return e;
        return ExpressionUpFrom(std::move(e));
    }
    R.Enter(G.Expression);
    std::unique_ptr<TSQLExpressionItem> e = ArithmeticExpression();
    R.Leave(G.Expression);
    return e;
}

std::unique_ptr<TastNode> INFORMIXTreeBuilder::ItemOperand()
{
    return TRunReaders::SelectItem<&TOperandRuns::ExpressionUp>(
        *this,
        [this](auto &Operand)
            __attribute__((always_inline)) { Operand = ExpressionUpFrom(std::move(Operand)); },
        [this](auto &A) __attribute__((always_inline)) { Alias(A); });
}

// The postfix level after its primary, and the levels above it after their first operand.
std::unique_ptr<TSQLExpressionItem>
INFORMIXTreeBuilder::ExpressionUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    while (R.Decision() == 1)
        Operand = Postfix(std::move(Operand));
    R.Leave(G.UnaryExpression);
    LeftChainUp(
        R, C, Operand, [this]() __attribute__((always_inline)) { return UnaryLevel(); }, G.Expression);
    return Operand;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::UnaryExpression()
{
    return UnaryLevel();
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::SignedFrom()
{
    R.Decision();
    QString sign = R.TokenText();
    return MakePrefixOperator(C, std::move(sign), UnaryExpression());
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::Postfix(std::unique_ptr<TSQLExpressionItem> Operand)
{
    R.Enter(G.Postfix);
    std::unique_ptr<TSQLExpressionItem> e;
    switch (R.Decision()) {
    case 0: {
        R.Skip();
        auto cast = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionCastOperator>(
            C, std::move(Operand));
        cast->Type.reset(DataType());
        e = std::move(cast);
        break;
    }
    case 1:
        R.Skip();
        e = SelectedFieldFrom(std::move(Operand));
        break;
    default: {
        R.Skip();
        auto substring =
            TSQLExpressionExpressionItem::CreateWithOperand<TinfSQLSubstringOperator>(C, std::move(Operand));
        substring->StartText = R.TokenText();
        R.Skip();
        substring->EndText = R.TokenText();
        R.Skip();
        e = std::move(substring);
        break;
    }
    }
    R.Leave(G.Postfix);
    return e;
}

// A plain column's dotted parts, which the grammar reads as field selections after it: each plain part
// is read as its runs, the postfix's start up to the dot and the part up to its token; another part
// reads as the postfix does, and the postfixes after it are left to the level.
std::unique_ptr<TSQLExpressionItem>
INFORMIXTreeBuilder::DottedColumnFrom(std::unique_ptr<TSQLExpressionItem> Column)
{
    TSQLExpressionColumn &column = static_cast<TSQLExpressionColumn &>(*Column);
    do {
        R.Skip();
        if (!R.TakeWords(W.FieldName)) [[unlikely]] {
            Column = SelectedFieldFrom(std::move(Column));
            R.Leave(G.Postfix);
            return Column;
        }
        column.Column->Insert(0, PlainIdentifier(FSQLContext, R.Token()->Text));
        if (!R.TakeWords(W.FieldEnd)) [[unlikely]] {
            R.Leave(G.Identifier);
            R.Leave(G.SelectedField);
            R.Leave(G.Postfix);
        }
    } while (R.TakeWords(W.FieldDot));
    return Column;
}

std::unique_ptr<TSQLExpressionItem>
INFORMIXTreeBuilder::SelectedFieldFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    R.Enter(G.SelectedField);
    std::unique_ptr<TastToken> field;
    switch (R.Decision()) {
    case 0:
        field = Identifier();
        break;
    case 1:
        R.Skip();
        field = TastToken::CreateWithText<TastTokenKeyword>(C, QStringLiteral("RowId"));
        break;
    default:
        R.Skip();
        break;
    }
    R.Leave(G.SelectedField);
    const bool star = !field;
    // A dotted column grows its name: t.a is one column of two parts.
    auto *column = NodeCast<TSQLExpressionColumn>(Operand.get());
    if (field && column && column->Column) {
        column->Column->Insert(0, std::move(field));
        return Operand;
    }
    Operand = BracketedBeforeDot(C, std::move(Operand));
    auto selection =
        TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionFieldSelection>(C, std::move(Operand));
    if (star) {
        // Written against the dot, "*" would read back as the one token ".*", which only a select item
        // takes: it stands apart.
        auto apart = std::make_unique<TastNodeWithList>(C);
        apart->AddSymbol(QStringLiteral("*"), true);
        selection->FieldName.reset(std::move(apart));
    } else {
        selection->FieldName.reset(std::move(field));
    }
    return selection;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::PlainColumn()
{
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    column->Column.reset(std::move(name));
    R.Leave(G.Primary);
    return column;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::Primary()
{
    R.Enter(G.Primary);
    std::unique_ptr<TSQLExpressionItem> e;
    switch (R.Decision()) {
    case 0:
        e = CastExpression();
        break;
    case 1:
        e = ColumnReference();
        break;
    case 2:
        e = CaseExpression();
        break;
    case 3:
        e = CollectionConstructor();
        break;
    case 4:
        e = CollectionSubquery();
        break;
    case 5:
        e = Literal();
        break;
    case 6:
        e = TypedName();
        break;
    case 7:
        e = FunctionCall();
        break;
    case 8: {
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        R.Skip();
        select->Statement.reset(Subquery());
        R.Skip();
        e = std::move(select);
        break;
    }
    case 9:
        R.Skip();
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, Expression());
        R.Skip();
        break;
    case 10: {
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
        if (R.Decision() == 1)
            parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
        e = std::move(parameter);
        break;
    }
    default: {
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
        if (R.Decision() == 0)
            parameter->Name.reset(Identifier());
        else
            parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
        e = std::move(parameter);
        break;
    }
    }
    R.Leave(G.Primary);
    return e;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::ColumnReference()
{
    auto name = std::make_unique<TSQLObjectColumn>(C);
    switch (R.Decision()) {
    case 0:
        name->Insert(0, PlainIdentifier(FSQLContext, R.Token()->Text));
        break;
    case 1:
        name->Insert(0, Identifier());
        break;
    default:
        R.Skip();
        name->InsertKeyword(0, QStringLiteral("RowId"));
        break;
    }
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    column->Column.reset(std::move(name));
    return column;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::CastExpression()
{
    R.Enter(G.CastExpression);
    auto cast = std::make_unique<TSQLExpressionCast>(C);
    R.Skip(2);
    cast->Operand.reset(Expression());
    R.Skip();
    cast->Type.reset(DataType());
    R.Skip();
    R.Leave(G.CastExpression);
    return cast;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::CaseExpression()
{
    R.Enter(G.CaseExpression);
    std::unique_ptr<TSQLExpressionItem> node = CaseFunctionBody(
        R, C, [this] { return Expression(); }, [this] { return SearchCondition(); });
    R.Leave(G.CaseExpression);
    return node;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::CollectionConstructor()
{
    static const char *const kinds[] = {"Row", "Set", "MultiSet", "List"};
    R.Enter(G.CollectionConstructor);
    auto node = std::make_unique<TinfSQLConctructorExpression>(C);
    node->KindText = StaticText(kinds[R.Decision()]);
    R.Skip(2);
    CommaList(R, *node, [this] { return Expression(); });
    R.Skip();
    R.Leave(G.CollectionConstructor);
    return node;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::CollectionSubquery()
{
    R.Enter(G.CollectionSubquery);
    auto node = std::make_unique<TinfSQLCollectionSubquery>(C);
    R.Skip(2);
    node->KindText = QStringLiteral("MultiSet");
    node->Statement.reset(Subquery());
    R.Skip();
    R.Leave(G.CollectionSubquery);
    return node;
}

std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::TypedName()
{
    R.Enter(G.TypedName);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    auto list = std::make_unique<TastNodeWithList>(C);
    list->Add(Identifier());
    R.Skip();
    list->AddSymbol(QStringLiteral("#"), true, kWordSpace);
    list->Add(DataType());
    node->Node.reset(std::move(list));
    R.Leave(G.TypedName);
    return node;
}

// Most calls name one part and pass a list of values with no quantifier: the call's start with the way
// to the name's part is one run, and so are the arguments' start and their end. Any other call reads as
// before from where the runs stop.
std::unique_ptr<TSQLExpressionItem> INFORMIXTreeBuilder::FunctionCall()
{
    std::unique_ptr<TSQLQualifiedName> name;
    if (R.TakeWords(W.CallName)) [[likely]] {
        name = std::make_unique<TSQLQualifiedName>(C);
        name->Insert(0, Identifier());
        R.Leave(G.DottedName);
    } else {
        R.Enter(G.FunctionCall);
        name = DottedName();
    }
    R.Skip();
    std::unique_ptr<TSQLExpressionItem> result;
    if (R.TakeWords(W.CallArguments)) [[likely]] {
        auto list = std::make_unique<TSQLExpressionsList>(C);
        CommaList(R, *list, [this] { return Expression(); });
        result = MakeCallNode(FSQLContext, C, std::move(name), nullptr, false, std::move(list));
        R.Skip();
        R.Leave(G.FunctionCall);
        return result;
    }
    if (R.Decision() == 0) {
        // name(*): an aggregate without argument, its name as written.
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
        result = MakeCallNode(FSQLContext, C, std::move(name), quantifier, distinct, ExpressionListBody());
    }
    R.Skip();
    R.Leave(G.FunctionCall);
    return result;
}

std::unique_ptr<TSQLExpressionsList> INFORMIXTreeBuilder::ExpressionList()
{
    R.Enter(G.ExpressionList);
    std::unique_ptr<TSQLExpressionsList> list = ExpressionListBody();
    R.Leave(G.ExpressionList);
    return list;
}

std::unique_ptr<TSQLExpressionsList> INFORMIXTreeBuilder::ExpressionListBody()
{
    std::unique_ptr<TSQLExpressionsList> list;
    if (R.Decision() == 1) {
        list = std::make_unique<TSQLExpressionsList>(C);
        CommaList(R, *list, [this] { return Expression(); });
    }
    return list;
}

std::unique_ptr<TastTokenString> INFORMIXTreeBuilder::StringLiteral()
{
    R.Enter(G.StringLiteral);
    auto s = TastToken::CreateWithText<TastTokenString>(C, R.TokenText());
    R.Leave(G.StringLiteral);
    return s;
}
