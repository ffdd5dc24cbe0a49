// The data-access layer against one real server. This file is built once per server (see
// CMakeLists.txt), with DAC_SERVER naming the server and DAC_SUITE the test suite.
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/Metadata.h"
#include "platform/dac/Query.h"
#include "platform/dac/Session.h"

#include <QDate>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using lumora::test::TestServer;

namespace {

// DAC_SERVER is replaced by the preprocessor with the name of an enumerator, so the server is
// fixed when the file is compiled.
constexpr TestServer kServer = TestServer::DAC_SERVER;

bool isServer(TestServer s)
{
    return kServer == s;
}

// Texts that must survive the round trip unchanged: quotes, markers that are not parameters, non-ASCII.
const QStringList kTexts{
    QStringLiteral("O'Brien"),
    QStringLiteral("say \"hi\"; -- not a comment"),
    QStringLiteral("Zürich — 東京 — Ελλάδα"),
    QStringLiteral(":NOT_A_PARAM and ? and $1"),
    QStringLiteral("back\\slash"),
    QString(), // NULL
};

} // namespace

// The suite name is a macro too, so each build registers its tests under a name of its own. Every
// test gets a new connection, made in the thread that runs it, and an empty table. The helpers go
// through that connection; a test that needs a second party opens another Connection or Session
// from the same settings.
class DAC_SUITE : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(kServer);
        settings = lumora::test::serverSettings(kServer);
        connection = std::make_unique<dac::Connection>(settings);
        connection->connect();
        // A unique name keeps tests apart that run against the same server or after one that did
        // not clean up.
        table = lumora::test::uniqueObjectName(QStringLiteral("dac"));
        // Just types that all four servers accept; the metadata tests rely on this order and on
        // the sizes 40 and (10,2).
        exec(QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), "
                            "amount NUMERIC(10,2), born DATE)")
                 .arg(table));
    }

    void TearDown() override
    {
        // SetUp may have ended before the connection was made, and then there is nothing to clean
        // up.
        if (!connection)
            return;
        try {
            // A test that failed halfway can leave its transaction open. It is rolled back first,
            // so that the DROP runs and commits on its own.
            if (connection->inTransaction())
                connection->rollback();
            exec(QStringLiteral("DROP TABLE %1").arg(table));
        } catch (const dac::DacError &) {
            // A view made by the test may still depend on the table; the server data is thrown away anyway.
        }
    }

    // Gives the number of rows changed. The text is set before the parameters because setParam
    // checks names against it.
    qint64 exec(const QString &sql, const QVariantMap &params = {})
    {
        dac::Query query(*connection);
        query.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query.setParam(it.key(), it.value());
        return query.execute();
    }

    // The first column of every row in the order the server sends them, and an empty list if there
    // are none; a test that depends on the order has to ask for it in the SQL.
    QVariantList column(const QString &sql, const QVariantMap &params = {})
    {
        dac::Query query(*connection);
        query.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query.setParam(it.key(), it.value());
        query.open();
        QVariantList values;
        while (query.next())
            values << query.value(0);
        return values;
    }

    // A statement that takes a noticeable time (about half a second) on this server.
    static QString slowSql()
    {
        switch (kServer) {
        case TestServer::PostgreSQL:
            return QStringLiteral("SELECT pg_sleep(0.5)");
        case TestServer::MariaDB:
            return QStringLiteral("SELECT SLEEP(0.5)");
        case TestServer::SQLite:
            // SQLite's SQL has no sleep function, so the time is spent counting to two million.
            return QStringLiteral(
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000) "
                "SELECT count(*) FROM c");
        case TestServer::Firebird:
            // Firebird has none either. The system tables are joined without a condition, so the
            // rows to count are the product of their sizes.
            return QStringLiteral("SELECT COUNT(*) FROM rdb$fields a, rdb$fields b, rdb$relations c");
        }
        // Reached by no enumerator listed above; it gives the function a value on every path.
        return {};
    }

    dac::ConnectionSettings settings;
    std::unique_ptr<dac::Connection> connection;
    QString table;
};

