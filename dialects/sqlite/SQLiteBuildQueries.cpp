// Tree building for the query structure: statements, WITH, unions, the SELECT block, FROM and joins,
// GROUP BY, ORDER BY with COLLATE, LIMIT, names and aliases.
#include "dialects/generic/GenericRunReaders.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/sqlite/SQLiteGrammar.h"
#include "dialects/sqlite/SQLiteNodes.h"
#include "dialects/sqlite/SQLiteTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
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

#include <limits>

// Rebuilds the tree of a SELECT by replaying a recorded parse: a method typically enters its
// grammar rule, takes the recorded decisions, skips or reads tokens, leaves the rule and hands
// back an owned node. Everything shares the one replay R, whose position moves with each call, so
// the calls must follow the recorded order exactly. Statements go through StatementBody to the
// union chain and its SELECT blocks, and nested queries come back in through SubSelectStatement.
// Frequent shapes are tried first as whole runs from W, with the rule-by-rule path as fallback.
// LIMIT and COLLATE are kept in dialect extenders and raise an error without them.
SQLiteTreeBuilder::SQLiteTreeBuilder(TvqReplay &Replay)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), G(SqliteGrammar()), W(OperandRuns())
{
}

std::unique_ptr<TSQLSelectStatement> SQLiteTreeBuilder::SelectStatement()
{
    R.Enter(G.SelectStatement);
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    StatementBody(*statement);
    // The optional token that ends the statement is skipped and leaves no trace in the tree; a
    // sub-select has no such decision.
    if (R.Decision() == 1)
        R.Skip();
    R.Leave(G.SelectStatement);
    return statement;
}

std::unique_ptr<TSQLSubSelectStatement> SQLiteTreeBuilder::SubSelectStatement()
{
    R.Enter(G.SubSelectStatement);
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    StatementBody(*statement);
    R.Leave(G.SubSelectStatement);
    return statement;
}

// Shared by whole statements and sub-selects, filling the node the caller made. Each optional
// clause costs one decision whether present or not, so the four checks can be neither reordered
// nor skipped. Absent clauses leave their members unset.
[[gnu::always_inline]] inline void SQLiteTreeBuilder::StatementBody(TSQLSubSelectStatement &Statement)
{
    if (R.Decision() == 1)
        Statement.With.reset(WithClause());
    UnionChain(Statement);
    if (R.Decision() == 1)
        Statement.OrderBy.reset(OrderByClause());
    if (R.Decision() == 1) {
        auto *extender = NodeCast<TSQLtSubSelectStatementExtender>(Statement.Extender());
        std::unique_ptr<TSQLLimit> limit = Limit();
        // Without the dialect's extender the limit could not be written back: refuse rather than drop it.
        if (!extender)
            throw EvqSQLError::CreateFromText(QStringLiteral("LIMIT needs the SQLite syntax provider"),
                                              QStringLiteral("LIMIT"));
        extender->Limit.reset(std::move(limit));
    }
}

std::unique_ptr<TSQLWithClause> SQLiteTreeBuilder::WithClause()
{
    R.Enter(G.WithClause);
    auto with = std::make_unique<TSQLWithClause>(C);
    R.Skip();
    if (R.Decision() == 1) {
        R.Skip();
        // The keyword is stored in a fixed spelling, not as the source wrote it; without RECURSIVE
        // the modifier stays unset.
        with->Modifier.reset(TastToken::CreateWithText<TastTokenKeyword>(C, QStringLiteral("Recursive")));
    }
    with->Add(WithClauseItem());
    while (R.Decision() == 1) {
        R.Skip();
        with->Add(WithClauseItem());
    }
    R.Leave(G.WithClause);
    return with;
}

std::unique_ptr<TSQLWithClauseItem> SQLiteTreeBuilder::WithClauseItem()
{
    R.Enter(G.WithClauseItem);
    auto item = std::make_unique<TSQLWithClauseItem>(C);
    item->Name.reset(Identifier());
    // The column list is optional, and its parentheses belong to this rule, not to
    // AliasExpressionsList.
    if (R.Decision() == 1) {
        R.Skip();
        item->ColumnList.reset(AliasExpressionsList());
        R.Skip();
    }
    // Skips AS and the parenthesis that opens the query.
    R.Skip(2);
    item->Statement.reset(SubSelectStatement());
    R.Skip();
    R.Leave(G.WithClauseItem);
    return item;
}

