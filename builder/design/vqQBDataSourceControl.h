// TvqQueryBuilderDataSourceControl: the box of one FROM source on a design pane: a caption strip with a
// close button, the field list, and a collapse button. Geometry is kept in the datasource (content
// coordinates of the pane); the box snaps to the grid while it moves and never leaves the scroll origin.
#pragma once

#include "builder/design/vqQBControls.h"
#include "builder/model/vqControlInterfaces.h"

#include <QPointer>
#include <QToolButton>

class TSQLQualifiedName;
class TvqDatasource;
class TvqDesignHost;
class TvqQueryBuilderDatasourceFieldsList;
class TvqQueryBuilderWorkArea;

class TvqQueryBuilderDataSourceControl : public TvqDataSourceControlBase,
                                         public TvqNodeControl,
                                         public IvqDatasourceControl,
                                         public IvqControlState
{
    Q_OBJECT
public:
    static constexpr int CaptionHeight = 18;
    static constexpr int FrameWidth = 2;

    TvqQueryBuilderDataSourceControl(TvqDatasource *Datasource, TvqDesignHost *Host,
                                     TvqQueryBuilderWorkArea *Area);
    ~TvqQueryBuilderDataSourceControl() override;

    TvqDatasource *Datasource() const { return FDatasource; }
    TvqDesignHost *Host() const { return FHost; }
    TvqQueryBuilderWorkArea *WorkArea() const { return FArea; }
    TvqQueryBuilderDatasourceFieldsList *FieldsList() const { return FFieldsList; }
    QToolButton *CollapseButton() const { return FCollapseButton; }
    bool Destroying() const { return FDestroying; }

    // TvqNodeControl
    void SetVisible(bool Visible) override;
    void MarkDestroying() override { FDestroying = true; }
    void DetachFromParent() override;
    // IvqDatasourceControl
    void ApplyOptions(TvqQueryBuilderControlOwner *Owner) override;
    QString GetCaption() const override { return FCaption; }
    void SetCaption(const QString &Text) override;
    void SetFields() override;
    void SetCheckedFields() override;
    void AdjustHeight() override;
    bool IsCollapsed() const override { return FCollapsed; }
    void Collapse() override { SetCollapsed(true); }
    // IvqControlState
    void SaveState(TvqQueryBuilderControlOwner *Owner) override;
    void LoadState(TvqQueryBuilderControlOwner *Owner) override;

    // The row of the field named like Field (own name, else the alternate name), in client coordinates;
    // the caption strip (0, -CaptionHeight, client width, 0) when it is not listed.
    QRect GetFieldRect(const TSQLQualifiedName *Field) const;
    // The client area's top-left corner inside the box.
    QPoint ClientOrigin() const { return QPoint(FrameWidth, FrameWidth + CaptionHeight); }
    int ClientHeight() const { return height() - (CaptionHeight + 2 * FrameWidth); }
    void SetClientHeight(int Value);
    int MinHeight() const { return FMinHeight; }
    void UpdateMinHeight();
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool Value);
    // Box and linked-objects button to the front, focus to the field list.
    void Activate();
    // The box above the others (the focused line stays above all boxes).
    void BringToFront();
    // Deferred release: the datasource goes after the current event (OnBeforeDeleteDatasource may refuse).
    void Release();
    void DeleteDatasource();
    // The datasource's popup menu at a screen point.
    void ShowPopup(QPoint ScreenPoint);
    // The button beside a focused box that offers the objects its object is linked to; shown only with
    // ShowLinkedObjectsButton for a box of a known object, one box of the pane at a time.
    QToolButton *LinkedObjectsButton() const { return FLinkedObjectsButton; }
    void ShowLinkedObjectsButton();
    void HideLinkedObjectsButton();
    void ShowLinkedObjectsMenu();

    // The box's rectangle in the pane's content coordinates.
    QRect ContentGeometry() const;
    // Where a box asked to take Wanted (content coordinates) ends up: snapped to the grid, its far edges
    // kept, never above or left of the scroll origin.
    QRect SnapBounds(const QRect &Wanted) const;
    // Moves and sizes the box as the user does (snapping), then tells the model, lines and the builder.
    void SetContentGeometry(const QRect &Wanted);

protected:
    // A style or theme change recomputes the minimum height; a box standing at its old minimum takes
    // the new one.
    bool event(QEvent *Event) override;
    // The mouse coming in gives the box the focus (its field list) when it can take it.
    void enterEvent(QEnterEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void LayoutChildren();
    // The field list's colour and font from the builder's settings.
    void ApplyListAppearance();
    // The lines of the box's links take its present place.
    void UpdateLines();
    void DeleteLinkedObjectsButton();
    void AutoSize();
    // The height AdjustHeight gives an expanded box: all its rows, within the pane and MaxTableHeight.
    int FittedHeight() const;
    // Some row stands for a field (not only the star row).
    bool ListsFields() const;
    void GeometryChanged(bool Moved);
    QRect CloseButtonRect() const;
    void PlaceAt(const QRect &Content);

    TvqDatasource *FDatasource;
    TvqDesignHost *FHost;
    QPointer<TvqQueryBuilderWorkArea> FArea;
    TvqQueryBuilderDatasourceFieldsList *FFieldsList;
    QToolButton *FCollapseButton;
    QPointer<QToolButton> FLinkedObjectsButton;
    QString FCaption;
    bool FCollapsed = false;
    // The linked-objects button stands inside the caption (another box lies beside the box).
    bool FButtonInCaption = false;
    bool FDestroying = false;
    bool FLoading = false;
    int FMinHeight = 0;
    int FExpandedHeight = 0;
    // Caption drag and border resize: 0 none, 1 moving, 2 resizing.
    int FMouseMode = 0;
    QPoint FMouseStart;
    QRect FStartGeometry;
};
