// Servers reached only through ODBC (Access, any ODBC source): the data-access provider lists objects
// and fields through the ODBC driver's own listings. Tested on SQLite and PostgreSQL through their ODBC
// drivers (Debian's libsqliteodbc and odbc-postgresql, registered as "SQLite3" and "PostgreSQL Unicode").
#include "fixtures/test_servers.h"
#include "loaders_support.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Metadata.h"
#include "platform/dac/Query.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

// One parameter set for the listing tests. The server is reached twice: natively, with its own
// settings, to create and drop the test objects, and through the named ODBC driver, whose listings
// are what the tests look at.
struct OdbcCase
{
    TestServer server;
    const char *driver; // as registered with the ODBC driver manager
};

// Holds two connections to the same database. Setup is the native one and runs the create and drop
// statements; connection goes through ODBC and is the one the provider reads. Keeping them apart
// means a fault in the ODBC path can't stop the cleanup.
class OdbcListings : public ::testing::TestWithParam<OdbcCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QSqlDatabase::isDriverAvailable("QODBC")) << "Qt's ODBC driver is missing";
        const OdbcCase c = GetParam();
        LUMORA_REQUIRE_SERVER(c.server);
        const dac::ConnectionSettings native = lumora::test::serverSettings(c.server);
        setup = std::make_unique<dac::Connection>(native);
        setup->connect();
        orders = lumora::test::uniqueObjectName("od_o");
        // The é takes the table name outside ASCII, so it has to survive the driver's text
        // conversion in both the listing and the later field request.
        region = lumora::test::uniqueObjectName("od_r") + QStringLiteral("_région");
        view = lumora::test::uniqueObjectName("od_v");
        // The view goes first because it selects from the orders table, and PostgreSQL refuses to
        // drop a table that a view depends on. The list is filled before anything is created, so a
        // create that fails halfway still gets its cleanup.
        dropAtEnd = {"drop view " + Q(view), "drop table " + Q(region), "drop table " + Q(orders)};
        Run({"create table " + Q(orders) + " (num integer not null primary key, note varchar(40))",
             "create table " + Q(region) + " (" + Q("größe") + " varchar(10), id integer not null)",
             "create view " + Q(view) + " as select num from " + Q(orders)});

        dac::ConnectionSettings odbc;
        odbc.providerName = QStringLiteral("ODBC");
        // SQLite is a file, so its path and the driver name are enough. The server needs a whole
        // connection string with host and port, while user and password travel as separate
        // settings.
        if (c.server == TestServer::SQLite) {
            odbc.database = native.database;
            odbc.options.insert(QStringLiteral("Driver"), QString::fromLatin1(c.driver));
        } else {
            odbc.user = native.user;
            odbc.password = native.password;
            // The braces let the driver name contain a space, as in DRIVER={PostgreSQL Unicode}.
            // The first arg call fills %1 and %2 together; the next two fill the lowest marker
            // left, so the port lands in %3 and the database in %4.
            odbc.options.insert(QStringLiteral("ConnectionString"),
                                QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4")
                                    .arg(QString::fromLatin1(c.driver), native.server)
                                    .arg(native.port)
                                    .arg(native.database));
        }
        connection = std::make_unique<dac::Connection>(odbc);
        try {
            // A failure here ends SetUp before the provider gets its connection. The test body is
            // then skipped, but googletest still calls TearDown, so the objects created above are
            // dropped.
            connection->connect();
        } catch (const std::exception &e) {
            FAIL() << "the ODBC driver " << c.driver
                   << " does not connect (scripts/install-deps.sh test installs it): " << e.what();
        }
        provider.SetConnection(connection.get());
    }
    void TearDown() override
    {
        // The provider was given a plain pointer, so it has to let go before the connection is
        // destroyed.
        provider.SetConnection(nullptr);
        connection.reset();
        // SetUp can stop before this connection exists, and then there is nothing to drop.
        if (setup) {
            for (const QString &sql : dropAtEnd) {
                try {
                    // One statement per call: Run stops at the first exception, so passing the
                    // whole list would leave the tables behind when the view can't be dropped.
                    Run({sql});
                } catch (const std::exception &) {
                    // Cleaning up after a failed test must not hide its failure.
                }
            }
        }
    }
    // Quotes an identifier by doubling the quotes inside it, so a"b becomes "a""b". Quoting also
    // keeps the case and the non-ASCII letters as written.
    static QString Q(const QString &name)
    {
        QString inner = name;
        inner.replace('"', "\"\"");
        return '"' + inner + '"';
    }
    void Run(const QStringList &statements)
    {
        for (const QString &sql : statements) {
            dac::Query query(*setup);
            query.setSql(sql);
            query.execute();
        }
    }
    // Compares the exact text, case included, and returns the first match or null. Callers have to
    // test for null before using the result.
    TvqMetadataObject *Find(const TvqMetadataContainer &container, const QString &name)
    {
        for (int i = 0; i < container.Count(); ++i) {
            if (container.GetItem(i)->Name()->Text() == name)
                return container.GetItem(i);
        }
        return nullptr;
    }

    std::unique_ptr<dac::Connection> setup, connection;
    QString orders, region, view;
    QStringList dropAtEnd;
    TvqUniDACMetadataProvider provider;
};

