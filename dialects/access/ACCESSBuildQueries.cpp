// Tree building for the query structure: statements, unions, the SELECT block with TOP and INTO, FROM
// and joins, GROUP BY, ORDER BY, names and aliases.
#include "dialects/access/ACCESSGrammar.h"
#include "dialects/access/ACCESSNodes.h"
#include "dialects/access/ACCESSTreeBuilder.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "sqlcore/ast/astQualifiedName.h"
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

namespace {

// TOP and INTO live in the block's Access extender; without it they could not be written back, so the
// parse is refused rather than the clause dropped.
TAccessSubQuerySelectExpressionExtender &BlockExtender(TSQLSubQuerySelectExpression &Block,
                                                       const char *Clause)
{
    // Called while the block is still held by a local owner, so the throw frees the unfinished
    // tree.
    auto *extender = NodeCast<TAccessSubQuerySelectExpressionExtender>(Block.Extender());
    if (!extender)
        throw EvqSQLError::CreateFromText(
            QStringLiteral("%1 needs the MS Access syntax provider").arg(QLatin1String(Clause)),
            QLatin1String(Clause));
    return *extender;
}

} // namespace

// G and W both go back to AccessGrammar(), so the rules read one at a time and the runs matched
// whole describe the same grammar. Nodes and identifiers are both made with the context of the
// replay.
ACCESSTreeBuilder::ACCESSTreeBuilder(TvqReplay &Replay)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), G(AccessGrammar()), W(OperandRuns())
{
}

std::unique_ptr<TSQLSelectStatement> ACCESSTreeBuilder::SelectStatement()
{
    R.Enter(G.SelectStatement);
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    QueryExpression(*statement);
    // ORDER BY is kept on the statement, not on its last SELECT: after a union it sorts the
    // combined rows.
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    // The optional closing token leaves no trace in the tree.
    if (R.Decision() == 1)
        R.Skip();
    R.Leave(G.SelectStatement);
    return statement;
}

std::unique_ptr<TSQLSubSelectStatement> ACCESSTreeBuilder::Subquery()
{
    // Differs from SelectStatement in that no closing token is read. The brackets around a
    // subquery belong to the caller.
    R.Enter(G.Subquery);
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    R.Leave(G.Subquery);
    return statement;
}

void ACCESSTreeBuilder::QueryExpression(TSQLSubQueryExpressions &Group)
{
    R.Enter(G.QueryExpression);
    UnionChainBody(R, Group, [this] { return QueryTerm(); });
    R.Leave(G.QueryExpression);
}

std::unique_ptr<TSQLSubQueryExpression> ACCESSTreeBuilder::QueryTerm()
{
    R.Enter(G.QueryTerm);
    // A term is one SELECT block or a nested query expression. The second callback fills a group
    // through QueryExpression, so the methods call each other to whatever depth the text is
    // nested.
    std::unique_ptr<TSQLSubQueryExpression> term = QueryTermBody(
        R, C, [this] { return QueryBlock(); },
        [this](TSQLSubQueryExpressions &Group) { QueryExpression(Group); });
    R.Leave(G.QueryTerm);
    return term;
}

std::unique_ptr<TSQLOrderByClause> ACCESSTreeBuilder::OrderByClause()
{
    R.Enter(G.OrderByClause);
    auto clause = std::make_unique<TSQLOrderByClause>(C);
    // Passes the two words ORDER BY.
    R.Skip(2);
    clause->Add(OrderByItem());
    while (R.Decision() == 1) {
        R.Skip();
        clause->Add(OrderByItem());
    }
    R.Leave(G.OrderByClause);
    return clause;
}

