/*
 * Shows the builder's subqueries as tabs and the SELECTs of each as panels, each with a design
 * pane above a splitter and a columns pane, and a union bar on top. A tab chosen by the user
 * reaches the builder through PageChanged. Changes made by the tab sheets themselves block the
 * page control's signals, so that they don't come back as a user's choice. Sizes pass downwards: a
 * tab gives its panels its own rectangle and LayoutPanes divides it, also while a panel is hidden.
 */
#include "builder/design/vqQBTabs.h"

#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBUnionNavBar.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>

// ---------------------------------------------------------------------------------------------------
// Page control

TvqQueryBuilderPageControl::TvqQueryBuilderPageControl(TvqDesignHost *Host, QWidget *Parent)
    : TvqPageControlBase(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("PageControl"));
    setDocumentMode(true);
    connect(this, &QTabWidget::currentChanged, this, &TvqQueryBuilderPageControl::PageChanged);
}

TvqQueryBuilderPageControl::~TvqQueryBuilderPageControl()
{
    // From here on PageChanged and a tab's DetachFromParent return at once, leaving the builder
    // and the pages alone.
    FDestroying = true;
}

TvqSubQuery *TvqQueryBuilderPageControl::PageSubQuery(int Index) const
{
    // An index outside the pages gives a null widget, which the cast passes on, so the result is
    // null.
    auto *Tab = qobject_cast<TvqQueryTabSheet *>(widget(Index));
    return Tab ? Tab->SubQuery() : nullptr;
}

void TvqQueryBuilderPageControl::PageChanged(int Index)
{
    if (FDestroying)
        return;
    auto *Tab = qobject_cast<TvqQueryTabSheet *>(widget(Index));
    // Index is -1 once the last page is gone; the cast then gives null and the builder isn't told.
    if (!Tab || Tab->Destroying() || !FHost->Builder())
        return;
    FHost->Builder()->SetActiveSubQuery(Tab->SubQuery());
}

void TvqQueryBuilderPageControl::mousePressEvent(QMouseEvent *Event)
{
    // A right click selects the tab under it first.
    if (Event->button() == Qt::RightButton) {
        const int Index = TabAtPos(int(Event->position().x()), int(Event->position().y()));
        // Signals are not blocked here, so the builder already has this subquery as its active one
        // when the release opens the menu.
        if (Index >= 0)
            setCurrentIndex(Index);
    }
    TvqPageControlBase::mousePressEvent(Event);
}

void TvqQueryBuilderPageControl::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::RightButton) {
        const int Index = TabAtPos(int(Event->position().x()), int(Event->position().y()));
        auto *Tab = qobject_cast<TvqQueryTabSheet *>(widget(Index));
        // Off the tabs Index is -1 and Tab null; that, or a subquery without a menu, leaves the
        // event to the base class.
        if (Tab && !Tab->Destroying() && Tab->SubQuery()->GetPopupMenu(Tab)) {
            FHost->PopupOver(Tab, Event->globalPosition().toPoint());
            return;
        }
    }
    TvqPageControlBase::mouseReleaseEvent(Event);
}

void TvqQueryBuilderPageControl::contextMenuEvent(QContextMenuEvent *Event)
{
    // The tabs' menus come with the button's release; the press goes no further.
    if (TabAtPos(Event->pos().x(), Event->pos().y()) >= 0)
        Event->accept();
    else
        TvqPageControlBase::contextMenuEvent(Event);
}

// ---------------------------------------------------------------------------------------------------
// Subquery tab

TvqQueryTabSheet::TvqQueryTabSheet(TvqSubQuery *SubQuery, TvqDesignHost *Host,
                                   TvqQueryBuilderPageControl *PageControl)
    : QWidget(nullptr), FSubQuery(SubQuery), FHost(Host), FPageControl(PageControl)
{
    FNavBar = new TvqUnionNavBar(this, Host);
    FNavBar->setObjectName(QStringLiteral("UnionNavBar"));
    if (FPageControl) {
        // The first page added becomes the current one and would signal a change while this tab is
        // still being constructed.
        const QSignalBlocker Block(FPageControl);
        FPageControl->addTab(this, SubQuery->GetTabCaption());
        // A page not shown yet is laid out when it comes to the front; until then it has the size of the
        // page shown, so the boxes made on it meanwhile are sized and placed for the pane they will have.
        if (QWidget *Shown = FPageControl->currentWidget(); Shown && Shown != this)
            setGeometry(Shown->geometry());
    }
}

