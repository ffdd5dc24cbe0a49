/*
 * Shows one datasource as a box on the design pane and keeps the box and the model in step.
 * LoadState takes the position and size from the datasource and SaveState writes them back. User
 * changes pass through SetContentGeometry, which snaps them, and GeometryChanged, which lays out
 * the children, updates the link lines and saves. FLoading is up during LoadState and SaveState,
 * so that neither re-enters the other. FCollapsed decides the height and the list's visibility,
 * and a collapsed box is stored with height 0. Deletion is queued, so the box is not freed inside
 * its own event handler.
 */
#include "builder/design/vqQBDataSourceControl.h"

#include "builder/design/vqQBCanvas.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBFieldsList.h"
#include "builder/design/vqQBLinkControl.h"
#include "builder/design/vqQBLinkedObjects.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqFieldsListOptions.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

TvqQueryBuilderDataSourceControl::TvqQueryBuilderDataSourceControl(TvqDatasource *Datasource,
                                                                   TvqDesignHost *Host,
                                                                   TvqQueryBuilderWorkArea *Area)
    : TvqDataSourceControlBase(Area ? Area->viewport() : nullptr), FDatasource(Datasource), FHost(Host),
      FArea(Area)
{
    setObjectName(QStringLiteral("DatasourceBox"));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setMinimumWidth(64);
    hide();
    FFieldsList = new TvqQueryBuilderDatasourceFieldsList(this);
    FCollapseButton = new QToolButton(this);
    FCollapseButton->setAutoRaise(true);
    FCollapseButton->setFixedHeight(14);
    FCollapseButton->setIcon(QIcon(vqBuilderBitmap(QStringLiteral("VQQBDATASOURCE_COLLAPSE"))));
    FCollapseButton->setFocusPolicy(Qt::NoFocus);
    connect(FCollapseButton, &QToolButton::clicked, this, [this] { SetCollapsed(!FCollapsed); });
    // Scrolling the list moves the field rows that the lines point at, so it is handled like a
    // move of the box: lines are updated and OnLayoutChanged is called.
    connect(FFieldsList, &TvqCheckListBox::Scrolled, this, [this] { GeometryChanged(true); });
    if (FArea)
        FArea->AddBox(this);
    // The height of 100 is provisional; LoadState or AdjustHeight sets the one the rows need. The
    // width is the list's width plus a frame of 2 on each side.
    resize(FHost->Settings().DefaultTableWidth + 2 * FrameWidth, 100);
    UpdateMinHeight();
}

TvqQueryBuilderDataSourceControl::~TvqQueryBuilderDataSourceControl()
{
    // The button is a child of the pane's viewport, not of the box, so it would not be destroyed
    // along with the box's own children.
    DeleteLinkedObjectsButton();
    if (FArea)
        FArea->RemoveBox(this);
}

void TvqQueryBuilderDataSourceControl::DeleteLinkedObjectsButton()
{
    // The button stands for the field list's focus: freed with it, it would clear that focus, and the
    // list would reach back for the button half gone.
    QToolButton *Button = FLinkedObjectsButton;
    FLinkedObjectsButton = nullptr;
    if (!Button)
        return;
    Button->setFocusProxy(nullptr);
    delete Button;
}

void TvqQueryBuilderDataSourceControl::SetVisible(bool Visible)
{
    setVisible(Visible);
    if (FArea)
        FArea->UpdateScrollRange();
}

// Takes the box off the pane without destroying it. Clearing FArea makes the destructor skip
// RemoveBox, and the methods that need a pane then return early or fall back to plain widget
// geometry.
void TvqQueryBuilderDataSourceControl::DetachFromParent()
{
    DeleteLinkedObjectsButton();
    if (FArea)
        FArea->RemoveBox(this);
    FArea = nullptr;
    hide();
    setParent(nullptr);
}

QRect TvqQueryBuilderDataSourceControl::ContentGeometry() const
{
    // pos() is relative to the viewport and changes as the pane scrolls; the content position does
    // not, which is why the model stores the latter. PlaceAt does the reverse conversion.
    return FArea ? QRect(FArea->ViewportToContent(pos()), size()) : geometry();
}

void TvqQueryBuilderDataSourceControl::PlaceAt(const QRect &Content)
{
    // Places the box without snapping, so a position read from the model is taken as it was
    // stored.
    setGeometry(
        QRect(FArea ? FArea->ContentToViewport(Content.topLeft()) : Content.topLeft(), Content.size()));
}

