// The SQL-92 provider on a real connection: the server probe, the INFORMATION_SCHEMA loaders and fields
// query on a test schema, and a corpus of statements whose rows are the same before and after being
// parsed and written back; the same probe, catalog and rows for the SQL-89 provider, which loads its
// catalog through the metadata provider. Built once per server (LUMORA_GENERIC_SERVER names it).
#include "CorpusFile.h"
#include "dialects/generic/vqSQL2003SyntaxProvider.h"
#include "dialects/generic/vqSQL89SyntaxProvider.h"
#include "dialects/generic/vqSQL92SyntaxProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "fixtures/same_rows.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QStringList>
#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

constexpr TestServer kServer = TestServer::LUMORA_GENERIC_SERVER;

QString ServerLabel()
{
    return QString::fromLatin1(lumora::test::serverName(kServer)).toLower();
}

class Sql92Server : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(kServer);
        Connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(kServer));
        Connection->connect();
        // The standard's quotes and "||" are MariaDB's only in its ANSI mode.
        if (kServer == TestServer::MariaDB)
            Exec(QStringLiteral("SET SESSION sql_mode = 'ANSI'"));
        Metadata.SetConnection(Connection.get());
        Context.SetMetadataProvider(&Metadata);
        Context.SetSyntaxProvider(&Provider);
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        Context.SetMetadataContainer(Container.get());
        T = lumora::test::uniqueObjectName(QStringLiteral("s92t"));
        U = lumora::test::uniqueObjectName(QStringLiteral("s92u"));
        Exec(
            QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20), qty INTEGER, "
                           "price DECIMAL(10,2), d DATE)")
                .arg(T));
        Exec(
            QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, tid INTEGER, note VARCHAR(20))")
                .arg(U));
        for (const char *row : {"1, 'ab', 1, 1.50, '2001-02-03'", "2, 'b', 2, 2.25, '2002-03-04'",
                                "3, NULL, 3, 3.00, '2001-02-03'", "4, 'a%c', NULL, NULL, NULL",
                                "5, 'ab', 2, 0.10, '2010-12-31'"})
            Exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(T, QLatin1String(row)));
        for (const char *row : {"1, 1, 'x'", "2, 1, 'y'", "3, 2, 'z'", "4, 7, NULL"})
            Exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(U, QLatin1String(row)));
    }
    void TearDown() override
    {
        if (!Connection)
            return;
        for (const QString &table : {U, T})
            if (!table.isEmpty()) {
                try {
                    Exec(QStringLiteral("DROP TABLE %1").arg(table));
                } catch (const std::exception &) {
                }
            }
        Context.SetMetadataContainer(nullptr);
        Context.SetSyntaxProvider(nullptr);
        Metadata.SetConnection(nullptr);
    }

public:
    void Exec(const QString &Sql)
    {
        dac::Query q(*Connection);
        q.setSql(Sql);
        q.execute();
    }

protected:
    // Runs the statements of a rows corpus ({t} and {u} the test tables, "skip:" the servers that lack a
    // construct) before and after their round trip through the context; the number run.
    int SameRowsOfCorpus(const QString &File)
    {
        int run = 0;
        for (const CorpusEntry &e : ReadCorpus(File)) {
            if (e.Value(QStringLiteral("skip")).split(u' ').contains(ServerLabel()))
                continue;
            QString sql = e.Value(QStringLiteral("select"));
            sql.replace(QStringLiteral("{t}"), T).replace(QStringLiteral("{u}"), U);
            if (lumora::test::expectSameRowsAfterRoundTrip(Context, *Connection, sql, e.Where.toStdString()))
                ++run;
        }
        return run;
    }

    // The schema the server lists the test tables under in INFORMATION_SCHEMA.
    QString CurrentSchema()
    {
        const QString sql = kServer == TestServer::MariaDB ? QStringLiteral("SELECT DATABASE()")
                                                           : QStringLiteral("SELECT current_schema()");
        return lumora::test::resultRows(*Connection, sql).value(0);
    }

    TvqMetadataTable *TableObject(const QString &Schema, const QString &Name)
    {
        auto table = std::make_unique<TvqMetadataTable>(Container.get(), &Context);
        TvqMetadataTable *raw = table.get();
        if (!Schema.isEmpty()) {
            auto schema = TastTokenIdentifier::CreateWithName(&Context, Schema, true);
            raw->SetSchema(schema.get());
        }
        auto name = TastTokenIdentifier::CreateWithName(&Context, Name, true);
        raw->SetName(name.get());
        Container->AddObject(std::move(table));
        return raw;
    }

    std::unique_ptr<dac::Connection> Connection;
    TvqUniDACMetadataProvider Metadata;
    TvqSQL92SyntaxProvider Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;
    QString T, U;
};

} // namespace

