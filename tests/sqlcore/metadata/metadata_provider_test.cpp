// The model with a real dialect and an event-driven metadata provider: fields loaded on demand and for
// saving, refresh without duplicates, virtual objects and calculated fields.
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "metadata_fixture.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <gtest/gtest.h>

namespace {

// Runs the model against a real dialect and a provider whose answers come from handlers, so
// loading, refreshing and saving can be followed without a database. SetUp connects syntax,
// provider and container to one context; the container then asks the provider through that context
// for its objects and, later, for the fields of an object. The field handler counts its calls,
// which lets tests tell a real load from a skipped one. Tests that must not reach the provider
// switch the container offline first.
class MetadataWithProvider : public ::testing::Test
{
protected:
    TvqBaseSQLContext Context;
    TvqUniversalSyntaxProvider Syntax;
    TvqEventMetadataProvider Metadata;
    TvqMetadataContainer Container{nullptr, &Context};
    int FieldLoads = 0;

    void SetUp() override
    {
        Context.SetSyntaxProvider(&Syntax);
        Context.SetMetadataProvider(&Metadata);
        Context.SetMetadataContainer(&Container);
        Metadata.OnGetTables = [](TvqBaseMetadataProvider *, std::vector<QStringList> &Objects) {
            // Each entry lists the schema first and the name last, so this one becomes
            // "dbo.orders". The order of the entries is also the order in the container, which the
            // refresh test relies on.
            Objects.push_back({QStringLiteral("dbo"), QStringLiteral("orders")});
            Objects.push_back({QStringLiteral("dbo"), QStringLiteral("items")});
        };
        Metadata.OnLoadObjectMetadata = [this](TvqBaseMetadataProvider *, TastContextBase *,
                                               TvqMetadataObject *Object) {
            ++FieldLoads;
            Object->Fields()->AddFieldByNameStr(QStringLiteral("cid"));
            Object->Fields()->AddFieldByNameStr(QStringLiteral("qty"));
        };
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so the container and the provider go before the
        // context. Both are detached here so that the context is not left pointing at destroyed
        // objects.
        Context.SetMetadataContainer(nullptr);
        Context.SetMetadataProvider(nullptr);
    }

