// Nodes bound to metadata: alternate names, objects that leave the container, loaded fields, statistics.
#include "nodes_fixture.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqSQLStatistics.h"

namespace {

// Lets a test plug in a container after the context has been constructed. That order is needed
// because the container's constructor takes the context's address.
class MetadataContext : public TestContext
{
public:
    TvqMetadataContainer *Container = nullptr;
    TvqMetadataContainer *MetadataContainer() const override { return Container; }
    bool HasMetadataContainer() const override { return Container != nullptr; }
};

class MetadataNodesTest : public NodesTest
{
protected:
    MetadataContext MCtx;
    // Must stay below MCtx: it is built with the context's address, and members are destroyed in
    // reverse order, so the container goes before the context it uses.
    TvqMetadataContainer Container{nullptr, &MCtx};
    // Doesn't own the table; the container does, and the pointer is valid only while the table
    // stays in it.
    TvqMetadataTable *Emp = nullptr;

    void SetUp() override
    {
        C = &MCtx;
        MCtx.Container = &Container;
        auto Table = std::make_unique<TvqMetadataTable>(&Container, &MCtx);
        auto Name = TastTokenIdentifier::CreateWithName(&MCtx, "emp", false);
        Table->SetName(Name.get());
        for (const char *Field : {"id", "name"}) {
            TSQLQualifiedName FieldName(&MCtx);
            FieldName.AppendName(Field, false);
            Table->Fields()->AddFieldByName(&FieldName, ftInteger, 0, true, false, {}, {}, {});
        }
        // Taken before the move, after which the local pointer is empty.
        Emp = Table.get();
        Container.AddObject(std::move(Table));
    }

