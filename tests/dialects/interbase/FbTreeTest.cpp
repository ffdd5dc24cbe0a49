// Firebird tree building: regenerated text and its stability, and the constructs refused at their token.
#include "DialectTestSupport.h"
#include "dialects/interbase/FBParser.h"
#include "dialects/interbase/FBScanner.h"
#include "dialects/interbase/FBTokens.h"
#include "dialects/interbase/vqFbSynProvider.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqFirebirdSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture()
    {
        Provider.SetServerVersion(svFirebird2_5);
        Context.SetSyntaxProvider(&Provider);
    }
};

} // namespace

TEST(FbTrees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("fb_regen.txt"), f.Context);
}

TEST(FbTrees, ConstructsWithoutATreeAreRefusedAtTheirToken)
{
    struct Case
    {
        const char *Sql;
        const char *Token;
        int Column;
    };
    const Case cases[] = {
        {"with q as (select 1 from t) select * from q", "with", 1},
        {"select first 1 a from t", "first", 8},
        {"select a from t rows 5", "rows", 17},
        {"select a from t for update", "for", 17},
        {"select a from t plan (t natural)", "plan", 17},
        {"select cast(a as integer) from t", "cast", 8},
        {"select a from t where a containing 'x'", "containing", 25},
        {"select a from t where a starting with 'x'", "starting", 25},
        {"select a from t where a is distinct from b", "is", 25},
        {"select a from t where singular (select b from u)", "singular", 23},
        {"select date '2020-01-01' from t", "date", 8},
        {"select a + 1 as 'x'", "'x'", 17},
    };
    Fixture f;
    for (const Case &c : cases) {
        try {
            f.Context.ParseSelectStatement(QString::fromLatin1(c.Sql));
            ADD_FAILURE() << c.Sql << ": accepted";
        } catch (const EvqSQLError &e) {
            EXPECT_EQ(e.TokenText().toLower().toStdString(), c.Token) << c.Sql;
            EXPECT_EQ(e.TokenColumn(), c.Column) << c.Sql;
        }
    }
}

TEST(FbProvider, VersionGatesListsAndAnswers)
{
    TvqFirebirdSyntaxProvider p;
    EXPECT_EQ(p.ServerVersion(), svFirebird2);
    const struct
    {
        TvqFirebirdVersion Version;
        int Code;
        int Aggregates;
        bool Nulls;
        bool Derived;
    } cases[] = {{svFirebird1, 10, 5, false, false},
                 {svFirebird1_5, 15, 5, true, false},
                 {svFirebird2, 20, 6, true, true},
                 {svFirebird2_5, 25, 6, true, true}};
    for (const auto &c : cases) {
        p.SetServerVersion(c.Version);
        EXPECT_EQ(p.ServerVersionCode(), c.Code);
        QStringList names;
        p.GetAggregateFunctions(names);
        EXPECT_EQ(names.size(), c.Aggregates) << c.Code;
        EXPECT_EQ(p.SupportsNullsOrdering(), c.Nulls) << c.Code;
        EXPECT_EQ(p.SupportsDerivedTables(), c.Derived) << c.Code;
        EXPECT_EQ(p.SupportsDerivedTablesInSubQueries(), c.Derived) << c.Code;
    }
    QStringList builtins;
    p.GetBuiltinFunctionNames(builtins);
    ASSERT_EQ(builtins.size(), 92);
    EXPECT_EQ(builtins.front(), QStringLiteral("Abs"));
    EXPECT_EQ(builtins.back(), QStringLiteral("Yearday"));
    EXPECT_EQ(builtins.count(QStringLiteral("Right")), 1);
    EXPECT_EQ(p.GetDescription(), QStringLiteral("Firebird"));
    EXPECT_FALSE(p.IsSizelessType(QStringLiteral("Character Varying")));
    EXPECT_TRUE(p.IsSizelessType(QStringLiteral("integer")));

    TvqFirebirdSyntaxProvider copy;
    copy.Assign(&p);
    EXPECT_EQ(copy.ServerVersion(), svFirebird2_5);
}

TEST(FbProvider, TheServerVersionGatesWhatTheParserReads)
{
    Fixture f;
    f.Provider.SetServerVersion(svFirebird1);
    EXPECT_THROW(f.Context.ParseSelectStatement(QStringLiteral("select a from t where a similar to 'x'")),
                 EvqSQLError);
    f.Provider.SetServerVersion(svFirebird2_5);
    EXPECT_NO_THROW(f.Context.ParseSelectStatement(QStringLiteral("select a from t where a similar to 'x'")));
}

TEST(FbTrees, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators and nested brackets: the live paths stay few.
    QString text = QStringLiteral("SELECT ");
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("- + (");
        for (int j = 0; j < 15; ++j)
            text += QStringLiteral("-a%1 * (b || c) - t.c%1 - ").arg(j);
    }
    text += QStringLiteral("1");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(") / -x");
    text += QStringLiteral(" FROM t WHERE ");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("NOT (x%1 = - (1) OR y IN (1, 2) AND ").arg(i);
    text += QStringLiteral("y = 2");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(")");
    FBScanner scanner;
    scanner.ScanText(text);
    ASSERT_GT(scanner.TokenCount(), 4000);
    FBParser parser(&scanner, nullptr);
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    list->Add(NewWayPoint(nullptr, 0));
    parser.Recognize(FirebirdGrammar().SelectStatement, *list);
    parser.Expect(*list, fb::kEnd);
    EXPECT_EQ(list->Count(), 1);
    TvqQBWayPointListsCache::Release(list);
    EXPECT_LE(parser.PeakListSize(), 64);
    RecordProperty("PeakLivePaths", parser.PeakListSize());
}
