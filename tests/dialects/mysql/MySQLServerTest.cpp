// The MySQL provider on MariaDB: the probe and version, the catalog routines and the fields query on a
// test schema, and a corpus of statements whose rows are the same before and after being parsed and
// written back, by the parser's tree and by the query builder.
#include "CorpusFile.h"
#include "dialects/mysql/vqMYSQLSynProvider.h"
#include "fixtures/builder_write_back.h"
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

#include <QStringList>
#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

// Gives each test its own connection, context and pair of filled tables, T and U, where U refers
// to T by a foreign key.
class MySQLServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(TestServer::MariaDB);
        Connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(TestServer::MariaDB));
        Connection->connect();
        Metadata.SetConnection(Connection.get());
        Context.SetMetadataProvider(&Metadata);
        Context.SetSyntaxProvider(&Provider);
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        Context.SetMetadataContainer(Container.get());
        // Fresh names keep the tables apart from whatever else the schema holds.
        T = lumora::test::uniqueObjectName(QStringLiteral("myt"));
        U = lumora::test::uniqueObjectName(QStringLiteral("myu"));
        Exec(
            QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20), qty INTEGER, "
                           "price DECIMAL(10,2), d DATE)")
                .arg(T));
        // T must exist before this statement because of the foreign key, and its rows must be in
        // before those of U.
        Exec(
            QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, tid INTEGER, note VARCHAR(20), "
                           "FOREIGN KEY (tid) REFERENCES %2 (id))")
                .arg(U, T));
        // The rows hold NULLs, a quote, a per cent sign and repeated quantities and dates, so a
        // rewrite that alters a comparison, a pattern or a grouping has a chance to change the
        // result.
        for (const char *row : {"1, 'ab', 1, 1.50, '2001-02-03'", "2, 'b', 2, 2.25, '2002-03-04'",
                                "3, NULL, 3, 3.00, '2001-02-03'", "4, 'a%c', NULL, NULL, NULL",
                                "5, 'it''s', 2, 0.10, '2010-12-31'"})
            Exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(T, QLatin1String(row)));
        // Row 1 of T has two partners, row 2 has one and the others none, and one row of U has a
        // NULL key. Inner and outer joins therefore give different rows.
        for (const char *row : {"1, 1, 'x'", "2, 1, 'y'", "3, 2, 'z'", "4, NULL, NULL"})
            Exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(U, QLatin1String(row)));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp ended early. Without a connection there is
        // nothing to drop or detach.
        if (!Connection)
            return;
        // U goes first, because the server refuses to drop T while U's foreign key refers to it. A
        // name is empty if SetUp failed before choosing it, and a failed drop must not keep the
        // other table from being tried.
        for (const QString &table : {U, T})
            if (!table.isEmpty()) {
                try {
                    Exec(QStringLiteral("DROP TABLE %1").arg(table));
                } catch (const std::exception &) {
                }
            }
        // Container is the last of these objects to be declared and so the first to be destroyed.
        // Clearing the pointers here keeps Context from holding one to an object that is already
        // gone.
        Context.SetMetadataContainer(nullptr);
        Context.SetSyntaxProvider(nullptr);
        Metadata.SetConnection(nullptr);
    }

public:
    // Public because the DropOdd guard below calls it through a pointer to the fixture.
    void Exec(const QString &Sql)
    {
        dac::Query q(*Connection);
        q.setSql(Sql);
        q.execute();
    }

protected:
    // Makes a table object that holds only a name, for the fields query to fill. The container
    // takes ownership, so the returned pointer is good only while the object stays in it.
    TvqMetadataTable *TableObject(const QString &Name)
    {
        auto table = std::make_unique<TvqMetadataTable>(Container.get(), &Context);
        TvqMetadataTable *raw = table.get();
        auto name = TastTokenIdentifier::CreateWithName(&Context, Name, true);
        raw->SetName(name.get());
        Container->AddObject(std::move(table));
        return raw;
    }

    // Writes the loaded fields as one line, such as "id int pk=1 null=0", so that order, type and
    // flags are compared together. Type names are put in lower case to make the check independent
    // of their spelling.
    QString FieldsOf(TvqMetadataTable *Table)
    {
        QStringList described;
        for (int i = 0; i < Table->Fields()->Count(); ++i) {
            const TvqMetadataField *f = Table->Fields()->GetField(i);
            described << QStringLiteral("%1 %2 pk=%3 null=%4")
                             .arg(f->Name()->GetNameStrNoAltNames(), f->FieldTypeName().toLower())
                             .arg(f->PrimaryKey())
                             .arg(f->Nullable());
        }
        return described.join(u", ");
    }

    std::unique_ptr<dac::Connection> Connection;
    TvqUniDACMetadataProvider Metadata;
    TvqMYSQLSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;
    QString T, U;
};

} // namespace

TEST_F(MySQLServer, TheProbeRecognisesTheServerAndReadsItsVersion)
{
    EXPECT_EQ(Provider.IsSupportConnectedServer(&Metadata, Connection.get()), 2);
    // Read only to be shown if the check on the version number fails.
    const QString version =
        lumora::test::resultRows(*Connection, QStringLiteral("select version()")).value(0);
    Provider.UpdateServerVersion(&Metadata, Connection.get());
    EXPECT_FALSE(Provider.AutoCalcServerVersion());
    // 101100 stands for 10.11, with two digits for each part after the major number.
    EXPECT_GE(Provider.ServerVersionNumber(), 101100) << version.toStdString();
    EXPECT_TRUE(Provider.SupportsDerivedTables());
}