TEST_F(DAC_SUITE, TextsRoundTripThroughBoundParameters)
{
    // The ids follow the list from 1, so 'O'Brien' is row 1 and the NULL is row 6; the second loop
    // counts the same way to find each text again.
    int id = 0;
    for (const QString &text : kTexts) {
        ++id;
        EXPECT_EQ(exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (:ID, :NAME)").arg(table),
                       {{"ID", id}, {"NAME", text}}),
                  1);
    }
    id = 0;
    for (const QString &text : kTexts) {
        ++id;
        SCOPED_TRACE(text.toStdString());
        const QVariantList got =
            column(QStringLiteral("SELECT name FROM %1 WHERE id = :id").arg(table), {{"ID", id}});
        ASSERT_EQ(got.size(), 1);
        // NULL and an empty text look the same through toString(), so the null flag is checked
        // separately.
        EXPECT_EQ(got[0].isNull(), text.isNull());
        EXPECT_EQ(got[0].toString(), text);
        // The same text as a filter finds exactly its own row (NULL finds none).
        const QVariantList ids =
            column(QStringLiteral("SELECT id FROM %1 WHERE name = :name").arg(table), {{"NAME", text}});
        // In SQL name = NULL is not true for any row, not even the one that holds NULL, so that
        // search finds nothing.
        EXPECT_EQ(ids.size(), text.isNull() ? 0 : 1);
    }
}

TEST_F(DAC_SUITE, RepeatedAndCaseInsensitiveParametersBindOneValue)
{
    dac::Query query(*connection);
    // :Id and :ID are one parameter used twice, and the name after the two dashes is part of a
    // comment and so no parameter.
    query.setSql(QStringLiteral("INSERT INTO %1 (id, name, amount) VALUES (:Id, :Name, :ID * 10) -- :ignored")
                     .arg(table));
    // Each parameter is listed once, in the spelling of its first appearance.
    EXPECT_EQ(query.paramNames(), (QStringList{"Id", "Name"}));
    // Set under yet another spelling; both places in the statement must receive the 7.
    query.setParam(QStringLiteral("id"), 7);
    query.setParam(QStringLiteral("NAME"), QStringLiteral("seven"));
    EXPECT_EQ(query.execute(), 1);
    const QVariantList amounts = column(QStringLiteral("SELECT amount FROM %1 WHERE id = 7").arg(table));
    ASSERT_EQ(amounts.size(), 1);
    // 7 * 10, the value from the second place. It is read as a double because the servers deliver
    // NUMERIC in different types.
    EXPECT_DOUBLE_EQ(amounts[0].toDouble(), 70.0);
    // A name that the statement does not have is refused at once and not silently dropped.
    EXPECT_THROW(query.setParam(QStringLiteral("ignored"), 1), dac::DacError);
}

TEST_F(DAC_SUITE, ExecuteReportsAffectedRowsAndOpenReadsNulls)
{
    // Row 2 gets a NULL name, and no row gets an amount yet.
    for (int id = 1; id <= 3; ++id)
        exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (:id, :name)").arg(table),
             {{"id", id}, {"name", id == 2 ? QVariant() : QVariant(QStringLiteral("n%1").arg(id))}});
    // Changes rows 2 and 3, so row 1 keeps a NULL amount for the check further down.
    EXPECT_EQ(exec(QStringLiteral("UPDATE %1 SET amount = 1.5 WHERE id >= 2").arg(table)), 2);

    dac::Query query(*connection);
    query.setSql(QStringLiteral("SELECT id, name, amount FROM %1 ORDER BY id").arg(table));
    query.open();
    ASSERT_TRUE(query.isSelect());
    ASSERT_EQ(query.fieldCount(), 3);
    QList<QVariantList> rows;
    // The column is asked for as NAME though the query says name: fields are found whatever their
    // case.
    while (query.next())
        rows << QVariantList{query.value(0), query.value(QStringLiteral("NAME")), query.value(2)};
    EXPECT_TRUE(query.eof());
    // Asking again after the end is allowed and gives false once more.
    EXPECT_FALSE(query.next());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("n1"));
    EXPECT_TRUE(rows[0][2].isNull());
    EXPECT_TRUE(rows[1][1].isNull());
    EXPECT_DOUBLE_EQ(rows[1][2].toDouble(), 1.5);
    EXPECT_EQ(rows[2][0].toInt(), 3);
}