TvqQueryTabSheet::~TvqQueryTabSheet()
{
    DetachFromParent();
}

// Takes the page out of the page control without deleting it; afterwards it has no parent, so its
// owner must delete it. The destructor calls this too, and a second call does nothing because
// FPageControl is null by then.
void TvqQueryTabSheet::DetachFromParent()
{
    if (!FPageControl || FPageControl->Destroying())
        return;
    const int Index = FPageControl->indexOf(this);
    if (Index >= 0) {
        // The page that was active stays active unless it was this one.
        QWidget *Current = FPageControl->currentWidget();
        // Removing the current page makes the page control pick another, and that must not change
        // the active subquery.
        const QSignalBlocker Block(FPageControl);
        FPageControl->removeTab(Index);
        // Restored by widget, since indexes shift: with page 2 active, removing page 0 makes it
        // page 1.
        if (Current && Current != this)
            FPageControl->setCurrentWidget(Current);
    }
    FPageControl = nullptr;
    setParent(nullptr);
}

void TvqQueryTabSheet::ApplyOptions(TvqQueryBuilderControlOwner *Owner)
{
    Q_UNUSED(Owner);
    SetCaption(FSubQuery->GetTabCaption());
    RealignUnionNavBar();
}

void TvqQueryTabSheet::Activate()
{
    // The selection comes from the code here, so PageChanged must not pass it on to the builder
    // again.
    if (FPageControl && FPageControl->currentWidget() != this) {
        const QSignalBlocker Block(FPageControl);
        FPageControl->setCurrentWidget(this);
    }
}

void TvqQueryTabSheet::SetCaption(const QString &Text)
{
    if (FPageControl) {
        const int Index = FPageControl->indexOf(this);
        if (Index >= 0 && FPageControl->tabText(Index) != Text)
            FPageControl->setTabText(Index, Text);
    }
}

void TvqQueryTabSheet::RealignUnionNavBar()
{
    if (!FDestroying)
        FNavBar->Realign();
}

void TvqQueryTabSheet::SetPageIndex(int Index)
{
    if (!FPageControl)
        return;
    const int At = FPageControl->indexOf(this);
    // Out-of-range positions are clamped: with three tabs, 5 becomes 2 and -1 becomes 0.
    Index = qBound(0, Index, FPageControl->count() - 1);
    if (At >= 0 && At != Index) {
        const QSignalBlocker Block(FPageControl);
        // Only the page control's own signals are blocked. The tab bar's tabMoved still reaches
        // it, and so the page moves along with its tab.
        FPageControl->tabBar()->moveTab(At, Index);
    }
}

void TvqQueryTabSheet::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // The panels are in no layout, so they are sized by hand, hidden ones included; the cast
    // passes over the union bar, which is a child as well.
    for (QObject *Child : children())
        if (auto *Panel = qobject_cast<TvqUnionSubQueryTabSheet *>(Child))
            Panel->setGeometry(rect());
    RealignUnionNavBar();
}

// ---------------------------------------------------------------------------------------------------
// SELECT panel

