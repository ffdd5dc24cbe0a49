// Tree building for InterBase's statement structure, SELECT block, FROM sources and PLAN clause.
#include "dialects/interbase/IBNodes.h"
#include "dialects/interbase/IBTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

IBTreeBuilder::IBTreeBuilder(TvqReplay &Replay) : IBFamilyTreeBuilder(Replay)
{
    // Static because FDateWords still points at this array after the constructor returns.
    static const char *const dateWords[] = {"Year", "Month", "Day", "Hour", "Minute"};
    FDateWords = dateWords;
}

// The extender stays owned by Node; the caller only fills it. Callers use the result unchecked, so
// UnsupportedAt must not return. It reports the current token, so ask for the part before skipping
// the clause's keyword.
template <class Extender> Extender *IBTreeBuilder::StatementPart(TastNode &Node, const char *Name)
{
    // Only a context bound to another dialect's provider leaves a node without the InterBase extender.
    auto *Target = NodeCast<Extender>(Node.Extender());
    if (!Target)
        UnsupportedAt(R.Token(), Name);
    return Target;
}

// The optional clauses are read in the grammar's order, one decision each, and an absent clause
// leaves its field null. Reordering these steps would hand one clause's decision to another.
std::unique_ptr<TSQLSelectStatement> IBTreeBuilder::SelectStatement()
{
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    UnionChain(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    // The extender is fetched before RowsClause runs, as the object expression is evaluated before
    // the argument, so a refusal points at the clause's first token.
    if (R.Decision() == 1)
        StatementPart<TIBSQLSelectStatementExtender>(*statement, "ROWS")->Rows.reset(RowsClause());
    if (R.Decision() == 1)
        StatementPart<TIBSQLSelectStatementExtender>(*statement, "FOR UPDATE")
            ->ForUpdate.reset(ForUpdateClause());
    // An optional closing token is stepped over and leaves nothing in the tree.
    if (R.Decision() == 1)
        R.Skip();
    return statement;
}

// Unlike SelectStatement, this reads no decision for ROWS, FOR UPDATE or a closing token. One read
// too many here would take a decision that belongs to the enclosing rule.
std::unique_ptr<TSQLSubSelectStatement> IBTreeBuilder::SubSelectStatement()
{
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    UnionChain(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    return statement;
}

std::unique_ptr<TSQLSubQuerySelectExpression> IBTreeBuilder::SubQuerySelectExpression()
{
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    R.Skip();
    using TBlockExtender = TIBSQLSubQuerySelectExpressionExtender;
    if (R.Decision() == 1) {
        auto *extender = StatementPart<TBlockExtender>(*block, "SELECT TRANSACTION");
        R.Skip();
        extender->TransactionName.reset(Identifier());
    }
    // The outer decision tells whether a mode is written, the inner one which. A written ALL gets
    // its own node, so it stays distinct from no mode at all, where SelectMode is null.
    if (R.Decision() == 1) {
        if (R.Decision() == 0)
            block->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(C));
        else
            block->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
        R.Skip();
    }
    block->SelectItems.reset(SelectItems());
    if (R.Decision() == 1)
        block->From.reset(FromClause());
    if (R.Decision() == 1) {
        R.Skip();
        block->Where.reset(ExpressionOr());
    }
    if (R.Decision() == 1)
        block->GroupBy.reset(GroupByList());
    if (R.Decision() == 1) {
        R.Skip();
        block->Having.reset(ExpressionOr());
    }
    if (R.Decision() == 1) {
        // The PLAN keyword is skipped here and not in PlanExpression, which also calls itself for
        // nested plans that have no such word.
        auto *extender = StatementPart<TBlockExtender>(*block, "PLAN");
        R.Skip();
        extender->Plan.reset(PlanExpression());
    }
    return block;
}

std::unique_ptr<TSQLOrderByItem> IBTreeBuilder::OrderByItem()
{
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    if (R.Decision() == 1) {
        // Set only when a direction is written; otherwise the item keeps its default.
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    return item;
}

// For ROWS 5 TO 10 PERCENT WITH TIES, First is 5, SecondKeyword is skTo, Second is 10, and both
// Percent and WithTies are true.
std::unique_ptr<TSQLSubQueryRowsClause> IBTreeBuilder::RowsClause()
{
    auto clause = std::make_unique<TSQLSubQueryRowsClause>(C);
    R.Skip();
    clause->First.reset(Expression());
    if (R.Decision() == 1) {
        // TO and BY select different rows, so the one written is kept.
        clause->SecondKeyword =
            R.Decision() == 0 ? TSQLSubQueryRowsClause::skTo : TSQLSubQueryRowsClause::skBy;
        R.Skip();
        clause->Second.reset(Expression());
    }
    if (R.Decision() == 1) {
        R.Skip();
        clause->Percent = true;
    }
    if (R.Decision() == 1) {
        R.Skip(2);
        clause->WithTies = true;
    }
    return clause;
}

std::unique_ptr<TIBSQLForUpdateClause> IBTreeBuilder::ForUpdateClause()
{
    auto clause = std::make_unique<TIBSQLForUpdateClause>(C);
    // No token is skipped here, so ForUpdateColumns has to read the clause from its first keyword.
    ForUpdateColumns(*clause);
    return clause;
}

// Builds one bracketed plan list, recursing for nested ones. JOIN (A NATURAL, SORT (B NATURAL))
// becomes a pkJoin node holding a plan item and a pkSort node. Without a leading word PlanKind
// keeps its default.
std::unique_ptr<TIBSQLPlanExpression> IBTreeBuilder::PlanExpression()
{
    auto plan = std::make_unique<TIBSQLPlanExpression>(C);
    if (R.Decision() == 1) {
        switch (R.Decision()) {
        case 0:
            plan->PlanKind = TIBSQLPlanExpression::pkJoin;
            R.Skip();
            break;
        case 1:
            plan->PlanKind = TIBSQLPlanExpression::pkMerge;
            R.Skip();
            break;
        default:
            plan->PlanKind = TIBSQLPlanExpression::pkSort;
            R.Skip();
            // SORT may be followed by MERGE, which turns the kind just set into pkSortMerge.
            if (R.Decision() == 1) {
                plan->PlanKind = TIBSQLPlanExpression::pkSortMerge;
                R.Skip();
            }
            break;
        }
    }
    R.Skip();
    // At least one member is read. The loop condition skips the comma only when another member
    // follows, so the closing bracket is left for the skip after the loop.
    do {
        if (R.Decision() == 0)
            plan->Add(PlanItem());
        else
            plan->Add(PlanExpression());
    } while (R.Decision() == 1 && (R.Skip(), true));
    R.Skip();
    return plan;
}

std::unique_ptr<TIBSQLPlanItem> IBTreeBuilder::PlanItem()
{
    auto item = std::make_unique<TIBSQLPlanItem>(C);
    item->ObjectName.reset(DatabaseObject());
    // A natural scan only skips its word and leaves AccessKind at its default. T INDEX (I1, I2)
    // gives akIndex with two names, T ORDER I1 gives akOrder with one.
    switch (R.Decision()) {
    case 0:
        R.Skip();
        break;
    case 1:
        item->AccessKind = TIBSQLPlanItem::akIndex;
        // Steps over both INDEX and the opening bracket.
        R.Skip(2);
        item->Add(Identifier());
        while (R.Decision() == 1) {
            R.Skip();
            item->Add(Identifier());
        }
        R.Skip();
        break;
    default:
        item->AccessKind = TIBSQLPlanItem::akOrder;
        R.Skip();
        item->Add(Identifier());
        break;
    }
    return item;
}

std::unique_ptr<TSQLFromSource> IBTreeBuilder::FromSource()
{
    // The decision goes to the family unmapped, so the grammar's source alternatives must keep the
    // numbering FromSourceForm expects.
    std::unique_ptr<TSQLFromSource> source = FromSourceForm(R.Decision());
    return source;
}
