// The column grid and its in-place editor on an offscreen control: the columns each option profile
// shows, typing into cells through the editor, completion, Enter and Escape, refused edits.
#include "ControlFixture.h"
#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "builder/grid/vqQueryBuilderSelectListInplaceEdit.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqLanguageSource.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

namespace {

// Helpers for tests that work the grid as a user would: Show loads a query and gives the grid,
// EditCell opens the editor on a cell, Type sends it keys. Grid rows count from 1 for the query's
// items, because row 0 holds the titles; after the items comes an empty row.
class GridTest : public ControlFixture
{
protected:
    // The grid is asked for after the query is loaded, the widget is shown and pending events have
    // run. The result can be null, so the tests assert it before use.
    TvqQueryBuilderSelectListControl *Show(const QString &SQL)
    {
        Widget->SetSQL(SQL);
        Widget->resize(800, 500);
        Widget->show();
        Flush();
        return Widget->ActiveGrid();
    }
    // Makes Col, Row current and returns the editor open on it (null when the cell is not editable).
    TvqQueryBuilderSelectListInplaceEdit *EditCell(TvqQueryBuilderSelectListControl *Grid, int Kind, int Row,
                                                   int CriteriaIndex = 0)
    {
        // The order matters: focus, then the current cell, then the editor, which opens on
        // whatever cell is current at that moment.
        Grid->setFocus();
        // CriteriaIndex steps right from the column of the given kind. With slcConditions, 0 is
        // the "Criteria" column and 1 is the first "Or..." column.
        Grid->SetCurrentCell(Grid->ColumnIndex(TvqQueryBuilderSelectListControlColumn(Kind)) + CriteriaIndex,
                             Row);
        Grid->ShowEditor();
        Flush();
        return Grid->Editor();
    }
    // With Enter false the text stays in the editor uncommitted, which the Escape test needs. The
    // assertion leaves just this helper, so a caller that needs the editor afterwards checks it
    // itself.
    void Type(TvqQueryBuilderSelectListInplaceEdit *Editor, const QString &Text, bool Enter = true)
    {
        ASSERT_NE(Editor, nullptr);
        QTest::keyClicks(Editor, Text);
        if (Enter)
            QTest::keyClick(Editor, Qt::Key_Return);
        Flush();
    }
    static QString Titles(TvqQueryBuilderSelectListControl *Grid)
    {
        QStringList Texts;
        // Starts after the fixed columns and reads the titles from row 0, giving text such as
        // "Output:40 Expression:100".
        for (int C = Grid->FixedCols(); C < Grid->ColCount(); ++C)
            Texts << QStringLiteral("%1:%2").arg(Grid->GetCellText(C, 0)).arg(Grid->GridColumnWidth(C));
        return Texts.join(QLatin1Char(' '));
    }
    // Expected "Title:Width" entries, each width raised to what shows the column's whole title.
    static QString AtLeastTitles(TvqQueryBuilderSelectListControl *Grid, const QString &Expected)
    {
        QStringList Texts = Expected.split(QLatin1Char(' '));
        QStringList Entries;
        QString Pending;
        // Glues the pieces back together until one brings the colon: "Sort" waits in Pending,
        // "Type:60" completes it, and "Sort Type:60" becomes one entry.
        for (const QString &Part : Texts) {
            Pending = Pending.isEmpty() ? Part : Pending + QLatin1Char(' ') + Part;
            if (Pending.contains(QLatin1Char(':'))) {
                Entries << Pending;
                Pending.clear();
            }
        }
        for (int I = 0; I < Entries.size(); ++I) {
            // Entries are matched to columns by position, so the expected list has to name the
            // columns in grid order.
            const int Col = Grid->FixedCols() + I;
            const QString Title = Entries[I].section(QLatin1Char(':'), 0, 0);
            const int Width = Entries[I].section(QLatin1Char(':'), 1).toInt();
            // Takes the larger of the two widths, so the expectation does not depend on the font:
            // "Alias:60" stays 60 when the title needs 50 and becomes "Alias:72" when it needs 72.
            Entries[I] = QStringLiteral("%1:%2").arg(Title).arg(qMax(Width, Grid->TitleWidth(Col)));
        }
        return Entries.join(QLatin1Char(' '));
    }
};

// A column's width is the option's, or what shows its whole title when that is more.
TEST_F(GridTest, VisibleColumnsAndWidthsFollowTheOptionProfile)
{
    struct Profile
    {
        const char *Name;
        const char *SQL;
        bool MSStyle;
        bool Toolbar;
        int FixedCols;
        const char *Titles;
    };
    // What differs between the profiles: a grouped query adds "Criteria for". MS style grouping
    // drops "Aggregate" and has "Group By" in place of "Grouping". The toolbar column shows as a
    // second fixed column and not as a title.
    const Profile Profiles[] = {
        {"standard", "Select t.a, t.b From t", false, false, 1,
         "Output:40 Expression:100 Aggregate:80 Alias:60 Sort Type:60 Sort Order:55 Grouping:70 "
         "Criteria:80 Or...:80 Or...:80 Or...:80"},
        {"grouped", "Select t.a, Count(t.b) From t Group By t.a", false, false, 1,
         "Output:40 Expression:100 Aggregate:80 Alias:60 Sort Type:60 Sort Order:55 Grouping:70 "
         "Criteria for:80 Criteria:80 Or...:80 Or...:80 Or...:80"},
        {"MS style with toolbar", "Select t.a From t", true, true, 2,
         "Output:40 Expression:100 Alias:60 Sort Type:60 Sort Order:55 Group By:80 "
         "Criteria:80 Or...:80 Or...:80 Or...:80"},
    };
    for (const Profile &P : Profiles) {
        TvqSelectListOptions *Options = Widget->Builder()->SelectListOptions();
        // Both options are set on each pass, before the query is loaded, because the profiles
        // share one widget.
        Options->SetUseMSStyleGrouping(P.MSStyle);
        Options->SetShowToolbarColumn(P.Toolbar);
        TvqQueryBuilderSelectListControl *Grid = Show(QString::fromLatin1(P.SQL));
        ASSERT_NE(Grid, nullptr) << P.Name;
        EXPECT_EQ(Grid->FixedCols(), P.FixedCols) << P.Name;
        EXPECT_EQ(Titles(Grid), AtLeastTitles(Grid, QString::fromLatin1(P.Titles))) << P.Name;
    }
}

TEST_F(GridTest, ARowWithFourCriteriaAddsACriteriaColumn)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    // The four are "Criteria" and three "Or..." columns, the same count the profiles above show.
    EXPECT_EQ(Grid->CriteriaColumnCount(), 4);
    TvqSelectItem *Row = Widget->Builder()->RootQuery()->UnionSubQueries().first()->SelectList()->GetItem(0);
    // Fills columns 0 to 3, so the row uses up all four and the grid has to add a fifth to keep
    // one free.
    for (int I = 0; I < 4; ++I)
        Row->SetCriterionText(I, QStringLiteral("= %1").arg(I));
    // The criteria were set on the model and not through the grid, so pending events run before
    // the columns are counted.
    Flush();
    EXPECT_EQ(Grid->CriteriaColumnCount(), 5);
    // With five columns the last one lies four to the right of the first.
    EXPECT_EQ(Grid->LastCriteriaColumn(), Grid->ColumnIndex(slcConditions) + 4);
}