TEST_F(DAC_SUITE, NonAsciiColumnNamesAreDecodedAsTheConnectionsCharacterSet)
{
    // Firebird's driver hands names over as Latin-1 while their bytes are the connection's UTF-8.
    const QString quote = isServer(TestServer::MariaDB) ? QStringLiteral("`") : QStringLiteral("\"");
    dac::Query query(*connection);
    // The quotes are needed for names outside ASCII. %1 stands for the quote in all four places
    // and %2 for the table.
    query.setSql(QStringLiteral("SELECT id AS %1Région%1, name AS %1größe%1 FROM %2").arg(quote, table));
    query.open();
    const dac::FieldDefinitions &fields = query.fieldDefinitions();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].name, QStringLiteral("Région"));
    EXPECT_EQ(fields[1].name, QStringLiteral("größe"));
    // Differs from the column's name in the case of its first letter alone.
    EXPECT_EQ(query.fieldIndex(QStringLiteral("région")), 0);
}

TEST_F(DAC_SUITE, FieldDefinitionsAreKnownBeforeTheFirstRow)
{
    dac::Query query(*connection);
    query.setSql(QStringLiteral("SELECT id, name, amount, born FROM %1").arg(table));
    query.open();
    const dac::FieldDefinitions &fields = query.fieldDefinitions();
    ASSERT_EQ(fields.size(), 4);
    // Compared in lower case because Firebird stores unquoted names in upper case.
    EXPECT_EQ(fields[0].name.toLower(), QStringLiteral("id"));
    EXPECT_EQ(fields[1].name.toLower(), QStringLiteral("name"));
    // Either integer type is accepted, as the drivers do not agree on the width of INTEGER.
    EXPECT_TRUE(fields[0].type == dac::FieldType::Integer || fields[0].type == dac::FieldType::LargeInt)
        << dac::fieldTypeName(fields[0].type).toStdString();
    EXPECT_EQ(fields[1].type, dac::FieldType::String);
    // SQLite keeps no declared types in a result set: its columns are typed per value.
    if (!isServer(TestServer::SQLite)) {
        // The declared length in characters, not the bytes they may take in UTF-8.
        EXPECT_EQ(fields[1].size, 40);
        EXPECT_TRUE(fields[2].type == dac::FieldType::Decimal || fields[2].type == dac::FieldType::Float)
            << dac::fieldTypeName(fields[2].type).toStdString();
        EXPECT_EQ(fields[3].type, dac::FieldType::Date);
    }
    // A driver may report NUMERIC as a float, which has no declared digits to compare.
    if (fields[2].type == dac::FieldType::Decimal) {
        EXPECT_EQ(fields[2].precision, 10);
        EXPECT_EQ(fields[2].scale, 2);
    }
    // Not every driver knows nullability; those that do must get it right.
    if (isServer(TestServer::MariaDB) || isServer(TestServer::Firebird)) {
        // The primary key is declared NOT NULL, while name has no such clause and may be empty.
        EXPECT_EQ(fields[0].nullable, dac::Nullability::NotNull);
        EXPECT_EQ(fields[1].nullable, dac::Nullability::Nullable);
    }
    EXPECT_FALSE(query.next()); // the table is empty: definitions came without rows
}

