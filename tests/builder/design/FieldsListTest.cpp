// The field list of a box: check marks output fields, double clicks add rows, field drags make links.
#include "DesignFixture.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBDragController.h"
#include "builder/design/vqQBFieldsList.h"
#include "builder/design/vqQBLinkControl.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <QTest>

namespace {

// Adds shortcuts for the field lists and links of the active block. Rows count from 0, where row 0
// is "*" and the fields follow in metadata order: for customers, 1 is cid, 2 is cname and 3 is
// city.
class FieldsList : public DesignFixture
{
protected:
    // The parameter hides the method of the same name, hence the explicit this.
    TvqQueryBuilderDatasourceFieldsList *List(int Box) const { return this->Box(Box)->FieldsList(); }
    // Counts links in the model rather than lines drawn on the work area, so a test can check the
    // two separately.
    int LinkCount() const
    {
        QList<TvqLink *> Links;
        Block()->DatasourceGroup()->CollectLinks(Links);
        return int(Links.size());
    }
    // Drags row From of box A's list onto row To of box B's list; true when the drop was taken.
    bool DragField(int A, int From, int B, int To)
    {
        // BeginDrag is given the list but no row, so the row to drag must be made the current one
        // first.
        List(A)->SetItemIndex(From);
        TvqDragController *Drag = Host->DragController();
        Drag->BeginDrag(List(A));
        // The drop point is in the coordinates of the target's viewport, the widget passed to
        // Drop.
        const QPoint At = List(B)->ItemRect(To).center();
        return Drag->Drop(List(B)->viewport(), At);
    }
};

// Follows a check mark in both directions: toggling a row changes the SQL, and the marks then
// agree with the output fields. The flush after each toggle comes before the SQL is read.
TEST_F(FieldsList, CheckingAFieldAddsARowAndUncheckingTakesItOut)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c"));
    EXPECT_TRUE(List(0)->Checked(1));
    EXPECT_FALSE(List(0)->Checked(2));
    List(0)->ToggleRow(2);
    Flush();
    EXPECT_EQ(Sql(), "Select c.cid, c.cname From customers c");
    EXPECT_TRUE(List(0)->Checked(2));
    // The fields are now cid and cname. Taking out cid leaves cname in place.
    List(0)->ToggleRow(1);
    Flush();
    EXPECT_EQ(Sql(), "Select c.cname From customers c");
    EXPECT_FALSE(List(0)->Checked(1));
    // The "*" row stands for the object's every column.
    List(0)->ToggleRow(0);
    Flush();
    EXPECT_EQ(Sql(), "Select c.cname, c.* From customers c");
    // A click on the check box toggles; one in the middle of the row only selects it.
    const QRect Row = List(0)->ItemRect(3);
    // Three pixels in from the row's left edge falls on the check box, at the row's middle height.
    QTest::mouseClick(List(0)->viewport(), Qt::LeftButton, {}, QPoint(Row.left() + 3, Row.center().y()));
    Flush();
    EXPECT_TRUE(List(0)->Checked(3));
    // The mark set by the previous click must survive this one, while the row stays current.
    QTest::mouseClick(List(0)->viewport(), Qt::LeftButton, {}, Row.center());
    Flush();
    EXPECT_TRUE(List(0)->Checked(3));
    EXPECT_EQ(List(0)->ItemIndex(), 3);
}

// Both hooks refuse, so neither adding cname nor removing cid may go through. The marks are read
// straight after ToggleRow, before any flush, to show that they are put back within the call
// itself.
TEST_F(FieldsList, RefusedChangeRestoresTheCheckMarkAtOnce)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c"));
    int Asked = 0;
    Host->OnDatasourceFieldAdding = [&](TvqDesignHost *, TvqUnionSubQuery *, TvqDatasource *,
                                        TvqMetadataField *F, bool &Allow) {
        // The count proves that the hook was asked once. Without it, the test would also pass if
        // the toggle did nothing.
        ++Asked;
        EXPECT_EQ(F->NameStrNotQuoted(), QStringLiteral("cname"));
        Allow = false;
    };
    Host->OnDatasourceFieldRemoving = [&](TvqDesignHost *, TvqUnionSubQuery *, TvqDatasource *,
                                          TvqMetadataField *, bool &Allow) { Allow = false; };
    List(0)->ToggleRow(2);
    EXPECT_EQ(Asked, 1);
    EXPECT_FALSE(List(0)->Checked(2));
    List(0)->ToggleRow(1);
    EXPECT_TRUE(List(0)->Checked(1));
    Flush();
    EXPECT_EQ(Sql(), "Select c.cid From customers c");
}

