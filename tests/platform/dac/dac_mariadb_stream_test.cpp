// MariaDB results read as they are asked for (interleaved queries) on the real server: the values the
// driver's whole reads give, rows set aside when another statement needs the connection or when the
// server would give up on them, results closed early, errors after some rows, a lost connection, several
// result sets, statements without rows, parameters, and the session's own state around all of it.
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/Metadata.h"
#include "platform/dac/Query.h"
#include "platform/dac/Session.h"

#include <QDateTime>
#include <QScopeGuard>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using lumora::test::TestServer;

namespace {

// count rows: the number and a text, so that a row has some width on the line.
QString rowsSql(qint64 count)
{
    // seq_1_to_N is a table of MariaDB's Sequence engine, whose rows are made as they are read, so
    // fifty million of them take no storage. The count becomes part of the table name:
    // rowsSql(100) reads seq_1_to_100 and gives (1, 'linha 1') up to (100, 'linha 100').
    return QStringLiteral("SELECT seq AS n, CONCAT('linha ', seq) AS texto FROM seq_1_to_%1").arg(count);
}

// One connection is shared by the helpers of a test. open() leaves an interleaved query reading on
// it, while scalar() and execute() send ordinary statements through the same connection; that
// clash is what most of the tests provoke. Temporary tables and user variables live as long as
// this connection.
class MariaDbStream : public ::testing::Test
{
protected:
    // Kept after SetUp because a test that kills its connection needs further ones with the same
    // settings.
    dac::ConnectionSettings settings;
    std::unique_ptr<dac::Connection> connection;

    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(TestServer::MariaDB);
        settings = lumora::test::serverSettings(TestServer::MariaDB);
        connection = std::make_unique<dac::Connection>(settings);
        connection->connect();
    }

    // The text goes in before the parameters, since setParam refuses a name that the text does not
    // have, and the interleaved flag is set before open(). The query is returned by pointer so
    // that a test can choose the moment it ends, with reset() or at the end of a block.
    std::unique_ptr<dac::Query> open(const QString &sql, const QVariantMap &params = {},
                                     bool interleaved = true)
    {
        auto query = std::make_unique<dac::Query>(*connection);
        query->setSql(sql);
        query->setInterleaved(interleaved);
        for (auto it = params.begin(); it != params.end(); ++it)
            query->setParam(it.key(), it.value());
        query->open();
        return query;
    }

    // Reads the first column of the first row. With interleaved rows still unread on the
    // connection, this statement is what forces them aside, so a test calls it for that effect as
    // much as for its value.
    QVariant scalar(const QString &sql)
    {
        dac::Query query(*connection);
        query.setSql(sql);
        query.open();
        EXPECT_TRUE(query.next()) << sql.toStdString();
        return query.value(0);
    }

    // The query ends with the call, so nothing of it is left open on the connection afterwards.
    qint64 execute(const QString &sql)
    {
        dac::Query query(*connection);
        query.setSql(sql);
        return query.execute();
    }

    // Reads the rest of the rows and checks that they go on from number first.
    static qint64 readOn(dac::Query &query, qint64 first)
    {
        // Comparing every number, not just the count, catches rows lost, doubled or out of order.
        // A DacError thrown by next() passes through to the caller, which several tests wait for.
        qint64 expected = first;
        while (query.next()) {
            if (query.value(0).toLongLong() != expected) {
                ADD_FAILURE() << "row " << expected << " reads " << query.value(0).toLongLong();
                // Stops at the first wrong row: one gap would otherwise report a failure for each
                // of the many rows after it.
                return expected;
            }
            ++expected;
        }
        // The number of the last row read. After ten rows, readOn(rows, 11) gives 200000 if the
        // result goes that far, and 10 if no row was left.
        return expected - 1;
    }
};

// A column type and a value of it, as SQL.
struct TypeCase
{
    // Both texts are pasted into SQL as they stand, so a value carries its own quotes or is an
    // expression such as REPEAT('x', 100000).
    const char *type;
    const char *value;
};

// A new entry is covered by adding it here, as the table, its rows and the comparison are built
// from this list. Several values sit at the edge of their type: 18446744073709551615 does not fit
// a signed 64-bit integer, and x'0001FF' has a zero byte that would end a C string. Types must
// accept NULL for the second row, hence the explicit NULL after TIMESTAMP.
const TypeCase kTypes[] = {
    {"TINYINT", "-5"},
    {"TINYINT UNSIGNED", "250"},
    {"SMALLINT", "-300"},
    {"SMALLINT UNSIGNED", "65000"},
    {"MEDIUMINT", "70000"},
    {"INT", "-2147483648"},
    {"INT UNSIGNED", "4294967295"},
    {"BIGINT", "-9223372036854775808"},
    {"BIGINT UNSIGNED", "18446744073709551615"},
    {"DECIMAL(30,10)", "12345678901234567890.0123456789"},
    {"DECIMAL(5,2)", "-1.25"},
    {"FLOAT", "6673.81"},
    {"DOUBLE", "0.1"},
    {"DOUBLE", "-1.5e300"},
    {"DATE", "'2024-02-29'"},
    {"TIME", "'-838:59:59'"},
    {"TIME(3)", "'10:11:12.345'"},
    {"DATETIME", "'2024-05-06 07:08:09'"},
    {"DATETIME(6)", "'2024-05-06 07:08:09.123456'"},
    {"TIMESTAMP NULL", "'2024-05-06 07:08:09'"},
    {"YEAR", "2024"},
    {"CHAR(3)", "'ab'"},
    {"VARCHAR(40)", "'Zürich — 東京'"},
    {"VARCHAR(10) COLLATE utf8mb4_bin", "'Bin'"},
    {"TEXT", "REPEAT('ç', 3000)"},
    {"LONGTEXT", "REPEAT('x', 100000)"},
    {"VARBINARY(4)", "x'0001FF'"},
    {"BLOB", "x'00FF00'"},
    {"ENUM('x','y')", "'y'"},
    {"SET('p','q')", "'p,q'"},
    {"JSON", "'{\"a\": 1}'"},
};

