// Links made for a box just added: from foreign-key relations and from fields of the same name.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

namespace {

// Holds three small tables whose metadata is built by hand, so each expected link can be counted
// from the constructor. The tests fill the active block with boxes, ask for links, then check both
// the number of links and the join condition they print.
class LinksFromMetadata : public ModelFixture
{
protected:
    LinksFromMetadata()
    {
        TvqMetadataContainer *C = Builder->MetadataContainer();
        TastContextBase *Context = Builder->Context();
        auto *Customers = AddObject<TvqMetadataTable>(C, QStringLiteral("customers"));
        // This is the only field flagged as primary key, and the relation from customers below
        // depends on it because it names no key fields.
        Customers->Fields()
            ->AddFieldByName(MakeName(Context, QStringLiteral("cid")).get(), ftInteger, 0, true, false,
                             QString(), QString(), QString())
            ->SetPrimaryKey(true);
        Customers->Fields()->AddFieldByName(MakeName(Context, QStringLiteral("region")).get(), ftInteger, 0,
                                            true, false, QString(), QString(), QString());
        auto *Orders = AddObject<TvqMetadataTable>(C, QStringLiteral("orders"));
        // The names overlap on purpose: orders shares cid and region with customers, and region
        // and shop with shops, while oid matches nothing.
        for (const char *Name : {"oid", "cid", "region", "shop"})
            Orders->Fields()->AddFieldByName(MakeName(Context, QString::fromUtf8(Name)).get(), ftInteger, 0,
                                             true, false, QString(), QString(), QString());
        auto *Shops = AddObject<TvqMetadataTable>(C, QStringLiteral("shops"));
        for (const char *Name : {"shop", "region"})
            Shops->Fields()->AddFieldByName(MakeName(Context, QString::fromUtf8(Name)).get(), ftInteger, 0,
                                            true, false, QString(), QString(), QString());
        // orders(cid, region) refer to customers(cid, region): two key columns, two links.
        TvqMetadataRelation *Two = Orders->Relations()->AddRelation();
        Two->SetIsForeignKey(true);
        // Key and child fields pair up by position, so both lists must be filled in the same
        // order: cid with cid, then region with region.
        Two->KeyFields()->Add(MakeName(Context, QStringLiteral("cid")).get());
        Two->KeyFields()->Add(MakeName(Context, QStringLiteral("region")).get());
        Two->SetChildName(MakeIdent(Context, QStringLiteral("customers")).get());
        Two->ChildFields()->Add(MakeName(Context, QStringLiteral("cid")).get());
        Two->ChildFields()->Add(MakeName(Context, QStringLiteral("region")).get());
        // customers to orders without key names: the primary key stands in.
        TvqMetadataRelation *NoKeys = Customers->Relations()->AddRelation();
        NoKeys->SetChildName(MakeIdent(Context, QStringLiteral("orders")).get());
        NoKeys->ChildFields()->Add(MakeName(Context, QStringLiteral("cid")).get());
    }
    // Counts the links of the active block only, collecting them afresh on each call, so it can be
    // read before and after a change.
    int LinkCount() const
    {
        QList<TvqLink *> List;
        Block()->DatasourceGroup()->CollectLinks(List);
        return static_cast<int>(List.size());
    }
};

// One call for the new box must use relations stored on either table: two links come from the one
// on orders and one from the one on customers, which makes three.
TEST_F(LinksFromMetadata, RelationsOfBothSides)
{
    Builder->SetSQL(QStringLiteral("SELECT 1"));
    TvqDatasource *Customers = Block()->AddObject(QStringLiteral("customers"));
    // The relations hang on the metadata object, so the test stops here if the name was not
    // resolved.
    ASSERT_TRUE(Customers->GetMetadataObject());
    TvqDatasource *Orders = Block()->AddObject(QStringLiteral("orders"));
    Block()->CreateLinksFromRelations(Orders);
    // The new box's two-column relation first, then the other box's relation by its primary key.
    EXPECT_EQ(LinkCount(), 3);
    // The table that owns the relation stands on the left of each condition. The cid pair
    // therefore appears twice, once in each direction, as one relation does not suppress the
    // other's link.
    EXPECT_EQ(Sql(), "Select 1 From customers Inner Join orders On orders.cid = customers.cid And "
                     "orders.region = customers.region And customers.cid = orders.cid");
    EXPECT_TRUE(Block()->FindLink(Customers, QStringLiteral("cid"), Orders, QStringLiteral("cid")));
    // Sharing a relation is not enough for a match: oid takes part in no key.
    EXPECT_FALSE(Block()->FindLink(Orders, QStringLiteral("oid"), Customers, QStringLiteral("cid")));
}

TEST_F(LinksFromMetadata, EqualFieldNames)
{
    Builder->SetSQL(QStringLiteral("SELECT 1"));
    Block()->AddObject(QStringLiteral("orders"));
    TvqDatasource *Shops = Block()->AddObject(QStringLiteral("shops"));
    // Both shop and region occur in the two tables, hence 2. The conditions below follow the field
    // order of orders, region before shop, although shops lists shop first.
    EXPECT_EQ(Block()->CreateLinksByFieldNames(Shops), 2);
    EXPECT_EQ(Sql(), "Select 1 From orders Inner Join shops On orders.region = shops.region And "
                     "orders.shop = shops.shop");
    // Already linked: nothing twice.
    EXPECT_EQ(Block()->CreateLinksByFieldNames(Shops), 0);
    // A second box of the same table gets no links by names.
    TvqDatasource *Again = Block()->AddObject(QStringLiteral("shops"));
    // The new box shares two names with orders and two with the first shops box. Only the orders
    // pairs count, giving 2 here and 2 + 2 = 4 in the block.
    EXPECT_EQ(Block()->CreateLinksByFieldNames(Again), 2);
    EXPECT_EQ(LinkCount(), 4);
}

TEST_F(LinksFromMetadata, RemovingABoxTakesItsLinksOnly)
{
    Builder->SetSQL(QStringLiteral("SELECT 1"));
    Block()->AddObject(QStringLiteral("customers"));
    TvqDatasource *Orders = Block()->AddObject(QStringLiteral("orders"));
    Block()->CreateLinksFromRelations(Orders);
    // Taken before shops is added, this text is what the query must return to after the removal.
    const std::string Kept = Sql();
    TvqDatasource *Shops = Block()->AddObject(QStringLiteral("shops"));
    Block()->CreateLinksByFieldNames(Shops);
    // Shops adds region and shop with orders, and region with customers: 3 + 3 = 6. The count has
    // to be read before the box is deleted.
    const int Before = LinkCount();
    Shops->Delete();
    EXPECT_EQ(LinkCount(), 3);
    EXPECT_EQ(Before, 6);
    EXPECT_EQ(Sql(), Kept);
}

} // namespace