TEST_F(DAC_SUITE, TwoResultSetsWhereTheDriverReturnsSeveral)
{
    if (isServer(TestServer::SQLite) || isServer(TestServer::Firebird))
        GTEST_SKIP() << "this driver runs one statement per call";
    dac::Query query(*connection);
    query.setSql(QStringLiteral("SELECT 1 AS a; SELECT 'two' AS b, 2 AS c"));
    query.open();
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
    // The end of the first set is not the end of the query: nextResultSet() is what moves on to
    // the second.
    EXPECT_FALSE(query.next());
    ASSERT_TRUE(query.nextResultSet());
    ASSERT_EQ(query.fieldCount(), 2);
    EXPECT_EQ(query.fieldDefinitions()[0].name, QStringLiteral("b"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("two"));
    // Called with the second set not read past its row; there is no third, so the answer is false.
    EXPECT_FALSE(query.nextResultSet());
}

TEST_F(DAC_SUITE, OneResultSetHasNoNext)
{
    // Forward only and scrollable (interleaved): a table the connection has not described before.
    for (bool interleaved : {false, true}) {
        SCOPED_TRACE(interleaved);
        // Made anew in each pass, so the second pass cannot profit from what the connection
        // learned about the table in the first.
        const QString fresh = lumora::test::uniqueObjectName(QStringLiteral("dacone"));
        exec(QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY)").arg(fresh));
        exec(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(fresh));
        {
            // The query lives in a block of its own, so it is closed before the DROP, which an
            // open reader could hold up.
            dac::Query query(*connection);
            query.setInterleaved(interleaved);
            query.setSql(QStringLiteral("SELECT * FROM %1").arg(fresh));
            query.open();
            EXPECT_TRUE(query.next());
            EXPECT_FALSE(query.next());
            EXPECT_FALSE(query.nextResultSet());
            // Once there is no further set, the fields of the last one are gone too.
            EXPECT_EQ(query.fieldCount(), 0);
        }
        exec(QStringLiteral("DROP TABLE %1").arg(fresh));
    }
}

TEST_F(DAC_SUITE, TablesAndColumnsMetadata)
{
    const QString view = lumora::test::uniqueObjectName(QStringLiteral("dacv"));
    exec(QStringLiteral("CREATE VIEW %1 AS SELECT id, name FROM %2").arg(view, table));

    // Servers that fold unquoted names to upper case store them so.
    const auto stored = [](const QString &name) {
        // Metadata names are compared exactly, so the expected name has to be in the form in which
        // the server keeps it.
        return isServer(TestServer::Firebird) ? name.toUpper() : name;
    };
    dac::MemoryTable tables = dac::metadata(*connection, QStringLiteral("Tables"));
    ASSERT_EQ(tables.fieldCount(), 4);
    // The listing also has whatever else is in the database, so the two objects are looked up by
    // name and the total is not checked.
    QMap<QString, QString> typeByName;
    for (int r = 0; r < tables.rowCount(); ++r)
        typeByName.insert(tables.value(r, QStringLiteral("TABLE_NAME")).toString(),
                          tables.value(r, QStringLiteral("TABLE_TYPE")).toString());
    EXPECT_EQ(typeByName.value(stored(table)), QStringLiteral("TABLE"));
    EXPECT_EQ(typeByName.value(stored(view)), QStringLiteral("VIEW"));

    // The restriction must leave just the view, although the table it reads from has nearly the
    // same listing.
    dac::MemoryTable one =
        dac::metadata(*connection, QStringLiteral("Tables"), {{"TABLE_NAME", stored(view)}});
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.value(0, QStringLiteral("TABLE_TYPE")).toString(), QStringLiteral("VIEW"));

    dac::MemoryTable columns =
        dac::metadata(*connection, QStringLiteral("Columns"), {{"TABLE_NAME", stored(table)}});
    ASSERT_EQ(columns.rowCount(), 4);
    const QStringList expected{"id", "name", "amount", "born"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(columns.value(r, QStringLiteral("COLUMN_NAME")).toString(), stored(expected[r]));
        // Positions count from 1 while the rows of the result count from 0.
        EXPECT_EQ(columns.value(r, QStringLiteral("COLUMN_POSITION")).toInt(), r + 1);
    }
    // 0 stands for a column that refuses NULL, here the primary key, and 1 for one that takes it.
    EXPECT_EQ(columns.value(0, QStringLiteral("NULLABLE")).toInt(), 0);
    EXPECT_EQ(columns.value(1, QStringLiteral("NULLABLE")).toInt(), 1);
    EXPECT_EQ(columns.value(1, QStringLiteral("DATA_LENGTH")).toInt(), 40);
    EXPECT_EQ(columns.value(2, QStringLiteral("DATA_PRECISION")).toInt(), 10);
    EXPECT_EQ(columns.value(2, QStringLiteral("DATA_SCALE")).toInt(), 2);

    // Two restrictions hold together: of the table's four columns one is left.
    dac::MemoryTable byColumn =
        dac::metadata(*connection, QStringLiteral("Columns"),
                      {{"TABLE_NAME", stored(table)}, {"COLUMN_NAME", stored("born")}});
    EXPECT_EQ(byColumn.rowCount(), 1);
    // A restriction the listing does not know is an error. If it were ignored, the caller would
    // get more rows than it asked for without noticing.
    EXPECT_THROW(dac::metadata(*connection, QStringLiteral("Columns"), {{"OWNER", "x"}}), dac::DacError);
    EXPECT_THROW(dac::metadata(*connection, QStringLiteral("Indexes")), dac::DacError);
    // Dropped here because TearDown drops the table, and PostgreSQL refuses that while a view
    // depends on it.
    exec(QStringLiteral("DROP VIEW %1").arg(view));
}