TEST_F(MariaDbStream, RowsReadAsAskedHoldTheValuesOfTheWholeRead)
{
    QStringList columns, values, nulls;
    for (size_t i = 0; i < std::size(kTypes); ++i) {
        // The index in the name keeps columns apart when a type comes twice, as DOUBLE does: the
        // first entry becomes "c0 TINYINT".
        columns << QStringLiteral("c%1 %2").arg(i).arg(QLatin1String(kTypes[i].type));
        values << QLatin1String(kTypes[i].value);
        nulls << QStringLiteral("NULL");
    }
    execute(
        QStringLiteral("CREATE TEMPORARY TABLE tipos (k INT, %1)").arg(columns.join(QStringLiteral(", "))));
    // Row 1 holds the values and row 2 a NULL in every typed column, so nulls are compared for
    // each type as well.
    execute(QStringLiteral("INSERT INTO tipos VALUES (1, %1), (2, %2)")
                .arg(values.join(QStringLiteral(", ")), nulls.join(QStringLiteral(", "))));

    // Collects the rows from the query's present position to its end, each value taken by index so
    // that equal column names could not matter.
    const auto read = [](dac::Query &query) {
        QList<QVariantList> rows;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.fieldCount(); ++i)
                row << query.value(i);
            rows << row;
        }
        return rows;
    };
    const QString all = QStringLiteral("SELECT * FROM tipos ORDER BY k");
    // The yardstick: the same table read without interleaving. The definitions and rows are copied
    // out, because the query is closed before the interleaved reads start.
    std::unique_ptr<dac::Query> whole = open(all, {}, false);
    const dac::FieldDefinitions fields = whole->fieldDefinitions();
    const QList<QVariantList> expected = read(*whole);
    whole.reset();
    // Without both rows the loops below would compare little or nothing and still pass.
    ASSERT_EQ(expected.size(), 2);

    // Text, and a prepared statement with a parameter the server binds.
    const struct
    {
        const char *shape;
        QString sql;
        // For the prepared shape the condition becomes 'k' = 'k', true for both rows, so the
        // result must equal the plain one although a parameter was bound.
        QVariantMap params;
    } shapes[] = {
        {"text", all, {}},
        {"prepared",
         QStringLiteral("SELECT * FROM tipos WHERE :CHAVE = 'k' ORDER BY k"),
         {{QStringLiteral("CHAVE"), QStringLiteral("k")}}},
    };
    for (const auto &shape : shapes) {
        SCOPED_TRACE(shape.shape);
        std::unique_ptr<dac::Query> streamed = open(shape.sql, shape.params);
        // Taken before the first next(), so the definitions must be known from opening the
        // statement and not from a row.
        const dac::FieldDefinitions streamedFields = streamed->fieldDefinitions();
        const QList<QVariantList> rows = read(*streamed);
        ASSERT_EQ(streamedFields.size(), fields.size());
        ASSERT_EQ(rows.size(), expected.size());
        for (int c = 0; c < fields.size(); ++c) {
            // Column 0 is k, which is not in kTypes, so the list is one behind the columns: column
            // 1 is kTypes[0], the TINYINT.
            const char *type = c == 0 ? "INT" : kTypes[c - 1].type;
            SCOPED_TRACE(type);
            EXPECT_EQ(streamedFields[c], fields[c]);
            for (int r = 0; r < rows.size(); ++r) {
                // Compared on its own because QVariant's equality converts between numeric types:
                // an int 5 equals a 64-bit 5, and a changed type would go unseen.
                EXPECT_EQ(rows[r][c].metaType(), expected[r][c].metaType()) << "row " << r;
                // Equality looks at the held values and not at the null flag, so a null text could
                // pass for an empty one without this check.
                EXPECT_EQ(rows[r][c].isNull(), expected[r][c].isNull()) << "row " << r;
                // The message cuts the values to 60 characters, as the LONGTEXT one is 100000
                // long.
                EXPECT_EQ(rows[r][c], expected[r][c])
                    << "row " << r << ": " << rows[r][c].toString().left(60).toStdString() << " / "
                    << expected[r][c].toString().left(60).toStdString();
            }
        }
    }
}

