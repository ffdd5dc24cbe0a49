// TvqQueryBuilder: the active subquery and union subquery with their notifications, the deferred freeing
// of controls and the shared popup menu.
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "sqlcore/common/vqEvents.h"

void TvqQueryBuilder::SetActiveSubQuery(TvqSubQuery *Query)
{
    if (!Query)
        Query = FRootQuery.get();
    if (Query == FActiveSubQuery)
        return;
    ActiveSubQueryChanging();
    FActiveSubQuery = Query;
    if (FControlsCreated) {
        if (!Query->ControlsCreated())
            Query->CreateControls();
        if (auto *Tab = dynamic_cast<IvqSubQueryControl *>(Query->GetTabSheet()))
            Tab->Activate();
        if (Query->ActiveUnionSubQuery())
            Query->ShowActiveUnionSubQuery();
    }
    ActiveSubQueryChanged();
}

void TvqQueryBuilder::ActiveSubQueryChanging()
{
    if (FDestroying || FSubQueryChangingAnnounced)
        return;
    FSubQueryChangingAnnounced = true;
    DoActiveSubQueryChanging();
}

void TvqQueryBuilder::DoActiveSubQueryChanging()
{
    if (OnActiveSubQueryChanging)
        OnActiveSubQueryChanging(this);
    FActiveSubQueryChangingEvent->Notify(nullptr);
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
    FSubQueryChangingAnnounced = false;
    FSubQueryChangedPending = false;
    if (OnActiveSubQueryChanged)
        OnActiveSubQueryChanged(this);
    FActiveSubQueryChangedEvent->Notify(nullptr);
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
    FActiveUnionSubQueryChangingEvent->Notify(nullptr);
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
    FActiveUnionSubQueryChangedEvent->Notify(nullptr);
}

// ---------------------------------------------------------------------------------------------------

void TvqQueryBuilder::ProtectControl(TvqNodeControl *Control)
{
    if (Control && !FProtectedControls.contains(Control))
        FProtectedControls.append(Control);
}

void TvqQueryBuilder::UnprotectControl(TvqNodeControl *Control)
{
    FProtectedControls.removeAll(Control);
}

void TvqQueryBuilder::FreeQueuedControls()
{
    FFreeRequested = false;
    std::vector<std::unique_ptr<TvqNodeControl>> Trash;
    std::vector<std::unique_ptr<TvqNodeControl>> Kept;
    for (std::unique_ptr<TvqNodeControl> &Control : FTrashList)
        (FProtectedControls.contains(Control.get()) ? Kept : Trash).push_back(std::move(Control));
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
    if (OnValidatePopupMenu)
        OnValidatePopupMenu(this, Node, Control, FPopupMenu.get());
}