TEST_F(GridTest, AWidthTheUserSetSurvivesARefreshWhileShown)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    // 123 differs from the 60 the Alias column has by option, so a refresh that went back to the
    // option's width would show.
    Grid->SetGridColumnWidth(Grid->ColumnIndex(slcAlias), 123);
    Grid->RefreshRows();
    EXPECT_EQ(Grid->GridColumnWidth(Grid->ColumnIndex(slcAlias)), 123);
}

TEST_F(GridTest, TypingIntoCellsGivesTheSQL)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    struct Step
    {
        int Kind;
        int Row;
        int Criteria;
        const char *Text;
        const char *SQL;
    };
    // The steps build on each other, so each expected query holds the earlier edits too. Row 2 is
    // at first the empty row after t.a, and typing an expression there makes a new item. The last
    // two steps fill neighbouring criteria cells of row 1, which are joined with Or.
    const Step Steps[] = {
        {slcExpression, 2, 0, "t.b", "Select t.a, t.b From t"},
        {slcAlias, 2, 0, "bb", "Select t.a, t.b As bb From t"},
        {slcConditions, 1, 0, "> 5", "Select t.a, t.b As bb From t Where t.a > 5"},
        {slcConditions, 1, 1, "< 0", "Select t.a, t.b As bb From t Where t.a > 5 Or t.a < 0"},
    };
    for (const Step &S : Steps) {
        // The editor is asked for again at each step, because the step moves to another cell.
        TvqQueryBuilderSelectListInplaceEdit *Editor = EditCell(Grid, S.Kind, S.Row, S.Criteria);
        ASSERT_NE(Editor, nullptr) << S.Text;
        Type(Editor, QString::fromLatin1(S.Text));
        EXPECT_EQ(Widget->SQL().simplified(), QString::fromLatin1(S.SQL)) << S.Text;
    }
}

// A string alias holding the closing identifier quote loads (it made the whole text fail), shows its
// text in the Alias cell and is written as it was read.
TEST_F(GridTest, AStringAliasHoldingTheClosingQuoteShowsItsText)
{
    // One alias ends in a single bracket and the other in a doubled one. Both have to come through
    // unchanged, so "y]]" must not be shortened to "y]".
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("select a as 'x]', b as 'y]]' from t"));
    ASSERT_NE(Grid, nullptr);
    EXPECT_EQ(Grid->GetCellText(Grid->ColumnIndex(slcAlias), 1), QStringLiteral("x]"));
    EXPECT_EQ(Grid->GetCellText(Grid->ColumnIndex(slcAlias), 2), QStringLiteral("y]]"));
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select a As 'x]', b As 'y]]' From t"));
    // The row keeps its alias through an edit of its expression.
    Type(EditCell(Grid, slcExpression, 1), QStringLiteral("c"));
    // The typed c takes the place of the a and is not added to it, so the cell's text was selected
    // when the editor opened.
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select c As 'x]', b As 'y]]' From t"));
    EXPECT_EQ(Grid->GetCellText(Grid->ColumnIndex(slcAlias), 1), QStringLiteral("x]"));
}

TEST_F(GridTest, EnterCommitsAndKeepsTheEditorOnTheCellWithItsTextSelected)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    Type(EditCell(Grid, slcAlias, 1), QStringLiteral("x"));
    // Fetched anew after Enter: the editor must still be open on the same cell.
    TvqQueryBuilderSelectListInplaceEdit *Editor = Grid->Editor();
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->Col(), Grid->ColumnIndex(slcAlias));
    EXPECT_EQ(Editor->text(), QStringLiteral("x"));
    // The whole text is selected, so the next key typed would replace it.
    EXPECT_EQ(Editor->selectedText(), QStringLiteral("x"));
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a As x From t"));
}

TEST_F(GridTest, EscapeRestoresTheCellText)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a As x From t"));
    ASSERT_NE(Grid, nullptr);
    TvqQueryBuilderSelectListInplaceEdit *Editor = EditCell(Grid, slcAlias, 1);
    ASSERT_NE(Editor, nullptr);
    // Selecting first makes the typed text replace the x, so the cell's old text is gone from the
    // editor before Escape brings it back.
    Editor->selectAll();
    Type(Editor, QStringLiteral("yyy"), false);
    QTest::keyClick(Editor, Qt::Key_Escape);
    // Escape puts the text back but keeps the same editor open on the cell.
    ASSERT_EQ(Grid->Editor(), Editor);
    EXPECT_EQ(Editor->text(), QStringLiteral("x"));
    EXPECT_EQ(Editor->selectedText(), QStringLiteral("x"));
    // The typed text was never committed, so the query still has its first alias.
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a As x From t"));
}