// ---------------------------------------------------------------------------------------------------
// The model's side

void TvqQueryBuilderDataSourceControl::ApplyListAppearance()
{
    const TvqDesignSettings &S = FHost->Settings();
    QPalette P = FFieldsList->palette();
    P.setColor(QPalette::Base, S.TableColor.isValid() ? S.TableColor : palette().color(QPalette::Base));
    FFieldsList->setPalette(P);
    FFieldsList->setFont(S.TableFont);
}

void TvqQueryBuilderDataSourceControl::ApplyOptions(TvqQueryBuilderControlOwner *Owner)
{
    Q_UNUSED(Owner);
    const TvqDesignSettings &S = FHost->Settings();
    // The font has to be set before UpdateMinHeight, which may use the list's row height, and the
    // button's visibility before LayoutChildren, which reserves space only for a button that is
    // shown.
    ApplyListAppearance();
    // A box whose width was kept (a restored layout, a box the user sized) keeps it.
    if (FDatasource->Width() == 0)
        resize(S.DefaultTableWidth + 2 * FrameWidth, height());
    FDatasource->UpdateCaption();
    UpdateMinHeight();
    FCollapseButton->setVisible(FHost->Builder()->FieldsListOptions()->ShowCollapseExpandButton());
    LayoutChildren();
    update();
}

void TvqQueryBuilderDataSourceControl::SetCaption(const QString &Text)
{
    if (FCaption == Text)
        return;
    FCaption = Text;
    update(QRect(0, 0, width(), CaptionHeight + FrameWidth));
}

void TvqQueryBuilderDataSourceControl::SetFields()
{
    // A box standing at the height its rows need follows its fields as they become known or change (a
    // new derived table or CTE whose query the user is making, a table whose metadata is not in yet); so
    // does a box shorter than that while it lists no field. A box the user sized otherwise keeps its
    // height.
    const bool Follow =
        !FLoading && !FCollapsed && (ListsFields() ? height() == FittedHeight() : height() <= FittedHeight());
    // The test for Follow reads the old rows through ListsFields and FittedHeight, so it has to be
    // made before the list is emptied.
    FFieldsList->Clear();
    TSQLFromSource *Source = FDatasource->FromSource();
    TvqBaseSyntaxProvider *Provider =
        FDatasource->Context() ? FDatasource->Context()->SyntaxProvider() : nullptr;
    // The star row carries no text and a null field. ListsFields and GetFieldRect skip rows with a
    // null field, so a box with only this row still counts as listing no fields.
    if (Provider && Provider->SupportsObjectAsterisk() &&
        !FHost->Builder()->FieldsListOptions()->HideAsteriskItem())
        FFieldsList->AddItem(QString(), nullptr);
    if (TvqMetadataFieldsList *Fields = Source ? Source->Fields() : nullptr)
        for (int I = 0; I < Fields->GetCount(); ++I) {
            TvqMetadataField *Field = Fields->GetField(I);
            const QString Text = FHost->Settings().UseAltNames && !Field->AltName().isEmpty()
                                     ? Field->AltName()
                                     : Field->NameStrNotQuoted();
            FFieldsList->AddItem(Text, Field);
        }
    LayoutChildren();
    // The box now takes the height of its new rows, growing or shrinking. Passing false saves the
    // size and updates the lines without calling OnLayoutChanged, as the box has not moved.
    if (Follow && ListsFields() && height() != FittedHeight()) {
        AdjustHeight();
        GeometryChanged(false);
    }
}

bool TvqQueryBuilderDataSourceControl::ListsFields() const
{
    for (int I = 0; I < FFieldsList->Count(); ++I)
        if (FFieldsList->Field(I))
            return true;
    return false;
}

// Sets the check mark of each row anew from the model's list, so rows no longer in that list lose
// theirs. Fields are matched by pointer, not by name.
void TvqQueryBuilderDataSourceControl::SetCheckedFields()
{
    const QList<TvqMetadataField *> &Checked = FDatasource->CheckedFields();
    for (int I = 0; I < FFieldsList->Count(); ++I)
        FFieldsList->SetChecked(I, Checked.contains(FFieldsList->Field(I)));
}

