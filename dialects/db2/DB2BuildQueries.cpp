// Tree building for statements, query expressions, the select list and the FROM clause.
#include "dialects/db2/DB2Grammar.h"
#include "dialects/db2/DB2Nodes.h"
#include "dialects/db2/DB2TreeBuilder.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

// Space kind of the words of token lists.
constexpr int kListSpace = 2;

// Builds a keyword node from a fixed spelling given by the caller, so the tree carries that
// spelling and not the letter case used in the source text.
std::unique_ptr<TastTokenKeyword> Keyword(TastContextBase *C, const char *Text)
{
    return TastToken::CreateWithText<TastTokenKeyword>(C, StaticText(Text));
}

} // namespace

// The builder parses nothing itself: it walks a recorded parse. Enter and Leave bracket a grammar
// rule, Decision returns the alternative taken, Skip passes tokens that leave no node, and
// TokenText returns a token's text and passes it. The calls must come in the order the grammar
// recorded them. One call too many or too few shifts the decisions and tokens that follow, so even
// unwanted values have to be read.
DB2TreeBuilder::DB2TreeBuilder(TvqReplay &Replay)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), G(Db2Grammar()), W(OperandRuns())
{
}

// Reads the clauses in grammar order, each behind a decision where 1 means present. An absent
// clause leaves its member unset.
std::unique_ptr<TSQLSelectStatement> DB2TreeBuilder::SelectStatement()
{
    R.Enter(G.SelectStatement);
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    // Made only for a statement that has one of its clauses (another provider's context has none, and
    // the clauses are dropped).
    auto extender = [&statement] { return NodeCast<TDB2SQLSelectStatementExtender>(statement->Extender()); };
    if (R.Decision() == 1)
        statement->With.reset(WithClause());
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    if (R.Decision() == 1) {
        // The first decision said that a clause exists; this second one picks FOR UPDATE (0) or
        // the read-only forms. The clause is built before the extender is looked up, because
        // building it moves the replay past its tokens even when there is nowhere to store the
        // result.
        std::unique_ptr<TastNode> access = R.Decision() == 0 ? ForUpdateClause() : ForReadOnlyClause();
        if (auto *x = extender())
            x->AccessClause.reset(std::move(access));
    }
    if (R.Decision() == 1) {
        std::unique_ptr<TastNode> optimize = OptimizeForClause();
        // OptimizeForClause() returns its node as the base type, so the pointer is released and
        // cast back here. The cast is unchecked and relies on that method creating a
        // TDB2SQLOptimizeForClause. With no extender the node is freed at the end of the block.
        if (auto *x = extender())
            x->OptimizeFor.reset(std::unique_ptr<TDB2SQLOptimizeForClause>(
                static_cast<TDB2SQLOptimizeForClause *>(optimize.release())));
    }
    if (R.Decision() == 1) {
        // Same pattern as the optimize clause: build first to keep the replay in step, then store
        // if there is an extender. The cast depends on IsolationClause() creating exactly this
        // type.
        std::unique_ptr<TastNode> isolation = IsolationClause();
        if (auto *x = extender())
            x->Isolation.reset(std::unique_ptr<TDB2SQLIsolationClause>(
                static_cast<TDB2SQLIsolationClause *>(isolation.release())));
    }
    // An optional closing token is passed without leaving a trace in the tree.
    if (R.Decision() == 1)
        R.Skip();
    R.Leave(G.SelectStatement);
    return statement;
}

std::unique_ptr<TSQLWithClause> DB2TreeBuilder::WithClause()
{
    R.Enter(G.WithClause);
    auto with = std::make_unique<TSQLWithClause>(C);
    R.Skip();
    do {
        R.Enter(G.CommonTableExpression);
        auto item = std::make_unique<TSQLWithClauseItem>(C);
        item->Name.reset(AnyIdentifier());
        // The column list is optional. Its parentheses are skipped here because ColumnNameList()
        // reads just the names and the commas between them.
        if (R.Decision() == 1) {
            R.Skip();
            item->ColumnList.reset(ColumnNameList());
            R.Skip();
        }
        // Passes AS and the opening parenthesis; the matching closing one is skipped after the
        // subselect.
        R.Skip(2);
        item->Statement.reset(SubSelect());
        R.Skip();
        R.Leave(G.CommonTableExpression);
        // The comma is skipped only when the decision reports another item, since && stops early
        // otherwise. The comma operator then yields true to repeat the loop.
        with->Add(std::move(item));
    } while (R.Decision() == 1 && (R.Skip(), true));
    R.Leave(G.WithClause);
    return with;
}

