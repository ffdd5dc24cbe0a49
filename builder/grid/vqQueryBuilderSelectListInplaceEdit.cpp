/*
 * An editor is bound to one grid cell when it is built, and its edits go through the grid's
 * SetCellText. UpdateContents pulls the cell text, pick list and button icon from the grid, so it
 * has to run before the list or the completion can work. Typed keys try completion first and fall
 * back to the plain line edit, while Enter, a list choice and the expression builder write to the
 * cell. Writing can rebuild the grid and replace this very editor, so the committing methods keep
 * the cell in locals and ask the grid for its editor afterwards. Both menus are built in the query
 * builder's one shared popup menu, which is cleared before each use.
 */
#include "builder/grid/vqQueryBuilderSelectListInplaceEdit.h"

#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/vqQueryBuilderWidget.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>

// The cell is taken from the grid's current cell at this moment, so the grid must have moved there
// before the editor is created. Later moves of the current cell do not retarget the editor.
TvqQueryBuilderSelectListInplaceEdit::TvqQueryBuilderSelectListInplaceEdit(
    TvqQueryBuilderSelectListControl *Grid, QWidget *Parent)
    : QLineEdit(Parent), FGrid(Grid), FCol(Grid->Col()), FRow(Grid->Row())
{
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
    setFont(Grid->font());
    setPalette(Grid->palette());
    FButton = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(FButton, &QAction::triggered, this, [this] { EditButtonClick(); });
    // The popup flag makes the list a window of its own, so it can reach beyond the cell. It stays
    // a child of the editor, so it is deleted with it, and Qt's delegate does not treat focus
    // moving into it as leaving the editor.
    FList = new QListWidget(this);
    FList->setWindowFlags(Qt::Popup);
    FList->setObjectName(QStringLiteral("PickList"));
    // A platform that activates on single click sends both signals for one choice. The second
    // CloseUp then finds the list hidden and returns, so the choice is committed once.
    connect(FList, &QListWidget::itemActivated, this, [this] { CloseUp(true); });
    connect(FList, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
}

void TvqQueryBuilderSelectListInplaceEdit::UpdateContents()
{
    setText(FGrid->GetCellText(FCol, FRow));
    // The list stays empty for the other styles, and that alone turns off dropping down and
    // completion, since both depend on HasPickListItems.
    FPickList.clear();
    const TvqCellEditStyle Style = FGrid->GetCellEditStyle(FCol, FRow);
    if (Style == TvqCellEditStyle::PickList)
        FPickList = FGrid->GetPickList(FCol, FRow);
    FButton->setVisible(Style != TvqCellEditStyle::Simple);
    FButton->setIcon(style()->standardIcon(
        Style == TvqCellEditStyle::Ellipsis ? QStyle::SP_FileDialogDetailedView : QStyle::SP_ArrowDown));
}

bool TvqQueryBuilderSelectListInplaceEdit::ListVisible() const
{
    return FList->isVisible();
}

void TvqQueryBuilderSelectListInplaceEdit::DropDown()
{
    if (FPickList.isEmpty())
        return;
    FList->clear();
    FList->addItems(FPickList);
    // The match is exact, including case. Text that is not in the list puts the highlight on the
    // first row.
    const int Current = FPickList.indexOf(text());
    FList->setCurrentRow(Current < 0 ? 0 : Current);
    // At most 12 rows are shown and longer lists scroll. With 20 items of 18 pixels and a 1 pixel
    // frame the height is 18 * 12 + 2 = 218.
    const int Rows = qMin(12, int(FPickList.size()));
    FList->resize(qMax(width(), 120), FList->sizeHintForRow(0) * Rows + 2 * FList->frameWidth());
    FList->move(mapToGlobal(QPoint(0, height())));
    FList->show();
    FList->setFocus();
}

void TvqQueryBuilderSelectListInplaceEdit::CloseUp(bool Accept)
{
    if (!FList->isVisible())
        return;
    // The choice is read before the list hides, and Commit comes last because it may replace this
    // editor.
    QListWidgetItem *Item = FList->currentItem();
    FList->hide();
    setFocus();
    if (Accept && Item) {
        setText(Item->text());
        Commit();
    }
}

int TvqQueryBuilderSelectListInplaceEdit::FindPickListItem(const QString &Text) const
{
    // Items are tried in list order, so an earlier item wins over a closer match further down. An
    // empty Text matches item 0 of a non-empty list.
    for (int I = 0; I < FPickList.size(); ++I)
        if (FPickList[I].startsWith(Text, Qt::CaseInsensitive))
            return I;
    return -1;
}

bool TvqQueryBuilderSelectListInplaceEdit::CompleteFrom(const QString &Candidate)
{
    const int Index = FindPickListItem(Candidate);
    if (Index < 0)
        return false;
    const QString &Item = FPickList[Index];
    setText(Item);
    // The negative length selects backwards, which leaves the caret right after the typed part.
    // Typing "su" with "Sum" in the list sets "Sum" in the item's own case, and setSelection(3,
    // -1) selects the "m" with the caret at 2.
    setSelection(int(Item.size()), -int(Item.size() - Candidate.size()));
    return true;
}

bool TvqQueryBuilderSelectListInplaceEdit::AutoComplete(QKeyEvent *Event)
{
    // This is the text as it was before the key, including a completed tail that is still
    // selected.
    FSearchText = text();
    if (Event->key() == Qt::Key_Backspace) {
        // Backspace on a completed tail removes just the tail: "Sum" with "m" selected becomes
        // "Su", with the caret at 2.
        if (hasSelectedText()) {
            const int Start = selectionStart();
            del();
            setCursorPosition(Start);
        } else if (text().isEmpty()) {
            FSearchText.chop(1);
        } else {
            // With the caret at 0 nothing is removed, yet the key still counts as consumed. For
            // "a" followed by one surrogate pair and the caret at 3, Width is 2, which leaves "a"
            // and the caret at 1.
            const int Caret = cursorPosition();
            if (Caret > 0) {
                // A surrogate pair goes as one character.
                const int Width =
                    Caret > 1 && text()[Caret - 1].isLowSurrogate() && text()[Caret - 2].isHighSurrogate()
                        ? 2
                        : 1;
                QString Text = text();
                Text.remove(Caret - Width, Width);
                setText(Text);
                setCursorPosition(Caret - Width);
            }
            FSearchText = text();
        }
        return true;
    }
    if (Event->key() == Qt::Key_Escape)
        return false;
    // Keys without printable text, and Ctrl or Alt combinations, are left to the line edit so that
    // its navigation and shortcuts keep working.
    const QString Typed = Event->text();
    if (Typed.isEmpty() || Typed[0].unicode() < u' ' ||
        Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // The selected tail is a suggestion and not typed text, so it is cut off before the new key is
    // added. After "Su" plus a selected "m", typing "m" gives the candidate "Sum". If no item
    // begins with the candidate, the line edit inserts the key and free text remains possible.
    const QString Candidate = (hasSelectedText() ? FSearchText.left(selectionStart()) : FSearchText) + Typed;
    return CompleteFrom(Candidate);
}

void TvqQueryBuilderSelectListInplaceEdit::Commit()
{
    QPointer<TvqQueryBuilderSelectListInplaceEdit> Self(this);
    QPointer<TvqQueryBuilderSelectListControl> Grid(FGrid);
    // SetCellText may lead to this editor being destroyed, so the code after it works from locals
    // and the guarded grid pointer instead of members.
    const int Col = FCol;
    const int Row = FRow;
    FGrid->SetCellText(Col, Row, text());
    if (!Grid)
        return;
    // The commit may have reshaped the grid, which replaces the editor: the one now open is re-read.
    Grid->SetCurrentCell(Col, Row);
    Grid->ShowEditor();
    if (TvqQueryBuilderSelectListInplaceEdit *Edit = Grid->Editor()) {
        // Re-reading shows the text as the row now gives it, which may differ from what was typed.
        Edit->UpdateContents();
        Edit->selectAll();
        Edit->setFocus();
    }
}

void TvqQueryBuilderSelectListInplaceEdit::keyPressEvent(QKeyEvent *Event)
{
    // The keypad flag is masked out so that Enter on the numeric keypad counts as plain.
    const bool Plain = (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (Plain && !ListVisible() && (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)) {
        Commit();
        return;
    }
    // Only the uncommitted text is dropped. The editor stays open on the cell with the text it had
    // at the last commit.
    if (Plain && !ListVisible() && Event->key() == Qt::Key_Escape) {
        UpdateContents();
        selectAll();
        return;
    }
    if (HasPickListItems() && ((Event->modifiers() & Qt::AltModifier && Event->key() == Qt::Key_Down) ||
                               Event->key() == Qt::Key_F4)) {
        DropDown();
        return;
    }
    if (HasPickListItems() && AutoComplete(Event))
        return;
    QLineEdit::keyPressEvent(Event);
}

bool TvqQueryBuilderSelectListInplaceEdit::IsExpressionOrCriteriaColumn() const
{
    const int Kind = FGrid->ColumnKind(FCol);
    return Kind == slcExpression || Kind == slcConditions;
}

void TvqQueryBuilderSelectListInplaceEdit::ShowCustomExpressionBuilder()
{
    TvqQueryBuilderWidget *Builder = FGrid->Builder();
    TvqSelectItem *Item = FGrid->GetRowItem(FRow);
    if (!Builder || !Builder->OnCustomExpressionBuilder || !Item)
        return;
    QPointer<TvqQueryBuilderSelectListControl> Grid(FGrid);
    const int Col = FCol;
    const int Row = FRow;
    // Pending typing is stored first and read back, so the expression builder starts from the
    // cell's current text and not from an outdated one.
    FGrid->SetCellText(Col, Row, text());
    QString Text = FGrid->GetCellText(Col, Row);
    // Criteria cells are numbered from 0 at the first criteria column: if that is grid column 9,
    // column 11 gives 2. The expression cell passes -1.
    const int CellIndex =
        FGrid->ColumnKind(Col) == slcConditions ? Col - FGrid->ColumnIndex(slcConditions) : -1;
    // The grid is tested after the handler has run, because the handler may have closed the query
    // and destroyed the grid.
    if (Builder->OnCustomExpressionBuilder(Builder, FGrid->GetPickList(Col, Row), Text, CellIndex, Item) &&
        Grid)
        Grid->SetCellText(Col, Row, Text);
    if (!Grid)
        return;
    Grid->SetCurrentCell(Col, Row);
    Grid->ShowEditor();
    if (TvqQueryBuilderSelectListInplaceEdit *Edit = Grid->Editor()) {
        Edit->UpdateContents();
        Edit->selectAll();
    }
}

void TvqQueryBuilderSelectListInplaceEdit::InsertSubQuery()
{
    const QString Text = text();
    // Without a selection Start and End are equal, so the template is inserted at the caret. With
    // one, it replaces the selected text.
    const int Start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int End = Start + int(selectedText().size());
    QString Template;
    // Parentheses already around the insertion point are reused. In "x in ()" with the caret at 6,
    // Text[5] is "(" and Text[6] is ")", so the bare template gives "x in (Select From)".
    if (!Text.isEmpty() && Start > 0 && Text[Start - 1] == u'(' && End < Text.size() && Text[End] == u')')
        Template = QStringLiteral("Select From");
    else if (FCol < 7)
        Template = QStringLiteral("(Select From)");
    else
        Template = QStringLiteral("In (Select From)");
    setText(Text.left(Start) + Template + Text.mid(End));
    // The inserted template stays selected and is not written to the cell until a commit.
    setSelection(Start, int(Template.size()));
}

TvqPopupMenu *TvqQueryBuilderSelectListInplaceEdit::BuildPopupMenu()
{
    TvqQueryBuilder *Model = FGrid->SelectList()->Builder();
    Model->ClearPopupMenu();
    TvqQueryBuilderWidget *Builder = FGrid->Builder();
    if (IsExpressionOrCriteriaColumn()) {
        if (Builder && Builder->UseCustomExpressionBuilder())
            Model->AddPopupMenuItem(
                nullptr, vqLocalizedMessage("vqQBExpressionBuilder"),
                [this](TvqMenuItem *) { ShowCustomExpressionBuilder(); }, true);
        Model->AddPopupMenuItem(nullptr, vqLocalizedMessage("vqQBInsertSubQuery"),
                                [this](TvqMenuItem *) { InsertSubQuery(); });
        Model->AddPopupMenuItem(nullptr, QStringLiteral("-"), nullptr);
    }
    const bool Selection = hasSelectedText();
    // The clipboard may have no data object at all, hence the null test before Paste is enabled.
    const QMimeData *Clip = QApplication::clipboard()->mimeData();
    Model->AddPopupMenuItem(
        nullptr, vqLocalizedMessage("vqQBCut"), [this](TvqMenuItem *) { cut(); }, false, false, Selection);
    Model->AddPopupMenuItem(
        nullptr, vqLocalizedMessage("vqQBCopy"), [this](TvqMenuItem *) { copy(); }, false, false, Selection);
    Model->AddPopupMenuItem(
        nullptr, vqLocalizedMessage("vqQBPaste"), [this](TvqMenuItem *) { paste(); }, false, false,
        Clip && Clip->hasText());
    Model->AddPopupMenuItem(nullptr, QStringLiteral("-"), nullptr);
    Model->AddPopupMenuItem(nullptr, vqLocalizedMessage("vqQBSelectAll"),
                            [this](TvqMenuItem *) { selectAll(); });
    // Validation comes after all items are added, so the handler sees the complete menu and can
    // change it before it is shown.
    Model->DoValidatePopupMenu(FGrid->SelectList(), FGrid);
    return Model->PopupMenu();
}

void TvqQueryBuilderSelectListInplaceEdit::contextMenuEvent(QContextMenuEvent *Event)
{
    BuildPopupMenu();
    // A menu opened from the keyboard has no useful pointer position, so it is placed under the
    // editor's left corner.
    const QPoint At = Event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, height()))
                                                                     : Event->globalPos();
    FGrid->SelectList()->Builder()->PopupAt(At);
}

void TvqQueryBuilderSelectListInplaceEdit::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (IsExpressionOrCriteriaColumn() && FGrid->Builder() &&
        FGrid->Builder()->UseCustomExpressionBuilder()) {
        ShowCustomExpressionBuilder();
        return;
    }
    // In the remaining cases a double click selects a word, as in an ordinary line edit.
    QLineEdit::mouseDoubleClickEvent(Event);
}