// Compares first name parts under the context's own comparison rules, and the first row that
// matches wins. The alternate name counts only for a one-part name. An empty or null name, or a
// datasource without a context, leads to the caption strip.
QRect TvqQueryBuilderDataSourceControl::GetFieldRect(const TSQLQualifiedName *Field) const
{
    TastContextBase *Context = FDatasource->Context();
    const QRect Client(QPoint(0, 0), QSize(width() - 2 * FrameWidth, ClientHeight()));
    if (Context && Field && Field->GetCount() > 0) {
        for (int I = 0; I < FFieldsList->Count(); ++I) {
            const TvqMetadataField *F = FFieldsList->Field(I);
            if (!F || !F->Name() || F->Name()->GetCount() == 0)
                continue;
            const bool Same = Context->CompareNameParts(*F->Name()->GetItem(0), *Field->GetItem(0)) == 0 ||
                              (Field->GetCount() == 1 && F->AltNameId() &&
                               Context->CompareNameParts(*F->AltNameId(), *Field->GetItem(0)) == 0);
            if (!Same)
                continue;
            const QRect Row = FFieldsList->ItemRect(I).translated(
                FFieldsList->viewport()->mapTo(this, QPoint(0, 0)) - ClientOrigin());
            const QRect ListClient(FFieldsList->viewport()->mapTo(this, QPoint(0, 0)) - ClientOrigin(),
                                   FFieldsList->viewport()->size());
            // Both edges are clamped to the visible list, so a row scrolled out of view collapses
            // to a zero-height rectangle at the nearer edge. With a list from 0 to 100, a row at
            // 120 gives top 100 and height 0, while a row at -10 of height 20 gives top 0 and
            // height 10.
            const int Top = qBound(ListClient.top(), Row.top(), ListClient.top() + ListClient.height());
            const int Bottom =
                qBound(ListClient.top(), Row.top() + Row.height(), ListClient.top() + ListClient.height());
            return QRect(Row.left(), Top, Row.width(), Bottom - Top);
        }
    }
    // In client coordinates the caption lies above the origin: y = -18 here is y = 2 inside the
    // box, just below the top frame.
    return QRect(0, -CaptionHeight, Client.width(), CaptionHeight);
}

void TvqQueryBuilderDataSourceControl::SetClientHeight(int Value)
{
    resize(width(), Value + CaptionHeight + 2 * FrameWidth);
}

// Leaves room for the caption, the frame and either the collapse button or one list row. With the
// button that is 18 + 4 + 14 = 36. Since it becomes the widget's minimum height, later calls to
// resize cannot go below it.
void TvqQueryBuilderDataSourceControl::UpdateMinHeight()
{
    const int Chrome = CaptionHeight + 2 * FrameWidth;
    const bool Button = FHost->Builder()->FieldsListOptions()->ShowCollapseExpandButton();
    FMinHeight = Chrome + (Button ? FCollapseButton->height() : FFieldsList->ItemHeight());
    setMinimumHeight(FMinHeight);
}

bool TvqQueryBuilderDataSourceControl::event(QEvent *Event)
{
    const bool Result = TvqDataSourceControlBase::event(Event);
    // The base class handles the event first, and the row height is measured after that. The old
    // minimum is noted before it is replaced, because a box standing exactly there, such as a
    // collapsed one, has to follow it down as well as up.
    if ((Event->type() == QEvent::StyleChange || Event->type() == QEvent::ThemeChange) && !FDestroying) {
        const int Old = FMinHeight;
        const bool AtMinimum = height() == Old;
        UpdateMinHeight();
        if (AtMinimum && FMinHeight != Old)
            resize(width(), FMinHeight);
    }
    return Result;
}

void TvqQueryBuilderDataSourceControl::AdjustHeight()
{
    resize(width(), FCollapsed ? FMinHeight : FittedHeight());
}

// The result includes caption and frame. For a pane 500 high the limit is 480, and a
// MaxTableHeight of 300 lowers it to 300; rows of 400 plus a button of 14 then give 22 + min(278,
// 414) = 300. A MaxTableHeight of 0 sets no limit.
int TvqQueryBuilderDataSourceControl::FittedHeight() const
{
    const int Rows = FFieldsList->GetItemsHeight();
    // isVisibleTo ignores whether the box itself is shown, so the button is counted correctly
    // while the box is still hidden.
    const int Others = FCollapseButton->isVisibleTo(this) ? FCollapseButton->height() : 0;
    int Limit = INT_MAX / 2;
    if (FArea && FArea->ClientSize().height() > 0) {
        const int H = FArea->ClientSize().height();
        // Panes lower than 80 get a fixed limit of 60, which joins the other branch at 80 - 20 =
        // 60, so a very low pane cannot push the limit towards zero.
        Limit = H >= 80 ? H - 20 : 60;
    }
    const int MaxTable = FHost->Settings().MaxTableHeight;
    if (MaxTable > 0 && MaxTable < Limit)
        Limit = MaxTable;
    const int Chrome = height() - ClientHeight();
    return Chrome + qMin(Limit - Chrome, Rows + Others);
}

