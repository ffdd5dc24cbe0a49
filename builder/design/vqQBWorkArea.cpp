/*
 * Implements a scrolling pane on which boxes and link lines are placed in content coordinates;
 * ScrollPos is the offset between these and the viewport. Painting runs from background to lines,
 * then a transparent child layer draws the focused line once more while the pane has keyboard
 * focus. Mouse and menu handlers turn the event point into content coordinates and ask LineAt
 * which line is there. Drags arrive both as IvqDropTarget calls and as Qt drag events, and both
 * routes share FForwarding and FForwardedSource, so the host sees enter, move and leave in order.
 */
#include "builder/design/vqQBWorkArea.h"

#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBFieldsList.h"
#include "builder/design/vqQBLinkControl.h"
#include "builder/design/vqQBTrees.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

namespace {

// Paints nothing unless the pane itself has keyboard focus; without it the line is seen only where
// the pane draws it, beneath the boxes.
class TvqFocusedLineLayer : public QWidget
{
public:
    explicit TvqFocusedLineLayer(TvqQueryBuilderWorkArea *Area) : QWidget(Area->viewport()), FArea(Area)
    {
        setObjectName(QStringLiteral("FocusedLineLayer"));
        // The layer covers the whole viewport, so without this attribute it would take the clicks
        // meant for boxes. It also makes childAt skip the layer, on which contextMenuEvent relies
        // to tell a box from the empty pane.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        TvqQueryBuilderLinkControl *Line = FArea->FocusedLine();
        if (!Line || !FArea->hasFocus())
            return;
        QPainter P(this);
        Line->Paint(&P, FArea->ScrollPos(), true);
    }

private:
    TvqQueryBuilderWorkArea *FArea;
};

} // namespace

TvqQueryBuilderWorkArea::TvqQueryBuilderWorkArea(TvqUnionSubQuery *UnionSubQuery, TvqDesignHost *Host,
                                                 QWidget *Parent)
    : TvqDesignAreaBase(Parent), FUnionSubQuery(UnionSubQuery), FHost(Host)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    // PaintBackground fills the whole viewport itself on each paint.
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(10);
    verticalScrollBar()->setSingleStep(10);
    FFocusedLineLayer = new TvqFocusedLineLayer(this);
    FFocusedLineLayer->setGeometry(viewport()->rect());
}

TvqQueryBuilderWorkArea::~TvqQueryBuilderWorkArea()
{
    // Lines outlive the pane in the builder's queue; they must not reach back.
    const QList<TvqQueryBuilderLinkControl *> Lines = FLines;
    // The loop walks a copy because a line that calls RemoveLine while detaching would change
    // FLines under it.
    for (TvqQueryBuilderLinkControl *Line : Lines)
        Line->DetachFromParent();
}

QPoint TvqQueryBuilderWorkArea::ScrollPos() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QSize TvqQueryBuilderWorkArea::ClientSize() const
{
    if (isVisible())
        return viewport()->size();
    // Works from the frame and the bar strip alone: contents of 400x300 with a 24 pixel strip on
    // top give 400x276. Scroll bars are not subtracted.
    return contentsRect().marginsRemoved(viewportMargins()).size();
}

void TvqQueryBuilderWorkArea::SetBarStrip(int Top, int Bottom)
{
    // Unchanged margins are left alone, since setting them lays the viewport out again, and a
    // resize recomputes the scroll range.
    if (viewportMargins() != QMargins(0, Top, 0, Bottom))
        setViewportMargins(0, Top, 0, Bottom);
}

void TvqQueryBuilderWorkArea::InvalidateContent(const QRect &Rect)
{
    if (!Rect.isValid())
        return;
    // Moves the rectangle into viewport coordinates and grows it by 2 pixels on each side: with a
    // horizontal scroll of 100, a left edge of 150 and width of 40 become 48 and 44. The layer is
    // updated too, as the focused line is drawn on both widgets.
    const QRect Shown = Rect.translated(-ScrollPos()).adjusted(-2, -2, 2, 2);
    viewport()->update(Shown);
    FFocusedLineLayer->update(Shown);
}

void TvqQueryBuilderWorkArea::RaiseFocusedLineLayer()
{
    FFocusedLineLayer->raise();
}

void TvqQueryBuilderWorkArea::AddBox(TvqQueryBuilderDataSourceControl *Box)
{
    // Adding a box twice keeps one entry, but the layer is raised either way so that it ends up
    // above the box.
    if (!FBoxes.contains(Box))
        FBoxes.append(Box);
    RaiseFocusedLineLayer();
}

