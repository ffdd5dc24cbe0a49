/*
 * Carries one SELECT block between its syntax-tree node and an editable model, and edits its place
 * among the union operands. Loading moves clauses out of the node into the datasource group and
 * the select list; building clones the node and fills those clauses in again, so the node alone is
 * incomplete between the two. Name scopes are gathered through the parents and kept per thread for
 * one scope generation. The union edits work by position in the enclosing group and move operator
 * texts along, because the first operand has no operator in front of it.
 */
#include "builder/model/vqUnionSubQuery.h"

#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqQueryLayout.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QHash>

TvqUnionSubQuery::TvqUnionSubQuery(TvqSubQuery *Query, TvqQueryBuilder *Builder, TvqUnionGroup *Group)
    : TvqQueryBase(Query, Builder, Group)
{
    FDatasourceGroup = new TvqDatasourceGroup(this, this);
    FSelectList = new TvqSelectList(this);
    if (Query) {
        // Becomes the active one just when the query has none yet, so further union members do not
        // move the selection.
        if (!Query->ActiveUnionSubQuery())
            Query->SetActiveUnionSubQuery(this);
        Query->ListUnionSubQuery(this);
    }
}

void TvqUnionSubQuery::BeforeDestruction()
{
    // A second call while destruction is under way must not unlist the block again.
    if (IsDestroying())
        return;
    TvqSubQuery *Query = SubQuery();
    if (Query && !Query->IsDestroying()) {
        // Looked for from the end: a query frees its union subqueries last first.
        const QList<TvqUnionSubQuery *> &All = Query->FUnionSubQueries;
        const qsizetype Index = All.lastIndexOf(this);
        if (Query->ActiveUnionSubQuery() == this) {
            TvqUnionSubQuery *Next = nullptr;
            // The following block is preferred, and the preceding one is taken at the end of the
            // list. Of blocks 0, 1, 2, removing 1 activates the old 2, and removing 2 activates 1.
            // This has to be chosen while the block is still listed.
            if (All.size() > 1)
                Next = Index + 1 < All.size() ? All[Index + 1] : All[Index - 1];
            Query->SetActiveUnionSubQuery(Next);
        }
        // The position is looked up again, so a list changed by the switch of the active block
        // cannot make Index unlist a wrong entry.
        Query->UnlistUnionSubQuery(All.lastIndexOf(this));
    } else if (Query) {
        // The query is going down itself: the field is cleared directly, without the setter and
        // without choosing a successor.
        if (Query->ActiveUnionSubQuery() == this)
            Query->FActiveUnionSubQuery = nullptr;
        Query->UnlistUnionSubQuery(Query->FUnionSubQueries.lastIndexOf(this));
    }
    TvqQueryBase::BeforeDestruction();
}

TSQLSubQuerySelectExpression *TvqUnionSubQuery::GetSelectExpression() const
{
    // The cast is unchecked and relies on the union expression of this class being a SELECT block;
    // null stays null.
    return static_cast<TSQLSubQuerySelectExpression *>(UnionExpression());
}

std::unique_ptr<TSQLSubQuerySelectExpression> TvqUnionSubQuery::GetSelectExpressionCopy()
{
    // The clone stays owned by Node until its class is known, so one of another class is freed on
    // the early return.
    std::unique_ptr<TastNode> Node = CloneASTNode();
    if (!NodeCast<TSQLSubQuerySelectExpression>(Node.get()))
        return nullptr;
    return std::unique_ptr<TSQLSubQuerySelectExpression>(
        static_cast<TSQLSubQuerySelectExpression *>(Node.release()));
}