// Collects the members of a set expression into one flat list, left to right, with each operator
// stored on the member to its right. For A UNION ALL B MINUS C, A is added with no operator set, B
// gets the written UNION with All true, and C gets Except with All false. Nested groups arise
// through QueryPrimary(), which can call back into this method with another group.
void DB2TreeBuilder::QueryExpression(TSQLSubQueryExpressions &Group)
{
    R.Enter(G.QueryExpression);
    Group.Add(QueryPrimary());
    while (R.Decision() == 1) {
        // The operator keeps its text as written; MINUS is EXCEPT.
        const bool minus = R.Decision() == 2;
        // The text is read even for MINUS, where it is not used, because reading it is what moves
        // the replay past the operator.
        const QString written = R.TokenText();
        const QString op = minus ? QStringLiteral("Except") : written;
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
    R.Leave(G.QueryExpression);
}

std::unique_ptr<TSQLOrderByClause> DB2TreeBuilder::OrderByClause()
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

// FOR UPDATE without a column list gives an empty clause, which is still distinct from no clause
// at all. With OF, the list holds at least one column reference.
std::unique_ptr<TastNode> DB2TreeBuilder::ForUpdateClause()
{
    R.Enter(G.ForUpdateClause);
    auto clause = std::make_unique<TDB2SQLForUpdateClause>(C);
    R.Skip(2);
    if (R.Decision() == 1) {
        R.Skip();
        clause->Add(ColumnReference());
        while (R.Decision() == 1) {
            R.Skip();
            clause->Add(ColumnReference());
        }
    }
    R.Leave(G.ForUpdateClause);
    return clause;
}

std::unique_ptr<TastNode> DB2TreeBuilder::ForReadOnlyClause()
{
    R.Enter(G.ForReadOnlyClause);
    R.Skip();
    std::unique_ptr<TastNode> clause;
    // The choice is read after FOR and before the two words that follow it. Both forms have the
    // same length, so a single skip of two serves either one, and the node type alone records
    // which was written.
    if (R.Decision() == 0)
        clause = std::make_unique<TDB2SQLForReadOnlyClause>(C);
    else
        clause = std::make_unique<TDB2SQLForFetchOnlyClause>(C);
    R.Skip(2);
    R.Leave(G.ForReadOnlyClause);
    return clause;
}

std::unique_ptr<TastNode> DB2TreeBuilder::OptimizeForClause()
{
    R.Enter(G.OptimizeForClause);
    auto clause = std::make_unique<TDB2SQLOptimizeForClause>(C);
    R.Skip(2);
    clause->RowCount.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
    // The decision for the word after the number is read and dropped, as the tree does not keep
    // it. Without this call the next reader would receive this value as its own.
    R.Decision();
    R.Skip();
    R.Leave(G.OptimizeForClause);
    return clause;
}

std::unique_ptr<TastNode> DB2TreeBuilder::IsolationClause()
{
    // Both tables are indexed directly by a decision, with no range check. Their entries must stay
    // in the order of the grammar's alternatives, and a new alternative needs a new entry.
    static const char *const levels[] = {"RR", "RS", "CS", "UR"};
    static const char *const locks[] = {"Share", "Update", "Exclusive"};
    R.Enter(G.IsolationClause);
    auto clause = std::make_unique<TDB2SQLIsolationClause>(C);
    R.Skip();
    clause->IsolationLevel.reset(Keyword(C, levels[R.Decision()]));
    R.Skip();
    // For WITH RS USE AND KEEP UPDATE LOCKS, the skips are 1 for WITH, 1 for RS, 3 for USE AND
    // KEEP and 2 for UPDATE LOCKS, seven words in total. The level decision is 1, giving RS, and
    // the lock decision is 1, giving Update. Each decision is read before its word is skipped.
    if (R.Decision() == 1) {
        R.Skip(3);
        clause->LockKind.reset(Keyword(C, locks[R.Decision()]));
        R.Skip(2);
    }
    R.Leave(G.IsolationClause);
    return clause;
}

// An ORDER BY read here applies to the whole set expression, not to its last member. The
// parentheses around a subselect are left to the caller.
std::unique_ptr<TSQLSubSelectStatement> DB2TreeBuilder::SubSelect()
{
    R.Enter(G.SubSelect);
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    R.Leave(G.SubSelect);
    return statement;
}

// Wraps each name in an alias expression, because the list type holds those and not bare
// identifiers. ColumnAliases() later unwraps them again for FROM sources.
std::unique_ptr<TastAliasExpressionsList> DB2TreeBuilder::ColumnNameList()
{
    R.Enter(G.ColumnNameList);
    auto list = std::make_unique<TastAliasExpressionsList>(C);
    do {
        auto alias = std::make_unique<TSQLAliasExpression>(C);
        AliasName(*alias);
        list->Add(std::move(alias));
    } while (R.Decision() == 1 && (R.Skip(), true));
    R.Leave(G.ColumnNameList);
    return list;
}

void DB2TreeBuilder::AliasName(TSQLAliasExpression &Alias)
{
    Alias.Name.reset(AnyIdentifier());
}

std::unique_ptr<TSQLOrderByItem> DB2TreeBuilder::OrderByItem()
{
    R.Enter(G.OrderByItem);
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    // Two decisions are involved: the outer one says whether a direction was written, the inner
    // one is 1 for descending. A written ascending direction and a missing one both leave the item
    // not descending, provided that is its initial state.
    if (R.Decision() == 1) {
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    if (R.Decision() == 1) {
        R.Skip();
        // Alternative 0 is stored as 1 and the other as 2, so the field does not hold the raw
        // decision. When no null ordering is written, the assignment is not reached and the field
        // keeps its initial value.
        item->NullsOrder = R.Decision() == 0 ? 1 : 2;
        R.Skip();
    }
    R.Leave(G.OrderByItem);
    return item;
}

std::unique_ptr<TSQLSubQueryExpression> DB2TreeBuilder::QueryPrimary()
{
    R.Enter(G.QueryPrimary);
    // The shared helper receives two ways to go on: a plain SELECT block, or a nested set
    // expression filled into the group it supplies. The second closes the recursion with
    // QueryExpression().
    std::unique_ptr<TSQLSubQueryExpression> member = QueryTermBody(
        R, C, [this] { return SelectExpression(); },
        [this](TSQLSubQueryExpressions &Group) { QueryExpression(Group); });
    R.Leave(G.QueryPrimary);
    return member;
}

std::unique_ptr<TSQLSubQuerySelectExpression> DB2TreeBuilder::SelectExpression()
{
    R.Enter(G.SelectExpression);
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    SelectClause(*block);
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
    // The block takes an ORDER BY only together with a FETCH FIRST clause. Otherwise the ordering
    // is read by the enclosing statement or subselect. Note that the inner decision is 0, not 1,
    // when ORDER BY is present.
    if (R.Decision() == 1) {
        if (R.Decision() == 0)
            block->OrderBy.reset(OrderByClause());
        block->FetchFirst.reset(FetchFirstClause());
    }
    R.Leave(G.SelectExpression);
    return block;
}

void DB2TreeBuilder::SelectClause(TSQLSubQuerySelectExpression &Block)
{
    R.Enter(G.SelectClause);
    R.Skip();
    // Only alternatives 2 and 3 have a mode word to skip. For the others SelectMode stays unset,
    // so an explicit ALL remains distinguishable from no word at all.
    switch (R.Decision()) {
    case 2:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(C));
        break;
    case 3:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
        break;
    default:
        break;
    }
    Block.SelectItems.reset(SelectList());
    R.Leave(G.SelectClause);
}

std::unique_ptr<TSQLFetchFirstClause> DB2TreeBuilder::FetchFirstClause()
{
    R.Enter(G.FetchFirstClause);
    auto clause = std::make_unique<TSQLFetchFirstClause>(C);
    R.Skip(2);
    // The count is optional; when it is missing, Count stays empty and the clause node still
    // exists. The decision read after it has no use in the tree but must be consumed before the
    // last two words.
    if (R.Decision() == 1)
        clause->Count.reset(Expression());
    R.Decision();
    R.Skip(2);
    R.Leave(G.FetchFirstClause);
    return clause;
}

std::unique_ptr<TSQLSelectItems> DB2TreeBuilder::SelectList()
{
    R.Enter(G.SelectList);
    auto items = std::make_unique<TSQLSelectItems>(C);
    // A decision other than 1 returns an empty list rather than null, so SelectItems is set in
    // either case.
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

std::unique_ptr<TastNode> DB2TreeBuilder::SelectItem()
{
    // This shortcut returns without the Enter and Leave used below. Adding either of them around
    // it would upset the balance of the rule; ItemOperand() has to continue from the point that
    // TakeWords reached.
    if (R.TakeWords(W.ItemDown)) [[likely]]
        return ItemOperand();
    R.Enter(G.SelectItem);
    std::unique_ptr<TastNode> result = SelectItemBody(
        R, C, [this](TSQLAliasExpression &Alias) { AliasName(Alias); }, [this] { return ObjectName(); },
        [this] { return Expression(); });
    R.Leave(G.SelectItem);
    return result;
}

// Reads the optional alias and then leaves the SelectItem rule, which it did not enter. The caller
// must already be inside that rule and must not leave it a second time. The Leave runs whether or
// not there is an alias.
void DB2TreeBuilder::ItemAlias(TSQLSelectItemExpression &Item)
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
    R.Leave(G.SelectItem);
}

// --- FROM clause ---

std::unique_ptr<TSQLFromClause> DB2TreeBuilder::FromClause()
{
    R.Enter(G.FromClause);
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    // The table list is optional, so a FROM clause node can come back with no sources in it.
    if (R.Decision() == 1)
        TableReferenceList(*from);
    R.Leave(G.FromClause);
    return from;
}

std::unique_ptr<TSQLGroupByList> DB2TreeBuilder::GroupByClause()
{
    R.Enter(G.GroupByClause);
    auto list = std::make_unique<TSQLGroupByList>(C);
    R.Skip(2);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    R.Leave(G.GroupByClause);
    return list;
}

std::unique_ptr<TSQLDatabaseObject> DB2TreeBuilder::ObjectName()
{
    R.Enter(G.ObjectName);
    auto object = std::make_unique<TSQLDatabaseObject>(C);
    if (R.Decision() == 0) {
        std::unique_ptr<TastTokenIdentifier> qualifier, name;
        SystemNamePair(qualifier, name);
        // The name is added before its qualifier, the reverse of the order in which
        // SystemNamePair() takes them, so the object's own name is the first part.
        object->Add(std::move(name));
        object->Add(std::move(qualifier));
    } else {
        DottedNameLevels(*object, 3);
    }
    R.Leave(G.ObjectName);
    return object;
}

// The first source stands alone, and each further decision of 1 adds one more joined part to the
// same group. The caller supplies the group, which lets the FROM clause and parenthesised sources
// share this method.
void DB2TreeBuilder::TableReferenceList(TSQLFromGroup &Group)
{
    R.Enter(G.TableReferenceList);
    Group.Add(TableReference());
    while (R.Decision() == 1)
        Group.Add(JoinedTable());
    R.Leave(G.TableReferenceList);
}

std::unique_ptr<TSQLFromSource> DB2TreeBuilder::TableReference()
{
    R.Enter(G.TableReference);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    // A parenthesised source becomes a nested group filled by TableReferenceList(), which comes
    // back here for its members. The parentheses are not stored; the group node stands for them.
    case 0: {
        R.Skip();
        auto group = std::make_unique<TSQLFromGroup>(C);
        TableReferenceList(*group);
        R.Skip();
        source = std::move(group);
        break;
    }
    case 1: {
        auto query = std::make_unique<TSQLFromQuery>(C);
        if (R.Decision() == 1) {
            // The decision that picks the keyword is read before its word is skipped. The keyword
            // and the optional handler are both completed before the extender is tested, so the
            // replay stays in step when they cannot be stored.
            std::unique_ptr<TastTokenKeyword> lateral = Keyword(C, R.Decision() == 0 ? "Lateral" : "Table");
            R.Skip();
            std::unique_ptr<TastNodeWithList> handler;
            if (R.Decision() == 1) {
                handler = ReturnDataUntilClause();
                R.Skip();
                handler->AddSpace(kListSpace);
                handler->AddKeyword(QStringLiteral("Within"));
            }
            if (auto *extender = NodeCast<TDB2SQLFromQueryExtender>(query->Extender())) {
                extender->LateralKeyword.reset(std::move(lateral));
                extender->ContinueHandler.reset(std::move(handler));
            }
        }
        R.Skip();
        query->Statement.reset(SubSelect());
        R.Skip();
        if (R.Decision() == 1)
            query->Alias.reset(CorrelationClause());
        // Called whether or not an alias was read, because ColumnAliases() reads a decision of its
        // own.
        ColumnAliases(*query);
        source = std::move(query);
        break;
    }
    case 2: {
        auto values = std::make_unique<TSQLFromNodesList>(C);
        auto list = std::make_unique<TastNodeWithList>(C);
        R.Skip();
        // Unlike the other sources, this one keeps its parentheses as symbols, since they belong
        // to the generic node list. The alias that follows is read without a decision.
        list->AddSymbol(QStringLiteral("("));
        list->Add(ValuesClause());
        R.Skip();
        list->AddSymbol(QStringLiteral(")"));
        values->Nodes.reset(std::move(list));
        values->Alias.reset(CorrelationClause());
        ColumnAliases(*values);
        source = std::move(values);
        break;
    }
    case 3: {
        auto function = std::make_unique<TSQLFromFunction>(C);
        // For TABLE(f(x)) the skips are 2 for TABLE and its parenthesis, 1 for the one that opens
        // the arguments, and 2 for both closing ones. The name and the arguments are read in
        // between.
        R.Skip(2);
        function->Name.reset(ObjectName());
        R.Skip();
        function->Arguments.reset(ArgumentList());
        R.Skip(2);
        if (R.Decision() == 1)
            function->Alias.reset(CorrelationClause());
        source = std::move(function);
        break;
    }
    case 4: {
        auto object = std::make_unique<TSQLFromObject>(C);
        object->ObjectName.reset(ObjectName());
        if (R.Decision() == 1)
            object->Alias.reset(CorrelationClause());
        if (R.Decision() == 1) {
            // The sample is read even if the object has no DB2 extender to hold it; in that case
            // it is discarded at the end of the block.
            std::unique_ptr<TastNodeWithList> sample = TablesampleClause();
            if (auto *extender = NodeCast<TDB2SQLFromObjectExtender>(object->Extender()))
                extender->TableSample.reset(std::move(sample));
        }
        source = std::move(object);
        break;
    }
    default: {
        // ONLY ( name ) and OUTER ( name ) read as the plain name.
        auto object = std::make_unique<TSQLFromObject>(C);
        // Which of the two words was used is read and dropped, then the word and its opening
        // parenthesis are skipped.
        R.Decision();
        R.Skip(2);
        object->ObjectName.reset(ObjectName());
        R.Skip();
        if (R.Decision() == 1)
            object->Alias.reset(CorrelationClause());
        source = std::move(object);
        break;
    }
    }
    R.Leave(G.TableReference);
    return source;
}