// Gives the box the height of its rows and the default width, dropping any width it had.
void TvqQueryBuilderDataSourceControl::AutoSize()
{
    AdjustHeight();
    resize(FHost->Settings().DefaultTableWidth + 2 * FrameWidth, height());
}

void TvqQueryBuilderDataSourceControl::SaveState(TvqQueryBuilderControlOwner *Owner)
{
    Q_UNUSED(Owner);
    if (FLoading)
        return;
    // While the flag is up, a SaveState or LoadState reached through the setters below returns at
    // once, so a half-written geometry is not read back.
    FLoading = true;
    const QRect R = ContentGeometry();
    FDatasource->SetLeft(R.left());
    FDatasource->SetTop(R.top());
    FDatasource->SetWidth(R.width());
    // The collapsed state has no field of its own in this exchange: height 0 stands for it, and
    // LoadState turns it back into a collapsed box.
    FDatasource->SetHeight(FCollapsed ? 0 : R.height());
    FLoading = false;
}

void TvqQueryBuilderDataSourceControl::LoadState(TvqQueryBuilderControlOwner *Owner)
{
    Q_UNUSED(Owner);
    if (FLoading)
        return;
    FLoading = true;
    TvqDatasource *D = FDatasource;
    if (D->FromSource() && D->FromSource()->Fields())
        SetFields();
    // The rows take the table font before the box is sized by them.
    ApplyListAppearance();
    const int X = D->Left();
    const int Y = D->Top();
    const int W = D->Width();
    const int H = D->Height();
    // Four zeros mean a box that was never placed. A collapsed box at the origin is not mistaken
    // for one, because its saved width is at least the minimum of 64.
    if (X || Y || W || H) {
        PlaceAt(QRect(X, Y, width(), height()));
        if (W == 0) {
            // A position without a width keeps the position but sizes the box automatically, then
            // writes that size to the model.
            AutoSize();
            D->SetWidth(width());
            D->SetHeight(height());
        } else {
            // Height 0 is a collapsed box: SaveState keeps it so, and so does a layout read while the
            // box did not exist (its pane not shown yet). Any other height is an expanded one.
            SetCollapsed(H == 0);
            // This has to follow SetCollapsed, which resizes the box through AdjustHeight when the
            // state changes. A stored height then replaces the fitted one, while a collapsed box
            // keeps the height it just got.
            resize(W, H == 0 ? height() : H);
        }
    } else {
        // The box has no stored place, so it is sized first and then put where the union subquery
        // finds room, or at the origin if there is none.
        AutoSize();
        D->SetWidth(width());
        D->SetHeight(height());
        const QPoint Free = D->UnionSubQuery() ? D->UnionSubQuery()->FindFreeBoxPosition(D) : QPoint();
        PlaceAt(QRect(Free, size()));
        D->SetLeft(Free.x());
        D->SetTop(Free.y());
    }
    FLoading = false;
    D->UpdateCheckedFields();
    // Qt delays the resize event of a hidden widget until it is shown, so the children are laid
    // out here directly, before the lines are updated.
    LayoutChildren();
    // The model may place a box it made earlier (a layout read back): its lines follow it at once.
    UpdateLines();
    if (FArea)
        FArea->UpdateScrollRange();
}

// ---------------------------------------------------------------------------------------------------
// Geometry

