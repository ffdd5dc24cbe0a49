/*
 * Implements the builder's base widgets on top of Qt's, plus the drawing helpers they share. The
 * splitter only resizes its pane and emits PaneResized; placing the pane, the handle and their
 * neighbours is left to whoever handles that signal. The check list scrolls by whole rows: its
 * scroll bar value is the index of the top row, and painting, hit testing and the wheel all work
 * from it. Row height follows the font, so a change of font, size or row count has to go through
 * UpdateScrollRange. Check box painting and clicks both use GetCheckBoxSize.
 */
#include "builder/design/vqQBControls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

// ---------------------------------------------------------------------------------------------------
// Splitter

TvqSplitterBase::TvqSplitterBase(QWidget *Parent) : QWidget(Parent)
{
    // paintEvent fills the whole handle itself.
    setAutoFillBackground(false);
}

void TvqSplitterBase::AttachRightOf(QWidget *Pane)
{
    // FAlign tells where the pane lies as seen from the handle, so a handle right of its pane has
    // alLeft. The pane is kept as a plain pointer, not owned, and must live as long as the
    // splitter uses it.
    FPane = Pane;
    FAlign = alLeft;
    setCursor(Qt::SplitHCursor);
}

void TvqSplitterBase::AttachLeftOf(QWidget *Pane)
{
    FPane = Pane;
    FAlign = alRight;
    setCursor(Qt::SplitHCursor);
}

void TvqSplitterBase::AttachAbove(QWidget *Pane)
{
    FPane = Pane;
    FAlign = alBottom;
    setCursor(Qt::SplitVCursor);
}

int TvqSplitterBase::Thickness() const
{
    // Before an Attach call FAlign is alNone, which counts as horizontal here and gives the
    // height.
    return FAlign == alLeft || FAlign == alRight ? width() : height();
}

void TvqSplitterBase::SetThickness(int Value)
{
    if (FAlign == alLeft || FAlign == alRight)
        resize(Value, height());
    else
        resize(width(), Value);
}

int TvqSplitterBase::PaneSize() const
{
    if (!FPane)
        return 0;
    return FAlign == alLeft || FAlign == alRight ? FPane->width() : FPane->height();
}

void TvqSplitterBase::SetPaneSize(int Value)
{
    if (!FPane || FAlign == alNone)
        return;
    // Negative sizes, as a drag past the pane's far edge gives, become 0. QWidget::resize also
    // keeps to the pane's minimum and maximum, so PaneSize() may differ from Value afterwards.
    if (FAlign == alLeft || FAlign == alRight)
        FPane->resize(qMax(0, Value), FPane->height());
    else
        FPane->resize(FPane->width(), qMax(0, Value));
    emit PaneResized();
}

void TvqSplitterBase::CollapsePane()
{
    // A pane already at 0 is left alone; a second collapse would otherwise overwrite the saved
    // size with 0.
    if (!FPane || FAlign == alNone || PaneSize() == 0)
        return;
    FSavedSize = PaneSize();
    SetPaneSize(0);
}

void TvqSplitterBase::RestorePane()
{
    if (!FPane || FAlign == alNone || PaneSize() != 0)
        return;
    // Only CollapsePane saves a size. A pane dragged shut comes back at the size of the last
    // collapse, or at 30.
    SetPaneSize(FSavedSize ? FSavedSize : 30);
}

void TvqSplitterBase::paintEvent(QPaintEvent *Event)
{
    Q_UNUSED(Event);
    QPainter P(this);
    P.fillRect(rect(), palette().color(QPalette::Button));
}

void TvqSplitterBase::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    // Screen coordinates, because the handle itself moves when the owner lays out again during the
    // drag, which would shift positions measured within it.
    FDragStart = FAlign == alBottom ? int(Event->globalPosition().y()) : int(Event->globalPosition().x());
    FDragStartSize = PaneSize();
}

