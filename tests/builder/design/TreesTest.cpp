// The metadata tree's grouping and captions, adding from it, and the query-structure tree.
#include "DesignFixture.h"
#include "builder/design/vqQBTabs.h"
#include "builder/design/vqQBTrees.h"
#include "builder/design/vqQBUnionNavBar.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <QTabBar>
#include <QTest>

namespace {

// Every node, indented two spaces a level.
QString Dump(QTreeWidget *Tree)
{
    QStringList Lines;
    // A std::function, because the lambda has to call itself by name; it captures itself and Lines
    // by reference, and both outlive the walk.
    std::function<void(QTreeWidgetItem *, int)> Walk = [&](QTreeWidgetItem *Node, int Depth) {
        // Two spaces a level: under db1 and sales, "orders" is at depth 2 and gets four spaces.
        // Only the text of column 0 is taken.
        Lines << QString(Depth * 2, u' ') + Node->text(0);
        for (int I = 0; I < Node->childCount(); ++I)
            Walk(Node->child(I), Depth + 1);
    };
    for (int I = 0; I < Tree->topLevelItemCount(); ++I)
        Walk(Tree->topLevelItem(I), 0);
    return Lines.join(u'\n');
}

// Every node as Dump, an open node's caption followed by " +".
QString DumpWithState(QTreeWidget *Tree)
{
    QStringList Lines;
    std::function<void(QTreeWidgetItem *, int)> Walk = [&](QTreeWidgetItem *Node, int Depth) {
        // A childless node never gets the mark, even if its expanded flag is set, so two dumps
        // differ only where the user would see an open or closed group.
        Lines << QString(Depth * 2, u' ') + Node->text(0) +
                     (Node->childCount() && Node->isExpanded() ? QStringLiteral(" +") : QString());
        for (int I = 0; I < Node->childCount(); ++I)
            Walk(Node->child(I), Depth + 1);
    };
    for (int I = 0; I < Tree->topLevelItemCount(); ++I)
        Walk(Tree->topLevelItem(I), 0);
    return Lines.join(u'\n');
}

// The node that stands for Object, or null.
QTreeWidgetItem *NodeOf(QTreeWidget *Tree, const TvqMetadataObject *Object)
{
    // The iterator also visits nodes inside collapsed groups, so the result does not depend on
    // what is open. The first match wins.
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        if (TvqTreeViewMetadata::NodeObject(*It) == Object)
            return *It;
    return nullptr;
}

// Objects of a kind ('t' table, 'v' view, 'p' procedure) named from dotted text, filed in one update
// bracket as a background load files each of its slices.
void FileObjects(TvqMetadataContainer *C, const QList<std::pair<char, QString>> &Objects)
{
    vqInUpdate(C, [&] {
        for (const auto &[Kind, Name] : Objects) {
            // Any letter other than 'v' and 'p' files a table, so 't' needs no branch of its own.
            if (Kind == 'v')
                AddObject<TvqMetadataView>(C, Name);
            else if (Kind == 'p')
                AddObject<TvqMetadataProcedure>(C, Name);
            else
                AddObject<TvqMetadataTable>(C, Name);
        }
    });
}

// Puts a metadata tree beside the fixture's builder and registers it with the design host, so that
// it can follow changes to the builder's container and tree options.
class MetadataTree : public DesignFixture
{
protected:
    MetadataTree()
    {
        Tree = new TvqTreeViewMetadata(Host.get(), Window.get());
        Host->SetMetadataTree(Tree);
    }
    // Objects in two databases and three schemas; the procedure's name is Unicode.
    void TwoDatabases()
    {
        TvqMetadataContainer *C = Builder->MetadataContainer();
        // Drops what the container already held, so that a dump shows exactly the four objects
        // below. It also lets a test call this again to start from the same state.
        C->Clear();
        AddObject<TvqMetadataTable>(C, QStringLiteral("db1.sales.orders"));
        AddObject<TvqMetadataView>(C, QStringLiteral("db1.sales.open_orders"));
        AddObject<TvqMetadataTable>(C, QStringLiteral("db1.hr.staff"));
        AddObject<TvqMetadataProcedure>(C, QStringLiteral("db2.dbo.prüfe"));
    }
    TvqTreeViewMetadata *Tree;
};

// Runs each entry of the golden table against the same four objects, changing only the grouping
// and rebuilding the tree before each comparison.
TEST_F(MetadataTree, NodeTextsForEachGroupingType)
{
    TwoDatabases();
    const QList<DesignEntry> Entries = ReadDesignTable(QStringLiteral("metadatatree.txt"));
    ASSERT_FALSE(Entries.isEmpty());
    // The position in this list is cast to the enum below, so the names have to stand in the
    // enum's order: "ogtType" is at index 2 and so becomes the grouping with value 2.
    const QStringList Names{"ogtNone",
                            "ogtDatabase",
                            "ogtType",
                            "ogtDatabaseSchema",
                            "ogtDatabaseType",
                            "ogtTypeDatabase",
                            "ogtDatabaseSchemaType",
                            "ogtDatabaseTypeSchema",
                            "ogtTypeDatabaseSchema"};
    for (const DesignEntry &E : Entries) {
        const int Grouping = int(Names.indexOf(E.Value(QStringLiteral("grouping"))));
        // indexOf gives -1 for a name that is not in the list; stopping here keeps that from being
        // cast to a grouping.
        ASSERT_GE(Grouping, 0) << "entry at line " << E.Line;
        Builder->TreeOptionsMetadata()->SetGroupingType(TvqQBObjectsGroupingType(Grouping));
        Tree->Refresh(true);
        EXPECT_EQ(Dump(Tree).toStdString(), E.Value(QStringLiteral("tree")).toStdString())
            << "entry at line " << E.Line;
    }
}

TEST_F(MetadataTree, SingleDatabaseAndCurrentDatabase)
{
    TvqMetadataContainer *C = Builder->MetadataContainer();
    C->Clear();
    AddObject<TvqMetadataTable>(C, QStringLiteral("db1.sales.orders"));
    AddObject<TvqMetadataTable>(C, QStringLiteral("db1.hr.staff"));
    Tree->Refresh(true);
    // One database: its node is left out and the schemas stand at the top.
    EXPECT_EQ(Dump(Tree), QStringLiteral("hr\n  staff\nsales\n  orders"));
    Builder->TreeOptionsMetadata()->SetHideSingleDatabaseNode(false);
    Tree->Refresh(true);
    EXPECT_EQ(Dump(Tree), QStringLiteral("db1\n  hr\n    staff\n  sales\n    orders"));
    // No Refresh follows this: the added object and the new grouping both have to reach the tree
    // by themselves.
    AddObject<TvqMetadataTable>(C, QStringLiteral("lone"));
    Builder->TreeOptionsMetadata()->SetGroupingType(ogtDatabase);
    // "lone" has no database part and so goes under the node for the current database. Since
    // schemas have no level of their own in this grouping, they move into the captions, as in
    // "hr.staff".
    EXPECT_EQ(Dump(Tree), QStringLiteral("(current database)\n  lone\ndb1\n  hr.staff\n  sales.orders"));
}

TEST_F(MetadataTree, ExpandLevelAndLoadingNode)
{
    TwoDatabases();
    // Level 0 leaves all nodes closed, and -1 further down opens each node that has children.
    Builder->TreeOptionsMetadata()->SetDefaultExpandLevel(0);
    Tree->Refresh(true);
    for (QTreeWidgetItem *Node : Tree->GetAllNodes())
        EXPECT_FALSE(Node->isExpanded()) << Node->text(0).toStdString();
    // Set without a Refresh, so the nodes already in the tree have to open in place.
    Builder->TreeOptionsMetadata()->SetDefaultExpandLevel(-1);
    for (QTreeWidgetItem *Node : Tree->GetAllNodes())
        EXPECT_TRUE(Node->isExpanded() || Node->childCount() == 0) << Node->text(0).toStdString();
    // Emptied first, so that the dump shows the placeholder alone and the count after hiding it is
    // 0.
    Tree->clear();
    Tree->ShowLoadingNode();
    EXPECT_EQ(Dump(Tree), QStringLiteral("Loading..."));
    // Neither the placeholder nor a grouping node adds anything.
    EXPECT_EQ(Tree->AddObjectAtOrigin(Tree->LoadingNode()), nullptr);
    Tree->HideLoadingNode();
    EXPECT_EQ(Tree->topLevelItemCount(), 0);
}

// Checks the tree's step-by-step updating against a full rebuild: after each step the tree as it
// stands is dumped, then rebuilt and dumped again, and both have to agree in order, captions and
// open groups.
TEST_F(MetadataTree, ObjectsFiledInStepsStandWhereARebuildPutsThem)
{
    // Each step is filed in one bracket: a name that sorts before its group's first object, a new
    // database, schema and kind, namesakes that replace an object by one of another kind (the last
    // views become tables, so their group goes) or twice in one step.
    const QList<QList<std::pair<char, QString>>> Steps = {
        {{'t', "db1.sales.aaa"}, {'v', "db1.hr.people"}},
        {{'t', "db3.zz.first"}, {'p', "db1.sales.calc"}, {'t', "db0.a.a"}},
        {{'v', "db1.sales.orders"}},
        {{'t', "db1.sales.open_orders"}, {'t', "db1.hr.people"}, {'t', "db1.sales.orders"}},
        {{'t', "db1.hr.staff"}, {'t', "db1.hr.staff"}, {'t', "db1.hr.Aardvark"}},
        {{'p', "db0.a.a"}, {'t', "db3.zz.first"}},
    };
    // Four sortings times nine groupings make 36 runs of the six steps, so 216 comparisons. The
    // failure message names the sorting, grouping and step.
    for (int Sorting : {ostName, ostTypeName, ostSchemaTypeName, ostNone})
        for (int Grouping = ogtNone; Grouping <= ogtTypeDatabaseSchema; ++Grouping) {
            // The steps build on each other, so each combination has to start from the same four
            // objects again.
            TwoDatabases();
            TvqMetadataContainer *C = Builder->MetadataContainer();
            // Never replaced: its node stays the same node while the tree follows the steps.
            TvqMetadataTable *Kept = AddObject<TvqMetadataTable>(C, QStringLiteral("db1.sales.kept"));
            Builder->TreeOptionsMetadata()->SetSortingType(TvqQBObjectsSortingType(Sorting));
            Builder->TreeOptionsMetadata()->SetGroupingType(TvqQBObjectsGroupingType(Grouping));
            // Spreads three expand levels over the groupings: values 0, 1 and 2 give -1 (all
            // open), 0 (all closed) and 1, and then the cycle repeats. Newly made groups are
            // thereby checked with different open states.
            Builder->TreeOptionsMetadata()->SetDefaultExpandLevel(Grouping % 3 - 1);
            Tree->Refresh(true);
            for (int Step = 0; Step < Steps.size(); ++Step) {
                // Looked up anew for each step, because the Refresh at the end of the previous
                // step may have replaced the nodes.
                QTreeWidgetItem *KeptNode = NodeOf(Tree, Kept);
                FileObjects(C, Steps[Step]);
                // Has to be taken before the Refresh below, which would otherwise hide any
                // difference left by the updating.
                const QString Filed = DumpWithState(Tree);
                // The same pointer means that the step moved or kept the node and did not delete
                // and recreate it.
                EXPECT_EQ(NodeOf(Tree, Kept), KeptNode);
                Tree->Refresh(true);
                EXPECT_EQ(Filed.toStdString(), DumpWithState(Tree).toStdString())
                    << "sorting " << Sorting << ", grouping " << Grouping << ", step " << Step;
            }
        }
}

// Follows the database level as objects arrive without any Refresh after the first: a second
// schema of db1 adds no database node, while the first object of db2 puts both databases above
// their schemas.
TEST_F(MetadataTree, AnObjectOfAnotherDatabaseBringsTheDatabaseNodes)
{
    TvqMetadataContainer *C = Builder->MetadataContainer();
    C->Clear();
    AddObject<TvqMetadataTable>(C, QStringLiteral("db1.sales.orders"));
    Tree->Refresh(true);
    EXPECT_EQ(Dump(Tree), QStringLiteral("sales\n  orders"));
    FileObjects(C, {{'t', QStringLiteral("db1.hr.staff")}});
    EXPECT_EQ(Dump(Tree), QStringLiteral("hr\n  staff\nsales\n  orders"));
    FileObjects(C, {{'t', QStringLiteral("db2.dbo.log")}});
    EXPECT_EQ(Dump(Tree), QStringLiteral("db1\n  hr\n    staff\n  sales\n    orders\ndb2\n  dbo\n    log"));
    // The second database's only object replaced by one of the first: one database again.
    FileObjects(C, {{'t', QStringLiteral("db1.sales.zeta")}, {'t', QStringLiteral("db2.dbo.log")}});
    // db2.dbo.log is filed again under its own name, so db2 still has its one object and both
    // database nodes stay; "zeta" joins db1's "sales" after "orders".
    EXPECT_EQ(Dump(Tree),
              QStringLiteral("db1\n  hr\n    staff\n  sales\n    orders\n    zeta\ndb2\n  dbo\n    log"));
}

TEST_F(MetadataTree, TheChosenNodeAndClosedGroupsStayWhileObjectsArrive)
{
    TwoDatabases();
    // All groups start open, so a closed "hr" at the end can only come from the key press below.
    Builder->TreeOptionsMetadata()->SetDefaultExpandLevel(-1);
    Tree->Refresh(true);
    // The clicks are aimed at item rectangles, so the tree needs a size with room for the rows and
    // a finished layout.
    Tree->resize(300, 400);
    Flush();
    // The user closes "hr" and picks "orders", with the mouse and the keyboard.
    QTreeWidgetItem *Hr = FindNode(Tree, QStringLiteral("hr"));
    ASSERT_TRUE(Hr && Hr->isExpanded());
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Hr).center());
    // The click has made "hr" the current item; in a QTreeView the Left key then closes an open
    // current item.
    QTest::keyClick(Tree, Qt::Key_Left);
    ASSERT_FALSE(Hr->isExpanded());
    QTreeWidgetItem *Orders = FindNode(Tree, QStringLiteral("orders"));
    // The rectangle is asked for only now, since closing "hr" may have moved the rows below it.
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Orders).center());
    ASSERT_EQ(Tree->currentItem(), Orders);
    // A load files objects around them, one before "orders" in its own group.
    TvqMetadataContainer *C = Builder->MetadataContainer();
    // "people" goes into the closed group, and "invoices" sorts before "orders", so the chosen row
    // shifts down by one.
    FileObjects(C, {{'t', QStringLiteral("db1.hr.people")}, {'t', QStringLiteral("db1.sales.invoices")}});
    // Brings a new schema in db1 and a whole new database, so groups are inserted as well as
    // leaves.
    FileObjects(C, {{'t', QStringLiteral("db1.aa.first")}, {'v', QStringLiteral("db3.x.y")}});
    Flush();
    ASSERT_TRUE(Tree->currentItem());
    // Compared by caption and not by pointer: what counts is that the choice is still "orders",
    // even if its node was made anew.
    EXPECT_EQ(Tree->currentItem()->text(0), QStringLiteral("orders"));
    EXPECT_TRUE(Tree->currentItem()->isSelected());
    EXPECT_FALSE(FindNode(Tree, QStringLiteral("hr"))->isExpanded());
    // "aa" is new and opens by the default expand level, while "hr" above keeps the state the user
    // gave it.
    EXPECT_TRUE(FindNode(Tree, QStringLiteral("aa"))->isExpanded());
}