TEST_F(Sql92Server, TheProbeCannotTell)
{
    EXPECT_EQ(Provider.IsSupportConnectedServer(&Metadata, Connection.get()), 3);
}

TEST_F(Sql92Server, RowsAreTheSameAfterTheRoundTrip)
{
    EXPECT_GT(SameRowsOfCorpus(QStringLiteral("sql92_rows.txt")), 20);
}

TEST_F(Sql92Server, FieldsComeFromTheInformationSchema)
{
    if (kServer == TestServer::SQLite || kServer == TestServer::Firebird)
        GTEST_SKIP() << "no INFORMATION_SCHEMA";
    // A table name holding a quote: it reaches the server as a bound value, never inside the text.
    const QString odd = T + QStringLiteral("o'x");
    Exec(QStringLiteral("CREATE TABLE \"%1\" (k INTEGER NOT NULL, v VARCHAR(7), PRIMARY KEY (k))").arg(odd));
    struct DropOdd
    {
        Sql92Server *Test;
        QString Name;
        ~DropOdd()
        {
            try {
                Test->Exec(QStringLiteral("DROP TABLE \"%1\"").arg(Name));
            } catch (const std::exception &) {
            }
        }
    } dropOdd{this, odd};
    const QString schema = CurrentSchema();
    TvqMetadataTable *table = TableObject(schema, T);
    TvqMetadataTable *quoted = TableObject(schema, odd);

    // Switched off, nothing is asked of the server here.
    Provider.LoadFieldsByQuery(&Context, Connection.get(), table);
    EXPECT_EQ(table->Fields()->Count(), 0);

    Provider.SetUseInformationSchema(true);
    if (kServer == TestServer::MariaDB) {
        // No INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE: nothing is loaded here, and the field loader
        // falls back to the metadata provider.
        Provider.LoadFieldsByQuery(&Context, Connection.get(), table);
        EXPECT_EQ(table->Fields()->Count(), 0);
        Provider.LoadTableFields(&Context, Connection.get(), table);
        EXPECT_EQ(table->Fields()->Count(), 5);
        return;
    }
    Provider.LoadFieldsByQuery(&Context, Connection.get(), table);
    QStringList described;
    for (int i = 0; i < table->Fields()->Count(); ++i) {
        const TvqMetadataField *f = table->Fields()->GetField(i);
        described << QStringLiteral("%1 %2 pk=%3 null=%4")
                         .arg(f->Name()->GetNameStrNoAltNames(), f->FieldTypeName().toLower())
                         .arg(f->PrimaryKey())
                         .arg(f->Nullable());
    }
    EXPECT_EQ(described.join(u", ").toStdString(),
              "id integer pk=1 null=0, name character varying pk=0 null=1, qty integer pk=0 null=1, "
              "price numeric pk=0 null=1, d date pk=0 null=1");

    Provider.LoadFieldsByQuery(&Context, Connection.get(), quoted);
    ASSERT_EQ(quoted->Fields()->Count(), 2);
    EXPECT_TRUE(quoted->Fields()->GetField(0)->PrimaryKey());
    EXPECT_FALSE(quoted->Fields()->GetField(0)->Nullable());
    EXPECT_TRUE(quoted->Fields()->GetField(1)->Nullable());
    EXPECT_EQ(quoted->Fields()->GetField(1)->Size(), 7);

    // A database part that names no catalog: the prefixed views are missing, nothing is loaded here.
    TvqMetadataTable *elsewhere = TableObject(schema, T);
    auto database = std::make_unique<TSQLQualifiedName>(&Context);
    database->Insert(0, TastTokenIdentifier::CreateWithName(&Context, QStringLiteral("no\"such"), true));
    elsewhere->SetDatabase(database.get());
    Provider.LoadFieldsByQuery(&Context, Connection.get(), elsewhere);
    EXPECT_EQ(elsewhere->Fields()->Count(), 0);
}