std::unique_ptr<TSQLOrderByItem> ACCESSTreeBuilder::OrderByItem()
{
    R.Enter(G.OrderByItem);
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    // The first decision says whether a direction is written, the second which one. ASC sets
    // Descending to false, while an item without either word keeps the node's initial value.
    if (R.Decision() == 1) {
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    R.Leave(G.OrderByItem);
    return item;
}

std::unique_ptr<TSQLSubQuerySelectExpression> ACCESSTreeBuilder::QueryBlock()
{
    R.Enter(G.QueryBlock);
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    SelectClause(*block);
    // Here decision 0 means the clause is present, unlike the optional clauses below, where 1
    // does.
    if (R.Decision() == 0) {
        R.Enter(G.IntoClause);
        R.Skip();
        // The name is read first and moved into the extender once BlockExtender has found one.
        std::unique_ptr<TSQLQualifiedName> target = ObjectName();
        BlockExtender(*block, "INTO").Into.reset(std::move(target));
        R.Leave(G.IntoClause);
    }
    if (R.Decision() == 1)
        block->From.reset(FromClause());
    // The words WHERE and HAVING are skipped here because Condition starts at the expression;
    // FromClause and GroupByClause skip their own keywords.
    if (R.Decision() == 1) {
        R.Skip();
        block->Where.reset(Condition());
    }
    if (R.Decision() == 1)
        block->GroupBy.reset(GroupByClause());
    if (R.Decision() == 1) {
        R.Skip();
        block->Having.reset(Condition());
    }
    R.Leave(G.QueryBlock);
    return block;
}

void ACCESSTreeBuilder::SelectClause(TSQLSubQuerySelectExpression &Block)
{
    R.Enter(G.SelectClause);
    R.Skip();
    // With no word after SELECT the mode stays unset, the same state that TvqQueryPropsForm shows
    // as Default.
    switch (R.Decision()) {
    case 1:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(C));
        break;
    case 2:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
        break;
    case 3:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinctRow>(C));
        break;
    default:
        break;
    }
    if (R.Decision() == 1) {
        R.Skip();
        // The count is a primary, not a full expression: in SELECT TOP 5 * FROM t the star has to
        // remain a select item and not become a multiplication. It is held in a local because
        // PERCENT, which decides the node's class, comes after it.
        std::unique_ptr<TSQLExpressionItem> count = PrimaryExpression();
        std::unique_ptr<TSQLSubQueryTopRows> top;
        if (R.Decision() == 1) {
            R.Skip();
            top = std::make_unique<TSQLSubQueryTopPercent>(C);
        } else {
            top = std::make_unique<TSQLSubQueryTopRows>(C);
        }
        top->Count.reset(std::move(count));
        BlockExtender(Block, "TOP").Top.reset(std::move(top));
    }
    Block.SelectItems.reset(SelectList());
    R.Leave(G.SelectClause);
}

std::unique_ptr<TSQLQualifiedName> ACCESSTreeBuilder::ObjectName()
{
    R.Enter(G.ObjectName);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    // "!" and "." give the same name; each part goes to the front, so the parts end rightmost first.
    while (R.Decision() == 1) {
        // A decision stands before each qualifier here, so reading and deciding alternate, while
        // ColumnReference reads its decisions up front. For a.b.c the list grows as a, then b a,
        // then c b a.
        std::unique_ptr<TastTokenIdentifier> part = SimpleIdentifier();
        R.Decision();
        R.Skip();
        name->Insert(0, std::move(part));
    }
    name->Insert(0, SimpleIdentifier());
    R.Leave(G.ObjectName);
    return name;
}

std::unique_ptr<TSQLFromClause> ACCESSTreeBuilder::FromClause()
{
    R.Enter(G.FromClause);
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    // FROM with nothing after it gives an empty clause, which differs from a block without FROM,
    // whose From stays unset.
    if (R.Decision() == 1)
        FromGroup(*from);
    R.Leave(G.FromClause);
    return from;
}

std::unique_ptr<TSQLGroupByList> ACCESSTreeBuilder::GroupByClause()
{
    R.Enter(G.GroupByClause);
    auto list = std::make_unique<TSQLGroupByList>(C);
    // Passes GROUP BY; at least one expression follows.
    R.Skip(2);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    R.Leave(G.GroupByClause);
    return list;
}

std::unique_ptr<TSQLSelectItems> ACCESSTreeBuilder::SelectList()
{
    R.Enter(G.SelectList);
    auto items = std::make_unique<TSQLSelectItems>(C);
    // An empty select list is accepted and gives an empty node rather than null.
    if (R.Decision() == 1) {
        items->Add(SelectItem());
        while (R.Decision() == 1) {
            R.Skip();
            items->Add(SelectItem());
        }
    }
    R.Leave(G.SelectList);
    return items;
}

