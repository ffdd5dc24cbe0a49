// TvqDragController: the builder's own drag and drop (fields onto fields, metadata objects onto a design
// pane, union buttons and brackets onto each other). The widget where a drag starts keeps the mouse;
// its moves and release are handed here, which asks the widget under the pointer. Tests drive the same
// steps directly (BeginDrag, DragOver, Drop) without a platform drag loop.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

// Where a drag stands relative to the widget asked: it came in, it moves over it, it went away.
enum TvqDragState : int { dsDragEnter, dsDragLeave, dsDragMove };

// A widget that takes drops of the builder's own drags. Pos is in the widget's coordinates.
class IvqDropTarget
{
public:
    virtual ~IvqDropTarget() = default;
    virtual bool DragOverFrom(QWidget *Source, QPoint Pos) = 0;
    virtual void DropFrom(QWidget *Source, QPoint Pos) = 0;
    // The drag moved on to another widget or was cancelled after it was over this one.
    virtual void DragLeaveFrom(QWidget *Source) { Q_UNUSED(Source); }
};

class TvqDragController
{
public:
    void BeginDrag(QWidget *Source);
    QWidget *Source() const { return FSource; }
    bool Dragging() const { return !FSource.isNull(); }
    // The nearest drop target at or above Target answers; False when there is none. The target the
    // drag was over before hears that it left.
    bool DragOver(QWidget *Target, QPoint Pos);
    // Drops only where the last drag over was accepted; ends the drag. True when something took it.
    bool Drop(QWidget *Target, QPoint Pos);
    // Ends the drag; the target it was over hears that it left.
    void Cancel();
    // The source widget's mouse move and release during a drag, in screen coordinates.
    void MouseMove(QPoint ScreenPos);
    void MouseRelease(QPoint ScreenPos);

private:
    static IvqDropTarget *TargetAt(QWidget *&Widget, QPoint &Pos);
    void LeaveOver();

    QPointer<QWidget> FSource;
    QPointer<QWidget> FOver;
    QPointer<QWidget> FAccepted;
    QPoint FAcceptedPos;
};