std::unique_ptr<TastAliasExpressionsList> SQLiteTreeBuilder::AliasExpressionsList()
{
    R.Enter(G.AliasExpressionsList);
    auto list = std::make_unique<TastAliasExpressionsList>(C);
    do {
        auto alias = std::make_unique<TSQLAliasExpression>(C);
        AliasExpression(*alias);
        list->Add(std::move(alias));
    } while (R.Decision() == 1 && (R.Skip(), true));
    R.Leave(G.AliasExpressionsList);
    return list;
}

// Fills a node owned by the caller, so that a column name in WITH and the alias of a select item,
// which are different classes, can share it. The alias may be an identifier or a string literal.
void SQLiteTreeBuilder::AliasExpression(TSQLAliasExpression &Alias)
{
    R.Enter(G.AliasExpression);
    if (R.Decision() == 0)
        Alias.Name.reset(Identifier());
    else
        Alias.Name.reset(TokenString());
    R.Leave(G.AliasExpression);
}

// Keeps the chain flat, with each operator stored on the member that it introduces; the first
// member gets none. For A UNION ALL B EXCEPT C, B carries Union with All set and C carries Except
// with All false.
[[gnu::always_inline]] inline void SQLiteTreeBuilder::UnionChain(TSQLSubSelectStatement &Statement)
{
    R.Enter(G.UnionChain);
    Statement.Add(SubQuerySelectExpression());
    while (R.Decision() == 1) {
        static const char *const operators[] = {"Union", "Except", "Intersect"};
        const int d = R.Decision();
        R.Skip();
        bool all = false;
        // Only UNION records a decision about ALL. The test on d must come first, or after EXCEPT
        // and INTERSECT a decision meant for a later step would be consumed.
        if (d == 0 && R.Decision() == 1) {
            R.Skip();
            all = true;
        }
        std::unique_ptr<TSQLSubQuerySelectExpression> member = SubQuerySelectExpression();
        member->UnionOperator = StaticText(operators[d]);
        member->All = all;
        Statement.Add(std::move(member));
    }
    R.Leave(G.UnionChain);
}

// Builds one SELECT block, a single member of a union chain. WHERE and HAVING skip their keyword
// here because the condition's rule starts after it, whereas FromClause and GroupByList skip their
// own.
std::unique_ptr<TSQLSubQuerySelectExpression> SQLiteTreeBuilder::SubQuerySelectExpression()
{
    R.Enter(G.SubQuerySelectExpression);
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    SelectClause(*block);
    if (R.Decision() == 1)
        block->From.reset(FromClause());
    if (R.Decision() == 1) {
        R.Skip();
        block->Where.reset(ConditionLevel());
    }
    if (R.Decision() == 1)
        block->GroupBy.reset(GroupByList());
    if (R.Decision() == 1) {
        R.Skip();
        block->Having.reset(ConditionLevel());
    }
    R.Leave(G.SubQuerySelectExpression);
    return block;
}

[[gnu::always_inline]] inline void SQLiteTreeBuilder::SelectClause(TSQLSubQuerySelectExpression &Block)
{
    R.Enter(G.SelectClause);
    R.Skip();
    // The first decision says whether a mode is written, the second which one. A bare SELECT
    // leaves SelectMode unset, so it stays distinct from SELECT ALL.
    if (R.Decision() == 1) {
        if (R.Decision() == 0)
            Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(C));
        else
            Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
        R.Skip();
    }
    Block.SelectItems.reset(SelectItems());
    R.Leave(G.SelectClause);
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLSelectItems> SQLiteTreeBuilder::SelectItems()
{
    R.Enter(G.SelectItems);
    auto items = std::make_unique<TSQLSelectItems>(C);
    // The list may be empty; the result is then a node without items, not null.
    if (R.Decision() == 1) {
        items->Add(SelectItem());
        while (R.Decision() == 1) {
            R.Skip();
            items->Add(SelectItem());
        }
    }
    R.Leave(G.SelectItems);
    return items;
}

