// Tree building for the query structure: statements, unions, the SELECT block with SKIP and FIRST, the
// FOR clause, FROM and joins, GROUP BY, ORDER BY, names and aliases.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/informix/INFORMIXGrammar.h"
#include "dialects/informix/INFORMIXNodes.h"
#include "dialects/informix/INFORMIXTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqToken.h"

namespace {

// Space kind between the words of the FOR clause.
constexpr int kClauseSpace = 2;

// SKIP, FIRST and the FOR clause live in the Informix extenders; without them they could not be written
// back, so the parse is refused rather than the clause dropped.
template <class Extender> Extender &ExtenderOf(TastNode &Node, const char *Clause)
{
    // The cast gives null when the node's extender is not of the requested type, and that case
    // ends in the exception below, so callers can use the returned reference without a check of
    // their own.
    auto *extender = NodeCast<Extender>(Node.Extender());
    if (!extender)
        throw EvqSQLError::CreateFromText(
            QStringLiteral("%1 needs the Informix syntax provider").arg(QLatin1String(Clause)),
            QLatin1String(Clause));
    return *extender;
}

} // namespace

// Both context members come from the replay, so the nodes built here belong to the same context as
// the parse being replayed.
INFORMIXTreeBuilder::INFORMIXTreeBuilder(TvqReplay &Replay)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), G(InformixGrammar()), W(OperandRuns())
{
}

// Rebuilds the tree by consuming the parse's recorded events in the grammar's order. An optional
// part is one decision, 1 when present, and must be asked for even when absent. A decision left
// out, or asked for twice, would shift every later one.
std::unique_ptr<TSQLSelectStatement> INFORMIXTreeBuilder::SelectStatement()
{
    R.Enter(G.SelectStatement);
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    if (R.Decision() == 1) {
        // The clause is built before the extender is looked up, so its events are consumed first
        // and a missing extender throws afterwards.
        std::unique_ptr<TastTokenList> clause = ForClause();
        ExtenderOf<TinfSQLSelectStatementExtender>(*statement, "FOR").ForClause.reset(std::move(clause));
    }
    // The closing semicolon has to be consumed before the level can be left, but it adds nothing
    // to the tree.
    if (R.Decision() == 1)
        R.Skip();
    R.Leave(G.SelectStatement);
    return statement;
}

// Reads like SelectStatement but asks for neither a FOR clause nor a semicolon, since the subquery
// rule has no such decisions.
std::unique_ptr<TSQLSubSelectStatement> INFORMIXTreeBuilder::Subquery()
{
    R.Enter(G.Subquery);
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    R.Leave(G.Subquery);
    return statement;
}

void INFORMIXTreeBuilder::QueryExpression(TSQLSubQueryExpressions &Group)
{
    R.Enter(G.QueryExpression);
    // The chain is read in this one level. A term opens no level of its own, and only a bracketed
    // term comes back here and enters the rule again.
    UnionChainBody(R, Group, [this] { return QueryTerm(); });
    R.Leave(G.QueryExpression);
}

std::unique_ptr<TSQLSubQueryExpression> INFORMIXTreeBuilder::QueryTerm()
{
    return QueryTermBody(
        R, C, [this] { return QueryBlock(); },
        [this](TSQLSubQueryExpressions &Group) { QueryExpression(Group); });
}

