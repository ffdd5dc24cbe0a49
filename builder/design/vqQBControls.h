// The builder's base controls: Qt widgets adapted to what the design area, trees and tabs need (a
// splitter handle that collapses and restores its pane, a scrolling design area, a read-only tree, an
// owner-drawn check list with its own check-box hit area, a tab widget that tells the tab under a point,
// a grid whose cells are texts, a panel with switchable border sides) and the shared drawing routines.
#pragma once

#include <QAbstractScrollArea>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

class QPainter;

// A handle between a widget and its pane; dragging it resizes the pane, which can collapse to nothing
// and come back at its saved size.
class TvqSplitterBase : public QWidget
{
    Q_OBJECT
public:
    enum TAlignSide { alNone, alLeft, alRight, alBottom };
    explicit TvqSplitterBase(QWidget *Parent = nullptr);

    QWidget *Pane() const { return FPane; }
    int SavedSize() const { return FSavedSize; }
    TAlignSide Align() const { return FAlign; }
    // The splitter sits right of, left of, or above the pane and resizes it.
    void AttachRightOf(QWidget *Pane);
    void AttachLeftOf(QWidget *Pane);
    void AttachAbove(QWidget *Pane);
    // The width of a left/right splitter, else its height.
    void SetThickness(int Value);
    int Thickness() const;
    void CollapsePane();
    // A pane of zero size gets its saved size back, 30 when none was saved.
    void RestorePane();
    // True: the pane follows the drag at once; False: only when the mouse is released.
    void SetResizeUpdate(bool Value) { FResizeUpdate = Value; }
    // The pane's size along the splitter's axis.
    int PaneSize() const;
    void SetPaneSize(int Value);

signals:
    // The pane's size changed through the splitter; the owner lays the widgets out again.
    void PaneResized();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    QWidget *FPane = nullptr;
    TAlignSide FAlign = alNone;
    int FSavedSize = 0;
    bool FResizeUpdate = true;
    int FDragStart = -1;
    int FDragStartSize = 0;
};

class TvqSplitter : public TvqSplitterBase
{
    Q_OBJECT
public:
    using TvqSplitterBase::TvqSplitterBase;
};

// A scrolling area whose children are placed by their owner; scrolling a focused child into view is
// not done (the area keeps its position when a box takes focus).
class TvqDesignAreaBase : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TvqDesignAreaBase(QWidget *Parent = nullptr);
    virtual void PaintBackground(QPainter *Painter) { Q_UNUSED(Painter); }

protected:
    bool focusNextPrevChild(bool Next) override
    {
        Q_UNUSED(Next);
        return false;
    }
};

// A read-only tree with the node operations the builder's trees share; an item's data pointer is kept
// in Qt::UserRole.
class TvqTreeViewBase : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TvqTreeViewBase(QWidget *Parent = nullptr);
    void BeginUpdate();
    void EndUpdate();
    // Every node in index order (depth first).
    QList<QTreeWidgetItem *> GetAllNodes() const;
    static QString GetNodeText(const QTreeWidgetItem *Node) { return Node->text(0); }
    static void SetNodeText(QTreeWidgetItem *Node, const QString &Text) { Node->setText(0, Text); }
    QTreeWidgetItem *GetFirstNode() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
    // An empty caption and Data; Parent null adds at the top level.
    QTreeWidgetItem *AddChildNode(QTreeWidgetItem *Parent, void *Data);
    static void *NodeData(const QTreeWidgetItem *Node);
    bool IsOnItem(int X, int Y) const { return itemAt(X, Y) != nullptr; }

private:
    int FUpdateCount = 0;
};

// An owner-drawn list of rows with check boxes. A click toggles a check box only within the check
// width from the row's near edge (far edge right to left); double clicks on check boxes are not double
// clicks. Rows are as high as the font plus 5 pixels.
class TvqCheckListBox : public QAbstractScrollArea
{
    Q_OBJECT
public:
    struct TItem
    {
        QString Text;
        void *Object = nullptr;
        bool Checked = false;
        bool Enabled = true;
    };

    explicit TvqCheckListBox(QWidget *Parent = nullptr);
    void AddItem(const QString &Text, void *Object);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    const TItem &Item(int Index) const { return FItems.at(Index); }
    bool Checked(int Index) const { return FItems.at(Index).Checked; }
    void SetChecked(int Index, bool Value);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Index);
    int ItemHeight() const { return FItemHeight; }
    int GetItemsHeight() const { return Count() * FItemHeight; }
    int TopIndex() const;
    void SetTopIndex(int Index);
    // The row's rectangle in viewport coordinates (may lie outside it).
    QRect ItemRect(int Index) const;
    // The row under a viewport point, -1 for none.
    int ItemAtPos(QPoint Pos) const;
    // The control a drag source stands for: the source itself.
    virtual QObject *GetDragSource(QObject *Source) { return Source; }
    // The click at Pos (viewport coordinates) toggled a check box: the row index, or -1.
    int CheckHitRow(QPoint Pos) const;

