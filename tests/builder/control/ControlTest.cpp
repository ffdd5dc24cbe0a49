// The control's own face: property clamps, building and tearing down its panes, the design-area slot.
#include "ControlFixture.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBTrees.h"
#include "builder/design/vqQBUnionNavBar.h"
#include "builder/grid/vqQueryBuilderSelectListControl.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "fixtures/menu_script.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QStringList>

namespace {

using ControlTest = ControlFixture;

TEST_F(ControlTest, PropertiesClampTheirValues)
{
    // The size is fixed before the pane height cases run: in a control 400 high, 350 is stored as
    // 300, 200 stays, and 50 becomes 0 instead of being raised to some minimum.
    Widget->resize(300, 400);
    struct Case
    {
        const char *Property;
        int Value;
        int Stored;
    };
    const Case Cases[] = {
        {"GridSize", 150, 100},
        {"GridSize", -5, 0},
        {"GridSize", 7, 7},
        {"MaxTableHeight", -3, 0},
        {"MaxTableHeight", 90, 90},
        {"DefColumnsPaneHeight", 50, 0},
        {"DefColumnsPaneHeight", 350, 300},
        {"DefColumnsPaneHeight", 200, 200},
    };
    for (const Case &C : Cases) {
        const QString Name = QLatin1String(C.Property);
        // No case expects -1, so a value that was never read back cannot pass.
        int Stored = -1;
        if (Name == QLatin1String("GridSize")) {
            Widget->SetGridSize(C.Value);
            Stored = Widget->GridSize();
        } else if (Name == QLatin1String("MaxTableHeight")) {
            Widget->SetMaxTableHeight(C.Value);
            Stored = Widget->MaxTableHeight();
        } else {
            // Any name not matched above lands here, so a case for another property needs its own
            // branch.
            Widget->SetDefColumnsPaneHeight(C.Value);
            Stored = Widget->DefColumnsPaneHeight();
        }
        EXPECT_EQ(Stored, C.Stored) << C.Property << " = " << C.Value;
    }
}

TEST_F(ControlTest, ChangingCanReorderDatasourcesEmptiesTheQuery)
{
    Widget->SetSQL(QStringLiteral("Select t.a From t"));
    ASSERT_FALSE(Widget->SQL().isEmpty());
    // Setting true keeps the text and leaves the property at a known value, so the call with false
    // is sure to be a change, and that one empties the query.
    Widget->SetCanReorderDatasources(true);
    EXPECT_FALSE(Widget->SQL().isEmpty());
    Widget->SetCanReorderDatasources(false);
    EXPECT_TRUE(Widget->SQL().isEmpty());
}

TEST_F(ControlTest, PanesAreBuiltWhenShownAndTornDownInOrder)
{
    QStringList Log;
    // The handlers are set before the first show, which builds the panes. The flags are logged as
    // 0 or 1: no controls exist before creation, and a grid exists after it.
    Widget->OnBeforeCreateControls = [&](TvqQueryBuilderWidget *W) {
        Log << QStringLiteral("before create %1").arg(W->ControlsCreated());
    };
    Widget->OnAfterCreateControls = [&](TvqQueryBuilderWidget *W) {
        Log << QStringLiteral("after create %1").arg(W->ActiveGrid() != nullptr);
    };
    Widget->OnBeforeDestroyControls = [&](TvqQueryBuilderWidget *) {
        Log << QStringLiteral("before destroy");
    };
    Widget->OnAfterDestroyControls = [&](TvqQueryBuilderWidget *) { Log << QStringLiteral("after destroy"); };
    Widget->SetSQL(QStringLiteral("Select t.a From t"));
    EXPECT_EQ(Widget->ActiveGrid(), nullptr);
    Widget->show();
    ASSERT_NE(Widget->ActiveGrid(), nullptr);
    EXPECT_EQ(Widget->ColumnsPane()->currentWidget(), Widget->ActiveGrid());
    // A new model (another text) makes a new grid, which the columns pane shows.
    Widget->SetSQL(QStringLiteral("Select u.b, u.c From u"));
    // Events posted by the change of text are delivered before the new grid is looked at.
    Flush();
    ASSERT_NE(Widget->ActiveGrid(), nullptr);
    EXPECT_EQ(Widget->ColumnsPane()->currentWidget(), Widget->ActiveGrid());
    EXPECT_EQ(Widget->ActiveGrid()->RowCount(), 4);
    // Destroyed here and not left to the fixture, because the destroy handlers write to Log, which
    // is gone once the test body ends. The four entries also show that the second text did not
    // build the panes again.
    Widget.reset();
    EXPECT_EQ(Log, (QStringList{"before create 0", "after create 1", "before destroy", "after destroy"}));
}

TEST_F(ControlTest, TheDesignAreaTakesTheSlotAboveTheGrid)
{
    // Created without a parent; SetDesignPane() puts it into the splitter, which then owns it.
    auto *Design = new QWidget;
    Widget->SetDesignPane(Design);
    EXPECT_EQ(Widget->DesignPane(), Design);
    auto *Splitter = qobject_cast<QSplitter *>(Design->parentWidget());
    ASSERT_NE(Splitter, nullptr);
    EXPECT_EQ(Splitter->indexOf(Design), 0);
    EXPECT_EQ(Splitter->indexOf(Widget->ColumnsPane()), 1);
    // The placeholder must be gone, or the splitter would hold a third pane.
    EXPECT_EQ(Widget->findChild<QWidget *>(QStringLiteral("DesignPaneSlot")), nullptr);
}

// A pane put into a slot replaces the one there (the design host's page control or tree), which stays
// with the control, hidden, and goes with it: none is left without an owner.
TEST_F(ControlTest, AReplacedPaneStaysWithTheControlAndGoesWithIt)
{
    // The host's own panes must exist before the table below takes their pointers.
    Widget->SetSQL(QStringLiteral("Select t.a From t"));
    Widget->show();
    Flush();
    TvqDesignHost *Host = Widget->DesignHost();
    const struct
    {
        const char *Slot;
        QWidget *Pane;
        void (TvqQueryBuilderWidget::*Set)(QWidget *);
    } Slots[] = {
        {"design area", Host->PageControl(), &TvqQueryBuilderWidget::SetDesignPane},
        {"structure tree", Host->StructureTree(), &TvqQueryBuilderWidget::SetStructureTreePane},
        {"metadata tree", Host->MetadataTree(), &TvqQueryBuilderWidget::SetMetadataTreePane},
    };
    // A QPointer turns null when its widget is deleted, so these six, an old and a new pane for
    // each slot, can be checked after the control is gone.
    QList<QPointer<QWidget>> Replaced;
    for (const auto &S : Slots) {
        SCOPED_TRACE(S.Slot);
        ASSERT_NE(S.Pane, nullptr);
        ASSERT_TRUE(Widget->isAncestorOf(S.Pane));
        auto *Own = new QWidget;
        (Widget.get()->*S.Set)(Own);
        EXPECT_TRUE(Widget->isAncestorOf(Own));
        EXPECT_TRUE(Widget->isAncestorOf(S.Pane));
        // Being a descendant is not enough: a replaced pane left visible could still show up in
        // the control.
        EXPECT_TRUE(S.Pane->isHidden());
        Replaced << S.Pane << Own;
    }
    // A new model is loaded while the replaced panes are hidden, so the control must cope with
    // them before it is torn down.
    Widget->SetSQL(QStringLiteral("Select u.b From u"));
    Flush();
    Widget.reset();
    for (const QPointer<QWidget> &Pane : Replaced)
        EXPECT_TRUE(Pane.isNull());
}

TEST_F(ControlTest, HidingTheColumnsPaneHidesTheGrid)
{
    // A child of a window that is not shown is never visible, so without this the last check would
    // prove nothing.
    Widget->show();
    EXPECT_TRUE(Widget->ColumnsPane()->isVisible());
    Widget->SetColumnsPaneVisible(false);
    EXPECT_FALSE(Widget->ColumnsPane()->isVisible());
}

// "Remove" chosen from the real menu of a union button: the member goes, and so do the brackets it
// stood alone in, two levels of them, so that the text reads back.
TEST_F(ControlTest, RemovingTheOnlyMemberOfNestedBracketsTakesTheBracketsAlong)
{
    Widget->resize(640, 480);
    Widget->show();
    Widget->SetSQL(QStringLiteral("Select a From t1 Union ((Select a From t2))"));
    Flush();
    TvqQuery *Root = Widget->Builder()->RootQuery();
    // Two members, though the second one stands in double brackets: the nesting adds none to the
    // root's list.
    ASSERT_EQ(Root->UnionSubQueries().size(), 2);
    auto *Button = dynamic_cast<TvqUnionButton *>(Root->UnionSubQueries()[1]->GetUnionButton());
    ASSERT_NE(Button, nullptr);
    // The script must exist before the right click, since that click opens the menu it answers.
    lumora::test::MenuScript Script({QStringLiteral("Remove")});
    lumora::test::RightClick(Button, Button->rect().center());
    lumora::test::CloseMenus();
    Flush();
    EXPECT_TRUE(Script.Opened());
    EXPECT_EQ(Script.Failure(), QString());
    // Neither the Union keyword nor an empty pair of brackets may remain: "Select a From t1 Union
    // ((Select a From t2))" shrinks to its first member.
    EXPECT_EQ(Widget->SQL(), QStringLiteral("Select a From t1"));
    EXPECT_EQ(Root->GetCount(), 1);
}

} // namespace

