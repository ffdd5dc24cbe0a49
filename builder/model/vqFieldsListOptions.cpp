/*
 * Fills column options with their defaults, copies them between objects, and keeps the four
 * columns of a field list sorted by DrawOrder. The Assign of a derived column class lets its base
 * class copy the shared options first and then adds its own, so a source of a base class fills
 * only the shared part. When the list's options change, DoChanged sorts the columns again before
 * the inherited handling runs.
 */
#include "builder/model/vqFieldsListOptions.h"

#include "builder/model/vqUpdateBracket.h"

#include <algorithm>

// Needs a local Src of the right class in scope: VQ_COPY(Width) becomes SetWidth(Src->Width()), so
// a copied value goes through the setter like any other change.
#define VQ_COPY(Name) Set##Name(Src->Name())

void TvqFieldsListBaseColumnOptions::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TvqFieldsListBaseColumnOptions *>(Source);
    // A null Source or one of an unrelated class also lands here, as the cast gives null for both;
    // the base class decides what happens then.
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    vqInUpdate(this, [&] {
        VQ_COPY(Visible);
        VQ_COPY(DrawOrder);
        VQ_COPY(Width);
        VQ_COPY(Margin);
        VQ_COPY(Prefix);
        VQ_COPY(Suffix);
    });
}

// The mark column comes first (DrawOrder 0) and differs from the base defaults in two ways: Width
// is 10 instead of 0, and Margin is 0 instead of 2.
TvqFieldsListMarkColumnOptions::TvqFieldsListMarkColumnOptions(TvqUpdatablePersistent *Parent)
    : TvqFieldsListBaseColumnOptions(Parent)
{
    BeginUpdate();
    SetDrawOrder(0);
    SetWidth(10);
    SetMargin(0);
    EndUpdate();
}

void TvqFieldsListMarkColumnOptions::Assign(const TPersistent *Source)
{
    // The inherited Assign opens its own bracket inside this one; the outer bracket holds its
    // copies and PKIcon together as one update.
    vqInUpdate(this, [&] {
        TvqFieldsListBaseColumnOptions::Assign(Source);
        // Cast again, because the inherited Assign also accepts other column classes: from a name
        // column, for instance, the six shared options are taken and PKIcon stays as it is.
        if (const auto *Src = dynamic_cast<const TvqFieldsListMarkColumnOptions *>(Source))
            VQ_COPY(PKIcon);
    });
}

void TvqFieldsListBaseTextColumnOptions::Assign(const TPersistent *Source)
{
    vqInUpdate(this, [&] {
        TvqFieldsListBaseColumnOptions::Assign(Source);
        if (const auto *Src = dynamic_cast<const TvqFieldsListBaseTextColumnOptions *>(Source)) {
            VQ_COPY(FontStyle);
            VQ_COPY(FontColor);
        }
    });
}

TvqFieldsListNameColumnOptions::TvqFieldsListNameColumnOptions(TvqUpdatablePersistent *Parent)
    : TvqFieldsListBaseTextColumnOptions(Parent)
{
    BeginUpdate();
    SetDrawOrder(1);
    EndUpdate();
}

void TvqFieldsListNameColumnOptions::Assign(const TPersistent *Source)
{
    vqInUpdate(this, [&] {
        TvqFieldsListBaseTextColumnOptions::Assign(Source);
        if (const auto *Src = dynamic_cast<const TvqFieldsListNameColumnOptions *>(Source)) {
            VQ_COPY(PKFontStyle);
            VQ_COPY(PKFontColor);
        }
    });
}

TvqFieldsListTypeColumnOptions::TvqFieldsListTypeColumnOptions(TvqUpdatablePersistent *Parent)
    : TvqFieldsListBaseTextColumnOptions(Parent)
{
    BeginUpdate();
    SetDrawOrder(2);
    SetMargin(3);
    SetFontColor(clGrayText);
    EndUpdate();
}