// Tries the frequent operand shape as one run and lets ItemOperand finish the item. If the run
// does not match, the rule is entered normally from the same position.
std::unique_ptr<TastNode> SQLiteTreeBuilder::SelectItem()
{
    if (R.TakeWords(W.ItemDown)) [[likely]]
        return ItemOperand();
    R.Enter(G.SelectItem);
    std::unique_ptr<TastNode> result;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        result = std::make_unique<TSQLSelectItemAllColumns>(C);
        break;
    case 1: {
        auto item = std::make_unique<TSQLSelectItemAllTableColumns>(C);
        item->ObjectName.reset(DatabaseObject());
        R.Skip();
        result = std::move(item);
        break;
    }
    default: {
        auto item = std::make_unique<TSQLSelectItemExpression>(C);
        item->Expression.reset(ExpressionOr());
        ItemAlias(*item);
        // Returns at once because ItemAlias has already left the rule; falling through would leave
        // it twice.
        return item;
    }
    }
    R.Leave(G.SelectItem);
    return result;
}

// Reads the optional alias and then closes the SelectItem rule that the caller opened. It must
// therefore be the last step of an item, and has to be called even when no alias follows.
void SQLiteTreeBuilder::ItemAlias(TSQLSelectItemExpression &Item)
{
    if (R.Decision() == 1) {
        auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
        // Remembers whether AS was written, so that a AS b and a b remain different in the tree.
        if (R.Decision() == 1) {
            R.Skip();
            alias->AsWritten = true;
        }
        AliasExpression(*alias);
        Item.Alias.reset(std::move(alias));
    }
    R.Leave(G.SelectItem);
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLFromClause> SQLiteTreeBuilder::FromClause()
{
    R.Enter(G.FromClause);
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    // The keyword may stand without any source; the clause is then returned empty.
    if (R.Decision() == 1)
        FromGroup(*from);
    R.Leave(G.FromClause);
    return from;
}

// Adds sources from left to right to a group the caller owns, which serves both the FROM clause
// and a parenthesised join. The first source carries no join kind; the later ones bring theirs
// from JoinedSource.
[[gnu::always_inline]] inline void SQLiteTreeBuilder::FromGroup(TSQLFromGroup &Group)
{
    R.Enter(G.FromGroup);
    Group.Add(FromSource());
    while (R.Decision() == 1)
        Group.Add(JoinedSource());
    R.Leave(G.FromGroup);
}

std::unique_ptr<TSQLFromSource> SQLiteTreeBuilder::FromSource()
{
    // Most sources are a table of one plain name: the way down to its token and back up are runs.
    if (R.TakeWords(W.TableDown)) [[likely]]
        return TRunReaders::PlainTable<&SQLiteGrammar::DatabaseObject>(*this);
    R.Enter(G.FromSource);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0: {
        // A parenthesised join group takes no alias.
        R.Skip();
        auto group = std::make_unique<TSQLFromGroup>(C);
        FromGroup(*group);
        R.Skip();
        // Leaves the rule here, since the shared ending would read an alias decision that this
        // alternative does not have.
        R.Leave(G.FromSource);
        return group;
    }
    case 1: {
        R.Skip();
        auto query = std::make_unique<TSQLFromQuery>(C);
        query->Statement.reset(SubSelectStatement());
        R.Skip();
        source = std::move(query);
        break;
    }
    case 2: {
        auto function = std::make_unique<TSQLFromFunction>(C);
        function->Name.reset(DatabaseObject());
        R.Skip();
        // For a call without arguments ExpressionsList returns null, so Arguments stays empty.
        function->Arguments.reset(ExpressionsList());
        R.Skip();
        source = std::move(function);
        break;
    }
    default: {
        auto object = std::make_unique<TSQLFromObject>(C);
        object->ObjectName.reset(DatabaseObject());
        source = std::move(object);
        break;
    }
    }
    // Reached by sub-queries, functions and plain objects alike, which share one optional alias.
    if (R.Decision() == 1)
        source->Alias.reset(ObjectAlias());
    R.Leave(G.FromSource);
    return source;
}

