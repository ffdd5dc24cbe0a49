// TvqQueryBuilderSelectListControl: the column grid of one SELECT block. One grid row per select-list
// row, one grid column per cell kind plus the criteria columns the rows need. The grid holds no query
// state: texts come from the rows (GetCellText) and edits go back to their setters (SetCellText),
// framed by the control's OnGridCellChanging / OnGridCellChanged.
//
// Coordinates follow the grid the model describes: column 0 is the fixed grip column (column 1 too
// when the toolbar column is shown), row 0 the title row; grid row R shows select-list row R - 1. On
// the Qt side the title row is the horizontal header and the grip column the vertical header, so the
// view's index (r, c) is grid cell (c + 1, r + 1).
#pragma once

#include "builder/model/vqControlInterfaces.h"

#include <QStringList>
#include <QTableView>
#include <array>

class QAbstractButton;
class QToolButton;
class TObject;
class TvqDatasource;
class TvqMetadataField;
class TvqQueryBuilderWidget;
class TvqSelectItem;
class TvqSelectList;
class TvqSelectListGridModel;
class TvqSubQuery;
class TvqQueryBuilderSelectListInplaceEdit;

enum TvqQueryBuilderSelectListControlColumn {
    slcSelect,
    slcExpression,
    slcAggregate,
    slcAlias,
    slcSortType,
    slcSortOrder,
    slcGrouping,
    slcGroupingType,
    slcConditionsType,
    slcConditions
};
constexpr int vqSelectListColumnKindCount = 10;

enum class TvqCellEditStyle { Simple, Ellipsis, PickList };

class TvqQueryBuilderSelectListControl : public QTableView, public TvqNodeControl, public IvqSelectListControl
{
    Q_OBJECT
public:
    TvqQueryBuilderSelectListControl(TvqSelectList *SelectList, TvqQueryBuilderWidget *Builder);
    ~TvqQueryBuilderSelectListControl() override;

    TvqSelectList *SelectList() const { return FSelectList; }
    TvqQueryBuilderWidget *Builder() const { return FBuilder; }

    // TvqNodeControl
    void SetVisible(bool Visible) override { setVisible(Visible); }
    void MarkDestroying() override;
    void DetachFromParent() override;
    // IvqSelectListControl
    void ApplyOptions(TvqQueryBuilderControlOwner *Owner) override;
    void RefreshRows() override;
    int GetRowIndex() const override;
    void SetRowIndex(int Index) override;
    int GetColIndex() const override;
    void SetColIndex(int Index) override;

    // Layout after the last RefreshRows.
    const QList<TvqQueryBuilderSelectListControlColumn> &VisibleColumns() const { return FVisibleColumns; }
    int ColumnIndex(TvqQueryBuilderSelectListControlColumn Kind) const { return FColumnIndexes[Kind]; }
    int CriteriaColumnCount() const { return FCriteriaColumnCount; }
    int LastCriteriaColumn() const { return FLastCriteriaColumn; }
    int FixedCols() const { return FFixedCols; }
    int ColCount() const { return FColCount; }
    int RowCount() const;
    int MinCriteriaColumns() const { return 4; }
    // Grid column width (fixed columns included).
    int GridColumnWidth(int Col) const;
    // The width that shows the whole title of a grid column.
    int TitleWidth(int Col) const;
    void SetGridColumnWidth(int Col, int Width);
    // The kind shown in a grid column (slcConditions for every criteria column); -1 for fixed columns.
    int ColumnKind(int Col) const;
    QColor AlternateRowColor() const { return FAlternateRowColor; }
    void SetAlternateRowColor(const QColor &Value);
    bool IsAlternateRow(int Row) const { return FAlternateRowColor.isValid() && Row > 0 && Row % 2 == 0; }

    TvqSelectItem *GetRowItem(int Row) const;
    QString GetCellText(int Col, int Row) const;
    void SetCellText(int Col, int Row, const QString &Text);
    QStringList GetPickList(int Col, int Row) const;
    bool CanEditCell(int Col, int Row) const;
    TvqCellEditStyle GetCellEditStyle(int Col, int Row) const;
    // The check box of an Output or Grouping cell, with OnGridCellChanging asked first.
    void ToggleCheckBox(int Col, int Row);
    // The title check box of the Grouping column.
    void ToggleGroupingTitle();

    // The current cell in grid coordinates.
    int Col() const;
    int Row() const;
    void SetCurrentCell(int Col, int Row);
    // The open in-place editor, or null.
    TvqQueryBuilderSelectListInplaceEdit *Editor() const;
    // Opens the editor on the current cell when it is editable; closes it otherwise.
    void ShowEditor();
    // A field dropped from a datasource box (null Field: the "*" item) on grid row DropRow: a new output
    // row before that row (first when dropped on the first row or into an empty list, last when on the
    // title row or below the rows), after OnDatasourceFieldAdding agrees. Returns the row or null.
    TvqSelectItem *InsertFieldRow(TvqDatasource *Datasource, TvqMetadataField *Field, int DropRow);
    // The row operations of the keys and of the toolbar buttons, each only where it applies.
    bool CanMoveUp(int Row) const;
    bool CanMoveDown(int Row) const;
    bool CanInsertEmptyItem(int Row) const;
    bool CanDelete(int Row) const;
    void MoveUp(int Row);
    void MoveDown(int Row);
    void InsertEmptyItem(int Row);
    void DeleteRow(int Row);
    // The row's menu through the builder's shared popup menu: Move Up, Move Down, Delete Item, Insert
    // Empty Item, each enabled where it applies; offered to OnValidatePopupMenu, then shown at a screen
    // point. It belongs to the fixed columns (grip, toolbar) of a data row; nothing for other rows.
    void ShowRowPopup(int Row, QPoint ScreenPoint);
    // Switches the toolbar column (the corner button's click).
    void ToggleToolbarColumn();
    QToolButton *CornerButton() const { return FCornerButton; }
    // The four buttons of a data row (Up, Down, Insert, Delete), empty without the toolbar column.
    QList<QAbstractButton *> ToolbarButtons(int Row) const;

    // The subqueries whose sub-selects the cell's node holds (the row's expression or criterion).
    QList<TvqSubQuery *> CellSubQueries(int Col, int Row) const;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    // A new current cell selects its row's node in the query-structure tree.
    void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void SelectListChanged(TObject *Sender);
    void UpdateToolbar();
    void RowDragged(int From, int To);
    bool AcceptsTextDrop(const QMimeData *Data) const;

    TvqSelectList *FSelectList;
    TvqQueryBuilderWidget *FBuilder;
    TvqSelectListGridModel *FModel;
    QList<TvqQueryBuilderSelectListControlColumn> FVisibleColumns;
    std::array<int, vqSelectListColumnKindCount> FColumnIndexes{};
    // The titles of the single columns at the last refresh (a language change retitles them).
    std::array<QString, slcConditions> FTitles;
    int FCriteriaColumnCount = 4;
    int FLastCriteriaColumn = -1;
    int FFixedCols = 1;
    int FColCount = 3;
    QColor FAlternateRowColor;
    QToolButton *FCornerButton = nullptr;
    bool FDestroying = false;
    bool FRefreshing = false;
};
