// Tree building for the FROM clause and joins, the query expressions and the select list.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/generic/UNIVERSALGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

// --- FROM clause and joins ---

std::unique_ptr<TSQLFromClause> UNIVERSALTreeBuilder::FromClause()
{
    // The clause node is returned even when no table follows the keyword; it is then an empty
    // group.
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    if (R.Decision() == 1)
        TableReferenceList(*from);
    return from;
}

// The first source stands alone; each later one comes from JoinPart(), which reads the join along
// with its table. FromClause and bracketed join lists both use this.
void UNIVERSALTreeBuilder::TableReferenceList(TSQLFromGroup &Group)
{
    Group.Add(TableReference());
    while (R.Decision() == 1)
        Group.Add(JoinPart());
}

std::unique_ptr<TSQLFromSource> UNIVERSALTreeBuilder::TableReference()
{
    return TableReferenceForm(R.Decision());
}

// The decision is a parameter, so a caller that has already taken it from the replay can still
// build the source.
std::unique_ptr<TSQLFromSource> UNIVERSALTreeBuilder::TableReferenceForm(int Decision)
{
    std::unique_ptr<TSQLFromSource> source;
    bool derived = false;
    switch (Decision) {
    case 0:
        R.Skip();
        // After an opening bracket, decision 0 is a join list and otherwise a sub-query. The join
        // list returns early: falling through would take an alias decision that its events do not
        // contain.
        if (R.Decision() == 0) {
            // A parenthesised join list takes no alias.
            auto group = std::make_unique<TSQLFromGroup>(C);
            TableReferenceList(*group);
            R.Skip();
            return group;
        } else {
            auto query = std::make_unique<TSQLFromQuery>(C);
            // Subquery() does not read the brackets around it, so both are passed here.
            query->Statement.reset(Subquery());
            R.Skip();
            source = std::move(query);
            derived = true;
        }
        break;
    case 1: {
        auto function = std::make_unique<TSQLFromFunction>(C);
        function->Name.reset(ObjectName());
        // These two skips pass the brackets around the arguments; ArgumentList() reads only what
        // lies between them.
        R.Skip();
        function->Arguments.reset(ArgumentList());
        R.Skip();
        source = std::move(function);
        break;
    }
    default: {
        auto object = std::make_unique<TSQLFromObject>(C);
        object->ObjectName.reset(ObjectName());
        source = std::move(object);
        break;
    }
    }
    // Shared by sub-queries, functions and named objects. Without an alias, Alias stays unset.
    if (R.Decision() == 1)
        source->Alias.reset(Correlation());
    if (derived)
        DerivedColumnAliases(*source);
    return source;
}

// Takes no events, so the replay stands right after the alias when TableReferenceForm returns.
void UNIVERSALTreeBuilder::DerivedColumnAliases(TSQLFromSource &) {}

std::unique_ptr<TSQLFromSource> UNIVERSALTreeBuilder::JoinPart()
{
    // The shared helper calls back into this builder for the table, a nested join part and the
    // condition, so these parts are read from the same replay in sequence.
    return JoinPartSource(
        R, C, [this] { return TableReference(); }, [this] { return JoinPart(); },
        [this] { return SearchCondition(); });
}

std::unique_ptr<TSQLAliasObjectAlias> UNIVERSALTreeBuilder::Correlation()
{
    auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
    // Remembers whether the optional word before the name was present, so that both written forms
    // can be told apart later.
    if (R.Decision() == 1) {
        R.Skip();
        alias->AsWritten = true;
    }
    alias->Name.reset(Name());
    return alias;
}

// --- Query expressions and the select list ---

std::unique_ptr<TSQLSelectStatement> UNIVERSALTreeBuilder::SelectStatement()
{
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    // An optional closing token is passed without leaving a trace in the tree. Subquery() has no
    // such step.
    if (R.Decision() == 1)
        R.Skip();
    return statement;
}

std::unique_ptr<TSQLSubSelectStatement> UNIVERSALTreeBuilder::Subquery()
{
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    return statement;
}

// Builds a flat list in written order. The operator and its ALL flag are stored on the member to
// their right: for a UNION ALL b, the node of b holds UNION and All, and a holds neither.
void UNIVERSALTreeBuilder::QueryExpression(TSQLSubQueryExpressions &Group)
{
    Group.Add(QueryPrimary());
    while (R.Decision() == 1) {
        // Which operator was chosen is not needed, as its text is taken from the token, but the
        // decision must still be taken or later reads would be out of step.
        R.Decision();
        // The set operator keeps its text as written.
        const QString op = R.TokenText();
        bool all = false;
        if (R.Decision() == 1) {
            R.Skip();
            all = true;
        }
        std::unique_ptr<TSQLSubQueryExpression> member = QueryPrimary();
        member->UnionOperator = op;
        member->All = all;
        Group.Add(std::move(member));
    }
}

