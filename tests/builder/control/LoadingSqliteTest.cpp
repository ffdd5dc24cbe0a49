// Background loading from a real SQLite database: the worker opens its own connection from the
// settings of the builder's, and the merge binds the datasources the query already shows.
#include "ControlFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/vqMetadataLoadingThread.h"
#include "dialects/generic/vqGenericDialects.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/ConnectionSettings.h"
#include "platform/dac/Query.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

namespace {

// Gives each test a SQLite database with two tables and a view, and a control with both providers
// attached but no metadata loaded yet. A test starts the load with RefreshMetadata and then calls
// WaitForLoad, since the outcome arrives only after the first call has returned.
class LoadingSqlite : public ControlFixture
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(lumora::test::TestServer::SQLite);
        Connection =
            std::make_unique<dac::Connection>(lumora::test::serverSettings(lumora::test::TestServer::SQLite));
        Connection->connect();
        // Two tables tied by a foreign key and one view, so a load has to bring both kinds of
        // object.
        for (const char *Sql : {"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)",
                                "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER "
                                "REFERENCES customers(id), total REAL)",
                                "CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 100"}) {
            dac::Query Query(*Connection);
            Query.setSql(QString::fromLatin1(Sql));
            Query.execute();
        }
        Sqlite = CreateSyntaxProviderByName(QStringLiteral("sqlite"));
        ASSERT_NE(Sqlite, nullptr);
        Widget->SetSyntaxProvider(Sqlite.get());
        MetaProvider = std::make_unique<TvqUniDACMetadataProvider>();
        MetaProvider->SetConnection(Connection.get());
        Widget->SetMetadataProvider(MetaProvider.get());
    }
    // The control goes first, while everything it points to still exists. Sqlite is a member of
    // this class and would otherwise be destroyed before the fixture's Widget.
    void TearDown() override
    {
        Widget.reset();
        Flush();
    }
    std::unique_ptr<TvqBaseSyntaxProvider> Sqlite;
};

TEST_F(LoadingSqlite, LoadsTablesViewsAndBindsTheQueryShown)
{
    // The query is set before any load, so its box starts without a metadata object and the
    // binding checked later can only come from the merge.
    Widget->SetSQL(QStringLiteral("Select c.name From customers c"));
    QList<TvqDatasource *> Before;
    Widget->Builder()->RootQuery()->UnionSubQueries().first()->DatasourceGroup()->CollectDatasources(Before);
    ASSERT_EQ(Before.size(), 1);
    EXPECT_EQ(Before.first()->GetMetadataObject(), nullptr);

    int Loaded = 0;
    Widget->OnMetadataLoaded = [&](TvqQueryBuilderWidget *) { ++Loaded; };
    Widget->RefreshMetadata();
    WaitForLoad();
    EXPECT_EQ(Loaded, 1);
    TvqMetadataContainer *Container = Widget->MetadataContainer();
    // Looks up an unqualified name and gives null when it is not found. The temporary made by
    // MakeName lives until the lookup has finished.
    auto Find = [&](const char *Name) {
        return Container->FindObject(MakeName(Widget->Builder()->Context(), QLatin1String(Name)).get());
    };
    ASSERT_NE(Find("customers"), nullptr);
    ASSERT_NE(Find("orders"), nullptr);
    EXPECT_NE(dynamic_cast<TvqMetadataView *>(Find("big_orders")), nullptr);
    // Before still holds the box from before the load: the merge binds that same box to the
    // container's own object and does not rebuild it.
    EXPECT_EQ(Before.first()->GetMetadataObject(), Find("customers"));

    // A second load refreshes in place.
    const int Count = Container->GetCount();
    Widget->RefreshMetadata();
    WaitForLoad();
    // A merge that merely appended would make this count grow.
    EXPECT_EQ(Container->GetCount(), Count);
}

// The builder's own connection stays open and valid; only the settings copied for the worker are
// changed, so the failure can come from nowhere but the worker's attempt to connect.
TEST_F(LoadingSqlite, AConnectionTheWorkerCannotOpenIsReportedLater)
{
    MetaProvider->OnCustomizeConnectionCopy = [](TvqBaseMetadataProvider *, dac::ConnectionSettings &Copy) {
        Copy.database = QStringLiteral("/nonexistent-folder/none.db");
    };
    QString Error;
    int Loaded = 0;
    Widget->OnMetadataLoaded = [&](TvqQueryBuilderWidget *) { ++Loaded; };
    // The error arrives as an exception_ptr, so it has to be rethrown to get at its text.
    Widget->Builder()->OnThreadException = [&](TvqQueryBuilder *, std::exception_ptr E) {
        try {
            std::rethrow_exception(E);
        } catch (const std::exception &Ex) {
            Error = QString::fromUtf8(Ex.what());
        }
    };
    Widget->RefreshMetadata();
    // The call itself neither throws nor reports; the error turns up during the wait.
    EXPECT_TRUE(Error.isEmpty());
    WaitForLoad();
    EXPECT_FALSE(Error.isEmpty());
    // A failed load raises no loaded event and leaves the container empty.
    EXPECT_EQ(Loaded, 0);
    EXPECT_EQ(Widget->MetadataContainer()->GetCount(), 0);
}

} // namespace
