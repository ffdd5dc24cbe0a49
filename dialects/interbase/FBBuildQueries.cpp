// Tree building for Firebird's statement structure, SELECT block and FROM sources.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/interbase/FBNodes.h"
#include "dialects/interbase/FBTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqToken.h"

// Turns the replay into Firebird's statement tree: the statement level takes the union chain and
// what follows it, the block level takes the parts of one SELECT, and FROM sources and WITH items
// lead back into SubSelectStatement for nested queries. An optional part is announced by a
// decision of 1 and otherwise left unset in its node. Parts that the shared nodes have no room
// for, such as ROWS, PLAN and FIRST, go into a Firebird extender that StatementPart fetches from
// the node. The checks must stay in grammar order, since even an absent part uses up its decision.
FBTreeBuilder::FBTreeBuilder(TvqReplay &Replay) : IBFamilyTreeBuilder(Replay)
{
    static const char *const dateWords[] = {"Year", "Month", "Week", "Day", "Hour", "Minute"};
    // The array is static because the member goes on referring to it after the constructor ends.
    FDateWords = dateWords;
    FStringChoice = true;
}

std::unique_ptr<TSQLSelectStatement> FBTreeBuilder::SelectStatement()
{
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    if (R.Decision() == 1)
        statement->With.reset(WithClause());
    // ORDER BY, ROWS and FOR UPDATE are read after the whole chain, so they belong to the
    // statement and not to its last block.
    UnionChain(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    using TStatementExtender = TFirebirdSQLSelectStatementExtender;
    // The object expression is evaluated before the argument, so the extender is checked while the
    // replay still stands at the clause, and an error points there.
    if (R.Decision() == 1)
        StatementPart<TStatementExtender>(*statement, "ROWS")->Rows.reset(RowsClause());
    if (R.Decision() == 1)
        StatementPart<TStatementExtender>(*statement, "FOR UPDATE")->ForUpdate.reset(ForUpdateClause());
    // One optional closing token is consumed without leaving anything in the tree.
    if (R.Decision() == 1)
        R.Skip();
    return statement;
}

std::unique_ptr<TSQLSubSelectStatement> FBTreeBuilder::SubSelectStatement()
{
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    UnionChain(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    // A nested statement can carry ORDER BY and ROWS, but WITH and FOR UPDATE are read only by
    // SelectStatement.
    if (R.Decision() == 1)
        StatementPart<TFirebirdSQLSelectStatementExtender>(*statement, "ROWS")->Rows.reset(RowsClause());
    return statement;
}

std::unique_ptr<TSQLWithClause> FBTreeBuilder::WithClause()
{
    auto with = std::make_unique<TSQLWithClause>(C);
    R.Skip();
    if (R.Decision() == 1) {
        R.Skip();
        with->Modifier.reset(TastToken::CreateWithText<TastTokenKeyword>(C, QStringLiteral("Recursive")));
    }
    do
        with->Add(WithClauseItem());
    while (R.Decision() == 1 && (R.Skip(), true));
    return with;
}

std::unique_ptr<TSQLWithClauseItem> FBTreeBuilder::WithClauseItem()
{
    auto item = std::make_unique<TSQLWithClauseItem>(C);
    item->Name.reset(Identifier());
    // The column list is optional. Its opening bracket is passed here and its closing one after
    // the loop; without the list, ColumnList stays unset.
    if (R.Decision() == 1) {
        R.Skip();
        auto list = std::make_unique<TastAliasExpressionsList>(C);
        do {
            auto alias = std::make_unique<TSQLAliasExpression>(C);
            ExpressionAlias(*alias);
            list->Add(std::move(alias));
        } while (R.Decision() == 1 && (R.Skip(), true));
        item->ColumnList.reset(std::move(list));
        R.Skip();
    }
    // Passes the two tokens between the item's head and its query, the second being the bracket
    // that the Skip after the statement closes.
    R.Skip(2);
    item->Statement.reset(SubSelectStatement());
    R.Skip();
    return item;
}

std::unique_ptr<TSQLSubQuerySelectExpression> FBTreeBuilder::SubQuerySelectExpression()
{
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    R.Skip();
    using TBlockExtender = TFirebirdSQLSubQuerySelectExpressionExtender;
    if (R.Decision() == 1) {
        // The extender is fetched before the Skip, so that a refusal names the clause's first
        // token and not the one after it.
        auto *extender = StatementPart<TBlockExtender>(*block, "SELECT TRANSACTION");
        R.Skip();
        extender->TransactionName.reset(Identifier());
    }
    if (R.Decision() == 1) {
        auto *extender = StatementPart<TBlockExtender>(*block, "FIRST");
        auto clause = std::make_unique<TSQLSubQueryFirstSkipClause>(C);
        R.Skip();
        clause->First.reset(Primary());
        // SKIP is looked for only inside FIRST: "First 10 Skip 20" sets both operands, "First 10"
        // leaves Skip unset.
        if (R.Decision() == 1) {
            R.Skip();
            clause->Skip.reset(Primary());
        }
        extender->FirstSkip.reset(std::move(clause));
    }
    if (R.Decision() == 1) {
        // A second read tells All (0) from Distinct. Both are one token, passed by the shared Skip
        // below; with neither word SelectMode stays unset, so an explicit All can be told from
        // none.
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
    // PLAN is read inside the block, so each SELECT of a union can have its own.
    if (R.Decision() == 1)
        StatementPart<TBlockExtender>(*block, "PLAN")->Plan.reset(PlanClause());
    return block;
}

std::unique_ptr<TSQLOrderByItem> FBTreeBuilder::OrderByItem()
{
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    if (R.Decision() == 1) {
        // The direction is decided before its word is passed: 0 is ascending, 1 descending. With
        // no word written, Descending keeps the node's initial value.
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    if (R.Decision() == 1) {
        R.Skip();
        // The first Skip passes Nulls and the second the word after it. Adding 1 to the decision
        // gives 1 or 2, which keeps 0 free from both written orders.
        item->NullsOrder = static_cast<std::uint8_t>(R.Decision() + 1);
        R.Skip();
    }
    return item;
}

template <class Extender> Extender *FBTreeBuilder::StatementPart(TastNode &Node, const char *Name)
{
    // Only a context of another dialect leaves a node without the Firebird extender.
    auto *Target = NodeCast<Extender>(Node.Extender());
    // Callers use the result without testing it, so they depend on UnsupportedAt not returning.
    if (!Target)
        UnsupportedAt(R.Token(), Name);
    return Target;
}

std::unique_ptr<TSQLSubQueryRowsClause> FBTreeBuilder::RowsClause()
{
    auto clause = std::make_unique<TSQLSubQueryRowsClause>(C);
    R.Skip();
    clause->First.reset(Expression());
    // "Rows 5 To 10" gives First 5 and Second 10; "Rows 5" leaves Second unset.
    if (R.Decision() == 1) {
        R.Skip();
        clause->Second.reset(Expression());
    }
    return clause;
}

std::unique_ptr<TFirebirdSQLForUpdateClause> FBTreeBuilder::ForUpdateClause()
{
    auto clause = std::make_unique<TFirebirdSQLForUpdateClause>(C);
    ForUpdateColumns(*clause);
    return clause;
}

std::unique_ptr<TSQLFromSource> FBTreeBuilder::FromSource()
{
    std::unique_ptr<TSQLFromSource> source;
    // Alternative 0 is Firebird's bracketed query, handled below. The others are the shared forms,
    // numbered from 0 in FromSourceForm, hence the shift: decision 1 becomes form 0.
    if (const int d = R.Decision(); d > 0) {
        source = FromSourceForm(d - 1);
    } else {
        R.Skip();
        auto query = std::make_unique<TSQLFromQuery>(C);
        query->Statement.reset(SubSelectStatement());
        R.Skip();
        // The alias is optional and comes after the closing bracket, so it is read only once that
        // bracket has been passed.
        if (R.Decision() == 1)
            query->Alias.reset(ObjectAlias());
        source = std::move(query);
    }
    return source;
}
