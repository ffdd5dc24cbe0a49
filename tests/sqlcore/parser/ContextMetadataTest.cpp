/*
 * Checks what a parse context does with metadata: loading a table's field list, asking a database
 * whether an object exists, and matching names by the dialect's rules. A load with a connection
 * runs the dialect's hook and then the provider's loader, and a failure in either is logged while
 * the fields it had added stay. Fakes that add one field and then throw make each step visible.
 * The context only borrows its providers and container, so the tests detach them or check that
 * they detach themselves.
 */
#include "TestDialect.h"
#include "fixtures/log_capture.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <gtest/gtest.h>

using namespace testlang;
using lumora::test::TestServer;

namespace {

class Dialect : public TestProvider
{
public:
    // The dialect's own field hook adds "a" and then fails; the failure must not stop the provider's.
    void DoLoadTableFields(TvqBaseSQLContext *, dac::Connection *, TvqMetadataTable *Table) override
    {
        Table->Fields()->AddFieldByNameStr("a");
        throw Exception("dialect hook failed");
    }
};

// RunsSQL picks the route the context takes: when true it calls DoLoadTableFields, which adds a
// field and fails, and when false it calls LoadTableFields, which succeeds and is counted.
class FakeMetadataProvider : public TvqBaseMetadataProvider
{
public:
    bool RunsSQL = true;
    int OfflineLoads = 0;
    bool CanExecSQL() const override { return RunsSQL; }
    std::unique_ptr<TvqProviderDataset> CreateSQLDataset(dac::Connection *, bool, bool) override
    {
        return nullptr;
    }
    void DoLoadTableFields(TastContextBase *, dac::Connection *, TvqMetadataTable *Table) override
    {
        Table->Fields()->AddFieldByNameStr("b");
        // The message carries two passwords: one is the connection's own, the other can be
        // recognised only by the PWD key in front of it. The log must hide both.
        throw Exception("provider loader failed: login s3cret-pw refused (DRIVER={x};PWD=other-pw)");
    }
    void LoadTableFields(TastContextBase *, dac::Connection *, TvqMetadataTable *Table) override
    {
        ++OfflineLoads;
        Table->Fields()->AddFieldByNameStr("offline");
        // On this route the loader itself marks the list as loaded.
        Table->Fields()->SetLoaded(true);
    }
};

QStringList FieldNames(const TvqMetadataTable &Table)
{
    QStringList names;
    for (int i = 0; i < Table.Fields()->GetCount(); ++i)
        names << Table.Fields()->GetField(i)->NameStr();
    return names;
}

} // namespace

TEST(ParseContextMetadata, FieldLoadersEachContributeWhatTheyCan)
{
    Dialect dialect;
    FakeMetadataProvider metadata;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&dialect);

    TvqMetadataTable table(nullptr, &context);
    // Without a metadata provider the call throws, even though a dialect is set whose hook could
    // have added a field.
    try {
        context.LoadTableFields(nullptr, &table);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Metadata provider is not specified");
    }

    context.SetMetadataProvider(&metadata);
    dac::ConnectionSettings settings;
    // The same password appears in the provider's error text, so the log has a known value to
    // hide.
    settings.password = "s3cret-pw";
    dac::Connection connection(settings);
    metadata.SetConnection(&connection);
    table.Fields()->AddFieldByNameStr("stale"); // a field list not loaded yet is cleared first
    table.Fields()->SetLoaded(false);
    {
        // Both swallowed failures are logged, without the password.
        lumora::test::LogCapture log("lumora.metadata.load");
        context.LoadTableFields(nullptr, &table);
        const QString logged = log.Text(QtInfoMsg);
        EXPECT_TRUE(logged.contains("dialect hook failed")) << logged.toStdString();
        EXPECT_TRUE(logged.contains("provider loader failed")) << logged.toStdString();
        EXPECT_FALSE(logged.contains("s3cret-pw") || logged.contains("other-pw")) << logged.toStdString();
    }
    // The connection is declared after the provider and is destroyed before it, so the provider
    // has to let go of it.
    metadata.SetConnection(nullptr);
    // The order shows that the dialect's hook ran first. "stale" is gone, and each field added
    // just before a failure was kept.
    EXPECT_EQ(FieldNames(table), (QStringList{"a", "b"}));
    EXPECT_TRUE(table.Fields()->Loaded());
    context.LoadTableFields(nullptr, &table); // already loaded: left alone
    EXPECT_EQ(FieldNames(table), (QStringList{"a", "b"}));

    // Now the provider cannot run SQL. Only "offline" is expected, so the dialect's hook, which
    // would add "a", must not run on this route.
    metadata.RunsSQL = false;
    TvqMetadataTable offline(nullptr, &context);
    context.LoadTableFields(nullptr, &offline);
    EXPECT_EQ(FieldNames(offline), (QStringList{"offline"}));
    EXPECT_EQ(metadata.OfflineLoads, 1);
}

