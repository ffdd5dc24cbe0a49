// TvqQueryBuilderDatasourceFieldsList: the field rows of a datasource box. Checking a row outputs the
// field, a double click adds a select-list row for it, dragging a field onto a field of another box on
// the same pane links them.
#pragma once

#include "builder/design/vqQBControls.h"
#include "builder/design/vqQBDragController.h"

class TvqMetadataField;
class TvqMetadataRelation;
class TvqQueryBuilderDataSourceControl;

class TvqQueryBuilderDatasourceFieldsList : public TvqCheckListBox, public IvqDropTarget
{
    Q_OBJECT
public:
    explicit TvqQueryBuilderDatasourceFieldsList(TvqQueryBuilderDataSourceControl *Box);
    TvqQueryBuilderDataSourceControl *Box() const { return FBox; }
    TvqMetadataField *Field(int Index) const;
    // A field's own name as the select list and the links take it; empty for none (the "*" row).
    static QString FieldName(const TvqMetadataField *Field);
    // Whether the list starts with the "*" row.
    bool HasStarRow() const { return Count() > 0 && !Item(0).Object; }

    // The user's check-box toggle of a row, as a click does it.
    void ToggleRow(int Index);
    // The double click on a row: a new select-list row for its field.
    void AddRowForField(int Index);

    // Dragging a field of another list onto row Index of this one.
    bool DragOverFrom(QWidget *Source, QPoint Pos) override;
    void DropFrom(QWidget *Source, QPoint Pos) override;
    void DragLeaveFrom(QWidget *Source) override;
    // The foreign-key relation that joins the source's selected field and this list's row Index, in
    // either direction; null when none.
    TvqMetadataRelation *FindRelation(TvqQueryBuilderDatasourceFieldsList *Source, int Index) const;
    bool CanLink(TvqQueryBuilderDatasourceFieldsList *Source, int Index) const;

protected:
    void DrawItem(QPainter *Painter, int Index, const QRect &Rect, bool Selected) override;
    void ClickCheck(int Index) override;
    void ItemDoubleClicked(int Index) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    QString TypeText(const TvqMetadataField *Field) const;

    TvqQueryBuilderDataSourceControl *FBox;
    QPoint FDragStartPoint{-1, -1};
    bool FDragging = false;
};