TvqUnionSubQueryTabSheet::TvqUnionSubQueryTabSheet(TvqUnionSubQuery *UnionSubQuery, TvqDesignHost *Host,
                                                   QWidget *Tab)
    : TvqPanel(Tab), FUnionSubQuery(UnionSubQuery), FHost(Host)
{
    setObjectName(QStringLiteral("UnionSubQueryPanel"));
    // Stays hidden until SetVisible, so a new SELECT doesn't cover the one on show.
    hide();
    FUpperPanel = new TvqPanel(this);
    FDesignArea = new TvqQueryBuilderWorkArea(UnionSubQuery, Host, FUpperPanel);
    FDesignArea->setObjectName(QStringLiteral("DesignArea"));
    FColumnsPane = new TvqPanel(this);
    FColumnsPane->setObjectName(QStringLiteral("ColumnsPane"));
    FSplitter = new TvqSplitter(this);
    FSplitter->AttachAbove(FColumnsPane);
    const int Default = Host->Settings().DefColumnsPaneHeight;
    const int BuilderHeight = Host->PageControl() ? Host->PageControl()->height() : 0;
    // Without a set default the pane takes three eighths of the page control's height, 300 of 800,
    // or nothing without a page control. The width of 100 is replaced by LayoutPanes.
    FColumnsPane->resize(100, Default ? Default : BuilderHeight * 3 / 8);
    // LayoutPanes reads the columns pane's current height, so the other panes follow after the
    // splitter has changed it.
    connect(FSplitter, &TvqSplitterBase::PaneResized, this, &TvqUnionSubQueryTabSheet::LayoutPanes);
    // Laid out at once, shown or not: boxes made before the panel shows size and place themselves by
    // the design pane's height and width.
    if (Tab)
        setGeometry(Tab->rect());
    LayoutPanes();
}

void TvqUnionSubQueryTabSheet::SetVisible(bool Visible)
{
    setVisible(Visible);
    if (!Visible)
        return;
    // Brings the panel above the tab's other panels. The union bar is raised last, or this panel
    // would cover it.
    raise();
    if (auto *Tab = qobject_cast<TvqQueryTabSheet *>(parentWidget())) {
        setGeometry(Tab->rect());
        Tab->RealignUnionNavBar();
        Tab->GetUnionNavBar()->raise();
    }
}

void TvqUnionSubQueryTabSheet::DetachFromParent()
{
    hide();
    setParent(nullptr);
}

void TvqUnionSubQueryTabSheet::ApplyOptions(TvqQueryBuilderControlOwner *Owner)
{
    Q_UNUSED(Owner);
    const TvqDesignSettings &S = FHost->Settings();
    FColumnsPane->setVisible(S.ColumnsPaneVisible);
    FSplitter->setVisible(S.ColumnsPaneVisible);
    // A side gets a border only while the tree belonging to it is hidden.
    SetLeftBorder(!FHost->Builder()->TreeOptions()->TreeVisible());
    SetRightBorder(!FHost->Builder()->TreeOptionsMetadata()->TreeVisible());
    FSplitter->SetThickness(qMax(BorderWidth(), S.SplitterHeight));
    FSplitter->SetResizeUpdate(FHost->Builder()->OptionsView()->SplitterResizeUpdate());
    // Shows the active SELECT's panel only; the visibility of the others is left as it is.
    if (FUnionSubQuery->SubQuery() && FUnionSubQuery->SubQuery()->ActiveUnionSubQuery() == FUnionSubQuery)
        SetVisible(true);
    // Comes after the visibility and thickness settings, which the layout reads.
    LayoutPanes();
    FDesignArea->viewport()->update();
}

void TvqUnionSubQueryTabSheet::resizeEvent(QResizeEvent *Event)
{
    TvqPanel::resizeEvent(Event);
    LayoutPanes();
}