QRect TvqQueryBuilderDataSourceControl::SnapBounds(const QRect &Wanted) const
{
    int Step = FHost->Settings().SnapToGrid ? FHost->Settings().GridSize : 0;
    if (!FHost->Builder())
        Step = 5;
    int X = Wanted.left();
    int Y = Wanted.top();
    int W = Wanted.width();
    int H = Wanted.height();
    // With a step of 5, a box moved to x = 13 lands on 10. If its width is being changed to 100 as
    // well, the width becomes 103, so the right edge stays at 113. A plain move leaves width and
    // height equal to the present ones, so they are not adjusted.
    if (Step > 0) {
        // The remainder keeps the sign of the dividend, as the grid is measured from the content origin.
        const int DX = X % Step;
        const int DY = Y % Step;
        X -= DX;
        Y -= DY;
        if (W != width())
            W += DX;
        if (H != height())
            H += DY;
    }
    // Only the position is clamped: a box dragged to x = -30 stops at 0 with its width unchanged.
    return QRect(qMax(X, 0), qMax(Y, 0), W, H);
}

void TvqQueryBuilderDataSourceControl::SetContentGeometry(const QRect &Wanted)
{
    const QRect Old = ContentGeometry();
    const QRect New = SnapBounds(Wanted);
    // Compares the snapped rectangle, so a drag that stays within one grid step does not save,
    // redraw lines or notify the builder.
    if (New == Old)
        return;
    PlaceAt(New);
    GeometryChanged(New.topLeft() != Old.topLeft());
}

void TvqQueryBuilderDataSourceControl::GeometryChanged(bool Moved)
{
    if (FDestroying || !FArea)
        return;
    // GetFieldRect reads the list's place, so the children are laid out before the lines are
    // updated. SaveState comes after that and before OnLayoutChanged, so the handler finds the new
    // geometry in the model.
    LayoutChildren();
    UpdateLines();
    FArea->UpdateScrollRange();
    if (FLinkedObjectsButton && FLinkedObjectsButton->isVisible())
        ShowLinkedObjectsButton();
    SaveState(FDatasource);
    if (Moved && FHost->OnLayoutChanged)
        FHost->OnLayoutChanged(FHost);
}

// Splits the client area between button and list. QRect::bottom() is the last row inside the
// rectangle, hence the + 1: with a client from 20 to 119 and a button of 14, the button starts at
// 106. The list's height is held at 0 or more for a box too low for both.
void TvqQueryBuilderDataSourceControl::LayoutChildren()
{
    const QRect Client(ClientOrigin(), QSize(width() - 2 * FrameWidth, ClientHeight()));
    int ButtonHeight = FCollapseButton->isVisibleTo(this) ? FCollapseButton->height() : 0;
    const bool Top = FHost->Builder()->FieldsListOptions()->CollapseExpandButtonLocation() == alTop;
    if (ButtonHeight)
        FCollapseButton->setGeometry(Client.left(), Top ? Client.top() : Client.bottom() - ButtonHeight + 1,
                                     Client.width(), ButtonHeight);
    FFieldsList->setGeometry(Client.left(), Client.top() + (Top ? ButtonHeight : 0), Client.width(),
                             qMax(0, Client.height() - ButtonHeight));
    FFieldsList->setVisible(!FCollapsed);
}

void TvqQueryBuilderDataSourceControl::SetCollapsed(bool Value)
{
    if (FCollapsed == Value)
        return;
    // Set before AdjustHeight, which picks the height by this flag. Expanding gives the height
    // fitted to the rows, not the one the box had before it was collapsed.
    FCollapsed = Value;
    AdjustHeight();
    FCollapseButton->setIcon(QIcon(vqBuilderBitmap(Value ? QStringLiteral("VQQBDATASOURCE_EXPAND")
                                                         : QStringLiteral("VQQBDATASOURCE_COLLAPSE"))));
    LayoutChildren();
}

void TvqQueryBuilderDataSourceControl::UpdateLines()
{
    if (!FArea)
        return;
    for (TvqQueryBuilderLinkControl *Line : FArea->Lines())
        if (Line->Link()->LeftDatasource() == FDatasource || Line->Link()->RightDatasource() == FDatasource)
            Line->UpdatePosition();
}

void TvqQueryBuilderDataSourceControl::resizeEvent(QResizeEvent *Event)
{
    TvqDataSourceControlBase::resizeEvent(Event);
    LayoutChildren();
    // During LoadState the lines wait, since the box may be resized more than once; LoadState
    // updates them when it is done.
    if (!FLoading)
        UpdateLines();
}

// ---------------------------------------------------------------------------------------------------
// User actions