// Reads an optional parenthesised column list into the source. The alias expressions from
// ColumnNameList() are temporary and die on return, so fresh identifier tokens are made with the
// same text and case sensitivity. A name that is not an identifier token is passed over.
void DB2TreeBuilder::ColumnAliases(TSQLFromSource &Source)
{
    if (R.Decision() != 1)
        return;
    R.Skip();
    std::unique_ptr<TastAliasExpressionsList> aliases = ColumnNameList();
    R.Skip();
    auto names = std::make_unique<TastIdentifiersList>(C);
    for (int i = 0; i < aliases->GetCount(); ++i)
        if (auto *identifier = NodeCast<TastTokenIdentifier>(aliases->GetItem(i)->Name.get()))
            names->Add(
                TastTokenIdentifier::CreateWithName(C, identifier->Text(), identifier->CaseSensitive()));
    Source.ColumnAliases.reset(std::move(names));
}

std::unique_ptr<TSQLFromSource> DB2TreeBuilder::JoinedTable()
{
    R.Enter(G.JoinedTable);
    // The helper gets callbacks for a plain source, a further join and a join condition. Since
    // JoinedTable() passes itself, joins can nest.
    std::unique_ptr<TSQLFromSource> source = JoinPartSource(
        R, C, [this] { return TableReference(); }, [this] { return JoinedTable(); },
        [this] { return SearchCondition(); });
    R.Leave(G.JoinedTable);
    return source;
}

