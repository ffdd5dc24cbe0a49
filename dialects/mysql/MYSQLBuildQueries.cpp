// Tree building for the statement structure, the query specification and the FROM sources.
#include "dialects/generic/GenericRunReaders.h"
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/mysql/MYSQLGrammar.h"
#include "dialects/mysql/MYSQLNodes.h"
#include "dialects/mysql/MYSQLTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqToken.h"

namespace {

// The block's MySQL extender, made only for a block that holds one of its clauses. Present when the
// context's provider is the MySQL one; another provider has no place for the MySQL clauses, which are
// then read and dropped.
TMYSQLSubQuerySelectExpressionExtender *BlockExtender(TSQLSubQuerySelectExpression &Block)
{
    // The cast gives null when the block's extender is not the MySQL one, so callers read their
    // clause from the replay first and test this pointer only before storing it.
    return NodeCast<TMYSQLSubQuerySelectExpressionExtender>(Block.Extender());
}

} // namespace

MYSQLTreeBuilder::MYSQLTreeBuilder(TvqReplay &Replay)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), G(MySQLGrammar()), W(OperandRuns())
{
}

// Carries an ORDER BY and LIMIT found after a bracketed term from TermOrderByAndLimit up through
// QueryExpression to SelectStatement. When At is set, Limit is set too, since the grammar has no
// such tail without a LIMIT; OrderBy may still be null.
struct MYSQLTreeBuilder::TTermRows
{
    std::unique_ptr<TSQLOrderByClause> OrderBy;
    std::unique_ptr<TastNode> Limit;
    // The first token of the two; null while none was read.
    TvqToken *At = nullptr;
};

// --- Statement structure ---

std::unique_ptr<TSQLSelectStatement> MYSQLTreeBuilder::SelectStatement()
{
    // The replay hands back the choices of the recognised parse in grammar order: an optional part
    // or a loop gives 1 when taken, an alternative gives its index. Each Decision, Skip and Token
    // here must therefore match the rule's definition in MYSQLGrammar.cpp one for one. A change to
    // either side needs the same change in the other, or later reads are out of step.
    R.Enter(G.SelectStatement);
    std::unique_ptr<TSQLSelectStatement> statement = std::make_unique<TSQLSelectStatement>(C);
    TTermRows rows;
    QueryExpression(*statement, &rows);
    if (rows.At) {
        // LIMIT after a bracketed last term: the statement's, written after its ORDER BY.
        auto limited = std::make_unique<TMYSQLSelectStatement>(C);
        // Taking the front member each time keeps the UNION members in their written order, and
        // the emptied statement is then replaced by the limited one.
        while (statement->GetCount() > 0)
            limited->Add(statement->ExtractAt(0));
        // This may hand over null: "(SELECT 1) LIMIT 2" has a LIMIT but no ORDER BY.
        limited->OrderBy.reset(std::move(rows.OrderBy));
        limited->LimitClause.reset(std::move(rows.Limit));
        statement = std::move(limited);
    }
    // A trailing ORDER BY with no LIMIT or other block-only clause after it lands here, not in the
    // block: "SELECT a FROM t ORDER BY a" sorts the statement, while "SELECT a FROM t ORDER BY a
    // LIMIT 3" sorts the block.
    if (R.Decision() == 1) {
        TvqToken *order = nullptr;
        std::unique_ptr<TSQLOrderByClause> orderBy = OrderByClause(&order);
        // After a block's own ORDER BY, LIMIT, PROCEDURE or locking clause, or the statement's LIMIT, the
        // statement is not sorted again: the server refuses it, and read as two sorts the text has no one
        // meaning.
        if (EndsWithRowClauses(*statement) || rows.At)
            throw EvqSQLError::CreateUnexpectedToken(order);
        statement->OrderBy.reset(std::move(orderBy));
    }
    // The optional closing semicolon leaves no trace in the tree.
    if (R.Decision() == 1)
        R.Skip();
    R.Leave(G.SelectStatement);
    return statement;
}

