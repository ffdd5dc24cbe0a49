/*
 * Copies and changes the builder's settings and reports the changes. Each Assign casts its source
 * to its own class and copies through the setters, which skip equal values; a source of another
 * class, or null, goes to the base class's Assign. Where many properties are copied, an update
 * bracket gathers the reports into one. The add-object form options also own a constraints object
 * and consult a callback for the open dialog's size, so their width and height can come from the
 * dialog instead of the stored fields.
 */
#include "builder/model/vqOptions.h"

#include "builder/model/vqUpdateBracket.h"

// Copies one property from Src through its setter.
#define VQ_COPY(Name) Set##Name(Src->Name())

void TvqTreeOptions::SetTreeWidth(int Value)
{
    // Zero is accepted. A negative value leaves the old width, whereas StoreTreeWidth turns it
    // into 0: from 150, SetTreeWidth(-5) keeps 150 and StoreTreeWidth(-5) stores 0.
    if (Value < 0 || Value == FTreeWidth)
        return;
    FTreeWidth = Value;
    Changed();
}

void TvqTreeOptions::Assign(const TPersistent *Source)
{
    // The local must be called Src, because VQ_COPY names it: VQ_COPY(TreeVisible) becomes
    // SetTreeVisible(Src->TreeVisible()).
    const auto *Src = dynamic_cast<const TvqTreeOptions *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    vqInUpdate(this, [&] {
        VQ_COPY(TreeVisible);
        VQ_COPY(TreeColor);
        VQ_COPY(UnionsNodeText);
        VQ_COPY(ShowFields);
        VQ_COPY(FieldsNodeText);
        VQ_COPY(ShowFrom);
        VQ_COPY(FromNodeText);
        VQ_COPY(ImageList);
        VQ_COPY(QueriesImageIndex);
        VQ_COPY(FieldsImageIndex);
        VQ_COPY(FieldImageIndex);
        VQ_COPY(FromImageIndex);
        VQ_COPY(FromObjImageIndex);
        VQ_COPY(ExpandQueryNodes);
        VQ_COPY(ExpandUnionsNodes);
        VQ_COPY(ExpandFieldsNodes);
        VQ_COPY(ExpandFromNodes);
    });
}

void TvqMetadataTreeOptions::SetTreeWidth(int Value)
{
    if (Value < 0 || Value == FTreeWidth)
        return;
    FTreeWidth = Value;
    Changed();
}

void TvqMetadataTreeOptions::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TvqMetadataTreeOptions *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    // A property declared with VQ_OPTION is copied only if it has a line here; one without a line
    // keeps the target's value.
    vqInUpdate(this, [&] {
        VQ_COPY(TreeVisible);
        VQ_COPY(TreeColor);
        VQ_COPY(ShowUserTables);
        VQ_COPY(ShowUserViews);
        VQ_COPY(ShowUserProcedures);
        VQ_COPY(ShowUserSynonyms);
        VQ_COPY(ShowSystemTables);
        VQ_COPY(ShowSystemViews);
        VQ_COPY(ShowSystemProcedures);
        VQ_COPY(ShowSystemSynonyms);
        VQ_COPY(TablesNodeName);
        VQ_COPY(ViewsNodeName);
        VQ_COPY(ProceduresNodeName);
        VQ_COPY(SynonymsNodeName);
        VQ_COPY(GroupingType);
        VQ_COPY(SortingType);
        VQ_COPY(ImageList);
        VQ_COPY(DatabaseImageIndex);
        VQ_COPY(SchemaImageIndex);
        VQ_COPY(TablesNodeImageIndex);
        VQ_COPY(ViewsNodeImageIndex);
        VQ_COPY(ProceduresNodeImageIndex);
        VQ_COPY(UserTablesImageIndex);
        VQ_COPY(SystemTablesImageIndex);
        VQ_COPY(UserViewsImageIndex);
        VQ_COPY(SystemViewsImageIndex);
        VQ_COPY(UserProceduresImageIndex);
        VQ_COPY(SystemProceduresImageIndex);
        VQ_COPY(UserSynonymsImageIndex);
        VQ_COPY(SystemSynonymsImageIndex);
    });
}

void TvqSelectListOptions::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TvqSelectListOptions *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    // ShowNullOrderingInSortTypeColumn and the toolbar image names are not copied, so the target
    // keeps its own.
    vqInUpdate(this, [&] {
        VQ_COPY(UseMSStyleGrouping);
        VQ_COPY(AcceptTabs);
        VQ_COPY(ShowToolbarColumn);
        VQ_COPY(CreateColumnAliasesFromAltNames);
        VQ_COPY(CreateColumnAliasesForUnnamedColumns);
        VQ_COPY(ResolveColumnNamingConflictsAutomatically);
        VQ_COPY(SelectColumnWidth);
        VQ_COPY(ExpressionColumnWidth);
        VQ_COPY(AggregateColumnWidth);
        VQ_COPY(AliasColumnWidth);
        VQ_COPY(SortTypeColumnWidth);
        VQ_COPY(SortOrderColumnWidth);
        VQ_COPY(GroupingColumnWidth);
        VQ_COPY(GroupingTypeColumnWidth);
        VQ_COPY(ConditionsTypeColumnWidth);
        VQ_COPY(ConditionsColumnWidth);
        VQ_COPY(OLEDragAndDrop);
    });
}