TEST_F(MariaDbStream, ParametersAreBoundByTheServer)
{
    const QString longText(5000, QLatin1Char('z'));
    // The first text has a quote, a question mark, a backslash and a name with a colon, which
    // would break or change the statement if it were pasted into it. The empty text and the null
    // stand side by side because they must stay distinct.
    const QVariant cases[] = {
        QStringLiteral("it's; 'quoted' ? and \\ :NOT_A_PARAM"),
        QStringLiteral(""),
        QVariant(),
        QStringLiteral("Zürich — 東京"),
        longText, // longer than the room first given to a column
    };
    for (const QVariant &value : cases) {
        SCOPED_TRACE(value.toString().left(40).toStdString());
        // The parameter appears twice under one name and gets one value. The condition holds for
        // every row whatever is bound, through the first half for NULL and through seq > 0
        // otherwise, so three rows are due in all cases.
        std::unique_ptr<dac::Query> query =
            open(QStringLiteral("SELECT :V AS v, seq FROM seq_1_to_3 WHERE :V IS NULL OR seq > 0"),
                 {{QStringLiteral("V"), value}});
        int rows = 0;
        while (query->next()) {
            ++rows;
            // toString() gives an empty text for both NULL and '', so this comparison is the one
            // that tells them apart.
            EXPECT_EQ(query->value(0).isNull(), value.isNull());
            EXPECT_EQ(query->value(0).toString(), value.toString());
        }
        EXPECT_EQ(rows, 3);
    }
}

TEST_F(MariaDbStream, AnotherStatementFirstSetsTheRowsLeftOnTheLineAside)
{
    // Long enough that after a hundred rows the rest is still on its way.
    std::unique_ptr<dac::Query> rows = open(rowsSql(200000));
    for (int i = 1; i <= 100; ++i)
        ASSERT_TRUE(rows->next());
    // A MariaDB connection carries one result at a time: while unread rows hold the line, no other
    // statement can be sent on it.
    EXPECT_TRUE(connection->lineHeld());

    // Statements of every kind the window sends meanwhile: a query, a catalog lookup, a transaction.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 7")).toInt(), 7);
    // Rows 101 to 200000 have been read off the connection by now, so the statements that follow
    // find it free.
    EXPECT_FALSE(connection->lineHeld());
    // information_schema has a view named COLUMNS on every MariaDB server, so there is something
    // to find without creating a table.
    const dac::MemoryTable columns = dac::metadata(
        *connection, QStringLiteral("Columns"), {{QStringLiteral("TABLE_NAME"), QStringLiteral("COLUMNS")}});
    EXPECT_GT(columns.rowCount(), 0);
    // The transaction begins and ends while the query is still open; its rows, already set aside,
    // must not be cut short by the commit.
    connection->beginTransaction();
    connection->commit();

    // The current row is still the one read before, and the rest follow in order.
    EXPECT_EQ(rows->value(0).toLongLong(), 100);
    EXPECT_EQ(rows->value(1).toString(), QStringLiteral("linha 100"));
    // Reading now goes through the rows set aside, from row 101 to the last.
    EXPECT_EQ(readOn(*rows, 101), 200000);
    EXPECT_FALSE(rows->nextResultSet());
}

TEST_F(MariaDbStream, ACatalogListingLeavesTheRowsOnTheLine)
{
    // A completion lookup while a long result is half read: the listing reads the same on any connection
    // of the user, so the rows need not be read out of the way first.
    const QString table = lumora::test::uniqueObjectName(QStringLiteral("stream_lista"));
    // Two columns, so the listing below is expected to have two rows for "Columns" and one for
    // "Tables".
    execute(QStringLiteral("CREATE TABLE %1 (alfa INT, beta VARCHAR(10))").arg(table));
    // Declared before the rows, so it runs after they are destroyed: were a check to fail midway,
    // the DROP would not have fifty million rows to set aside first.
    const auto drop = qScopeGuard([&] { execute(QStringLiteral("DROP TABLE IF EXISTS ") + table); });
    std::unique_ptr<dac::Query> rows = open(rowsSql(50000000));
    ASSERT_TRUE(rows->next());
    for (const char *kind : {"Columns", "Tables"}) {
        SCOPED_TRACE(kind);
        const dac::MemoryTable listed =
            dac::metadata(*connection, QLatin1String(kind), {{QStringLiteral("TABLE_NAME"), table}});
        EXPECT_EQ(listed.rowCount(), QLatin1String(kind) == QLatin1String("Columns") ? 2 : 1);
        // Had the listing gone through this connection, the rest of the rows would have been read
        // aside and the line released.
        EXPECT_TRUE(connection->lineHeld());
    }
    // Row 1 was read before the listings, so the sequence must go on at 2 without a gap.
    for (int i = 2; i <= 1000; ++i) {
        ASSERT_TRUE(rows->next());
        ASSERT_EQ(rows->value(0).toInt(), i);
    }
    // Ends the query with nearly all rows unread; the statement after it shows that the connection
    // can still be used.
    rows.reset();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 'depois'")).toString(), QStringLiteral("depois"));
}