// AddRowForField adds a row even when the field is already in the output, where ToggleRow would
// take it out. The second cid gets the alias cid1 to keep the column names apart.
TEST_F(FieldsList, DoubleClickAddsARowEvenForAnOutputField)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c"));
    List(0)->SetItemIndex(1);
    List(0)->AddRowForField(1);
    Flush();
    EXPECT_EQ(Sql(), "Select c.cid, c.cid As cid1 From customers c");
}

// One drop must create a single link, fire OnLinkCreated once, turn the comma in FROM into an
// Inner Join and draw one visible line. Box 0 is customers and box 1 is items.
TEST_F(FieldsList, DroppingAFieldOnAFieldMakesOneLinkAndTheJoin)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c, items i"));
    int Created = 0;
    Builder->OnLinkCreated = [&](TvqQueryBuilder *, TvqLink *) { ++Created; };
    // items.iid onto customers.cid: no relation joins them, but links are allowed anywhere.
    EXPECT_TRUE(DragField(1, 1, 0, 1));
    Flush();
    EXPECT_EQ(Created, 1);
    EXPECT_EQ(LinkCount(), 1);
    // The dragged field stands on the left of the condition: iid was dropped onto cid, giving
    // "i.iid = c.cid".
    EXPECT_EQ(Sql(), "Select c.cid From customers c Inner Join items i On i.iid = c.cid");
    ASSERT_EQ(Area()->Lines().size(), 1);
    EXPECT_TRUE(Line(0)->Visible());
    // The same two fields again, either way round, are refused.
    EXPECT_FALSE(DragField(1, 1, 0, 1));
    // Swaps source and target of the first drag, customers.cid onto items.iid, so the check for an
    // existing link must ignore direction.
    EXPECT_FALSE(DragField(0, 1, 1, 1));
    EXPECT_EQ(LinkCount(), 1);
}

// Runs through the reasons for a refusal, changing the link options along the way. The options
// stay in force until changed again, so the order of the steps matters.
TEST_F(FieldsList, RefusedDrops)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c, orders o"));
    // Onto the same box, onto no row, from the "*" row.
    EXPECT_FALSE(DragField(0, 1, 0, 2));
    // The drag is done by hand because DragField can aim only at a row. The point here lies three
    // pixels below the last row's bottom, where there is no field to link to.
    List(1)->SetItemIndex(1);
    Host->DragController()->BeginDrag(List(1));
    EXPECT_FALSE(Host->DragController()->Drop(List(0)->viewport(), QPoint(5, List(0)->GetItemsHeight() + 3)));
    EXPECT_FALSE(DragField(1, 0, 0, 1));
    // Only along a foreign key: orders.cid refers to customers.cid.
    Builder->LinkOptions()->SetLinkManipulations(lmAllowRelationsOnly);
    // Row 1 of orders is oid, which no foreign key ties to customers.cid.
    EXPECT_FALSE(DragField(1, 1, 0, 1));
    // Compatible types only: a date never joins an integer.
    Builder->LinkOptions()->SetLinkManipulations(lmAllow);
    Builder->LinkOptions()->SetLinkCompatibleTypesOnly(true);
    // Row 3 of orders is placed, a date, while customers.cid is an integer. Manipulations are back
    // at lmAllow, so the type rule is what refuses the drop.
    EXPECT_FALSE(DragField(1, 3, 0, 1));
    EXPECT_EQ(LinkCount(), 0);
    Builder->LinkOptions()->SetLinkManipulations(lmAllowRelationsOnly);
    // Row 2 of orders is cid, the foreign key column. It passes the relation rule and the type
    // rule, which is still switched on, so this is the one drop here that succeeds.
    EXPECT_TRUE(DragField(1, 2, 0, 1));
    Flush();
    EXPECT_EQ(LinkCount(), 1);
    Builder->LinkOptions()->SetLinkManipulations(lmDeny);
    EXPECT_FALSE(DragField(1, 1, 0, 2));
}