TEST_F(GridTest, TypedLettersCompleteFromThePickList)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    TvqQueryBuilderSelectListInplaceEdit *Editor = EditCell(Grid, slcSortType, 1);
    ASSERT_NE(Editor, nullptr);
    // Completion draws on the pick list, so without items the key presses below would prove
    // nothing.
    ASSERT_TRUE(Editor->HasPickListItems());
    QTest::keyClick(Editor, Qt::Key_D);
    EXPECT_EQ(Editor->text(), QStringLiteral("Descending"));
    // The typed D stays outside the selection and the completed rest is selected, so typing on
    // overwrites the completion.
    EXPECT_EQ(Editor->selectedText(), QStringLiteral("escending"));
    // Backspace takes the completion away first.
    QTest::keyClick(Editor, Qt::Key_Backspace);
    EXPECT_EQ(Editor->text(), QStringLiteral("D"));
    // A letter that begins no item is typed as it is.
    QTest::keyClick(Editor, Qt::Key_Z);
    EXPECT_EQ(Editor->text(), QStringLiteral("Dz"));
    // Starts over with A, which completes to "Ascending"; Enter then commits the completed text.
    // Ascending order is written without a keyword, hence plain "Order By t.a".
    Editor->clear();
    QTest::keyClick(Editor, Qt::Key_A);
    QTest::keyClick(Editor, Qt::Key_Return);
    Flush();
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a From t Order By t.a"));
}

TEST_F(GridTest, ARefusedChangeLeavesTheRowAndFiresNoChangedEvent)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    // One log for all three events, so their order is checked as well as their content.
    QStringList Log;
    // The event comes before the change. Its handler can refuse through Allow or put another value
    // in New, and this one does each depending on the text.
    Widget->OnGridCellChanging = [&](TvqQueryBuilderWidget *, TvqUnionSubQuery *, TvqSelectList *,
                                     TvqSelectItem *, TvqQueryBuilderSelectListControl *, int Col, int Row,
                                     const QString &Old, QString &New, bool &Allow) {
        Log << QStringLiteral("changing %1,%2 '%3' -> '%4'").arg(Col).arg(Row).arg(Old, New);
        Allow = New != QLatin1String("refused");
        // Replacing the text here shows that the value left in New is what gets stored, and not
        // what was typed.
        if (New == QLatin1String("typed"))
            New = QStringLiteral("kept");
    };
    Widget->OnGridCellChanged = [&](TvqQueryBuilderWidget *, TvqUnionSubQuery *, TvqSelectList *,
                                    TvqSelectItem *, TvqQueryBuilderSelectListControl *, int, int,
                                    const QString &Old, const QString &New) {
        Log << QStringLiteral("changed '%1' -> '%2'").arg(Old, New);
    };
    Widget->Builder()->OnSQLUpdated = [&](TvqQueryBuilder *) { Log << QStringLiteral("sql updated"); };
    const int AliasCol = Grid->ColumnIndex(slcAlias);
    // The refused text comes first, so the log also shows that it caused nothing after its
    // "changing" entry.
    Grid->SetCellText(AliasCol, 1, QStringLiteral("refused"));
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a From t"));
    Grid->SetCellText(AliasCol, 1, QStringLiteral("typed"));
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a As kept From t"));
    const QString Col = QString::number(AliasCol);
    // The accepted change gives three entries in order: "changing" with the typed text, "changed"
    // with the text that was kept, then the update of the SQL.
    EXPECT_EQ(Log,
              (QStringList{"changing " + Col + ",1 '' -> 'refused'", "changing " + Col + ",1 '' -> 'typed'",
                           "changed '' -> 'kept'", "sql updated"}));
}

TEST_F(GridTest, TypingHavingInCriteriaForMakesARowForGroups)
{
    TvqQueryBuilderSelectListControl *Grid =
        Show(QStringLiteral("Select t.a, Count(t.b) From t Group By t.a"));
    ASSERT_NE(Grid, nullptr);
    // The "Criteria for" column appears with grouped queries, so its index is checked before it is
    // used.
    ASSERT_GE(Grid->ColumnIndex(slcConditionsType), 0);
    // The keyword is accepted as another way of saying "For groups", and the cell shows the list's
    // wording afterwards.
    Grid->SetCellText(Grid->ColumnIndex(slcConditionsType), 2, QStringLiteral("having"));
    EXPECT_EQ(Grid->GetCellText(Grid->ColumnIndex(slcConditionsType), 2), QStringLiteral("For groups"));
    Grid->SetCellText(Grid->ColumnIndex(slcConditions), 2, QStringLiteral("> 1"));
    // The kind of row decides the clause: marked for groups, the criterion goes to Having and is
    // applied to the aggregate, Count(t.b) > 1.
    EXPECT_EQ(Widget->SQL().simplified(),
              QStringLiteral("Select t.a, Count(t.b) From t Group By t.a Having Count(t.b) > 1"));
}

TEST_F(GridTest, CheckBoxesToggleOutputAndTheRefusalHolds)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a, t.b From t"));
    ASSERT_NE(Grid, nullptr);
    const int Output = Grid->ColumnIndex(slcSelect);
    // Row 2 loses its output and drops out of the Select list, but it stays in the grid, as the
    // second toggle of the same row shows.
    Grid->ToggleCheckBox(Output, 2);
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a From t"));
    bool Allow = false;
    // Check boxes go through the same event as text cells, with "0" and "1" as their values. Allow
    // remains false, so the second toggle is refused and t.b does not come back.
    Widget->OnGridCellChanging = [&](TvqQueryBuilderWidget *, TvqUnionSubQuery *, TvqSelectList *,
                                     TvqSelectItem *, TvqQueryBuilderSelectListControl *, int, int,
                                     const QString &Old, QString &New, bool &A) {
        EXPECT_EQ(Old, QStringLiteral("0"));
        EXPECT_EQ(New, QStringLiteral("1"));
        A = Allow;
    };
    Grid->ToggleCheckBox(Output, 2);
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a From t"));
}