TEST_F(Sql92Server, Sql2003ReadsAnotherCatalogThroughTheCurrentViews)
{
    if (kServer != TestServer::PostgreSQL)
        GTEST_SKIP() << "needs INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE and catalogs";
    // The database part has no views of its own: the current views are read, filtered by catalog,
    // instead of a prefixed query that could only fail.
    TvqSQL2003SyntaxProvider provider;
    provider.SetUseInformationSchema(true);
    Context.SetSyntaxProvider(&provider);
    const QString schema = CurrentSchema();
    const QString catalog =
        lumora::test::resultRows(*Connection, QStringLiteral("SELECT current_database()")).value(0);
    for (const QString &name : {catalog, QStringLiteral("no'such")}) {
        TvqMetadataTable *table = TableObject(schema, T);
        auto database = std::make_unique<TSQLQualifiedName>(&Context);
        database->Insert(0, TastTokenIdentifier::CreateWithName(&Context, name, true));
        table->SetDatabase(database.get());
        provider.LoadFieldsByQuery(&Context, Connection.get(), table);
        EXPECT_EQ(table->Fields()->Count(), name == catalog ? 5 : 0) << name.toStdString();
    }
    Context.SetSyntaxProvider(&Provider);
}

TEST_F(Sql92Server, ObjectsComeFromTheInformationSchemaOrTheMetadataProvider)
{
    // With the views the INFORMATION_SCHEMA loader answers; without them (SQLite) the metadata provider.
    Provider.SetUseInformationSchema(true);
    Provider.LoadMetadataObjects(&Context, Connection.get(), Container.get(), nullptr, nullptr);
    bool found = false;
    for (int i = 0; i < Container->Count(); ++i)
        if (Container->GetItem(i)->Name() &&
            Container->GetItem(i)->Name()->Text().compare(T, Qt::CaseInsensitive) == 0)
            found = true;
    EXPECT_TRUE(found) << T.toStdString();
}

TEST_F(Sql92Server, DefaultDatabaseFromTheInformationSchema)
{
    if (kServer != TestServer::PostgreSQL && kServer != TestServer::MariaDB)
        GTEST_SKIP() << "no INFORMATION_SCHEMA";
    Provider.SetUseInformationSchema(true);
    std::unique_ptr<TSQLQualifiedName> name = Provider.GetDefaultDatabaseName(&Context, Connection.get());
    ASSERT_TRUE(name);
    ASSERT_EQ(name->GetCount(), 1);
    // MariaDB has one catalog for all its databases.
    const QString expected =
        kServer == TestServer::MariaDB
            ? QStringLiteral("def")
            : lumora::test::resultRows(*Connection, QStringLiteral("SELECT current_database()")).value(0);
    EXPECT_EQ(name->GetItem(0)->Text().toStdString(), expected.toStdString());
}

namespace {

// The same tables read and written through the SQL-89 provider.
class Sql89Server : public Sql92Server
{
protected:
    void SetUp() override
    {
        Sql92Server::SetUp();
        Context.SetSyntaxProvider(&Sql89);
    }
    TvqSQL89SyntaxProvider Sql89;
};

} // namespace

TEST_F(Sql89Server, TheProbeCannotTell)
{
    EXPECT_EQ(Sql89.IsSupportConnectedServer(&Metadata, Connection.get()), 3);
    // Registered with every other dialect, it is never the automatic choice.
    RegisterSyntaxProviders();
    const TvqSyntaxProviderClass *chosen = DetectSyntaxProviderClass(&Metadata, Connection.get());
    if (chosen) {
        EXPECT_NE(chosen->Name.toStdString(), "TvqSQL89SyntaxProvider");
    }
}

TEST_F(Sql89Server, RowsAreTheSameAfterTheRoundTrip)
{
    EXPECT_GT(SameRowsOfCorpus(QStringLiteral("sql89_rows.txt")), 15);
}

TEST_F(Sql89Server, CatalogComesFromTheMetadataProvider)
{
    Sql89.LoadMetadataObjects(&Context, Connection.get(), Container.get(), nullptr, nullptr);
    TvqMetadataObject *found = nullptr;
    for (int i = 0; i < Container->Count(); ++i)
        if (Container->GetItem(i)->Name() &&
            Container->GetItem(i)->Name()->Text().compare(T, Qt::CaseInsensitive) == 0)
            found = Container->GetItem(i);
    ASSERT_TRUE(found) << T.toStdString();
    Sql89.LoadTableFields(&Context, Connection.get(), dynamic_cast<TvqMetadataTable *>(found));
    QStringList names;
    for (int i = 0; i < found->Fields()->Count(); ++i)
        names << found->Fields()->GetField(i)->Name()->GetNameStrNotQuoted().toLower();
    EXPECT_EQ(names.join(u',').toStdString(), "id,name,qty,price,d");
}