void TvqSplitterBase::mouseMoveEvent(QMouseEvent *Event)
{
    if (FDragStart < 0 || !FResizeUpdate)
        return;
    const int Pos = FAlign == alBottom ? int(Event->globalPosition().y()) : int(Event->globalPosition().x());
    // A pane below or to the left grows as the handle moves away from it.
    const int Delta = FAlign == alLeft ? Pos - FDragStart : FDragStart - Pos;
    // Counted from the size at the press, not the current one, so clamping at 0 doesn't add up.
    // With the pane at the right, a press at 500 and size 200, moving to 460 gives 240, and
    // returning to 500 gives 200 again.
    SetPaneSize(FDragStartSize + Delta);
}

void TvqSplitterBase::mouseReleaseEvent(QMouseEvent *Event)
{
    if (FDragStart >= 0 && !FResizeUpdate) {
        // With live resizing off, mouseMoveEvent returns early. Switching it on for this one call
        // applies the whole drag at once, and it must happen before FDragStart is reset below.
        FResizeUpdate = true;
        mouseMoveEvent(Event);
        FResizeUpdate = false;
    }
    FDragStart = -1;
}

// ---------------------------------------------------------------------------------------------------
// Design area, tree

TvqDesignAreaBase::TvqDesignAreaBase(QWidget *Parent) : QAbstractScrollArea(Parent) {}

TvqTreeViewBase::TvqTreeViewBase(QWidget *Parent) : QTreeWidget(Parent)
{
    setHeaderHidden(true);
    // Stops editing by the user; code can still change captions through SetNodeText.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TvqTreeViewBase::BeginUpdate()
{
    // Calls nest: only the outermost BeginUpdate stops painting, and only its matching EndUpdate
    // starts it again.
    if (FUpdateCount++ == 0)
        setUpdatesEnabled(false);
}

void TvqTreeViewBase::EndUpdate()
{
    // A surplus EndUpdate is ignored, so the count can't drop below 0 and upset the next pair.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        setUpdatesEnabled(true);
}

QList<QTreeWidgetItem *> TvqTreeViewBase::GetAllNodes() const
{
    QList<QTreeWidgetItem *> List;
    // The iterator takes a non-const tree, hence the cast; the loop only reads. Children of
    // collapsed nodes are included.
    for (QTreeWidgetItemIterator It(const_cast<TvqTreeViewBase *>(this)); *It; ++It)
        List.append(*It);
    return List;
}

QTreeWidgetItem *TvqTreeViewBase::AddChildNode(QTreeWidgetItem *Parent, void *Data)
{
    auto *Node = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(this);
    // The pointer is stored as a quintptr, and NodeData must read back that same type. The tree
    // doesn't own what it points to.
    Node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(Data)));
    return Node;
}

