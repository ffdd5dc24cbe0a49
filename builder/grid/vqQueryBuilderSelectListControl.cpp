/*
 * Shows a select list as a table with a row per item and writes edits back to the items. Col and
 * Row here count the grip column and the title row as 0, while Qt's model indexes start at the
 * cell (1, 1), hence the many shifts by one. A change of the list comes in through
 * SelectListChanged and ends in RefreshRows, which recomputes the column layout in FColumnIndexes,
 * reshapes the model and restores widths, current cell and editor. Reading, editing and painting
 * look up their column through ColumnKind. Operations from row buttons and menus wait for a zero
 * timer, as the refresh they cause may replace the sender.
 */
#include "builder/grid/vqQueryBuilderSelectListControl.h"

#include "builder/design/vqQBDesignHost.h"
#include "builder/grid/vqQueryBuilderSelectListInplaceEdit.h"
#include "builder/grid/vqSelectListGridModel.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqFieldsListOptions.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "builder/vqQueryBuilderWidget.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QToolButton>

namespace {

// Indexed by column kind in GetCellText, so the order must follow the slc constants.
const char *const TitleKeys[] = {"vqQBGCSelect",       "vqQBGCExpression", "vqQBGCAggregate", "vqQBGCAlias",
                                 "vqQBGCSortType",     "vqQBGCSortOrder",  "vqQBGCGrouping",  "vqQBGCGroupBy",
                                 "vqQBGCCriteriaType", "vqQBGCCriteria"};

// The fixed column 0: a grip of three dots per row, each a light dot under a shadow dot.
class TvqSelectListGripHeader : public QHeaderView
{
public:
    explicit TvqSelectListGripHeader(QWidget *Parent) : QHeaderView(Qt::Vertical, Parent) {}

protected:
    void paintSection(QPainter *Painter, const QRect &Rect, int) const override
    {
        Painter->fillRect(Rect, palette().button());
        // A dot that would come too near the lower edge is dropped: a row 16 high shows three
        // dots, since 11 + 3 is 14, and a row 13 high shows two.
        for (int Y : {3, 7, 11}) {
            if (Y + 3 > Rect.height())
                break;
            Painter->fillRect(Rect.left() + 4, Rect.top() + Y + 1, 2, 2, palette().light());
            Painter->fillRect(Rect.left() + 3, Rect.top() + Y, 2, 2, palette().shadow());
        }
    }
};

// The title row: the Grouping title carries a check box (checked when the list groups, enabled when it
// has more than one row) before its text.
class TvqSelectListTitleHeader : public QHeaderView
{
public:
    explicit TvqSelectListTitleHeader(TvqQueryBuilderSelectListControl *Grid)
        : QHeaderView(Qt::Horizontal, Grid), FGrid(Grid)
    {
    }
    // The check box of the Grouping title inside Rect.
    QRect CheckBoxRect(const QRect &Rect) const
    {
        const int Size = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        // Centred vertically: a box of 13 in a title 18 high starts (18 - 13) / 2 = 2 below the
        // top. Painting and width measuring share this rectangle.
        return QRect(Rect.left() + 2, Rect.top() + (Rect.height() - Size) / 2, Size, Size);
    }
    // The width that shows the whole title of a section (with the Grouping title's check box).
    int TitleWidth(int Section) const
    {
        int Width = sectionSizeFromContents(Section).width();
        // Header sections do not count the grip column, so section 0 is grid column 1. The 6
        // leaves room for the gaps around the box.
        if (FGrid->ColumnKind(Section + 1) == slcGrouping)
            Width += CheckBoxRect(QRect()).width() + 6;
        return Width;
    }

protected:
    void paintSection(QPainter *Painter, const QRect &Rect, int Section) const override
    {
        // Titles of other kinds keep the stock header painting.
        if (FGrid->ColumnKind(Section + 1) != slcGrouping) {
            QHeaderView::paintSection(Painter, Rect, Section);
            return;
        }
        QStyleOptionHeader Header;
        initStyleOption(&Header);
        Header.rect = Rect;
        Header.section = Section;
        // CE_HeaderSection draws the background without the label, which leaves the text to be
        // placed after the check box below.
        style()->drawControl(QStyle::CE_HeaderSection, &Header, Painter, this);
        QStyleOptionButton Box;
        Box.rect = CheckBoxRect(Rect);
        Box.state = FGrid->SelectList()->HasGrouping() ? QStyle::State_On : QStyle::State_Off;
        if (FGrid->SelectList()->GetCount() > 1)
            Box.state |= QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &Box, Painter, this);
        // With Rect at 100 and a box of 13, the box spans 102 to 114, so the text starts at 100 +
        // (114 - 100 + 4) = 118.
        const QRect Text = Rect.adjusted(Box.rect.right() - Rect.left() + 4, 0, 0, 0);
        Painter->drawText(Text, Qt::AlignVCenter | Qt::AlignLeft,
                          model()->headerData(Section, Qt::Horizontal, Qt::DisplayRole).toString());
    }

private:
    TvqQueryBuilderSelectListControl *FGrid;
};

// The keypad flag is masked out, so Ctrl+Delete on the numeric keypad counts too. The other
// modifiers must match exactly: Ctrl+Shift+Up is not a plain Ctrl key.
bool PlainKey(const QKeyEvent *Event, Qt::KeyboardModifiers Modifiers)
{
    return (Event->modifiers() & ~Qt::KeypadModifier) == Modifiers;
}

} // namespace