TEST_F(DAC_SUITE, FailingStatementCarriesTheServersMessage)
{
    dac::Query query(*connection);
    query.setSql(QStringLiteral("SELECT * FROM no_such_table_q7"));
    try {
        query.open();
        FAIL() << "no error";
    } catch (const dac::DacError &e) {
        EXPECT_EQ(e.kind(), dac::DacError::Kind::Statement);
        // The case is ignored because Firebird reports the name in upper case.
        EXPECT_TRUE(e.serverMessage().contains(QLatin1String("no_such_table_q7"), Qt::CaseInsensitive))
            << e.what();
        // what() has the same message as UTF-8 bytes, so a handler that knows just std::exception
        // loses nothing.
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
    }
    // A query that failed to open counts as closed.
    EXPECT_FALSE(query.isActive());
}

TEST_F(DAC_SUITE, AutocommitSurvivesAFailedStatement)
{
    exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (1, 'before')").arg(table));
    // The id 1 is taken, so the primary key rejects the row.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (1, 'duplicate')").arg(table)),
                 dac::DacError);
    // On PostgreSQL a failure inside an open transaction makes every later statement fail until a
    // rollback. This one works only if nothing was left open.
    exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (2, 'after')").arg(table));
    // A second connection sees both rows: each statement committed on its own.
    dac::Connection other(settings);
    dac::Query query(other);
    query.setSql(QStringLiteral("SELECT name FROM %1 ORDER BY id").arg(table));
    query.open();
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    EXPECT_EQ(names, (QStringList{"before", "after"}));
}

TEST_F(DAC_SUITE, ExplicitTransactionCommitsOrRollsBack)
{
    connection->beginTransaction();
    exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (1, 'rolled back')").arg(table));
    // Transactions do not nest. The refused call must leave the first one as it was, so that the
    // rollback after it still undoes the insert.
    EXPECT_THROW(connection->beginTransaction(), dac::DacError);
    connection->rollback();
    connection->beginTransaction();
    exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (2, 'kept')").arg(table));
    connection->commit();
    // The commit above ended the transaction, so there is none left to commit.
    EXPECT_THROW(connection->commit(), dac::DacError);
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM %1").arg(table)),
              (QVariantList{QStringLiteral("kept")}));
}

