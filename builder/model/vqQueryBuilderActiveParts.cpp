// TvqQueryBuilder: the active subquery and union subquery with their notifications, the deferred freeing
// of controls and the shared popup menu.
#include "builder/model/vqBaseSQLBuilder.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/common/vqEvents.h"

namespace {

// A node on its way out, or inside one: it gets no new controls.
bool IsGoing(const TvqQueryBuilderControlOwner *Node)
{
    // The walk starts at Node itself and climbs to the top, so a node counts as going while any
    // ancestor is being destroyed, even if its own flag is still clear.
    for (; Node; Node = Node->Parent())
        if (Node->IsDestroying())
            return true;
    return false;
}

// Every subquery below Node, each once, depth first; a box reading a CTE brings the CTE's subquery.
void CollectSubQueries(const TvqQueryBuilderControlOwner *Node, QList<TvqSubQuery *> &List)
{
    for (int I = 0; I < Node->GetChildCount(); ++I) {
        TvqQueryBuilderControlOwner *Child = Node->GetChild(I);
        if (auto *Query = dynamic_cast<TvqSubQuery *>(Child); Query && !List.contains(Query))
            List.append(Query);
        // The CTE's subquery is listed but not descended into from its reader; its own children
        // are reached only through its real parent. A CTE that reads itself therefore cannot send
        // the recursion round in a circle.
        if (auto *Reader = dynamic_cast<TvqDatasourceObject *>(Child))
            if (TvqSubQuery *CTE = Reader->CTESubQuery(); CTE && !List.contains(CTE))
                List.append(CTE);
        CollectSubQueries(Child, List);
    }
}

} // namespace

void TvqQueryBuilder::SetActiveSubQuery(TvqSubQuery *Query)
{
    if (!Query)
        Query = FRootQuery.get();
    if (Query == FActiveSubQuery)
        return;
    // Announced before the switch, so listeners still find the old subquery through
    // ActiveSubQuery().
    ActiveSubQueryChanging();
    // Set before the control work below, so a nested call for the same Query stops at the equality
    // test above.
    FActiveSubQuery = Query;
    if (FControlsCreated) {
        // A subquery may have no controls yet, or have lost them to the tab filter in
        // UpdateSubQueryTabs, so they are made on demand.
        if (!Query->ControlsCreated())
            Query->CreateControls();
        if (auto *Tab = dynamic_cast<IvqSubQueryControl *>(Query->GetTabSheet()))
            Tab->Activate();
        if (Query->ActiveUnionSubQuery())
            Query->ShowActiveUnionSubQuery();
    }
    // The subquery's own node, also over a union whose member shown selected its node just above.
    SelectInStructureTree(FActiveSubQuery);
    // Comes last, so that listeners find the new subquery with its controls made and its tab in
    // front.
    ActiveSubQueryChanged();
}

void TvqQueryBuilder::SelectInStructureTree(TvqQueryBuilderControlOwner *Node)
{
    if (StructureTreeSelector && FTreeOptions->TreeVisible())
        StructureTreeSelector(Node);
}

void TvqQueryBuilder::ActiveSubQueryChanging()
{
    // The flag stays set until DoActiveSubQueryChanged clears it. Inside an update bracket, going
    // from A to B to C thus announces changing once, while A is active, and changed once, when C
    // is.
    if (FDestroying || FSubQueryChangingAnnounced)
        return;
    FSubQueryChangingAnnounced = true;
    DoActiveSubQueryChanging();
}

void TvqQueryBuilder::DoActiveSubQueryChanging()
{
    if (OnActiveSubQueryChanging)
        OnActiveSubQueryChanging(this);
    FActiveSubQueryChangingEvent.Notify(nullptr);
    // Takes the guarded way, so a union change already announced is not announced again.
    ActiveUnionSubQueryChanging();
}

void TvqQueryBuilder::ActiveSubQueryChanged()
{
    if (FDestroying)
        return;
    if (IsUpdating()) {
        FSubQueryChangedPending = true;
        return;
    }
    DoActiveSubQueryChanged();
}

void TvqQueryBuilder::DoActiveSubQueryChanged()
{
    // Both flags are cleared before the handlers run, so a handler that switches the subquery
    // again begins a new pair of notifications.
    FSubQueryChangingAnnounced = false;
    FSubQueryChangedPending = false;
    if (OnActiveSubQueryChanged)
        OnActiveSubQueryChanged(this);
    FActiveSubQueryChangedEvent.Notify(nullptr);
    // Called directly, not through ActiveUnionSubQueryChanged: it also clears the union's pending
    // flag, so a union change waiting in the same bracket is covered by this call.
    DoActiveUnionSubQueryChanged();
}