// The query starts with customers alone; adding orders from its node has to find the relation
// between the two and turn it into a join, with a line in the design area, as well as put the box
// at the given position.
TEST_F(MetadataTree, AddingFromTheTreeMakesTheRelationLinks)
{
    SetSQL(QStringLiteral("SELECT c.cid FROM customers c"));
    Tree->Refresh(true);
    QTreeWidgetItem *Orders = FindNode(Tree, QStringLiteral("orders"));
    ASSERT_TRUE(Orders);
    TvqDatasource *Added = Tree->AddObjectFromNode(Orders, QPoint(300, 40));
    Flush();
    ASSERT_TRUE(Added);
    EXPECT_EQ(Added->Left(), 300);
    // The new source gets no alias, so the condition names it "orders", while customers keeps its
    // alias "c".
    EXPECT_EQ(Sql(), "Select c.cid From customers c Inner Join orders On orders.cid = c.cid");
    EXPECT_EQ(Area()->Lines().size(), 1);
}

// Puts a query-structure tree beside the fixture's builder and registers it with the design host,
// so that choices made in the builder and in the tree can reach each other. It is shown, as tests
// click on it.
class StructureTree : public DesignFixture
{
protected:
    StructureTree()
    {
        Tree = new TvqTreeViewQueryStructure(Host.get(), Window.get());
        Host->SetStructureTree(Tree);
        Tree->show();
    }
    TvqTreeViewQueryStructure *Tree;
};