    TvqMetadataTable *Table(const QString &Dotted) { return AddObject(&Container, Dotted); }
};

// Being offline suppresses the call to the provider but not the notifications: both events fire
// once although nothing is fetched and the list stays unloaded. That unloaded state is what lets
// the next call, made online, fetch the two fields.
TEST_F(MetadataWithProvider, FieldsLoadOnDemandUnlessOffline)
{
    TvqMetadataTable *t = Table(QStringLiteral("t"));
    int loading = 0, loaded = 0;
    Container.OnObjectMetadataLoading = [&](TvqMetadataContainer *, TvqMetadataObject *) { ++loading; };
    Container.OnObjectMetadataLoaded = [&](TvqMetadataContainer *, TvqMetadataObject *) { ++loaded; };
    Container.SetWorkOffline(true);
    t->LoadFields(nullptr);
    EXPECT_FALSE(t->Fields()->Loaded());
    EXPECT_EQ(FieldLoads, 0);
    EXPECT_EQ(loading, 1);
    EXPECT_EQ(loaded, 1);
    Container.SetWorkOffline(false);
    t->LoadFields(nullptr);
    EXPECT_EQ(t->Fields()->Count(), 2);
    // The list is already loaded, so this call must not reach the provider. A second fetch would
    // raise the counter to 2.
    t->LoadFields(nullptr);
    EXPECT_EQ(FieldLoads, 1);
}

// Saving is not a pure read while the container is online: it first fetches the fields of objects
// that have none loaded. Offline, the same object is written without a fields element and the
// provider is not called.
TEST_F(MetadataWithProvider, SavingWhileConnectedLoadsMissingFields)
{
    Table(QStringLiteral("t"));
    Container.SetWorkOffline(true);
    EXPECT_FALSE(Container.SaveToXML().contains(QStringLiteral("<fields>")));
    EXPECT_EQ(FieldLoads, 0);
    Container.SetWorkOffline(false);
    const QString xml = Container.SaveToXML();
    EXPECT_TRUE(xml.contains(QStringLiteral("<fields><field><name><item name=\"cid\""))) << xml.toStdString();
    EXPECT_EQ(FieldLoads, 1);
}

// A refresh from the server replaces the objects it loads again instead of adding them twice.
TEST_F(MetadataWithProvider, LoadingTwiceDoesNotDuplicate)
{
    Container.LoadMetadata(nullptr, nullptr);
    ASSERT_EQ(Container.Count(), 2);
    TvqMetadataObject *orders = Container.FindObject(MakeName(&Context, QStringLiteral("dbo.orders")).get());
    ASSERT_NE(orders, nullptr);
    int changes = 0;
    // The handler is attached after the first load, so it counts the refresh alone. Two objects
    // are loaded again but one notification is expected, which means the changes are reported
    // together at the end.
    Container.SetOnChange([&](TObject *) { ++changes; });
    Container.LoadMetadata(nullptr, nullptr);
    EXPECT_EQ(Container.Count(), 2);
    EXPECT_EQ(changes, 1);
    // The object is looked up afresh because the refresh may have replaced the one found earlier;
    // the old pointer must not be used from here on. It also has to keep its place at index 0.
    TvqMetadataObject *again = Container.FindObject(MakeName(&Context, QStringLiteral("dbo.orders")).get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Container.IndexOf(again), 0);
}

TEST_F(MetadataWithProvider, VirtualObjectFieldsComeFromItsExpression)
{
    TvqMetadataTable *base = Table(QStringLiteral("base"));
    base->Fields()->AddFieldByNameStr(QStringLiteral("cid"))->SetExpression(QStringLiteral("qty * 2"));
    base->Fields()->AddFieldByNameStr(QStringLiteral("qty"));
    EXPECT_TRUE(base->Fields()->GetField(0)->IsVirtualCalculatedField());
    // With the provider out of reach, the two fields of the virtual object can only come from its
    // own select list.
    Container.SetWorkOffline(true);
    TvqMetadataTable *v = Table(QStringLiteral("v"));
    v->SetExpression(QStringLiteral("(select b.cid, b.qty from base b) q"));
    ASSERT_TRUE(v->IsVirtualObject());
    v->LoadFields(nullptr);
    ASSERT_EQ(v->Fields()->Count(), 2);
    // In the base table cid is calculated from "qty * 2", but seen through the select it is an
    // ordinary column. The expression must not be carried over into the fields of the virtual
    // object.
    for (int i = 0; i < v->Fields()->Count(); ++i)
        EXPECT_FALSE(v->Fields()->GetField(i)->IsVirtualCalculatedField());
    // A text that does not parse raises and keeps the previous expression.
    EXPECT_ANY_THROW(v->SetExpression(QStringLiteral("(select from")));
    EXPECT_EQ(v->Expression(), QStringLiteral("(select b.cid, b.qty from base b) q"));
}

TEST_F(MetadataWithProvider, ExpressionsRoundTripThroughXml)
{
    Container.SetWorkOffline(true);
    TvqMetadataTable *base = Table(QStringLiteral("base"));
    base->Fields()->AddFieldByNameStr(QStringLiteral("total"))->SetExpression(QStringLiteral("qty * price"));
    TvqMetadataTable *v = Table(QStringLiteral("v"));
    v->SetExpression(QStringLiteral("(select 1 as one) q"));
    const QString xml = Container.SaveToXML();
    TvqMetadataContainer copy(nullptr, &Context);
    // The copy goes offline before it is loaded and saved. Online, saving would fetch missing
    // fields from the provider, and the two texts would no longer be comparable.
    copy.SetWorkOffline(true);
    copy.LoadFromXML(xml);
    EXPECT_EQ(copy.SaveToXML(), xml);
    // Equal texts alone would not show that the expressions were parsed again. Items keep the
    // order in which they were added, so index 0 is the base table and index 1 the virtual object.
    EXPECT_TRUE(copy.GetItem(0)->Fields()->GetField(0)->IsVirtualCalculatedField());
    EXPECT_TRUE(copy.GetItem(1)->IsVirtualObject());
}

// An object expression that does not parse in the current dialect fails the load and keeps what was there.
TEST_F(MetadataWithProvider, UnparsableExpressionKeepsPreviousMetadata)
{
    Container.SetWorkOffline(true);
    Table(QStringLiteral("keep"));
    // The saved text serves as a snapshot of the whole container. Comparing it after the failed
    // load shows both that "keep" survived and that no half-read "v" remained.
    const QString before = Container.SaveToXML();
    EXPECT_ANY_THROW(
        Container.LoadFromXML(QStringLiteral("<metadata><table><name name=\"v\"/><expression>(select from"
                                             "</expression></table></metadata>")));
    EXPECT_EQ(Container.SaveToXML(), before);
}

// A loader that adds objects first and names them afterwards (as the XML reader does) still refreshes
// without duplicates.
class NamingLateProvider : public TvqEventMetadataProvider
{
public:
    void LoadMetadataObjects(TastContextBase *Context, dac::Connection *, TvqMetadataContainer *Container,
                             TvqMetadataFilter *, const TSQLQualifiedName *) override
    {
        // The name "p" comes twice, so duplicates arise within a single load as well as between
        // two loads. Six objects are added over both loads and two must remain.
        for (const QString &name : {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("p")}) {
            auto table = std::make_unique<TvqMetadataTable>(Container, Context);
            TvqMetadataTable *raw = table.get();
            // Ownership passes to the container before the object has a name, so a duplicate
            // cannot be recognised at this point. The raw pointer is taken beforehand because the
            // unique_ptr is empty after the move.
            Container->AddObject(std::move(table));
            SetObjectName(raw, QStringLiteral("dbo.") + name);
        }
    }
};

TEST_F(MetadataWithProvider, ObjectsNamedAfterAddingAreRefreshedInPlace)
{
    NamingLateProvider provider;
    Context.SetMetadataProvider(&provider);
    Container.LoadMetadata(nullptr, nullptr);
    Container.LoadMetadata(nullptr, nullptr);
    QStringList names;
    for (int i = 0; i < Container.Count(); ++i)
        names << NameText(Container.GetItem(i)->FullName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("dbo.p"), QStringLiteral("dbo.q")}));
    EXPECT_NE(Container.FindObject(MakeName(&Context, QStringLiteral("dbo.q")).get()), nullptr);
    // Late naming must not leave position lookups out of date: after the duplicates are removed,
    // each object still has to report the index at which it is stored.
    for (int i = 0; i < Container.Count(); ++i)
        EXPECT_EQ(Container.IndexOf(Container.GetItem(i)), i);
    // The local provider is destroyed when this body ends, before TearDown runs, so the context
    // must stop pointing at it here.
    Context.SetMetadataProvider(&Metadata);
}