std::unique_ptr<TastNode> ACCESSTreeBuilder::SelectItem()
{
    R.Enter(G.SelectItem);
    std::unique_ptr<TastNode> result;
    // Decision 0 is a bare star and 1 a star with a table name before it; the rest are expressions
    // with an optional alias.
    switch (R.Decision()) {
    case 0:
        R.Skip();
        result = std::make_unique<TSQLSelectItemAllColumns>(C);
        break;
    case 1: {
        auto item = std::make_unique<TSQLSelectItemAllTableColumns>(C);
        item->ObjectName.reset(DatabaseObjectName());
        R.Skip();
        result = std::move(item);
        break;
    }
    default: {
        auto item = std::make_unique<TSQLSelectItemExpression>(C);
        item->Expression.reset(Expression());
        if (R.Decision() == 1) {
            R.Skip();
            auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
            // In this branch the skipped token is AS, so the flag is always set; ObjectAlias sets
            // it only when the word was there.
            alias->AsWritten = true;
            AliasName(*alias);
            item->Alias.reset(std::move(alias));
        }
        result = std::move(item);
        break;
    }
    }
    R.Leave(G.SelectItem);
    return result;
}

std::unique_ptr<TSQLDatabaseObject> ACCESSTreeBuilder::DatabaseObjectName()
{
    R.Enter(G.DatabaseObjectName);
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    // Reads the qualifiers, if there are any; the object's own name then goes in front of them.
    DatabaseObjectLevel(*name, 1);
    name->Insert(0, SimpleIdentifier());
    R.Leave(G.DatabaseObjectName);
    return name;
}

void ACCESSTreeBuilder::DatabaseObjectLevel(TSQLDatabaseObject &Name, int Depth)
{
    // Up to three qualifier levels, the outermost read first; inner levels stand first in the text.
    if (R.Decision() != 1)
        return;
    // The deeper level runs before this one reads its name, because the decisions of all levels
    // are recorded ahead of the names. For a.b.c.t depth 3 reads a, depth 2 reads b and depth 1
    // reads c; with t in front the parts are t, c, b, a. Depth 3 must not go deeper, as no fourth
    // decision is recorded.
    if (Depth < 3)
        DatabaseObjectLevel(Name, Depth + 1);
    Name.Insert(0, SimpleIdentifier());
    R.Skip();
}

void ACCESSTreeBuilder::FromGroup(TSQLFromGroup &Group)
{
    R.Enter(G.FromGroup);
    // The first source stands alone; each later one comes from JoinPart, which also sets how it is
    // joined.
    Group.Add(FromSource());
    while (R.Decision() == 1)
        Group.Add(JoinPart());
    R.Leave(G.FromGroup);
}

std::unique_ptr<TSQLFromSource> ACCESSTreeBuilder::FromSource()
{
    R.Enter(G.FromSource);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        // After the opening bracket, 0 is a join list and anything else a subquery.
        if (R.Decision() == 0) {
            // A bracketed join list takes no alias.
            auto group = std::make_unique<TSQLFromGroup>(C);
            // This branch leaves the rule and returns by itself: no alias decision is recorded for
            // a join list, and the one at the end of the method would take an event that belongs
            // to what follows.
            FromGroup(*group);
            R.Skip();
            R.Leave(G.FromSource);
            return group;
        } else {
            auto query = std::make_unique<TSQLFromQuery>(C);
            query->Statement.reset(Subquery());
            R.Skip();
            source = std::move(query);
        }
        break;
    case 1: {
        auto function = std::make_unique<TSQLFromFunction>(C);
        function->Name.reset(DatabaseObjectName());
        // Skips the opening bracket; ArgumentList copes with an empty pair, and the closing one is
        // skipped after it.
        R.Skip();
        function->Arguments.reset(ArgumentList());
        R.Skip();
        source = std::move(function);
        break;
    }
    default: {
        auto object = std::make_unique<TSQLFromObject>(C);
        object->ObjectName.reset(DatabaseObjectName());
        source = std::move(object);
        break;
    }
    }
    if (R.Decision() == 1)
        source->Alias.reset(ObjectAlias());
    R.Leave(G.FromSource);
    return source;
}