// Writes the fields in list order and marks only those that refuse nulls, for example "num not
// null, note".
QString FieldSummary(TvqMetadataFieldsList *fields)
{
    QStringList parts;
    for (int i = 0; i < fields->Count(); ++i) {
        TvqMetadataField *field = fields->GetField(i);
        parts.append(field->NameStrNotQuoted() +
                     (field->Nullable() ? QString() : QStringLiteral(" not null")));
    }
    return parts.join(", ");
}

} // namespace

TEST_P(OdbcListings, ObjectsAndFieldsLoadThroughTheDriversListings)
{
    TastContextBase context;
    TvqMetadataContainer container(nullptr, &context);
    provider.LoadMetadataObjects(&context, connection.get(), &container, nullptr, nullptr);
    TvqMetadataObject *table = Find(container, orders);
    TvqMetadataObject *nonAscii = Find(container, region);
    TvqMetadataObject *listedView = Find(container, view);
    // These stop the test at a missing object, since the lines below dereference and cast the
    // pointers.
    ASSERT_NE(table, nullptr);
    ASSERT_NE(nonAscii, nullptr);
    ASSERT_NE(listedView, nullptr);
    // The listing has to tell tables from views. The static casts below depend on these classes.
    EXPECT_EQ(table->ClassName(), "TvqMetadataTable");
    EXPECT_EQ(listedView->ClassName(), "TvqMetadataView");

    // Listing the objects doesn't fetch their columns here; each object's fields are asked for on
    // their own.
    provider.DoLoadTableFields(&context, connection.get(), static_cast<TvqMetadataTable *>(table));
    ASSERT_TRUE(table->Fields()->Loaded());
    EXPECT_EQ(FieldSummary(table->Fields()), "num not null, note");
    EXPECT_EQ(table->Fields()->GetField(0)->FieldType(), ftInteger);
    // The 40 comes from varchar(40) in the create statement, so the declared length has to pass
    // through the driver.
    EXPECT_EQ(table->Fields()->GetField(1)->Size(), 40);
    provider.DoLoadTableFields(&context, connection.get(), static_cast<TvqMetadataTable *>(nonAscii));
    EXPECT_EQ(FieldSummary(nonAscii->Fields()), "größe, id not null");
    provider.DoLoadViewFields(&context, connection.get(), static_cast<TvqMetadataView *>(listedView));
    // Drivers may differ on whether a view column is nullable, so only the text before the first
    // space is compared: "num" and "num not null" both pass. A second field would give "num," and
    // fail.
    EXPECT_EQ(FieldSummary(listedView->Fields()).section(' ', 0, 0), "num");

    // The listing has no schemas: a schema restriction leaves nothing.
    EXPECT_EQ(dac::metadata(*connection, "Tables", {{"TABLE_SCHEMA", "public"}}).rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcListings,
                         ::testing::Values(OdbcCase{TestServer::SQLite, "SQLite3"},
                                           OdbcCase{TestServer::PostgreSQL, "PostgreSQL Unicode"}),
                         [](const ::testing::TestParamInfo<OdbcCase> &info) {
                             // Names each run after its server instead of its index. Googletest
                             // requires these names to be unique, so two cases for one server
                             // would need another suffix.
                             return std::string(lumora::test::serverName(info.param.server));
                         });
