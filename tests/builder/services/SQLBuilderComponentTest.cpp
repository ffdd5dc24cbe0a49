// The SQL builder component: what it renders for each target part, and which builder notifications
// reach its listener.
#include "ModelFixture.h"
#include "builder/model/vqSQLBuilderPlainText.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUnionSubQuery.h"

namespace {

class SQLBuilderComponent : public ModelFixture
{
protected:
    SQLBuilderComponent()
    {
        Component.OnSQLUpdated = [this](TvqBaseSQLBuilder *) { Log += "U"; };
        Component.OnQueryPartChanging = [this](TvqBaseSQLBuilder *) { Log += "<"; };
        Component.OnQueryPartChanged = [this](TvqBaseSQLBuilder *) { Log += ">"; };
    }
    TvqSubQuery *Derived() const { return Builder->RootQuery()->ChildSubQueries().GetItem(0); }
    TvqSQLBuilderPlainText Component;
    std::string Log;
};

TEST_F(SQLBuilderComponent, FollowsTheBuilderAndLetsGoOfIt)
{
    EXPECT_TRUE(Component.SQL().isEmpty());
    Component.SetQueryBuilder(Builder.get());
    EXPECT_EQ(Log, "U");
    Component.SetQueryBuilder(Builder.get());
    Component.SetQueryBuilder(nullptr);
    EXPECT_EQ(Log, "U");
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_EQ(Log, "U");
    Component.SetQueryBuilder(Builder.get());
    Builder.reset();
    EXPECT_EQ(Component.QueryBuilder(), nullptr);
    EXPECT_TRUE(Component.SQL().isEmpty());
}

// Which listener events each builder notification gives, by target part: U updated, < changing,
// > changed. A new text replaces the root's SELECT blocks, so the active union subquery changes with it.
TEST_F(SQLBuilderComponent, NotificationsReachOnlyTheirOwnTargetPart)
{
    struct TCase
    {
        TvqQueryPart Part;
        const char *SQLUpdated;
        const char *SubQueryChange;
        const char *UnionSubQueryChange;
    };
    const TCase Cases[] = {
        {vqqpQuery, "U", "", ""},
        {vqqpSubQuery, "U", "<U>", ""},
        {vqqpUnionSubQuery, "<UU>", "<U>", "<U>"},
    };
    Builder->SetSQL(QStringLiteral("SELECT x.a FROM (SELECT a FROM t UNION SELECT a FROM u) x"));
    Component.SetQueryBuilder(Builder.get());
    int Column = 0;
    for (const TCase &C : Cases) {
        SCOPED_TRACE(int(C.Part));
        Builder->SetActiveSubQuery(nullptr);
        Component.SetTargetQueryPart(C.Part);
        Log.clear();
        Builder->SetSQL(
            QStringLiteral("SELECT x.a, %1 FROM (SELECT a FROM t UNION SELECT a FROM u) x").arg(++Column));
        EXPECT_EQ(Log, C.SQLUpdated);
        Log.clear();
        Builder->SetActiveSubQuery(Derived());
        EXPECT_EQ(Log, C.SubQueryChange);
        Log.clear();
        Derived()->SetActiveUnionSubQuery(Derived()->UnionSubQueries().last());
        EXPECT_EQ(Log, C.UnionSubQueryChange);
    }
    Log.clear();
    Component.SetTargetQueryPart(vqqpUnionSubQuery);
    EXPECT_EQ(Log, "");
    Component.SetTargetQueryPart(vqqpQuery);
    EXPECT_EQ(Log, "U");
}

TEST_F(SQLBuilderComponent, RendersTheTargetPart)
{
    Component.SetQueryBuilder(Builder.get());
    Component.SetRightMargin(0);
    EXPECT_EQ(Component.SQL().toStdString(), "");
    Component.SetTargetQueryPart(vqqpSubQuery);
    EXPECT_EQ(Component.SQL().toStdString(), "Select *\r\nFrom");

    Builder->SetSQL(QStringLiteral("SELECT x.a FROM (SELECT a FROM t UNION SELECT b FROM u) x"));
    Builder->SetActiveSubQuery(Derived());
    Derived()->SetActiveUnionSubQuery(Derived()->UnionSubQueries().last());
    Derived()->UnionSubQueries().last()->SelectList()->GetItem(0)->SetSortType(2);
    const std::pair<TvqQueryPart, const char *> Cases[] = {
        {vqqpQuery, "Select x.a\r\nFrom (Select a\r\n  From t\r\n  UNION\r\n  Select b\r\n  From u) x"},
        {vqqpSubQuery, "Select a\r\nFrom t\r\nUNION\r\nSelect b\r\nFrom u"},
        {vqqpUnionSubQuery, "Select b\r\nFrom u\r\nOrder By b Desc"},
    };
    for (const auto &[Part, Expected] : Cases) {
        Component.SetTargetQueryPart(Part);
        EXPECT_EQ(Component.SQL().toStdString(), Expected) << int(Part);
    }

    Builder->SetSQL(QStringLiteral("UPDATE t SET a = 1"));
    ASSERT_TRUE(Builder->Sleeping());
    for (TvqQueryPart Part : {vqqpQuery, vqqpSubQuery, vqqpUnionSubQuery}) {
        Component.SetTargetQueryPart(Part);
        EXPECT_EQ(Component.SQL().toStdString(), "UPDATE t SET a = 1");
    }
}

TEST_F(SQLBuilderComponent, AnOptionChangeIsReportedAndStaysWithTheComponent)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    Component.SetQueryBuilder(Builder.get());
    Log.clear();
    Component.SetKeywordFormat(akfUpperCase);
    EXPECT_EQ(Log, "U");
    EXPECT_EQ(Component.SQL().toStdString(), "SELECT a\r\nFROM t");
    EXPECT_EQ(Builder->GetSQL().toStdString(), "Select a From t");
    Component.SetKeywordFormat(akfUpperCase);
    EXPECT_EQ(Log, "U");

    TvqSQLBuilderPlainText Copy;
    Copy.SetTargetQueryPart(vqqpSubQuery);
    Copy.Assign(&Component);
    EXPECT_EQ(Copy.TargetQueryPart(), vqqpQuery);
    EXPECT_EQ(Copy.KeywordFormat(), akfUpperCase);
    EXPECT_EQ(Copy.QueryBuilder(), nullptr);
}

} // namespace
