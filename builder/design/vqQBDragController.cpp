/*
 * Keeps one drag as shared state: its source, the drop target last under the pointer, and the last
 * accepted widget with its position. BeginDrag comes first, since DragOver refuses without a
 * source. Drop asks DragOver once more, then ends the drag before it delivers.
 */
#include "builder/design/vqQBDragController.h"

#include <QApplication>

void TvqDragController::BeginDrag(QWidget *Source)
{
    FSource = Source;
    FAccepted = nullptr;
    FOver = nullptr;
}

void TvqDragController::LeaveOver()
{
    QWidget *Over = FOver;
    // Cleared before the call, so a leave handler that calls back in cannot cause a second leave.
    FOver = nullptr;
    if (auto *Target = dynamic_cast<IvqDropTarget *>(Over); Target && FSource)
        Target->DragLeaveFrom(FSource);
}

// Rewrites both arguments while climbing: point (5, 5) in a child placed at (10, 20) becomes (15,
// 25) in its parent.
IvqDropTarget *TvqDragController::TargetAt(QWidget *&Widget, QPoint &Pos)
{
    while (Widget) {
        if (auto *Target = dynamic_cast<IvqDropTarget *>(Widget))
            return Target;
        Pos = Widget->mapToParent(Pos);
        Widget = Widget->parentWidget();
    }
    return nullptr;
}

bool TvqDragController::DragOver(QWidget *Target, QPoint Pos)
{
    FAccepted = nullptr;
    if (!FSource)
        return false;
    IvqDropTarget *DropTarget = TargetAt(Target, Pos);
    // Target now names the resolved widget, so moving between children of one target sends no
    // leave.
    if (FOver && FOver != Target)
        LeaveOver();
    FOver = DropTarget ? Target : nullptr;
    if (!DropTarget || !DropTarget->DragOverFrom(FSource, Pos))
        return false;
    FAccepted = Target;
    FAcceptedPos = Pos;
    return true;
}

bool TvqDragController::Drop(QWidget *Target, QPoint Pos)
{
    // Either may go while the drag ends (a target's leave handler, a deferred free): held weakly.
    const QPointer<QWidget> Source = FSource;
    const bool Accepted = DragOver(Target, Pos);
    const QPointer<QWidget> Accepting = FAccepted;
    const QPoint At = FAcceptedPos;
    // A target that takes the drop does not hear that the drag left; one that refused it does.
    if (Accepted)
        FOver = nullptr;
    // Runs before DropFrom, so the controller is already idle when the target handles the drop.
    Cancel();
    if (!Accepted || !Source || !Accepting)
        return false;
    if (auto *DropTarget = dynamic_cast<IvqDropTarget *>(Accepting.data()))
        DropTarget->DropFrom(Source, At);
    return true;
}

void TvqDragController::Cancel()
{
    LeaveOver();
    FSource = nullptr;
    FAccepted = nullptr;
}

void TvqDragController::MouseMove(QPoint ScreenPos)
{
    QWidget *Under = QApplication::widgetAt(ScreenPos);
    const bool Accept = Under && DragOver(Under, Under->mapFromGlobal(ScreenPos));
    if (FSource)
        FSource->setCursor(Accept ? Qt::DragLinkCursor : Qt::ForbiddenCursor);
}

void TvqDragController::MouseRelease(QPoint ScreenPos)
{
    if (FSource)
        FSource->unsetCursor();
    QWidget *Under = QApplication::widgetAt(ScreenPos);
    if (Under)
        Drop(Under, Under->mapFromGlobal(ScreenPos));
    else
        Cancel();
}