void TvqQueryBuilderWorkArea::RemoveBox(TvqQueryBuilderDataSourceControl *Box)
{
    FBoxes.removeOne(Box);
}

void TvqQueryBuilderWorkArea::AddLine(TvqQueryBuilderLinkControl *Line)
{
    if (!FLines.contains(Line))
        FLines.append(Line);
}

void TvqQueryBuilderWorkArea::RemoveLine(TvqQueryBuilderLinkControl *Line)
{
    FLines.removeOne(Line);
    // Clears the focus along with the entry, so painting and key handling cannot reach a line that
    // has gone.
    if (FFocusedLine == Line)
        FFocusedLine = nullptr;
}

TvqQueryBuilderLinkControl *TvqQueryBuilderWorkArea::LineAt(QPoint ContentPoint) const
{
    // Searches backwards because paintEvent draws in list order: where lines cross, the last one
    // is on top and wins.
    for (int I = int(FLines.size()) - 1; I >= 0; --I)
        if (FLines[I]->HitTest(ContentPoint))
            return FLines[I];
    return nullptr;
}

void TvqQueryBuilderWorkArea::SetFocusedLine(TvqQueryBuilderLinkControl *Line)
{
    if (FFocusedLine == Line)
        return;
    // Both the old and the new line are invalidated, since each changes its look; null just clears
    // the focus.
    if (FFocusedLine)
        InvalidateContent(FFocusedLine->Bounds());
    FFocusedLine = Line;
    if (Line)
        InvalidateContent(Line->Bounds());
}