namespace {

TEST_F(ControlTest, TheMetadataPropertyIsStoredOnlyOnceLoaded)
{
    // An empty container gives an empty string, not an XML document without objects.
    EXPECT_TRUE(Widget->Metadata().isEmpty());
    TvqMetadataContainer *Container = Widget->MetadataContainer();
    AddObject<TvqMetadataTable>(Container, QStringLiteral("s.t"));
    const QString XML = Widget->Metadata();
    ASSERT_TRUE(XML.contains(QStringLiteral("table")));
    // A second control reads the text back, which shows that the XML is complete enough to restore
    // the one table.
    TvqQueryBuilderWidget Other;
    Other.SetSyntaxProvider(Provider.get());
    Other.SetMetadata(XML);
    EXPECT_EQ(Other.MetadataContainer()->GetCount(), 1);
    // The provider belongs to the fixture, so the second control lets go of it before it is
    // destroyed.
    Other.SetSyntaxProvider(nullptr);
    // The property follows the container's present content: once cleared, it is empty again,
    // although objects had been loaded.
    Container->Clear();
    EXPECT_TRUE(Widget->Metadata().isEmpty());
}

TEST_F(ControlTest, ForegroundFetchesPassTheObjectFilterEvents)
{
    QStringList Offered;
    // Visible is both input and answer. This handler turns it off, while the procedure handler
    // leaves it alone, so the procedure keeps the visible state it came with.
    Widget->OnFilterTable = [&](TvqQueryBuilderWidget *, const QString &Name, bool &Visible) {
        Offered << QStringLiteral("table ") + Name;
        Visible = false;
    };
    Widget->OnFilterProcedure = [&](TvqQueryBuilderWidget *, const QString &Name, bool &) {
        Offered << QStringLiteral("procedure ") + Name;
    };
    TvqMetadataContainer *Container = Widget->MetadataContainer();
    // The objects are built but never added to the container, so the two visibility calls below
    // are what offers them to the handlers.
    auto Table = std::make_unique<TvqMetadataTable>(Container, Container->Context());
    SetObjectName(Table.get(), QStringLiteral("s.t"));
    auto Procedure = std::make_unique<TvqMetadataProcedure>(Container, Container->Context());
    SetObjectName(Procedure.get(), QStringLiteral("p"));
    EXPECT_FALSE(Container->IsMetadataObjectVisible(Table.get()));
    EXPECT_TRUE(Container->IsMetadataObjectVisible(Procedure.get()));
    // Each object reached the handler of its own kind once, the table under its qualified name.
    EXPECT_EQ(Offered, (QStringList{"table s.t", "procedure p"}));
}

} // namespace