// Reads one further source together with the way it is joined. Kind and condition are stored on
// the right-hand source: in a JOIN b ON c, both belong to b. A comma leaves the kind unset, which
// keeps it apart from a written CROSS JOIN.
std::unique_ptr<TSQLFromSource> SQLiteTreeBuilder::JoinedSource()
{
    R.Enter(G.JoinedSource);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        source = FromSource();
        break;
    case 1:
        R.Skip(2);
        source = FromSource();
        source->JoinKind.reset(std::make_unique<TSQLJoinKindCross>(C));
        break;
    default: {
        // INNER JOIN and plain JOIN alike are inner joins.
        std::unique_ptr<TSQLJoinKind> kind = std::make_unique<TSQLJoinKindInner>(C);
        // The decisions are nested: is there a word before JOIN, is it INNER, which outer kind is
        // it, and is OUTER written. LEFT OUTER JOIN replays as 1, 1, 0, 1, while a plain JOIN
        // takes a single 0 and keeps the inner kind made above.
        if (R.Decision() == 1) {
            if (R.Decision() == 0) {
                R.Skip();
            } else {
                std::unique_ptr<TSQLJoinKindOuter> outer;
                switch (R.Decision()) {
                case 0:
                    outer = std::make_unique<TSQLJoinKindLeft>(C);
                    break;
                case 1:
                    outer = std::make_unique<TSQLJoinKindRight>(C);
                    break;
                default:
                    outer = std::make_unique<TSQLJoinKindFull>(C);
                    break;
                }
                R.Skip();
                if (R.Decision() == 1) {
                    R.Skip();
                    outer->OuterWritten = true;
                }
                kind = std::move(outer);
            }
        }
        // Skips JOIN. The kind is read before the source exists, so it waits in a local until
        // FromSource has returned.
        R.Skip();
        source = FromSource();
        source->JoinKind.reset(std::move(kind));
        R.Skip();
        source->JoinCondition.reset(ConditionLevel());
        break;
    }
    }
    R.Leave(G.JoinedSource);
    return source;
}

std::unique_ptr<TSQLAliasObjectAlias> SQLiteTreeBuilder::ObjectAlias()
{
    R.Enter(G.ObjectAlias);
    auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
    // As with select items, the flag keeps t AS x apart from t x; here, though, the name can only
    // be an identifier.
    if (R.Decision() == 1) {
        R.Skip();
        alias->AsWritten = true;
    }
    alias->Name.reset(Identifier());
    R.Leave(G.ObjectAlias);
    return alias;
}

std::unique_ptr<TSQLGroupByList> SQLiteTreeBuilder::GroupByList()
{
    R.Enter(G.GroupByList);
    auto list = std::make_unique<TSQLGroupByList>(C);
    // Skips GROUP and BY; at least one expression must follow, so the first is read without a
    // decision.
    R.Skip(2);
    list->Add(ExpressionOr());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(ExpressionOr());
    }
    R.Leave(G.GroupByList);
    return list;
}

std::unique_ptr<TSQLOrderByClause> SQLiteTreeBuilder::OrderByClause()
{
    R.Enter(G.OrderByClause);
    auto clause = std::make_unique<TSQLOrderByClause>(C);
    R.Skip(2);
    clause->Add(OrderByItem());
    while (R.Decision() == 1) {
        R.Skip();
        clause->Add(OrderByItem());
    }
    R.Leave(G.OrderByClause);
    return clause;
}