    std::unique_ptr<TSQLFromObject> EmpSource(const QString &Alias = {})
    {
        auto Source = Table("emp", Alias);
        Source->SetMetadataObject(Emp);
        // Binds the object name to its own source, so that the name can be written through the
        // source's metadata object.
        Source->ObjectName->SetSource(Source.get());
        return Source;
    }
};

TEST_F(MetadataNodesTest, AlternateNamesReplaceObjectNamesWhenAskedFor)
{
    Emp->SetAltName("Employees");
    auto Source = EmpSource();
    auto Column = Col("id");
    Column->Column->SetSource(Source.get());
    // Fast writes alternate names without being told to, and the column follows because its prefix
    // comes from the source.
    EXPECT_EQ(Fast(Source.get()), "Employees");
    EXPECT_EQ(Fast(Column.get()), "Employees.id");

    TSQLBuilderFast Plain;
    // The choice belongs to the builder, so the same nodes give "emp" again without any change to
    // the tree.
    Plain.SetUseAltNames(false);
    EXPECT_EQ(Source->GetSQL(&Plain), "emp");
    EXPECT_EQ(Column->GetSQL(&Plain), "emp.id");
}

TEST_F(MetadataNodesTest, AnObjectRemovedFromTheContainerIsWrittenFromItsOwnName)
{
    Emp->SetAltName("Employees");
    auto Source = EmpSource();
    EXPECT_EQ(Source->GetMetadataObject(), Emp);
    Container.Clear();
    // The container has dropped the table, so the fixture's pointer must not be used any more.
    Emp = nullptr;
    EXPECT_EQ(Source->GetMetadataObject(), nullptr);
    // The alternate name was held by the removed object; what remains is the name stored in the
    // source itself.
    EXPECT_EQ(Fast(Source.get()), "emp");
}

TEST_F(MetadataNodesTest, LoadFieldsCopiesTheObjectsFieldsWithStatistics)
{
    auto Source = EmpSource("e");
    Source->LoadFields(nullptr);
    ASSERT_EQ(Source->Fields()->GetCount(), 2);
    TvqMetadataField *Id = Source->Fields()->GetField(0);
    ASSERT_NE(Id->ObjectStats(), nullptr);
    ASSERT_EQ(Id->ColumnStats()->GetCount(), 1);
    // The source's field is a copy, but its statistics must point back to the field and object in
    // the container.
    EXPECT_EQ(Id->ColumnStats()->GetItem(0)->MetadataField(), Emp->Fields()->GetField(0));
    EXPECT_EQ(Id->ObjectStats()->GetItem(0)->MetadataObject(), Emp);
}

TEST_F(MetadataNodesTest, ColumnStatisticsFollowTheBinding)
{
    auto B = Block({}, "");
    B->From.reset(std::make_unique<TSQLFromClause>(C));
    B->From->Add(EmpSource("e"));
    TSQLFromSource *Source = B->From->GetItem(0);
    Source->LoadFields(nullptr);
    // "id" exists in the table and "missing" doesn't, which covers a column with and without a
    // metadata field.
    for (const char *Name : {"id", "missing"}) {
        auto Item = std::make_unique<TSQLSelectItemExpression>(C);
        Item->Expression.reset(Col(Name));
        static_cast<TSQLExpressionColumn *>(Item->Expression.get())->Column->SetSource(Source);
        B->SelectItems->Add(std::move(Item));
    }
    // Just one result field is added for the two select items, so only the first item has a field
    // to hand its statistics to.
    B->ResultFields()->AddField();
    // Clears earlier results so that the counts below come from CalcStats alone.
    B->ResetStatsDeep();
    B->CalcStats();

    TvqStatsObjects *Objects = B->StatsObjects();
    // Both columns refer to one source, so the object is counted once, with its alias "e".
    ASSERT_EQ(Objects->GetCount(), 1);
    EXPECT_EQ(Objects->GetItem(0)->MetadataObject(), Emp);
    ASSERT_EQ(Objects->GetItem(0)->Aliases()->GetCount(), 1);
    EXPECT_EQ(Objects->GetItem(0)->Aliases()->GetItem(0)->Text(), "e");
    TvqStatsColumns *Columns = B->StatsColumns();
    ASSERT_EQ(Columns->GetCount(), 2);
    EXPECT_EQ(Columns->GetItem(0)->MetadataField(), Emp->Fields()->GetField(0));
    // A column unknown to the metadata is still recorded, with its name but without a field.
    EXPECT_EQ(Columns->GetItem(1)->MetadataField(), nullptr);
    EXPECT_EQ(Fast(Columns->GetItem(1)->ColumnName()), "missing");
    // The first result field received the statistics of the item that produced it.
    ASSERT_NE(B->ResultFields()->GetField(0)->ColumnStats(), nullptr);
    EXPECT_EQ(B->ResultFields()->GetField(0)->ColumnStats()->GetCount(), 1);
}

TEST_F(MetadataNodesTest, NodesFreeTheMetadataCopiesTheyHoldWithTheCopiesOwnNodes)
{
    // Each holder keeps its copy behind a pointer whose deleter is defined apart from the node classes;
    // the copies' names are nodes of the context, so a copy left behind shows in the count.
    const int Before = MCtx.LiveNodeCount();
    {
        // The holders live in an inner scope so that their destructors have run before the final
        // count.
        auto Column = std::make_unique<TSQLObjectColumn>(C);
        Column->SetMetadataField(Emp->Fields()->GetField(0));
        auto Source = EmpSource("e");
        Source->LoadFields(nullptr);
        auto B = Block({}, "");
        B->ResultFields()->AddField();
        auto Cte = std::make_unique<TSQLWithClauseItem>(C);
        Cte->ResultFields()->AddField();
        ASSERT_NE(Column->MetadataField(), nullptr);
        ASSERT_EQ(Source->Fields()->GetCount(), 2);
        // Shows that the holders did create nodes; otherwise the return to the starting count
        // would prove nothing.
        EXPECT_GT(MCtx.LiveNodeCount(), Before + 4);
    }
    EXPECT_EQ(MCtx.LiveNodeCount(), Before);
}

} // namespace