// There is no Enter or Leave here because the grammar reads blocks and their clauses inside the
// query expression's level. The decisions below follow the clause order FROM, WHERE, GROUP BY,
// HAVING.
std::unique_ptr<TSQLSubQuerySelectExpression> INFORMIXTreeBuilder::QueryBlock()
{
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    SelectClause(*block);
    if (R.Decision() == 1)
        block->From.reset(FromClause());
    if (R.Decision() == 1) {
        // Passes the WHERE keyword; the condition that follows has its own rule.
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

void INFORMIXTreeBuilder::SelectClause(TSQLSubQuerySelectExpression &Block)
{
    R.Skip();
    if (R.Decision() == 1) {
        R.Skip();
        // TokenText takes the integer itself, so no Skip follows it. The count stays as text and
        // is not converted to a number.
        ExtenderOf<TinfSQLSubQuerySelectExpressionExtender>(Block, "SKIP").SkipCountText = R.TokenText();
    }
    if (R.Decision() == 1) {
        // The order must match the alternatives in the grammar, because the decision is used as
        // the index. For SELECT SKIP 10 LIMIT 5 the decision is 1, which picks "Limit", and the
        // count text is "5".
        static const char *const keywords[] = {"First", "Limit", "Middle"};
        const int d = R.Decision();
        R.Skip();
        auto &x = ExtenderOf<TinfSQLSubQuerySelectExpressionExtender>(Block, "FIRST");
        x.FirstKeyword.reset(TastToken::CreateWithText<TastTokenKeyword>(C, StaticText(keywords[d])));
        x.FirstCountText = R.TokenText();
    }
    // Decision 0 means no mode word was written: there is no token to pass and SelectMode stays
    // unset, which keeps a plain SELECT distinct from SELECT ALL.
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
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeUnique>(C));
        break;
    default:
        break;
    }
    Block.SelectItems.reset(SelectList());
}

std::unique_ptr<TSQLSelectItems> INFORMIXTreeBuilder::SelectList()
{
    // The grammar allows an empty select list, in which case the result is a list without items,
    // not null.
    auto items = std::make_unique<TSQLSelectItems>(C);
    if (R.Decision() == 1)
        CommaList(R, *items, [this] { return SelectItem(); });
    return items;
}

std::unique_ptr<TastNode> INFORMIXTreeBuilder::SelectItem()
{
    // When this run matches, it has already passed the entry into the select item, so the Enter
    // below belongs to the other path alone. A failed match must leave the replay where it was.
    if (R.TakeWords(W.ItemDown)) [[likely]]
        return ItemOperand();
    R.Enter(G.SelectItem);
    std::unique_ptr<TastNode> item = SelectItemBody(
        R, C, [this](TSQLAliasExpression &A) { Alias(A); }, [this] { return ObjectName(); },
        [this] { return Expression(); });
    R.Leave(G.SelectItem);
    return item;
}

// Finishes an item whose level was entered elsewhere: it leaves SelectItem without entering it, so
// it must be called inside that level, right after the item's expression has been read.
void INFORMIXTreeBuilder::ItemAlias(TSQLSelectItemExpression &Item)
{
    if (R.Decision() == 1) {
        auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
        // The second decision tells whether AS was written. "a AS b" records 1 then 1, "a b"
        // records 1 then 0, and a bare "a" records a single 0.
        if (R.Decision() == 1) {
            R.Skip();
            alias->AsWritten = true;
        }
        Alias(*alias);
        Item.Alias.reset(std::move(alias));
    }
    R.Leave(G.SelectItem);
}

void INFORMIXTreeBuilder::Alias(TSQLAliasExpression &Alias)
{
    R.Enter(G.Alias);
    // Decision 0 is an identifier; the other alternative is a string literal, which a select
    // item's alias may also be.
    if (R.Decision() == 0)
        Alias.Name.reset(Identifier());
    else
        Alias.Name.reset(StringLiteral());
    R.Leave(G.Alias);
}

std::unique_ptr<TSQLGroupByList> INFORMIXTreeBuilder::GroupByClause()
{
    auto list = std::make_unique<TSQLGroupByList>(C);
    // Passes GROUP and BY. The caller has already consumed the decision that the clause exists,
    // and the clause has no level to enter.
    R.Skip(2);
    CommaList(R, *list, [this] { return Expression(); });
    return list;
}

std::unique_ptr<TSQLOrderByClause> INFORMIXTreeBuilder::OrderByClause()
{
    auto clause = std::make_unique<TSQLOrderByClause>(C);
    R.Skip(2);
    CommaList(R, *clause, [this] { return OrderByItem(); });
    return clause;
}

