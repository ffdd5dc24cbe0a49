// The Qt model and delegate behind the column grid: they only translate between view indexes and the
// grid's cells; every text and every edit goes through TvqQueryBuilderSelectListControl.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class TvqQueryBuilderSelectListControl;

class TvqSelectListGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TvqSelectListGridModel(TvqQueryBuilderSelectListControl *Grid);

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

    // New shape; every cell is read again. An open editor on a cell that stays survives.
    void Reshape(int Rows, int Columns);

private:
    TvqQueryBuilderSelectListControl *FGrid;
    int FRows = 0;
    int FColumns = 0;
};

// Makes the in-place editor, and leaves Enter and Escape to it: there they commit or revert without
// closing the editor.
class TvqSelectListGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TvqSelectListGridDelegate(TvqQueryBuilderSelectListControl *Grid);

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                          const QModelIndex &Index) const override;
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override;
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override;

protected:
    bool eventFilter(QObject *Object, QEvent *Event) override;

private:
    TvqQueryBuilderSelectListControl *FGrid;
};