TEST(ParseContextMetadata, AFreedMetadataProviderDetachesItself)
{
    // The inner block makes the provider die before the context. The context must then report null
    // and not a pointer to the dead object.
    TvqBaseSQLContext context;
    {
        FakeMetadataProvider metadata;
        context.SetMetadataProvider(&metadata);
        EXPECT_EQ(context.MetadataProvider(), &metadata);
    }
    EXPECT_EQ(context.MetadataProvider(), nullptr);
    // With no provider the answer is a plain false, whereas loading fields without one throws.
    EXPECT_FALSE(context.ObjectExists(nullptr, "t"));
    EXPECT_EQ(DetectSyntaxProviderClass(nullptr, nullptr), nullptr);
}

TEST(ParseContextMetadata, ObjectExistsOnSQLite)
{
    dac::Connection connection(lumora::test::serverSettings(TestServer::SQLite));
    TvqUniDACMetadataProvider metadata;
    metadata.SetConnection(&connection);
    metadata.Connect();
    {
        // The block ends the query before the lookups begin on the same connection.
        dac::Query q(connection);
        q.setSql("create table probe_t (a integer)");
        q.execute();
    }
    Dialect dialect;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&dialect);
    context.SetMetadataProvider(&metadata);
    EXPECT_FALSE(context.ObjectExists(&connection, "missing_t"));
    // Unquoted names of the test dialect fold to upper case; SQLite compares names without case.
    EXPECT_TRUE(context.ObjectExists(&connection, "probe_t"));
    // Not a name: nothing is sent, and the table is still there.
    EXPECT_FALSE(context.ObjectExists(&connection, "probe_t where 1=1; drop table probe_t"));
    EXPECT_TRUE(context.ObjectExists(&connection, "probe_t"));
    metadata.SetConnection(nullptr);
}

TEST(ParseContextMetadata, FieldsAndObjectsAreFoundByTheDialectsNameRules)
{
    Dialect dialect;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&dialect);
    TvqMetadataTable table(nullptr, &context);
    table.Fields()->AddFieldByNameStr("a");
    table.Fields()->AddFieldByNameStr("b")->SetAltName("Alias");
    auto name = [&](const QString &Text) { return context.ParseQualifiedName(Text); };
    // The result is the field's position. Case does not matter for either the name or the
    // alternative name, so "B" and "alias" both find field 1. With a prefix, "t.alias" finds
    // nothing.
    EXPECT_EQ(dialect.FindFieldIndex(&context, name("B").get(), table.Fields()), 1);
    EXPECT_EQ(dialect.FindFieldIndex(&context, name("alias").get(), table.Fields()), 1);
    EXPECT_EQ(dialect.FindFieldIndex(&context, name("t.alias").get(), table.Fields()), -1);
    EXPECT_EQ(dialect.FindFieldIndex(&context, name("c").get(), table.Fields()), -1);

    // Column references of two parts name the object t (written, or after the default database).
    TvqMetadataContainer container(nullptr, &context);
    context.SetMetadataContainer(&container);
    // Parts is how many leading parts of the reference name the object, and -1 means no match. For
    // "t.c" it is 1, which leaves c as the column; "s.t" against the object "s.t" would leave no
    // part for a column.
    struct Case
    {
        const char *Reference;
        const char *Object;
        int Parts;
    } cases[] = {
        {"t.c", "t", 1},
        {"s.t", "s.t", -1}, // the object must have fewer parts than the reference
        {"c", "t", -1},
        {"x.c", "t", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dialect.MatchObjectName(&context, name(c.Reference).get(), name(c.Object).get()), c.Parts)
            << c.Reference << " / " << c.Object;
    // With db as the default database, "t.c" also matches the object db.t, still using one part of
    // the reference. A default schema does not help in the same way: s.t stays unmatched although
    // s is listed.
    container.SetDefaultDatabaseName(name("db").get());
    container.DefaultSchemas()->AddText("s");
    EXPECT_EQ(dialect.MatchObjectName(&context, name("t.c").get(), name("db.t").get()), 1);
    EXPECT_EQ(dialect.MatchObjectName(&context, name("t.c").get(), name("s.t").get()), -1);
    EXPECT_EQ(context.DefaultDatabaseName()->GetItem(0)->Text(), "db");
    // The container is destroyed before the context, so it must be detached first.
    context.SetMetadataContainer(nullptr);
}
