// Tree building for the MODEL clause: options, RETURN ROWS, reference and main models, their column
// clauses and the rules with their cell assignments.
#include "dialects/oracle/ORACLEGrammar.h"
#include "dialects/oracle/ORACLENodes.h"
#include "dialects/oracle/ORACLETreeBuilder.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

namespace {

// Space kind for the text PartitionByClause writes; the other builders here store typed children
// and numbers and need none.
constexpr int kListSpace = 2;

} // namespace

// The parse is already done when this runs: R replays its recorded choices, where Decision takes
// the next choice and Skip passes over tokens. The calls must match the recording one for one and
// in the same order, or the reading of all that follows shifts. Here 1 means that an optional part
// is present.
std::unique_ptr<ToraSQLModelClause> ORACLETreeBuilder::ModelClause()
{
    auto clause = std::make_unique<ToraSQLModelClause>(C);
    R.Skip();
    if (R.Decision() == 1)
        clause->CellReferenceOptions.reset(CellReferenceOptions());
    if (R.Decision() == 1)
        clause->ReturnRowsClause.reset(ReturnRowsClause());
    while (R.Decision() == 1)
        clause->Add(ReferenceModel());
    clause->MainModel.reset(MainModel());
    return clause;
}

// Each option takes one choice, where 0 and 1 name a form and 2 means absent. The stored value is
// one higher, so a written option is 1 or 2, and an absent one leaves the field as the node set it
// up.
std::unique_ptr<ToraSQLModelCellReferenceOptions> ORACLETreeBuilder::CellReferenceOptions()
{
    auto options = std::make_unique<ToraSQLModelCellReferenceOptions>(C);
    const int navigation = R.Decision();
    if (navigation < 2) {
        R.Skip(2);
        options->Navigation = static_cast<std::uint8_t>(navigation + 1);
    }
    const int uniqueness = R.Decision();
    if (uniqueness < 2) {
        // UNIQUE DIMENSION is two tokens and UNIQUE SINGLE REFERENCE three, so the skip depends on
        // the form: choice 1 skips three and stores 2.
        R.Skip(uniqueness == 0 ? 2 : 3);
        options->Uniqueness = static_cast<std::uint8_t>(uniqueness + 1);
    }
    return options;
}

std::unique_ptr<ToraSQLModelReturnRowsClause> ORACLETreeBuilder::ReturnRowsClause()
{
    auto clause = std::make_unique<ToraSQLModelReturnRowsClause>(C);
    R.Skip();
    // Stored without the shift used for the cell options, since one of the words must be there and
    // no value is needed for absence.
    clause->Rows = static_cast<std::uint8_t>(R.Decision());
    R.Skip(2);
    return clause;
}

std::unique_ptr<ToraSQLModelReference> ORACLETreeBuilder::ReferenceModel()
{
    auto model = std::make_unique<ToraSQLModelReference>(C);
    R.Skip();
    model->Name.reset(Identifier());
    R.Skip(2);
    model->Query.reset(Subquery());
    R.Skip();
    model->ColumnClauses.reset(ModelColumnClauses());
    if (R.Decision() == 1)
        model->CellReferenceOptions.reset(CellReferenceOptions());
    return model;
}

std::unique_ptr<ToraSQLModelMain> ORACLETreeBuilder::MainModel()
{
    auto model = std::make_unique<ToraSQLModelMain>(C);
    if (R.Decision() == 1) {
        R.Skip();
        model->Name.reset(Identifier());
    }
    model->ColumnClauses.reset(ModelColumnClauses());
    if (R.Decision() == 1)
        model->CellReferenceOptions.reset(CellReferenceOptions());
    model->RulesClause.reset(ModelRulesClause());
    return model;
}

std::unique_ptr<ToraSQLModelColumnClauses> ORACLETreeBuilder::ModelColumnClauses()
{
    auto clauses = std::make_unique<ToraSQLModelColumnClauses>(C);
    if (R.Decision() == 1) {
        auto list = std::make_unique<TastNodeWithList>(C);
        PartitionByClause(*list);
        clauses->PartitionList.reset(std::move(list));
        if (R.Decision() == 1)
            clauses->PartitionAlias.reset(Identifier());
    }
    // Passes DIMENSION, BY and the opening bracket. The second skip of three passes the bracket
    // that closes this list, MEASURES and the next opening bracket.
    R.Skip(3);
    clauses->DimensionList.reset(ModelColumnList());
    R.Skip(3);
    clauses->MeasuresList.reset(ModelColumnList());
    R.Skip();
    return clauses;
}

