// Catalog statements of servers that do not run here, run on SQLite tables holding the rows those
// servers' catalogs really hold for a small schema: the statements' joins and pairings are checked,
// not only how the fetchers read rows shaped like the answer.
#include "fixtures/test_servers.h"
#include "loaders_support.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/metadata/vqDacDataset.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"

#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

// Runs the statements on SQLite. SQLite reserves PRIMARY, which Informix's sysreferences uses as a
// column name: that one column reference is quoted for SQLite.
class EmulatedCatalog : public TvqConnectionLoadEnvironment
{
public:
    EmulatedCatalog(dac::Connection &connection, TvqUniversalSyntaxServerType server)
        : TvqConnectionLoadEnvironment(connection, ServerDescriptorFor(server))
    {
    }
    std::unique_ptr<TvqMetadataDataset> ExecSQLDataset(const QString &sql, const TvqParams &params) override
    {
        QString local = sql;
        local.replace(QLatin1String("r.primary"), QLatin1String("r.\"primary\""));
        return TvqConnectionLoadEnvironment::ExecSQLDataset(local, params);
    }
};

class CatalogEmulation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(TestServer::SQLite));
        connection->connect();
    }
    void Run(const QStringList &statements)
    {
        for (const QString &sql : statements) {
            dac::Query query(*connection);
            query.setSql(sql);
            query.execute();
        }
    }
    static QString Relations(const TvqMetadataRecords &records)
    {
        QStringList lines = RelationLines(records);
        lines.sort();
        return lines.join("; ");
    }
    static void AddTable(TvqMetadataRecords &records, const QString &schema, const QString &name)
    {
        TvqLoadedObject object;
        object.Kind = TvqObjectKind::Table;
        object.Schema = schema;
        object.Name = name;
        records.AddObject(object, nullptr);
    }

    std::unique_ptr<dac::Connection> connection;
};

} // namespace

TEST_F(CatalogEmulation, InformixPairsEveryKeyPartInOrder)
{
    // customer (cust_no 1, region 2, name 3) has the primary key (region, cust_no); orders (ord_no 1,
    // cust_region 2, cust_no 3, rep 4) refers to it with (cust_region, cust_no), and item (item_no 1,
    // ord 2) to orders with a one-column key. The catalog lists each key's columns by number in its
    // index's part1, part2, ... (unused parts 0; a descending column negative).
    QStringList parts;
    for (int k = 1; k <= 16; ++k)
        parts.append(QStringLiteral("part%1 smallint default 0").arg(k));
    Run({"create table systables (tabid integer, tabname varchar(128), owner varchar(32), tabtype char(1))",
         "create table syscolumns (tabid integer, colno smallint, colname varchar(128))",
         "create table sysconstraints (constrid integer, constrname varchar(128), owner varchar(32), "
         "tabid integer, constrtype char(1), idxname varchar(128))",
         "create table sysreferences (constrid integer, \"primary\" integer, ptabid integer)",
         "create table sysindexes (idxname varchar(128), owner varchar(32), tabid integer, idxtype "
         "char(1), " +
             parts.join(", ") + ")",
         "insert into systables values (100, 'customer', 'app', 'T'), (101, 'orders', 'app', 'T'), "
         "(102, 'item', 'app', 'T'), (1, 'systables', 'informix', 'T')",
         "insert into syscolumns values (100, 1, 'cust_no'), (100, 2, 'region'), (100, 3, 'name'), "
         "(101, 1, 'ord_no'), (101, 2, 'cust_region'), (101, 3, 'cust_no'), (101, 4, 'rep'), "
         "(102, 1, 'item_no'), (102, 2, 'ord')",
         "insert into sysconstraints values (200, 'u100_1', 'app', 100, 'P', ' 100_1'), "
         "(201, 'u101_2', 'app', 101, 'P', ' 101_2'), (202, 'r101_3', 'app', 101, 'R', ' 101_3'), "
         "(203, 'r102_4', 'app', 102, 'R', ' 102_4')",
         "insert into sysreferences values (202, 200, 100), (203, 201, 101)",
         "insert into sysindexes (idxname, owner, tabid, idxtype, part1, part2) values "
         "(' 100_1', 'app', 100, 'U', 2, 1), (' 101_2', 'app', 101, 'U', 1, 0), "
         "(' 101_3', 'app', 101, 'D', 2, -3), (' 102_4', 'app', 102, 'D', 2, 0)"});
    EmulatedCatalog env(*connection, ustInformix);
    TvqMetadataRecords records;
    TvqLoadMetadataArgs args{&env, &records, nullptr, {}};
    ASSERT_TRUE(InformixLoadMetadataObjects(args));
    ASSERT_TRUE(InformixLoadMetadataRelations(args));
    EXPECT_EQ(Relations(records),
              "customer(region,cust_no)->app.orders(cust_region,cust_no); orders(ord_no)->app.item(ord)");
}

TEST_F(CatalogEmulation, SqlAnywhereKeysOfTwoTablesWithTheSameKeyId)
{
    // SQL Anywhere numbers each table's foreign keys from 1: lines and notes both have key 1 to orders.
    Run({"attach ':memory:' as SYS", "create table SYS.SYSUSERPERM (user_id integer, user_name varchar(128))",
         "create table SYS.SYSTABLE (table_id integer, table_name varchar(128), creator integer)",
         "create table SYS.SYSCOLUMN (table_id integer, column_id integer, column_name varchar(128))",
         "create table SYS.SYSFOREIGNKEY (foreign_table_id integer, foreign_key_id integer, "
         "primary_table_id integer, role varchar(128))",
         "create table SYS.SYSFKCOL (foreign_table_id integer, foreign_key_id integer, "
         "foreign_column_id integer, primary_column_id integer)",
         "insert into SYS.SYSUSERPERM values (1, 'DBA')",
         "insert into SYS.SYSTABLE values (700, 'orders', 1), (701, 'lines', 1), (702, 'notes', 1)",
         "insert into SYS.SYSCOLUMN values (700, 1, 'num'), (700, 2, 'region'), (701, 1, 'order_num'), "
         "(701, 2, 'order_region'), (702, 1, 'about_num'), (702, 2, 'about_region')",
         "insert into SYS.SYSFOREIGNKEY values (701, 1, 700, 'orders'), (702, 1, 700, 'orders')",
         "insert into SYS.SYSFKCOL values (701, 1, 1, 1), (701, 1, 2, 2), (702, 1, 1, 1), (702, 1, 2, 2)"});
    EmulatedCatalog env(*connection, ustSybase);
    TvqMetadataRecords records;
    AddTable(records, "DBA", "orders");
    TvqLoadMetadataArgs args{&env, &records, nullptr, {}};
    ASSERT_TRUE(SybaseASALoadMetadataRelations(args));
    EXPECT_EQ(Relations(records), "orders(num,region)->DBA.lines(order_num,order_region); "
                                  "orders(num,region)->DBA.notes(about_num,about_region)");
}
