// Container lookups: candidate names, case rules, alternate names, the index, refresh without duplicates.
#include "metadata_fixture.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataObjectHash.h"

#include <gtest/gtest.h>

namespace {

// Context is declared before Container because the container is built with its address. Members
// are destroyed in reverse order, so the context is still alive while the container goes away.
class MetadataContainer : public ::testing::Test
{
protected:
    TestMetadataContext Context;
    TvqMetadataContainer Container{nullptr, &Context};

    template <class T = TvqMetadataTable> T *Add(const QString &Dotted)
    {
        return AddObject<T>(&Container, Dotted);
    }
    // The name made here is a temporary that lives until the end of the full expression, which is
    // long enough for the lookup to use it through a plain pointer.
    TvqMetadataObject *Find(const QString &Dotted)
    {
        return Container.FindObject(MakeName(&Context, Dotted).get());
    }
    // A miss is returned as "-", so tests can compare hits and misses alike as text, and a failure
    // shows the name that was found instead.
    QString FoundName(const QString &Dotted)
    {
        TvqMetadataObject *object = Find(Dotted);
        return object ? NameText(object->FullName()) : QStringLiteral("-");
    }
    // Schemas are appended to the container's list, not swapped in, so a second call would extend
    // it. Their order matters: it is the order in which the lookups try them.
    void SetDefaults(const QString &Database, const QStringList &Schemas)
    {
        Container.SetDefaultDatabaseName(MakeName(&Context, Database).get());
        for (const QString &schema : Schemas)
            Container.DefaultSchemas()->AddItem()->Assign(MakeIdent(&Context, schema).get());
    }
    // Lists the names a lookup would try, in order and as text, without needing any object in the
    // container.
    QStringList Candidates(const QString &Dotted)
    {
        QStringList result;
        for (const auto &name : Container.LookupCandidates(MakeName(&Context, Dotted).get()))
            result << NameText(name.get());
        return result;
    }
};

// The name as written comes first. A single part is then completed with the default database and
// each default schema in turn, while a schema-qualified name gets the database alone. A full name
// has nothing to complete, so its second candidate repeats the first. A name with a link gets
// schemas but no default database, and the empty database part in ".s.t" is filled with db1.
TEST_F(MetadataContainer, CandidateOrder)
{
    SetDefaults(QStringLiteral("db1"), {QStringLiteral("u1"), QStringLiteral("dbo")});
    struct Case
    {
        QString Name;
        QStringList Expected;
    } cases[] = {
        {QStringLiteral("t"), {QStringLiteral("t"), QStringLiteral("db1.u1.t"), QStringLiteral("db1.dbo.t")}},
        {QStringLiteral("s.t"), {QStringLiteral("s.t"), QStringLiteral("db1.s.t")}},
        {QStringLiteral("db2.s.t"), {QStringLiteral("db2.s.t"), QStringLiteral("db2.s.t")}},
        {QStringLiteral("t@lnk"),
         {QStringLiteral("t@lnk"), QStringLiteral("u1.t@lnk"), QStringLiteral("dbo.t@lnk")}},
        {QStringLiteral(".s.t"), {QStringLiteral(".s.t"), QStringLiteral("db1.s.t")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Candidates(c.Name), c.Expected) << c.Name.toStdString();
}

TEST_F(MetadataContainer, CandidatesWithoutSchemas)
{
    // With schemas switched off, the part before the object name is taken as the database. So
    // "a.t" is already complete and comes back twice, while "t" becomes "db1.t" with no schema
    // between.
    Context.Schemas = false;
    SetDefaults(QStringLiteral("db1"), {});
    EXPECT_EQ(Candidates(QStringLiteral("a.t")), (QStringList{QStringLiteral("a.t"), QStringLiteral("a.t")}));
    EXPECT_EQ(Candidates(QStringLiteral("t")), (QStringList{QStringLiteral("t"), QStringLiteral("db1.t")}));
    Add(QStringLiteral("a.t"));
    EXPECT_EQ(FoundName(QStringLiteral("a.t")), QStringLiteral("a.t"));
}

// The order of the candidates decides, not the order in which objects were added. "t" is tried as
// t, db1.u1.t and db1.dbo.t, so the third finds the only table at first; once db1.u1.t exists, the
// second candidate hits before it.
TEST_F(MetadataContainer, FirstCandidateFoundWins)
{
    SetDefaults(QStringLiteral("db1"), {QStringLiteral("u1"), QStringLiteral("dbo")});
    Add(QStringLiteral("db1.dbo.t"));
    EXPECT_EQ(FoundName(QStringLiteral("t")), QStringLiteral("db1.dbo.t"));
    Add(QStringLiteral("db1.u1.t"));
    EXPECT_EQ(FoundName(QStringLiteral("t")), QStringLiteral("db1.u1.t"));
    EXPECT_EQ(FoundName(QStringLiteral("dbo.t")), QStringLiteral("db1.dbo.t"));
    // A database that is written out is not replaced by the default one, so the table in db1 does
    // not answer for db2.
    EXPECT_EQ(FoundName(QStringLiteral("db2.dbo.t")), QStringLiteral("-"));
    EXPECT_EQ(Find(QString()), nullptr);
}

// The lookups by class skip objects of other classes, so FindTable returns null for the view v.
// FindObject takes an object of either class, which is why it finds the procedure p.
TEST_F(MetadataContainer, LookupByClass)
{
    Add<TvqMetadataView>(QStringLiteral("v"));
    Add<TvqMetadataProcedure>(QStringLiteral("p"));
    EXPECT_EQ(Container.FindTable(MakeName(&Context, QStringLiteral("v")).get()), nullptr);
    EXPECT_NE(Container.FindView(MakeName(&Context, QStringLiteral("v")).get()), nullptr);
    EXPECT_NE(Container.FindProcedure(MakeName(&Context, QStringLiteral("p")).get()), nullptr);
    EXPECT_NE(Find(QStringLiteral("p")), nullptr);
}

// The names looked for through the default database and schemas all end in the part written: the
// listings under that part (of another class, in another schema or database, an alternate name) decide
// what is found, and a part listed nowhere finds nothing.
TEST_F(MetadataContainer, CandidatesBehindListingsOfTheLastPart)
{
    SetDefaults(QStringLiteral("db1"), {QStringLiteral("u1"), QStringLiteral("dbo")});
    Add<TvqMetadataView>(QStringLiteral("db1.u1.t"));
    Add(QStringLiteral("db1.dbo.t"));
    Add(QStringLiteral("db2.dbo.s"));
    // This table is called x and has p as its alternate name. The "p" row below expects nothing,
    // because a lookup by name must not accept an alternate name.
    Add(QStringLiteral("x"))->SetAltName(QStringLiteral("p"));
    // Each row gives one name and what FindTable and FindView should return for it. For "t" the
    // candidate db1.u1.t is a view, so FindTable passes over it and goes on to db1.dbo.t, while
    // FindView stops there. For "s" the candidates are s, db1.u1.s and db1.dbo.s; the one listing
    // under that part is in db2, so nothing matches.
    struct Case
    {
        const char *Name;
        const char *Table;
        const char *View;
    } cases[] = {
        {"t", "db1.dbo.t", "db1.u1.t"},
        {"T", "db1.dbo.t", "db1.u1.t"},
        {"dbo.t", "db1.dbo.t", "-"},
        {"u1.t", "-", "db1.u1.t"},
        {"db1.u1.t", "-", "db1.u1.t"},
        {"s", "-", "-"},
        {"dbo.s", "-", "-"},
        {"db2.dbo.s", "db2.dbo.s", "-"},
        {"p", "-", "-"},
        {"q", "-", "-"},
    };
    auto Text = [](const TvqMetadataObject *Object) {
        return Object ? NameText(Object->FullName()) : QStringLiteral("-");
    };
    for (const Case &c : cases) {
        const auto name = MakeName(&Context, QString::fromUtf8(c.Name));
        EXPECT_EQ(Text(Container.FindTable(name.get())), QString::fromUtf8(c.Table)) << c.Name;
        EXPECT_EQ(Text(Container.FindView(name.get())), QString::fromUtf8(c.View)) << c.Name;
    }
}

TEST_F(MetadataContainer, CaseRulesOfTheDialect)
{
    // Quotes make a part case sensitive, and the rule decides how an unquoted part compares with
    // it. Under the upper-case rule abc stands for ABC: it meets the quoted "ABC" but not the
    // quoted "abc". The lower-case rule mirrors this, and the non-sensitive rule ignores case even
    // between two quoted names.
    struct Case
    {
        TvqIdentCaseSensitivity Rule;
        QString Stored;
        QString Looked;
        bool Found;
    } cases[] = {
        {icsNonSensitive, QStringLiteral("abc"), QStringLiteral("ABC"), true},
        {icsNonSensitive, QStringLiteral("\"abc\""), QStringLiteral("\"ABC\""), true},
        {icsSensitiveUpperCase, QStringLiteral("abc"), QStringLiteral("ABC"), true},
        {icsSensitiveUpperCase, QStringLiteral("\"ABC\""), QStringLiteral("abc"), true},
        {icsSensitiveUpperCase, QStringLiteral("\"abc\""), QStringLiteral("abc"), false},
        {icsSensitiveLowerCase, QStringLiteral("\"abc\""), QStringLiteral("ABC"), true},
        {icsSensitiveLowerCase, QStringLiteral("\"ABC\""), QStringLiteral("abc"), false},
    };
    for (const Case &c : cases) {
        // Each case gets its own context and container, with the rule set before any name is made,
        // so no name or index entry is carried over from another rule.
        TestMetadataContext context;
        context.CaseSens = c.Rule;
        TvqMetadataContainer container(nullptr, &context);
        auto table = std::make_unique<TvqMetadataTable>(&container, &context);
        // The name is set before the object is handed to the container, so it is filed under its
        // final name from the start.
        SetObjectName(table.get(), c.Stored);
        container.AddObject(std::move(table));
        EXPECT_EQ(container.FindObject(MakeName(&context, c.Looked).get()) != nullptr, c.Found)
            << c.Stored.toStdString() << " / " << c.Looked.toStdString() << " rule " << int(c.Rule);
    }
}

TEST_F(MetadataContainer, AlternateNames)
{
    TvqMetadataObject *a = Add(QStringLiteral("a"));
    TvqMetadataObject *b = Add(QStringLiteral("b"));
    a->SetAltName(QStringLiteral("Orders"));
    // With false as the second argument the search ignores case, so ORDERS finds Orders. An empty
    // text finds nothing, although b was given no alternate name.
    EXPECT_EQ(Container.FindObjectByAltNameStr(QStringLiteral("ORDERS"), false), a);
    EXPECT_EQ(Container.FindObjectByAltNameStr(QString(), false), nullptr);
    // Renaming moves the object in the index at once.
    a->SetAltName(QStringLiteral("Sales"));
    EXPECT_EQ(Container.FindObjectByAltNameStr(QStringLiteral("Orders"), false), nullptr);
    EXPECT_EQ(Container.FindObjectByAltNameStr(QStringLiteral("sales"), false), a);
    // A change of the object's own name must refile it too: the old name stops matching and the
    // new one finds the same object.
    b->SetName(MakeIdent(&Context, QStringLiteral("c")).get());
    EXPECT_EQ(Find(QStringLiteral("b")), nullptr);
    EXPECT_EQ(Find(QStringLiteral("c")), b);
}

TEST_F(MetadataContainer, UsedBuckets)
{
    EXPECT_EQ(Container.CalcUsedBuckets(), 0);
    Add(QStringLiteral("t"));
    Add(QStringLiteral("T2"));
    EXPECT_EQ(Container.CalcUsedBuckets(), 2);
    // Names are listed under their last part, so db.s.t falls into the bucket already used by t
    // and the count stays at 2.
    Add(QStringLiteral("db.s.t"));
    EXPECT_EQ(Container.CalcUsedBuckets(), 2);
}

TEST_F(MetadataContainer, HashOfText)
{
    // The text is hashed in upper case, each step shifting the value left by 2 and then mixing in
    // the next character. For "ab" that is 65 shifted to 260, then 260 xor 66, which gives 326.
    // Names differing only in case thus share a bucket, which case-insensitive lookups rely on.
    EXPECT_EQ(TvqMetadataObjectHash::HashText(QStringLiteral("ab")), ((uint32_t('A') << 2) ^ uint32_t('B')));
    EXPECT_EQ(TvqMetadataObjectHash::HashText(QStringLiteral("ab")),
              TvqMetadataObjectHash::HashText(QStringLiteral("AB")));
}

// A second load of the same objects (a refresh) replaces them instead of adding duplicates.
TEST_F(MetadataContainer, AddingANamesakeReplacesIt)
{
    TvqMetadataObject *first = Add(QStringLiteral("dbo.t"));
    Add(QStringLiteral("dbo.u"));
    int removing = 0;
    // The callback captures locals by reference, while Container belongs to the fixture and
    // outlives the test body. It therefore has to be reset before the test ends.
    Container.OnObjectRemoving = [&](TvqMetadataContainer *, TvqMetadataObject *object) {
        EXPECT_EQ(object, first);
        ++removing;
    };
    // Unquoted DBO.T equals dbo.t under the context's default rule, so this replaces the first
    // object. The newcomer takes over its position: index 0 holds the second object and the count
    // stays at 2.
    TvqMetadataObject *second = Add(QStringLiteral("DBO.T"));
    EXPECT_EQ(removing, 1);
    EXPECT_EQ(Container.Count(), 2);
    EXPECT_EQ(Container.GetItem(0), second);
    EXPECT_EQ(Find(QStringLiteral("dbo.t")), second);
    // Procedures live beside tables of the same name.
    Add<TvqMetadataProcedure>(QStringLiteral("dbo.t"));
    EXPECT_EQ(Container.Count(), 3);
    // Another link is another object.
    Container.OnObjectRemoving = nullptr;
    Add(QStringLiteral("dbo.t@far"));
    EXPECT_EQ(Container.Count(), 4);
}

TEST_F(MetadataContainer, ClearKeepsAggregatesAndAssignCopies)
{
    auto fixture = BuildFixtureContainer(&Context);
    // Assign leaves the container's own aggregate list alone. The fixture lists two functions, yet
    // the count stays at 1 after both Assign and Clear.
    Container.CustomAggregateFunctions()->Add(MakeName(&Context, QStringLiteral("mine")).get());
    Container.Assign(fixture.get());
    EXPECT_EQ(Container.Count(), fixture->Count());
    EXPECT_EQ(NameText(Container.DefaultDatabaseName()), QStringLiteral("db1"));
    EXPECT_EQ(Container.CustomAggregateFunctions()->Count(), 1);
    EXPECT_TRUE(Container.Loaded());
    // The copies must be new objects of the same class that belong to this container. Sharing the
    // fixture's objects would tie two containers to the same instances.
    for (int i = 0; i < Container.Count(); ++i) {
        EXPECT_NE(Container.GetItem(i), fixture->GetItem(i));
        EXPECT_EQ(Container.GetItem(i)->ClassName(), fixture->GetItem(i)->ClassName());
        EXPECT_EQ(Container.GetItem(i)->Container(), &Container);
    }
    // This works only if the default database and schemas were copied as well: orders and
    // db1.dbo.orders miss, then db1.Sales.orders hits.
    EXPECT_EQ(FoundName(QStringLiteral("orders")), QStringLiteral("db1.Sales.orders"));
    EXPECT_EQ(FoundName(QStringLiteral("\"Sales\".orders")), QStringLiteral("db1.Sales.orders"));
    Container.Clear();
    EXPECT_EQ(Container.Count(), 0);
    EXPECT_FALSE(Container.Loaded());
    EXPECT_EQ(Container.CustomAggregateFunctions()->Count(), 1);
}

TEST_F(MetadataContainer, ChangesReportedOnceAndStructureFlag)
{
    int changes = 0;
    bool structureSeen = false;
    // StructureChanged is read inside the callback because the flag holds only while the change is
    // being reported; afterwards it is false again.
    Container.SetOnChange([&](TObject *) {
        ++changes;
        structureSeen = Container.StructureChanged();
    });
    {
        // The bracket holds back notices until it is destroyed at the closing brace, so two
        // additions and one description change arrive as a single report.
        TvqUpdateBracket bracket(&Container);
        Add(QStringLiteral("a"));
        Add(QStringLiteral("b"));
        Container.GetItem(0)->SetShortDescription(QStringLiteral("x"));
    }
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(structureSeen);
    EXPECT_FALSE(Container.StructureChanged());
    // Adding a field outside a bracket is reported at once. It changes an object, not the set of
    // objects, so the structure flag stays false.
    Container.GetItem(0)->Fields()->AddField();
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(structureSeen);
    // The fixture's container outlives this test's locals and reports its clearing when it dies.
    Container.SetOnChange(nullptr);
}

TEST_F(MetadataContainer, RelationsBetweenObjects)
{
    auto fixture = BuildFixtureContainer(&Context);
    TvqMetadataObject *customers = fixture->FindObject(MakeName(&Context, QStringLiteral("customers")).get());
    TvqMetadataObject *orders =
        fixture->FindObject(MakeName(&Context, QStringLiteral("\"Sales\".orders")).get());
    ASSERT_NE(customers, nullptr);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(fixture->GetRelationsList().size(), 3u);
    // The link between customers and orders is stored twice, once on each side, and both forms
    // count. The relation kept on customers has customers as its key object, and the foreign key
    // kept on orders has orders.
    const auto referencing = customers->GetReferencingRelations();
    ASSERT_EQ(referencing.size(), 2u);
    EXPECT_EQ(referencing[0]->GetKeyObject(), customers);
    EXPECT_EQ(referencing[1]->GetKeyObject(), orders);
    const auto foreign = orders->GetForeignKeyRelations();
    // The audit relation, whose cardinalities are unknown, is not counted as a foreign key;
    // otherwise there would be three here.
    ASSERT_EQ(foreign.size(), 2u);
    EXPECT_EQ(foreign[0]->GetChildObject(), orders);
    EXPECT_EQ(foreign[1]->GetChildObject(), customers);
    // The relation to "audit" finds its child through the default names.
    EXPECT_NE(orders->Relations()->GetRelation(1)->GetChildObject(), nullptr);
}

// Lookups cost the same whatever the container's size: each compares only one bucket.
TEST_F(MetadataContainer, ManyObjectsStayIndexed)
{
    const int count = 20000;
    Container.SetCapacity(count);
    {
        TvqUpdateBracket bracket(&Container);
        for (int i = 0; i < count; ++i)
            Add(QStringLiteral("s%1.t%2").arg(i % 7).arg(i));
    }
    EXPECT_EQ(Container.Count(), count);
    EXPECT_GT(Container.CalcUsedBuckets(), TvqMetadataContainer::HashBucketCount);
    // The schema number is the remainder by 7, and 19996 = 7 * 2856 + 4, so t19996 exists only in
    // s4. Asking for it in s3 reaches the same listing but must fail on the schema.
    EXPECT_EQ(FoundName(QStringLiteral("s4.t19996")), QStringLiteral("s4.t19996"));
    EXPECT_EQ(FoundName(QStringLiteral("s3.t19996")), QStringLiteral("-"));
}

// A container told its size up front sizes its index then: filing the objects never re-sorts the index
// (a background load files them in short steps on the user-interface thread, and one re-sort of a large
// index would stall a step). 8,000 objects spread over more buckets than the 4,096 a growing index
// would have at that count.
TEST_F(MetadataContainer, CapacitySizesTheIndexUpFront)
{
    Container.SetCapacity(20000);
    {
        TvqUpdateBracket bracket(&Container);
        for (int i = 0; i < 8000; ++i)
            Add(QStringLiteral("s%1.t%2").arg(i % 7).arg(i));
    }
    EXPECT_GT(Container.CalcUsedBuckets(), 4096);
    EXPECT_EQ(FoundName(QStringLiteral("s5.t7999")), QStringLiteral("s5.t7999"));
}

// The index grows with the container; objects listed under one name keep their order.
TEST_F(MetadataContainer, GrowingIndexKeepsTheFirstMatch)
{
    TvqMetadataObject *procedure = Add<TvqMetadataProcedure>(QStringLiteral("x"));
    TvqMetadataObject *table = Add(QStringLiteral("X"));
    // The tables push the index through its growth while x and X share one listing. The procedure
    // was added first and must still be found first.
    for (int i = 0; i < 5000; ++i)
        Add(QStringLiteral("t%1").arg(i))->SetAltName(QStringLiteral("alt%1").arg(i));
    EXPECT_EQ(Find(QStringLiteral("x")), procedure);
    EXPECT_EQ(Container.FindTable(MakeName(&Context, QStringLiteral("x")).get()), table);
    // Two objects come before the loop, so the table with alternate name alt4321 sits at index
    // 4321 + 2 = 4323.
    EXPECT_EQ(Container.FindObjectByAltNameStr(QStringLiteral("ALT4321"), false), Container.GetItem(4323));
}

} // namespace