// Tells whether the last member, when it is a plain block, already ends in clauses that rule out a
// further ORDER BY. For "SELECT a FROM t LIMIT 1 ORDER BY a" the block holds the LIMIT, so
// SelectStatement refuses the text at its ORDER token.
bool MYSQLTreeBuilder::EndsWithRowClauses(const TSQLSubQueryExpressions &Statement)
{
    // A bracketed last member keeps its clauses inside its brackets.
    const auto *block =
        Statement.GetCount() > 0
            ? NodeCast<TSQLSubQuerySelectExpression>(Statement.GetItem(Statement.GetCount() - 1))
            : nullptr;
    // Null covers both a statement with no members and a last member that is a bracketed group.
    if (!block)
        return false;
    if (block->OrderBy)
        return true;
    // LockMode 0 means that no locking clause was read; QuerySpecification stores 1 or 2.
    const auto *extender = NodeCast<TMYSQLSubQuerySelectExpressionExtender>(block->Extender());
    return extender && (extender->LimitClause || extender->ProcedureClause || extender->LockMode != 0);
}

// Gives QueryExpression no place for a statement's own ORDER BY and LIMIT, so a LIMIT after a
// bracketed term inside a sub-query is refused in TermOrderByAndLimit.
std::unique_ptr<TSQLSubSelectStatement> MYSQLTreeBuilder::SubSelectStatement()
{
    R.Enter(G.SubSelectStatement);
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    QueryExpression(*statement);
    R.Leave(G.SubSelectStatement);
    return statement;
}

// Builds a flat list of members. The first is added without a union operator; each later one
// carries the UNION that joins it to the member before it. In "A UNION ALL B UNION C", B gets All
// true and C gets All false.
void MYSQLTreeBuilder::QueryExpression(TSQLSubQueryExpressions &Group, TTermRows *Statement)
{
    R.Enter(G.QueryExpression);
    Group.Add(QueryTerm(Statement));
    while (R.Decision() == 1) {
        // An ORDER BY and LIMIT after a bracketed term belong to a statement that ends there.
        if (Statement && Statement->At)
            throw EvqSQLError::CreateUnexpectedToken(Statement->At);
        // The UNION keyword keeps its text as written.
        const QString op = R.TokenText();
        bool all = false;
        // This second decision belongs to the optional ALL, and comes after the UNION token has
        // been read above.
        if (R.Decision() == 1) {
            R.Skip();
            all = true;
        }
        std::unique_ptr<TSQLSubQueryExpression> member = QueryTerm(Statement);
        member->UnionOperator = op;
        member->All = all;
        Group.Add(std::move(member));
    }
    R.Leave(G.QueryExpression);
}

// Order, when given, receives the ORDER token, so that a caller can point an error at a clause it
// has already read in full.
std::unique_ptr<TSQLOrderByClause> MYSQLTreeBuilder::OrderByClause(TvqToken **Order)
{
    R.Enter(G.OrderByClause);
    auto clause = std::make_unique<TSQLOrderByClause>(C);
    TvqToken *order = R.Token();
    if (Order)
        *Order = order;
    // Token above consumed ORDER; this passes BY.
    R.Skip();
    clause->Add(OrderByItem());
    while (R.Decision() == 1) {
        R.Skip();
        clause->Add(OrderByItem());
    }
    R.Leave(G.OrderByClause);
    return clause;
}