// The drop itself is reported as taken even though the hook refuses the link, so the result of
// DragField does not prove that a link exists; LinkCount does.
TEST_F(FieldsList, OnLinkCreatingMayRefuseTheDrop)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c, orders o"));
    TvqMetadataRelation *Seen = nullptr;
    Builder->OnLinkCreating = [&](TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *, TvqMetadataField *,
                                  TvqDatasource *, TvqMetadataField *, TvqMetadataRelation *Relation,
                                  bool &Allow) {
        Seen = Relation;
        Allow = false;
    };
    EXPECT_TRUE(DragField(1, 2, 0, 1));
    // The dragged pair matches the foreign key from orders to customers, so the hook is handed
    // that relation rather than null.
    EXPECT_NE(Seen, nullptr);
    EXPECT_EQ(LinkCount(), 0);
}

// The menu's Remove and the Delete key must both ask the host hook. While it refuses, the link
// stays; once it allows, the link, its join condition and its line go.
TEST_F(FieldsList, RemoveInTheLinkMenuAsksOnLinkDeletingLikeTheDeleteKey)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c INNER JOIN orders o ON o.cid = c.cid"));
    ASSERT_TRUE(Line(0));
    int Asked = 0;
    // The hook captures this by reference, so setting it to true further down changes the answer
    // without installing a new hook.
    bool Allow = false;
    Host->OnLinkDeleting = [&](TvqDesignHost *, TvqUnionSubQuery *, TvqLink *, bool &A) {
        ++Asked;
        A = Allow;
    };
    Line(0)->ShowPopup(QPoint());
    EXPECT_EQ(MenuTexts(), (QStringList{"Remove", "-", "Select all rows from c (customers)",
                                        "Select all rows from o (orders)", "-", "Properties..."}));
    TriggerMenuItem(QStringLiteral("Remove"));
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(LinkCount(), 1);
    Line(0)->KeyDelete();
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(LinkCount(), 1);
    Allow = true;
    // The menu is popped up afresh for the second choice, so LastMenu points at the current menu.
    Line(0)->ShowPopup(QPoint());
    TriggerMenuItem(QStringLiteral("Remove"));
    EXPECT_EQ(LinkCount(), 0);
    // The join lost its only condition: a cross join, not an inner join without ON.
    EXPECT_EQ(Sql(), "Select c.cid From customers c Cross Join orders o");
    EXPECT_TRUE(Area()->Lines().isEmpty());
}

// The menu item works as a switch: the first choice makes the join a left outer join that keeps
// all customers, and the same choice again returns it to an inner join.
TEST_F(FieldsList, SelectAllRowsFromOneSide)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c INNER JOIN orders o ON o.cid = c.cid"));
    Line(0)->ShowPopup(QPoint());
    TriggerMenuItem(QStringLiteral("Select all rows from c (customers)"));
    EXPECT_EQ(Sql(), "Select c.cid From customers c Left Outer Join orders o On o.cid = c.cid");
    Line(0)->ShowPopup(QPoint());
    TriggerMenuItem(QStringLiteral("Select all rows from c (customers)"));
    EXPECT_EQ(Sql(), "Select c.cid From customers c Inner Join orders o On o.cid = c.cid");
}

// Release asks the builder's hook first. A refusal leaves both datasources in place, and an
// allowed release removes the box as well as its table from the SQL.
TEST_F(FieldsList, DeletingABoxAsksFirst)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c, orders o"));
    bool Allow = false;
    Builder->OnBeforeDeleteDatasource = [&](TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *, bool &A) {
        A = Allow;
    };
    Box(1)->Release();
    Flush();
    EXPECT_EQ(Datasources().size(), 2);
    Allow = true;
    // The box is looked up again instead of keeping a pointer across the flush.
    Box(1)->Release();
    Flush();
    EXPECT_EQ(Sql(), "Select c.cid From customers c");
    EXPECT_EQ(Area()->Boxes().size(), 1);
}

} // namespace