TEST_F(GridTest, InsertSubQueryChoosesTheTemplateByPlace)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    // Row 2 is the empty row, so the expression has no text around the cursor and the template
    // brings its own parentheses.
    TvqQueryBuilderSelectListInplaceEdit *Editor = EditCell(Grid, slcExpression, 2);
    ASSERT_NE(Editor, nullptr);
    Editor->InsertSubQuery();
    EXPECT_EQ(Editor->text(), QStringLiteral("(Select From)"));
    Editor->setText(QStringLiteral("()"));
    // Puts the cursor between the two parentheses. The template then leaves out its own pair,
    // giving "(Select From)" and not "((Select From))", and selects what it inserted.
    Editor->setCursorPosition(1);
    Editor->InsertSubQuery();
    EXPECT_EQ(Editor->text(), QStringLiteral("(Select From)"));
    EXPECT_EQ(Editor->selectedText(), QStringLiteral("Select From"));
    // In a criteria cell the subquery needs an operator in front, so the template begins with
    // "In".
    Editor = EditCell(Grid, slcConditions, 1);
    ASSERT_NE(Editor, nullptr);
    Editor->InsertSubQuery();
    EXPECT_EQ(Editor->text(), QStringLiteral("In (Select From)"));
}

TEST_F(GridTest, TheEditorMenuOffersPasteOnlyWithTextAndPassesTheValidationEvent)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    TvqQueryBuilderSelectListInplaceEdit *Editor = EditCell(Grid, slcAlias, 1);
    ASSERT_NE(Editor, nullptr);
    // Builds the menu afresh on each call, because the state of Paste follows the clipboard at the
    // time of building. A menu without a Paste item counts as disabled.
    auto PasteEnabled = [&] {
        TvqMenuItem *Items = Editor->BuildPopupMenu()->Items();
        for (int I = 0; I < Items->Count(); ++I)
            if (Items->Item(I)->Caption == QLatin1String("Paste"))
                return Items->Item(I)->Enabled;
        return false;
    };
    // Mime data without text, as opposed to an empty string. The clipboard takes ownership of the
    // object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(new QMimeData);
    EXPECT_FALSE(PasteEnabled());
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    EXPECT_TRUE(PasteEnabled());
    // The application sees the menu with the row's select list and the grid, and may change it.
    Widget->Builder()->OnValidatePopupMenu = [&](TvqQueryBuilder *B, TvqQueryBuilderControlOwner *Node,
                                                 TvqNodeControl *Control, TvqPopupMenu *Menu) {
        EXPECT_EQ(Node, Grid->SelectList());
        EXPECT_EQ(Control, static_cast<TvqNodeControl *>(Grid));
        // Adds through the builder and not through the Menu argument; the new item has to turn up
        // at the end of the menu being built.
        B->AddPopupMenuItem(nullptr, QStringLiteral("Mine"), nullptr);
        Q_UNUSED(Menu);
    };
    TvqMenuItem *Items = Editor->BuildPopupMenu()->Items();
    EXPECT_EQ(Items->Item(Items->Count() - 1)->Caption, QStringLiteral("Mine"));
}

} // namespace

namespace {

TEST_F(GridTest, RowKeysMoveInsertAndDeleteWhereTheyApply)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a, t.b, t.c From t"));
    ASSERT_NE(Grid, nullptr);
    struct Case
    {
        int Row;
        Qt::Key Key;
        const char *SQL;
    };
    // Each case works on the order the one before it left: a,b,c becomes b,a,c, then b,c,a, and
    // deleting row 2 leaves b,a.
    const Case Cases[] = {
        {1, Qt::Key_Up, "Select t.a, t.b, t.c From t"},     // the first row cannot go up
        {1, Qt::Key_Down, "Select t.b, t.a, t.c From t"},   //
        {3, Qt::Key_Down, "Select t.b, t.a, t.c From t"},   // nor the last one down
        {3, Qt::Key_Up, "Select t.b, t.c, t.a From t"},     //
        {4, Qt::Key_Delete, "Select t.b, t.c, t.a From t"}, // the trailing empty row stays
        {2, Qt::Key_Delete, "Select t.b, t.a From t"},      //
    };
    for (const Case &C : Cases) {
        Grid->SetCurrentCell(Grid->ColumnIndex(slcAlias), C.Row);
        // The keys go to the grid with Ctrl held; no cell editor is opened for these operations.
        QTest::keyClick(Grid, C.Key, Qt::ControlModifier);
        Flush();
        EXPECT_EQ(Widget->SQL().simplified(), QString::fromLatin1(C.SQL)) << C.Row << " " << C.Key;
    }
    // Two items are left, so the grid has four rows with the title and the empty one. Inserting
    // makes five, and the new row takes place 1, before the row that was current.
    Grid->SetCurrentCell(Grid->ColumnIndex(slcAlias), 1);
    QTest::keyClick(Grid, Qt::Key_Insert, Qt::ControlModifier);
    Flush();
    EXPECT_EQ(Grid->RowCount(), 5);
    EXPECT_EQ(Grid->GetCellText(Grid->ColumnIndex(slcExpression), 1), QString());
}