// A load that fails leaves the container not loaded, so partial metadata is not taken as complete.
TEST_F(MetadataWithProvider, FailedLoadDoesNotMarkLoaded)
{
    Context.SetMetadataProvider(nullptr);
    EXPECT_FALSE(Container.Loaded());
    // A try block is used because the message is checked too, which EXPECT_THROW cannot do. If
    // nothing is thrown, FAIL ends the test at once.
    try {
        Container.LoadMetadataFromConnection(nullptr, nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Metadata provider is not specified"));
    }
    EXPECT_FALSE(Container.Loaded());
    Context.SetMetadataProvider(&Metadata);
    Metadata.OnGetViews = [](TvqBaseMetadataProvider *, std::vector<QStringList> &) {
        throw Exception(QStringLiteral("catalog query failed"));
    };
    EXPECT_THROW(Container.LoadMetadata(nullptr, nullptr), Exception);
    EXPECT_FALSE(Container.Loaded());
    // A load that ends by exception is not reported as aborted, so callers can tell the two apart.
    EXPECT_FALSE(Container.Aborted());
    // Clearing the handler removes the cause of the failure. The same container must then load
    // normally, so the failed attempt may leave no state that blocks a retry.
    Metadata.OnGetViews = nullptr;
    Container.LoadMetadata(nullptr, nullptr);
    EXPECT_TRUE(Container.Loaded());
}

} // namespace