TvqQueryBuilderSelectListControl::TvqQueryBuilderSelectListControl(TvqSelectList *SelectList,
                                                                   TvqQueryBuilderWidget *Builder)
    : FSelectList(SelectList), FBuilder(Builder), FModel(new TvqSelectListGridModel(this))
{
    setObjectName(QStringLiteral("SelectListGrid"));
    // -1 marks a kind that is not shown. The first RefreshRows depends on it, because it takes the
    // widths of shown kinds from the view.
    FColumnIndexes.fill(-1);
    setModel(FModel);
    setItemDelegate(new TvqSelectListGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // With CurrentChanged among the triggers, an editable cell opens its editor as soon as it
    // becomes current.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AllEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalHeader(new TvqSelectListGripHeader(this));
    setHorizontalHeader(new TvqSelectListTitleHeader(this));
    horizontalHeader()->setSectionsClickable(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(4);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(16);
    verticalHeader()->setFixedWidth(8);
    horizontalHeader()->setFixedHeight(18);
    // Rows are dragged by their grip (the vertical header); the model moves the row, the header stays.
    verticalHeader()->setSectionsMovable(true);
    connect(verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int From, int To) { RowDragged(From, To); });
    verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(verticalHeader(), &QHeaderView::customContextMenuRequested, this, [this](QPoint At) {
        const int Section = verticalHeader()->logicalIndexAt(At);
        if (Section >= 0)
            ShowRowPopup(Section + 1, verticalHeader()->mapToGlobal(At));
    });
    auto *Corner = new QToolButton(this);
    Corner->setObjectName(QStringLiteral("CornerButton"));
    Corner->setAutoRaise(true);
    connect(Corner, &QToolButton::clicked, this,
            [this] { QTimer::singleShot(0, this, [this] { ToggleToolbarColumn(); }); });
    FCornerButton = Corner;
    // A click anywhere on the Grouping title toggles it, not just one on the painted box.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Section) {
        if (ColumnKind(Section + 1) == slcGrouping)
            ToggleGroupingTitle();
    });
    // Balanced by RemoveMethod in MarkDestroying or, if that did not run, in the destructor.
    FSelectList->ChangeNotification()->AddMethod<&TvqQueryBuilderSelectListControl::SelectListChanged>(this);
    RefreshRows();
}

TvqQueryBuilderSelectListControl::~TvqQueryBuilderSelectListControl()
{
    // MarkDestroying has already unsubscribed when the flag is set, and FSelectList is then left
    // alone.
    if (!FDestroying)
        FSelectList->ChangeNotification()->RemoveMethod<&TvqQueryBuilderSelectListControl::SelectListChanged>(
            this);
}

// Cuts the grid off from its list ahead of its own destruction. Once the flag is set, RefreshRows
// does nothing and GetRowItem answers null, so late events find no items. A second call has no
// effect.
void TvqQueryBuilderSelectListControl::MarkDestroying()
{
    if (FDestroying)
        return;
    FSelectList->ChangeNotification()->RemoveMethod<&TvqQueryBuilderSelectListControl::SelectListChanged>(
        this);
    FDestroying = true;
}

void TvqQueryBuilderSelectListControl::DetachFromParent()
{
    // The focus leaves the grid while it is still in its window. A grid keeps the focus when hidden
    // (its Tab moves between cells), and its window would go on pointing at the editor it freed.
    if (QWidget *Focus = window()->focusWidget(); Focus && (Focus == this || isAncestorOf(Focus))) {
        // Clearing comes first, so the window forgets the widget even when there is no visible
        // builder to take the focus over.
        Focus->clearFocus();
        if (FBuilder && FBuilder->isVisible())
            FBuilder->setFocus(Qt::OtherFocusReason);
    }
    // Without a parent the grid is hidden and no longer deleted along with the old one; its
    // lifetime is then up to its holder.
    setParent(nullptr);
}

void TvqQueryBuilderSelectListControl::SelectListChanged(TObject *)
{
    RefreshRows();
}

// Counts the title row as well, so three items give 4 and the valid item rows are 1 to RowCount()
// - 1.
int TvqQueryBuilderSelectListControl::RowCount() const
{
    return FModel->rowCount() + 1;
}

int TvqQueryBuilderSelectListControl::GridColumnWidth(int Col) const
{
    // Column 0 is the vertical header and not a model column.
    return Col == 0 ? verticalHeader()->width() : columnWidth(Col - 1);
}

int TvqQueryBuilderSelectListControl::TitleWidth(int Col) const
{
    // The cast relies on the constructor having installed this header class.
    return Col > 0 ? static_cast<TvqSelectListTitleHeader *>(horizontalHeader())->TitleWidth(Col - 1) : 0;
}

void TvqQueryBuilderSelectListControl::SetGridColumnWidth(int Col, int Width)
{
    if (Col > 0)
        setColumnWidth(Col - 1, Width);
}

// Answers -1 for fixed columns and for those outside the grid. FColumnIndexes holds just the first
// criteria column, so the later ones are found by range: with the first at 9 and
// FLastCriteriaColumn at 12, columns 10 to 12 answer slcConditions too.
int TvqQueryBuilderSelectListControl::ColumnKind(int Col) const
{
    if (Col < FFixedCols || Col >= FColCount)
        return -1;
    for (int Kind = 0; Kind < vqSelectListColumnKindCount; ++Kind)
        if (FColumnIndexes[Kind] == Col)
            return Kind;
    if (FColumnIndexes[slcConditions] >= 0 && Col > FColumnIndexes[slcConditions] &&
        Col <= FLastCriteriaColumn)
        return slcConditions;
    return -1;
}