std::unique_ptr<TSQLOrderByItem> MYSQLTreeBuilder::OrderByItem()
{
    R.Enter(G.OrderByItem);
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    // Two decisions are nested here: whether a direction was written, then which one. ASC is 0 and
    // DESC is 1, so only DESC sets Descending to true.
    if (R.Decision() == 1) {
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    R.Leave(G.OrderByItem);
    return item;
}

// Reads either a plain block or a bracketed union. QueryTermBody calls the matching callback, and
// the second one notes that brackets were read, because only that alternative has the optional
// ORDER BY and LIMIT tail.
std::unique_ptr<TSQLSubQueryExpression> MYSQLTreeBuilder::QueryTerm(TTermRows *Statement)
{
    R.Enter(G.QueryTerm);
    bool bracketed = false;
    std::unique_ptr<TSQLSubQueryExpression> member = QueryTermBody(
        R, C, [this] { return QuerySpecification(); },
        [this, &bracketed](TSQLSubQueryExpressions &Group) {
            // The inner union is read without the statement's rows, so "((SELECT 1) LIMIT 1)" is
            // refused although "(SELECT 1) LIMIT 1" is accepted.
            QueryExpression(Group);
            bracketed = true;
        });
    // The tail's decision exists only after a bracketed term. Asking for it after a plain block
    // would consume a decision that belongs to the enclosing rule.
    if (bracketed) [[unlikely]]
        TermOrderByAndLimit(Statement);
    R.Leave(G.QueryTerm);
    return member;
}

// Reads the tail of a bracketed term: one decision for the whole tail, one for its ORDER BY, then
// a LIMIT that needs no decision because the tail cannot stand without it.
void MYSQLTreeBuilder::TermOrderByAndLimit(TTermRows *Statement)
{
    if (R.Decision() == 0)
        return;
    TTermRows rows;
    TvqToken *order = nullptr;
    if (R.Decision() == 1)
        rows.OrderBy = OrderByClause(&order);
    TvqToken *limit = nullptr;
    rows.Limit = LimitClause(&limit);
    // The earlier of the two tokens is kept, so an error points at the place where the tail
    // begins.
    rows.At = order ? order : limit;
    // Only the statement's own union has them (a sub-query's LIMIT is not read here).
    if (!Statement)
        throw EvqSQLError::CreateUnexpectedToken(rows.At);
    *Statement = std::move(rows);
}

// Returns a different node type for each written form, so the form survives in the tree. Limit,
// when given, receives the LIMIT keyword for error reporting.
std::unique_ptr<TastNode> MYSQLTreeBuilder::LimitClause(TvqToken **Limit)
{
    R.Enter(G.LimitClause);
    // Every form begins with its LIMIT keyword after its decision.
    const auto keyword = [this, Limit]() {
        TvqToken *token = R.Token();
        if (Limit)
            *Limit = token;
    };
    // The whole unsigned 64-bit range; a larger number is refused at its token.
    auto number = [this]() {
        TvqToken *token = R.Token();
        bool ok = false;
        // The conversion reports overflow through ok: 18446744073709551615 is accepted and
        // 18446744073709551616 is refused.
        const std::uint64_t value = token->Text.toULongLong(&ok);
        if (!ok)
            throw EvqSQLError::CreateFromToken(
                GetQBLocalizer()->Translate(QStringLiteral("vqQBBadLimitNumber"),
                                            QStringLiteral("The number is too large for LIMIT.")),
                token);
        return value;
    };
    std::unique_ptr<TastNode> result;
    switch (R.Decision()) {
    // Count comes first with OFFSET: "LIMIT 10 OFFSET 5" gives Count 10 and Offset 5.
    case 0: {
        auto limit = std::make_unique<TSQLLimitOffset>(C);
        keyword();
        limit->Count = number();
        R.Skip();
        limit->Offset = number();
        result = std::move(limit);
        break;
    }
    // The comma form has the reverse order: "LIMIT 5, 10" gives Offset 5 and Count 10, the same
    // rows as "LIMIT 10 OFFSET 5".
    case 1: {
        auto limit = std::make_unique<TSQLOffsetLimit>(C);
        keyword();
        limit->Offset = number();
        R.Skip();
        limit->Count = number();
        result = std::move(limit);
        break;
    }
    default: {
        auto limit = std::make_unique<TSQLLimit>(C);
        keyword();
        limit->Count = number();
        result = std::move(limit);
        break;
    }
    }
    R.Leave(G.LimitClause);
    return result;
}

// --- Query specification ---

std::unique_ptr<TSQLSubQuerySelectExpression> MYSQLTreeBuilder::QuerySpecification()
{
    // Each optional clause below has its own decision, read in the grammar's order even when the
    // clause is absent. A clause that is not there leaves its field unset.
    R.Enter(G.QuerySpecification);
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    SelectClause(*block);
    if (R.Decision() == 1)
        block->From.reset(FromClause());
    if (R.Decision() == 1) {
        R.Skip();
        block->Where.reset(Expression());
    }
    if (R.Decision() == 1)
        block->GroupBy.reset(GroupByList());
    if (R.Decision() == 1) {
        R.Skip();
        block->Having.reset(Expression());
    }
    if (R.Decision() == 1)
        block->OrderBy.reset(OrderByClause());
    if (R.Decision() == 1) {
        // The clause is read before the extender is looked up. With another provider the node is
        // dropped, but its tokens and decisions must still be consumed for the clauses after it to
        // read correctly.
        std::unique_ptr<TastNode> limit = LimitClause();
        if (auto *extender = BlockExtender(*block))
            extender->LimitClause.reset(std::move(limit));
    }
    if (R.Decision() == 1) {
        R.Enter(G.ProcedureClause);
        R.Skip();
        std::unique_ptr<TSQLExpressionItem> call = FunctionOrAggregateCall();
        if (auto *extender = BlockExtender(*block))
            extender->ProcedureClause.reset(std::move(call));
        R.Leave(G.ProcedureClause);
    }
    if (R.Decision() == 1) {
        R.Enter(G.LockingClause);
        // The decision is shifted by one to keep 0 for no lock: FOR UPDATE becomes 1 and LOCK IN
        // SHARE MODE becomes 2.
        const int mode = R.Decision() == 0 ? 1 : 2;
        // Passes the whole clause, which is two words for FOR UPDATE and four for LOCK IN SHARE
        // MODE.
        R.Skip(mode == 1 ? 2 : 4);
        if (auto *extender = BlockExtender(*block))
            extender->LockMode = static_cast<std::uint8_t>(mode);
        R.Leave(G.LockingClause);
    }
    R.Leave(G.QuerySpecification);
    return block;
}

// Reads a keyword, BY and a string, as in "TERMINATED BY ','". The caller has already taken the
// decision that the part is present, and has passed OPTIONALLY where that was written.
std::unique_ptr<TastTokenString> MYSQLTreeBuilder::ByString()
{
    R.Skip(2);
    return StringToken();
}

[[gnu::always_inline]] inline void MYSQLTreeBuilder::SelectClause(TSQLSubQuerySelectExpression &Block)
{
    R.Enter(G.SelectClause);
    R.Skip();
    switch (R.Decision()) {
    case 0:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(C));
        break;
    case 1:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
        break;
    case 2:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinctRow>(C));
        break;
    // The fourth alternative is an empty one: nothing was written, so there is no token to skip
    // and SelectMode stays unset.
    default:
        break;
    }
    while (R.Decision() == 1) {
        // The index in the grammar's option list is used directly as the enum value, so
        // TMySQLSelectOption must keep the same order: HIGH_PRIORITY is 0, SQL_CACHE is 5 and
        // SQL_CALC_FOUND_ROWS is 7.
        const int option = R.Decision();
        R.Skip();
        if (auto *extender = BlockExtender(Block))
            extender->SetOption(static_cast<TMySQLSelectOption>(option), true);
    }
    Block.SelectItems.reset(SelectItems());
    // This decision can be 1 only where the context's provider does not deny an INTO clause, since
    // the grammar guards the option with IntoAllowed.
    if (R.Decision() == 1) {
        R.Skip();
        std::unique_ptr<TMYSQLSelectIntoFile> into;
        if (R.Decision() == 0) {
            auto outfile = std::make_unique<TMYSQLSelectIntoOutfile>(C);
            R.Skip();
            outfile->FileName.reset(StringToken());
            // FIELDS and LINES each open a group of optional parts in a fixed order. The grammar
            // lets the group's word stand without any part, and its strings then stay unset.
            if (R.Decision() == 1) {
                R.Skip();
                if (R.Decision() == 1)
                    outfile->FieldsTerminatedBy.reset(ByString());
                // The outer decision is for the ENCLOSED BY part as a whole, the inner one for the
                // OPTIONALLY in front of it.
                if (R.Decision() == 1) {
                    if (R.Decision() == 1) {
                        R.Skip();
                        outfile->FieldsEnclosedOptionally = true;
                    }
                    outfile->FieldsEnclosedBy.reset(ByString());
                }
                if (R.Decision() == 1)
                    outfile->FieldsEscapedBy.reset(ByString());
            }
            if (R.Decision() == 1) {
                R.Skip();
                if (R.Decision() == 1)
                    outfile->LinesStartingBy.reset(ByString());
                if (R.Decision() == 1)
                    outfile->LinesTerminatedBy.reset(ByString());
            }
            into = std::move(outfile);
        } else {
            auto dumpfile = std::make_unique<TMYSQLSelectIntoDumpFile>(C);
            R.Skip();
            dumpfile->FileName.reset(StringToken());
            into = std::move(dumpfile);
        }
        if (auto *extender = BlockExtender(Block))
            extender->IntoClause.reset(std::move(into));
    }
    R.Leave(G.SelectClause);
}