void TvqQueryBuilderWorkArea::UpdateScrollRange()
{
    int Right = 0;
    int Bottom = 0;
    for (TvqQueryBuilderDataSourceControl *Box : FBoxes) {
        // isVisibleTo also counts boxes that are hidden only because the pane has not been shown
        // yet.
        if (!Box->isVisible() && !Box->isVisibleTo(viewport()))
            continue;
        const QRect R = Box->ContentGeometry();
        // Uses left plus width because QRect::right() is one pixel less than the true edge.
        Right = qMax(Right, R.left() + R.width());
        Bottom = qMax(Bottom, R.top() + R.height());
    }
    const TvqDesignPaneOptions *Options = FHost->Builder()->DesignPaneOptions();
    const int Width = Right + Options->LayoutHorzMargin();
    const int Height = Bottom + Options->LayoutVertMargin();
    // The range is what does not fit: boxes reaching to 900 with a margin of 20 in a viewport 600
    // wide give 0 to 320. If everything fits, it is 0 to 0.
    horizontalScrollBar()->setRange(0, qMax(0, Width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, qMax(0, Height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void TvqQueryBuilderWorkArea::PaintBackground(QPainter *Painter)
{
    const TvqDesignSettings &S = FHost->Settings();
    Painter->fillRect(viewport()->rect(), S.BkColor.isValid() ? S.BkColor : palette().color(QPalette::Dark));
    // Leaving here also protects the tiling loops, whose step would be zero for a null image.
    if (S.BkImage.isNull())
        return;
    // Starting at the negated scroll position makes the image move with the content: at a scroll
    // of 250, tiles 100 wide start at -250, -150, -50, 50 and so on.
    const QPoint Origin = -ScrollPos();
    if (S.BkImagePos == bkipTopLeft) {
        Painter->drawPixmap(Origin, S.BkImage);
        return;
    }
    for (int Y = Origin.y(); Y < viewport()->height(); Y += S.BkImage.height())
        for (int X = Origin.x(); X < viewport()->width(); X += S.BkImage.width())
            Painter->drawPixmap(X, Y, S.BkImage);
}

void TvqQueryBuilderWorkArea::paintEvent(QPaintEvent *Event)
{
    Q_UNUSED(Event);
    QPainter P(viewport());
    PaintBackground(&P);
    const QPoint Origin = ScrollPos();
    for (TvqQueryBuilderLinkControl *Line : FLines)
        Line->Paint(&P, Origin, Line == FFocusedLine && hasFocus());
}

void TvqQueryBuilderWorkArea::resizeEvent(QResizeEvent *Event)
{
    TvqDesignAreaBase::resizeEvent(Event);
    FFocusedLineLayer->setGeometry(viewport()->rect());
    UpdateScrollRange();
}

void TvqQueryBuilderWorkArea::scrollContentsBy(int DX, int DY)
{
    // The focused-line layer stays over the viewport; what it paints moves with the content.
    viewport()->scroll(DX, DY);
    // Scrolling the viewport moves its child widgets along, the layer included, so it has to be
    // put back.
    FFocusedLineLayer->move(0, 0);
    FFocusedLineLayer->update();
}

void TvqQueryBuilderWorkArea::mousePressEvent(QMouseEvent *Event)
{
    // The SELECT's panel stays while its own mouse handling runs, whatever a handler removes.
    const TvqControlGuard Guard(FHost->Builder(), FUnionSubQuery->GetTabSheet());
    setFocus(Qt::MouseFocusReason);
    const QPoint Content = ViewportToContent(Event->position().toPoint());
    // A press on the empty pane finds no line and so clears the focused one.
    SetFocusedLine(LineAt(Content));
}

void TvqQueryBuilderWorkArea::contextMenuEvent(QContextMenuEvent *Event)
{
    Event->accept();
    // A child widget under the pointer shows its own menu; the event is already accepted, so it
    // goes no further.
    if (viewport()->childAt(Event->pos()))
        return;
    const QPoint Global = Event->globalPos();
    if (TvqQueryBuilderLinkControl *Line = LineAt(ViewportToContent(Event->pos()))) {
        SetFocusedLine(Line);
        Line->ShowPopup(Global);
        return;
    }
    if (FUnionSubQuery->BuildDesignAreaPopupMenu(FUnionSubQuery->GetTabSheet()))
        FHost->PopupOver(FUnionSubQuery->GetTabSheet(), Global);
}

void TvqQueryBuilderWorkArea::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    const QPoint Content = ViewportToContent(Event->position().toPoint());
    if (TvqQueryBuilderLinkControl *Line = LineAt(Content)) {
        Line->DoubleClick();
        return;
    }
    FUnionSubQuery->ShowProperties();
}

void TvqQueryBuilderWorkArea::keyPressEvent(QKeyEvent *Event)
{
    // Modifiers must be absent altogether; Shift+Delete, for one, goes to the base class.
    if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier && FFocusedLine) {
        FFocusedLine->KeyDelete();
        return;
    }
    TvqDesignAreaBase::keyPressEvent(Event);
}

void TvqQueryBuilderWorkArea::focusInEvent(QFocusEvent *Event)
{
    TvqDesignAreaBase::focusInEvent(Event);
    // hasFocus() decides how the line is painted, so gaining or losing focus has to repaint it.
    if (FFocusedLine)
        InvalidateContent(FFocusedLine->Bounds());
}

void TvqQueryBuilderWorkArea::focusOutEvent(QFocusEvent *Event)
{
    TvqDesignAreaBase::focusOutEvent(Event);
    if (FFocusedLine)
        InvalidateContent(FFocusedLine->Bounds());
}

void TvqQueryBuilderWorkArea::wheelEvent(QWheelEvent *Event)
{
    const int Delta = Event->angleDelta().y();
    QScrollBar *Bar = nullptr;
    if (Event->modifiers() == Qt::NoModifier)
        Bar = verticalScrollBar();
    else if (Event->modifiers() == Qt::ShiftModifier)
        Bar = horizontalScrollBar();
    // A bar with nothing to scroll leaves the event ignored, so a parent widget may use it.
    if (!Bar || Bar->maximum() <= Bar->minimum()) {
        Event->ignore();
        return;
    }
    // The angle delta is used as pixels: a usual notch of 120 takes the value from 200 to 80, and
    // the bar clamps it to its range.
    Bar->setValue(Bar->value() - Delta);
    Event->accept();
}

bool TvqQueryBuilderWorkArea::DragOverFrom(QWidget *Source, QPoint Pos)
{
    if (qobject_cast<TvqQueryBuilderDatasourceFieldsList *>(Source))
        return false;
    if (auto *Tree = qobject_cast<TvqTreeViewMetadata *>(Source))
        return Tree->SelectedObject() != nullptr;
    // Pos is relative to the pane, whose viewport starts below the top strip: with a strip of 24,
    // (10, 50) becomes (10, 26).
    return ForwardDragOver(Source, viewport()->mapFrom(this, Pos));
}

void TvqQueryBuilderWorkArea::DragLeaveFrom(QWidget *Source)
{
    // Only the source whose enter was forwarded gets a leave; field lists and the metadata tree
    // never set this state.
    if (FForwarding && FForwardedSource == Source)
        ForwardDragLeave();
}

void TvqQueryBuilderWorkArea::DropFrom(QWidget *Source, QPoint Pos)
{
    const QPoint Content = ViewportToContent(viewport()->mapFrom(this, Pos));
    if (auto *Tree = qobject_cast<TvqTreeViewMetadata *>(Source)) {
        Tree->AddObjectFromNode(Tree->currentItem(), Content);
        return;
    }
    // A drop ends the drag without a leave. The state is reset before the host runs its handlers,
    // so the next drag starts with an enter.
    FForwarding = false;
    FForwardedSource = nullptr;
    FHost->DoDragDrop(FUnionSubQuery, Source, Content);
}

bool TvqQueryBuilderWorkArea::ForwardDragOver(QObject *Source, QPoint ViewportPos)
{
    // A change of source closes the old drag first: A, A, B reaches the host as enter A, move A,
    // leave A, enter B. If the old source was destroyed, the QPointer reads null and the leave
    // carries a null source.
    if (FForwarding && FForwardedSource != Source)
        ForwardDragLeave();
    const TvqDragState State = FForwarding ? dsDragMove : dsDragEnter;
    // Set before the host answers, so a refused enter is still followed by moves and a leave.
    FForwarding = true;
    FForwardedSource = Source;
    return FHost->DoDragOver(FUnionSubQuery, Source, ViewportToContent(ViewportPos), State);
}

void TvqQueryBuilderWorkArea::ForwardDragLeave()
{
    // Kept in a local because the members are cleared before the host is called. The leave carries
    // no meaningful position.
    QObject *Source = FForwardedSource;
    FForwarding = false;
    FForwardedSource = nullptr;
    FHost->DoDragOver(FUnionSubQuery, Source, QPoint(), dsDragLeave);
}

void TvqQueryBuilderWorkArea::DropText(const QString &Text, QPoint ContentPoint)
{
    TvqBaseSQLContext *Context = FUnionSubQuery->Context();
    // Both failures, no syntax provider and a text that does not parse as a name, throw before
    // anything is added to the SELECT.
    if (!Context || !Context->SyntaxProvider())
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));
    std::unique_ptr<TSQLQualifiedName> Name = Context->ParseQualifiedName(Text.trimmed());
    if (!Name)
        throw Exception(vqLocalizedMessage("vqQBBadObjectName"));
    FUnionSubQuery->AddDatasource(Context->NewFromObject(Name.get(), nullptr), ContentPoint);
}