// Two connections create the same table; the one that loses must hear of it.
TEST_F(DAC_SUITE, LosingARaceToCreateATableIsAnError)
{
    const QString name = lumora::test::uniqueObjectName(QStringLiteral("race"));
    const QString create = QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(name);
    // The new table stays uncommitted at first on servers whose schema changes are part of a
    // transaction, which is what makes the second creator wait.
    connection->beginTransaction();
    exec(create);
    std::future<dac::StatementResult> second;
    {
        // The session works in a thread of its own, so its statement can wait on the server while
        // this thread goes on to the commit that frees it.
        dac::Session other(settings);
        other.connect();
        second = other.submit(create);
        // Gives the second statement time to reach the server before the first creator commits.
        std::this_thread::sleep_for(300ms);
        connection->commit();
        try {
            second.get();
            ADD_FAILURE() << "the second CREATE TABLE reported success";
        } catch (const dac::DacError &e) {
            EXPECT_EQ(e.kind(), dac::DacError::Kind::Statement);
            EXPECT_FALSE(e.serverMessage().isEmpty());
        }
    }
    // The table exists once and is empty. The server may send the count as a wider integer, which
    // QVariant compares with 0 by value.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(name)), (QVariantList{0}));
}

// Firebird refuses to commit a schema change when another connection committed one after this
// transaction began; its driver then forgets the transaction while the server keeps it. The commit
// must report the server's refusal and the connection must go on working.
TEST_F(DAC_SUITE, ConnectionWorksOnAfterARefusedCommit)
{
    if (isServer(TestServer::SQLite))
        GTEST_SKIP() << "SQLite lets one connection write at a time";
    const QString mine = lumora::test::uniqueObjectName(QStringLiteral("mine"));
    const QString theirs = lumora::test::uniqueObjectName(QStringLiteral("theirs"));
    connection->beginTransaction();
    exec(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(mine));
    {
        dac::Session other(settings);
        // Committed on its own at once, and so after this connection's transaction began.
        other.run(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(theirs));
    }
    // Both outcomes are followed to the end, as the servers differ here: Firebird refuses the
    // commit and the other two accept it.
    bool committed = true;
    try {
        connection->commit();
    } catch (const dac::DacError &e) {
        committed = false;
        EXPECT_EQ(e.kind(), dac::DacError::Kind::Statement);
        EXPECT_TRUE(e.serverMessage().contains(QLatin1String("concurrent"))) << e.what();
    }
    // The transaction is over either way; a refused commit must not leave the connection believing
    // it is still inside one.
    EXPECT_FALSE(connection->inTransaction());
    EXPECT_EQ(committed, !isServer(TestServer::Firebird));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(theirs)), (QVariantList{0}));
    // Nothing of the refused transaction lingers: the same change goes through now, at once.
    dac::Session retry(settings);
    // The statement that can succeed depends on the outcome: after a commit the table exists and
    // can be dropped, after a refusal it does not and can be created.
    std::future<dac::StatementResult> again = retry.submit(
        QString::fromLatin1(committed ? "DROP TABLE %1" : "CREATE TABLE %1 (id INTEGER)").arg(mine));
    // If the server still held the old transaction, the retry would wait for its locks. The limit
    // turns that wait into a failure.
    ASSERT_EQ(again.wait_for(10s), std::future_status::ready) << "the retry waits for a lost transaction";
    EXPECT_NO_THROW(again.get());
    exec(QStringLiteral("DROP TABLE %1").arg(theirs));
}