TEST_F(MariaDbStream, QueriesReadWholeThatEndWhileRowsAreOnTheLineLeaveThemAlone)
{
    // Queries of the driver's own reading (a batch, a prepared statement), still open when the rows of
    // another start to come, end in the middle of them.
    auto batch = std::make_unique<dac::Query>(*connection);
    // The second result set is never asked for, so the batch ends with something still pending.
    batch->setSql(QStringLiteral("SELECT 1; SELECT 2"));
    batch->open();
    auto prepared = std::make_unique<dac::Query>(*connection);
    prepared->setSql(QStringLiteral("SELECT :A AS a"));
    prepared->setParam(QStringLiteral("A"), 5);
    prepared->open();
    // Both earlier queries are open at this point, and from here on the line belongs to these
    // rows.
    std::unique_ptr<dac::Query> rows = open(rowsSql(100000));
    ASSERT_TRUE(rows->next());
    // Ending the batch and the prepared statement must take nothing off the line. If either read
    // from it or waited for an answer there, it would meet the rows of the third query, and the
    // sequence from row 2 would break.
    batch.reset();
    prepared.reset();
    EXPECT_EQ(readOn(*rows, 2), 100000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 3")).toInt(), 3);
}

TEST_F(MariaDbStream, AResultClosedEarlyIsStoppedOnTheServer)
{
    // Fifty million rows, half a gigabyte on the line: the server is stopped instead of sending them.
    const QString sentSql = QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                           "WHERE VARIABLE_NAME = 'BYTES_SENT'");
    // An empty map picks the plain text and a filled one the prepared statement, as the two are
    // read in different ways and both have to be stopped.
    const QVariantMap kinds[] = {{}, {{QStringLiteral("ROTULO"), QStringLiteral("com parametro")}}};
    for (const QVariantMap &params : kinds) {
        SCOPED_TRACE(params.isEmpty() ? "text" : "prepared");
        // BYTES_SENT is counted per session, so it has to be asked on the same connection before
        // and after the rows.
        const qint64 sentBefore = scalar(sentSql).toLongLong();
        {
            std::unique_ptr<dac::Query> rows = open(
                params.isEmpty() ? rowsSql(50000000)
                                 : QStringLiteral("SELECT seq AS n, :ROTULO AS r FROM seq_1_to_50000000"),
                params);
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(rows->next());
            // Closed by hand inside the block, so that the state of the line can be checked while
            // the query object still exists.
            rows->close();
            EXPECT_FALSE(connection->lineHeld());
        }
        // The hundred megabytes allow for what was already under way when the server was stopped,
        // and are still far below the half gigabyte of the whole result.
        EXPECT_LT(scalar(sentSql).toLongLong() - sentBefore, 100 * 1024 * 1024);
        // A stop that reached the server too late would strike this statement instead of the one
        // it was meant for.
        EXPECT_EQ(scalar(QStringLiteral("SELECT 'depois'")).toString(), QStringLiteral("depois"));
    }
}