void TvqQueryBuilderSelectListControl::RefreshRows()
{
    // The second flag stops a refresh from starting inside another one; currentChanged also reads
    // it to tell the grid's own moves from the user's.
    if (FDestroying || FRefreshing)
        return;
    QScopedValueRollback<bool> Guard(FRefreshing, true);
    TvqSelectListOptions *Options = FSelectList->Builder()->SelectListOptions();
    // Position and editor are noted before the model is reshaped, because both are read from the
    // view's current index.
    const int OldCol = Col();
    const int OldRow = Row();
    const int OldFixed = FFixedCols;
    const bool HadEditor = Editor() != nullptr;

    // Widths: the options', except for kinds shown now, which keep what the user made of them.
    std::array<int, slcConditions> Widths = {
        Options->SelectColumnWidth(),        Options->ExpressionColumnWidth(),
        Options->AggregateColumnWidth(),     Options->AliasColumnWidth(),
        Options->SortTypeColumnWidth(),      Options->SortOrderColumnWidth(),
        Options->GroupingColumnWidth(),      Options->GroupingTypeColumnWidth(),
        Options->ConditionsTypeColumnWidth()};
    std::array<bool, slcConditions> WasShown{};
    for (int Kind = 0; Kind < slcConditions; ++Kind)
        if (FColumnIndexes[Kind] >= 0) {
            // Reads through the old FColumnIndexes, so this loop must run before the layout is
            // recomputed below.
            Widths[Kind] = GridColumnWidth(FColumnIndexes[Kind]);
            WasShown[Kind] = true;
        }
    // Criteria columns are many of one kind, so their widths are remembered by position.
    QList<int> KeptCriteria;
    if (FColumnIndexes[slcConditions] >= 0)
        for (int C = FColumnIndexes[slcConditions]; C <= FLastCriteriaColumn; ++C)
            KeptCriteria << GridColumnWidth(C);

    const int Count = FSelectList->GetCount();
    // Leaves at least one free criteria column beyond the fullest row. With a minimum of 4, an
    // item with 3 criteria changes nothing, while one with 5 raises the count to 6.
    FCriteriaColumnCount = MinCriteriaColumns();
    for (int I = 0; I < Count; ++I) {
        const int Criteria = FSelectList->GetItem(I)->GetCriteriaCount();
        if (Criteria >= FCriteriaColumnCount)
            FCriteriaColumnCount = Criteria + 1;
    }

    // MS style grouping uses the grouping type column in place of aggregate, grouping and
    // condition type. In the other style the grouping type is hidden, and the condition type is
    // shown just while the list groups.
    QList<TvqQueryBuilderSelectListControlColumn> Hidden;
    if (Options->UseMSStyleGrouping())
        Hidden = {slcAggregate, slcGrouping, slcConditionsType};
    else if (FSelectList->HasGrouping())
        Hidden = {slcGroupingType};
    else
        Hidden = {slcGroupingType, slcConditionsType};
    FVisibleColumns.clear();
    for (int Kind = 0; Kind < vqSelectListColumnKindCount; ++Kind)
        if (!Hidden.contains(TvqQueryBuilderSelectListControlColumn(Kind)))
            FVisibleColumns << TvqQueryBuilderSelectListControlColumn(Kind);

    // The fixed columns are the grip and, if switched on, the row toolbar.
    FFixedCols = Options->ShowToolbarColumn() ? 2 : 1;
    FColumnIndexes.fill(-1);
    int Next = FFixedCols;
    for (TvqQueryBuilderSelectListControlColumn Kind : FVisibleColumns) {
        FColumnIndexes[Kind] = Next;
        // The criteria take several columns, the other kinds one. With one fixed column and eight
        // single columns the criteria start at 9; four of them end at 9 + 4 - 1 = 12 and FColCount
        // becomes 13.
        Next += Kind == slcConditions ? FCriteriaColumnCount : 1;
    }
    FLastCriteriaColumn =
        FColumnIndexes[slcConditions] >= 0 ? FColumnIndexes[slcConditions] + FCriteriaColumnCount - 1 : -1;
    FColCount = Next;

    // The grip column belongs to the vertical header, so the model has one column less than the
    // grid.
    FModel->Reshape(Count, FColCount - 1);
    // A column that comes into view, or whose title the language changed, is at least as wide as its
    // title; a width the user gave a column that stays shown is kept.
    for (int Kind = 0; Kind < slcConditions; ++Kind) {
        // A hidden kind is stored with an empty title. GetCellText already works with the new
        // layout at this point.
        const QString Title = FColumnIndexes[Kind] >= 0 ? GetCellText(FColumnIndexes[Kind], 0) : QString();
        if (FColumnIndexes[Kind] >= 0 && (!WasShown[Kind] || Title != FTitles[Kind]))
            Widths[Kind] = qMax(Widths[Kind], TitleWidth(FColumnIndexes[Kind]));
        FTitles[Kind] = Title;
    }
    for (int Kind = 0; Kind < slcConditions; ++Kind)
        if (FColumnIndexes[Kind] >= 0)
            SetGridColumnWidth(FColumnIndexes[Kind], Widths[Kind]);
    // Columns that existed before keep their width by position; added ones start from the option's
    // width or their title, whichever is larger.
    for (int I = 0; I < FCriteriaColumnCount && FColumnIndexes[slcConditions] >= 0; ++I)
        SetGridColumnWidth(FColumnIndexes[slcConditions] + I,
                           I < KeptCriteria.size() ? KeptCriteria[I]
                                                   : qMax(Options->ConditionsColumnWidth(),
                                                          TitleWidth(FColumnIndexes[slcConditions] + I)));
    // Room for four buttons and a margin of 1 on both sides: a row height of 16 gives 4 * 12 + 2 =
    // 50. This has to agree with the sizes in UpdateToolbar.
    if (FFixedCols == 2)
        SetGridColumnWidth(1, 4 * (verticalHeader()->defaultSectionSize() - 4) + 2);

    // The current cell stays where it was (shifted with the fixed columns) when it still exists.
    const int NewCol = OldCol >= OldFixed ? OldCol + FFixedCols - OldFixed : FFixedCols;
    // When the toolbar column appears, column 5 becomes 6 and the same property stays current. If
    // the row or column is gone, no cell is set here.
    if (OldRow > 0 && OldRow < RowCount() && NewCol < FColCount)
        SetCurrentCell(NewCol, OldRow);
    viewport()->update();
    // An editor that lived through the reshape is refilled from its item; one that was lost is
    // opened again, so a refresh does not interrupt typing in the grid.
    if (TvqQueryBuilderSelectListInplaceEdit *Edit = Editor())
        Edit->UpdateContents();
    else if (HadEditor)
        ShowEditor();
    // Last, since the bars depend on the new row count and FFixedCols.
    UpdateToolbar();
}