TEST_F(GridTest, ToolbarButtonsFollowTheRowAndTheCornerButtonSwitchesThem)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a, t.b From t"));
    ASSERT_NE(Grid, nullptr);
    // Without the toolbar column a row has no buttons, which is an empty list and not an error.
    EXPECT_TRUE(Grid->ToolbarButtons(1).isEmpty());
    Grid->CornerButton()->click();
    Flush();
    ASSERT_EQ(Grid->FixedCols(), 2);
    const QList<QAbstractButton *> First = Grid->ToolbarButtons(1);
    ASSERT_EQ(First.size(), 4);
    // The buttons are, in order, move up at 0, move down at 1 and delete at 3. On the first row
    // just the move up is off.
    EXPECT_EQ((QList<bool>{First[0]->isEnabled(), First[1]->isEnabled(), First[2]->isEnabled(),
                           First[3]->isEnabled()}),
              (QList<bool>{false, true, true, true}));
    // Row 3 is the empty row after the two items, and it cannot be deleted.
    const QList<QAbstractButton *> Trailing = Grid->ToolbarButtons(3);
    ASSERT_EQ(Trailing.size(), 4);
    EXPECT_FALSE(Trailing[3]->isEnabled());
    First[1]->click();
    Flush();
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.b, t.a From t"));
    // The move put t.a into row 2. Its buttons are asked for again after the rows have changed,
    // and the one at 3 deletes it.
    Grid->ToolbarButtons(2)[3]->click();
    Flush();
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.b From t"));
    // A second click hides the column again. The Expression column moves one place left, so
    // ColumnIndex is asked again and the remaining row is still found.
    Grid->CornerButton()->click();
    Flush();
    EXPECT_EQ(Grid->FixedCols(), 1);
    EXPECT_TRUE(Grid->ToolbarButtons(1).isEmpty());
    EXPECT_EQ(Grid->GetCellText(Grid->ColumnIndex(slcExpression), 1), QStringLiteral("t.b"));
}

TEST_F(GridTest, TheGroupingTitleGroupsEveryOutputRowAndUngroupsAgain)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a, t.b From t"));
    ASSERT_NE(Grid, nullptr);
    // The title works as a switch: no row is grouped yet, so the first call groups both, and the
    // second finds them grouped and takes the grouping away.
    Grid->ToggleGroupingTitle();
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a, t.b From t Group By t.a, t.b"));
    Grid->ToggleGroupingTitle();
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a, t.b From t"));
}

TEST_F(GridTest, ADroppedFieldBecomesAnOutputRowWhereItFell)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a, t.b From t"));
    ASSERT_NE(Grid, nullptr);
    // The drop needs the datasource itself, and the query has exactly one, t.
    QList<TvqDatasource *> Sources;
    Widget->Builder()->RootQuery()->UnionSubQueries().first()->DatasourceGroup()->CollectDatasources(Sources);
    ASSERT_EQ(Sources.size(), 1);
    QStringList Events;
    // A null field stands for all fields of the datasource and becomes t.*. The handler allows the
    // row just for that, so the additions below also show that null reached it.
    Widget->OnDatasourceFieldAdding = [&](TvqQueryBuilderWidget *, TvqUnionSubQuery *, TvqDatasource *,
                                          TvqMetadataField *Field, bool &Allow) {
        Events << QStringLiteral("adding");
        Allow = Field == nullptr;
    };
    Widget->OnDatasourceFieldAdded = [&](TvqQueryBuilderWidget *, TvqUnionSubQuery *, TvqDatasource *,
                                         TvqMetadataField *, TvqSelectItem *Row) {
        // The row already has its expression when this event comes.
        Events << QStringLiteral("added ") + Row->GetExpressionText();
    };
    struct Case
    {
        int DropRow;
        const char *SQL;
    };
    // The rows pile up from case to case. Before the last one they are t.*, t.a, t.b, t.*, so
    // dropping on row 3 puts the new one in front of t.b.
    const Case Cases[] = {
        {0, "Select t.a, t.b, t.* From t"},      // on the title row: last, before the empty row
        {1, "Select t.*, t.a, t.b, t.* From t"}, // on the first row: first
        {3, "Select t.*, t.a, t.*, t.b, t.* From t"},
    };
    for (const Case &C : Cases) {
        Grid->InsertFieldRow(Sources.first(), nullptr, C.DropRow);
        EXPECT_EQ(Widget->SQL().simplified(), QString::fromLatin1(C.SQL)) << C.DropRow;
    }
    // Three drops give three pairs, each with "adding" before "added".
    EXPECT_EQ(Events, (QStringList{"adding", "added t.*", "adding", "added t.*", "adding", "added t.*"}));
}

TEST_F(GridTest, TextFromOtherProgramsIsAddedOnlyWithDragAndDropOn)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    // Sends the enter and drop events straight to the viewport, without a real drag. The drop is
    // sent even when the enter was refused, so the row count shows that a drop alone adds nothing
    // either. The result says whether the enter was accepted.
    auto Drop = [&] {
        QMimeData Data;
        Data.setText(QStringLiteral("t.z"));
        const QPoint At = Grid->viewport()->rect().center();
        QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Grid->viewport(), &Enter);
        QDropEvent Dropped(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Grid->viewport(), &Dropped);
        Flush();
        return Enter.isAccepted();
    };
    EXPECT_FALSE(Drop());
    // Three rows: the title, t.a and the empty one.
    EXPECT_EQ(Grid->RowCount(), 3);
    // Switched on while the grid is already shown, so the option takes effect without loading the
    // query again.
    Widget->Builder()->SelectListOptions()->SetOLEDragAndDrop(true);
    EXPECT_TRUE(Drop());
    ASSERT_EQ(Grid->RowCount(), 4);
    // The dropped text becomes the expression of a new row 2, between t.a and the empty row.
    EXPECT_EQ(Grid->GetCellText(Grid->ColumnIndex(slcExpression), 2), QStringLiteral("t.z"));
}

