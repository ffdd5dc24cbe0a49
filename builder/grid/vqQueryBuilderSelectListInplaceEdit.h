// TvqQueryBuilderSelectListInplaceEdit: the column grid's in-place editor. A line edit with an optional
// button that drops down the cell's pick list or, as ellipsis button, runs the expression builder.
// Over a plain editor it completes typed text from the pick list, commits on Enter without leaving the
// cell, reverts on Escape and offers a context menu with sub-query templates and clipboard commands.
#pragma once

#include <QLineEdit>
#include <QStringList>

class QAction;
class QListWidget;
class TvqPopupMenu;
class TvqQueryBuilderSelectListControl;

class TvqQueryBuilderSelectListInplaceEdit : public QLineEdit
{
    Q_OBJECT
public:
    TvqQueryBuilderSelectListInplaceEdit(TvqQueryBuilderSelectListControl *Grid, QWidget *Parent);

    TvqQueryBuilderSelectListControl *Grid() const { return FGrid; }
    // The cell this editor edits (grid coordinates), fixed when the editor is made.
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    // Reads the cell text again and refills the pick list.
    void UpdateContents();
    const QStringList &PickList() const { return FPickList; }
    bool HasPickListItems() const { return !FPickList.isEmpty(); }
    bool ListVisible() const;
    void DropDown();
    void CloseUp(bool Accept);
    QListWidget *ListBox() const { return FList; }
    const QString &SearchText() const { return FSearchText; }

    // The first pick-list item that begins with Text (case-insensitive), -1 when none.
    int FindPickListItem(const QString &Text) const;
    // Makes the first item that begins with Candidate the text, the rest after Candidate selected.
    bool CompleteFrom(const QString &Candidate);
    void ShowCustomExpressionBuilder();
    void InsertSubQuery();
    // The context menu: the builder's shared menu filled afresh and offered to OnValidatePopupMenu;
    // it is shown through the builder's popup handler.
    TvqPopupMenu *BuildPopupMenu();
    // Commits the text to the cell; the grid keeps an editor on the cell, re-read and all selected.
    void Commit();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    // Completion of a typed key from the pick list; True when the key was consumed.
    bool AutoComplete(QKeyEvent *Event);
    void EditButtonClick();
    bool IsExpressionOrCriteriaColumn() const;

    TvqQueryBuilderSelectListControl *FGrid;
    int FCol;
    int FRow;
    QStringList FPickList;
    QString FSearchText;
    QAction *FButton = nullptr;
    QListWidget *FList = nullptr;
};