// Brings the corner button and the bars of the rows in line with the current layout. Bars already
// present are reused, with just their row number and enabled states renewed.
void TvqQueryBuilderSelectListControl::UpdateToolbar()
{
    const bool Shown = FFixedCols == 2;
    FCornerButton->setArrowType(Shown ? Qt::LeftArrow : Qt::RightArrow);
    // No layout manages this button, so it is placed by hand over the corner where the two headers
    // meet, and raised to stay above them.
    FCornerButton->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width(),
                               horizontalHeader()->height());
    FCornerButton->raise();
    // The same row height less 4 that RefreshRows uses for the column's width, but not below 8.
    const int Size = qMax(8, verticalHeader()->defaultSectionSize() - 4);
    for (int R = 0; R < FModel->rowCount(); ++R) {
        const QModelIndex Index = FModel->index(R, 0);
        QWidget *Bar = indexWidget(Index);
        if (!Shown) {
            // Buttons run their operation after their click, so none is inside its click here.
            if (Bar)
                setIndexWidget(Index, nullptr);
            continue;
        }
        if (!Bar) {
            Bar = new QWidget;
            Bar->setObjectName(QStringLiteral("RowToolbar"));
            auto *Layout = new QHBoxLayout(Bar);
            Layout->setContentsMargins(1, 2, 1, 0);
            Layout->setSpacing(0);
            const QStyle::StandardPixmap Icons[] = {QStyle::SP_ArrowUp, QStyle::SP_ArrowDown,
                                                    QStyle::SP_FileDialogNewFolder,
                                                    QStyle::SP_DialogDiscardButton};
            // Icons, Keys, the switch on B and Enabled below share one order: up, down, insert,
            // delete. A change to one needs the same change in the others.
            const char *Keys[] = {"vqQBMoveUp", "vqQBMoveDown", "vqQBInsertEmtyItem", "vqQBRemoveItem"};
            for (int B = 0; B < 4; ++B) {
                auto *Button = new QToolButton(Bar);
                Button->setAutoRaise(true);
                Button->setContextMenuPolicy(Qt::CustomContextMenu);
                connect(Button, &QToolButton::customContextMenuRequested, this,
                        [this, Bar, Button](QPoint At) {
                            ShowRowPopup(Bar->property("vqRow").toInt(), Button->mapToGlobal(At));
                        });
                Button->setFixedSize(Size, Size);
                Button->setIcon(style()->standardIcon(Icons[B]));
                Button->setToolTip(vqLocalizedMessage(Keys[B]));
                Layout->addWidget(Button);
                // The operation runs after the click: the refresh it causes may replace this button.
                connect(Button, &QToolButton::clicked, this, [this, Bar, B] {
                    // Read from the bar at the time of the click, since a bar may have been given
                    // another row after its buttons were connected. The timer then gets the number
                    // by value and does not need the bar any more.
                    const int Row = Bar->property("vqRow").toInt();
                    QTimer::singleShot(0, this, [this, Row, B] {
                        switch (B) {
                        case 0:
                            MoveUp(Row);
                            break;
                        case 1:
                            MoveDown(Row);
                            break;
                        case 2:
                            InsertEmptyItem(Row);
                            break;
                        default:
                            DeleteRow(Row);
                            break;
                        }
                    });
                });
            }
            Layout->addStretch();
            // The view takes ownership of the bar, and setting null above makes it dispose of the
            // bar.
            setIndexWidget(Index, Bar);
        }
        const int Row = R + 1;
        Bar->setProperty("vqRow", Row);
        // The buttons come back in the order they were created, which matches the indexes of
        // Enabled.
        const QList<QToolButton *> Buttons = Bar->findChildren<QToolButton *>();
        const bool Enabled[] = {CanMoveUp(Row), CanMoveDown(Row), CanInsertEmptyItem(Row), CanDelete(Row)};
        for (int B = 0; B < Buttons.size() && B < 4; ++B)
            Buttons[B]->setEnabled(Enabled[B]);
    }
}

void TvqQueryBuilderSelectListControl::ShowRowPopup(int Row, QPoint ScreenPoint)
{
    // The trailing empty row has an item as well, so it gets a menu, though with its four
    // operations disabled.
    TvqSelectItem *Item = GetRowItem(Row);
    TvqQueryBuilder *B = FSelectList->Builder();
    if (!Item || !B)
        return;
    // As a click on the fixed columns does: the row becomes current, the column stays.
    SetCurrentCell(Col() >= FFixedCols ? Col() : FFixedCols, Row);
    // The builder's popup menu is reused for other menus, so entries of an earlier one must go
    // first.
    B->ClearPopupMenu();
    // The operations run after the menu is gone: the refresh they cause rebuilds the row's widgets.
    auto Later = [this, Row](void (TvqQueryBuilderSelectListControl::*Operation)(int)) {
        return [this, Row, Operation](TvqMenuItem *) {
            QTimer::singleShot(0, this, [this, Row, Operation] { (this->*Operation)(Row); });
        };
    };
    // Enabled states are taken now, but the operation checks again when it runs, as the list may
    // have changed in between.
    B->AddPopupMenuItem(nullptr, vqLocalizedMessage("vqQBMoveUp"),
                        Later(&TvqQueryBuilderSelectListControl::MoveUp), false, false, CanMoveUp(Row));
    B->AddPopupMenuItem(nullptr, vqLocalizedMessage("vqQBMoveDown"),
                        Later(&TvqQueryBuilderSelectListControl::MoveDown), false, false, CanMoveDown(Row));
    B->AddPopupMenuItem(nullptr, QStringLiteral("-"), nullptr);
    B->AddPopupMenuItem(nullptr, vqLocalizedMessage("vqQBRemoveItem"),
                        Later(&TvqQueryBuilderSelectListControl::DeleteRow), false, false, CanDelete(Row));
    B->AddPopupMenuItem(nullptr, vqLocalizedMessage("vqQBInsertEmtyItem"),
                        Later(&TvqQueryBuilderSelectListControl::InsertEmptyItem), false, false,
                        CanInsertEmptyItem(Row));
    // The select list stands for its rows with OnValidatePopupMenu; the row is the grid's current one.
    B->DoValidatePopupMenu(FSelectList, this);
    // Comes after DoValidatePopupMenu, so that what is shown is the menu as the validation left
    // it.
    B->PopupAt(ScreenPoint);
}

void TvqQueryBuilderSelectListControl::currentChanged(const QModelIndex &Current, const QModelIndex &Previous)
{
    QTableView::currentChanged(Current, Previous);
    // Moves made by RefreshRows are not reported, so restoring the current cell does not change
    // the selection in the structure tree.
    if (FRefreshing || FDestroying || !FBuilder || !Current.isValid())
        return;
    if (TvqDesignHost *Host = FBuilder->DesignHost())
        Host->SelectInStructureTree(FSelectList, Current.row() + 1);
}

void TvqQueryBuilderSelectListControl::contextMenuEvent(QContextMenuEvent *Event)
{
    // Inside the cells only the toolbar column is fixed; the grip column is the vertical header.
    const QModelIndex Index = indexAt(Event->pos());
    // True for model column 0 while the toolbar is shown, as 0 + 1 < 2. With the toolbar hidden
    // FFixedCols is 1 and no cell qualifies.
    if (Index.isValid() && Index.column() + 1 < FFixedCols) {
        ShowRowPopup(Index.row() + 1, Event->globalPos());
        Event->accept();
        return;
    }
    QTableView::contextMenuEvent(Event);
}

void TvqQueryBuilderSelectListControl::ToggleToolbarColumn()
{
    TvqSelectListOptions *Options = FSelectList->Builder()->SelectListOptions();
    // The setting lives in the builder's options; RefreshRows reads it back and derives FFixedCols
    // from it.
    Options->SetShowToolbarColumn(!Options->ShowToolbarColumn());
    RefreshRows();
}

QList<QAbstractButton *> TvqQueryBuilderSelectListControl::ToolbarButtons(int Row) const
{
    QList<QAbstractButton *> Buttons;
    // Empty while the toolbar is hidden or for a row outside the items; otherwise the order is up,
    // down, insert, delete.
    if (FFixedCols != 2 || Row < 1 || Row > FModel->rowCount())
        return Buttons;
    if (QWidget *Bar = indexWidget(FModel->index(Row - 1, 0)))
        for (QToolButton *Button : Bar->findChildren<QToolButton *>())
            Buttons << Button;
    return Buttons;
}