TEST_F(GridTest, TheExpressionPickListOffersTheFieldsOfTheBlocksDatasources)
{
    TvqMetadataContainer *Container = Widget->MetadataContainer();
    // The table and its fields are put into the metadata before the query is loaded, so that the
    // datasource t has fields to offer.
    TvqMetadataTable *Table = AddObject<TvqMetadataTable>(Container, QStringLiteral("t"));
    Table->Fields()->AddFieldByNameStr(QStringLiteral("a"));
    Table->Fields()->AddFieldByNameStr(QStringLiteral("b"));
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select x.a From t x"));
    ASSERT_NE(Grid, nullptr);
    // The fields are qualified with the alias x and not with the table's name, and x.* comes
    // first.
    EXPECT_EQ(Grid->GetPickList(Grid->ColumnIndex(slcExpression), 1), (QStringList{"x.*", "x.a", "x.b"}));
    EXPECT_EQ(Grid->GetPickList(Grid->ColumnIndex(slcSortType), 1),
              (QStringList{"", "Ascending", "Descending"}));
    // With one row in the query, 1 is the single place in the sort order on offer.
    EXPECT_EQ(Grid->GetPickList(Grid->ColumnIndex(slcSortOrder), 1), (QStringList{"1"}));
}

} // namespace

namespace {

TEST_F(GridTest, TheEllipsisButtonRunsTheCustomExpressionBuilder)
{
    Widget->SetUseCustomExpressionBuilder(true);
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    // With the custom builder on, the expression cell has an ellipsis button.
    EXPECT_EQ(Grid->GetCellEditStyle(Grid->ColumnIndex(slcExpression), 1), TvqCellEditStyle::Ellipsis);
    QStringList Calls;
    // The handler gets the cell's text and gives back its replacement in the same argument;
    // returning true accepts it. CellIndex is -1 for the expression and the criterion's index from
    // 0 for a criteria cell.
    Widget->OnCustomExpressionBuilder = [&](TvqQueryBuilderWidget *, const QStringList &, QString &Text,
                                            int CellIndex, TvqSelectItem *) {
        // Logged before Text is replaced, so the entry shows what the cell held.
        Calls << QStringLiteral("%1 %2").arg(Text).arg(CellIndex);
        Text = CellIndex < 0 ? QStringLiteral("t.a + 1") : QStringLiteral("<> 2");
        return true;
    };
    TvqQueryBuilderSelectListInplaceEdit *Editor = EditCell(Grid, slcExpression, 1);
    ASSERT_NE(Editor, nullptr);
    Editor->ShowCustomExpressionBuilder();
    Flush();
    // Criteria index 1 is the first "Or..." column, so the handler should be given 1.
    Editor = EditCell(Grid, slcConditions, 1, 1);
    ASSERT_NE(Editor, nullptr);
    Editor->ShowCustomExpressionBuilder();
    Flush();
    // The second entry begins with a space because the criteria cell was empty: no text, the
    // space, then the index.
    EXPECT_EQ(Calls, (QStringList{"t.a -1", " 1"}));
    // The row gets the alias a, the name the column had before its expression changed, and the
    // criterion is applied to the new expression, t.a + 1.
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a + 1 As a From t Where t.a + 1 <> 2"));
}

TEST_F(GridTest, APickListChoiceIsCommittedAndSpaceTogglesACheckBox)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    TvqQueryBuilderSelectListInplaceEdit *Editor = EditCell(Grid, slcSortType, 1);
    ASSERT_NE(Editor, nullptr);
    Editor->DropDown();
    ASSERT_TRUE(Editor->ListVisible());
    // The list holds an empty entry, "Ascending" and "Descending", so row 2 is the descending one.
    Editor->ListBox()->setCurrentRow(2);
    // Closing the list with true takes the choice, and the query changes without Enter being
    // pressed.
    Editor->CloseUp(true);
    Flush();
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a From t Order By t.a Desc"));
    Grid->SetCurrentCell(Grid->ColumnIndex(slcSelect), 1);
    // The key goes to the grid and not to an editor, so Space acts on the check box of the current
    // cell.
    QTest::keyClick(Grid, Qt::Key_Space);
    Flush();
    // Looked at in the model, because this check is about the row's own flag and not the query
    // text.
    TvqSelectItem *Row = Grid->GetRowItem(1);
    ASSERT_NE(Row, nullptr);
    EXPECT_FALSE(Row->Output());
}

} // namespace

namespace {

TEST_F(GridTest, ALanguageChangeRetitlesTheColumns)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
    ASSERT_NE(Grid, nullptr);
    TvqQBLanguageManager *Manager = GetQBLanguageManager();
    // A small language with one text of its own. AddFromString gives the index by which it is
    // selected below.
    const int Turkish = Manager->AddFromString(QStringLiteral("Grid test"),
                                               QStringLiteral("[Lumora]\nvqQBGCAlias=Takma ad\n"));
    // The model leaves out the grip column, so its column numbers are one less than the grid's.
    const int Alias = Grid->ColumnIndex(slcAlias) - 1;
    Manager->Select(Turkish);
    // The grid was shown before the language changed, so the title has to follow without a new
    // query being loaded.
    EXPECT_EQ(Grid->model()->headerData(Alias, Qt::Horizontal).toString(), QStringLiteral("Takma ad"));
    // Goes back to the built-in texts, which also keeps the shared language manager from carrying
    // Turkish into other tests.
    Manager->Select(-1);
    EXPECT_EQ(Grid->model()->headerData(Alias, Qt::Horizontal).toString(), QStringLiteral("Alias"));
}

} // namespace