void TvqQueryBuilder::ActiveUnionSubQueryChanging()
{
    if (FDestroying || FUnionSubQueryChangingAnnounced)
        return;
    FUnionSubQueryChangingAnnounced = true;
    DoActiveUnionSubQueryChanging();
}

void TvqQueryBuilder::DoActiveUnionSubQueryChanging()
{
    if (OnActiveUnionSubQueryChanging)
        OnActiveUnionSubQueryChanging(this);
    FActiveUnionSubQueryChangingEvent.Notify(nullptr);
}

void TvqQueryBuilder::ActiveUnionSubQueryChanged()
{
    if (FDestroying)
        return;
    if (IsUpdating()) {
        FUnionSubQueryChangedPending = true;
        return;
    }
    DoActiveUnionSubQueryChanged();
}

void TvqQueryBuilder::DoActiveUnionSubQueryChanged()
{
    FUnionSubQueryChangingAnnounced = false;
    FUnionSubQueryChangedPending = false;
    if (OnActiveUnionSubQueryChanged)
        OnActiveUnionSubQueryChanged(this);
    FActiveUnionSubQueryChangedEvent.Notify(nullptr);
    // Both kinds of change end here, as the filtered tabs depend on the active subquery and on its
    // active union subquery.
    UpdateSubQueryTabs();
}

// ---------------------------------------------------------------------------------------------------
// Subquery tabs

void TvqQueryBuilder::SetFilterTabsByActiveQueryPart(TvqQueryPart Value)
{
    if (Value == FFilterTabsByActiveQueryPart)
        return;
    FFilterTabsByActiveQueryPart = Value;
    UpdateSubQueryTabs();
}

// The subqueries with tabs under a filter, in tab order: the chain from the main query down to the
// active SELECT's subquery, then the subqueries inside the active part.
static QList<TvqSubQuery *> FilteredTabs(const TvqQueryBuilder *B, int &ChainLength)
{
    QList<TvqSubQuery *> List;
    TvqSubQuery *Active = B->ActiveSubQuery() ? B->ActiveSubQuery() : B->RootQuery();
    TvqUnionSubQuery *Union = Active->ActiveUnionSubQuery();
    // Climbs from the innermost subquery and prepends, so the outermost comes first. With S2
    // active inside S1 inside the root, the list is root, S1, S2 and ChainLength is 3; a subquery
    // S3 inside S2 then follows at index 3.
    for (TvqSubQuery *Q = Union && Union->SubQuery() ? Union->SubQuery() : Active; Q; Q = Q->ParentSubQuery())
        List.prepend(Q);
    ChainLength = int(List.size());
    QList<TvqSubQuery *> Inner;
    // Without an active union subquery the narrower filter falls back to the whole active
    // subquery.
    if (B->FilterTabsByActiveQueryPart() == vqqpUnionSubQuery && Union)
        CollectSubQueries(Union, Inner);
    else
        CollectSubQueries(Active, Inner);
    // An inner subquery can already be in the chain, for instance a CTE read by a box inside
    // itself; it keeps its chain place.
    for (TvqSubQuery *Q : Inner)
        if (!List.contains(Q))
            List.append(Q);
    return List;
}

bool TvqQueryBuilder::ShowsTabOf(const TvqSubQuery *Query) const
{
    if (FFilterTabsByActiveQueryPart == vqqpQuery || Query == FActiveSubQuery)
        return true;
    int ChainLength = 0;
    return FilteredTabs(this, ChainLength).contains(const_cast<TvqSubQuery *>(Query));
}

void TvqQueryBuilder::OrderSubQueries(const QList<TvqSubQuery *> &Order)
{
    // The places the subqueries of Order hold now take them in Order's order. The root query keeps its
    // place, the first: its tab comes first whatever place a layout gives it.
    QList<TvqSubQuery *> Wanted;
    // With root, A, B, C registered and Order holding C, A, Places is 1, 3 and the result is root,
    // C, B, A.
    QList<int> Places;
    for (int I = 0; I < FSubQueries.GetCount(); ++I) {
        Wanted.append(FSubQueries.GetItem(I));
        if (Wanted.last() != FRootQuery.get() && Order.contains(Wanted.last()))
            Places.append(I);
    }
    int Next = 0;
    // The same conditions as in the loop above, so Next stays within Places provided Order names
    // each subquery once.
    for (TvqSubQuery *Query : Order)
        if (Query != FRootQuery.get() && FSubQueries.IndexOf(Query) >= 0)
            Wanted[Places[Next++]] = Query;
    for (int I = 0; I < Wanted.size(); ++I)
        FSubQueries.Move(FSubQueries.IndexOf(Wanted[I]), I);
    UpdateSubQueryTabs();
}