TEST_F(MySQLServer, CatalogOfTheTestSchema)
{
    const QString database =
        lumora::test::resultRows(*Connection, QStringLiteral("select database()")).value(0);
    std::unique_ptr<TSQLQualifiedName> name = Provider.GetDefaultDatabaseName(&Context, Connection.get());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetItem(0)->Text().toStdString(), database.toStdString());
    // The first catalog question reads the version once.
    EXPECT_FALSE(Provider.AutoCalcServerVersion());
    EXPECT_GE(Provider.ServerVersionNumber(), 101100);

    QStringList databases;
    Provider.GetDatabasesList(&Context, Connection.get(), databases);
    EXPECT_TRUE(databases.contains(database)) << databases.join(u',').toStdString();

    // Loads into the fixture's container, which the relations call below then works on.
    Provider.LoadMetadataObjects(&Context, Connection.get(), Container.get(), nullptr, nullptr);
    QStringList found;
    // Objects without a name are passed over. Both sides are compared in lower case, since a
    // server may store table names in another case than the one given.
    for (int i = 0; i < Container->Count(); ++i)
        if (Container->GetItem(i)->Name())
            found << Container->GetItem(i)->Name()->Text().toLower();
    EXPECT_TRUE(found.contains(T.toLower())) << found.join(u',').toStdString();
    EXPECT_TRUE(found.contains(U.toLower())) << found.join(u',').toStdString();
    EXPECT_NO_THROW(
        Provider.LoadMetadataRelations(&Context, Connection.get(), Container.get(), nullptr, nullptr));
}

TEST_F(MySQLServer, FieldsQueryBindsTheNames)
{
    TvqMetadataTable *table = TableObject(T);
    Provider.LoadFieldsByQuery(&Context, Connection.get(), table);
    EXPECT_EQ(FieldsOf(table).toStdString(),
              "id int pk=1 null=0, name varchar pk=0 null=1, qty int pk=0 null=1, "
              "price decimal pk=0 null=1, d date pk=0 null=1");

    // Names holding a quote and a back quote reach the server intact, on both query forms.
    const QString odd = T + QStringLiteral("o'x`y");
    // Only the SQL text needs the back quote doubled. TableObject gets the plain name, so any
    // quoting needed by the fields query is left to the provider.
    QString quoted = odd;
    quoted.replace(QStringLiteral("`"), QStringLiteral("``"));
    Exec(QStringLiteral("CREATE TABLE `%1` (k INTEGER NOT NULL PRIMARY KEY, v VARCHAR(7))").arg(quoted));
    // Drops the extra table however the test is left, by a failure or an exception, and while the
    // connection is still open, as TearDown comes later. The destructor swallows errors because
    // one that throws would end the program.
    struct DropOdd
    {
        MySQLServer *Test;
        QString Name;
        ~DropOdd()
        {
            try {
                Test->Exec(QStringLiteral("DROP TABLE `%1`").arg(Name));
            } catch (const std::exception &) {
            }
        }
    } dropOdd{this, quoted};
    // Setting the number by hand makes the provider take each of its two query forms in turn
    // against the same server.
    for (int version : {50000, 40100}) {
        Provider.SetServerVersionNumber(version);
        TvqMetadataTable *oddTable = TableObject(odd);
        Provider.LoadFieldsByQuery(&Context, Connection.get(), oddTable);
        // Ten characters are exactly "k int pk=1", so only the first field's name, type and key
        // flag are compared. The count below covers the second field.
        EXPECT_EQ(FieldsOf(oddTable).left(10).toStdString(), "k int pk=1") << version;
        EXPECT_EQ(oddTable->Fields()->Count(), 2) << version;
    }
}

TEST_F(MySQLServer, RowsAreTheSameAfterTheRoundTrip)
{
    int run = 0;
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("mysql_rows.txt"))) {
        QString sql = e.Value(QStringLiteral("select"));
        // The corpus names its tables {t} and {u}, as the real names are not known before SetUp.
        sql.replace(QStringLiteral("{t}"), T).replace(QStringLiteral("{u}"), U);
        if (lumora::test::expectSameRowsAfterRoundTrip(Context, *Connection, sql, e.Where.toStdString()))
            ++run;
    }
    // Only statements for which the helper returns true are counted. The lower bound keeps the
    // test from passing on an empty corpus or one that was mostly passed over.
    EXPECT_GT(run, 20);
}

TEST_F(MySQLServer, RowsAreTheSameThroughTheBuilder)
{
    // The same corpus as above, but written back by the query builder. The helper gets the
    // provider and not the fixture's Context.
    const auto throughBuilder = lumora::test::builderWriteBack(&Provider);
    int run = 0;
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("mysql_rows.txt"))) {
        QString sql = e.Value(QStringLiteral("select"));
        sql.replace(QStringLiteral("{t}"), T).replace(QStringLiteral("{u}"), U);
        if (lumora::test::expectSameRowsAfterWriteBack(throughBuilder, *Connection, sql,
                                                       e.Where.toStdString()))
            ++run;
    }
    EXPECT_GT(run, 20);
}