void TvqFieldsListTypeColumnOptions::Assign(const TPersistent *Source)
{
    vqInUpdate(this, [&] {
        TvqFieldsListBaseTextColumnOptions::Assign(Source);
        if (const auto *Src = dynamic_cast<const TvqFieldsListTypeColumnOptions *>(Source))
            VQ_COPY(FieldTypeCase);
    });
}

TvqFieldsListDescriptionColumnOptions::TvqFieldsListDescriptionColumnOptions(TvqUpdatablePersistent *Parent)
    : TvqFieldsListBaseTextColumnOptions(Parent)
{
    BeginUpdate();
    SetVisible(false);
    SetDrawOrder(3);
    SetMargin(3);
    SetFontColor(clGrayText);
    EndUpdate();
}

// ---------------------------------------------------------------------------------------------------

TvqFieldsListOptions::TvqFieldsListOptions()
{
    // The columns report to this object only once it holds all four.
    FMark = std::make_unique<TvqFieldsListMarkColumnOptions>(nullptr);
    FName = std::make_unique<TvqFieldsListNameColumnOptions>(nullptr);
    FType = std::make_unique<TvqFieldsListTypeColumnOptions>(nullptr);
    FDescription = std::make_unique<TvqFieldsListDescriptionColumnOptions>(nullptr);
    // The casts give the list one element type; the four pointers are of different classes, from
    // which the loop could not deduce one.
    for (TvqUpdatablePersistent *Column : {static_cast<TvqUpdatablePersistent *>(FMark.get()),
                                           static_cast<TvqUpdatablePersistent *>(FName.get()),
                                           static_cast<TvqUpdatablePersistent *>(FType.get()),
                                           static_cast<TvqUpdatablePersistent *>(FDescription.get())})
        Column->SetParent(this);
    // Sorted here directly, so that FSorted is filled after construction without depending on a
    // change being reported.
    SortColumns();
}

TvqFieldsListOptions::~TvqFieldsListOptions() = default;

void TvqFieldsListOptions::SortColumns()
{
    // Starts from the fixed order each time, not from the last result, so columns of equal
    // DrawOrder stand as listed here. With name moved to 3, the values 0, 3, 2, 3 give mark, type,
    // name, description: name stays before description.
    FSorted = {FMark.get(), FName.get(), FType.get(), FDescription.get()};
    std::stable_sort(FSorted.begin(), FSorted.end(),
                     [](const TvqFieldsListBaseColumnOptions *A, const TvqFieldsListBaseColumnOptions *B) {
                         return A->DrawOrder() < B->DrawOrder();
                     });
}

void TvqFieldsListOptions::DoChanged()
{
    // Must come before the inherited call, so that whatever reacts to the change reads
    // SortedColumns in the new order.
    SortColumns();
    TvqUpdatablePersistent::DoChanged();
}

void TvqFieldsListOptions::SetCollapseExpandButtonLocation(TAlign Value)
{
    if (Value != alTop && Value != alBottom)
        throw Exception(QStringLiteral("TvqFieldsListOptions.CollapseExpandButtonLocation: the only valid "
                                       "values are alTop and alBottom"));
    if (Value == FCollapseExpandButtonLocation)
        return;
    FCollapseExpandButtonLocation = Value;
    Changed();
}

void TvqFieldsListOptions::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TvqFieldsListOptions *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    vqInUpdate(this, [&] {
        // The values are copied into the existing column objects, which are not replaced: the
        // pointers in FSorted and those handed out by the accessors stay valid.
        FMark->Assign(Src->FMark.get());
        FName->Assign(Src->FName.get());
        FType->Assign(Src->FType.get());
        FDescription->Assign(Src->FDescription.get());
        VQ_COPY(SortType);
        VQ_COPY(HideAsteriskItem);
        VQ_COPY(SelectAllFieldsByDefault);
        VQ_COPY(ShowCollapseExpandButton);
        VQ_COPY(CollapseExpandButtonLocation);
    });
}