namespace {

// Names outside ASCII must come through metadata, parsing, captions and generated SQL unchanged.
// The table is added before the SQL is set, so that the parser can match l to it.
TEST_F(FieldsList, UnicodeNamesStayWhole)
{
    TvqMetadataContainer *C = Builder->MetadataContainer();
    auto *Shops = AddObject<TvqMetadataTable>(C, QStringLiteral("läden"));
    for (const char *Name : {"größe", "名前"})
        Shops->Fields()->AddFieldByName(MakeName(Builder->Context(), QString::fromUtf8(Name)).get(), ftString,
                                        0, true, false, QString(), QString(), QString());
    SetSQL(QStringLiteral("SELECT l.größe FROM läden l"));
    // Three rows are the "*" row and the two fields added above.
    ASSERT_EQ(List(0)->Count(), 3);
    EXPECT_EQ(List(0)->Item(1).Text, QStringLiteral("größe"));
    EXPECT_EQ(List(0)->Item(2).Text, QStringLiteral("名前"));
    EXPECT_TRUE(List(0)->Checked(1));
    EXPECT_EQ(Box(0)->GetCaption(), QStringLiteral("l (läden)"));
    List(0)->ToggleRow(2);
    Flush();
    EXPECT_EQ(Builder->GetSQL(), QStringLiteral("Select l.größe, l.名前 From läden l"));
}

} // namespace

namespace {

using BoxAndLine = FieldsList;

// The click lands on the close button, 9 pixels inside the right frame and 10 pixels down. O must
// not be used after the flush, since the box is freed there.
TEST_F(BoxAndLine, CloseButtonFreesTheBoxAfterItsOwnHandler)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c, orders o"));
    TvqQueryBuilderDataSourceControl *O = Box(1);
    const QPoint Close(O->width() - TvqQueryBuilderDataSourceControl::FrameWidth - 9, 10);
    QTest::mouseClick(O, Qt::LeftButton, {}, Close);
    // Still there while the click is handled; gone once the queued release has run.
    Flush();
    EXPECT_EQ(Sql(), "Select c.cid From customers c");
    EXPECT_EQ(Area()->Boxes().size(), 1);
}

// Under lmDeny neither the menu nor the Delete key may touch the link. No menu was popped up
// earlier in this test, so LastMenu is still null.
TEST_F(BoxAndLine, DeniedLinkManipulationsLeaveTheLineAlone)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c INNER JOIN orders o ON o.cid = c.cid"));
    Builder->LinkOptions()->SetLinkManipulations(lmDeny);
    Line(0)->ShowPopup(QPoint());
    EXPECT_EQ(LastMenu, nullptr);
    // The Delete key needs both: the line as the focused one, and keyboard focus on the area that
    // handles the key.
    Area()->SetFocusedLine(Line(0));
    Area()->setFocus();
    QTest::keyClick(Area(), Qt::Key_Delete);
    Flush();
    EXPECT_EQ(Area()->Lines().size(), 1);
    Builder->LinkOptions()->SetLinkManipulations(lmAllow);
    // The line is still focused after the refused attempt, so the same key now removes it once the
    // option allows it.
    QTest::keyClick(Area(), Qt::Key_Delete);
    Flush();
    EXPECT_TRUE(Area()->Lines().isEmpty());
}

// With no handler set on the builder, the text goes to the host's ShowMessage, which the fixture
// records in Messages.
TEST_F(BoxAndLine, UserMessageWithoutHandlerIsShown)
{
    Builder->DoUserMessage(0);
    EXPECT_EQ(Messages, QStringList{"The column with same name already exists in the current sub-query."});
}

} // namespace