void TvqUnionSubQuery::LoadFromExpression(std::unique_ptr<TSQLSubQuerySelectExpression> S)
{
    // S is empty once SetExpression has taken it; from there on the node is reached through Block.
    TSQLSubQuerySelectExpression *Block = S.get();
    // Read while the ORDER BY still hangs on the node. A block loaded while the builder is not
    // reading SQL leaves this false, whatever ORDER BY it carries.
    FOrderByAsRead = Block && Block->OrderBy && Builder() && Builder()->LoadingSQL();
    SetExpression(std::move(S));
    vqInUpdate(this, [&] {
        auto LoadItems = [&]() {
            FSelectList->LoadSelectItems(Block->SelectItems.release());
            FSelectList->ResetConditionTypes();
        };
        if (Block->From) {
            // Sources come before the select items, whose columns can refer to them, and the links
            // from the joins are made after both.
            FDatasourceGroup->AssignFromSource(Block->From.release());
            LoadItems();
            FDatasourceGroup->CreateLinksFromJoin();
            // Must run before the criteria are loaded: the conditions taken as links leave the
            // WHERE, and just the rest goes to the select list. BuildASTNode joins the two again.
            if (Context() && Context()->SyntaxProvider() && Builder() &&
                Builder()->LoadJoinsFromWhereClause())
                Block->Where.reset(FDatasourceGroup->ExtractWhereLinks(Block->Where.release()));
        } else {
            LoadItems();
        }
        FSelectList->LoadGroupBy(Block->GroupBy.release());
        // The numbers for loading are 1 for WHERE and 2 for HAVING, while BuildCriteria is called
        // with 2 for WHERE and 4 for HAVING. The two sets must not be mixed up.
        if (Block->Where)
            FSelectList->LoadCriteria(Block->Where.release(), 1);
        if (Block->Having)
            FSelectList->LoadCriteria(Block->Having.release(), 2);
        FSelectList->OrderRowsAsRead();
        FSelectList->NormalizeAggregates();
        // What stays in the block (limits, dialect clauses) is written back as it is; its sub-selects
        // become subqueries of this union subquery. The ORDER BY is the subquery's to place (it may
        // move to a select list), so its sub-selects are loaded where it ends up.
        std::unique_ptr<TSQLOrderByClause> OrderBy(Block->OrderBy.release());
        LoadSubQueries(Block);
        // Back in the node, the ORDER BY is part of what BuildASTNode clones.
        Block->OrderBy.reset(std::move(OrderBy));
        Changed();
    });
}

std::unique_ptr<TastNode> TvqUnionSubQuery::BuildASTNode()
{
    TSQLSubQuerySelectExpression *Own = GetSelectExpression();
    if (!Own)
        return nullptr;
    // Works on a clone, so the block's own node keeps just the clauses that were never moved into
    // the model, and building can be repeated.
    std::unique_ptr<TSQLSubQuerySelectExpression> Block = astClone(*Own, Context());
    Block->SelectItems.reset(FSelectList->BuildSelectItems());
    std::unique_ptr<TastNode> From = FDatasourceGroup->TakeASTNode();
    // When the group hands over something other than a FROM clause, the block is written without
    // one.
    if (NodeCast<TSQLFromClause>(From.get()))
        Block->From.reset(std::unique_ptr<TSQLFromClause>(static_cast<TSQLFromClause *>(From.release())));
    else
        Block->From.reset();
    // WHERE links are added to the criteria here, the reverse of ExtractWhereLinks at loading.
    Block->Where.reset(FDatasourceGroup->AddWhereLinkConditions(FSelectList->BuildCriteria(2)));
    Block->GroupBy.reset(FSelectList->BuildGroupBy());
    Block->Having.reset(FSelectList->BuildCriteria(4));
    return Block;
}

bool TvqUnionSubQuery::DatasourceRemoved(TvqDatasource *Datasource)
{
    // Reaches just what stayed in the node, such as limits or an ORDER BY; columns moved to the
    // select list are not touched here. The answer is the negated result of the removal.
    TSQLSubQuerySelectExpression *Own = GetSelectExpression();
    if (!Own || !Datasource->FromSource())
        return false;
    return !Own->RemoveSourceReferencesDeep(Datasource->FromSource());
}

void TvqUnionSubQuery::ReplaceDatasource(TvqDatasource *Old, TvqDatasource *New)
{
    if (TSQLSubQuerySelectExpression *Own = GetSelectExpression())
        Own->ReplaceSourceReferenceDeep(Old->FromSource(), New->FromSource());
}

namespace {
// The name scope of each block as collected at one scope generation: the CTEs and FROM sources of the
// blocks around it, then its own sources. Each level of a nesting binds in its scope: a walk of every
// level around it each time made n levels n squared steps, so a level takes the kept scope of the block
// around it and adds its own.
struct TKeptScope
{
    TastCTEList CTEs;
    TastSourceList Sources;
};
// Kept scopes are found by the owner's address and hold for one generation, so whatever changes a
// scope has to move the generation counter.
struct TKeptScopes
{
    unsigned Generation = 0;
    QHash<const TvqQueryBuilderControlOwner *, TKeptScope> Scopes;
};
// One store per thread, so no lock is needed around it.
thread_local TKeptScopes GKeptScopes;

// Kept's items before those List holds; an empty List shares them.
template <class TList> void PutBefore(const TList &Kept, TList &List)
{
    if (List.isEmpty()) {
        List = Kept;
        return;
    }
    // Outer items end up in front: Kept (a, b) and List (c) give (a, b, c).
    List = Kept + List;
}
} // namespace