TEST_F(DAC_SUITE, ConnectionRefusesAnotherThread)
{
    std::string error;
    // The error is caught inside the thread, since an exception leaving a thread's function ends
    // the program. join() comes before the text is read, so no lock is needed.
    std::thread([&] {
        try {
            dac::Query query(*connection);
            query.setSql(QStringLiteral("SELECT id FROM %1").arg(table));
            query.open();
        } catch (const dac::DacError &e) {
            error = e.what();
        }
    }).join();
    EXPECT_EQ(error, "a connection may only be used in the thread that created it");
}

TEST_F(DAC_SUITE, BadCredentialsFailWithTheServersMessageAndNoPassword)
{
    if (isServer(TestServer::SQLite))
        GTEST_SKIP() << "SQLite has no credentials";
    // A copy, so the fixture's settings stay good for TearDown's connection and for the comparison
    // below.
    dac::ConnectionSettings bad = settings;
    bad.password = QStringLiteral("wrong-Secret-4711");
    dac::Connection wrong(bad);
    const auto start = std::chrono::steady_clock::now();
    try {
        wrong.connect();
        FAIL() << "connected with a wrong password";
    } catch (const dac::DacError &e) {
        EXPECT_EQ(e.kind(), dac::DacError::Kind::Connection);
        EXPECT_FALSE(e.serverMessage().isEmpty());
        // Neither the password that was tried nor the right one may show up in a message that can
        // end in a log or on the screen.
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QLatin1String("wrong-Secret-4711")));
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(settings.password));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // A failed attempt must not leave the object looking connected.
    EXPECT_FALSE(wrong.isConnected());
}

TEST_F(DAC_SUITE, UnreachableServerFailsWithinTheConnectTimeout)
{
    if (isServer(TestServer::SQLite))
        GTEST_SKIP() << "SQLite has no server";
    const struct
    {
        const char *host;
        int port;
    } cases[] = {
        {"127.0.0.1", 1},            // nothing listens: refused at once
        {"10.255.255.1", 5432},      // no answer at all (or no route): the timeout ends the wait
        {"no-such-host.invalid", 0}, // the name does not resolve
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        dac::ConnectionSettings bad = settings;
        bad.server = QString::fromLatin1(c.host);
        bad.port = c.port;
        // Two seconds to connect, while the check below allows eight: name lookup and a slow
        // machine may add to the time.
        bad.connectTimeoutSeconds = 2;
        dac::Connection unreachable(bad);
        const auto start = std::chrono::steady_clock::now();
        try {
            unreachable.connect();
            // Does not leave the test as FAIL would, so the remaining hosts are still tried.
            ADD_FAILURE() << "connected";
        } catch (const dac::DacError &e) {
            EXPECT_EQ(e.kind(), dac::DacError::Kind::Connection);
            EXPECT_FALSE(e.serverMessage().isEmpty());
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
    }
}

TEST_F(DAC_SUITE, WrongDatabaseFailsToConnect)
{
    dac::ConnectionSettings bad = settings;
    // For SQLite and Firebird the database is a file path. The folder itself is missing, because
    // SQLite would simply create a file that does not exist in a folder that does.
    bad.database = isServer(TestServer::SQLite) || isServer(TestServer::Firebird)
                       ? QStringLiteral("/nonexistent-folder-q7/db.file")
                       : QStringLiteral("no_such_database_q7");
    dac::Connection wrong(bad);
    EXPECT_THROW(wrong.connect(), dac::DacError);
}

TEST_F(DAC_SUITE, SessionServesCallersOnOtherThreads)
{
    exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (1, 'one')").arg(table));
    dac::Session session(settings);
    session.connect();
    std::vector<std::thread> callers;
    // Sized before the threads start and written by each at its own index, so the vector does not
    // move and no lock is needed.
    std::vector<QString> seen(4);
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&, i] {
            // run() waits for the result, so four callers have statements waiting on one
            // connection, which itself stays in the session's thread.
            dac::StatementResult result =
                session.run(QStringLiteral("SELECT name FROM %1 WHERE id = :id").arg(table), {{"id", 1}});
            // Checks the shape before reading. If it is wrong the entry stays empty and the
            // comparison after the join fails.
            if (result.resultSets.size() == 1 && result.resultSets[0].rowCount() == 1)
                seen[i] = result.resultSets[0].value(0, 0).toString();
        });
    }
    // All threads must be done before their entries are read.
    for (auto &t : callers)
        t.join();
    for (const QString &name : seen)
        EXPECT_EQ(name, QStringLiteral("one"));

    const dac::StatementResult update =
        session.run(QStringLiteral("UPDATE %1 SET name = :n").arg(table), {{"n", QStringLiteral("uno")}});
    // An UPDATE gives no result set at all, not an empty one, and reports its count separately.
    EXPECT_TRUE(update.resultSets.isEmpty());
    EXPECT_EQ(update.rowsAffected, 1);
    try {
        session.run(QStringLiteral("SELECT * FROM no_such_table_q8"));
        FAIL() << "no error";
    } catch (const dac::DacError &e) {
        EXPECT_EQ(e.kind(), dac::DacError::Kind::Statement);
        EXPECT_TRUE(e.serverMessage().contains(QLatin1String("no_such_table_q8"), Qt::CaseInsensitive));
    }
}