namespace {

TEST_F(BoxAndLine, BoxMenuChecksAndUnchecksAllFields)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c"));
    // The point (20, 8) lies on the box's caption, clear of the field list.
    QTest::mouseClick(Box(0), Qt::RightButton, {}, QPoint(20, 8));
    EXPECT_EQ(MenuTexts(), (QStringList{"Check all", "Uncheck all", "-", "Remove", "Add Linked object",
                                        "Properties...", "Autofit Object Height"}));
    // The submenu lists the objects related to customers, the relation already in use unchecked here.
    const TvqMenuItem *Linked = LastMenu->Items()->Item(4);
    // Customers has one related object, orders. Items refers to orders and not to customers, so it
    // is not listed.
    ASSERT_EQ(Linked->Count(), 1);
    EXPECT_EQ(Linked->Item(0)->Caption.toStdString(), "orders");
    EXPECT_FALSE(Linked->Item(0)->Checked);
    // orders refers to customers: the first of the two pictures.
    EXPECT_EQ(Linked->Item(0)->ImageIndex, 0);
    EXPECT_EQ(LastMenu->ImageList.toStdString(), "VQQBLINKTOREFERENCED,VQQBLINKTOREFERENCING");
    TriggerMenuItem(QStringLiteral("Check all"));
    EXPECT_EQ(Sql(), "Select c.cid, c.cname, c.city From customers c");
    EXPECT_TRUE(List(0)->Checked(3));
    Box(0)->ShowPopup(QPoint());
    TriggerMenuItem(QStringLiteral("Uncheck all"));
    // With no output field left, the query falls back to "Select *", yet the rows of the fields
    // are unchecked.
    EXPECT_EQ(Sql(), "Select * From customers c");
    EXPECT_FALSE(List(0)->Checked(1));
}

} // namespace

namespace {

// Orders sits in the middle of the schema, so it has a neighbour in each direction: items refers
// to it and it refers to customers. Choosing items must add that table and join it along the
// existing foreign key.
TEST_F(BoxAndLine, LinkedObjectsButtonAddsARelatedTable)
{
    SetSQL(QStringLiteral("SELECT o.oid FROM orders o INNER JOIN customers c ON o.cid = c.cid"));
    TvqQueryBuilderDataSourceControl *O = Box(0);
    Window->activateWindow();
    O->FieldsList()->setFocus();
    Flush();
    O->ShowLinkedObjectsButton();
    ASSERT_TRUE(O->LinkedObjectsButton());
    EXPECT_TRUE(O->LinkedObjectsButton()->isVisible());
    // The expected place is 2 pixels right of the box's right edge and 2 below its top, in the
    // coordinates that the box's own position uses.
    EXPECT_EQ(O->LinkedObjectsButton()->pos(), O->pos() + QPoint(O->width() + 2, 2));
    // Another box's button hides this one.
    Box(1)->ShowLinkedObjectsButton();
    EXPECT_FALSE(O->LinkedObjectsButton()->isVisible());

    O->ShowLinkedObjectsMenu();
    // Objects that refer to orders first, then those it refers to; the relation in use is checked.
    EXPECT_EQ(MenuTexts(), (QStringList{"items", "customers"}));
    // Item 1 is customers, which the query already joins through that relation.
    EXPECT_TRUE(LastMenu->Items()->Item(1)->Checked);
    TriggerMenuItem(QStringLiteral("items"));
    // TriggerMenuItem only flushes, so the host is synced here by hand, as SetSQL does.
    Host->Sync();
    Flush();
    // The link runs from the relation's key fields (items.oid) to its child fields (orders.oid).
    EXPECT_EQ(Sql(), "Select o.oid From orders o Inner Join customers c On o.cid = c.cid Inner Join items On "
                     "items.oid = o.oid");
    // A box of no known object has no linked objects.
    SetSQL(QStringLiteral("SELECT x.a FROM (SELECT 1 AS a) x"));
    // The new SQL replaced the boxes, so the box is fetched again instead of using O.
    Box(0)->ShowLinkedObjectsButton();
    // Passes both when the button was never made and when it exists but is hidden.
    EXPECT_FALSE(Box(0)->LinkedObjectsButton() && Box(0)->LinkedObjectsButton()->isVisible());
}

} // namespace