// The second callback lets a bracketed query expression nest inside another, filling the group
// that the helper hands over.
std::unique_ptr<TSQLSubQueryExpression> UNIVERSALTreeBuilder::QueryPrimary()
{
    return QueryTermBody(
        R, C, [this] { return QuerySpecification(); },
        [this](TSQLSubQueryExpressions &Group) { QueryExpression(Group); });
}

// One decision per optional clause, in the fixed order FROM, WHERE, GROUP BY, HAVING; a missing
// clause leaves its field unset. FromClause() and GroupByClause() pass their own keywords, while
// those of WHERE and HAVING are passed here.
std::unique_ptr<TSQLSubQuerySelectExpression> UNIVERSALTreeBuilder::QuerySpecification()
{
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    SelectHead(*block);
    if (R.Decision() == 1)
        block->From.reset(FromClause());
    if (R.Decision() == 1) {
        R.Skip();
        block->Where.reset(SearchCondition());
    }
    if (R.Decision() == 1)
        block->GroupBy.reset(GroupByClause());
    if (R.Decision() == 1) {
        R.Skip();
        block->Having.reset(SearchCondition());
    }
    return block;
}

void UNIVERSALTreeBuilder::SelectHead(TSQLSubQuerySelectExpression &Block)
{
    R.Skip();
    // Without ALL or DISTINCT no mode node is made, so a written ALL remains distinguishable from
    // the default.
    switch (R.Decision()) {
    case 1:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(C));
        break;
    case 2:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
        break;
    default:
        break;
    }
    Block.SelectItems.reset(SelectList());
}

std::unique_ptr<TSQLSelectItems> UNIVERSALTreeBuilder::SelectList()
{
    auto items = std::make_unique<TSQLSelectItems>(C);
    // The list may be empty; the node is returned all the same.
    if (R.Decision() == 1) {
        items->Add(SelectItem());
        while (R.Decision() == 1) {
            R.Skip();
            items->Add(SelectItem());
        }
    }
    return items;
}

// Tries the short way first: if the events ahead match the run in W.ItemDown, they are taken
// together and only the operand is built. Otherwise the item is read decision by decision. A
// grammar without item runs skips the attempt.
std::unique_ptr<TastNode> UNIVERSALTreeBuilder::SelectItem()
{
    if (!W.ItemRuns)
        return LevelsSelectItem();
    if (R.TakeWords(W.ItemDown)) [[likely]]
        return ItemOperand();
    return SelectItemRead();
}

std::unique_ptr<TastNode> UNIVERSALTreeBuilder::LevelsSelectItem()
{
    return SelectItemRead();
}

std::unique_ptr<TastNode> UNIVERSALTreeBuilder::SelectItemRead()
{
    // The helper picks the form of the item and calls back for the alias name, the object name or
    // the expression it needs.
    return SelectItemBody(
        R, C, [this](TSQLAliasExpression &Alias) { AliasName(Alias); }, [this] { return ObjectName(); },
        [this] { return Expression(); });
}

// Two nested decisions: whether there is an alias, then whether its introducing word was written.
// With no alias the second is not in the replay, and Item.Alias stays unset.
void UNIVERSALTreeBuilder::ItemAlias(TSQLSelectItemExpression &Item)
{
    if (R.Decision() == 1) {
        auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
        if (R.Decision() == 1) {
            R.Skip();
            alias->AsWritten = true;
        }
        AliasName(*alias);
        Item.Alias.reset(std::move(alias));
    }
}

void UNIVERSALTreeBuilder::AliasName(TSQLAliasExpression &Alias)
{
    // An alias may be a name or a string literal. This decision comes before the one Name() takes
    // for the kind of name.
    if (R.Decision() == 0)
        Alias.Name.reset(Name());
    else
        Alias.Name.reset(StringLiteral());
}

std::unique_ptr<TSQLGroupByList> UNIVERSALTreeBuilder::GroupByClause()
{
    auto list = std::make_unique<TSQLGroupByList>(C);
    // Passes the two keyword tokens. At least one expression follows, so the first is read without
    // a decision.
    R.Skip(2);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    return list;
}

std::unique_ptr<TSQLOrderByClause> UNIVERSALTreeBuilder::OrderByClause()
{
    auto clause = std::make_unique<TSQLOrderByClause>(C);
    R.Skip(2);
    clause->Add(SortSpecification());
    while (R.Decision() == 1) {
        R.Skip();
        clause->Add(SortSpecification());
    }
    return clause;
}

std::unique_ptr<TSQLOrderByItem> UNIVERSALTreeBuilder::SortSpecification()
{
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    // The first decision tells whether a direction was written, the second which one, with 1 for
    // descending. Without a direction Descending keeps its initial value.
    if (R.Decision() == 1) {
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    return item;
}