bool TvqQueryBuilderWorkArea::TakesTextDrop() const
{
    return FHost->Settings().OLEDragDrop && FDropAccepted;
}

// Text from another program (or from this one, as text) becomes a FROM object when OLEDragDrop is on;
// any other drag from a widget of this application is the builder's drag events' business.
void TvqQueryBuilderWorkArea::dragEnterEvent(QDragEnterEvent *Event)
{
    // Recorded on enter only; the moves and the drop of the same drag rely on it.
    FDropAccepted = Event->mimeData()->hasText();
    if (TakesTextDrop())
        Event->acceptProposedAction();
    else if (Event->source() && ForwardDragOver(Event->source(), Event->position().toPoint()))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TvqQueryBuilderWorkArea::dragMoveEvent(QDragMoveEvent *Event)
{
    if (TakesTextDrop())
        Event->acceptProposedAction();
    else if (Event->source() && ForwardDragOver(Event->source(), Event->position().toPoint()))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TvqQueryBuilderWorkArea::dragLeaveEvent(QDragLeaveEvent *Event)
{
    // A text drag taken by the pane was not forwarded, so the host is told nothing when it leaves.
    if (FForwarding)
        ForwardDragLeave();
    Event->accept();
}

void TvqQueryBuilderWorkArea::dropEvent(QDropEvent *Event)
{
    const QPoint Content = ViewportToContent(viewport()->mapFrom(this, Event->position().toPoint()));
    if (TakesTextDrop()) {
        Event->acceptProposedAction();
        FForwarding = false;
        DropText(Event->mimeData()->text(), Content);
        return;
    }
    // Without a forwarded enter or move before it, the drop is refused.
    if (!Event->source() || !FForwarding) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    FForwarding = false;
    FForwardedSource = nullptr;
    FHost->DoDragDrop(FUnionSubQuery, Event->source(), Content);
}
