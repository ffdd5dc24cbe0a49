/*
 * Checks how the SQL Server provider reads the row window of a query and how it rewrites a query
 * to a given one. Both tests parse text through a context bound to the provider, then hand the
 * tree to GetQueryLimits or TransformQueryLimits. The rewrite returns a new statement whose text
 * is compared with the expected one, while the source must read as before. The server version
 * decides the form of the rewrite, so it is set before parsing.
 */
#include "dialects/mssql/vqMSSQLSynProvider.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqMSSQLSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
    QString Text(TSQLSubSelectStatement *Statement) { return Statement->GetSQL(Context.DefaultSQLBuilder()); }
};

struct ReadCase
{
    const char *Statement;
    bool Limited;
    const char *Offset;
    const char *Count;
};

TEST(MSSQLRowLimits, ReadsTopAndOffsetFetch)
{
    // A window with only one of the two parts gives an empty string for the other. Brackets are
    // kept as written, so top (5) reads as (5). TOP in one branch of a UNION limits that branch
    // alone, so the whole statement counts as unlimited.
    const ReadCase cases[] = {
        {"select top 10 * from t", true, "", "10"},
        {"select top (5) percent a from t", true, "", "(5)"},
        {"select * from t", false, "", ""},
        {"select a from t order by a offset 20 rows fetch next 10 rows only", true, "20", "10"},
        {"select a from t order by a offset 20 rows", true, "20", ""},
        {"select top 3 a from t union select b from u", false, "", ""},
    };
    Fixture f;
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.Statement);
        std::unique_ptr<TSQLSelectStatement> s =
            f.Context.ParseSelectStatement(QString::fromLatin1(c.Statement));
        // Starting from x shows that GetQueryLimits overwrites both strings, even when it returns
        // false.
        QString offset = QStringLiteral("x"), count = QStringLiteral("x");
        EXPECT_EQ(f.Provider.GetQueryLimits(s.get(), offset, count), c.Limited);
        EXPECT_EQ(offset, QString::fromLatin1(c.Offset));
        EXPECT_EQ(count, QString::fromLatin1(c.Count));
    }
}

struct TransformCase
{
    const char *Statement;
    const char *Offset;
    const char *Count;
    TvqQBServerVersionMSSQL Version;
    const char *Expected; // null: refused
};

// Every result is read back by the dialect at the same version, and a refusal leaves the source as it was.
TEST(MSSQLRowLimits, RewritesTheWindowPerVersionOrRefuses)
{
    // A count alone becomes TOP. With an offset, 2012 and 2014 use OFFSET, with a constant ORDER
    // BY added when the query has none, and 2005 and 2008 number the rows: offset 20 and count 10
    // keep numbers 21 to 30. 2000 and 7 have neither, so an offset is refused. Empty limits remove
    // an existing TOP. Other text, -1, a twenty-digit count and a sum past 9223372036854775807 are
    // refused.
    const TransformCase cases[] = {
        {"select a from t", "", "10", svMSSQL7, "Select Top 10 a From t"},
        {"select a from t", "", "10", svMSSQL2008, "Select Top 10 a From t"},
        {"select top 3 a from t", "", "10", svMSSQL2014, "Select Top 10 a From t"},
        {"select top 3 a from t", "", "", svMSSQL2014, "Select a From t"},
        {"select a from t", "20", "10", svMSSQL2012,
         "Select a From t Order By 'a' Offset 20 Rows Fetch First 10 Rows Only"},
        {"select a from t order by a", "20", "", svMSSQL2014, "Select a From t Order By a Offset 20 Rows"},
        {"select a from t order by a offset 5 rows", "", "10", svMSSQL2014,
         "Select Top 10 a From t Order By a"},
        {"select a from t", "20", "10", svMSSQL2008,
         "Select q.a a From (Select a a, Row_Number() Over (Order By @@version) As RNColumn From t) q "
         "Where (q.RNColumn > 20) And (q.RNColumn <= 20 + 10)"},
        {"select a from t order by a", "20", "", svMSSQL2005,
         "Select q.a a From (Select a a, Row_Number() Over (Order By a) As RNColumn From t) q "
         "Where (q.RNColumn > 20) Order By a"},
        {"select a from t union select b from u", "", "10", svMSSQL2014,
         "Select Top 10 * From (Select a a From t Union Select b From u) q"},
        {"select a from t", "20", "10", svMSSQL2000, nullptr},
        {"select a from t", "20", "", svMSSQL7, nullptr},
        {"select a from t", "", "1 or 1=1", svMSSQL2014, nullptr},
        {"select a from t", "1) or (1=1", "10", svMSSQL2008, nullptr},
        {"select a from t", "-1", "", svMSSQL2014, nullptr},
        {"select a from t", "", "99999999999999999999", svMSSQL2014, nullptr},
        {"select a from t", "9223372036854775807", "1", svMSSQL2008, nullptr},
    };
    for (const TransformCase &c : cases) {
        SCOPED_TRACE(c.Statement + std::string(" / ") + c.Offset + " / " + c.Count);
        // A new fixture for each case keeps one case's version from leaking into the next.
        Fixture f;
        f.Provider.SetServerVersion(c.Version);
        std::unique_ptr<TSQLSelectStatement> s =
            f.Context.ParseSelectStatement(QString::fromLatin1(c.Statement));
        const QString before = f.Text(s.get());
        if (!c.Expected) {
            EXPECT_THROW(f.Provider.TransformQueryLimits(s.get(), QString::fromLatin1(c.Offset),
                                                         QString::fromLatin1(c.Count)),
                         Exception);
            EXPECT_EQ(f.Text(s.get()), before);
            continue;
        }
        std::unique_ptr<TSQLSubSelectStatement> copy = f.Provider.TransformQueryLimits(
            s.get(), QString::fromLatin1(c.Offset), QString::fromLatin1(c.Count));
        ASSERT_TRUE(copy);
        const QString text = f.Text(copy.get());
        EXPECT_EQ(text.toStdString(), c.Expected);
        EXPECT_EQ(f.Text(s.get()), before);
        std::unique_ptr<TSQLSelectStatement> back;
        EXPECT_NO_THROW(back = f.Context.ParseSelectStatement(text));
        if (back) {
            EXPECT_EQ(f.Text(back.get()), text);
        }
    }
}

} // namespace