// The list may be empty, since the grammar makes the items optional; the caller then gets an empty
// node, not null.
[[gnu::always_inline]] inline std::unique_ptr<TSQLSelectItems> MYSQLTreeBuilder::SelectItems()
{
    R.Enter(G.SelectItems);
    auto items = std::make_unique<TSQLSelectItems>(C);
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

std::unique_ptr<TastNode> MYSQLTreeBuilder::SelectItem()
{
    R.Enter(G.SelectItem);
    std::unique_ptr<TastNode> result;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        result = std::make_unique<TSQLSelectItemAllColumns>(C);
        break;
    case 1: {
        auto item = std::make_unique<TSQLSelectItemAllTableColumns>(C);
        item->ObjectName.reset(ObjectName());
        // One skip is enough for ".*", which is a single token of its own.
        R.Skip();
        result = std::move(item);
        break;
    }
    default: {
        auto item = std::make_unique<TSQLSelectItemExpression>(C);
        item->Expression.reset(Expression());
        // Up to three decisions describe an alias: whether there is one, whether AS was written,
        // and whether the name is an identifier or a string. The last belongs to SelectItemAlias,
        // so it is read only after entering that rule.
        if (R.Decision() == 1) {
            auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
            if (R.Decision() == 1) {
                R.Skip();
                alias->AsWritten = true;
            }
            R.Enter(G.SelectItemAlias);
            if (R.Decision() == 0)
                alias->Name.reset(Identifier());
            else
                alias->Name.reset(StringToken());
            R.Leave(G.SelectItemAlias);
            item->Alias.reset(std::move(alias));
        }
        result = std::move(item);
        break;
    }
    }
    R.Leave(G.SelectItem);
    return result;
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLFromClause> MYSQLTreeBuilder::FromClause()
{
    R.Enter(G.FromClause);
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    // FROM may stand with no source after it; the clause is then built with an empty group.
    if (R.Decision() == 1)
        FromGroup(*from);
    R.Leave(G.FromClause);
    return from;
}

std::unique_ptr<TSQLGroupByList> MYSQLTreeBuilder::GroupByList()
{
    R.Enter(G.GroupByList);
    auto list = std::make_unique<TSQLGroupByList>(C);
    R.Skip(2);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    if (R.Decision() == 1) {
        R.Skip(2);
        // WITH ROLLUP is stored on the list's own extender, not the block's, and is dropped when
        // that extender is not the MySQL one.
        if (auto *extender = NodeCast<TMYSQLGroupByListExtender>(list->Extender()))
            extender->WithRollup = true;
    }
    R.Leave(G.GroupByList);
    return list;
}

// --- FROM sources ---

[[gnu::always_inline]] inline void MYSQLTreeBuilder::FromGroup(TSQLFromGroup &Group)
{
    R.Enter(G.FromGroup);
    // Sources form a flat list read from left to right: the first stands alone, and each later one
    // carries the join that ties it to what precedes it.
    Group.Add(FromSource());
    while (R.Decision() == 1)
        Group.Add(JoinedSource());
    R.Leave(G.FromGroup);
}

std::unique_ptr<TSQLFromSource> MYSQLTreeBuilder::FromSource()
{
    // Most sources are a table of one plain name: the way down to its token and back up are runs.
    if (R.TakeWords(W.TableDown)) [[likely]]
        return TRunReaders::PlainTable<&MYSQLGrammar::ObjectName>(*this);
    // Reached when the quick run did not apply, so the rule is walked from its start: brackets, a
    // table function, or an object that the run does not cover.
    R.Enter(G.FromSource);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        if (R.Decision() == 0) {
            // A parenthesised group takes no alias.
            auto group = std::make_unique<TSQLFromGroup>(C);
            // This branch returns early because the grammar has no alias option after a bracketed
            // group. Falling through would take the alias decision below from whatever follows.
            FromGroup(*group);
            R.Skip();
            R.Leave(G.FromSource);
            return group;
        } else {
            auto query = std::make_unique<TSQLFromQuery>(C);
            query->Statement.reset(SubSelectStatement());
            R.Skip();
            source = std::move(query);
        }
        break;
    case 1: {
        auto function = std::make_unique<TSQLFromFunction>(C);
        function->Name.reset(ObjectName());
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
    // The derived table, the table function and the plain object each end in the same optional
    // alias, so one read serves the three.
    if (R.Decision() == 1)
        source->Alias.reset(ObjectAlias());
    R.Leave(G.FromSource);
    return source;
}

// Reads one join and its right-hand source, and stores the kind and condition on that source. A
// comma leaves JoinKind unset, a join without ON becomes a cross join, and a join with ON keeps
// its kind and its condition.
std::unique_ptr<TSQLFromSource> MYSQLTreeBuilder::JoinedSource()
{
    R.Enter(G.JoinedSource);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        source = FromSource();
        break;
    case 1:
        if (R.Decision() == 1) {
            // The choice between CROSS and INNER is consumed but not kept: with no ON, "a INNER
            // JOIN b", "a CROSS JOIN b" and "a JOIN b" give the same cross join.
            R.Decision();
            R.Skip();
        }
        R.Skip();
        source = FromSource();
        source->JoinKind.reset(std::make_unique<TSQLJoinKindCross>(C));
        break;
    default: {
        std::unique_ptr<TSQLJoinKind> kind;
        // Index 0 means that a word stands before JOIN, and the next decision separates INNER from
        // the outer kinds; index 1 means JOIN alone.
        if (R.Decision() == 0) {
            if (R.Decision() == 0) {
                R.Skip();
                kind = std::make_unique<TSQLJoinKindInner>(C);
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
                // Passes LEFT, RIGHT or FULL, which the switch above told apart by decision only.
                R.Skip();
                if (R.Decision() == 1) {
                    R.Skip();
                    outer->OuterWritten = true;
                }
                kind = std::move(outer);
            }
        } else {
            auto inner = std::make_unique<TSQLJoinKindInner>(C);
            // JOIN alone with an ON is an inner join too; the flag records that the word INNER was
            // not in the text.
            inner->InnerWritten = false;
            kind = std::move(inner);
        }
        R.Skip();
        source = FromSource();
        if (R.Decision() == 1) {
            // Joins nested before this join's own ON: the source and its joins form a group.
            auto group = std::make_unique<TSQLFromGroup>(C);
            group->Add(std::move(source));
            // The decision just read already covers the first nested join, so it is built before
            // the loop asks for more. In "a JOIN b JOIN c ON x ON y", the group holds b and c
            // joined on x, and y then joins that group to a.
            group->Add(JoinedSource());
            while (R.Decision() == 1)
                group->Add(JoinedSource());
            source = std::move(group);
        }
        // Set only after any grouping, so that this join's kind and condition land on the whole
        // group and not on its first source.
        source->JoinKind.reset(std::move(kind));
        R.Skip();
        source->JoinCondition.reset(Expression());
        break;
    }
    }
    R.Leave(G.JoinedSource);
    return source;
}

std::unique_ptr<TSQLAliasObjectAlias> MYSQLTreeBuilder::ObjectAlias()
{
    R.Enter(G.ObjectAlias);
    auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
    if (R.Decision() == 1) {
        R.Skip();
        // Keeps whether AS was written, since "t AS x" and "t x" otherwise give the same alias.
        alias->AsWritten = true;
    }
    alias->Name.reset(Identifier());
    R.Leave(G.ObjectAlias);
    return alias;
}
