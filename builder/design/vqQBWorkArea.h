// TvqQueryBuilderWorkArea: the design pane of one SELECT: a scrolling area holding the datasource boxes,
// painting the link lines beneath them and hit-testing those lines. It accepts metadata objects dragged
// from the metadata tree and, when OLEDragDrop is set, text dropped from other programs.
#pragma once

#include "builder/design/vqQBControls.h"
#include "builder/design/vqQBDragController.h"

#include <QList>
#include <QPointer>

class TvqDesignHost;
class TvqQueryBuilderDataSourceControl;
class TvqQueryBuilderLinkControl;
class TvqUnionSubQuery;

class TvqQueryBuilderWorkArea : public TvqDesignAreaBase, public IvqDropTarget
{
    Q_OBJECT
public:
    TvqQueryBuilderWorkArea(TvqUnionSubQuery *UnionSubQuery, TvqDesignHost *Host, QWidget *Parent);
    ~TvqQueryBuilderWorkArea() override;

    TvqUnionSubQuery *UnionSubQuery() const { return FUnionSubQuery; }
    TvqDesignHost *Host() const { return FHost; }
    // The data dragged over the pane from another program offers text.
    bool DropAccepted() const { return FDropAccepted; }

    // The horizontal and vertical scroll positions.
    QPoint ScrollPos() const;
    // The size of the viewport, known before the pane is first shown too (a hidden pane lays its
    // viewport out only when it shows).
    QSize ClientSize() const;
    // The strip above or below the viewport kept for the union bar.
    void SetBarStrip(int Top, int Bottom);
    QMargins BarStrip() const { return viewportMargins(); }
    QPoint ViewportToContent(QPoint P) const { return P + ScrollPos(); }
    QPoint ContentToViewport(QPoint P) const { return P - ScrollPos(); }
    void InvalidateContent(const QRect &Rect);

    // Boxes and lines register themselves while they live.
    void AddBox(TvqQueryBuilderDataSourceControl *Box);
    void RemoveBox(TvqQueryBuilderDataSourceControl *Box);
    const QList<TvqQueryBuilderDataSourceControl *> &Boxes() const { return FBoxes; }
    void AddLine(TvqQueryBuilderLinkControl *Line);
    void RemoveLine(TvqQueryBuilderLinkControl *Line);
    const QList<TvqQueryBuilderLinkControl *> &Lines() const { return FLines; }
    // The topmost line within 6 pixels of a content point, or null.
    TvqQueryBuilderLinkControl *LineAt(QPoint ContentPoint) const;
    TvqQueryBuilderLinkControl *FocusedLine() const { return FFocusedLine; }
    void SetFocusedLine(TvqQueryBuilderLinkControl *Line);
    // Lines lie beneath the boxes; the focused one is drawn again above them, so its marks and handles
    // show whatever box it passes. Boxes that come to the front keep it above them.
    void RaiseFocusedLineLayer();

    // The scroll range from the visible boxes plus the layout margins.
    void UpdateScrollRange();
    void PaintBackground(QPainter *Painter) override;

    // Builder drags (a metadata object, another widget through OnDragOver/OnDragDrop).
    bool DragOverFrom(QWidget *Source, QPoint Pos) override;
    void DropFrom(QWidget *Source, QPoint Pos) override;
    void DragLeaveFrom(QWidget *Source) override;
    // Text dropped from another program becomes a FROM object at a content point.
    void DropText(const QString &Text, QPoint ContentPoint);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void scrollContentsBy(int DX, int DY) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    // Over a link line its menu, over the empty pane the pane's (Add Object, derived tables, CTEs,
    // unions, properties); boxes and buttons on the pane have their own.
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dragLeaveEvent(QDragLeaveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    // A drag of another widget (not a field list, not the metadata tree) goes to the host's drag events,
    // with enter, move and leave told apart; Pos in viewport coordinates.
    bool ForwardDragOver(QObject *Source, QPoint ViewportPos);
    void ForwardDragLeave();
    // The builder's text drop from another program applies (OLEDragDrop on, text offered).
    bool TakesTextDrop() const;

    TvqUnionSubQuery *FUnionSubQuery;
    TvqDesignHost *FHost;
    QList<TvqQueryBuilderDataSourceControl *> FBoxes;
    QList<TvqQueryBuilderLinkControl *> FLines;
    TvqQueryBuilderLinkControl *FFocusedLine = nullptr;
    // A child of the viewport above the boxes, transparent to the mouse, that paints the focused line.
    QWidget *FFocusedLineLayer = nullptr;
    bool FDropAccepted = false;
    // The other widget whose drag is over the pane now (enter told, leave not yet).
    QPointer<QObject> FForwardedSource;
    bool FForwarding = false;
};