// Builds a flat token list of keywords, spaces and condition values. The closing WITHIN is not
// read here; TableReference() skips it and appends it to the returned list.
std::unique_ptr<TastNodeWithList> DB2TreeBuilder::ReturnDataUntilClause()
{
    R.Enter(G.ReturnDataUntilClause);
    auto list = std::make_unique<TastNodeWithList>(C);
    R.Skip(3);
    for (const char *w : {"Return", "Data", "Until"}) {
        list->AddKeyword(StaticText(w));
        list->AddSpace(kListSpace);
    }
    list->Add(SpecificConditionValue());
    while (R.Decision() == 1) {
        R.Skip();
        list->AddSymbol(QStringLiteral(","));
        list->AddSpace(kListSpace);
        list->Add(SpecificConditionValue());
    }
    R.Leave(G.ReturnDataUntilClause);
    return list;
}

// Has no Enter or Leave, so it reads within the caller's rule. Callers with an optional alias must
// read the presence decision first; the decision read here tells whether the AS word precedes the
// name.
std::unique_ptr<TSQLAliasObjectAlias> DB2TreeBuilder::CorrelationClause()
{
    auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
    if (R.Decision() == 1) {
        R.Skip();
        alias->AsWritten = true;
    }
    alias->Name.reset(AnyIdentifier());
    return alias;
}

