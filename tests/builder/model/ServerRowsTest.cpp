// The builder's text returns the same rows as the statement it was given, on SQLite.
#include "ModelFixture.h"
#include "fixtures/test_servers.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

// Runs each table statement twice on one small SQLite database, first as given and then as a fresh
// builder rewrites it, and requires the same sorted rows. SetUp registers a named connection and
// fills three tables, Rows executes a text on it, and TearDown gives the name back so that a later
// SetUp can register it again.
class ServerRows : public ModelFixture
{
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_SERVER(lumora::test::TestServer::SQLite);
        const dac::ConnectionSettings Settings =
            lumora::test::serverSettings(lumora::test::TestServer::SQLite);
        Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("model_rows"));
        Db.setDatabaseName(Settings.database);
        ASSERT_TRUE(Db.open()) << Db.lastError().text().toStdString();
        for (const char *Sql :
             {"CREATE TABLE t (a INTEGER, b INTEGER, c INTEGER)", "CREATE TABLE u (a INTEGER, b INTEGER)",
              "CREATE TABLE v (c INTEGER)", "INSERT INTO t VALUES (1, 10, 0), (2, 20, 1), (3, 5, 1)",
              "INSERT INTO u VALUES (1, 7), (3, 8), (4, 9)", "INSERT INTO v VALUES (1), (7)"})
            ASSERT_TRUE(QSqlQuery(Db).exec(QString::fromLatin1(Sql)));
    }
    void TearDown() override
    {
        Db.close();
        // The member handle must let go first: removeDatabase warns about a connection that is
        // still in use while any QSqlDatabase refers to it.
        Db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("model_rows"));
    }
    // The rows as sorted text; empty with ok False when the statement does not run.
    QStringList Rows(const QString &Sql, bool &Ok)
    {
        QSqlQuery Query(Db);
        Ok = Query.exec(Sql);
        QStringList Result;
        while (Ok && Query.next()) {
            QStringList Row;
            for (int I = 0; I < Query.record().count(); ++I)
                Row << Query.value(I).toString();
            // The row (1, 10) becomes "1|10". A NULL and an empty string both become empty text,
            // so the comparison cannot tell them apart.
            Result << Row.join(u'|');
        }
        // Row order is left out of the comparison, while duplicate rows still count because
        // sorting keeps them.
        Result.sort();
        return Result;
    }
    QSqlDatabase Db;
};

TEST_F(ServerRows, BuilderTextReturnsTheSameRows)
{
    int Compared = 0;
    for (const TableEntry &E : ReadTable(QStringLiteral("roundtrip.txt"))) {
        SCOPED_TRACE("roundtrip.txt:" + std::to_string(E.Line) + " " + E.Sql.toStdString());
        bool Ok = false;
        const QStringList Original = Rows(E.Sql, Ok);
        // A statement SQLite itself refuses, such as one naming a table other than t, u and v, has
        // no rows to compare with.
        if (!Ok)
            continue;
        TvqQueryBuilder Fresh;
        Fresh.SetSyntaxProvider(Provider.get());
        Fresh.SetSQL(E.Sql);
        bool BuilderOk = false;
        EXPECT_EQ(Rows(Fresh.GetSQL(), BuilderOk), Original) << Fresh.GetSQL().toStdString();
        EXPECT_TRUE(BuilderOk);
        ++Compared;
    }
    // Without this floor the test would pass even if every statement had been skipped above.
    EXPECT_GE(Compared, 10);
}

} // namespace