TEST_F(DAC_SUITE, SessionDestroyedMidStatementCompletesEveryCaller)
{
    // Declared outside the block, so that the futures outlive the session and can be asked
    // afterwards.
    std::future<dac::StatementResult> running;
    std::future<dac::StatementResult> queued;
    {
        dac::Session session(settings);
        session.connect();
        running = session.submit(slowSql());
        // Waits behind the slow statement, as the session has one connection to run them on.
        queued = session.submit(QStringLiteral("SELECT 1 FROM %1").arg(table));
        // Long enough for the slow statement to have begun and far shorter than the half second it
        // takes, so the session ends in the middle of it.
        std::this_thread::sleep_for(50ms);
    } // destroyed while the slow statement runs
    // No waiting: by the time the destructor has returned, both callers must have their answer. A
    // future left open would block its caller for good.
    ASSERT_EQ(running.wait_for(0s), std::future_status::ready);
    ASSERT_EQ(queued.wait_for(0s), std::future_status::ready);
    // The statement already running is allowed to finish and gives its result.
    EXPECT_NO_THROW(running.get());
    try {
        queued.get();
        FAIL() << "the queued statement ran after the session closed";
    } catch (const dac::DacError &e) {
        // Closed tells the caller that the statement did not run, as opposed to one that ran and
        // failed.
        EXPECT_EQ(e.kind(), dac::DacError::Kind::Closed);
    }
}

TEST_F(DAC_SUITE, SessionClosedMidStatementKeepsTheCallersError)
{
    // Outlives the session, whose thread sets it through a reference.
    std::promise<void> started;
    std::future<void> failing;
    {
        dac::Session session(settings);
        failing = session.call([&started](dac::Connection &c) {
            started.set_value();
            // Leaves time for close() to be called before the failing statement is sent.
            std::this_thread::sleep_for(200ms);
            dac::Query query(c);
            query.setSql(QStringLiteral("SELECT * FROM no_such_table_q9"));
            query.open();
        });
        // Waits until the work has begun; closed any earlier, the session could turn it away
        // unstarted, and the error would be of another kind.
        started.get_future().wait();
        session.close();
        EXPECT_TRUE(session.isClosed());
        // A closed session refuses new work with an error and does not leave the caller waiting.
        EXPECT_THROW(session.run(QStringLiteral("SELECT 1")), dac::DacError);
    }
    try {
        failing.get();
        FAIL() << "the statement's error was lost";
    } catch (const dac::DacError &e) {
        // The error of the statement itself must reach the caller, not a general one about the
        // session being closed.
        EXPECT_EQ(e.kind(), dac::DacError::Kind::Statement);
        EXPECT_TRUE(e.serverMessage().contains(QLatin1String("no_such_table_q9"), Qt::CaseInsensitive));
    }
}