// Returns null when there are no arguments, so a caller can't assume a list object.
// ExpressionList() differs in that it expects at least one expression and returns a list.
std::unique_ptr<TSQLExpressionsList> DB2TreeBuilder::ArgumentList()
{
    R.Enter(G.ArgumentList);
    std::unique_ptr<TSQLExpressionsList> list;
    if (R.Decision() == 1) {
        list = std::make_unique<TSQLExpressionsList>(C);
        list->Add(Expression());
        while (R.Decision() == 1) {
            R.Skip();
            list->Add(Expression());
        }
    }
    R.Leave(G.ArgumentList);
    return list;
}

std::unique_ptr<TastNodeWithList> DB2TreeBuilder::TablesampleClause()
{
    R.Enter(G.TablesampleClause);
    auto list = std::make_unique<TastNodeWithList>(C);
    R.Skip();
    list->AddKeyword(QStringLiteral("TableSample"));
    list->AddSpace(kListSpace);
    if (R.Decision() == 0) {
        list->AddKeyword(QStringLiteral("Bernoulli"));
        list->AddSpace(kListSpace);
    } else {
        list->AddKeyword(QStringLiteral("System"));
    }
    // Passes the method word and the opening parenthesis together; the method was already settled
    // by the decision above.
    R.Skip(2);
    list->AddSymbol(QStringLiteral("("));
    list->Add(Expression());
    R.Skip();
    list->AddSymbol(QStringLiteral(")"));
    if (R.Decision() == 1) {
        R.Skip(2);
        list->AddSpace(kListSpace);
        list->AddKeyword(QStringLiteral("Repeatable"));
        list->AddSymbol(QStringLiteral("("));
        list->Add(Expression());
        R.Skip();
        list->AddSymbol(QStringLiteral(")"));
    }
    R.Leave(G.TablesampleClause);
    return list;
}