void TvqQueryBuilderSelectListControl::resizeEvent(QResizeEvent *Event)
{
    QTableView::resizeEvent(Event);
    // After the base class, so the corner button is placed when the view has handled its new size.
    UpdateToolbar();
}

// The last row is the trailing empty one and keeps its place. With four items, rows 2 and 3 can
// move up.
bool TvqQueryBuilderSelectListControl::CanMoveUp(int Row) const
{
    return GetRowItem(Row) && Row > 1 && Row < FSelectList->GetCount();
}

bool TvqQueryBuilderSelectListControl::CanMoveDown(int Row) const
{
    // The row below must also be an ordinary one: with four items, rows 1 and 2 can move down, and
    // row 3 cannot pass the trailing row.
    return GetRowItem(Row) && Row < FSelectList->GetCount() - 1;
}

bool TvqQueryBuilderSelectListControl::CanDelete(int Row) const
{
    // The trailing empty row cannot be deleted.
    return GetRowItem(Row) && Row < FSelectList->GetCount();
}

bool TvqQueryBuilderSelectListControl::CanInsertEmptyItem(int Row) const
{
    // Not before the trailing empty row: that would only add a second empty row.
    return CanDelete(Row);
}

// Grid rows count from 1 and list positions from 0, so moving row 3 up is Move(2, 1). The test is
// repeated here because button and menu calls arrive late, when the row may no longer qualify.
void TvqQueryBuilderSelectListControl::MoveUp(int Row)
{
    if (CanMoveUp(Row))
        FSelectList->Move(Row - 1, Row - 2);
}

void TvqQueryBuilderSelectListControl::MoveDown(int Row)
{
    // Row 2 moving down is Move(1, 2).
    if (CanMoveDown(Row))
        FSelectList->Move(Row - 1, Row);
}

void TvqQueryBuilderSelectListControl::InsertEmptyItem(int Row)
{
    // The new row takes the place of Row, which shifts down by one.
    if (CanInsertEmptyItem(Row))
        FSelectList->InsertEmptyRow(Row - 1);
}

void TvqQueryBuilderSelectListControl::DeleteRow(int Row)
{
    if (CanDelete(Row))
        FSelectList->DeleteRow(Row - 1);
}

void TvqQueryBuilderSelectListControl::RowDragged(int From, int To)
{
    // The header keeps its order; the rows follow the model.
    QHeaderView *Header = verticalHeader();
    // The header has already moved its section when this is called. Moving it back would emit
    // sectionMoved again and lead into this method once more, so its signals are blocked.
    const QSignalBlocker Block(Header);
    Header->moveSection(To, From);
    // From and To count from 0, and Last is the trailing empty row. With four items Last is 3, so
    // drags among 0 to 2 change the list; others just snap back.
    const int Last = FSelectList->GetCount() - 1;
    if (From < Last && To < Last && From != To)
        FSelectList->Move(From, To);
}

// Adds an output row for a field of Datasource, or for its asterisk when Field is null. Answers
// null if there is no datasource or the builder refuses the addition; nothing has changed in
// either case.
TvqSelectItem *TvqQueryBuilderSelectListControl::InsertFieldRow(TvqDatasource *Datasource,
                                                                TvqMetadataField *Field, int DropRow)
{
    if (!Datasource)
        return nullptr;
    if (FBuilder && !FBuilder->DoDatasourceFieldAdding(Datasource, Field))
        return nullptr;
    const int Count = FSelectList->GetCount();
    // DropRow is a grid row. With four items, row 1 gives index 0 and row 2 gives index 1, while
    // 0, 4 or anything beyond gives index 3, just before the trailing empty row. A list with one
    // item or none takes the new row at 0.
    int Index;
    if (DropRow == 1 || Count <= 1)
        Index = 0;
    else if (DropRow < 1 || DropRow >= Count)
        Index = Count - 1;
    else
        Index = DropRow - 1;
    // Name is the datasource's name in the query: "o" and a field "id" give "o.id", and a null
    // field gives "o.*". The alternative name is used if the builder asks for it and the field has
    // one.
    const QString Name = Datasource->GetNameInQuery();
    const QString Text =
        Name + QLatin1Char('.') +
        (Field ? (FSelectList->Builder()->UseAltNames() && !Field->AltName().isEmpty() ? Field->AltName()
                                                                                       : Field->NameStr())
               : QStringLiteral("*"));
    TvqSelectItem *Item = nullptr;
    // One bracket around the insertion and both settings, so they form a single update of the
    // list.
    vqInUpdate(FSelectList, [&] {
        Item = FSelectList->InsertEmptyRow(Index);
        Item->SetExpressionText(Text);
        Item->SetOutput(true);
    });
    // Told after the bracket has ended, with the finished item.
    if (FBuilder)
        FBuilder->DoDatasourceFieldAdded(Datasource, Field, Item);
    return Item;
}

// ---------------------------------------------------------------------------------------------------
// Cells

TvqSelectItem *TvqQueryBuilderSelectListControl::GetRowItem(int Row) const
{
    // Row 0 is the title row and has no item. The permission tests and the edit methods start from
    // this lookup, so a bad row or a grid being destroyed stops them here.
    if (FDestroying || Row < 1 || Row > FSelectList->GetCount())
        return nullptr;
    return FSelectList->GetItem(Row - 1);
}

// Row 0 gives the titles, with criteria columns after the first titled as alternatives. The check
// box kinds fall to the default and have no text.
QString TvqQueryBuilderSelectListControl::GetCellText(int Col, int Row) const
{
    const int Kind = ColumnKind(Col);
    if (Kind < 0)
        return QString();
    if (Row == 0) {
        if (Kind == slcConditions && Col > FColumnIndexes[slcConditions])
            return vqLocalizedMessage("vqQBGCOr");
        return vqLocalizedMessage(TitleKeys[Kind]);
    }
    TvqSelectItem *Item = GetRowItem(Row);
    if (!Item)
        return QString();
    switch (Kind) {
    case slcExpression:
        return Item->GetExpressionText();
    case slcAggregate:
        return Item->GetAggregateText();
    case slcAlias:
        return Item->GetAliasText();
    case slcSortType:
        return Item->GetSortTypeText();
    case slcSortOrder:
        return Item->GetSortOrderText();
    case slcGroupingType:
        return Item->GetGroupingTypeText();
    case slcConditionsType:
        // Blank for an item without criteria. Of the stored types, 1 shows as Where and 2 as
        // Having; another value shows nothing.
        if (!Item->CanHaveCriteria())
            return QString();
        if (Item->ConditionType() == 1)
            return vqLocalizedMessage("vqQBConditionsTypeWhere");
        if (Item->ConditionType() == 2)
            return vqLocalizedMessage("vqQBConditionsTypeHaving");
        return QString();
    case slcConditions:
        // The criterion number is the distance from the first criteria column: column 11 with the
        // first at 9 is criterion 2.
        return Item->GetCriterionText(Col - FColumnIndexes[slcConditions]);
    default:
        return QString();
    }
}