namespace {

// The row menu of the fixed columns: the grip, the toolbar column's cells and its buttons.
TEST_F(GridTest, TheFixedColumnsOfferTheRowMenu)
{
    TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a, t.b From t"));
    ASSERT_NE(Grid, nullptr);
    TvqQueryBuilder *B = Widget->Builder();
    TvqPopupMenu *Shown = nullptr;
    // The handler stands in for showing the menu: it keeps the pointer so that the items can be
    // read and clicked without a popup on screen.
    B->PopupHandler = [&](TvqPopupMenu *Menu, QPoint) { Shown = Menu; };
    QStringList Validated;
    B->OnValidatePopupMenu = [&](TvqQueryBuilder *, TvqQueryBuilderControlOwner *Node,
                                 TvqNodeControl *Control, TvqPopupMenu *) {
        // Two flags written as 1 or 0: whether the event came with the row's select list and
        // whether it came with this grid.
        Validated << QStringLiteral("%1 %2").arg(Node == Grid->SelectList()).arg(Control == Grid);
    };
    // Turns the last menu into one line for comparing: items parted by a bar, "-" for a separator,
    // "(off)" after a disabled item. Without a menu the line is empty.
    auto Items = [&] {
        QStringList Texts;
        for (int I = 0; Shown && I < Shown->Items()->Count(); ++I) {
            const TvqMenuItem *Item = Shown->Items()->Item(I);
            Texts << (Item->IsSeparator()
                          ? QStringLiteral("-")
                          : Item->Caption + (Item->Enabled ? QString() : QStringLiteral("(off)")));
        }
        return Texts.join(QLatin1Char('|'));
    };
    auto ContextAt = [&](QWidget *Target, QPoint At) {
        // Cleared before each event, so a menu left from an earlier click cannot pass for a new
        // one.
        Shown = nullptr;
        QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Target->mapToGlobal(At));
        QApplication::sendEvent(Target, &Event);
        Flush();
    };
    auto GripOf = [&](int Row) {
        QHeaderView *Grip = Grid->verticalHeader();
        // The header's sections count from 0 for the first item, one less than the grid's rows.
        // The 4 pixels move the point inside the section.
        return QPoint(4, Grip->sectionViewportPosition(Row - 1) + 4);
    };
    struct Case
    {
        int Row;
        const char *Items;
    };
    const Case Cases[] = {
        {1, "Move Up(off)|Move Down|-|Delete Item|Insert Empty Item"},
        {2, "Move Up|Move Down(off)|-|Delete Item|Insert Empty Item"},
        // The trailing empty row takes none of them.
        {3, "Move Up(off)|Move Down(off)|-|Delete Item(off)|Insert Empty Item(off)"},
    };
    for (const Case &C : Cases) {
        ContextAt(Grid->verticalHeader()->viewport(), GripOf(C.Row));
        EXPECT_EQ(Items().toStdString(), C.Items) << C.Row;
        // Opening the menu also makes its row the current one.
        EXPECT_EQ(Grid->Row(), C.Row);
    }
    // One validation for each of the three menus, all with the select list and the grid.
    EXPECT_EQ(Validated, (QStringList{"1 1", "1 1", "1 1"}));
    // The cells of the other columns have none.
    const QRect Alias = Grid->visualRect(Grid->model()->index(0, Grid->ColumnIndex(slcAlias) - 1));
    ContextAt(Grid->viewport(), Alias.center());
    EXPECT_EQ(Shown, nullptr);
    // Its items run the row's operation.
    ContextAt(Grid->verticalHeader()->viewport(), GripOf(1));
    ASSERT_NE(Shown, nullptr);
    // Item 1 is "Move Down", run on the first row.
    Shown->Items()->Item(1)->Click();
    Flush();
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.b, t.a From t"));
    // With the toolbar column, its cells and its buttons offer the same menu.
    Grid->CornerButton()->click();
    Flush();
    ASSERT_EQ(Grid->FixedCols(), 2);
    // In model numbers: row 1 is the grid's row 2, and column 0 is the toolbar column, the grip
    // not being counted.
    const QRect Toolbar = Grid->visualRect(Grid->model()->index(1, 0));
    // Aims at the right edge of the cell, so that the event goes to the cell itself; a button is
    // tried separately below.
    ContextAt(Grid->viewport(), QPoint(Toolbar.right() - 1, Toolbar.center().y()));
    EXPECT_EQ(Items().toStdString(), "Move Up|Move Down(off)|-|Delete Item|Insert Empty Item");
    // The button at 3 deletes, but the context menu over it is the whole row menu, for row 1.
    QAbstractButton *Delete = Grid->ToolbarButtons(1)[3];
    ContextAt(Delete, Delete->rect().center());
    EXPECT_EQ(Items().toStdString(), "Move Up(off)|Move Down|-|Delete Item|Insert Empty Item");
    // The separator counts as item 2, so 3 is "Delete Item". After the earlier move row 1 holds
    // t.b, and t.a is what remains.
    Shown->Items()->Item(3)->Click();
    Flush();
    EXPECT_EQ(Widget->SQL().simplified(), QStringLiteral("Select t.a From t"));
}

} // namespace

