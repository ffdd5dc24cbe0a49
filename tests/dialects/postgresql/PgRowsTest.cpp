// PostgreSQL on a real server through the provider: the probe answers exact, and statements of the
// dialect give the same rows before and after being parsed and written back, by the parser's tree and
// by the query builder.
#include "CorpusFile.h"
#include "dialects/postgresql/vqPGSQLSynProvider.h"
#include "fixtures/builder_write_back.h"
#include "fixtures/same_rows.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

// Gives each test a schema of its own with two small tables, which is dropped again afterwards. A
// corpus query names the tables by placeholders; the test puts the real names in, and a helper
// compares the rows of the query as written with those of the text written back. The two round
// trip tests share the corpus and differ only in what writes the statement back.
class PgRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(TestServer::PostgreSQL);
        Connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(TestServer::PostgreSQL));
        Connection->connect();
        Metadata.SetConnection(Connection.get());
        Context.SetSyntaxProvider(&Provider);
        // The name is used without quotes below, and PostgreSQL folds such names to lower case, so
        // lowering it here keeps Schema equal to the name stored on the server.
        Schema = lumora::test::uniqueObjectName(QStringLiteral("pgrows")).toLower();
        Exec(QStringLiteral("CREATE SCHEMA %1").arg(Schema));
        Exec(QStringLiteral("CREATE TABLE %1.t (id INTEGER PRIMARY KEY, name VARCHAR(20), qty NUMERIC(10,2), "
                            "tags INTEGER[], made TIMESTAMP)")
                 .arg(Schema));
        Exec(
            QStringLiteral("CREATE TABLE %1.u (id INTEGER PRIMARY KEY, tid INTEGER, note TEXT)").arg(Schema));
        // The values are picked for their edges: a doubled quote, a backslash, nulls, and an empty
        // array beside a null one.
        Exec(QStringLiteral("INSERT INTO %1.t VALUES (1, 'apple', 2.5, '{1,2,3}', '2020-01-01 10:00'), "
                            "(2, 'it''s', 1, '{4}', '2021-06-30 23:59'), (3, NULL, 10, NULL, NULL), "
                            "(4, 'a\\b', 0, '{}', '1999-12-31 00:00')")
                 .arg(Schema));
        // Row 1 of t has two partners here, row 3 has one, and rows 2 and 4 have none, so inner
        // and outer joins give different rows.
        Exec(QStringLiteral("INSERT INTO %1.u VALUES (1, 1, 'x'), (2, 1, NULL), (3, 3, 'y''z')").arg(Schema));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp has failed or skipped the test, so the
        // connection may not have been made.
        if (!Connection)
            return;
        // A failed drop is swallowed so that it does not add an error to the test's own result and
        // the provider is still detached below.
        try {
            if (!Schema.isEmpty())
                Exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(Schema));
        } catch (const std::exception &) {
        }
        // The provider was given a bare pointer, which is taken back before the connection is
        // destroyed.
        Metadata.SetConnection(nullptr);
    }
    void Exec(const QString &Sql)
    {
        dac::Query q(*Connection);
        q.setSql(Sql);
        q.execute();
    }

    // Stands first among the members, so it is destroyed last, after the objects that were given
    // its address.
    std::unique_ptr<dac::Connection> Connection;
    TvqUniDACMetadataProvider Metadata;
    TvqPGSQLSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    QString Schema;
};

} // namespace

TEST_F(PgRows, TheProbeAnswersExact)
{
    EXPECT_EQ(Provider.IsSupportConnectedServer(&Metadata, Connection.get()), 2);
}

TEST_F(PgRows, RowsAreTheSameAfterTheRoundTrip)
{
    int run = 0;
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("pg_rows.txt"))) {
        QString sql = e.Value(QStringLiteral("select"));
        // The tables are named with their schema because the connection's search path is left as
        // it is.
        sql.replace(QStringLiteral("{t}"), Schema + QStringLiteral(".t"))
            .replace(QStringLiteral("{u}"), Schema + QStringLiteral(".u"));
        if (lumora::test::expectSameRowsAfterRoundTrip(Context, *Connection, sql, e.Where.toStdString()))
            ++run;
    }
    // The lower bound keeps the test from passing when the corpus yields few or no queries that
    // were really compared.
    EXPECT_GE(run, 20);
}

TEST_F(PgRows, RowsAreTheSameThroughTheBuilder)
{
    const auto throughBuilder = lumora::test::builderWriteBack(&Provider);
    int run = 0;
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("pg_rows.txt"))) {
        QString sql = e.Value(QStringLiteral("select"));
        sql.replace(QStringLiteral("{t}"), Schema + QStringLiteral(".t"))
            .replace(QStringLiteral("{u}"), Schema + QStringLiteral(".u"));
        if (lumora::test::expectSameRowsAfterWriteBack(throughBuilder, *Connection, sql,
                                                       e.Where.toStdString()))
            ++run;
    }
    // Counted apart from the parser's run, as the builder may manage a different number of the
    // same queries.
    EXPECT_GE(run, 20);
}
