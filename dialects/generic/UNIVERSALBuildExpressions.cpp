// Tree building for value expressions and function calls.
#include "dialects/generic/GenericReplayRuns.h"
#include "dialects/generic/GenericRunReaders.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/generic/UNIVERSALGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"
#include "dialects/generic/UNIVERSALTreeBuilderLevels.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqToken.h"

#include <algorithm>

UNIVERSALTreeBuilder::TOperandRuns UNIVERSALTreeBuilder::MakeOperandRuns(int ColumnForm, int ColumnDecisions,
                                                                         bool ItemRuns)
{
    const uint32_t d0 = TvqReplay::DecisionWord(0), d1 = TvqReplay::DecisionWord(1);
    const uint32_t form = TvqReplay::DecisionWord(ColumnForm);
    Q_ASSERT(ColumnDecisions == 1 || ColumnDecisions == 3);
    const bool named = ColumnDecisions == 1;
    TOperandRuns runs{{d0, d0},
                      {form, d0, d0},
                      {form, d0, d0, d0},
                      {form, d1, d0, d0},
                      named,
                      ItemRuns,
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
    // An expression's way down to its primary is the unary level's decision 1, no prefix (the levels from
    // expression down are inline). A select item's expression form (3) around the operand's runs.
    const uint32_t down[] = {d1};
    PutInlineSelectItemRuns(runs, down, runs.ExpressionUp, 3);
    // The boolean factor's decision 1 is no NOT, the boolean primary's and the predicate operand's 1 a
    // predicate with its left operand, the predicate tail's 1 a comparison; each loop's 0 no AND or OR.
    const uint32_t factorStart[] = {d1, d1, d1}, comparison[] = {d1}, noAndOr[] = {d0, d0};
    PutRun(runs.FactorDown, {factorStart, down});
    PutRun(runs.UpToComparison, {runs.ExpressionUp, comparison});
    PutRun(runs.ConditionUp, {noAndOr});
    const uint32_t value[] = {d0};
    PutRun(runs.ValueDown, {value, down});
    // Where a column takes three decisions: its first form, then whether a table level comes first and
    // (taken) whether a deeper one does; the column's part after the dot, 0, a name.
    const uint32_t plainName[] = {d0}, qualifiedStart[] = {form, d0, d1, d0};
    PutRun(runs.NamedColumnOfThree, {runs.PlainColumnOfThree, plainName});
    PutRun(runs.QualifiedColumnOfThree, {qualifiedStart, plainName});
    PutRun(runs.LastColumnPart, {value, plainName});
    return runs;
}

// Expression is the additive level, both inline.
std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::Expression()
{
    return AdditiveExpression();
}

std::unique_ptr<TastNode> UNIVERSALTreeBuilder::ItemOperand()
{
    return TRunReaders::SelectItem<&TOperandRuns::ExpressionUp, true>(
        *this,
        [this](auto &Operand)
            __attribute__((always_inline)) { Operand = AdditiveUpFrom(std::move(Operand)); },
        [this](auto &Alias) __attribute__((always_inline)) { AliasName(Alias); });
}

// Most operands are a primary with nothing around it. The additive level is inline: its first event is
// the unary level's decision, 1 where no prefix comes first (the primary's way down, one event, is read
// in place of a run); the way back up is one run.
std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::AdditiveExpression()
{
    std::unique_ptr<TSQLExpressionItem> e = R.Decision() == 1 ? OperandPrimary() : PrefixedFrom();
    if (R.TakeWords(W.ExpressionUp)) [[likely]]
        return e;
    return AdditiveUpFrom(std::move(e));
}

// The multiplicative and additive levels' loops after their first operand (the levels from the additive
// one down are inline: they have no end to read).
std::unique_ptr<TSQLExpressionItem>
UNIVERSALTreeBuilder::AdditiveUpFrom(std::unique_ptr<TSQLExpressionItem> Operand)
{
    if (R.Decision() == 1)
        Operand = LeftChainRest(
            R, C, std::move(Operand), [this]() __attribute__((always_inline)) { return UnaryLevel(); });
    if (R.Decision() == 1)
        Operand = LeftChainRest(
            R, C,
            std::move(Operand), [this]() __attribute__((always_inline)) { return MultiplicativeLevel(); });
    return Operand;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::MultiplicativeExpression()
{
    return MultiplicativeLevel();
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::UnaryExpression()
{
    return UnaryLevel();
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::PrefixedFrom()
{
    // "~" is a name character too: written against its operand it would read back as one name.
    std::unique_ptr<TSQLExpressionOperator> prefix;
    if (R.Decision() == 2)
        prefix =
            TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefixWithSpace>(C, R.TokenText());
    else
        prefix = TSQLExpressionOperator::CreateWithText<TSQLExpressionOperatorPrefix>(C, R.TokenText());
    prefix->Operand.reset(UnaryExpression());
    return prefix;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::PrimaryExpression()
{
    return PrimaryForm(R.Decision());
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::PrimaryForm(int Decision)
{
    switch (Decision) {
    case 0:
        return BracketedExpression();
    case 1:
        return Literal();
    case 2:
        return ColumnExpression();
    case 3:
        return FunctionCall();
    case 4:
        return SubstringExpression();
    case 5:
        return SubqueryExpression();
    case 6:
        return CaseExpression();
    case 7:
        return CastExpression();
    case 8:
        return NumberedParameter();
    default:
        // ":" or "@" with a name or a number.
        return NamedParameter();
    }
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::BracketedExpression()
{
    R.Skip();
    auto e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, Expression());
    R.Skip();
    return e;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::ColumnExpression()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    column->Column.reset(ColumnReference());
    return column;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::PlainColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(Name());
    column->Column.reset(std::move(name));
    return column;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::NamedColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    column->Column.reset(std::move(name));
    return column;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::QualifiedColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    // The parts go in last first: the qualifier after the name, which spares moving it.
    const TvqToken *qualifier = R.Token();
    R.Skip();
    name->Add(Name());
    name->Add(PlainIdentifier(FSQLContext, qualifier->Text));
    column->Column.reset(std::move(name));
    return column;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::QualifiedColumnOfThree()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    // The parts go in last first: the qualifier after the column's own part, which spares moving it.
    const TvqToken *qualifier = R.Token();
    R.Skip();
    if (R.TakeWords(W.LastColumnPart)) {
        name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    } else {
        ColumnPart(*name);
    }
    name->Add(PlainIdentifier(FSQLContext, qualifier->Text));
    column->Column.reset(std::move(name));
    return column;
}

void UNIVERSALTreeBuilder::ColumnPart(TSQLObjectColumn &Column)
{
    R.Decision();
    Column.Insert(0, Name());
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::SubqueryExpression()
{
    auto select = std::make_unique<TSQLExpressionSelect>(C);
    R.Skip();
    select->Statement.reset(Subquery());
    R.Skip();
    return select;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::NumberedParameter()
{
    auto parameter = std::make_unique<TSQLExpressionParameter>(C);
    parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
    if (R.Decision() == 1)
        parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
    return parameter;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::NamedParameter()
{
    auto parameter = std::make_unique<TSQLExpressionParameter>(C);
    parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
    if (R.Decision() == 0)
        parameter->Name.reset(Name());
    else
        parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
    return parameter;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::FunctionCall()
{
    std::unique_ptr<TSQLQualifiedName> name = FunctionName();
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
        result = MakeCallNode(FSQLContext, C, std::move(name), quantifier, distinct, ArgumentList(),
                              [this](TSQLQualifiedName &Name, const TSQLQualifiedName *Listed) {
                                  AggregateNameRead(Name, Listed);
                              });
    }
    R.Skip();
    return result;
}

std::unique_ptr<TSQLQualifiedName> UNIVERSALTreeBuilder::FunctionName()
{
    return R.Decision() == 0 ? BuiltinFunctionName() : QualifiedName();
}

void UNIVERSALTreeBuilder::NormalizeAggregateName(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed)
{
    if (FSQLContext)
        FSQLContext->NormalizeAggregateName(Name, Listed);
}

std::unique_ptr<TSQLExpressionsList> UNIVERSALTreeBuilder::ArgumentList()
{
    auto list = std::make_unique<TSQLExpressionsList>(C);
    if (R.Decision() == 1) {
        list->Add(FirstArgument());
        while (R.Decision() == 1) {
            R.Skip();
            list->Add(Expression());
        }
    }
    return list;
}

void UNIVERSALTreeBuilder::AggregateNameRead(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed)
{
    Q_UNUSED(Name);
    Q_UNUSED(Listed);
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::FirstArgument()
{
    return R.Decision() == 0 ? Expression() : SearchCondition();
}

std::unique_ptr<TSQLExpressionsList> UNIVERSALTreeBuilder::ExpressionList()
{
    auto list = std::make_unique<TSQLExpressionsList>(C);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    return list;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::SubstringExpression()
{
    R.Skip(2);
    auto function = std::make_unique<TSQLExpressionFunctionSubString>(C);
    TSQLExpressionsList &arguments = *function->Arguments.reset(std::make_unique<TSQLExpressionsList>(C));
    arguments.Add(Expression());
    R.Skip();
    arguments.Add(Expression());
    if (R.Decision() == 1) {
        R.Skip();
        arguments.Add(Expression());
    }
    R.Skip();
    return function;
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::CaseExpression()
{
    return CaseFunctionBody(
        R, C, [this] { return Expression(); }, [this] { return SearchCondition(); });
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::CastExpression()
{
    auto cast = std::make_unique<TSQLExpressionCast>(C);
    R.Skip(2);
    cast->Operand.reset(Expression());
    R.Skip();
    cast->Type.reset(DataType());
    R.Skip();
    return cast;
}
