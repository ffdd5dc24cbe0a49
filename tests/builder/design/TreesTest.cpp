// The metadata tree's grouping and captions, adding from it, and the query-structure tree.
#include "DesignFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/vqQBTrees.h"
#include "builder/vqQBWorkArea.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

namespace {

// Every node, indented two spaces a level.
QString Dump(QTreeWidget *Tree)
{
    QStringList Lines;
    std::function<void(QTreeWidgetItem *, int)> Walk = [&](QTreeWidgetItem *Node, int Depth) {
        Lines << QString(Depth * 2, u' ') + Node->text(0);
        for (int I = 0; I < Node->childCount(); ++I)
            Walk(Node->child(I), Depth + 1);
    };
    for (int I = 0; I < Tree->topLevelItemCount(); ++I)
        Walk(Tree->topLevelItem(I), 0);
    return Lines.join(u'\n');
}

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
        C->Clear();
        AddObject<TvqMetadataTable>(C, QStringLiteral("db1.sales.orders"));
        AddObject<TvqMetadataView>(C, QStringLiteral("db1.sales.open_orders"));
        AddObject<TvqMetadataTable>(C, QStringLiteral("db1.hr.staff"));
        AddObject<TvqMetadataProcedure>(C, QStringLiteral("db2.dbo.prüfe"));
    }
    TvqTreeViewMetadata *Tree;
};

TEST_F(MetadataTree, NodeTextsForEachGroupingType)
{
    TwoDatabases();
    const QList<DesignEntry> Entries = ReadDesignTable(QStringLiteral("metadatatree.txt"));
    ASSERT_FALSE(Entries.isEmpty());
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
    AddObject<TvqMetadataTable>(C, QStringLiteral("lone"));
    Builder->TreeOptionsMetadata()->SetGroupingType(ogtDatabase);
    EXPECT_EQ(Dump(Tree), QStringLiteral("(current database)\n  lone\ndb1\n  hr.staff\n  sales.orders"));
}

TEST_F(MetadataTree, ExpandLevelAndLoadingNode)
{
    TwoDatabases();
    Builder->TreeOptionsMetadata()->SetDefaultExpandLevel(0);
    Tree->Refresh(true);
    for (QTreeWidgetItem *Node : Tree->GetAllNodes())
        EXPECT_FALSE(Node->isExpanded()) << Node->text(0).toStdString();
    Builder->TreeOptionsMetadata()->SetDefaultExpandLevel(-1);
    for (QTreeWidgetItem *Node : Tree->GetAllNodes())
        EXPECT_TRUE(Node->isExpanded() || Node->childCount() == 0) << Node->text(0).toStdString();
    Tree->clear();
    Tree->ShowLoadingNode();
    EXPECT_EQ(Dump(Tree), QStringLiteral("Loading..."));
    // Neither the placeholder nor a grouping node adds anything.
    EXPECT_EQ(Tree->AddObjectAtOrigin(Tree->LoadingNode()), nullptr);
    Tree->HideLoadingNode();
    EXPECT_EQ(Tree->topLevelItemCount(), 0);
}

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
    EXPECT_EQ(Sql(), "Select c.cid From customers c Inner Join orders On orders.cid = c.cid");
    EXPECT_EQ(Area()->Lines().size(), 1);
}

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
    EXPECT_EQ(Builder->RootQuery()->ActiveUnionSubQuery(), Builder->RootQuery()->UnionSubQueries().value(1));
    // A rebuild keeps the selected and collapsed nodes.
    QTreeWidgetItem *Fields = Tree->GetFirstNode()->child(0)->child(0)->child(0);
    Fields->setExpanded(false);
    Tree->Rebuild();
    EXPECT_FALSE(Tree->GetFirstNode()->child(0)->child(0)->child(0)->isExpanded());
    EXPECT_EQ(Tree->currentItem()->text(0), QStringLiteral("items"));
}

} // namespace
