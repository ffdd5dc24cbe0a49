/*
 * The adapters here put Qt's table view on top of the grid control: the model answers with what
 * the grid says about a cell, and the delegate supplies the in-place editor. The model stores
 * nothing but its row and column counts, which change only in Reshape. View indexes leave out the
 * grid's title row and grip column, so one is added to both before the grid is asked. Edits take
 * the way back through setData to SetCellText or ToggleCheckBox.
 */
#include "builder/grid/vqSelectListGridModel.h"

#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "builder/grid/vqQueryBuilderSelectListInplaceEdit.h"
#include "builder/model/vqSelectItem.h"
#include "builder/vqQueryBuilderWidget.h"

#include <QKeyEvent>

TvqSelectListGridModel::TvqSelectListGridModel(TvqQueryBuilderSelectListControl *Grid)
    : QAbstractTableModel(Grid), FGrid(Grid)
{
}

int TvqSelectListGridModel::rowCount(const QModelIndex &Parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return Parent.isValid() ? 0 : FRows;
}

int TvqSelectListGridModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FColumns;
}

// Each count changes between its begin and end call, as Qt requires, and the ranges are inclusive:
// growing from 3 to 5 rows announces 3 to 4, and shrinking back removes 3 to 4.
void TvqSelectListGridModel::Reshape(int Rows, int Columns)
{
    // Rows and columns are added or taken at the end rather than by a reset, which would close the
    // editor in the middle of its own commit.
    if (Rows > FRows) {
        beginInsertRows(QModelIndex(), FRows, Rows - 1);
        FRows = Rows;
        endInsertRows();
    } else if (Rows < FRows) {
        beginRemoveRows(QModelIndex(), Rows, FRows - 1);
        FRows = Rows;
        endRemoveRows();
    }
    if (Columns > FColumns) {
        beginInsertColumns(QModelIndex(), FColumns, Columns - 1);
        FColumns = Columns;
        endInsertColumns();
    } else if (Columns < FColumns) {
        beginRemoveColumns(QModelIndex(), Columns, FColumns - 1);
        FColumns = Columns;
        endRemoveColumns();
    }
    // Adding or removing at the end says nothing about which rows really changed, so all cells and
    // titles are announced as changed, even when the counts stay the same. An empty table has no
    // valid corner index, hence the test.
    if (FRows > 0 && FColumns > 0)
        emit dataChanged(index(0, 0), index(FRows - 1, FColumns - 1));
    if (FColumns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, FColumns - 1);
}

QVariant TvqSelectListGridModel::data(const QModelIndex &Index, int Role) const
{
    const int Col = Index.column() + 1;
    const int Row = Index.row() + 1;
    const int Kind = FGrid->ColumnKind(Col);
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return FGrid->GetCellText(Col, Row);
    // A grid row without an item gets no box. The output column shows an unchecked box even when
    // the row cannot be output, while a grouping cell that cannot group shows none.
    case Qt::CheckStateRole: {
        TvqSelectItem *Item = FGrid->GetRowItem(Row);
        if (!Item)
            return QVariant();
        if (Kind == slcSelect)
            return Item->CanOutput() && Item->Output() ? Qt::Checked : Qt::Unchecked;
        if (Kind == slcGrouping && Item->CanGroup())
            return Item->Grouping() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    // The stripe colour wins over the general grid colour. View row 1 is grid row 2, so it is the
    // first striped one. An empty value leaves the background to the view's own style.
    case Qt::BackgroundRole:
        if (FGrid->IsAlternateRow(Row))
            return FGrid->AlternateRowColor();
        if (FGrid->Builder() && FGrid->Builder()->GridColor().isValid())
            return FGrid->Builder()->GridColor();
        return QVariant();
    default:
        return QVariant();
    }
}

bool TvqSelectListGridModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    const int Col = Index.column() + 1;
    const int Row = Index.row() + 1;
    // The incoming value is not used: the grid flips the state itself, so that its changing event
    // can be asked first.
    if (Role == Qt::CheckStateRole) {
        FGrid->ToggleCheckBox(Col, Row);
        return true;
    }
    if (Role != Qt::EditRole)
        return false;
    FGrid->SetCellText(Col, Row, Value.toString());
    return true;
}

Qt::ItemFlags TvqSelectListGridModel::flags(const QModelIndex &Index) const
{
    const int Col = Index.column() + 1;
    const int Row = Index.row() + 1;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (FGrid->CanEditCell(Col, Row))
        Flags |= Qt::ItemIsEditable;
    const int Kind = FGrid->ColumnKind(Col);
    // A box reacts to clicks only where this flag is set, so the unchecked output box of a row
    // that cannot be output stays inert.
    if (TvqSelectItem *Item = FGrid->GetRowItem(Row)) {
        if ((Kind == slcSelect && Item->CanOutput()) || (Kind == slcGrouping && Item->CanGroup()))
            Flags |= Qt::ItemIsUserCheckable;
    }
    return Flags;
}

QVariant TvqSelectListGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // Only column titles come from here. Section 0 reads grid column 1 in title row 0.
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QVariant();
    return FGrid->GetCellText(Section + 1, 0);
}

TvqSelectListGridDelegate::TvqSelectListGridDelegate(TvqQueryBuilderSelectListControl *Grid)
    : QStyledItemDelegate(Grid), FGrid(Grid)
{
}

// The index is ignored because the editor takes its cell from the grid's current cell. The current
// cell must therefore be the one being edited when the view asks for an editor.
QWidget *TvqSelectListGridDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &,
                                                 const QModelIndex &) const
{
    return new TvqQueryBuilderSelectListInplaceEdit(FGrid, Parent);
}

// Qt calls this on opening and again when a data change covers the cell, so the dataChanged from
// Reshape also refreshes an open editor.
void TvqSelectListGridDelegate::setEditorData(QWidget *Editor, const QModelIndex &) const
{
    if (auto *Edit = qobject_cast<TvqQueryBuilderSelectListInplaceEdit *>(Editor))
        Edit->UpdateContents();
}

void TvqSelectListGridDelegate::setModelData(QWidget *Editor, QAbstractItemModel *Model,
                                             const QModelIndex &Index) const
{
    // This is the path for leaving the cell, such as by Tab or by losing focus. Enter goes through
    // the editor's own Commit instead.
    auto *Edit = qobject_cast<TvqQueryBuilderSelectListInplaceEdit *>(Editor);
    if (!Edit)
        return;
    // Leaving a cell whose text was not touched commits nothing.
    if (Edit->text() != FGrid->GetCellText(Index.column() + 1, Index.row() + 1))
        Model->setData(Index, Edit->text(), Qt::EditRole);
}

// The base delegate would close the editor on Enter and Escape. Returning false lets these keys
// reach the editor, which commits or reverts and stays open. With Shift, Ctrl or Alt held, they
// get the base handling.
bool TvqSelectListGridDelegate::eventFilter(QObject *Object, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto *Key = static_cast<QKeyEvent *>(Event);
        const bool Plain = (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (Plain &&
            (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter || Key->key() == Qt::Key_Escape))
            return false;
    }
    return QStyledItemDelegate::eventFilter(Object, Event);
}
