// The Firebird grammar against a real Firebird server: every statement of a corpus that the grammar
// accepts also runs on the server, so the grammar's forms are the server's (FIRST/SKIP, ROWS, IIF,
// DATEADD, CONTAINING, PLAN, derived tables, ...). Statements name the test tables T and U.
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/interbase/FBGrammar.h"
#include "dialects/interbase/FBScanner.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqGrammarParser.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

class Recognizer : public TvqGrammarParser, public FBParserSettings
{
public:
    explicit Recognizer(TvqBaseScanner *Scanner) : TvqGrammarParser(FirebirdGrammar().G, Scanner, nullptr) {}
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { return nullptr; }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { return nullptr; }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { return nullptr; }
    std::unique_ptr<TastNode> BuildSelectItem() override { return nullptr; }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { return nullptr; }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { return nullptr; }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { return nullptr; }
};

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

    std::unique_ptr<dac::Connection> Connection;
    QString T, U;
};

} // namespace

TEST_F(FbGrammarServer, AcceptedStatementsRun)
{
    const auto entries = ReadCorpus(QStringLiteral("fb_server.txt"));
    ASSERT_FALSE(entries.empty());
    for (const CorpusEntry &e : entries) {
        QString sql = e.Value(QStringLiteral("select"));
        sql.replace(QRegularExpression(QStringLiteral("\\bT\\b")), T);
        sql.replace(QRegularExpression(QStringLiteral("\\bU\\b")), U);
        FBScanner scanner;
        scanner.ScanText(sql);
        Recognizer parser(&scanner);
        parser.ServerVersionCode = 25;
        const RecognizeResult r = RecognizeWith(parser, scanner, FirebirdGrammar().SelectStatement);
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