std::unique_ptr<TSQLFromSource> ACCESSTreeBuilder::JoinPart()
{
    R.Enter(G.JoinPart);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0:
        // A comma only adds a source: JoinKind and JoinCondition stay unset.
        R.Skip();
        source = FromSource();
        break;
    case 1:
        // Passes CROSS JOIN; this form has no ON, so no condition is read.
        R.Skip(2);
        source = FromSource();
        source->JoinKind.reset(std::make_unique<TSQLJoinKindCross>(C));
        break;
    default: {
        // INNER JOIN and a bare JOIN give the same inner join.
        std::unique_ptr<TSQLJoinKind> kind = std::make_unique<TSQLJoinKindInner>(C);
        // Up to three decisions narrow the kind: a word before JOIN or none, INNER or an outer
        // join, then LEFT or RIGHT. With a bare JOIN the inner kind made above is kept.
        if (R.Decision() == 0) {
            if (R.Decision() == 0) {
                R.Skip();
            } else {
                std::unique_ptr<TSQLJoinKindOuter> outer;
                if (R.Decision() == 0)
                    outer = std::make_unique<TSQLJoinKindLeft>(C);
                else
                    outer = std::make_unique<TSQLJoinKindRight>(C);
                R.Skip();
                // OUTER changes nothing about the join; the flag records that it was written.
                if (R.Decision() == 1) {
                    R.Skip();
                    outer->OuterWritten = true;
                }
                kind = std::move(outer);
            }
        }
        R.Skip();
        source = FromSource();
        // Joins before this join's ON make its right side a group of their own.
        if (R.Decision() == 1) {
            // In a JOIN b JOIN c ON x ON y, b is read first, then the inner JoinPart takes JOIN c
            // ON x. The group of b and c becomes the right side, and ON y is its condition.
            auto group = std::make_unique<TSQLFromGroup>(C);
            group->Add(std::move(source));
            group->Add(JoinPart());
            while (R.Decision() == 1)
                group->Add(JoinPart());
            source = std::move(group);
        }
        // Set after the regrouping, so that kind and condition go to the whole group and not to
        // its first source.
        source->JoinKind.reset(std::move(kind));
        R.Skip();
        source->JoinCondition.reset(Condition());
        break;
    }
    }
    R.Leave(G.JoinPart);
    return source;
}

std::unique_ptr<TSQLAliasObjectAlias> ACCESSTreeBuilder::ObjectAlias()
{
    R.Enter(G.ObjectAlias);
    auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
    // AS is optional for a table alias; the flag tells t AS x from t x.
    if (R.Decision() == 1) {
        R.Skip();
        alias->AsWritten = true;
    }
    alias->Name.reset(SimpleIdentifier());
    R.Leave(G.ObjectAlias);
    return alias;
}

std::unique_ptr<TSQLExpressionsList> ACCESSTreeBuilder::ArgumentList()
{
    R.Enter(G.ArgumentList);
    auto list = std::make_unique<TSQLExpressionsList>(C);
    // No arguments, as in Now(), gives an empty list, not null.
    if (R.Decision() == 1) {
        list->Add(Expression());
        while (R.Decision() == 1) {
            R.Skip();
            list->Add(Expression());
        }
    }
    R.Leave(G.ArgumentList);
    return list;
}

std::unique_ptr<TastTokenIdentifier> ACCESSTreeBuilder::SimpleIdentifier()
{
    // A plain name, the commonest, is read in one check of its four events; the other forms out of line,
    // so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeLoneToken(G.SimpleIdentifier, 0))
        return PlainIdentifier(FSQLContext, token->Text);
    // The lone-token check failed without taking anything, so the rule is read here from its
    // start.
    return QuotedOrKeywordIdentifier(R, G.SimpleIdentifier, FSQLContext, C, "[]``");
}