void TvqQueryBuilderDataSourceControl::BringToFront()
{
    raise();
    // Its linked-objects button stays above it (it may stand inside the caption).
    if (FLinkedObjectsButton && FLinkedObjectsButton->isVisible())
        FLinkedObjectsButton->raise();
    if (FArea)
        FArea->RaiseFocusedLineLayer();
}

void TvqQueryBuilderDataSourceControl::Activate()
{
    BringToFront();
    // A collapsed box has its list hidden, so it is raised but does not take the focus.
    if (FFieldsList->isVisible())
        FFieldsList->setFocus();
}

void TvqQueryBuilderDataSourceControl::Release()
{
    // The box calls this from its own mouse and key handlers, so the deletion waits for the event
    // loop. With the box as context object, Qt drops the call if the box is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { DeleteDatasource(); }, Qt::QueuedConnection);
}

void TvqQueryBuilderDataSourceControl::DeleteDatasource()
{
    TvqDatasource *D = FDatasource;
    // Release can be queued more than once before the first call runs; a later one stops here when
    // the datasource is already going.
    if (FDestroying || D->IsDestroying())
        return;
    // OnBeforeDeleteDatasource may refuse; the box then stays as it is.
    TvqQueryBuilder *B = FHost->Builder();
    vqInUpdate(B->RootQuery(), [&] { D->RequestDelete(); });
    B->RequestFreeQueuedControls();
}

void TvqQueryBuilderDataSourceControl::ShowLinkedObjectsButton()
{
    if (!FArea || FDestroying)
        return;
    // Runs before the checks below, so the other boxes lose their button even when this one does
    // not get its own.
    for (TvqQueryBuilderDataSourceControl *Other : FArea->Boxes())
        if (Other != this)
            Other->HideLinkedObjectsButton();
    if (!FHost->Builder()->DatasourceOptions()->ShowLinkedObjectsButton() ||
        !FDatasource->GetMetadataObject())
        return;
    if (!FLinkedObjectsButton) {
        FLinkedObjectsButton = new QToolButton(FArea->viewport());
        FLinkedObjectsButton->setObjectName(QStringLiteral("LinkedObjectsButton"));
        FLinkedObjectsButton->setFocusPolicy(Qt::NoFocus);
        // A press on a button that takes no focus gives it to the first parent that does, the design
        // pane, and the field list losing it hides the button before its click: the list stands for it.
        FLinkedObjectsButton->setFocusProxy(FFieldsList);
        FLinkedObjectsButton->setFixedSize(24, 24);
        FLinkedObjectsButton->setIcon(QIcon(vqBuilderBitmap(QStringLiteral("VQQBLINK"))));
        FLinkedObjectsButton->setToolTip(vqLocalizedMessage("vqQBAddLinkedObject"));
        connect(FLinkedObjectsButton, &QToolButton::clicked, this, [this] { ShowLinkedObjectsMenu(); });
    }
    // Beside the box's top right corner; where that would cover another box (boxes dropped close
    // together), inside the box's own caption, left of its close button.
    const QRect Beside(x() + width() - 3 + 5, y() + 2, 24, 24);
    bool Covers = false;
    for (TvqQueryBuilderDataSourceControl *Other : FArea->Boxes())
        Covers = Covers || (Other != this && Other->isVisible() && Other->geometry().intersects(Beside));
    const bool InCaption = Covers;
    if (InCaption != FButtonInCaption) {
        // paintEvent shortens the caption text by this flag, so a change needs the strip
        // repainted.
        FButtonInCaption = InCaption;
        update(QRect(0, 0, width(), CaptionHeight + FrameWidth));
    }
    if (InCaption) {
        const QRect Close = CloseButtonRect();
        FLinkedObjectsButton->setFixedSize(Close.height() - 2, Close.height() - 2);
        // In a box 200 wide the close button covers 180 to 197 and this one, 16 wide, covers 163
        // to 178, so the two do not overlap.
        FLinkedObjectsButton->move(pos() + QPoint(Close.left() - Close.height() + 1, Close.top() + 1));
    } else {
        FLinkedObjectsButton->setFixedSize(Beside.size());
        FLinkedObjectsButton->move(Beside.topLeft());
    }
    FLinkedObjectsButton->show();
    // BringToFront raises the button only if it is visible, so it has to come after show().
    BringToFront();
}

void TvqQueryBuilderDataSourceControl::HideLinkedObjectsButton()
{
    if (FLinkedObjectsButton)
        FLinkedObjectsButton->hide();
    if (FButtonInCaption) {
        FButtonInCaption = false;
        update(QRect(0, 0, width(), CaptionHeight + FrameWidth));
    }
}