TEST_F(StructureTree, NodesFollowTheQuery)
{
    SetSQL(QStringLiteral(
        "SELECT c.cid, c.city AS town, o.oid FROM customers c INNER JOIN orders o ON o.cid = c.cid "
        "UNION SELECT iid, NULL, oid FROM items"));
    Tree->Rebuild();
    // A field with an alias shows the alias and then its expression, "town c.city", and one
    // without shows the expression alone. Sources do the same: "c customers", but plain "items".
    // Columns written without a table get it in the caption, so iid reads "items.iid".
    EXPECT_EQ(
        Dump(Tree).toStdString(),
        "Main\n"
        "  UNIONS\n"
        "    Select c.cid, c.city As town, o.oid From customers c Inner Join orders o On o.cid = c.cid\n"
        "      FIELDS\n"
        "        c.cid\n"
        "        town c.city\n"
        "        o.oid\n"
        "      FROM\n"
        "        c customers\n"
        "        o orders\n"
        "    Select items.iid, Null, items.oid From items\n"
        "      FIELDS\n"
        "        items.iid\n"
        "        Null\n"
        "        items.oid\n"
        "      FROM\n"
        "        items");
    // Selecting the second SELECT's FROM source shows that SELECT.
    Tree->setCurrentItem(FindNode(Tree, QStringLiteral("items")));
    // Setting the current item is enough to switch the SELECT; no events are flushed in between.
    EXPECT_EQ(Builder->RootQuery()->ActiveUnionSubQuery(), Builder->RootQuery()->UnionSubQueries().value(1));
    // A rebuild keeps the selected and collapsed nodes.
    QTreeWidgetItem *Fields = Tree->GetFirstNode()->child(0)->child(0)->child(0);
    Fields->setExpanded(false);
    Tree->Rebuild();
    // The path is walked again from the top, because the rebuild may have deleted the node that
    // Fields points to.
    EXPECT_FALSE(Tree->GetFirstNode()->child(0)->child(0)->child(0)->isExpanded());
    EXPECT_EQ(Tree->currentItem()->text(0), QStringLiteral("items"));
}