// Tells whether a text editor may open. The check box kinds answer false because ToggleCheckBox
// changes them instead. An empty row allows its expression to be typed, while grouping type,
// aggregate and criteria need the expression first.
bool TvqQueryBuilderSelectListControl::CanEditCell(int Col, int Row) const
{
    TvqSelectItem *Item = GetRowItem(Row);
    if (!Item)
        return false;
    const bool HasExpression = Item->Expression() != nullptr;
    switch (ColumnKind(Col)) {
    case slcExpression:
        return true;
    case slcAlias:
        return Item->CanHaveAlias();
    case slcSortType:
    case slcSortOrder:
        return Item->CanSort();
    case slcGroupingType:
        return HasExpression;
    case slcAggregate:
        // An item with an aggregate of its own can change it, but an expression that is aggregated
        // in another way cannot take one on top.
        return HasExpression && (Item->Aggregate() || !Item->IsAggregated());
    case slcConditionsType:
    case slcConditions:
        return HasExpression && Item->CanHaveCriteria();
    default:
        return false;
    }
}

TvqCellEditStyle TvqQueryBuilderSelectListControl::GetCellEditStyle(int Col, int Row) const
{
    TvqSelectItem *Item = GetRowItem(Row);
    const bool Custom = FBuilder && FBuilder->UseCustomExpressionBuilder();
    switch (ColumnKind(Col)) {
    case slcExpression:
        // An expression holding a sub-query gets the ellipsis button in place of a pick list, as
        // does any expression under a custom expression builder.
        if (Custom || (Item && FSelectList->CountSubQueryProxies(Item->Expression()) > 0))
            return TvqCellEditStyle::Ellipsis;
        return TvqCellEditStyle::PickList;
    case slcAggregate:
    case slcSortType:
    case slcSortOrder:
    case slcGroupingType:
    case slcConditionsType:
        return TvqCellEditStyle::PickList;
    case slcConditions: {
        // Tested first, so a row whose expression is itself a condition gets the true or false
        // list even under a custom expression builder.
        if (Item && Item->ExpressionItem() && Item->ExpressionItem()->IsCondition())
            return TvqCellEditStyle::PickList;
        TSQLExpressionItem *Criterion =
            Item ? Item->GetCriterion(Col - FColumnIndexes[slcConditions]) : nullptr;
        if (Custom || (Criterion && FSelectList->CountSubQueryProxies(Criterion) > 0))
            return TvqCellEditStyle::Ellipsis;
        return TvqCellEditStyle::Simple;
    }
    default:
        return TvqCellEditStyle::Simple;
    }
}

// Lists the sub-queries inside the expression or the one criterion shown in the cell. Cells of
// other kinds and empty cells give an empty list.
QList<TvqSubQuery *> TvqQueryBuilderSelectListControl::CellSubQueries(int Col, int Row) const
{
    QList<TvqSubQuery *> Result;
    TvqSelectItem *Item = GetRowItem(Row);
    if (!Item)
        return Result;
    const TastNodeBase *Node = nullptr;
    if (ColumnKind(Col) == slcExpression)
        Node = Item->Expression();
    else if (ColumnKind(Col) == slcConditions)
        Node = Item->GetCriterion(Col - FColumnIndexes[slcConditions]);
    if (!Node)
        return Result;
    QList<TvqSubSelectStatementProxy *> Proxies;
    FSelectList->GetSubQueryProxies(Node, Proxies);
    for (TvqSubSelectStatementProxy *Proxy : Proxies)
        Result << Proxy->SubQuery();
    return Result;
}

// Writes an edited text into the item. OnGridCellChanging is asked first, the setter for the
// column's kind follows, and OnGridCellChanged closes the sequence, with the whole course inside
// one update bracket on the list.
void TvqQueryBuilderSelectListControl::SetCellText(int Col, int Row, const QString &Text)
{
    TvqSelectItem *Item = GetRowItem(Row);
    const int Kind = ColumnKind(Col);
    if (!Item || Kind < 0)
        return;
    // Taken before the events run, so both receive the text the cell showed before the edit.
    const QString Old = GetCellText(Col, Row);
    QString New = Text;
    bool Allow = true;
    TvqUnionSubQuery *Union = FSelectList->UnionSubQuery();
    vqInUpdate(FSelectList, [&] {
        if (FBuilder && FBuilder->OnGridCellChanging)
            FBuilder->OnGridCellChanging(FBuilder, Union, FSelectList, Item, this, Col, Row, Old, New, Allow);
        // A refusal also skips OnGridCellChanged.
        if (!Allow)
            return;
        // Compared after the changing event; an unchanged text writes nothing to the item, yet
        // OnGridCellChanged is still raised.
        if (New != Old) {
            // What the message area told of an earlier edit is over; this edit may tell anew.
            if (FBuilder)
                FBuilder->ClearNotice();
            switch (Kind) {
            case slcExpression:
                Item->EditExpressionText(New);
                break;
            case slcAggregate:
                Item->SetAggregateText(New);
                break;
            case slcAlias:
                Item->SetAliasText(New);
                break;
            case slcSortType:
                Item->SetSortTypeText(New);
                break;
            case slcSortOrder:
                Item->SetSortOrderText(New);
                break;
            case slcGroupingType:
                Item->SetGroupingTypeText(New);
                break;
            case slcConditionsType: {
                // Both the keyword and the localized word for Having give 2, in either case of
                // letters. Any other text gives 1, and a blank one leaves the type as it was.
                const QString Value = New.trimmed().toUpper();
                if (!Value.isEmpty())
                    Item->EditConditionType(
                        Value == QLatin1String("HAVING") ||
                                Value.compare(vqLocalizedMessage("vqQBConditionsTypeHaving"),
                                              Qt::CaseInsensitive) == 0
                            ? 2
                            : 1);
                break;
            }
            case slcConditions:
                Item->SetCriterionText(Col - FColumnIndexes[slcConditions], New);
                break;
            default:
                break;
            }
        }
        if (FBuilder && FBuilder->OnGridCellChanged)
            FBuilder->OnGridCellChanged(FBuilder, Union, FSelectList, Item, this, Col, Row, Old, New);
    });
}

