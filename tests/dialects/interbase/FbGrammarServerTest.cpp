// The Firebird and InterBase grammars against a real Firebird server: every statement of a corpus that
// a grammar accepts also runs on the server, so the grammar's forms are the server's (FIRST/SKIP, ROWS,
// IIF, DATEADD, CONTAINING, PLAN, derived tables, ...). The InterBase corpus holds the forms Firebird
// shares with InterBase. Statements name the test tables T and U. Both corpora also give the same rows
// before and after being parsed and written back by their dialect.
#include "CorpusFile.h"
#include "IBFamilyRecognizer.h"
#include "dialects/interbase/FBScanner.h"
#include "dialects/interbase/IBGrammar.h"
#include "dialects/interbase/IBScanner.h"
#include "dialects/interbase/vqFbSynProvider.h"
#include "dialects/interbase/vqIBSynProvider.h"
#include "fixtures/same_rows.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

class FbGrammarServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(TestServer::Firebird);
        Connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(TestServer::Firebird));
        Connection->connect();
        T = lumora::test::uniqueObjectName(QStringLiteral("fbgt"));
        U = lumora::test::uniqueObjectName(QStringLiteral("fbgu"));
        Exec(
            QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20), qty INTEGER, "
                           "d DATE)")
                .arg(T));
        Exec(
            QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, tid INTEGER, note VARCHAR(20))")
                .arg(U));
        Exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'ab', 1, '2001-02-03')").arg(T));
        Exec(QStringLiteral("INSERT INTO %1 VALUES (2, 'b', NULL, NULL)").arg(T));
        Exec(QStringLiteral("INSERT INTO %1 VALUES (1, 1, 'x')").arg(U));
    }
    void TearDown() override
    {
        if (!Connection)
            return;
        for (const QString &table : {U, T}) {
            try {
                Exec(QStringLiteral("DROP TABLE %1").arg(table));
            } catch (const std::exception &) {
            }
        }
    }
    void Exec(const QString &Sql)
    {
        dac::Query q(*Connection);
        q.setSql(Sql);
        q.execute();
    }

    // Every statement of File is accepted by Recognize and runs on the server.
    void RunCorpus(const QString &File, const std::function<RecognizeResult(const QString &)> &Recognize)
    {
        const auto entries = ReadCorpus(File);
        ASSERT_FALSE(entries.empty());
        for (const CorpusEntry &e : entries) {
            QString sql = e.Value(QStringLiteral("select"));
            sql.replace(QRegularExpression(QStringLiteral("\\bT\\b")), T);
            sql.replace(QRegularExpression(QStringLiteral("\\bU\\b")), U);
            const RecognizeResult r = Recognize(sql);
            EXPECT_TRUE(r.Accepted) << e.Where.toStdString() << ": rejected at " << r.ErrorAt.toStdString();
            dac::Query q(*Connection);
            q.setSql(sql);
            EXPECT_NO_THROW({
                q.open();
                while (q.next()) {
                }
            }) << e.Where.toStdString()
               << ": " << sql.toStdString();
        }
    }

    // How many statements of File gave the same rows before and after the round trip through Provider.
    int RowsRoundTrip(TvqBaseSyntaxProvider &Provider, const QString &File)
    {
        TvqBaseSQLContext context;
        context.SetSyntaxProvider(&Provider);
        int run = 0;
        for (const CorpusEntry &e : ReadCorpus(File)) {
            QString sql = e.Value(QStringLiteral("select"));
            sql.replace(QRegularExpression(QStringLiteral("\\bT\\b")), T);
            sql.replace(QRegularExpression(QStringLiteral("\\bU\\b")), U);
            if (lumora::test::expectSameRowsAfterRoundTrip(context, *Connection, sql, e.Where.toStdString()))
                ++run;
        }
        context.SetSyntaxProvider(nullptr);
        return run;
    }

    std::unique_ptr<dac::Connection> Connection;
    QString T, U;
};

} // namespace

TEST_F(FbGrammarServer, AcceptedStatementsRun)
{
    RunCorpus(QStringLiteral("fb_server.txt"), [](const QString &Sql) {
        return RecognizeIn<FBScanner>(FirebirdGrammar(), Sql, FirebirdGrammar().SelectStatement, true, 25);
    });
}

TEST_F(FbGrammarServer, InterBaseStatementsRun)
{
    RunCorpus(QStringLiteral("ib_server.txt"), [](const QString &Sql) {
        return RecognizeIn<IBScanner>(InterBaseGrammar(), Sql, InterBaseGrammar().SelectStatement, true);
    });
}

TEST_F(FbGrammarServer, RowsAreTheSameAfterTheRoundTrip)
{
    TvqFirebirdSyntaxProvider provider;
    provider.SetServerVersion(svFirebird2_5);
    EXPECT_GE(RowsRoundTrip(provider, QStringLiteral("fb_rows.txt")), 8);
}

TEST_F(FbGrammarServer, InterBaseRowsAreTheSameAfterTheRoundTrip)
{
    TvqIBSyntaxProvider provider;
    EXPECT_GE(RowsRoundTrip(provider, QStringLiteral("ib_server.txt")), 10);
}
