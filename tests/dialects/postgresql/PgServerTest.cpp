// The PostgreSQL catalog on a real server: the fields query on a test schema of two schemas, a view, a
// composite key and names that need quotes.
#include "dialects/postgresql/PGSQLFieldsQuery.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataFilter.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"

#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

// A name in double quotes, any quote inside doubled.
QString Quoted(const QString &Name)
{
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // too: a"b becomes "a""b".
    QString q = Name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Creates two schemas with awkward names, where a table and a view in the second refer to a table
// in the first, and reads them back through the catalog queries. Fields() runs the fields query
// for one object with an environment of its own, while the last test passes one environment
// through the probe, the schema list, the objects and the relations. The expected values follow
// from the statements in SetUp, so the two have to be changed together.
class PgServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(TestServer::PostgreSQL);
        Connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(TestServer::PostgreSQL));
        Connection->connect();
        Metadata.SetConnection(Connection.get());
        const QString unique = lumora::test::uniqueObjectName(QStringLiteral("pg"));
        // Letter case, a blank, a double and a single quote: each reads back only through binding.
        SchemaA = QStringLiteral("Sales \"A\" %1").arg(unique);
        SchemaB = QStringLiteral("o'b %1").arg(unique);
        Exec(QStringLiteral("CREATE SCHEMA %1").arg(Quoted(SchemaA)));
        Exec(QStringLiteral("CREATE SCHEMA %1").arg(Quoted(SchemaB)));
        Exec(QStringLiteral(
                 "CREATE TABLE %1.\"Order Items\" (order_id INTEGER NOT NULL, line_no INTEGER NOT NULL, "
                 "\"Qty\" NUMERIC(10,2) DEFAULT 1, note VARCHAR(20), PRIMARY KEY (order_id, line_no))")
                 .arg(Quoted(SchemaA)));
        Exec(QStringLiteral("COMMENT ON COLUMN %1.\"Order Items\".note IS 'free text'").arg(Quoted(SchemaA)));
        // The table has the same name as the one in SchemaA but other columns, so a query that
        // ignored the schema would return the wrong set. Its foreign key needs the key of the
        // first table, which is why SchemaA is filled first. Giving arg() both names at once
        // replaces both markers in one pass.
        Exec(QStringLiteral("CREATE TABLE %1.\"Order Items\" (id TEXT NOT NULL, o INTEGER, l INTEGER, "
                            "FOREIGN KEY (o, l) REFERENCES %2.\"Order Items\" (order_id, line_no))")
                 .arg(Quoted(SchemaB), Quoted(SchemaA)));
        Exec(QStringLiteral("CREATE VIEW %1.\"it's\" AS SELECT order_id, note FROM %2.\"Order Items\"")
                 .arg(Quoted(SchemaB), Quoted(SchemaA)));
    }
    void TearDown() override
    {
        if (!Connection)
            return;
        // SchemaB goes first because its foreign key and its view depend on SchemaA. Each drop has
        // its own try block, so a failure in one does not keep the other from running.
        for (const QString &schema : {SchemaB, SchemaA}) {
            try {
                // The names are still empty when SetUp stopped at connecting, and then there is
                // nothing to drop.
                if (!schema.isEmpty())
                    Exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(Quoted(schema)));
            } catch (const std::exception &) {
            }
        }
        // Detaches the provider from the connection while the connection still exists.
        Metadata.SetConnection(nullptr);
    }
    void Exec(const QString &Sql)
    {
        dac::Query q(*Connection);
        q.setSql(Sql);
        q.execute();
    }
    std::vector<TvqLoadedField> Fields(const QString &Schema, const QString &Name)
    {
        TvqProviderLoadEnvironment env(Metadata, Connection.get(), ServerDescriptorFor(ustPostgreSQL));
        std::vector<TvqLoadedField> fields;
        PgSQLFetchFields(env, Schema, Name, fields);
        return fields;
    }

    TvqProviderLoadEnvironment Env()
    {
        return {Metadata, Connection.get(), ServerDescriptorFor(ustPostgreSQL)};
    }

    // Declared before Metadata, which gets its address, and so destroyed after it.
    std::unique_ptr<dac::Connection> Connection;
    TvqUniDACMetadataProvider Metadata;
    QString SchemaA, SchemaB;
};

} // namespace