void TvqUnionSubQuery::CollectKeptScope(TvqQueryBuilderControlOwner *Owner, TastCTEList &CTEItems,
                                        TastSourceList &Sources,
                                        void (*Collect)(TvqQueryBuilderControlOwner *Owner, TastCTEList &CTEs,
                                                        TastSourceList &Sources))
{
    TKeptScopes &Kept = GKeptScopes;
    const unsigned Generation = TvqDatasourceGroup::ScopeGeneration();
    // A moved generation drops the kept scopes of all owners at once, not just this one's.
    if (Kept.Generation != Generation) {
        Kept.Scopes.clear();
        Kept.Generation = Generation;
    }
    auto It = Kept.Scopes.find(Owner);
    if (It == Kept.Scopes.end()) {
        // Collected into fresh lists, so that what the caller already holds does not get into the
        // kept scope.
        TKeptScope Scope;
        Collect(Owner, Scope.CTEs, Scope.Sources);
        // A scope whose collection moved the generation is used once, not kept.
        if (TvqDatasourceGroup::ScopeGeneration() != Generation) {
            PutBefore(Scope.CTEs, CTEItems);
            PutBefore(Scope.Sources, Sources);
            return;
        }
        // Collect can come back here for an outer block and insert into the same hash, so the
        // iterator found before it is not used again.
        It = Kept.Scopes.insert(Owner, std::move(Scope));
    }
    PutBefore(It->CTEs, CTEItems);
    PutBefore(It->Sources, Sources);
}

void TvqUnionSubQuery::CollectNameScope(TastCTEList &CTEItems, TastSourceList &Sources, bool IncludeSources)
{
    if (!IncludeSources) {
        // Without its own sources the block adds nothing, and its scope is that of its parent.
        if (Parent())
            Parent()->CollectNameScope(CTEItems, Sources, true);
        return;
    }
    CollectKeptScope(this, CTEItems, Sources,
                     [](TvqQueryBuilderControlOwner *Owner, TastCTEList &CTEs, TastSourceList &Sources) {
                         auto *Block = static_cast<TvqUnionSubQuery *>(Owner);
                         // Own sources go in first and the parent's are then put before them: own
                         // (t) inside a block with (o) gives (o, t). The lambda captures nothing
                         // because it is passed as a plain function pointer.
                         Block->FDatasourceGroup->PrependSources(Sources);
                         if (Block->Parent())
                             Block->Parent()->CollectNameScope(CTEs, Sources, true);
                     });
}

void TvqUnionSubQuery::CollectVisibleDatasources(QList<TvqDatasource *> &List)
{
    QList<TvqDatasource *> Datasources;
    FDatasourceGroup->CollectDatasources(Datasources);
    // Last box first: A, B, C are listed as C, B, A, ahead of what the base class adds.
    for (qsizetype I = Datasources.size() - 1; I >= 0; --I)
        List.append(Datasources[I]);
    TvqQueryBase::CollectVisibleDatasources(List);
}

// ---------------------------------------------------------------------------------------------------
// Union editing

void TvqUnionSubQuery::MoveRight()
{
    TvqUnionGroup *G = UnionGroup();
    if (!G)
        return;
    // A bracket group on the right is entered at its left end, a plain neighbour changes places
    // with this block, and at the end of a bracket group the block leaves it.
    const int A = G->IndexOf(this);
    if (A + 1 < G->GetCount()) {
        TvqQueryBase *N = G->GetItem(A + 1);
        if (auto *NextGroup = dynamic_cast<TvqUnionGroup *>(N)) {
            // The group's first member is about to become its second and needs an operator: moving
            // A right in "A UNION ALL (B EXCEPT C)" hands UNION ALL to B.
            if (NextGroup->GetCount() > 0)
                NextGroup->GetItem(0)->SetUnionOperatorText(NextGroup->GetUnionOperatorText());
            NextGroup->ExpandLeftTo(this);
        } else {
            vqInUpdate(G, [&] {
                // The first operand has no operator of its own to bring along, so it takes the one
                // between the pair: "A EXCEPT B" becomes "B EXCEPT A".
                if (A == 0)
                    SetUnionOperatorText(G->GetItem(1)->GetUnionOperatorText());
                G->MoveItem(A, A + 1);
            });
        }
    } else if (G != SubQuery()) {
        G->ShrinkRightTo(this);
        if (G->GetCount() == 0)
            FreeNode(G);
    }
    RealignQueryTab();
}