void TvqUnionSubQueryTabSheet::LayoutPanes()
{
    const QRect Client = ClientRect();
    // QRect::bottom() is the last row inside, hence the 1. The panes are stacked upwards from
    // here: with 600 rows, a columns pane of 225 starts at 375, a splitter of 5 at 370, and the
    // upper panel gets the 370 rows left.
    int Bottom = Client.bottom() + 1;
    // isVisibleTo ignores whether the panel itself is shown, so a hidden panel is laid out just as
    // it will appear.
    if (FColumnsPane->isVisibleTo(this)) {
        const int H = qMin(FColumnsPane->height(), Client.height());
        FColumnsPane->setGeometry(Client.left(), Bottom - H, Client.width(), H);
        Bottom -= H;
        const int T = qMax(1, FSplitter->height());
        FSplitter->setGeometry(Client.left(), Bottom - T, Client.width(), T);
        Bottom -= T;
    }
    // The splitter's minimum of one row can take Bottom above the top of a tiny panel, so the
    // height is held at 0 or more.
    FUpperPanel->setGeometry(Client.left(), Client.top(), Client.width(), qMax(0, Bottom - Client.top()));
    FDesignArea->setGeometry(FUpperPanel->ClientRect());
    auto *Tab = qobject_cast<TvqQueryTabSheet *>(parentWidget());
    // The union bar has a strip of the pane to itself, above or below the boxes, so that it never hides
    // a box's caption or close button.
    const int Strip = Tab ? Tab->GetUnionNavBar()->height() : 0;
    const TvqUnionNavBarPos Pos = FHost->Settings().UnionNavBarPos;
    const bool Top = Pos == unbTopLeft || Pos == unbTopRight;
    FDesignArea->SetBarStrip(Top ? Strip : 0, Top ? 0 : Strip);
    if (Tab)
        Tab->RealignUnionNavBar();
}

QRect TvqUnionSubQueryTabSheet::GetDesignAreaRect() const
{
    QRect R = FDesignArea->viewport()->geometry();
    // The viewport's geometry is relative to its own parent; its corner is mapped to this panel's
    // coordinates.
    R.moveTopLeft(FDesignArea->viewport()->mapTo(this, QPoint(0, 0)));
    // The union bar's strip belongs to the pane.
    const QMargins Strip = FDesignArea->BarStrip();
    R.adjust(0, -Strip.top(), 0, Strip.bottom());
    // With a 400 by 300 viewport, a strip of 20 and a scroll bar extent of 16, the result is 384
    // by 304 while neither bar shows.
    const int ScrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room is kept for a scroll bar that may appear, unless it is already there.
    if (!FDesignArea->verticalScrollBar()->isVisible())
        R.setRight(R.right() - ScrollWidth);
    if (!FDesignArea->horizontalScrollBar()->isVisible())
        R.setBottom(R.bottom() - ScrollWidth);
    return R;
}

int TvqUnionSubQueryTabSheet::DesignPaneWidth() const
{
    return FDesignArea->ClientSize().width();
}

void TvqUnionSubQueryTabSheet::ScrollInView(TvqNodeControl *Control)
{
    auto *Box = dynamic_cast<TvqQueryBuilderDataSourceControl *>(Control);
    // A null control or one of another kind is ignored, so callers may pass what GetControl
    // returns unchecked.
    if (!Box)
        return;
    const TvqDesignPaneOptions *Options = FHost->Builder()->DesignPaneOptions();
    // A scroll bar clamps its value to its range, so the range must first take in a box just
    // added.
    FDesignArea->UpdateScrollRange();
    // One axis: the box's near edge and size along it, the visible length, the layout margin.
    auto Axis = [](QScrollBar *Bar, int Near, int Size, int Client, int Margin) {
        // With 400 visible and a margin of 10, a box at -30 scrolls back by 40 and ends at 10. One
        // at 350 of size 100 scrolls on by 60, so its far edge ends at 390. For a box larger than
        // the pane, qMin keeps its near edge from going further out than the margin. A box wholly
        // in view moves nothing.
        if (Near < 0)
            Bar->setValue(Bar->value() + Near - Margin);
        else if (Near + Size > Client)
            Bar->setValue(Bar->value() + Near + qMin(Size, Client) - Client + Margin);
    };
    const QRect R = Box->geometry();
    Axis(FDesignArea->horizontalScrollBar(), R.left(), R.width(), FDesignArea->viewport()->width(),
         Options->LayoutHorzMargin());
    Axis(FDesignArea->verticalScrollBar(), R.top(), R.height(), FDesignArea->viewport()->height(),
         Options->LayoutVertMargin());
}