TEST_F(PgServer, FieldsOfATableWithACompositeKey)
{
    const std::vector<TvqLoadedField> f = Fields(SchemaA, QStringLiteral("Order Items"));
    // This has to end the test on a mismatch, since the loop below runs to f.size() and would
    // index past the four expected rows if more came back.
    ASSERT_EQ(f.size(), 4u);
    const struct
    {
        const char *Name;
        // A primary key makes its columns NOT NULL, so the two key columns are not nullable and
        // the other two are.
        bool PrimaryKey, Nullable;
    } expected[] = {
        {"order_id", true, false}, {"line_no", true, false}, {"Qty", false, true}, {"note", false, true}};
    for (std::size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i].Name.toStdString(), expected[i].Name);
        EXPECT_EQ(f[i].PrimaryKey, expected[i].PrimaryKey) << expected[i].Name;
        EXPECT_EQ(f[i].Nullable, expected[i].Nullable) << expected[i].Name;
    }
    EXPECT_EQ(f[2].TypeName.toStdString(), "numeric");
    // Precision and scale come from NUMERIC(10,2), and the size of note below from VARCHAR(20).
    EXPECT_EQ(f[2].Precision, 10);
    EXPECT_EQ(f[2].Scale, 2);
    EXPECT_EQ(f[3].Size, 20);
    EXPECT_EQ(f[3].ShortDescription.toStdString(), "free text");
}

TEST_F(PgServer, FieldsFollowTheSchemaAndNamesAreBound)
{
    const std::vector<TvqLoadedField> other = Fields(SchemaB, QStringLiteral("Order Items"));
    // Three fields and not four: the table of the same name in SchemaA does not mix in.
    ASSERT_EQ(other.size(), 3u);
    EXPECT_EQ(other[0].Name.toStdString(), "id");
    EXPECT_FALSE(other[0].Nullable);

    const std::vector<TvqLoadedField> view = Fields(SchemaB, QStringLiteral("it's"));
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0].Name.toStdString(), "order_id");
    // In the table below the view, order_id is a key column and NOT NULL, but PostgreSQL carries
    // neither property over to a view's column.
    EXPECT_FALSE(view[0].PrimaryKey);
    EXPECT_TRUE(view[0].Nullable);

    // The table was created with a quoted name, which keeps its capitals, so the lower-case
    // spelling names no table.
    EXPECT_TRUE(Fields(SchemaA, QStringLiteral("order items")).empty());
    // As a bound value this is just the name of a schema that does not exist. Put into the query's
    // text, its quote would end the literal and the condition after OR would hold for every row.
    EXPECT_TRUE(Fields(QStringLiteral("x' OR '1'='1"), QStringLiteral("Order Items")).empty());
}

// The catalog routines the provider calls: the probe, the schemas, the objects of both schemas and the
// composite foreign key between them.
TEST_F(PgServer, CatalogRoutinesLoadTheTestSchema)
{
    TvqProviderLoadEnvironment env = Env();
    EXPECT_EQ(PostgreSQLIsSupportConnectedServer(env), 2);

    QStringList schemas;
    ASSERT_TRUE(PostgreSQLGetSchemasList(env, schemas, {}));
    EXPECT_TRUE(schemas.contains(SchemaA)) << schemas.join(u'|').toStdString();
    EXPECT_TRUE(schemas.contains(SchemaB));

    TvqMetadataFilter filter;
    TvqMetadataRecords records;
    // Holds pointers to the environment, the records and the filter, so these have to outlive it;
    // both load calls below use it.
    TvqLoadMetadataArgs args{&env, &records, &filter, {}};
    ASSERT_TRUE(PostgreSQLLoadMetadataObjects(args));
    const TvqMetadataRecords::Entry *a = records.Find(SchemaA, QStringLiteral("Order Items"));
    const TvqMetadataRecords::Entry *b = records.Find(SchemaB, QStringLiteral("Order Items"));
    const TvqMetadataRecords::Entry *view = records.Find(SchemaB, QStringLiteral("it's"));
    ASSERT_TRUE(a && b && view);
    EXPECT_EQ(a->Object.Kind, TvqObjectKind::Table);
    EXPECT_EQ(view->Object.Kind, TvqObjectKind::View);

    // Runs after the objects are loaded and on the same records, so the relations land in the
    // entries already there.
    ASSERT_TRUE(PostgreSQLLoadMetadataRelations(args));
    // The entries are looked up again because the second load works on the same records, and the
    // test does not count on earlier pointers staying good.
    b = records.Find(SchemaB, QStringLiteral("Order Items"));
    a = records.Find(SchemaA, QStringLiteral("Order Items"));
    // The relations of both tables are put together, so the test does not depend on which end of
    // the key keeps the record.
    std::vector<TvqLoadedRelation> relations = b->Relations;
    relations.insert(relations.end(), a->Relations.begin(), a->Relations.end());
    bool found = false;
    for (const TvqLoadedRelation &r : relations) {
        // Both lists are compared in order, which checks the pairing as well: order_id goes with o
        // and line_no with l, so swapping one side alone would not match.
        if (r.KeyFields == QStringList{QStringLiteral("order_id"), QStringLiteral("line_no")} &&
            r.ChildFields == QStringList{QStringLiteral("o"), QStringLiteral("l")})
            found = true;
    }
    EXPECT_TRUE(found) << relations.size();
}