std::unique_ptr<TastNodeWithList> DB2TreeBuilder::SpecificConditionValue()
{
    R.Enter(G.SpecificConditionValue);
    auto list = std::make_unique<TastNodeWithList>(C);
    R.Skip(2);
    list->AddKeyword(QStringLiteral("Federated"));
    list->AddSpace(kListSpace);
    list->AddKeyword(QStringLiteral("SQLState"));
    list->AddSpace(kListSpace);
    if (R.Decision() == 1) {
        R.Skip();
        list->AddKeyword(QStringLiteral("Value"));
        list->AddSpace(kListSpace);
    }
    list->Add(StringToken());
    list->AddSpace(kListSpace);
    if (R.Decision() == 1) {
        R.Skip();
        list->AddKeyword(QStringLiteral("SQLCode"));
        list->AddSpace(kListSpace);
        // For SQLCODE 10, 20 this adds 10, and the loop then adds a comma, a space and 20.
        // TokenText passes the number itself, so the loop skips just the comma.
        list->AddNumber(R.TokenText());
        while (R.Decision() == 1) {
            R.Skip();
            list->AddSymbol(QStringLiteral(","));
            list->AddSpace(kListSpace);
            list->AddNumber(R.TokenText());
        }
    }
    R.Leave(G.SpecificConditionValue);
    return list;
}

std::unique_ptr<TSQLExpressionsList> DB2TreeBuilder::ExpressionList()
{
    R.Enter(G.ExpressionList);
    auto list = std::make_unique<TSQLExpressionsList>(C);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    R.Leave(G.ExpressionList);
    return list;
}