namespace {

// The sort type's pick list and cell in the language in force, nulls order included, on a dialect that
// writes NULLS FIRST and LAST: a name picked with the mouse sorts the row as it says, the cell shows it,
// and a sort read from SQL is shown in that language too.
TEST_F(GridTest, SortTypesAndTheirNullsOrderAreShownInTheLanguageInForce)
{
    std::unique_ptr<TvqBaseSyntaxProvider> Nulls = CreateSyntaxProviderByName(QStringLiteral("sql2003"));
    ASSERT_TRUE(Nulls && Nulls->SupportsNullsOrdering());
    // The widget gets the new provider first. Moving it into Provider destroys the old one, which
    // the widget would otherwise still be pointing at.
    Widget->SetSyntaxProvider(Nulls.get());
    Provider = std::move(Nulls);
    // Needed besides the dialect's support: with it the sort type list offers the nulls order as
    // well.
    Widget->Builder()->SelectListOptions()->SetShowNullOrderingInSortTypeColumn(true);
    TvqQBLanguageManager *Manager = GetQBLanguageManager();
    // Reads the application's own translation file, so the names expected below are the ones users
    // see.
    QFile File(QStringLiteral(LUMORA_TEST_SOURCE_DIR "/app/Portugues.lng"));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const int Portuguese =
        Manager->AddFromString(QStringLiteral("Portugues"), QString::fromUtf8(File.readAll()));
    // The Russian source is looked up by its display name, as its index depends on what is
    // registered. The -1 stays when none is found, and the assertion below catches that.
    int Russian = -1;
    for (int I = 0; I < Manager->SourceCount(); ++I)
        if (Manager->GetSource(I)->DisplayName() == QLatin1String("Russian"))
            Russian = I;
    ASSERT_GE(Russian, 0);

    // The sort type cell of the first row, its editor open, and the editor's arrow button.
    const auto Arrow = [&](TvqQueryBuilderSelectListControl *Grid) -> QToolButton * {
        // ASSERT macros cannot be used in a function that returns a value, so a missing grid,
        // editor or button comes back as null for the caller to assert.
        TvqQueryBuilderSelectListInplaceEdit *Editor = Grid ? EditCell(Grid, slcSortType, 1) : nullptr;
        if (Editor)
            for (QToolButton *B : Editor->findChildren<QToolButton *>())
                if (B->isVisible())
                    return B;
        return nullptr;
    };
    const auto OpenList = [&](QToolButton *Button) -> QListWidget * {
        if (!Button)
            return nullptr;
        QTest::mouseClick(Button, Qt::LeftButton);
        // The button is a child of the editor, which is how the list is reached. Null means that
        // the click did not open it.
        auto *Editor = qobject_cast<TvqQueryBuilderSelectListInplaceEdit *>(Button->parentWidget());
        return Editor && Editor->ListVisible() ? Editor->ListBox() : nullptr;
    };
    Manager->Select(Portuguese);
    {
        // Nested calls pass a null along: without a grid there is no button, and without a button
        // there is no list, so the one assertion covers each step.
        QToolButton *Button = Arrow(Show(QStringLiteral("Select t.a From t")));
        QListWidget *List = OpenList(Button);
        ASSERT_NE(List, nullptr);
        QStringList Items;
        for (int I = 0; I < List->count(); ++I)
            Items << List->item(I)->text();
        // Seven entries: the empty one, the two plain directions, then each direction with nulls
        // first and nulls last.
        EXPECT_EQ(Items, (QStringList{"", "Crescente", "Decrescente", "Crescente nulos primeiro",
                                      "Crescente nulos por último", "Decrescente nulos primeiro",
                                      "Decrescente nulos por último"}));
        // A second click on the same arrow closes the list again.
        QTest::mouseClick(Button, Qt::LeftButton);
        EXPECT_FALSE(List->isVisible());
    }

    // A cell's text in a language (-1: the built-in English) and the query it stands for.
    struct Case
    {
        int Language;
        const char *Cell;
        const char *SQL;
    };
    // Picked from the list on a query without a sort.
    const Case Picks[] = {
        {Portuguese, "Decrescente nulos por último", "Select t.a From t Order By t.a Desc Nulls Last"},
        {Portuguese, "Crescente nulos primeiro", "Select t.a From t Order By t.a Nulls First"},
        {Portuguese, "Decrescente", "Select t.a From t Order By t.a Desc"},
        {Russian, "По убыванию", "Select t.a From t Order By t.a Desc"},
        {Russian, "По убыванию NULL в начале", "Select t.a From t Order By t.a Desc Nulls First"},
        {Russian, "По возрастанию NULL в конце", "Select t.a From t Order By t.a Nulls Last"},
        {-1, "Descending Nulls First", "Select t.a From t Order By t.a Desc Nulls First"},
    };
    for (const auto &P : Picks) {
        const QString Picked = QString::fromUtf8(P.Cell);
        SCOPED_TRACE(Picked.toStdString());
        // Selected before the query is shown, so both the list and the cell are in this language
        // from the start.
        Manager->Select(P.Language);
        // Loading the unsorted query again takes away the sort the previous pick left.
        TvqQueryBuilderSelectListControl *Grid = Show(QStringLiteral("Select t.a From t"));
        ASSERT_NE(Grid, nullptr);
        QListWidget *List = OpenList(Arrow(Grid));
        ASSERT_NE(List, nullptr);
        // The match has to be exact, because "Decrescente" is also the beginning of "Decrescente
        // nulos primeiro"; exactly one item may carry the name.
        const QList<QListWidgetItem *> Found = List->findItems(Picked, Qt::MatchExactly);
        ASSERT_EQ(Found.size(), 1);
        // The item's rectangle is in the viewport's coordinates, so the click is sent to the
        // viewport and not to the list widget.
        QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier,
                          List->visualItemRect(Found.first()).center());
        Flush();
        EXPECT_EQ(Widget->SQL().simplified(), QString::fromUtf8(P.SQL));
        // The grid is asked for again, since the pick has changed the query since the last time.
        Grid = Widget->ActiveGrid();
        ASSERT_NE(Grid, nullptr);
        EXPECT_EQ(Grid->GetCellText(Grid->ColumnIndex(slcSortType), 1), Picked);
    }

    // Read from the query's text.
    const Case Loads[] = {
        {Portuguese, "Decrescente nulos primeiro", "Select t.a From t Order By t.a Desc Nulls First"},
        {Portuguese, "Crescente nulos por último", "Select t.a From t Order By t.a Nulls Last"},
        {Russian, "По убыванию NULL в конце", "Select t.a From t Order By t.a Desc Nulls Last"},
        {-1, "Ascending Nulls Last", "Select t.a From t Order By t.a Nulls Last"},
    };
    // The opposite direction to the picks: the sort comes from the SQL, and the cell has to give
    // its name in the selected language.
    for (const auto &L : Loads) {
        SCOPED_TRACE(L.SQL);
        Manager->Select(L.Language);
        TvqQueryBuilderSelectListControl *Grid = Show(QString::fromUtf8(L.SQL));
        ASSERT_NE(Grid, nullptr);
        EXPECT_EQ(Grid->GetCellText(Grid->ColumnIndex(slcSortType), 1), QString::fromUtf8(L.Cell));
    }
    // Leaves the shared language manager on the built-in texts for the tests that follow.
    Manager->Select(-1);
}

} // namespace