signals:
    void Scrolled();

protected:
    virtual void DrawItem(QPainter *Painter, int Index, const QRect &Rect, bool Selected);
    // A check box was toggled by the user.
    virtual void ClickCheck(int Index) { Q_UNUSED(Index); }
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void scrollContentsBy(int DX, int DY) override;
    virtual void ItemDoubleClicked(int Index) { Q_UNUSED(Index); }
    void UpdateScrollRange();

private:
    QList<TItem> FItems;
    int FItemIndex = -1;
    int FItemHeight = 16;
};

// A tab widget that tells the tab under a point.
class TvqPageControlBase : public QTabWidget
{
    Q_OBJECT
public:
    explicit TvqPageControlBase(QWidget *Parent = nullptr) : QTabWidget(Parent) {}
    QColor TabColor() const { return FTabColor; }
    void SetTabColor(const QColor &Value);
    static int GetFrameMargin() { return 4; }
    // In the tab widget's coordinates; -1 when no tab is there.
    int TabAtPos(int X, int Y) const;

private:
    QColor FTabColor;
};

// A grid whose cells are texts the subclass supplies; the edited text goes back through SetCellText.
class TvqDrawGridBase : public QTableView
{
    Q_OBJECT
public:
    explicit TvqDrawGridBase(QWidget *Parent = nullptr) : QTableView(Parent) {}
    virtual QString GetCellText(int ACol, int ARow) const
    {
        Q_UNUSED(ACol);
        Q_UNUSED(ARow);
        return QString();
    }
    virtual void SetCellText(int ACol, int ARow, const QString &Text)
    {
        Q_UNUSED(ACol);
        Q_UNUSED(ARow);
        Q_UNUSED(Text);
    }
    virtual void GetPickList(int ACol, int ARow, QStringList &Items) const
    {
        Q_UNUSED(ACol);
        Q_UNUSED(ARow);
        Items.clear();
    }
};

// The base of the datasource box.
class TvqDataSourceControlBase : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;
};

// A panel whose border sides can be switched off one by one: a side without border gives its room
// to the children.
class TvqPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TvqPanel(QWidget *Parent = nullptr);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    bool ShowTopBorder() const { return FShow[0]; }
    bool ShowLeftBorder() const { return FShow[1]; }
    bool ShowBottomBorder() const { return FShow[2]; }
    bool ShowRightBorder() const { return FShow[3]; }
    void SetTopBorder(bool Value) { SetSide(0, Value); }
    void SetLeftBorder(bool Value) { SetSide(1, Value); }
    void SetBottomBorder(bool Value) { SetSide(2, Value); }
    void SetRightBorder(bool Value) { SetSide(3, Value); }
    // The area inside the borders that are shown.
    QRect ClientRect() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    void SetSide(int Side, bool Value);
    int FBorderWidth = 0;
    bool FShow[4] = {true, true, true, true};
};

// The base of the union brackets.
class TvqLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// Drawing routines.
QSize GetCheckBoxSize();
// State 0 unchecked, 1 checked, 2 grayed; the box centred in Rect and clipped to it.
void DrawCheckBox(QPainter *Painter, const QRect &Rect, int State, bool Enabled);
QSize WideTextExtent(QPainter *Painter, const QString &Text);
// The text at (X, Y) (its top left), clipped to Rect.
void WideTextRect(QPainter *Painter, const QRect &Rect, int X, int Y, const QString &Text);
void EraseTextRect(QPainter *Painter, const QRect &Rect);
inline QRect OffsetRectBy(const QRect &Rect, QPoint P)
{
    return Rect.translated(P);
}
inline QRect OffsetRectBack(const QRect &Rect, QPoint P)
{
    return Rect.translated(-P);
}
// A point of From in To's coordinates, taken through the screen: QWidget::mapTo and mapFrom walk the
// parent chain and fail on widgets that are not ancestors of each other (or no longer are).
inline QPoint vqMapWidgetPoint(const QWidget *From, const QWidget *To, QPoint Pos)
{
    return To->mapFromGlobal(From->mapToGlobal(Pos));
}