void TvqUnionSubQuery::MoveLeft()
{
    TvqUnionGroup *G = UnionGroup();
    if (!G)
        return;
    const int A = G->IndexOf(this);
    if (A == 0 && G != SubQuery()) {
        // Leaving to the left puts the block where the group began, so it takes the operator that
        // stood before the group.
        SetUnionOperatorText(G->GetUnionOperatorText());
        G->ShrinkLeftTo(this);
        if (G->GetCount() == 0)
            FreeNode(G);
    } else if (A > 0) {
        if (auto *Previous = dynamic_cast<TvqUnionGroup *>(G->GetItem(A - 1))) {
            Previous->ExpandRightTo(this);
        } else {
            vqInUpdate(G, [&] {
                // The old first operand moves to second place and takes over the operator that
                // stood before this block.
                if (A == 1)
                    G->GetItem(0)->SetUnionOperatorText(GetUnionOperatorText());
                G->MoveItem(A, A - 1);
            });
        }
    }
    RealignQueryTab();
}

void TvqUnionSubQuery::EncloseInBrackets()
{
    TvqUnionGroup *G = UnionGroup();
    if (!G)
        return;
    vqInUpdate(this, [&] {
        TvqUnionGroup *Group = G->AddUnionGroup();
        const QString Operator = GetUnionOperatorText();
        // The new group is moved to this block's position while the block is still a member of G;
        // only then does the block go inside, and the group takes over its operator.
        G->MoveItem(G->IndexOf(Group), G->IndexOf(this));
        SetUnionGroup(Group);
        Group->SetUnionOperatorText(Operator);
    });
    RealignQueryTab();
}

void TvqUnionSubQuery::RemoveUnionSubQuery()
{
    // Read before the block is freed, since the loop below works from the group alone. It stops at
    // the subquery, which is the outermost group and is not removed here.
    TvqUnionGroup *G = UnionGroup();
    FreeNode(this);
    // A bracket group left empty goes with its last member, and so does each group around it that held
    // only that group: "Union ()" would not read back.
    while (G && G != G->SubQuery() && G->GetCount() == 0) {
        TvqUnionGroup *Outer = G->UnionGroup();
        FreeNode(G);
        G = Outer;
    }
}

TvqUnionSubQuery *TvqUnionSubQuery::AddNewUnionSubQuery()
{
    TvqUnionGroup *G = UnionGroup();
    if (!G)
        return nullptr;
    TvqUnionSubQuery *Result = nullptr;
    vqInUpdate(G, [&] {
        Result = G->AddUnionSubQuery();
        if (Result && SubQuery())
            SubQuery()->SetActiveUnionSubQuery(Result);
    });
    return Result;
}

TvqUnionSubQuery *TvqUnionSubQuery::DuplicateUnionSubQuery()
{
    TvqUnionGroup *G = UnionGroup();
    if (!G)
        return nullptr;
    TvqUnionSubQuery *Result = nullptr;
    vqInUpdate(G, [&] {
        Result = G->AddUnionSubQuery();
        if (!Result)
            return;
        std::unique_ptr<TSQLSubQuerySelectExpression> Copy = GetSelectExpressionCopy();
        // The clone is unbound and then bound anew from the CTEs and sources visible to this
        // block, before it is loaded into the new one.
        Copy->UnbindAll(true);
        TastCTEList CTEs;
        TastSourceList Sources;
        CollectNameScope(CTEs, Sources, true);
        Copy->PrepareAndFixup(CTEs, Sources, nullptr);
        Result->LoadFromExpression(std::move(Copy));
        // The boxes are matched by name and shape, so each copy lands where its original stands.
        std::unique_ptr<TvqLayoutItem> Layout = TvqLayout::Capture(this);
        TvqLayout::Restore(Result, Layout.get());
    });
    // Activated after the update has closed, when the copy is loaded and its boxes are placed.
    if (Result && SubQuery())
        SubQuery()->SetActiveUnionSubQuery(Result);
    return Result;
}
