// TvqQueryBuilderLinkControl: the line of one link on its design pane: a four-point polyline from the
// row of one field to the row of the other. The design pane paints the lines beneath the boxes and
// hit-tests them; the line keeps its geometry (in the pane's content coordinates) and handles the
// link's keys, double click and popup menu.
#pragma once

#include "builder/design/vqQBLinkPainters.h"
#include "builder/model/vqControlInterfaces.h"

#include <QPointer>
#include <QRect>
#include <QVector>

class QPainter;
class TvqDesignHost;
class TvqLink;
class TvqQueryBuilderWorkArea;

class TvqQueryBuilderLinkControl : public TvqNodeControl, public IvqLinkControl
{
public:
    TvqQueryBuilderLinkControl(TvqLink *Link, TvqDesignHost *Host, TvqQueryBuilderWorkArea *Area);
    ~TvqQueryBuilderLinkControl() override;

    TvqLink *Link() const { return FLink; }
    bool LeftExitsRight() const { return FLeftExitsRight; }
    bool RightExitsRight() const { return FRightExitsRight; }
    // Left box edge, left stub end, right stub end, right box edge, in the control's own coordinates.
    QVector<QPoint> Points() const { return FPoints; }
    // The control's rectangle in the pane's content coordinates.
    QRect Bounds() const { return FBounds; }
    bool Visible() const { return FVisible && !FDestroying; }
    TvqLinkMarks Marks() const;

    void SetVisible(bool Visible) override;
    void MarkDestroying() override { FDestroying = true; }
    void DetachFromParent() override;
    void ApplyOptions(TvqQueryBuilderControlOwner *Owner) override;
    void UpdatePosition() override;

    // The first segment within Distance of P (control coordinates), or -1.
    static int HitSegment(const QVector<QPoint> &Points, QPoint P, int Distance);
    // Whether a point of the pane's content lies within 6 pixels of the line.
    bool HitTest(QPoint ContentPoint) const;
    // Drawn by the host's painter (the default painter without one), Origin being the content point
    // at the painter's (0, 0).
    void Paint(QPainter *Painter, QPoint Origin, bool Focused) const;

    // The user's actions on a focused line.
    void KeyDelete();
    void DoubleClick();
    void ShowPopup(QPoint ScreenPoint);
    // The "Select all rows from" items: switches one side's outer-join flag.
    void SwitchSelectAll(bool Left);

private:
    void Invalidate() const;

    TvqLink *FLink;
    TvqDesignHost *FHost;
    QPointer<TvqQueryBuilderWorkArea> FArea;
    QVector<QPoint> FPoints;
    QRect FBounds;
    bool FLeftExitsRight = false;
    bool FRightExitsRight = false;
    bool FVisible = false;
    bool FDestroying = false;
};