void TvqLinkOptions::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TvqLinkOptions *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    // There is no bracket here, so unless the caller holds one, each property that differs makes
    // its own report.
    VQ_COPY(LinkManipulations);
    VQ_COPY(CreateLinksFromRelations);
    VQ_COPY(CreateLinksByIdenticalFieldNames);
    VQ_COPY(LinkCompatibleTypesOnly);
    // Copied field to field, since this flag changes without a report; a target that differs in
    // nothing else stays silent.
    FCreateWhereJoinsByDefault = Src->FCreateWhereJoinsByDefault;
}

void TvqOptionsView::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TvqOptionsView *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    vqInUpdate(this, [&] {
        VQ_COPY(SplitterResizeUpdate);
        VQ_COPY(TreeMargins);
    });
}

void TvqDesignPaneOptions::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TvqDesignPaneOptions *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    // Copied without a bracket, as in the link options: a listener can be called after the first
    // margin, while the other values are still the old ones.
    VQ_COPY(LayoutHorzMargin);
    VQ_COPY(LayoutVertMargin);
    VQ_COPY(LayoutHorzInterval);
    VQ_COPY(LayoutVertInterval);
}

void TvqDatasourceOptions::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TvqDatasourceOptions *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    VQ_COPY(ShowLinkedObjectsButton);
}

void TvqAddObjectSizeConstraints::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TvqAddObjectSizeConstraints *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    // The four limits are copied as they are; no check compares a minimum with its maximum.
    vqInUpdate(this, [&] {
        VQ_COPY(MinHeight);
        VQ_COPY(MinWidth);
        VQ_COPY(MaxHeight);
        VQ_COPY(MaxWidth);
    });
}

// ---------------------------------------------------------------------------------------------------

TvqAddObjectFormOptions::TvqAddObjectFormOptions()
    : FConstraints(std::make_unique<TvqAddObjectSizeConstraints>(this))
{
    // Raises the class defaults of 342 high and 294 wide to 430 each, with the bracket joining the
    // two changes.
    FConstraints->BeginUpdate();
    FConstraints->SetMinHeight(430);
    FConstraints->SetMinWidth(430);
    FConstraints->EndUpdate();
}

TvqAddObjectFormOptions::~TvqAddObjectFormOptions() = default;

void TvqAddObjectFormOptions::SetConstraints(const TvqAddObjectSizeConstraints *Value)
{
    // Value is copied, not taken over, so the caller keeps its object and the pointer from
    // Constraints() stays good. Null, or the object already held, copies nothing.
    if (Value && Value != FConstraints.get())
        FConstraints->Assign(Value);
    // Reported even when nothing was copied.
    Changed();
}

int TvqAddObjectFormOptions::Width() const
{
    // The callback fills both sizes, so H is needed here although only W is returned.
    int W = FWidth;
    int H = FHeight;
    if (DialogSize && DialogSize(W, H))
        return W;
    // Reached when no callback is set or it returns false; what it may have written to W is then
    // dropped.
    return FWidth;
}

int TvqAddObjectFormOptions::Height() const
{
    int W = FWidth;
    int H = FHeight;
    if (DialogSize && DialogSize(W, H))
        return H;
    return FHeight;
}

void TvqAddObjectFormOptions::SetWidth(int Value)
{
    // There is no test for an equal value, so setting the same width again still reports.
    FWidth = Value;
    // The report must come before the callback is asked, since it is what makes the dialog resize.
    // If 300 is requested and the dialog ends at 430, FWidth is first 300 and then 430.
    Changed();
    int W = FWidth;
    int H = FHeight;
    if (DialogSize && DialogSize(W, H))
        FWidth = W;
}

void TvqAddObjectFormOptions::SetHeight(int Value)
{
    // Works as SetWidth does, with the stored width passed along only to complete the pair.
    FHeight = Value;
    Changed();
    int W = FWidth;
    int H = FHeight;
    if (DialogSize && DialogSize(W, H))
        FHeight = H;
}

void TvqAddObjectFormOptions::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TvqAddObjectFormOptions *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    vqInUpdate(this, [&] {
        VQ_COPY(Enabled);
        VQ_COPY(ShowAsModal);
        VQ_COPY(Position);
        VQ_COPY(ListViewStyle);
        VQ_COPY(ImageListSmall);
        VQ_COPY(ImageListLarge);
        VQ_COPY(ImageIndexTables);
        VQ_COPY(ImageIndexViews);
        VQ_COPY(ImageIndexProcs);
        VQ_COPY(ImageIndexSynonyms);
        VQ_COPY(ImageIndexQueries);
        VQ_COPY(TablesVisible);
        VQ_COPY(ViewsVisible);
        VQ_COPY(ProceduresVisible);
        VQ_COPY(SynonymsVisible);
        SetConstraints(Src->Constraints());
        // Width() and Height() ask the source's dialog first, so an open dialog's current size is
        // copied, not its stored one. The DialogSize callback itself stays with its own object.
        SetWidth(Src->Width());
        SetHeight(Src->Height());
    });
}
