// The Firebird and InterBase providers on a real Firebird server: the Firebird probe claims the server and
// the InterBase probe calls it compatible only, so the automatic choice is Firebird; the objects, the
// fields and the foreign-key relations of a small schema load through either dialect's catalog queries.
#include "dialects/generic/vqAutoSyntaxProvider.h"
#include "dialects/interbase/vqFbSynProvider.h"
#include "dialects/interbase/vqIBSynProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QStringList>
#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

// Puts two small related tables on the server under unique names, then checks how a provider
// probes the server and what it loads from the catalog. SetUp ties connection, metadata provider,
// syntax provider, context and container together by raw pointers, and TearDown unties them.
// ExpectSchemaLoads takes the provider under test as a parameter, so both dialects answer to the
// same expectations. Objects have to load first, because the field and relation checks work on the
// objects found in the container.
class FbProviderServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(TestServer::Firebird);
        Connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(TestServer::Firebird));
        Connection->connect();
        Metadata.SetConnection(Connection.get());
        Context.SetMetadataProvider(&Metadata);
        Context.SetSyntaxProvider(&Provider);
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        Context.SetMetadataContainer(Container.get());
        // Firebird stores unquoted names in upper case, and Find compares case-sensitively.
        // Without toUpper() the lower-case prefix would keep the tables from being found.
        T = lumora::test::uniqueObjectName(QStringLiteral("fbpt")).toUpper();
        U = lumora::test::uniqueObjectName(QStringLiteral("fbpu")).toUpper();
        Exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))").arg(T));
        // The foreign key needs the first table to exist already. The two-column primary key and
        // the nullable TID give the field check both values of each flag.
        Exec(QStringLiteral("CREATE TABLE %1 (A INTEGER NOT NULL, B INTEGER NOT NULL, TID INTEGER REFERENCES "
                            "%2 (ID), NOTE VARCHAR(10), PRIMARY KEY (A, B))")
                 .arg(U, T));
    }
    void TearDown() override
    {
        // SetUp can end before a connection is made, and then there is nothing to drop or untie.
        if (!Connection)
            return;
        // The container is declared after the context, so it is destroyed first; untying it here
        // keeps the context from pointing at a dead container.
        Context.SetMetadataContainer(nullptr);
        Context.SetSyntaxProvider(nullptr);
        // U goes first because its foreign key refers to T, which the server will not drop while
        // it is referenced. Each drop has its own try, so one failure does not stop the other.
        for (const QString &table : {U, T}) {
            try {
                Exec(QStringLiteral("DROP TABLE %1").arg(table));
            } catch (const std::exception &) {
            }
        }
        Metadata.SetConnection(nullptr);
    }
    void Exec(const QString &Sql)
    {
        dac::Query q(*Connection);
        q.setSql(Sql);
        q.execute();
    }
    // Returns the first object whose name matches exactly, or null. The container keeps ownership,
    // so the pointer lasts only as long as the object stays there.
    TvqMetadataObject *Find(const QString &Name) const
    {
        for (int i = 0; i < Container->Count(); ++i) {
            TvqMetadataObject *object = Container->GetItem(i);
            if (object->Name() && object->Name()->Text() == Name)
                return object;
        }
        return nullptr;
    }
    // Puts the fields on one line in their stored order, flags as 1 or 0, so one string comparison
    // checks names, order, keys and nullability together.
    static QString Described(const TvqMetadataObject *Object)
    {
        QStringList described;
        for (int i = 0; i < Object->Fields()->Count(); ++i) {
            const TvqMetadataField *f = Object->Fields()->GetField(i);
            described << QStringLiteral("%1 pk=%2 null=%3")
                             .arg(f->Name()->GetNameStrNoAltNames())
                             .arg(f->PrimaryKey())
                             .arg(f->Nullable());
        }
        return described.join(u", ");
    }

    // P loads the objects, one table's fields and the relations of the test schema.
    void ExpectSchemaLoads(TvqBaseSyntaxProvider &P)
    {
        // The context must hold the same provider that does the loading. A caller passing a local
        // provider has to put a longer-lived one back afterwards.
        Context.SetSyntaxProvider(&P);
        P.LoadMetadataObjects(&Context, Connection.get(), Container.get(), nullptr, nullptr);
        TvqMetadataObject *t = Find(T);
        TvqMetadataObject *u = Find(U);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(u, nullptr);
        EXPECT_FALSE(t->System());
        // A catalog table must load as well and carry the system flag that the test's own table
        // lacks.
        const TvqMetadataObject *system = Find(QStringLiteral("RDB$RELATIONS"));
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(system->System());

        P.LoadFieldsByQuery(&Context, Connection.get(), u);
        EXPECT_EQ(Described(u).toStdString(),
                  "A pk=1 null=0, B pk=1 null=0, TID pk=0 null=1, NOTE pk=0 null=1");

        P.LoadMetadataRelations(&Context, Connection.get(), Container.get(), nullptr, nullptr);
        // The relation is filed under the referenced table: T holds one entry, whose child is U,
        // with child field TID pointing at key field ID.
        ASSERT_EQ(t->Relations()->Count(), 1);
        const TvqMetadataRelation *r = t->Relations()->GetRelation(0);
        ASSERT_TRUE(r->ChildName());
        EXPECT_EQ(r->ChildName()->Text(), U);
        ASSERT_EQ(r->ChildFields()->Count(), 1);
        EXPECT_EQ(r->ChildFields()->GetItem(0)->GetNameStrNoAltNames().toStdString(), "TID");
        ASSERT_EQ(r->KeyFields()->Count(), 1);
        EXPECT_EQ(r->KeyFields()->GetItem(0)->GetNameStrNoAltNames().toStdString(), "ID");
    }

    // Declared first and so destroyed last, since the members below borrow it.
    std::unique_ptr<dac::Connection> Connection;
    TvqUniDACMetadataProvider Metadata;
    TvqFirebirdSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;
    QString T, U;
};

} // namespace

TEST_F(FbProviderServer, TheProbesTellFirebirdFromInterBase)
{
    // The server reads the InterBase catalog, so the InterBase dialect calls it compatible only.
    EXPECT_EQ(Provider.IsSupportConnectedServer(&Metadata, Connection.get()), 2);
    TvqIBSyntaxProvider interbase;
    EXPECT_EQ(interbase.IsSupportConnectedServer(&Metadata, Connection.get()), 1);

    // The automatic provider picks among registered dialects, so registration has to come before
    // it is asked.
    RegisterSyntaxProviders();
    TvqAutoSyntaxProvider automatic;
    automatic.SetMetadataProvider(&Metadata);
    EXPECT_EQ(automatic.GetDescription().toStdString(), "Firebird");
}

TEST_F(FbProviderServer, ObjectsFieldsAndRelationsLoad)
{
    ExpectSchemaLoads(Provider);
}

TEST_F(FbProviderServer, TheInterBaseCatalogQueriesLoadOnFirebird)
{
    TvqIBSyntaxProvider interbase;
    ExpectSchemaLoads(interbase);
    // The local provider dies at the end of this body, before TearDown runs. A failed ASSERT in
    // ExpectSchemaLoads leaves only that function, so this line is still reached.
    Context.SetSyntaxProvider(&Provider);
}
