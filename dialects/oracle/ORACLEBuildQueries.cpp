// Tree building for the query structure: statements, WITH with SEARCH and CYCLE, set operators, the query
// block, ORDER BY, FOR UPDATE, the restriction, column references, the hierarchical clause, FROM with its
// joins and Oracle source clauses, select items and names.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/oracle/ORACLEGrammar.h"
#include "dialects/oracle/ORACLENodes.h"
#include "dialects/oracle/ORACLETreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqToken.h"

#include <limits>

namespace {

// Space kind of the token lists the grammar builds.
constexpr int kListSpace = 2;

} // namespace

// Every build method replays one rule of ORACLEGrammar.cpp: Decision() yields the next recorded
// choice and Skip() passes tokens whose kind is already settled. An optional part records 1 when
// present, a loop records 1 before each further round and 0 at its end, and a choice records the
// index of its alternative. Each method must take exactly the decisions and tokens its rule
// records, in that order; one too many or too few makes everything read after it wrong.
ORACLETreeBuilder::ORACLETreeBuilder(TvqReplay &Replay)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), G(OracleGrammar()), W(OperandRuns())
{
}

// Oracle-only clauses hang on a node's extender rather than on the node itself. When the node has
// no extender of the wanted type, this throws an error that names the clause. Callers build the
// clause into a local first and ask for the extender afterwards, so an error inside the clause,
// such as a wait time out of range, is raised before this one.
template <class Extender> Extender &ORACLETreeBuilder::ExtenderOf(TastNode &Node, const char *Clause)
{
    auto *extender = NodeCast<Extender>(Node.Extender());
    if (!extender)
        throw EvqSQLError::CreateFromText(
            QStringLiteral("%1 needs the Oracle syntax provider").arg(QLatin1String(Clause)),
            QLatin1String(Clause));
    return *extender;
}

// Reads the parts in the fixed order of select_statement. Each optional part has its own decision,
// which is recorded even when the part is absent, so none of these tests may be dropped or moved.
std::unique_ptr<TSQLSelectStatement> ORACLETreeBuilder::SelectStatement()
{
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    if (R.Decision() == 1)
        statement->With.reset(WithClause());
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    if (R.Decision() == 1) {
        std::unique_ptr<ToraSQLForUpdateClause> clause = ForUpdateClause();
        ExtenderOf<ToraSQLSelectStatementExtender>(*statement, "FOR")
            .ForUpdateClause.reset(std::move(clause));
    }
    if (R.Decision() == 1) {
        std::unique_ptr<ToraSQLSubQueryRestrictionClause> clause = SubqueryRestriction();
        ExtenderOf<ToraSQLSelectStatementExtender>(*statement, "WITH")
            .RestrictionClause.reset(std::move(clause));
    }
    // The inner decision tells ";" from "/". The tree does not keep which it was, but the decision
    // still has to be taken from the replay.
    if (R.Decision() == 1) {
        R.Decision();
        R.Skip();
    }
    return statement;
}