// The counterpart of SetCellText for the output and grouping boxes, with the same events around
// the change. Other columns and rows without an item are ignored.
void TvqQueryBuilderSelectListControl::ToggleCheckBox(int Col, int Row)
{
    TvqSelectItem *Item = GetRowItem(Row);
    const int Kind = ColumnKind(Col);
    if (!Item || (Kind != slcSelect && Kind != slcGrouping))
        return;
    // Asked before the events, so handlers do not hear of a toggle the item cannot make.
    if ((Kind == slcSelect && !Item->CanOutput()) || (Kind == slcGrouping && !Item->CanGroup()))
        return;
    const bool Checked = Kind == slcSelect ? Item->Output() : Item->Grouping();
    // The events carry texts, so the state of the box is passed as "1" or "0".
    const QString Old = Checked ? QStringLiteral("1") : QStringLiteral("0");
    QString New = Checked ? QStringLiteral("0") : QStringLiteral("1");
    bool Allow = true;
    TvqUnionSubQuery *Union = FSelectList->UnionSubQuery();
    vqInUpdate(FSelectList, [&] {
        if (FBuilder && FBuilder->OnGridCellChanging)
            FBuilder->OnGridCellChanging(FBuilder, Union, FSelectList, Item, this, Col, Row, Old, New, Allow);
        if (!Allow)
            return;
        if (Kind == slcSelect)
            Item->EditOutput(!Checked);
        else
            Item->EditGrouping(!Checked);
        if (FBuilder && FBuilder->OnGridCellChanged)
            FBuilder->OnGridCellChanged(FBuilder, Union, FSelectList, Item, this, Col, Row, Old, New);
    });
}

// Switches grouping for the whole list: if it groups now, the rows are ungrouped, otherwise the
// suitable rows are grouped.
void TvqQueryBuilderSelectListControl::ToggleGroupingTitle()
{
    const int Count = FSelectList->GetCount();
    // The same limit by which the title paints its check box as disabled.
    if (Count <= 1)
        return;
    vqInUpdate(FSelectList, [&] {
        // Read once before the loop, because the first row changed could alter the answer for the
        // rest.
        const bool Grouped = FSelectList->HasGrouping();
        for (int I = 0; I < Count; ++I) {
            TvqSelectItem *Item = FSelectList->GetItem(I);
            if (Grouped) {
                Item->SetGrouping(false);
                // Back to the type shown as Where, since the condition type column is hidden once
                // the list does not group.
                Item->SetConditionType(1);
            } else if (Item->CanGroup() && (Item->Output() || Item->SortType() != 0) &&
                       !Item->IsAggregated()) {
                // Rows that are neither output nor sorted are passed over, and aggregated ones
                // stay out, as an aggregate is computed over the group.
                Item->SetGrouping(true);
            }
        }
    });
}

// Supplies the choices of a cell's drop-down. Kinds without a list, and some kinds on a row
// without an item, give an empty one.
QStringList TvqQueryBuilderSelectListControl::GetPickList(int Col, int Row) const
{
    QStringList Items;
    TvqSelectItem *Item = GetRowItem(Row);
    TvqBaseSQLContext *Context = FSelectList->Context();
    TvqBaseSyntaxProvider *Provider = Context ? Context->SyntaxProvider() : nullptr;
    switch (ColumnKind(Col)) {
    case slcExpression: {
        TvqUnionSubQuery *Union = FSelectList->UnionSubQuery();
        QList<TvqDatasource *> Datasources;
        if (Union && Union->DatasourceGroup())
            Union->DatasourceGroup()->CollectDatasources(Datasources);
        // A missing syntax provider counts as one that supports the asterisk.
        const bool Asterisk = !FSelectList->Builder()->FieldsListOptions()->HideAsteriskItem() &&
                              (!Provider || Provider->SupportsObjectAsterisk());
        const bool AltNames = FSelectList->Builder()->UseAltNames();
        for (TvqDatasource *Datasource : Datasources) {
            const QString Name = Datasource->GetNameInQuery();
            if (Asterisk)
                Items << Name + QStringLiteral(".*");
            TSQLFromSource *Source = Datasource->FromSource();
            // A datasource without a source or a field list still offers its asterisk. For "o"
            // with fields "id" and "sum" the entries are "o.*", "o.id" and "o.sum".
            TvqMetadataFieldsList *Fields = Source ? Source->Fields() : nullptr;
            for (int I = 0; Fields && I < Fields->GetCount(); ++I) {
                TvqMetadataField *Field = Fields->GetField(I);
                const QString FieldName =
                    AltNames && !Field->AltName().isEmpty() ? Field->AltName() : Field->NameStr();
                Items << Name + QLatin1Char('.') + FieldName;
            }
        }
        break;
    }
    case slcSortType: {
        Items << QString() << TvqSelectItem::SortTypeName(1, 0) << TvqSelectItem::SortTypeName(2, 0);
        // Adds the four pairs of sort type and nulls placement, which makes seven entries with the
        // empty one and the two plain types.
        if (Provider && Provider->SupportsNullsOrdering() &&
            FSelectList->Builder()->SelectListOptions()->ShowNullOrderingInSortTypeColumn())
            for (int Type = 1; Type <= 2; ++Type)
                for (int Nulls = 1; Nulls <= 2; ++Nulls)
                    Items << TvqSelectItem::SortTypeName(Type, Nulls);
        break;
    }
    case slcSortOrder: {
        // Offers the positions the row could take. With two sorted items a sorted row gets 1 and
        // 2, while an unsorted one would become the third and gets 1 to 3.
        int Sorted = int(FSelectList->SortOrder().size());
        if (Item && Item->SortType() == 0)
            ++Sorted;
        for (int I = 1; I <= Sorted; ++I)
            Items << QString::number(I);
        break;
    }
    case slcAggregate:
        if (Item)
            Items = Item->GetAggregateNames();
        break;
    case slcGroupingType:
        if (Item)
            Items << QStringLiteral("Group By") << QStringLiteral("Where") << QStringLiteral("Having");
        break;
    case slcConditionsType:
        Items << vqLocalizedMessage("vqQBConditionsTypeWhere")
              << vqLocalizedMessage("vqQBConditionsTypeHaving");
        break;
    case slcConditions:
        // Asks the edit style, so the list is filled for the same rows that get a pick list
        // button.
        if (GetCellEditStyle(Col, Row) == TvqCellEditStyle::PickList)
            Items << QStringLiteral("= True") << QStringLiteral("= False");
        break;
    default:
        break;
    }
    return Items;
}