void TvqQueryBuilder::UpdateSubQueryTabs()
{
    if (!FControlsCreated || FDestroying || !FRootQuery)
        return;
    // Returns null for a subquery without a tab, so the callers advance the page index only for
    // tabs that exist. A node being destroyed gets no new controls, but a tab it still has is
    // placed.
    auto Place = [](TvqSubQuery *Query, int Index) {
        if (!IsGoing(Query) && !Query->ControlsCreated() && Query->NeedsControls())
            Query->CreateControls();
        auto *Tab = dynamic_cast<IvqSubQueryControl *>(Query->GetTabSheet());
        if (Tab)
            Tab->SetPageIndex(Index);
        return Tab;
    };
    if (FFilterTabsByActiveQueryPart == vqqpQuery) {
        int Index = 0;
        for (int I = 0; I < FSubQueries.GetCount(); ++I)
            if (Place(FSubQueries.GetItem(I), Index))
                ++Index;
        return;
    }
    int ChainLength = 0;
    const QList<TvqSubQuery *> Shown = FilteredTabs(this, ChainLength);
    int Index = 0;
    // Ends as the innermost chain subquery that has a tab; tabs of inner subqueries are placed but
    // not brought to the front.
    IvqSubQueryControl *Last = nullptr;
    for (int I = 0; I < Shown.size(); ++I)
        if (IvqSubQueryControl *Tab = Place(Shown[I], Index)) {
            ++Index;
            if (I < ChainLength)
                Last = Tab;
        }
    if (Last)
        Last->Activate();
    for (int I = FSubQueries.GetCount() - 1; I >= 0; --I) {
        TvqSubQuery *Query = FSubQueries.GetItem(I);
        // The active subquery keeps its controls even when the filter leaves it out, in line with
        // ShowsTabOf.
        if (Query != FActiveSubQuery && !Shown.contains(Query) && Query->ControlsCreated() && !IsGoing(Query))
            Query->DestroyControls();
    }
}

// ---------------------------------------------------------------------------------------------------

void TvqQueryBuilder::ProtectControl(TvqNodeControl *Control)
{
    // Protection is not counted: however often a control is protected, one UnprotectControl
    // releases it.
    if (Control && !FProtectedControls.contains(Control))
        FProtectedControls.append(Control);
}

void TvqQueryBuilder::UnprotectControl(TvqNodeControl *Control)
{
    // Requests no pass itself; a queued control waits for the next FreeQueuedControls.
    FProtectedControls.removeAll(Control);
}

void TvqQueryBuilder::FreeQueuedControls()
{
    // Reset first, so a request made while controls are being destroyed below counts as a new one.
    FFreeRequested = false;
    std::vector<std::unique_ptr<TvqNodeControl>> Trash;
    std::vector<std::unique_ptr<TvqNodeControl>> Kept;
    for (std::unique_ptr<TvqNodeControl> &Control : FTrashList)
        (FProtectedControls.contains(Control.get()) ? Kept : Trash).push_back(std::move(Control));
    // Protected controls return to the queue in their old order before anything is destroyed, so
    // the list is whole again when destructors run.
    FTrashList = std::move(Kept);
    // Freed last: a control's destructor may queue another control.
    Trash.clear();
}

// ---------------------------------------------------------------------------------------------------

TvqMenuItem *TvqQueryBuilder::AddPopupMenuItem(TvqMenuItem *ParentItem, const QString &Caption,
                                               std::function<void(TvqMenuItem *)> OnClick, bool Default,
                                               bool Checked, bool Enabled, void *Data)
{
    return FPopupMenu->Add(ParentItem, Caption, std::move(OnClick), Default, Checked, Enabled, Data);
}

void TvqQueryBuilder::ClearPopupMenu()
{
    FPopupMenu->Clear();
}

void TvqQueryBuilder::PopupAt(QPoint Point)
{
    if (PopupHandler)
        PopupHandler(FPopupMenu.get(), Point);
}

void TvqQueryBuilder::DoValidatePopupMenu(TvqQueryBuilderControlOwner *Node, TvqNodeControl *Control)
{
    // The handler gets the shared menu itself, so what it adds or removes is what PopupAt then
    // passes on.
    if (OnValidatePopupMenu)
        OnValidatePopupMenu(this, Node, Control, FPopupMenu.get());
}