void TvqQueryBuilderDataSourceControl::ShowLinkedObjectsMenu()
{
    TvqQueryBuilder *B = FHost->Builder();
    B->ClearPopupMenu();
    B->PopupMenu()->ImageList = QString::fromLatin1(vqLinkedObjectsImageList);
    vqFillLinkedObjectsMenu(FDatasource, nullptr);
    B->DoValidatePopupMenu(FDatasource, this);
    // The menu opens just under the button, or at the box's corner if there is no button. Both
    // points are relative to the viewport and are mapped to the screen below.
    const QPoint At =
        FLinkedObjectsButton ? FLinkedObjectsButton->geometry().bottomLeft() + QPoint(-2, 1) : pos();
    B->PopupAt(FArea ? FArea->viewport()->mapToGlobal(At) : At);
}

void TvqQueryBuilderDataSourceControl::ShowPopup(QPoint ScreenPoint)
{
    TvqQueryBuilder *B = FHost->Builder();
    TvqDatasource *D = FDatasource;
    // The casts decide what the menu offers: a derived table can be switched to, an object may
    // have a CTE to delete, and any other source has neither entry.
    auto *Object = dynamic_cast<TvqDatasourceObject *>(D);
    auto *Derived = dynamic_cast<TvqDatasourceQuery *>(D);
    auto Add = [B](const char *Key, std::function<void()> Action, bool Default = false) {
        B->AddPopupMenuItem(
            nullptr, vqLocalizedMessage(Key), [Action = std::move(Action)](TvqMenuItem *) { Action(); },
            Default);
    };
    auto AddLinkedObjects = [B, D] {
        vqFillLinkedObjectsMenu(D, B->AddPopupMenuItem(nullptr, vqLocalizedMessage("vqQBAddLinkedObject"),
                                                       nullptr, false, false,
                                                       D->GetMetadataObject() != nullptr));
    };
    B->ClearPopupMenu();
    if (!Derived)
        B->PopupMenu()->ImageList = QString::fromLatin1(vqLinkedObjectsImageList);
    Add("vqQBCheckAll", [D] { D->CheckAllFields(); });
    Add("vqQBUncheckAll", [D] { D->UncheckAllFields(); });
    B->AddPopupMenuItem(nullptr, QStringLiteral("-"), nullptr);
    if (Derived)
        Add("vqQBSwitchToDerivedTable", [B, Derived] { B->SetActiveSubQuery(Derived->SubQuery()); });
    Add("vqQBRemove", [this] { Release(); });
    if (Object) {
        if (TvqSubQuery *CTE = Object->CTESubQuery())
            Add("vqQBDeleteCTE", [CTE] { CTE->DeleteCTE(); });
        AddLinkedObjects();
    }
    Add(
        "vqQBEdit", [D] { D->ShowProperties(); }, true);
    Add("vqQBAftofitHeight", [this] { AdjustHeight(); });
    // A box of any other FROM source offers its linked objects last.
    if (!Object && !Derived)
        AddLinkedObjects();
    B->DoValidatePopupMenu(D, this);
    FHost->PopupOver(this, ScreenPoint);
}

void TvqQueryBuilderDataSourceControl::contextMenuEvent(QContextMenuEvent *Event)
{
    // The caption's menu comes with the button's release; the press goes no further than the box.
    Event->accept();
}

// Painting, hit testing and the placing of the linked-objects button share this rectangle, so a
// change here moves all of them together.
QRect TvqQueryBuilderDataSourceControl::CloseButtonRect() const
{
    return QRect(width() - FrameWidth - CaptionHeight, FrameWidth, CaptionHeight, CaptionHeight);
}