// Writes into a list the caller owns, so the analytic and KEEP builders can use it too. That the
// clause is present is already settled by the caller; the first choice read here is 0 for a
// bracketed list.
void ORACLETreeBuilder::PartitionByClause(TastNodeWithList &List)
{
    R.Skip(2);
    List.WithKeyword(QStringLiteral("Partition"))->WithSpace(kListSpace)->WithKeyword(QStringLiteral("By"));
    if (R.Decision() == 0) {
        R.Skip();
        List.WithSpace(kListSpace)->WithSymbol(QStringLiteral("("));
        List.Add(Expression());
        while (R.Decision() == 1) {
            R.Skip();
            List.WithSymbol(QStringLiteral(","))->WithSpace(kListSpace);
            List.Add(Expression());
        }
        R.Skip();
        List.AppendSymbol(QStringLiteral(")"), false, kListSpace);
    } else {
        List.AddSpace(kListSpace);
        List.Add(Expression());
        while (R.Decision() == 1) {
            R.Skip();
            List.WithSymbol(QStringLiteral(","))->WithSpace(kListSpace);
            List.Add(Expression());
        }
    }
}

std::unique_ptr<ToraSQLModelColumnsList> ORACLETreeBuilder::ModelColumnList()
{
    auto list = std::make_unique<ToraSQLModelColumnsList>(C);
    list->Add(ModelColumn());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(ModelColumn());
    }
    return list;
}

std::unique_ptr<TastNode> ORACLETreeBuilder::ModelColumn()
{
    auto column = std::make_unique<ToraSQLModelColumn>(C);
    column->Expression.reset(Expression());
    if (R.Decision() == 1) {
        auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
        // AS has its own choice inside the alias choice: "x AS y" gives 1 and 1, "x y" gives 1 and
        // 0. The flag keeps the difference.
        if (R.Decision() == 1) {
            R.Skip();
            alias->AsWritten = true;
        }
        alias->Name.reset(Identifier());
        column->Alias.reset(std::move(alias));
    }
    return column;
}

// Returns 0 for no mode, 1 for UPDATE, 2 for UPSERT and 3 for UPSERT ALL. The choice for ALL
// exists only after UPSERT. Used for the rules clause as a whole and again for each rule.
int ORACLETreeBuilder::RuleMode()
{
    switch (R.Decision()) {
    case 1:
        R.Skip();
        return 1;
    case 2:
        R.Skip();
        if (R.Decision() == 1) {
            R.Skip();
            return 3;
        }
        return 2;
    default:
        return 0;
    }
}

std::unique_ptr<ToraSQLModelRulesClause> ORACLETreeBuilder::ModelRulesClause()
{
    auto clause = std::make_unique<ToraSQLModelRulesClause>(C);
    R.Skip();
    clause->RuleMode = static_cast<std::uint8_t>(RuleMode());
    if (R.Decision() == 1) {
        // Two choices in a row: the first said that an order is given, this one says which, stored
        // as 1 or 2.
        clause->EvaluationOrder = static_cast<std::uint8_t>(R.Decision() + 1);
        R.Skip(2);
    }
    if (R.Decision() == 1) {
        R.Skip(2);
        // TokenText also moves past the number, so the skip after it passes the closing bracket.
        clause->IterationCount.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
        R.Skip();
        if (R.Decision() == 1) {
            R.Skip(2);
            clause->UntilCondition.reset(Condition());
            R.Skip();
        }
    }
    R.Skip();
    clause->Add(ModelRule());
    while (R.Decision() == 1) {
        R.Skip();
        clause->Add(ModelRule());
    }
    R.Skip();
    return clause;
}

std::unique_ptr<TastNode> ORACLETreeBuilder::ModelRule()
{
    auto rule = std::make_unique<ToraSQLModelRuleItem>(C);
    rule->RuleMode = static_cast<std::uint8_t>(RuleMode());
    rule->CellAssignment.reset(CellAssignment());
    if (R.Decision() == 1)
        rule->OrderBy.reset(OrderByClause());
    R.Skip();
    rule->Expression.reset(Expression());
    return rule;
}

std::unique_ptr<TastNode> ORACLETreeBuilder::CellAssignment()
{
    auto cell = std::make_unique<ToraSQLModelCellAssignment>(C);
    cell->Measure.reset(ColumnReference());
    do {
        // The first pass skips the opening square bracket and later passes the comma, so a cell
        // has at least one index.
        R.Skip();
        cell->Add(R.Decision() == 0 ? Condition() : Expression());
    } while (R.Decision() == 1);
    R.Skip();
    return cell;
}