TEST_F(MariaDbStream, WhatIsNotASingleQueryRunsToItsEndWhenClosedEarly)
{
    // Texts that change data as their rows go out: stopping one would leave the change undone or cut short.
    const QString table = lumora::test::uniqueObjectName(QStringLiteral("stream_fim"));
    const QString copied = lumora::test::uniqueObjectName(QStringLiteral("stream_copia"));
    const QString procedure = lumora::test::uniqueObjectName(QStringLiteral("stream_proc"));
    execute(QStringLiteral("CREATE TABLE %1 (a INT)").arg(table));
    execute(QStringLiteral("CREATE TABLE %1 (a INT)").arg(copied));
    // The insert comes after the SELECT, so it happens only if the procedure runs on past its
    // 300000 rows.
    execute(QStringLiteral("CREATE PROCEDURE %1() BEGIN SELECT seq FROM seq_1_to_300000; "
                           "INSERT INTO %2 VALUES (2); END")
                .arg(procedure, table));
    const auto drop = qScopeGuard([&] {
        execute(QStringLiteral("DROP PROCEDURE IF EXISTS ") + procedure);
        execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        execute(QStringLiteral("DROP TABLE IF EXISTS ") + copied);
    });
    // Each returns far more than the line holds (a hundred megabytes for the RETURNING ones).
    const QString returned = QStringLiteral(" RETURNING a, REPEAT('x', 200) AS pad");
    // The order of the cases matters: the DELETE works on the rows the INSERT before it has put
    // in. Of 1 to 500000 it removes those above 100, which leaves 100.
    const struct
    {
        QString text;
        QString check;
        qint64 expected;
    } cases[] = {
        {QStringLiteral("SELECT seq FROM seq_1_to_300000; INSERT INTO %1 VALUES (1)").arg(table),
         QStringLiteral("SELECT count(*) FROM %1 WHERE a = 1").arg(table), 1},
        {QStringLiteral("CALL %1()").arg(procedure), QStringLiteral("SELECT count(*) FROM %1 WHERE a = 2").arg(table),
         1},
        {QStringLiteral("INSERT INTO %1 SELECT seq FROM seq_1_to_500000").arg(copied) + returned,
         QStringLiteral("SELECT count(*) FROM ") + copied, 500000},
        {QStringLiteral("DELETE FROM %1 WHERE a > 100").arg(copied) + returned,
         QStringLiteral("SELECT count(*) FROM ") + copied, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        std::unique_ptr<dac::Query> rows = open(c.text);
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(rows->next());
        // Destroying the query is the early close here. It has to let the statement finish, with
        // ten rows read and hundreds of thousands still to come.
        rows.reset();
        EXPECT_FALSE(connection->lineHeld());
        // Counts the effect after the close: a statement cut short would leave fewer inserted
        // rows, or more undeleted ones, than expected.
        EXPECT_EQ(scalar(c.check).toLongLong(), c.expected);
    }
}

// For row 2001 the subquery's limit is 2001 - 2000 = 1 and it finds one value; for row 2002 the
// limit is 2 and it finds two, which is the error. The CAST is needed because seq is unsigned: 1 -
// 2000 would already fail in the first row as out of range.
TEST_F(MariaDbStream, AnErrorAfterSomeRowsComesInPlaceOfTheNextRow)
{
    // Row 2002 has two values in its subquery: the server sends 2001 rows, then its error.
    const QString failing = QStringLiteral(
        "SELECT s.seq AS n, (SELECT seq FROM seq_1_to_2 WHERE seq <= CAST(s.seq AS SIGNED) - 2000) "
        "AS v FROM seq_1_to_5000 s");
    // The error can be met in two places: directly, when row 2002 is asked for, or while the rows
    // are being set aside for another statement. In the second case it must be kept with the rows
    // until the reader gets there.
    for (bool setAside : {false, true}) {
        SCOPED_TRACE(setAside ? "set aside" : "read off the line");
        std::unique_ptr<dac::Query> rows = open(failing);
        ASSERT_TRUE(rows->next());
        if (setAside) {
            // This statement succeeds although the rows moved out of its way end in an error,
            // which belongs to the other query.
            EXPECT_EQ(scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        }
        qint64 last = 1;
        try {
            // Returns only if the rows ended without an error; when next() throws, the assignment
            // does not happen and the catch below checks the error.
            last = readOn(*rows, 2);
            ADD_FAILURE() << "no error after row " << last;
        } catch (const dac::DacError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Subquery returns more than 1 row"));
            EXPECT_EQ(e.nativeCode(), QStringLiteral("1242"));
        }
        // After the error the result counts as ended: a further next() says false and does not
        // throw again.
        EXPECT_TRUE(rows->eof());
        EXPECT_FALSE(rows->next());
        EXPECT_FALSE(connection->lineHeld());
        EXPECT_EQ(scalar(QStringLiteral("SELECT 2")).toInt(), 2);
    }
}

TEST_F(MariaDbStream, ALostConnectionEndsTheRowsWithItsErrorNotAsTheirEnd)
{
    // The connection is killed from another one after ten rows, while far more rows than the line
    // holds are still to come.
    dac::Connection admin(settings);
    const QString procedure = lumora::test::uniqueObjectName(QStringLiteral("stream_perdida"));
    // Goes through the second connection, as the fixture's own is dead after the KILL. That
    // connection is not opened by hand; its first statement has to do it.
    const auto run = [&admin](const QString &sql) {
        dac::Query query(admin);
        query.setSql(sql);
        query.execute();
    };
    // The first result set is small enough to be read whole in ten rows. The second has two
    // million rows of over forty characters, more than the line holds, so the KILL finds the
    // server still sending it.
    run(QStringLiteral("CREATE PROCEDURE %1(IN pad VARCHAR(40)) BEGIN SELECT seq AS n FROM seq_1_to_10; "
                       "SELECT seq AS n, pad FROM seq_1_to_2000000; END")
            .arg(procedure));
    const auto drop = qScopeGuard([&] { run(QStringLiteral("DROP PROCEDURE IF EXISTS ") + procedure); });
    // The placeholder is filled with an SQL expression for the text shape and with a parameter
    // name for the prepared one; the rows are alike.
    const QString many = QStringLiteral("SELECT seq AS n, %1 AS pad FROM seq_1_to_50000000");
    const QString pad(40, QLatin1Char('x'));
    const struct
    {
        const char *shape;
        QString rows;
        QString sets;
        QVariantMap params;
    } shapes[] = {
        {"text",
         many.arg(QStringLiteral("REPEAT('x', 40)")),
         QStringLiteral("CALL %1(REPEAT('x', 40))").arg(procedure),
         {}},
        {"prepared",
         many.arg(QStringLiteral(":PAD")),
         QStringLiteral("CALL %1(:PAD)").arg(procedure),
         {{QStringLiteral("PAD"), pad}}},
    };
    // What the reader does once the connection is gone; the rows read on must go on from row 11.
    const struct
    {
        const char *reader;
        bool laterSet; // the rows are the procedure's: ten, then a later result set read whole
        // Must leave by a DacError: a reader that returns normally has taken the loss for the end
        // of the rows, and that is reported as a failure.
        std::function<void(dac::Connection &, dac::Query &)> read;
    } readers[] = {
        {"reads on", false, [](dac::Connection &, dac::Query &rows) { readOn(rows, 11); }},
        {"sets them aside for another statement", false,
         [](dac::Connection &connection, dac::Query &rows) {
             // The new statement first needs the line, so it runs into the lost connection and
             // fails. The older query must still give the rows that had arrived and then the
             // error, not a clean end.
             dac::Query other(connection);
             other.setSql(QStringLiteral("SELECT 1"));
             EXPECT_THROW(other.open(), dac::DacError);
             readOn(rows, 11);
         }},
        {"passes over them to the next result set", false,
         [](dac::Connection &, dac::Query &rows) { rows.nextResultSet(); }},
        {"reads the later result set", true,
         [](dac::Connection &, dac::Query &rows) {
             // The ten rows of the first set are all read, so none follow and the result is 11 - 1
             // = 10. The loss shows when the next set is read.
             EXPECT_EQ(readOn(rows, 11), 10);
             rows.nextResultSet();
         }},
    };
    for (const auto &shape : shapes) {
        for (const auto &reader : readers) {
            SCOPED_TRACE(std::string(shape.shape) + ", " + reader.reader);
            // Each case kills its connection, so the next one starts with a new one. The rows of
            // the previous round are gone by then, since they end with the loop body and refer to
            // the old connection.
            connection = std::make_unique<dac::Connection>(settings);
            connection->connect();
            // Asked before the rows are opened; afterwards this query would set them aside and
            // there would be nothing left on the line to lose.
            const QString id = scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
            std::unique_ptr<dac::Query> rows = open(reader.laterSet ? shape.sets : shape.rows, shape.params);
            for (int i = 1; i <= 10; ++i)
                ASSERT_TRUE(rows->next());
            // KILL with a plain id ends the whole connection and not just its running statement.
            run(QStringLiteral("KILL ") + id);
            try {
                reader.read(*connection, *rows);
                ADD_FAILURE() << "the rows ended as if they had all come";
            } catch (const dac::DacError &e) {
                // The same message and code are expected from every reader in both shapes,
                // whichever call happens to notice the loss.
                EXPECT_EQ(e.message(), QStringLiteral("Lost connection to server during query"));
                EXPECT_EQ(e.nativeCode(), QStringLiteral("2013"));
            }
            EXPECT_FALSE(connection->lineHeld());
        }
    }
}

TEST_F(MariaDbStream, TheFirstResultSetIsReadAsAskedAndTheOthersWhole)
{
    const QString procedure = lumora::test::uniqueObjectName(QStringLiteral("stream_sets"));
    // The procedure can be created although the last table does not exist, because its tables are
    // looked up when it runs. It yields rows, a second set, a statement without a set, and then an
    // error.
    execute(
        QStringLiteral("CREATE PROCEDURE %1(IN rotulo VARCHAR(10)) BEGIN SELECT seq AS n FROM seq_1_to_5000; "
                       "SELECT rotulo AS b, 2 AS c; DO 1; SELECT * FROM tabela_que_nao_existe_stream; END")
            .arg(procedure));
    const auto drop = qScopeGuard([&] { execute(QStringLiteral("DROP PROCEDURE IF EXISTS ") + procedure); });
    // A batch of statements, and a procedure called through a prepared statement.
    const struct
    {
        QString sql;
        QVariantMap params;
    } texts[] = {
        {QStringLiteral("SELECT seq AS n FROM seq_1_to_5000; SELECT 'dois' AS b, 2 AS c; DO 1; "
                        "SELECT * FROM tabela_que_nao_existe_stream"),
         {}},
        {QStringLiteral("CALL %1(:ROTULO)").arg(procedure),
         {{QStringLiteral("ROTULO"), QStringLiteral("dois")}}},
    };
    for (const auto &text : texts) {
        // Read to its end, or left after a few rows.
        for (int firstRows : {5000, 3}) {
            SCOPED_TRACE(text.sql.toStdString() + " " + std::to_string(firstRows));
            std::unique_ptr<dac::Query> query = open(text.sql, text.params);
            // With 3 the reader leaves 4997 rows of the first set unread, and nextResultSet has to
            // pass over them to reach the second.
            for (int i = 1; i <= firstRows; ++i) {
                ASSERT_TRUE(query->next());
                ASSERT_EQ(query->value(0).toInt(), i);
            }
            ASSERT_TRUE(query->nextResultSet());
            // The field count and names now describe the second set: two columns where the first
            // had one.
            ASSERT_EQ(query->fieldCount(), 2);
            EXPECT_EQ(query->fieldDefinitions()[0].name, QStringLiteral("b"));
            ASSERT_TRUE(query->next());
            EXPECT_EQ(query->value(0).toString(), QStringLiteral("dois"));
            EXPECT_EQ(query->value(1).toInt(), 2);
            EXPECT_FALSE(query->next());
            try {
                // DO 1 has no result set and is passed over. The failed statement behind it must
                // raise its error here, as a plain false would look like the normal end of the
                // batch.
                query->nextResultSet();
                ADD_FAILURE() << "the failed statement went unnoticed";
            } catch (const dac::DacError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("doesn't exist"))) << e.what();
            }
            // After the error nothing is left to read, so the connection is free for the next
            // statement.
            EXPECT_FALSE(connection->lineHeld());
            EXPECT_EQ(scalar(QStringLiteral("SELECT 3")).toInt(), 3);
        }
    }
}

