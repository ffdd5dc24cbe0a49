// The base controls, drops on the design pane, and a box keeping its place and width through a new SQL
// text.
#include "DesignFixture.h"
#include "builder/design/vqQBControls.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBTrees.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/model/vqDatasource.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTabBar>

namespace {

// Tests the base widgets on their own, then works through the design fixture, where SetSQL loads a
// query and Sql() gives back the text after a change. The two drop tests start from one box for
// customers, drop orders at a chosen point and call Flush before they read the datasources and the
// text.
TEST(BaseControls, CheckListRowsFollowTheFont)
{
    TvqCheckListBox List;
    QFont F = List.font();
    F.setPixelSize(11);
    List.setFont(F);
    // A row is the font's pixel size plus 5: 11 + 5 = 16, so two rows take 32.
    EXPECT_EQ(List.ItemHeight(), 16);
    List.AddItem(QStringLiteral("a"), nullptr);
    List.AddItem(QStringLiteral("b"), nullptr);
    EXPECT_EQ(List.GetItemsHeight(), 32);
}

TEST(BaseControls, SplitterCollapsesAndRestoresItsPane)
{
    QWidget Parent;
    QWidget Pane(&Parent);
    TvqSplitter Splitter(&Parent);
    Splitter.AttachAbove(&Pane);
    // The height is 0 without a call to CollapsePane, so no size has been saved yet.
    Pane.resize(100, 0);
    // Never collapsed: 30 pixels.
    Splitter.RestorePane();
    EXPECT_EQ(Pane.height(), 30);
    Pane.resize(100, 80);
    Splitter.CollapsePane();
    EXPECT_EQ(Pane.height(), 0);
    // The height before the collapse is kept in the splitter, since the pane itself is now 0 high.
    EXPECT_EQ(Splitter.SavedSize(), 80);
    Splitter.RestorePane();
    EXPECT_EQ(Pane.height(), 80);
}

TEST(BaseControls, TabAtPosAndPanelBorders)
{
    TvqPageControlBase Pages;
    Pages.addTab(new QWidget, QStringLiteral("One"));
    Pages.addTab(new QWidget, QStringLiteral("Two"));
    Pages.resize(400, 200);
    Pages.show();
    const QRect Second = Pages.tabBar()->tabRect(1);
    // tabRect is in the tab bar's coordinates but TabAtPos takes those of the page control, hence
    // the mapping.
    const QPoint InSecond = Pages.tabBar()->mapTo(&Pages, Second.center());
    EXPECT_EQ(Pages.TabAtPos(InSecond.x(), InSecond.y()), 1);
    EXPECT_EQ(Pages.TabAtPos(InSecond.x() + Second.width() + 50, InSecond.y()), -1);

    TvqPanel Panel;
    Panel.resize(100, 50);
    Panel.SetBorderWidth(1);
    Panel.SetLeftBorder(false);
    // Without the left border x stays 0 and only the right one narrows the area: 100 - 1 = 99. Top
    // and bottom both count: 50 - 2 = 48.
    EXPECT_EQ(Panel.ClientRect(), QRect(0, 1, 99, 48));
}

using DesignPane = DesignFixture;

TEST_F(DesignPane, TextDroppedFromAnotherProgramOnlyWhenAllowed)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c"));
    QMimeData Data;
    Data.setText(QStringLiteral("orders"));
    // The drop is sent even when the enter event was refused, so the count after a refusal shows
    // that the drop itself adds nothing.
    auto Drop = [&] {
        QDragEnterEvent Enter(QPoint(200, 150), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Area()->viewport(), &Enter);
        QDropEvent Dropped(QPointF(200, 150), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Area()->viewport(), &Dropped);
        Flush();
        return Enter.isAccepted();
    };
    EXPECT_FALSE(Drop());
    EXPECT_EQ(Datasources().size(), 1);
    Host->Settings().OLEDragDrop = true;
    EXPECT_TRUE(Drop());
    ASSERT_EQ(Datasources().size(), 2);
    // Plain text brings in the table after a comma, with no join; the same table dragged from the
    // tree is joined on cid.
    EXPECT_EQ(Sql(), "Select c.cid From customers c, orders");
    EXPECT_EQ(Datasources()[1]->Left(), 200);
}

TEST_F(DesignPane, MetadataObjectDraggedFromTheTree)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c"));
    auto *Tree = new TvqTreeViewMetadata(Host.get(), Window.get());
    Tree->Refresh(true);
    QTreeWidgetItem *Orders = FindNode(Tree, QStringLiteral("orders"));
    ASSERT_TRUE(Orders);
    // Nothing selected: the pane refuses; a selected object is taken at the drop point.
    Host->DragController()->BeginDrag(Tree);
    EXPECT_FALSE(Host->DragController()->DragOver(Area()->viewport(), QPoint(300, 60)));
    // Selected only after BeginDrag, yet the drop takes it: the tree's selection is read during
    // the drag, not fixed at its start.
    Tree->setCurrentItem(Orders);
    EXPECT_TRUE(Host->DragController()->Drop(Area()->viewport(), QPoint(300, 60)));
    Flush();
    ASSERT_EQ(Datasources().size(), 2);
    EXPECT_EQ(Datasources()[1]->Left(), 300);
    EXPECT_EQ(Sql(), "Select c.cid From customers c Inner Join orders On orders.cid = c.cid");
}

TEST_F(DesignPane, BoxKeepsPlaceAndWidthThroughANewText)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c"));
    Box(0)->SetContentGeometry(QRect(100, 50, 250, Box(0)->height()));
    SetSQL(QStringLiteral("SELECT c.cid, c.city FROM customers c"));
    // Box(0) is looked up again after the new text, so the test holds whether or not the widget is
    // the same one.
    EXPECT_EQ(Box(0)->ContentGeometry().topLeft(), QPoint(100, 50));
    EXPECT_EQ(Box(0)->width(), 250);
}

} // namespace