void *TvqTreeViewBase::NodeData(const QTreeWidgetItem *Node)
{
    return Node ? reinterpret_cast<void *>(Node->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Check list

TvqCheckListBox::TvqCheckListBox(QWidget *Parent) : QAbstractScrollArea(Parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    // A null event means "measure now": it sets the first row height from the font without passing
    // anything to the base class.
    changeEvent(nullptr);
}

void TvqCheckListBox::AddItem(const QString &Text, void *Object)
{
    FItems.append(TItem{Text, Object, false, true});
    UpdateScrollRange();
    viewport()->update();
}

void TvqCheckListBox::Clear()
{
    FItems.clear();
    // The old index would point past the end of the emptied list.
    FItemIndex = -1;
    UpdateScrollRange();
    viewport()->update();
}

void TvqCheckListBox::SetChecked(int Index, bool Value)
{
    if (Index < 0 || Index >= Count() || FItems[Index].Checked == Value)
        return;
    // ClickCheck isn't called from here, so changes made by code don't look like clicks by the
    // user.
    FItems[Index].Checked = Value;
    viewport()->update(ItemRect(Index));
}

void TvqCheckListBox::SetItemIndex(int Index)
{
    // -1 is accepted and clears the selection. The list doesn't scroll to the new row.
    if (Index < -1 || Index >= Count() || Index == FItemIndex)
        return;
    FItemIndex = Index;
    viewport()->update();
}

int TvqCheckListBox::TopIndex() const
{
    return verticalScrollBar()->value();
}

void TvqCheckListBox::SetTopIndex(int Index)
{
    // The scroll bar clamps the value to its range, so an index too near the end stops at the last
    // full page.
    verticalScrollBar()->setValue(Index);
}

QRect TvqCheckListBox::ItemRect(int Index) const
{
    // With rows 16 high and top row 3, row 5 starts at y 32 and row 1 at -32, above the viewport.
    return QRect(0, (Index - TopIndex()) * FItemHeight, viewport()->width(), FItemHeight);
}

int TvqCheckListBox::ItemAtPos(QPoint Pos) const
{
    // Negative y must be caught first: integer division rounds toward zero, so -5 / 16 would be 0
    // and hit the top row.
    if (Pos.y() < 0 || Pos.x() < 0 || Pos.x() >= viewport()->width())
        return -1;
    const int Index = Pos.y() / FItemHeight + TopIndex();
    return Index < Count() ? Index : -1;
}

int TvqCheckListBox::CheckHitRow(QPoint Pos) const
{
    const int Index = ItemAtPos(Pos);
    // Boxes of disabled rows can't be hit. This only tests the point; mousePressEvent does the
    // toggling.
    if (Index < 0 || !FItems[Index].Enabled)
        return -1;
    const QRect R = ItemRect(Index);
    const int CheckWidth = GetCheckBoxSize().width() + 4;
    if (layoutDirection() == Qt::RightToLeft)
        return Pos.x() > R.right() - CheckWidth && Pos.x() < R.right() ? Index : -1;
    // With a box 13 wide the strip is 17, so x from 0 to 16 hits; paintEvent reserves the same
    // width, and the two must change together.
    return Pos.x() - R.left() < CheckWidth ? Index : -1;
}

void TvqCheckListBox::UpdateScrollRange()
{
    // Only whole rows count, so the last row can be brought fully into view. A viewport 100 high
    // with rows of 16 shows 6; 10 rows then give a range of 0 to 4.
    const int Visible = FItemHeight > 0 ? viewport()->height() / FItemHeight : 0;
    verticalScrollBar()->setRange(0, qMax(0, Count() - Visible));
    verticalScrollBar()->setPageStep(qMax(1, Visible));
}

void TvqCheckListBox::DrawItem(QPainter *Painter, int Index, const QRect &Rect, bool Selected)
{
    // The base paints no text; a subclass overrides this to show its rows.
    Q_UNUSED(Painter);
    Q_UNUSED(Index);
    Q_UNUSED(Rect);
    Q_UNUSED(Selected);
}

void TvqCheckListBox::paintEvent(QPaintEvent *Event)
{
    Q_UNUSED(Event);
    QPainter P(viewport());
    P.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const int First = TopIndex();
    for (int I = First; I < Count(); ++I) {
        const QRect R = ItemRect(I);
        if (R.top() > viewport()->height())
            break;
        const bool Selected = I == FItemIndex;
        if (Selected)
            P.fillRect(R, palette().color(hasFocus() ? QPalette::Highlight : QPalette::Midlight));
        // Saved for each row so that a DrawItem override can change pen, font or clip without
        // affecting the next row.
        P.save();
        P.setPen(palette().color(Selected && hasFocus() ? QPalette::HighlightedText : QPalette::Text));
        DrawCheckBox(&P, QRect(R.left(), R.top(), GetCheckBoxSize().width() + 4, R.height()),
                     FItems[I].Checked ? 1 : 0, FItems[I].Enabled && isEnabled());
        DrawItem(&P, I, R.adjusted(GetCheckBoxSize().width() + 4, 0, 0, 0), Selected);
        P.restore();
    }
}

void TvqCheckListBox::mousePressEvent(QMouseEvent *Event)
{
    const QPoint Pos = Event->position().toPoint();
    const int Index = ItemAtPos(Pos);
    // Any button selects the row, but only the left one goes on to toggle.
    if (Index >= 0)
        SetItemIndex(Index);
    if (Event->button() != Qt::LeftButton)
        return;
    const int Toggle = CheckHitRow(Pos);
    if (Toggle >= 0) {
        // The new state is set before ClickCheck, so an override reads the value after the click.
        SetChecked(Toggle, !FItems[Toggle].Checked);
        ClickCheck(Toggle);
    }
}

void TvqCheckListBox::mouseDoubleClickEvent(QMouseEvent *Event)
{
    const QPoint Pos = Event->position().toPoint();
    if (Event->button() != Qt::LeftButton)
        return;
    // A double click on a check box toggles it again instead of counting as a double click.
    if (CheckHitRow(Pos) >= 0) {
        // Qt reports the second press of a quick pair as a double click, so without this call fast
        // clicking would lose toggles.
        mousePressEvent(Event);
        return;
    }
    const int Index = ItemAtPos(Pos);
    // Counts only on the row the first click selected. A disabled row's check box gets here too,
    // since CheckHitRow rejects it.
    if (Index >= 0 && Index == FItemIndex)
        ItemDoubleClicked(Index);
}

void TvqCheckListBox::wheelEvent(QWheelEvent *Event)
{
    // Left to the parent widget, which may use the wheel with a modifier key for something else.
    if (Event->modifiers() != Qt::NoModifier) {
        Event->ignore();
        return;
    }
    const int Delta = Event->angleDelta().y();
    if (Delta != 0)
        SetTopIndex(TopIndex() + (Delta < 0 ? 1 : -1));
    Event->accept();
}

void TvqCheckListBox::changeEvent(QEvent *Event)
{
    if (!Event || Event->type() == QEvent::FontChange) {
        const QFont F = font();
        // pixelSize() is -1 for a font set in points; QFontInfo then gives the size really used.
        // 12 pixels make rows 17 high.
        const int Pixels = F.pixelSize() > 0 ? F.pixelSize() : QFontInfo(F).pixelSize();
        FItemHeight = Pixels + 5;
        UpdateScrollRange();
    }
    if (Event)
        QAbstractScrollArea::changeEvent(Event);
}

void TvqCheckListBox::resizeEvent(QResizeEvent *Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    UpdateScrollRange();
}

void TvqCheckListBox::scrollContentsBy(int DX, int DY)
{
    Q_UNUSED(DX);
    Q_UNUSED(DY);
    // Qt calls this when the scroll bar moves. The deltas are in rows, not pixels, so everything
    // is repainted instead of shifted.
    viewport()->update();
    emit Scrolled();
}

// ---------------------------------------------------------------------------------------------------
// Tabs, panel

void TvqPageControlBase::SetTabColor(const QColor &Value)
{
    if (FTabColor == Value)
        return;
    FTabColor = Value;
    // The tab row takes the colour as its background; an invalid colour gives the style's own.
    QPalette P = tabBar()->palette();
    P.setColor(QPalette::Window, Value.isValid() ? Value : palette().color(QPalette::Window));
    tabBar()->setPalette(P);
    // Without auto fill the tab bar wouldn't paint the Window colour just set.
    tabBar()->setAutoFillBackground(Value.isValid());
    update();
}

int TvqPageControlBase::TabAtPos(int X, int Y) const
{
    // tabRect works in the tab bar's own coordinates, so the point is converted first.
    const QPoint InBar = tabBar()->mapFrom(this, QPoint(X, Y));
    for (int I = 0; I < count(); ++I)
        if (tabBar()->tabRect(I).contains(InBar))
            return I;
    return -1;
}

TvqPanel::TvqPanel(QWidget *Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::NoFrame);
}

void TvqPanel::SetBorderWidth(int Value)
{
    if (FBorderWidth == Value)
        return;
    FBorderWidth = Value;
    // FShow is ordered top, left, bottom, right, but the call takes left, top, right, bottom.
    // Width 2 with the top side off gives margins 2, 0, 2, 2.
    setContentsMargins(FShow[1] ? Value : 0, FShow[0] ? Value : 0, FShow[3] ? Value : 0,
                       FShow[2] ? Value : 0);
    update();
}

void TvqPanel::SetSide(int Side, bool Value)
{
    if (FShow[Side] == Value)
        return;
    // Side isn't range checked; the public setters pass 0 to 3.
    FShow[Side] = Value;
    const int W = FBorderWidth;
    setContentsMargins(FShow[1] ? W : 0, FShow[0] ? W : 0, FShow[3] ? W : 0, FShow[2] ? W : 0);
    update();
}

QRect TvqPanel::ClientRect() const
{
    return contentsRect();
}

void TvqPanel::paintEvent(QPaintEvent *Event)
{
    QFrame::paintEvent(Event);
    if (FBorderWidth <= 0)
        return;
    QPainter P(this);
    const QColor Color = palette().color(QPalette::Mid);
    const QRect R = rect();
    if (FShow[0])
        P.fillRect(QRect(R.left(), R.top(), R.width(), FBorderWidth), Color);
    if (FShow[1])
        P.fillRect(QRect(R.left(), R.top(), FBorderWidth, R.height()), Color);
    // QRect::bottom() is the last row inside, hence the + 1: at height 50 and width 2 the strip
    // starts at 49 - 2 + 1 = 48 and covers rows 48 and 49.
    if (FShow[2])
        P.fillRect(QRect(R.left(), R.bottom() - FBorderWidth + 1, R.width(), FBorderWidth), Color);
    if (FShow[3])
        P.fillRect(QRect(R.right() - FBorderWidth + 1, R.top(), FBorderWidth, R.height()), Color);
}

// ---------------------------------------------------------------------------------------------------
// Drawing routines

QSize GetCheckBoxSize()
{
    // Measured once, at the first call, which needs the QApplication to exist; a later change of
    // style doesn't alter it.
    static const QSize Size = [] {
        QStyle *S = QApplication::style();
        return QSize(S->pixelMetric(QStyle::PM_IndicatorWidth), S->pixelMetric(QStyle::PM_IndicatorHeight));
    }();
    return Size;
}

void DrawCheckBox(QPainter *Painter, const QRect &Rect, int State, bool Enabled)
{
    const QSize Size = GetCheckBoxSize();
    const QRect Box(Rect.left() + (Rect.width() - Size.width()) / 2,
                    Rect.top() + (Rect.height() - Size.height()) / 2, Size.width(), Size.height());
    Painter->save();
    // Cuts off whatever the style draws more than one pixel outside the box. The clip replaces the
    // caller's until restore() brings that back.
    Painter->setClipRect(Rect.intersected(Box.adjusted(-1, -1, 1, 1)));
    QStyleOptionButton Option;
    Option.rect = Box;
    Option.state = (State == 1   ? QStyle::State_On
                    : State == 2 ? QStyle::State_NoChange
                                 : QStyle::State_Off) |
                   (Enabled ? QStyle::State_Enabled : QStyle::State_None);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &Option, Painter);
    Painter->restore();
}

QSize WideTextExtent(QPainter *Painter, const QString &Text)
{
    const QFontMetrics M(Painter->font());
    // The height is the font's line height, so an empty text has width 0 but full height.
    return QSize(M.horizontalAdvance(Text), M.height());
}

void WideTextRect(QPainter *Painter, const QRect &Rect, int X, int Y, const QString &Text)
{
    Painter->save();
    Painter->setClipRect(Rect);
    const QFontMetrics M(Painter->font());
    // drawText places the baseline, so the ascent is added to make Y the top: Y 10 with an ascent
    // of 12 draws at 22.
    Painter->drawText(X, Y + M.ascent(), Text);
    Painter->restore();
}

void EraseTextRect(QPainter *Painter, const QRect &Rect)
{
    // Fills with the painter's current brush, so set the background colour there first; with no
    // brush nothing is erased.
    Painter->fillRect(Rect, Painter->brush());
}