void TvqQueryBuilderSelectListInplaceEdit::EditButtonClick()
{
    if (FGrid->GetCellEditStyle(FCol, FRow) == TvqCellEditStyle::PickList) {
        if (ListVisible())
            CloseUp(false);
        else
            DropDown();
        return;
    }
    if (!IsExpressionOrCriteriaColumn())
        return;
    TvqQueryBuilderWidget *Builder = FGrid->Builder();
    const bool Custom = Builder && Builder->UseCustomExpressionBuilder();
    const QList<TvqSubQuery *> SubQueries = FGrid->CellSubQueries(FCol, FRow);
    // When there is just one thing to do, it happens at once: no subquery opens the expression
    // builder, and a single subquery without a custom builder becomes the active one. A menu
    // appears when there is a choice. One subquery with a custom builder, for example, gives the
    // builder entry, a separator and the query.
    if (SubQueries.isEmpty() && Custom) {
        ShowCustomExpressionBuilder();
        return;
    }
    if (SubQueries.size() == 1 && !Custom) {
        Builder->Builder()->SetActiveSubQuery(SubQueries.first());
        return;
    }
    TvqQueryBuilder *Model = FGrid->SelectList()->Builder();
    Model->ClearPopupMenu();
    if (Custom) {
        Model->AddPopupMenuItem(
            nullptr, vqLocalizedMessage("vqQBExpressionBuilder"),
            [this](TvqMenuItem *) { ShowCustomExpressionBuilder(); }, true);
        Model->AddPopupMenuItem(nullptr, QStringLiteral("-"), nullptr);
    }
    // These handlers capture the model and the query but not the editor, so choosing an entry does
    // not depend on this editor still being open.
    for (TvqSubQuery *Query : SubQueries)
        Model->AddPopupMenuItem(nullptr,
                                AbbreviateQueryText(Query->GetSQL(Query->Context()->DefaultSQLBuilder())),
                                [Model, Query](TvqMenuItem *) { Model->SetActiveSubQuery(Query); });
    Model->DoValidatePopupMenu(FGrid->SelectList(), FGrid);
    Model->PopupAt(mapToGlobal(rect().bottomLeft()));
}