TEST_F(MariaDbStream, StatementsWithoutRowsCountWhatTheyChanged)
{
    execute(QStringLiteral("CREATE TEMPORARY TABLE mudancas (a INT)"));
    // The cases build on one another: the UPDATE finds the rows 1, 2, 3 of the INSERT and changes
    // the two that are at least 2. Its parameter is bound as text and compared as a number by the
    // server.
    const struct
    {
        QString sql;
        QVariantMap params;
        qint64 affected;
    } cases[] = {
        {QStringLiteral("INSERT INTO mudancas VALUES (1), (2), (3)"), {}, 3},
        {QStringLiteral("UPDATE mudancas SET a = a + 10 WHERE a >= :MINIMO"),
         {{QStringLiteral("MINIMO"), QStringLiteral("2")}},
         2},
        {QStringLiteral("SET @stream_var = 5"), {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        dac::Query query(*connection);
        query.setSql(c.sql);
        // The flag asks for rows to be read as they come; a statement that has none must still
        // report its count and leave the line free.
        query.setInterleaved(true);
        for (auto it = c.params.begin(); it != c.params.end(); ++it)
            query.setParam(it.key(), it.value());
        EXPECT_EQ(query.execute(), c.affected);
        EXPECT_FALSE(query.isSelect());
        EXPECT_FALSE(query.next());
        EXPECT_FALSE(connection->lineHeld());
    }
    // 1 is below the limit and stays, 2 and 3 become 12 and 13.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(a ORDER BY a) FROM mudancas")).toString(),
              QStringLiteral("1,12,13"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT @stream_var")).toInt(), 5);
}

TEST_F(MariaDbStream, TheSessionKeepsItsVariablesTemporaryTablesAndTransaction)
{
    // Three kinds of state that a new connection would not have: a user variable, a temporary
    // table and an open transaction, here begun by SQL and not by beginTransaction().
    execute(QStringLiteral("SET @escolha = 'mantida'"));
    execute(QStringLiteral("CREATE TEMPORARY TABLE sessao (a INT)"));
    execute(QStringLiteral("START TRANSACTION"));
    execute(QStringLiteral("INSERT INTO sessao VALUES (1)"));
    // Set aside by another statement, and stopped on the server by a close.
    {
        std::unique_ptr<dac::Query> rows = open(rowsSql(300000));
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(scalar(QStringLiteral("SELECT @escolha")).toString(), QStringLiteral("mantida"));
        EXPECT_EQ(readOn(*rows, 2), 300000);
    }
    {
        // Ends with the block after one row of fifty million. If stopping the server meant
        // dropping and reopening the connection, the checks below would find the variable, the
        // table and the transaction gone.
        std::unique_ptr<dac::Query> rows = open(rowsSql(50000000));
        ASSERT_TRUE(rows->next());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@in_transaction")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT @escolha")).toString(), QStringLiteral("mantida"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sessao")).toInt(), 1);
    execute(QStringLiteral("ROLLBACK"));
    // The row disappears with the ROLLBACK, so the insert was still part of the transaction begun
    // before the two queries.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM sessao")).toInt(), 0);
}

// The server drops a connection whose rows it could not send for net_write_timeout seconds; a session
// reads a cursor's rows on before that, while it has nothing else to do.
TEST(MariaDbStreamSession, RowsLeftUnreadOutlastTheServersWriteTimeout)
{
    LUMORA_REQUIRE_SERVER(TestServer::MariaDB);
    dac::Session session(lumora::test::serverSettings(TestServer::MariaDB));
    session.connect();
    // Two million rows of some width: far more than the line's buffers hold.
    constexpr int kRows = 2000000;
    // All of this runs inside call() because a connection may be used only in the thread that
    // created it, which here is the session's. get() waits for the end, so the captured reference
    // stays valid.
    const quint64 cursor = session
                               .call([&session](dac::Connection &connection) {
                                   {
                                       // As a user would lower it in the window.
                                       dac::Query timeout(connection);
                                       timeout.setSql(QStringLiteral("SET SESSION net_write_timeout = 2"));
                                       timeout.setInterleaved(true);
                                       timeout.execute();
                                   }
                                   auto query = std::make_unique<dac::Query>(connection);
                                   query->setSql(QStringLiteral("SELECT seq AS n, REPEAT('x', 40) AS pad "
                                                                "FROM seq_1_to_%1")
                                                     .arg(kRows));
                                   query->setInterleaved(true);
                                   query->open();
                                   // Ten rows are read and dropped, so the cursor is left in the
                                   // middle of its result; the counts below start at 10 for that
                                   // reason.
                                   dac::RowPage::read(*query, 10);
                                   // The query is handed over to the session, and from here on it
                                   // is reached through the returned number.
                                   return session.keepCursor(std::move(query));
                               })
                               .get();
    // Five seconds against a limit of two: if nobody read the rows meanwhile, the server would
    // have given up on them.
    std::this_thread::sleep_for(5s);
    qint64 rows = 10;
    qint64 last = 10;
    for (;;) {
        // At most 100000 rows a page: the remaining 1999990 take nineteen full pages and one of
        // 99990.
        const dac::RowPage page = session.fetch(cursor, 100000).get();
        rows += page.rows.size();
        // A last page may come without rows, and last() on an empty list is not allowed.
        if (!page.rows.isEmpty())
            last = page.rows.last().value(0).toLongLong();
        if (page.atEnd)
            break;
    }
    // The count alone would miss a lost row balanced by a doubled one; the last number must agree
    // as well.
    EXPECT_EQ(rows, kRows);
    EXPECT_EQ(last, kRows);
    EXPECT_EQ(
        session.run(QStringLiteral("SELECT 'ainda conectado'")).resultSets.first().value(0, 0).toString(),
        QStringLiteral("ainda conectado"));
}

// Readers slower than the server waits: pages read far apart, each too small to free the server's
// buffers, and one page that lasts longer than the server waits once the rest is going aside. The rows
// still on the line are read on meanwhile, so the statement outlives them.
TEST(MariaDbStreamSession, SlowReadersOutlastTheServersWriteTimeout)
{
    LUMORA_REQUIRE_SERVER(TestServer::MariaDB);
    constexpr int kRows = 2000000;
    // Whether the page's rows go on in order from last; last becomes the page's last row.
    const auto continues = [](const dac::RowPage &page, qint64 &last) {
        // last is raised before the comparison, so after a mismatch it holds the number that was
        // due and the failure message names it.
        for (const QVariantList &row : page.rows)
            if (row.value(0).toLongLong() != ++last)
                return false;
        // A page can carry rows and an error together, so good rows alone do not make it a good
        // page.
        return !page.error;
    };
    // Fifteen pauses of 400 ms make six seconds, three times the timeout, in which just 1500 rows
    // are taken. No single pause reaches the two seconds.
    const auto smallPagesFarApart = [&](dac::Session &session, quint64 cursor, qint64 &last) {
        for (int i = 0; i < 15; ++i) {
            if (!continues(session.fetch(cursor, 100).get(), last))
                return false;
            std::this_thread::sleep_for(400ms);
        }
        return true;
    };
    const auto oneLongPage = [&](dac::Session &session, quint64 cursor, qint64 &last) {
        // Left past half the timeout: the worker has begun to set the rest aside.
        std::this_thread::sleep_for(1200ms);
        // Keeps the session busy for five seconds, so it has no idle moment in which to read the
        // rows on. That has to happen along with the small reads themselves.
        return session
            .call([&](dac::Connection &) {
                const auto until = std::chrono::steady_clock::now() + 5s;
                while (std::chrono::steady_clock::now() < until) {
                    // readCursor gives its page directly and not as a future, which suits a caller
                    // that is already running inside the session's call.
                    if (!continues(session.readCursor(cursor, 1), last))
                        return false;
                    std::this_thread::sleep_for(1ms);
                }
                return true;
            })
            .get();
    };
    const QString text =
        QStringLiteral("SELECT seq AS n, REPEAT('x', 40) AS pad FROM seq_1_to_%1").arg(kRows);
    const QString prepared = QStringLiteral("SELECT seq AS n, :PAD AS pad FROM seq_1_to_%1").arg(kRows);
    const QVariantMap pad{{QStringLiteral("PAD"), QString(40, QLatin1Char('x'))}};
    // The small pages are tried with a plain text and with a bound parameter, the long page with
    // the text. Each reader gets the cursor and the number of the last row, which it moves
    // forward.
    const struct
    {
        const char *reader;
        QString sql;
        QVariantMap params;
        std::function<bool(dac::Session &, quint64, qint64 &)> read;
    } cases[] = {
        {"a hundred rows every 400 ms", text, {}, smallPagesFarApart},
        {"a hundred rows every 400 ms, prepared", prepared, pad, smallPagesFarApart},
        {"a row a millisecond for five seconds", text, {}, oneLongPage},
    };
    // One case, its failed assertion ending that case only.
    const auto readAll = [&](const auto &c) {
        // A session of its own for each case, so the lowered timeout and any unfinished cursor go
        // with it.
        dac::Session session(lumora::test::serverSettings(TestServer::MariaDB));
        session.connect();
        const quint64 cursor = session
                                   .call([&](dac::Connection &connection) {
                                       dac::Query timeout(connection);
                                       timeout.setSql(QStringLiteral("SET SESSION net_write_timeout = 2"));
                                       timeout.setInterleaved(true);
                                       timeout.execute();
                                       auto query = std::make_unique<dac::Query>(connection);
                                       query->setSql(c.sql);
                                       query->setInterleaved(true);
                                       for (auto it = c.params.begin(); it != c.params.end(); ++it)
                                           query->setParam(it.key(), it.value());
                                       query->open();
                                       return session.keepCursor(std::move(query));
                                   })
                                   .get();
        // No row has been read yet, unlike in the test above, so the first page must begin at 1.
        qint64 last = 0;
        ASSERT_TRUE(c.read(session, cursor, last)) << "after row " << last;
        for (;;) {
            // The slow part is over; the rest is fetched in large pages that must go on from where
            // the reader left off.
            const dac::RowPage page = session.fetch(cursor, 100000).get();
            ASSERT_TRUE(continues(page, last))
                << "after row " << last << ": " << (page.error ? page.error->what() : "");
            if (page.atEnd)
                break;
        }
        EXPECT_EQ(last, kRows);
        QString connected;
        // A lost connection would throw here; caught this way it is reported as a failure of this
        // case and the next one still runs.
        EXPECT_NO_THROW(connected = session.run(QStringLiteral("SELECT 'ainda conectado'"))
                                        .resultSets.first()
                                        .value(0, 0)
                                        .toString());
        EXPECT_EQ(connected, QStringLiteral("ainda conectado"));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reader);
        readAll(c);
    }
}

} // namespace