std::unique_ptr<TSQLOrderByItem> INFORMIXTreeBuilder::OrderByItem()
{
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    // The first decision says whether a direction word stands there, the second which one: 0 for
    // ASC, 1 for DESC. The second comes before its token, so it is read ahead of the Skip.
    if (R.Decision() == 1) {
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    return item;
}

// Builds the clause as a flat token list with keywords in fixed spelling, so the case used in the
// source text is not kept.
std::unique_ptr<TastTokenList> INFORMIXTreeBuilder::ForClause()
{
    R.Enter(G.ForClause);
    R.Skip();
    auto clause = std::make_unique<TastTokenList>(C);
    clause->AddKeyword(QStringLiteral("For"));
    if (R.Decision() == 0) {
        R.Skip(2);
        clause->AddKeyword(QStringLiteral("Read"), true, kClauseSpace);
        clause->AddKeyword(QStringLiteral("Only"), true, kClauseSpace);
    } else {
        R.Skip(2);
        clause->AddKeyword(QStringLiteral("Update"), true, kClauseSpace);
        clause->AddKeyword(QStringLiteral("Of"), true, kClauseSpace);
        clause->AddNode(Identifier(), true, kClauseSpace);
        // Each further column is announced by a 1. FOR UPDATE OF a, b records 1 after a and 0
        // after b.
        while (R.Decision() == 1) {
            R.Skip();
            clause->AddSymbol(QStringLiteral(","));
            clause->AddNode(Identifier(), true, kClauseSpace);
        }
    }
    R.Leave(G.ForClause);
    return clause;
}

std::unique_ptr<TastTokenIdentifier> INFORMIXTreeBuilder::Identifier()
{
    // A plain name, the commonest, is read in one check of its four events; the other forms out of line,
    // so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeLoneToken(G.Identifier, 0))
        return PlainIdentifier(FSQLContext, token->Text);
    return QuotedOrKeywordIdentifier(R, G.Identifier, FSQLContext, C, "\"\"");
}

std::unique_ptr<TSQLDatabaseObject> INFORMIXTreeBuilder::ObjectName()
{
    R.Enter(G.ObjectName);
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    // The qualifier brackets nest outside in; the parts they hold stand left to right in the text.
    int parts = 0;
    // The bound is tested before the decision on purpose: after three qualifiers the grammar has
    // no further decision, and asking for one would take an event of the first part. For a.b.c the
    // decisions are 1, 1, 0, giving two parts.
    while (parts < 3 && R.Decision() == 1)
        ++parts;
    // Inserting at the front stores the name from the last part to the first: a.b.c becomes c, b,
    // a. An empty part still gets an entry, so db..t keeps three positions and db is not mistaken
    // for the middle part.
    for (int i = 0; i < parts; ++i) {
        R.Enter(G.ObjectNamePart);
        if (R.Decision() == 0)
            name->Insert(0, Identifier());
        else
            name->InsertIdentifier(0, QString());
        R.Leave(G.ObjectNamePart);
        R.Skip();
    }
    name->Insert(0, Identifier());
    R.Leave(G.ObjectName);
    return name;
}

std::unique_ptr<TSQLQualifiedName> INFORMIXTreeBuilder::DottedName()
{
    R.Enter(G.DottedName);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    // Unlike ObjectName, this has a decision before each qualifier, with no limit on their number
    // and no empty parts. The stored order is again last part first.
    while (R.Decision() == 1) {
        name->Insert(0, Identifier());
        R.Skip();
    }
    name->Insert(0, Identifier());
    R.Leave(G.DottedName);
    return name;
}

std::unique_ptr<TSQLFromClause> INFORMIXTreeBuilder::FromClause()
{
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    // A FROM without sources is accepted and gives an empty clause. The list is read directly in
    // the current level, so FromListBody is called here and not FromList, which would enter a
    // level that was not recorded.
    if (R.Decision() == 1)
        FromListBody(*from);
    return from;
}

void INFORMIXTreeBuilder::FromList(TSQLFromGroup &Group)
{
    R.Enter(G.FromList);
    FromListBody(Group);
    R.Leave(G.FromList);
}

void INFORMIXTreeBuilder::FromListBody(TSQLFromGroup &Group)
{
    // The first source is always there; each later one arrives through JoinPart, whether it is
    // joined by a comma or by a JOIN.
    Group.Add(FromSource());
    while (R.Decision() == 1)
        Group.Add(JoinPart());
}

// Most sources are a table of one plain name, with or without a plain alias: the way to the name's token,
// from there to the source's end or to the alias's token, and from there to the end are each one run.
// Any other source reads as before from where the runs stop.
std::unique_ptr<TSQLFromSource> INFORMIXTreeBuilder::FromSource()
{
    if (!R.TakeWords(W.TableName)) [[unlikely]]
        return FromSourceRead();
    auto object = std::make_unique<TSQLFromObject>(C);
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    name->Insert(0, PlainIdentifier(FSQLContext, R.Token()->Text));
    object->ObjectName.reset(std::move(name));
    if (R.TakeWords(W.TableEnd)) [[likely]]
        return object;
    // This path does not set AsWritten, so its run must stand for an alias without AS. An alias
    // written with AS has to go through FromAlias below, or the word would be lost.
    if (R.TakeWords(W.TableAlias)) [[likely]] {
        auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
        alias->Name.reset(PlainIdentifier(FSQLContext, R.Token()->Text));
        object->Alias.reset(std::move(alias));
        // If the closing run does not match, the levels are still open and are left one by one,
        // innermost first.
        if (!R.TakeWords(W.TableAliasEnd)) [[unlikely]] {
            R.Leave(G.Identifier);
            R.Leave(G.FromAlias);
            R.Leave(G.FromSource);
        }
        return object;
    }
    // Neither run matched after the name, so its two levels are closed by hand before the alias
    // decision, which belongs to the source's level.
    R.Leave(G.Identifier);
    R.Leave(G.ObjectName);
    if (R.Decision() == 1)
        object->Alias.reset(FromAlias());
    R.Leave(G.FromSource);
    return object;
}

std::unique_ptr<TSQLFromSource> INFORMIXTreeBuilder::FromSourceRead()
{
    R.Enter(G.FromSource);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0: {
        // A bracketed source list takes no alias.
        R.Skip();
        auto group = std::make_unique<TSQLFromGroup>(C);
        FromList(*group);
        R.Skip();
        // Returns from inside the switch because this alternative has no alias decision; the
        // shared one after the switch would consume an event belonging to whatever follows.
        R.Leave(G.FromSource);
        return group;
    }
    case 1: {
        auto function = std::make_unique<TSQLFromFunction>(C);
        function->Name.reset(ObjectName());
        // The two Skips pass the brackets around the arguments, which are read as a rule of their
        // own.
        R.Skip();
        function->Arguments.reset(ExpressionList());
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
    if (R.Decision() == 1)
        source->Alias.reset(FromAlias());
    R.Leave(G.FromSource);
    return source;
}

std::unique_ptr<TSQLFromSource> INFORMIXTreeBuilder::JoinPart()
{
    R.Enter(G.JoinPart);
    // JoinPart is handed in as a callback because joins can nest before an ON. In "a JOIN b JOIN c
    // ON x ON y" the inner join takes x and the outer one takes y.
    std::unique_ptr<TSQLFromSource> source = JoinPartSource(
        R, C, [this] { return FromSource(); }, [this] { return JoinPart(); },
        [this] { return SearchCondition(); });
    R.Leave(G.JoinPart);
    return source;
}

std::unique_ptr<TSQLAliasObjectAlias> INFORMIXTreeBuilder::FromAlias()
{
    R.Enter(G.FromAlias);
    auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
    if (R.Decision() == 1) {
        R.Skip();
        alias->AsWritten = true;
    }
    // Only an identifier can stand here; the string form accepted for select item aliases is not
    // part of this rule.
    alias->Name.reset(Identifier());
    R.Leave(G.FromAlias);
    return alias;
}