// Works in two stages: the run down to the primary, then the run up to the end of the item. If the
// first fails, the rule is replayed in full; if only the second fails, the primary already built
// is kept and the rest is read around it.
std::unique_ptr<TSQLOrderByItem> SQLiteTreeBuilder::OrderByItem()
{
    auto item = std::make_unique<TSQLOrderByItem>(C);
    // Most items are a primary with nothing around it, no COLLATE and no direction: the way down to the
    // primary and back up to the item's end are runs.
    if (R.TakeWords(W.OrderItemDown)) [[likely]] {
        std::unique_ptr<TSQLExpressionItem> e = R.TakeWords(W.PlainColumn) ? PlainColumn() : Primary();
        if (R.TakeWords(W.OrderItemUp)) [[likely]] {
            item->Expression.reset(std::move(e));
            return item;
        }
        // The primary has been consumed and cannot be read again, so it is handed on as the start
        // of the expression, as with a in a + 1. The same path serves a plain column followed by
        // COLLATE or a direction.
        item->Expression.reset(ExpressionOrUp(std::move(e)));
    } else {
        R.Enter(G.OrderByItem);
        item->Expression.reset(ExpressionOr());
    }
    // Both paths that did not return early meet here with the item's rule still open and the
    // expression complete.
    if (R.Decision() == 1) {
        R.Skip();
        auto collate = std::make_unique<TSQLiteCollate>(C);
        collate->Name.reset(Identifier());
        auto *extender = NodeCast<TSQLOrderByItemExtender>(item->Extender());
        if (!extender)
            throw EvqSQLError::CreateFromText(QStringLiteral("COLLATE needs the SQLite syntax provider"),
                                              QStringLiteral("COLLATE"));
        extender->Collation.reset(std::move(collate));
    }
    if (R.Decision() == 1) {
        // The outer decision says that a direction is written, this one which: 1 is DESC, and ASC
        // sets false.
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    R.Leave(G.OrderByItem);
    return item;
}

// Reads the number in 64 bits and checks it before narrowing to int. 2147483647 is accepted,
// 2147483648 is refused, and so is text that is no whole number, such as 1.5, or that overflows
// even 64 bits. The error carries the token itself.
int SQLiteTreeBuilder::LimitNumber()
{
    TvqToken *token = R.Token();
    bool ok = false;
    const qlonglong value = token->Text.toLongLong(&ok);
    if (!ok || value > std::numeric_limits<int32_t>::max())
        throw EvqSQLError::CreateFromToken(
            QStringLiteral("'%1' is not a valid integer value").arg(token->Text), token);
    return static_cast<int>(value);
}

// Uses a different node class for each spelling, so the written form is kept. LIMIT 10 OFFSET 5
// gives Count 10 and Offset 5; LIMIT 5, 10 puts the offset first and gives the same two values.
std::unique_ptr<TSQLLimit> SQLiteTreeBuilder::Limit()
{
    R.Enter(G.Limit);
    R.Skip();
    std::unique_ptr<TSQLLimit> limit;
    switch (R.Decision()) {
    case 0: {
        auto node = std::make_unique<TSQLLimitOffset>(C);
        node->Count = LimitNumber();
        R.Skip();
        node->Offset = LimitNumber();
        limit = std::move(node);
        break;
    }
    case 1: {
        auto node = std::make_unique<TSQLOffsetLimit>(C);
        node->Offset = LimitNumber();
        R.Skip();
        node->Count = LimitNumber();
        limit = std::move(node);
        break;
    }
    default:
        limit = std::make_unique<TSQLLimit>(C);
        limit->Count = LimitNumber();
        break;
    }
    R.Leave(G.Limit);
    return limit;
}

// Stores the parts in reverse by inserting each at the front: main.t ends with t at index 0 and
// main at index 1. The object's own name is thus at index 0 whether or not it is qualified.
std::unique_ptr<TSQLDatabaseObject> SQLiteTreeBuilder::DatabaseObject()
{
    R.Enter(G.DatabaseObject);
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    if (R.Decision() == 1) {
        name->Insert(0, Identifier());
        R.Skip();
    }
    name->Insert(0, Identifier());
    R.Leave(G.DatabaseObject);
    return name;
}

// Returns null, not an empty list, when there are no expressions, so callers must allow for that.
std::unique_ptr<TSQLExpressionsList> SQLiteTreeBuilder::ExpressionsList()
{
    R.Enter(G.ExpressionsList);
    std::unique_ptr<TSQLExpressionsList> list;
    if (R.Decision() == 1) {
        list = std::make_unique<TSQLExpressionsList>(C);
        list->Add(ExpressionOr());
        while (R.Decision() == 1) {
            R.Skip();
            list->Add(ExpressionOr());
        }
    }
    R.Leave(G.ExpressionsList);
    return list;
}

// Replays the condition's rule around an ordinary expression and adds no node of its own.
[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::ConditionLevel()
{
    R.Enter(G.SearchCondition);
    std::unique_ptr<TSQLExpressionItem> e = ExpressionOr();
    R.Leave(G.SearchCondition);
    return e;
}

// Out-of-line entry to ConditionLevel, whose inline body is visible only in this source file; the
// WHEN of a searched CASE is built through it.
std::unique_ptr<TSQLExpressionItem> SQLiteTreeBuilder::SearchCondition()
{
    return ConditionLevel();
}

std::unique_ptr<TastTokenIdentifier> SQLiteTreeBuilder::Identifier()
{
    // A plain name, the commonest, is read in one check of its four events; the other forms out of line,
    // so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeLoneToken(G.Identifier, 0))
        return PlainIdentifier(FSQLContext, token->Text);
    // The string lists the quote characters in pairs, opening then closing: square brackets,
    // double quotes and backticks.
    return QuotedOrKeywordIdentifier(R, G.Identifier, FSQLContext, C, "[]\"\"``");
}

// Reads a string literal used as a name, as when a select item's alias is written in quotes.
std::unique_ptr<TastTokenString> SQLiteTreeBuilder::TokenString()
{
    R.Enter(G.TokenString);
    auto s = TastToken::CreateWithText<TastTokenString>(C, R.TokenText());
    R.Leave(G.TokenString);
    return s;
}