// Reads the same opening parts as SelectStatement but no FOR UPDATE, restriction or terminator, as
// the subquery rule has none. Surrounding brackets, and a restriction before the closing one, are
// left to the caller.
std::unique_ptr<TSQLSubSelectStatement> ORACLETreeBuilder::Subquery()
{
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    if (R.Decision() == 1)
        statement->With.reset(WithClause());
    QueryExpression(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    return statement;
}

// Builds one flat list of terms in which each operator is stored on the term to its right. A UNION
// ALL B MINUS C becomes A with no operator set, B with Union and All, and C with Minus. Operator
// and ALL are read before their term exists, so they wait in locals until QueryTerm returns.
void ORACLETreeBuilder::QueryExpression(TSQLSubQueryExpressions &Group)
{
    Group.Add(QueryTerm());
    while (R.Decision() == 1) {
        // Indexed by the decision, so the order must match the alternatives of query_expression: 0
        // UNION, 1 INTERSECT, 2 MINUS.
        static const char *const operators[] = {"Union", "Intersect", "Minus"};
        const int d = R.Decision();
        R.Skip();
        bool all = false;
        // Only UNION records a decision for ALL. The test of d must come first: after INTERSECT or
        // MINUS the second call would take the first decision of the next term.
        if (d == 0 && R.Decision() == 1) {
            R.Skip();
            all = true;
        }
        std::unique_ptr<TSQLSubQueryExpression> term = QueryTerm();
        term->UnionOperator = StaticText(operators[d]);
        term->All = all;
        Group.Add(std::move(term));
    }
}

// Hands over a reader for each alternative of query_term: a plain block, or a bracketed
// expression. The second goes back into QueryExpression, so nested brackets recurse through here.
std::unique_ptr<TSQLSubQueryExpression> ORACLETreeBuilder::QueryTerm()
{
    std::unique_ptr<TSQLSubQueryExpression> term = QueryTermBody(
        R, C, [this] { return QueryBlock(); },
        [this](TSQLSubQueryExpressions &Group) { QueryExpression(Group); });
    return term;
}

// Follows the clause order of query_block, where the hierarchical clause stands between WHERE and
// GROUP BY and MODEL comes last. Clauses not written leave their members unset.
std::unique_ptr<TSQLSubQuerySelectExpression> ORACLETreeBuilder::QueryBlock()
{
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    SelectClause(*block);
    if (R.Decision() == 1)
        block->From.reset(FromClause());
    if (R.Decision() == 1) {
        R.Skip();
        block->Where.reset(Condition());
    }
    if (R.Decision() == 1) {
        std::unique_ptr<ToraSQLHierarchicalQueryClause> clause = HierarchicalQueryClause();
        ExtenderOf<ToraSQLSubQueryExtender>(*block, "CONNECT").HierarchicalClause.reset(std::move(clause));
    }
    if (R.Decision() == 1)
        block->GroupBy.reset(GroupByClause());
    if (R.Decision() == 1) {
        R.Skip();
        block->Having.reset(Condition());
    }
    if (R.Decision() == 1) {
        std::unique_ptr<ToraSQLModelClause> clause = ModelClause();
        ExtenderOf<ToraSQLSubQueryExtender>(*block, "MODEL").ModelClause.reset(std::move(clause));
    }
    return block;
}

void ORACLETreeBuilder::SelectClause(TSQLSubQuerySelectExpression &Block)
{
    R.Skip();
    // The decision counts the quantifiers from 1: SELECT UNIQUE a gives 3, and plain SELECT a
    // gives 0. Each word is skipped in its own case because decision 0 has no token to pass.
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

std::unique_ptr<TSQLSelectItems> ORACLETreeBuilder::SelectList()
{
    auto items = std::make_unique<TSQLSelectItems>(C);
    // The grammar lets the list be empty, so SELECT FROM t yields an item list with nothing in it
    // rather than a null one.
    if (R.Decision() == 1) {
        items->Add(SelectItem());
        while (R.Decision() == 1) {
            R.Skip();
            items->Add(SelectItem());
        }
    }
    return items;
}

std::unique_ptr<TSQLFromClause> ORACLETreeBuilder::FromClause()
{
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    // FROM with nothing after it is accepted too, and gives a clause without sources. That differs
    // from a block without FROM, whose From member stays unset.
    if (R.Decision() == 1)
        FromJoinList(*from);
    return from;
}

std::unique_ptr<TSQLGroupByList> ORACLETreeBuilder::GroupByClause()
{
    auto list = std::make_unique<TSQLGroupByList>(C);
    R.Skip(2);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    return list;
}

std::unique_ptr<TSQLWithClause> ORACLETreeBuilder::WithClause()
{
    auto with = std::make_unique<TSQLWithClause>(C);
    R.Skip();
    with->Add(WithClauseItem());
    while (R.Decision() == 1) {
        R.Skip();
        with->Add(WithClauseItem());
    }
    return with;
}

// The column list, SEARCH and CYCLE are independent options. The last two go to the same extender,
// each into its own member, so either may appear without the other.
std::unique_ptr<TSQLWithClauseItem> ORACLETreeBuilder::WithClauseItem()
{
    auto item = std::make_unique<TSQLWithClauseItem>(C);
    item->Name.reset(Identifier());
    if (R.Decision() == 1) {
        R.Skip();
        item->ColumnList.reset(ColumnAliasList());
        R.Skip();
    }
    // Passes AS and the opening bracket; the single skip after Subquery passes the closing one.
    R.Skip(2);
    item->Statement.reset(Subquery());
    R.Skip();
    if (R.Decision() == 1) {
        std::unique_ptr<TastNodeWithList> clause = SearchClause();
        ExtenderOf<ToraWithClauseItemExtender>(*item, "SEARCH").SearchClause.reset(std::move(clause));
    }
    if (R.Decision() == 1) {
        std::unique_ptr<TastNodeWithList> clause = CycleClause();
        ExtenderOf<ToraWithClauseItemExtender>(*item, "CYCLE").CycleClause.reset(std::move(clause));
    }
    return item;
}

std::unique_ptr<TastAliasExpressionsList> ORACLETreeBuilder::ColumnAliasList()
{
    auto list = std::make_unique<TastAliasExpressionsList>(C);
    // The comma expression in the loop's condition skips the separator only when the decision
    // announces another name, and then yields true. At the end of the list no token is taken, so
    // the closing bracket is left for WithClauseItem.
    do {
        auto alias = std::make_unique<TSQLAliasExpression>(C);
        alias->Name.reset(Identifier());
        list->Add(std::move(alias));
    } while (R.Decision() == 1 && (R.Skip(), true));
    return list;
}

// Keeps the clause as a flat run of keywords, spaces, symbols and names, not as typed members.
// What is added here is the clause's content in written order, so each word skipped in the replay
// needs its counterpart added to the list.
std::unique_ptr<TastNodeWithList> ORACLETreeBuilder::SearchClause()
{
    auto list = std::make_unique<TastNodeWithList>(C);
    R.Skip();
    list->AddKeyword(QStringLiteral("Search"));
    list->AddSpace(kListSpace);
    // The decision comes before its token, so the word is chosen first. The skip of three then
    // passes DEPTH or BREADTH together with FIRST and BY.
    list->AddKeyword(R.Decision() == 0 ? QStringLiteral("Depth") : QStringLiteral("Breadth"));
    R.Skip(3);
    list->WithSpace(kListSpace)
        ->WithKeyword(QStringLiteral("First"))
        ->WithSpace(kListSpace)
        ->WithKeyword(QStringLiteral("By"))
        ->WithSpace(kListSpace);
    SearchItem(*list);
    while (R.Decision() == 1) {
        R.Skip();
        list->WithSymbol(QStringLiteral(","))->WithSpace(kListSpace);
        SearchItem(*list);
    }
    R.Skip();
    list->WithSpace(kListSpace)->WithKeyword(QStringLiteral("Set"))->WithSpace(kListSpace);
    list->Add(Identifier());
    return list;
}

void ORACLETreeBuilder::SearchItem(TastNodeWithList &List)
{
    List.Add(Identifier());
    // The first decision says whether a direction is written, the second which one. For "a DESC"
    // they are 1 and 1, for "a ASC" 1 and 0, and for a bare "a" there is only a 0.
    if (R.Decision() == 1) {
        const bool desc = R.Decision() == 1;
        R.Skip();
        List.AddSpace(kListSpace);
        List.AddKeyword(desc ? QStringLiteral("Desc") : QStringLiteral("Asc"));
    }
    if (R.Decision() == 1) {
        // In search_item the choice lies between the whole pairs NULLS FIRST and NULLS LAST, so
        // its decision stands before both tokens. OrderByItem has it between the two words.
        const bool last = R.Decision() == 1;
        R.Skip(2);
        List.WithSpace(kListSpace)
            ->WithKeyword(QStringLiteral("Nulls"))
            ->WithSpace(kListSpace)
            ->WithKeyword(last ? QStringLiteral("Last") : QStringLiteral("First"));
    }
}

// Like SearchClause, a flat list. In CYCLE a, b SET c TO 1 DEFAULT 0, the loop reads a and b, and
// the three later skips pass SET, TO and DEFAULT, each just before the name or expression that
// follows it.
std::unique_ptr<TastNodeWithList> ORACLETreeBuilder::CycleClause()
{
    auto list = std::make_unique<TastNodeWithList>(C);
    R.Skip();
    list->WithKeyword(QStringLiteral("Cycle"))->WithSpace(kListSpace);
    list->Add(Identifier());
    while (R.Decision() == 1) {
        R.Skip();
        list->WithSymbol(QStringLiteral(","))->WithSpace(kListSpace);
        list->Add(Identifier());
    }
    R.Skip();
    list->WithSpace(kListSpace)->WithKeyword(QStringLiteral("Set"))->WithSpace(kListSpace);
    list->Add(Identifier());
    R.Skip();
    list->WithSpace(kListSpace)->WithKeyword(QStringLiteral("To"))->WithSpace(kListSpace);
    list->Add(Expression());
    R.Skip();
    list->WithSpace(kListSpace)->WithKeyword(QStringLiteral("Default"))->WithSpace(kListSpace);
    list->Add(Expression());
    return list;
}

std::unique_ptr<TSQLOrderByClause> ORACLETreeBuilder::OrderByClause()
{
    auto clause = std::make_unique<TSQLOrderByClause>(C);
    R.Skip();
    if (R.Decision() == 1) {
        R.Skip();
        clause->Siblings = true;
    }
    // BY has a skip of its own because SIBLINGS may stand between it and ORDER.
    R.Skip();
    clause->Add(OrderByItem());
    while (R.Decision() == 1) {
        R.Skip();
        clause->Add(OrderByItem());
    }
    return clause;
}

std::unique_ptr<TSQLOrderByItem> ORACLETreeBuilder::OrderByItem()
{
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    if (R.Decision() == 1) {
        // Decision 0 is ASC and 1 is DESC. A written ASC therefore stores false, and the tree does
        // not record that the word was there.
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    if (R.Decision() == 1) {
        R.Skip();
        // The rule reads NULLS first and chooses after it, so this decision lies between the two
        // skips. 1 stands for FIRST and 2 for LAST; the member is not touched when NULLS is
        // absent.
        item->NullsOrder = R.Decision() == 0 ? 1 : 2;
        R.Skip();
    }
    return item;
}

std::unique_ptr<ToraSQLForUpdateClause> ORACLETreeBuilder::ForUpdateClause()
{
    auto clause = std::make_unique<ToraSQLForUpdateClause>(C);
    R.Skip(2);
    if (R.Decision() == 1) {
        R.Skip();
        clause->Add(ColumnReference());
        while (R.Decision() == 1) {
            R.Skip();
            clause->Add(ColumnReference());
        }
    }
    // Two nested decisions: whether a wait option is written, then 0 for NOWAIT or 1 for WAIT with
    // a number. They become wait modes 1 and 2, and only mode 2 sets WaitTime.
    if (R.Decision() == 1) {
        if (R.Decision() == 0) {
            R.Skip();
            clause->WaitMode = 1;
        } else {
            R.Skip();
            const TvqToken *token = R.Token();
            bool ok = false;
            // Converted at 64 bits so that 2147483648 is seen as one above the 32-bit limit
            // instead of wrapping in the cast below. A number too long even for 64 bits clears ok,
            // and both cases raise the same error at the token.
            const qlonglong seconds = token->Text.toLongLong(&ok);
            // The wait time holds 32 bits: a longer number is refused where it stands.
            if (!ok || seconds > std::numeric_limits<int32_t>::max())
                throw EvqSQLError::CreateFromToken(
                    QStringLiteral("'%1' is not a valid integer value").arg(token->Text), token);
            clause->WaitMode = 2;
            clause->WaitTime = static_cast<int32_t>(seconds);
        }
    }
    return clause;
}

// Kind is 0 for READ ONLY and 1 for CHECK OPTION. Only the second may carry a constraint, which
// the grammar reads as a full condition, so Constraint is set for that kind alone.
std::unique_ptr<ToraSQLSubQueryRestrictionClause> ORACLETreeBuilder::SubqueryRestriction()
{
    auto clause = std::make_unique<ToraSQLSubQueryRestrictionClause>(C);
    R.Skip();
    if (R.Decision() == 0) {
        R.Skip(2);
        clause->Kind = 0;
    } else {
        R.Skip(2);
        clause->Kind = 1;
        if (R.Decision() == 1) {
            R.Skip();
            clause->Constraint.reset(Condition());
        }
    }
    return clause;
}

std::unique_ptr<TSQLObjectColumn> ORACLETreeBuilder::ColumnReference()
{
    auto column = std::make_unique<TSQLObjectColumn>(C);
    // Each part is inserted at the front as it is read, so the parts end up rightmost first.
    while (R.Decision() == 1) {
        // For s.t.c the list grows from [s] to [t, s], and ColumnLastPart then makes it [c, t, s].
        // Index 0 is thus the column's own name, however many qualifiers precede it.
        column->Insert(0, Identifier());
        R.Skip();
    }
    ColumnLastPart(*column);
    ColumnReferenceTail(*column);
    return column;
}

void ORACLETreeBuilder::ColumnLastPart(TSQLObjectColumn &Column)
{
    // The name's alternatives, then ROWNUM.
    const int d = R.Decision();
    // ROWNUM shares one choice with the three identifier forms, so the decision is already taken
    // when the name is read. It is passed on as d; calling Identifier() here would take a second
    // one.
    if (d == 3) {
        R.Skip();
        Column.InsertKeyword(0, QStringLiteral("RowNum"));
    } else {
        Column.Insert(0, IdentifierAfterDecision(R, d, FSQLContext, C, "\"\""));
    }
}

void ORACLETreeBuilder::ColumnReferenceTail(TSQLObjectColumn &Column)
{
    if (R.Decision() == 1) {
        R.Skip();
        Column.DBLink.reset(QualifiedName());
    }
    if (R.Decision() == 1) {
        // Passes the three tokens of the "(+)" mark.
        R.Skip(3);
        Column.OuterJoinMark = true;
    }
}

// Both forms fill the same two conditions. The derived node type records that START WITH was
// written after CONNECT BY, which the conditions alone would not show.
std::unique_ptr<ToraSQLHierarchicalQueryClause> ORACLETreeBuilder::HierarchicalQueryClause()
{
    std::unique_ptr<ToraSQLHierarchicalQueryClause> clause;
    auto connectBy = [this](ToraSQLHierarchicalQueryClause &Clause) {
        R.Skip(2);
        if (R.Decision() == 1) {
            R.Skip();
            Clause.NoCycle = true;
        }
        Clause.ConnectCondition.reset(Condition());
    };
    // Form 0 covers a START WITH in front as well as a CONNECT BY with none at all, hence its own
    // decision for the start condition. In form 1 the start condition is mandatory and has no
    // decision.
    if (R.Decision() == 0) {
        clause = std::make_unique<ToraSQLHierarchicalQueryClause>(C);
        if (R.Decision() == 1) {
            R.Skip(2);
            clause->StartCondition.reset(Condition());
        }
        connectBy(*clause);
    } else {
        clause = std::make_unique<ToraSQLHierarchicalQueryClause2>(C);
        connectBy(*clause);
        R.Skip(2);
        clause->StartCondition.reset(Condition());
    }
    return clause;
}

// Sources are kept flat in written order. Each source after the first carries its own join kind
// and condition, so the group itself holds no operators.
void ORACLETreeBuilder::FromJoinList(TSQLFromGroup &Group)
{
    Group.Add(FromPrimary());
    while (R.Decision() == 1)
        Group.Add(JoinContinuation());
}

// Most sources are a table of one plain name, with or without a plain alias: the way to the name's token,
// and from there to the source's end or to the alias's token, are each one run (the FROM rules are inline,
// so their decisions alone). Any other source reads as before from where the runs stop.
std::unique_ptr<TSQLFromSource> ORACLETreeBuilder::FromPrimary()
{
    // When this run does not match, the replay must still stand at the first decision of
    // from_primary, since FromPrimaryRead starts by reading that decision.
    if (!R.TakeWords(W.TableName)) [[unlikely]]
        return FromPrimaryRead();
    auto object = std::make_unique<TSQLFromObject>(C);
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    name->Insert(0, PlainIdentifier(FSQLContext, R.Token()->Text));
    // Ownership of the name moves to the object on the next line. This reference stays valid
    // because the node itself does not move, and the link read further down needs it.
    TSQLDatabaseObject &objectName = *name;
    object->ObjectName.reset(std::move(name));
    // A match means that link, partition extension, sample, alias and outer join partition are all
    // absent. Their decisions are consumed with the run, so FromPrimaryEnd must not be called on
    // this path.
    if (R.TakeWords(W.TableEnd)) [[likely]]
        return object;
    // This run stops at the alias's token, and a partition may still follow it, so FromPrimaryEnd
    // has to read that last decision. AsWritten is not set here, as it is in ObjectAlias when AS
    // is present.
    if (R.TakeWords(W.TableAlias)) [[likely]] {
        auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
        alias->Name.reset(PlainIdentifier(FSQLContext, R.Token()->Text));
        object->Alias.reset(std::move(alias));
        FromPrimaryEnd(*object);
        return object;
    }
    // Neither run matched, so reading goes on one decision at a time from just after the name,
    // beginning with the link.
    if (R.Decision() == 1) {
        R.Skip();
        objectName.DBLink.reset(QualifiedName());
    }
    FromObjectExtensions(*object);
    if (R.Decision() == 1)
        object->Alias.reset(ObjectAlias());
    FromPrimaryEnd(*object);
    return object;
}

std::unique_ptr<TSQLFromSource> ORACLETreeBuilder::FromPrimaryRead()
{
    // A bracketed join list has neither alias nor partition in the grammar. The group returns at
    // once, since reading those decisions would take ones that belong to what follows.
    if (R.Decision() == 0) {
        R.Skip();
        auto group = std::make_unique<TSQLFromGroup>(C);
        FromJoinList(*group);
        R.Skip();
        return group;
    }
    std::unique_ptr<TSQLFromSource> source = FromSource();
    if (R.Decision() == 1)
        source->Alias.reset(ObjectAlias());
    FromPrimaryEnd(*source);
    return source;
}

void ORACLETreeBuilder::FromPrimaryEnd(TSQLFromSource &Source)
{
    if (R.Decision() == 1) {
        auto list = std::make_unique<TastNodeWithList>(C);
        PartitionByClause(*list);
        ExtenderOf<ToraSQLFromSourceExtender>(Source, "PARTITION").OuterJoinPartition.reset(std::move(list));
    }
}

// The PARTITION read here is the one that names a partition in brackets, as in t PARTITION (p).
// The PARTITION BY of an outer join comes after the alias and is read by FromPrimaryEnd.
void ORACLETreeBuilder::FromObjectExtensions(TSQLFromObject &Object)
{
    if (R.Decision() == 1) {
        std::unique_ptr<ToraSQLPartitionClause> clause = PartitionExtension();
        ExtenderOf<ToraSQLFromSourceExtender>(Object, "PARTITION").PartitionClause.reset(std::move(clause));
    }
    if (R.Decision() == 1) {
        std::unique_ptr<ToraSQLSampleClause> clause = SampleClause();
        ExtenderOf<ToraSQLFromSourceExtender>(Object, "SAMPLE").SampleClause.reset(std::move(clause));
    }
}

std::unique_ptr<TSQLFromSource> ORACLETreeBuilder::JoinContinuation()
{
    std::unique_ptr<TSQLFromSource> source;
    // Decision 0 is a comma, 1 is CROSS JOIN, and the default covers the joins that need ON. A
    // source after a comma gets no join kind, which is how it differs from a written join.
    switch (R.Decision()) {
    case 0:
        R.Skip();
        source = FromPrimary();
        break;
    case 1:
        R.Skip(2);
        source = FromPrimary();
        source->JoinKind.reset(std::make_unique<TSQLJoinKindCross>(C));
        break;
    default: {
        // INNER JOIN and a bare JOIN alike are inner joins.
        std::unique_ptr<TSQLJoinKind> kind;
        switch (R.Decision()) {
        case 0:
            R.Skip();
            kind = std::make_unique<TSQLJoinKindInner>(C);
            break;
        case 1: {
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
            // OUTER changes nothing about the kind of join. The flag only keeps that the word was
            // written, so LEFT JOIN and LEFT OUTER JOIN remain distinguishable.
            if (R.Decision() == 1) {
                R.Skip();
                outer->OuterWritten = true;
            }
            kind = std::move(outer);
            break;
        }
        default:
            kind = std::make_unique<TSQLJoinKindInner>(C);
            break;
        }
        // Passes JOIN, common to all three branches. The kind is kept aside until the joined
        // source is complete, because that source may still be replaced by a group.
        R.Skip();
        source = FromPrimary();
        // In a JOIN b JOIN c ON x ON y, this is 1 after b. The group becomes b and c, with c
        // holding the condition x; the group then takes b's place and receives the outer join's
        // kind and the condition y.
        if (R.Decision() == 1) {
            // Joins before this ON belong to the joined source: a group takes its place.
            auto group = std::make_unique<TSQLFromGroup>(C);
            group->Add(std::move(source));
            group->Add(JoinContinuation());
            while (R.Decision() == 1)
                group->Add(JoinContinuation());
            source = std::move(group);
        }
        source->JoinKind.reset(std::move(kind));
        R.Skip();
        source->JoinCondition.reset(Condition());
        break;
    }
    }
    return source;
}

// Reads the source alone, without its alias. FromPrimaryRead adds that afterwards, in one place
// for all four forms.
std::unique_ptr<TSQLFromSource> ORACLETreeBuilder::FromSource()
{
    std::unique_ptr<TSQLFromSource> source;
    const int d = R.Decision();
    switch (d) {
    case 0:
    case 1: {
        std::unique_ptr<TSQLFromObject> object;
        if (d == 0) {
            R.Skip(2);
            object = std::make_unique<ToraSQLFromObjectOnly>(C);
        } else {
            object = std::make_unique<TSQLFromObject>(C);
        }
        object->ObjectName.reset(DatabaseObjectName());
        // With ONLY, the bracket closes right after the name and the partition and sample parts
        // stand outside it, so it must be passed before they are read.
        if (d == 0)
            R.Skip();
        FromObjectExtensions(*object);
        source = std::move(object);
        break;
    }
    case 2: {
        R.Skip(2);
        auto function = std::make_unique<TSQLFromFunction>(C);
        function->Name.reset(DatabaseObjectName());
        // A function in TABLE may come without an argument bracket, and Arguments then stays
        // unset. The skip inside this block passes the function's own bracket, the one after it
        // that of TABLE.
        if (R.Decision() == 1) {
            R.Skip();
            function->Arguments.reset(ArgumentList());
            R.Skip();
        }
        R.Skip();
        source = std::move(function);
        break;
    }
    default: {
        R.Skip();
        auto query = std::make_unique<TSQLFromQuery>(C);
        query->Statement.reset(Subquery());
        // This restriction stands before the closing bracket and belongs to the derived table, so
        // it goes to the extender of the query source and not to that of the statement inside.
        if (R.Decision() == 1) {
            std::unique_ptr<ToraSQLSubQueryRestrictionClause> clause = SubqueryRestriction();
            ExtenderOf<ToraSQLFromQueryExtender>(*query, "WITH").RestrictionClause.reset(std::move(clause));
        }
        R.Skip();
        source = std::move(query);
        break;
    }
    }
    return source;
}

std::unique_ptr<TSQLAliasObjectAlias> ORACLETreeBuilder::ObjectAlias()
{
    auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
    if (R.Decision() == 1) {
        R.Skip();
        alias->AsWritten = true;
    }
    alias->Name.reset(Identifier());
    return alias;
}

std::unique_ptr<ToraSQLPartitionClause> ORACLETreeBuilder::PartitionExtension()
{
    auto clause = std::make_unique<ToraSQLPartitionClause>(C);
    // The decision is stored as it is: 0 for PARTITION, 1 for SUBPARTITION. Reordering these words
    // in the grammar would change the meaning of Kind.
    clause->Kind = static_cast<std::uint8_t>(R.Decision());
    R.Skip(2);
    clause->Name.reset(Identifier());
    R.Skip();
    return clause;
}

std::unique_ptr<ToraSQLSampleClause> ORACLETreeBuilder::SampleClause()
{
    auto clause = std::make_unique<ToraSQLSampleClause>(C);
    R.Skip();
    if (R.Decision() == 1) {
        R.Skip();
        clause->Block = true;
    }
    R.Skip();
    // A number may be a real or an integer token and the grammar records which. The text is kept
    // as written, so the choice is dropped, but it must be read before the token.
    R.Decision();
    clause->Percentage = R.TokenText();
    R.Skip();
    // Reversed from the usual optional part: the grammar lists SEED as alternative 0 and nothing
    // as 1, so 0 means that a seed is present.
    if (R.Decision() == 0) {
        R.Skip(2);
        R.Decision();
        clause->Seed = R.TokenText();
        R.Skip();
    }
    return clause;
}

std::unique_ptr<TastNode> ORACLETreeBuilder::SelectItem()
{
    // The short way for the commonest items. What ItemOperand returns is the finished item, so it
    // must also account for the alias decisions that ItemAlias reads on the general path.
    if (R.TakeWords(W.ItemDown)) [[likely]]
        return ItemOperand();
    std::unique_ptr<TastNode> result;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        result = std::make_unique<TSQLSelectItemAllColumns>(C);
        break;
    case 1: {
        auto item = std::make_unique<TSQLSelectItemAllTableColumns>(C);
        item->ObjectName.reset(DatabaseObjectName());
        // The dot and star of t.* are a single token, so one skip passes both.
        R.Skip();
        result = std::move(item);
        break;
    }
    default: {
        auto item = std::make_unique<TSQLSelectItemExpression>(C);
        item->Expression.reset(Expression());
        ItemAlias(*item);
        return item;
    }
    }
    return result;
}

void ORACLETreeBuilder::ItemAlias(TSQLSelectItemExpression &Item)
{
    // The alias and its AS are nested options: "a" records 0, "a b" records 1 and 0, and "a AS b"
    // records 1 and 1.
    if (R.Decision() == 1) {
        auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
        if (R.Decision() == 1) {
            R.Skip();
            alias->AsWritten = true;
        }
        alias->Name.reset(Identifier());
        Item.Alias.reset(std::move(alias));
    }
}

// Shared by QualifiedName and DatabaseObjectName, whose rules have the same body. The parts end up
// rightmost first, as in ColumnReference: for s.t, index 0 is t.
void ORACLETreeBuilder::DottedName(TSQLQualifiedName &Name)
{
    while (R.Decision() == 1) {
        Name.Insert(0, Identifier());
        R.Skip();
    }
    Name.Insert(0, Identifier());
    // The link is a qualified name itself, so the call comes back here. In a@b@c, c becomes the
    // link of b, and b that of a.
    if (R.Decision() == 1) {
        R.Skip();
        Name.DBLink.reset(QualifiedName());
    }
}

std::unique_ptr<TSQLQualifiedName> ORACLETreeBuilder::QualifiedName()
{
    auto name = std::make_unique<TSQLQualifiedName>(C);
    DottedName(*name);
    return name;
}

std::unique_ptr<TSQLDatabaseObject> ORACLETreeBuilder::DatabaseObjectName()
{
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    DottedName(*name);
    return name;
}

// The OR and AND chains are inline rules: their ends after a condition of one factor, the commonest,
// are their loops' decisions, one run.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::Condition()
{
    std::unique_ptr<TSQLExpressionItem> first = ConditionFactor();
    if (R.TakeWords(W.ConditionEnd)) [[likely]]
        return first;
    // The first factor is already built, so it is handed in and the AND loop goes on from it. That
    // loop's decisions must still be unread, which holds because the run above did not match.
    first = ConditionTermFrom(std::move(first));
    std::unique_ptr<TSQLExpressionOr> chain;
    while (R.Decision() == 1) {
        R.Skip();
        // The OR node is made only when an OR is met, so a single term is returned without a
        // wrapper. a OR b OR c gives one node with three terms, not nested pairs.
        if (!chain) {
            chain = std::make_unique<TSQLExpressionOr>(C);
            chain->Add(std::move(first));
        }
        chain->Add(ConditionTerm());
    }
    if (chain)
        return chain;
    return first;
}

std::unique_ptr<TastTokenIdentifier> ORACLETreeBuilder::Identifier()
{
    // An inline rule: its decision and token. A plain name, the commonest, is read in one check of the
    // two; the other forms out of line, so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeDecisionToken(0)) [[likely]]
        return PlainIdentifier(FSQLContext, token->Text);
    // Reached when the next decision is not 0. The check above must have left that decision
    // unread, as it is taken here to choose between a quoted name and a keyword used as a name.
    return IdentifierAfterDecision(R, R.Decision(), FSQLContext, C, "\"\"");
}
