// A session's running statement interrupted through the driver, and cursors read a page at a time
// with other work between the pages, against one real server (DAC_SERVER, as dac_server_test.cpp).
#include "fixtures/test_servers.h"
#include "platform/dac/DacError.h"
#include "platform/dac/Query.h"
#include "platform/dac/Session.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using lumora::test::TestServer;

#define SESSION_CAT2(a, b) a##b
#define SESSION_CAT(a, b) SESSION_CAT2(a, b)
#define SESSION_SUITE SESSION_CAT(DAC_SUITE, Session)

namespace {

constexpr TestServer kServer = TestServer::DAC_SERVER;

// Runs for minutes unless the server is made to stop it.
QString endlessSql()
{
    switch (kServer) {
    case TestServer::PostgreSQL:
        return QStringLiteral("SELECT pg_sleep(120)");
    case TestServer::MariaDB:
        return QStringLiteral("SELECT SLEEP(120)");
    case TestServer::SQLite:
        return QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000000) "
            "SELECT count(*) FROM c");
    case TestServer::Firebird:
        return QStringLiteral("SELECT COUNT(*) FROM rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d");
    }
    return {};
}

// One row holding number, as every server writes it.
QString numberSql(int number)
{
    if (kServer == TestServer::Firebird)
        return QStringLiteral("SELECT %1 AS x FROM rdb$database").arg(number);
    return QStringLiteral("SELECT %1 AS x FROM (SELECT 1 AS y) t").arg(number);
}

// 5000 rows; numbered 1.. where the server can count in SQL.
QString rowsSql()
{
    switch (kServer) {
    case TestServer::Firebird:
        return QStringLiteral("SELECT FIRST 5000 1 FROM rdb$fields a, rdb$fields b, rdb$fields c");
    case TestServer::MariaDB:
        return QStringLiteral("SET STATEMENT max_recursive_iterations = 6000 FOR WITH RECURSIVE c(n) AS "
                              "(SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) SELECT n FROM c");
    default:
        return QStringLiteral(
            "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) SELECT n FROM c");
    }
}

class SESSION_SUITE : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(kServer);
        settings = lumora::test::serverSettings(kServer);
    }
    dac::ConnectionSettings settings;
};

TEST_F(SESSION_SUITE, InterruptStopsTheRunningStatementAndTheNextOneRuns)
{
    dac::Session session(settings);
    session.connect();
    EXPECT_EQ(session.interrupt(), dac::InterruptResult::NothingRunning);
    std::future<dac::StatementResult> running = session.submit(endlessSql());
    std::this_thread::sleep_for(400ms); // the statement is on the server
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session.interrupt(), dac::InterruptResult::Interrupted);
    ASSERT_EQ(running.wait_for(20s), std::future_status::ready) << "the statement was not interrupted";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    // MariaDB's SLEEP may answer 1 when it is killed; the others fail with the server's word for it.
    if (kServer != TestServer::MariaDB) {
        EXPECT_THROW(running.get(), dac::DacError);
    }
    // The interrupt does not reach the next statement.
    const dac::StatementResult next = session.run(numberSql(1));
    ASSERT_EQ(next.resultSets.size(), 1);
    EXPECT_EQ(next.resultSets.first().value(0, 0).toInt(), 1);
}

TEST_F(SESSION_SUITE, ACursorIsReadPageByPageWithOtherStatementsBetween)
{
    dac::Session session(settings);
    session.connect();
    quint64 cursor = 0;
    dac::RowPage first = session
                             .call([&session, &cursor](dac::Connection &connection) {
                                 auto query = std::make_unique<dac::Query>(connection);
                                 query->setSql(rowsSql());
                                 query->setInterleaved(true);
                                 query->open();
                                 dac::RowPage page = dac::RowPage::read(*query, 100);
                                 if (!page.atEnd)
                                     cursor = session.keepCursor(std::move(query));
                                 return page;
                             })
                             .get();
    ASSERT_EQ(first.rows.size(), 100);
    ASSERT_FALSE(first.atEnd);
    ASSERT_NE(cursor, 0u);
    QList<QVariantList> rows = first.rows;
    bool atEnd = false;
    while (!atEnd) {
        // Another statement between two pages leaves the cursor where it was.
        EXPECT_EQ(session.run(numberSql(2)).resultSets.size(), 1);
        dac::RowPage page = session.fetch(cursor, 1000).get();
        rows += page.rows;
        atEnd = page.atEnd;
    }
    ASSERT_EQ(rows.size(), 5000);
    if (kServer != TestServer::Firebird) {
        for (int i = 0; i < rows.size(); i += 499)
            EXPECT_EQ(rows[i].value(0).toInt(), i + 1) << i;
    }
    // A cursor read to its end is closed; fetching it again gives nothing.
    dac::RowPage after = session.fetch(cursor, 10).get();
    EXPECT_TRUE(after.atEnd);
    EXPECT_TRUE(after.rows.isEmpty());
}

TEST_F(SESSION_SUITE, AClosedCursorLetsTheConnectionGoOn)
{
    dac::Session session(settings);
    session.connect();
    quint64 cursor = session
                         .call([&session](dac::Connection &connection) {
                             auto query = std::make_unique<dac::Query>(connection);
                             query->setSql(rowsSql());
                             query->setInterleaved(true);
                             query->open();
                             dac::RowPage::read(*query, 10);
                             return session.keepCursor(std::move(query));
                         })
                         .get();
    session.closeCursor(cursor);
    EXPECT_TRUE(session.fetch(cursor, 10).get().rows.isEmpty());
    EXPECT_EQ(session.run(numberSql(3)).resultSets.first().value(0, 0).toInt(), 3);
}

} // namespace
