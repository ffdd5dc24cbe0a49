// Union designs sorted by their output rows run on a real server and return the rows of the statement
// written by hand with the result's names, in the same order. Built once per server (UNION_ORDER_SERVER,
// UNION_ORDER_DIALECT: the registered name of its dialect).
#include "ModelFixture.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "fixtures/same_rows.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"

#define UNION_ORDER_CAT2(a, b) a##b
#define UNION_ORDER_CAT(a, b) UNION_ORDER_CAT2(a, b)
#define UNION_ORDER_SUITE UNION_ORDER_CAT(UNION_ORDER_SERVER, UnionOrder)

namespace {

using lumora::test::TestServer;

class UNION_ORDER_SUITE : public ModelFixture
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(TestServer::UNION_ORDER_SERVER);
        Connection =
            std::make_unique<dac::Connection>(lumora::test::serverSettings(TestServer::UNION_ORDER_SERVER));
        Connection->connect();
        UseDialect(QStringLiteral(UNION_ORDER_DIALECT));
        Builder->SetWorkOffline(true);
        Customers = lumora::test::uniqueObjectName(QStringLiteral("uo_clientes"));
        Orders = lumora::test::uniqueObjectName(QStringLiteral("uo_pedidos"));
        for (const QString &Sql :
             {QStringLiteral(
                  "CREATE TABLE {c} (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(20), uf CHAR(2), "
                  "status VARCHAR(10))"),
              QStringLiteral("CREATE TABLE {p} (id INTEGER NOT NULL PRIMARY KEY, cliente_id INTEGER, total "
                             "INTEGER, status VARCHAR(10))"),
              QStringLiteral("INSERT INTO {c} VALUES (1, 'Ana', 'SP', 'ativo')"),
              QStringLiteral("INSERT INTO {c} VALUES (2, 'Rui', 'RJ', 'inativo')"),
              QStringLiteral("INSERT INTO {c} VALUES (3, 'Eva', 'SP', 'inativo')"),
              QStringLiteral("INSERT INTO {c} VALUES (4, 'Ivo', 'MG', 'ativo')"),
              QStringLiteral("INSERT INTO {p} VALUES (10, 1, 50, 'aberto')"),
              QStringLiteral("INSERT INTO {p} VALUES (11, 1, 70, 'pago')"),
              QStringLiteral("INSERT INTO {p} VALUES (12, 2, 90, 'pago')"),
              QStringLiteral("INSERT INTO {p} VALUES (13, 3, 20, 'aberto')")})
            Execute(Sql);
    }
    void TearDown() override
    {
        if (!Connection)
            return;
        for (const QString &Table : {Orders, Customers})
            try {
                Execute(QStringLiteral("DROP TABLE ") + Table);
            } catch (const std::exception &) {
                // Cleaning up after a failed test must not hide its failure.
            }
    }
    QString Named(QString Sql) const
    {
        return Sql.replace(QStringLiteral("{c}"), Customers).replace(QStringLiteral("{p}"), Orders);
    }
    void Execute(const QString &Sql)
    {
        dac::Query Query(*Connection);
        Query.setSql(Named(Sql));
        Query.execute();
    }

    std::unique_ptr<dac::Connection> Connection;
    QString Customers, Orders;
};

// union_order.txt: each design of the server's dialect, sorted in the grid as the entry says, is written by
// the builder; the server returns for that text the rows of the entry's own statement, in its order.
TEST_F(UNION_ORDER_SUITE, SortedUnionDesignsReturnTheRowsOfTheirResultsNamesInOrder)
{
    int Run = 0;
    for (const TableEntry &E : ReadTable(QStringLiteral("union_order.txt"))) {
        const std::string Where =
            "union_order.txt:" + std::to_string(E.Line) + " " + E.Value(QStringLiteral("what")).toStdString();
        SCOPED_TRACE(Where);
        const QString Only = E.Value(QStringLiteral("only"));
        if (!Only.isEmpty() && !Only.split(u' ').contains(QStringLiteral(UNION_ORDER_DIALECT)))
            continue;
        Builder->SetSQL(Named(E.Value(QStringLiteral("design"))));
        TvqSelectList *List = Builder->RootQuery()->GetFirstUnionSubQuery()->SelectList();
        const QString Sorts = E.Value(QStringLiteral("sort"));
        for (const QString &Sort : Sorts.split(u',', Qt::SkipEmptyParts)) {
            const int Row = Sort.section(u':', 0, 0).trimmed().toInt();
            ASSERT_GE(Row, 1);
            ASSERT_LT(Row, List->GetCount());
            List->GetItem(Row - 1)->SetSortTypeText(Sort.section(u':', 1).trimmed());
        }
        FlushPosted();
        const QString Written = Builder->GetSQL();
        if (lumora::test::expectSameRowsAfterWriteBack([&](const QString &) { return Written; }, *Connection,
                                                       Named(E.Value(QStringLiteral("same"))), Where))
            ++Run;
    }
    EXPECT_GE(Run, 8);
}

} // namespace