void TvqQueryBuilderDataSourceControl::paintEvent(QPaintEvent *Event)
{
    Q_UNUSED(Event);
    QPainter P(this);
    // The box itself takes no focus, so the list's focus decides whether the caption is drawn as
    // active.
    const bool Active = FFieldsList->hasFocus();
    P.fillRect(rect(), palette().color(QPalette::Mid));
    const QRect Caption(FrameWidth, FrameWidth, width() - 2 * FrameWidth, CaptionHeight);
    P.fillRect(Caption, palette().color(Active ? QPalette::Highlight : QPalette::Button));
    P.setPen(palette().color(Active ? QPalette::HighlightedText : QPalette::ButtonText));
    const QRect Text = Caption.adjusted(4, 0, FButtonInCaption ? -2 * CaptionHeight : -CaptionHeight, 0);
    P.drawText(Text, Qt::AlignVCenter | Qt::AlignLeft,
               P.fontMetrics().elidedText(FCaption, Qt::ElideRight, Text.width()));
    // The 18-pixel square is shrunk by 5 on each side, which leaves a cross of 8 pixels.
    const QRect Close = CloseButtonRect().adjusted(5, 5, -5, -5);
    P.drawLine(Close.topLeft(), Close.bottomRight());
    P.drawLine(Close.topRight(), Close.bottomLeft());
}

void TvqQueryBuilderDataSourceControl::enterEvent(QEnterEvent *Event)
{
    TvqDataSourceControlBase::enterEvent(Event);
    if (!FDestroying && isEnabled() && FFieldsList->isVisible() && FFieldsList->isEnabled() &&
        FFieldsList->focusPolicy() != Qt::NoFocus)
        FFieldsList->setFocus(Qt::MouseFocusReason);
}

void TvqQueryBuilderDataSourceControl::mousePressEvent(QMouseEvent *Event)
{
    BringToFront();
    if (FDestroying)
        return;
    Activate();
    const QPoint P = Event->position().toPoint();
    if (Event->button() != Qt::LeftButton)
        return;
    // Mode 3 is a press on the close button. It is tested before the edge, as the two zones
    // overlap, and acts only on release, so moving off the button first cancels it.
    if (CloseButtonRect().contains(P)) {
        FMouseMode = 3;
        return;
    }
    // The right and bottom edges resize, with a zone of 4 pixels: from x = 196 in a box 200 wide.
    // A press elsewhere on the box moves it.
    const bool OnEdge = P.x() >= width() - FrameWidth - 2 || P.y() >= height() - FrameWidth - 2;
    FMouseMode = OnEdge ? 2 : 1;
    // Global coordinates are used because the box moves under the mouse, which would shift local
    // ones during the drag.
    FMouseStart = Event->globalPosition().toPoint();
    FStartGeometry = ContentGeometry();
}

void TvqQueryBuilderDataSourceControl::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint P = Event->position().toPoint();
    // Mouse tracking delivers moves without a button held, so the cursor can show the resize zone
    // before a press.
    if (FMouseMode == 0) {
        const bool OnEdge = P.x() >= width() - FrameWidth - 2 || P.y() >= height() - FrameWidth - 2;
        setCursor(OnEdge ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    const QPoint Delta = Event->globalPosition().toPoint() - FMouseStart;
    // Each step starts from the geometry at the press plus the whole distance, so snapping does
    // not swallow slow drags: with a grid of 10, moving 7 leaves a box at 0 and moving 12 brings
    // it to 10.
    if (FMouseMode == 1)
        SetContentGeometry(FStartGeometry.translated(Delta));
    else if (FMouseMode == 2)
        SetContentGeometry(
            QRect(FStartGeometry.topLeft(), QSize(qMax(minimumWidth(), FStartGeometry.width() + Delta.x()),
                                                  qMax(FMinHeight, FStartGeometry.height() + Delta.y()))));
}

void TvqQueryBuilderDataSourceControl::mouseReleaseEvent(QMouseEvent *Event)
{
    const int Mode = FMouseMode;
    // Cleared before the close or menu action, so neither can leave a drag running.
    FMouseMode = 0;
    if (Mode == 3 && CloseButtonRect().contains(Event->position().toPoint()))
        Release();
    else if (Event->button() == Qt::RightButton && Event->position().y() < FrameWidth + CaptionHeight)
        ShowPopup(Event->globalPosition().toPoint());
}

void TvqQueryBuilderDataSourceControl::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && Event->position().y() < FrameWidth + CaptionHeight &&
        !CloseButtonRect().contains(Event->position().toPoint()))
        FDatasource->ShowProperties();
}

void TvqQueryBuilderDataSourceControl::keyPressEvent(QKeyEvent *Event)
{
    // The focus is normally in the list, and Qt passes a key that the list leaves unhandled up to
    // the box. Delete with a modifier goes to the base class.
    if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
        Release();
        return;
    }
    TvqDataSourceControlBase::keyPressEvent(Event);
}