// ---------------------------------------------------------------------------------------------------
// Current cell, editor, options

int TvqQueryBuilderSelectListControl::Col() const
{
    // Without a current cell this answers the first column after the fixed ones, which is a usable
    // starting point for SetCurrentCell.
    const QModelIndex Index = currentIndex();
    return Index.isValid() ? Index.column() + 1 : FFixedCols;
}

int TvqQueryBuilderSelectListControl::Row() const
{
    const QModelIndex Index = currentIndex();
    // Without a current cell this answers 0, the title row, for which GetRowItem has no item.
    return Index.isValid() ? Index.row() + 1 : 0;
}

void TvqQueryBuilderSelectListControl::SetCurrentCell(int Col, int Row)
{
    // A title row, a grip column or a position beyond the grid gives an invalid index, and the
    // request is dropped. Setting the same cell again is skipped too.
    const QModelIndex Index = FModel->index(Row - 1, Col - 1);
    if (Index.isValid() && Index != currentIndex())
        setCurrentIndex(Index);
}

TvqQueryBuilderSelectListInplaceEdit *TvqQueryBuilderSelectListControl::Editor() const
{
    const QModelIndex Index = currentIndex();
    // The widget on the current cell may also be a row toolbar; the cast then gives null, so just
    // a real cell editor is answered.
    return Index.isValid() ? qobject_cast<TvqQueryBuilderSelectListInplaceEdit *>(indexWidget(Index))
                           : nullptr;
}

void TvqQueryBuilderSelectListControl::ShowEditor()
{
    const QModelIndex Index = currentIndex();
    // Nothing to do if the current cell already has its editor.
    if (!Index.isValid() || Editor())
        return;
    if (CanEditCell(Col(), Row()))
        edit(Index);
}

int TvqQueryBuilderSelectListControl::GetRowIndex() const
{
    // Counts from 0, with -1 when no cell is current.
    return Row() - 1;
}

void TvqQueryBuilderSelectListControl::SetRowIndex(int Index)
{
    SetCurrentCell(Col(), Index + 1);
}

int TvqQueryBuilderSelectListControl::GetColIndex() const
{
    // Independent of the toolbar: column 5 with one fixed column and column 6 with two both give
    // 4.
    return Col() - FFixedCols;
}

void TvqQueryBuilderSelectListControl::SetColIndex(int Index)
{
    // Falls back to the first item row when no cell is current, since row 0 would be refused.
    SetCurrentCell(Index + FFixedCols, qMax(Row(), 1));
}

void TvqQueryBuilderSelectListControl::SetAlternateRowColor(const QColor &Value)
{
    if (FAlternateRowColor == Value)
        return;
    FAlternateRowColor = Value;
    viewport()->update();
    // The open editor is a widget of its own above the viewport and needs its own repaint.
    if (TvqQueryBuilderSelectListInplaceEdit *Edit = Editor())
        Edit->update();
}

void TvqQueryBuilderSelectListControl::ApplyOptions(TvqQueryBuilderControlOwner *)
{
    // Skipped while the columns pane is hidden.
    if (FDestroying || (FBuilder && !FBuilder->ColumnsPaneVisible()))
        return;
    RefreshRows();
    if (!FBuilder)
        return;
    setFont(FBuilder->GridFont());
    // Row height follows the font: a height of 14 gives rows of 19.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(FBuilder->GridFont()).height() + 5);
    QPalette Palette = palette();
    // A temporary widget supplies the default background, as the grid's own palette may still hold
    // a colour set earlier.
    Palette.setColor(QPalette::Base, FBuilder->GridColor().isValid()
                                         ? FBuilder->GridColor()
                                         : QWidget().palette().color(QPalette::Base));
    setPalette(Palette);
    SetAlternateRowColor(FBuilder->GridAlternateRowColor());
    // Decides whether Tab moves between the cells or leaves the grid.
    setTabKeyNavigation(FSelectList->Builder()->SelectListOptions()->AcceptTabs());
}

// ---------------------------------------------------------------------------------------------------
// Keys and drops

void TvqQueryBuilderSelectListControl::keyPressEvent(QKeyEvent *Event)
{
    TvqSelectItem *Item = GetRowItem(Row());
    // These keys end here even when the operation is not possible for the row, so the table does
    // not also move or edit on them.
    if (Item && PlainKey(Event, Qt::ControlModifier)) {
        switch (Event->key()) {
        case Qt::Key_Up:
            MoveUp(Row());
            return;
        case Qt::Key_Down:
            MoveDown(Row());
            return;
        case Qt::Key_Insert:
            InsertEmptyItem(Row());
            return;
        case Qt::Key_Delete:
            DeleteRow(Row());
            return;
        default:
            break;
        }
    }
    // Space is taken in the check box columns alone; in the others it goes on to the table's own
    // handling.
    if (Item && PlainKey(Event, Qt::NoModifier) && Event->key() == Qt::Key_Space) {
        const int Kind = ColumnKind(Col());
        if (Kind == slcSelect || Kind == slcGrouping) {
            ToggleCheckBox(Col(), Row());
            return;
        }
    }
    QTableView::keyPressEvent(Event);
}

void TvqQueryBuilderSelectListControl::mousePressEvent(QMouseEvent *Event)
{
    // The focus goes to the builder and then to the grid, both before the base class handles the
    // press and may open an editor.
    if (FSelectList->Builder() && FBuilder)
        FBuilder->setFocus(Qt::MouseFocusReason);
    setFocus(Qt::MouseFocusReason);
    QTableView::mousePressEvent(Event);
}

// Shared by the three drag events, so what is accepted on entering is judged by the same rule on
// dropping.
bool TvqQueryBuilderSelectListControl::AcceptsTextDrop(const QMimeData *Data) const
{
    return Data && Data->hasText() && FSelectList->Builder()->SelectListOptions()->OLEDragAndDrop();
}

void TvqQueryBuilderSelectListControl::dragEnterEvent(QDragEnterEvent *Event)
{
    if (AcceptsTextDrop(Event->mimeData()))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TvqQueryBuilderSelectListControl::dragMoveEvent(QDragMoveEvent *Event)
{
    if (AcceptsTextDrop(Event->mimeData()))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TvqQueryBuilderSelectListControl::dropEvent(QDropEvent *Event)
{
    if (!AcceptsTextDrop(Event->mimeData())) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    // The drop position is not used; where the expression goes is left to the list.
    FSelectList->AddExpression(Event->mimeData()->text());
}