// The structure tree on a dialect with CTEs.
class StructureTreeWithCTEs : public StructureTree
{
protected:
    // The dialect replaces the fixture's own provider only after the base class has been set up.
    // The builder gets a plain pointer, so Dialect has to live as long as it is in use.
    StructureTreeWithCTEs() : Dialect(CreateSyntaxProviderByName(QStringLiteral("sql2003")))
    {
        Builder->SetSyntaxProvider(Dialect.get());
    }
    // Dialect is destroyed right after this body, before the base class; giving the builder the
    // fixture's provider back first keeps it from holding a pointer to a deleted one.
    ~StructureTreeWithCTEs() override { Builder->SetSyntaxProvider(Provider.get()); }
    std::unique_ptr<TvqBaseSyntaxProvider> Dialect;
};

// The tree follows the part the user brings up: a union member's button selects that SELECT's node, a
// tab selects its query's node, also when the query is a union.
TEST_F(StructureTreeWithCTEs, TheSelectedNodeFollowsTheUnionMemberAndTabShown)
{
    SetSQL(QStringLiteral("WITH c AS (SELECT cid FROM customers) "
                          "SELECT c.cid FROM c UNION SELECT x.oid FROM (SELECT oid FROM orders) x"));
    Tree->Rebuild();
    TvqSubQuery *Main = Builder->RootQuery();
    ASSERT_EQ(Main->UnionSubQueries().size(), 2);
    const auto ClickUnionButton = [&](int N) {
        TvqUnionNavBar *Bar = static_cast<TvqQueryTabSheet *>(Main->GetTabSheet())->GetUnionNavBar();
        // N counts down on visible union buttons only, because the earlier conditions stop the
        // evaluation at operators and brackets. With N = 1 the first button lowers it to 0 without
        // a click, and the second is clicked.
        for (QWidget *W : Bar->DisplayList())
            if (qobject_cast<TvqUnionButton *>(W) && W->isVisibleTo(Bar) && N-- == 0) {
                QTest::mouseClick(W, Qt::LeftButton);
                Flush();
                return;
            }
        // Reached only when nothing was clicked. It records a failure but lets the test go on, as
        // a fatal assertion would leave only the lambda.
        ADD_FAILURE() << "no union button";
    };
    const auto ClickTab = [&](const QString &Caption) {
        QTabBar *Tabs = Host->PageControl()->tabBar();
        for (int I = 0; I < Tabs->count(); ++I)
            if (Tabs->tabText(I) == Caption) {
                // A real mouse click in the middle of the tab, so the switch takes the same way as
                // a user's and is not set through the page control.
                QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(I).center());
                Flush();
                return;
            }
        ADD_FAILURE() << "no tab " << Caption.toStdString();
    };
    const auto Selected = [&]() -> std::string {
        QTreeWidgetItem *Node = Tree->currentItem();
        return Node ? Node->text(0).toStdString() : "(none)";
    };
    // Compares the union member behind the node and not its caption, which is the whole text of
    // the SELECT.
    const auto Owner = [&] { return TvqTreeViewQueryStructure::NodeOwner(Tree->currentItem()); };

    // The second member goes first, so that each of the two clicks changes the SELECT shown.
    ClickUnionButton(1);
    EXPECT_EQ(Owner(), Main->UnionSubQueries()[1]) << Selected();
    ClickUnionButton(0);
    EXPECT_EQ(Owner(), Main->UnionSubQueries()[0]) << Selected();
    ClickTab(QStringLiteral("CTE: c"));
    EXPECT_EQ(Selected(), "CTE: c");
    ClickTab(QStringLiteral("x"));
    EXPECT_EQ(Selected(), "x");
    // "Main" is a union, yet its tab has to select the query's own node and not that of one of its
    // SELECTs.
    ClickTab(QStringLiteral("Main"));
    EXPECT_EQ(Selected(), "Main");
    // The tree built again keeps the node the builder chose.
    Tree->Rebuild();
    EXPECT_EQ(Selected(), "Main");
    // A node the user picks stays picked while the tree brings its part up.
    QTreeWidgetItem *Orders = FindNode(Tree, QStringLiteral("orders"));
    ASSERT_TRUE(Orders);
    Tree->resize(300, 500);
    // The node lies inside the derived table x; it has to be unfolded and scrolled into view, or
    // its rectangle would give the click no row to hit.
    Tree->expandAll();
    Tree->scrollToItem(Orders);
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Orders).center());
    Flush();
    EXPECT_EQ(Builder->ActiveSubQuery()->GetTabCaption(), QStringLiteral("x"));
    // Bringing up x makes the builder select a node too; that must not take the selection away
    // from the node the user clicked. The node is looked up again in case the tree was rebuilt
    // meanwhile.
    EXPECT_EQ(Tree->currentItem(), FindNode(Tree, QStringLiteral("orders"))) << Selected();
}

} // namespace
