// Links: ON conditions read into links and written back from them, join kinds and their outer-join
// flags, links drawn through the API under several dialect capability profiles, and what goes with a
// removed box.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <algorithm>
#include <cstdint>

namespace {

// The universal dialect with the join capabilities of another.
class ProfileProvider : public TvqUniversalSyntaxProvider
{
public:
    bool JoinSyntax = true;
    bool PlusOuter = false;
    bool AsteriskOuter = false;
    bool CrossJoin = true;
    bool Nested = false;
    bool SupportsCrossJoin() const override { return CrossJoin; }
    bool JoinsMustBeNested() const override { return Nested; }
    bool SupportsJoinSyntax() const override { return JoinSyntax; }
    bool SupportsPlusOuterJoin() const override { return PlusOuter; }
    bool SupportsAsteriskOuterJoin() const override { return AsteriskOuter; }
};

class Links : public ModelFixture
{
protected:
    TvqDatasourceGroup *Top() const { return Block()->DatasourceGroup(); }
    void UseProfile(bool JoinSyntax, bool PlusOuter, bool AsteriskOuter)
    {
        auto P = std::make_unique<ProfileProvider>();
        P->JoinSyntax = JoinSyntax;
        P->PlusOuter = PlusOuter;
        P->AsteriskOuter = AsteriskOuter;
        Builder->SetSyntaxProvider(P.get());
        Profile = std::move(P);
    }
    ~Links() override { Builder.reset(); }
    std::unique_ptr<ProfileProvider> Profile;
};

TEST_F(Links, ScenarioTable)
{
    for (const TableEntry &Entry : ReadTable(QStringLiteral("links.txt"))) {
        SCOPED_TRACE("links.txt:" + std::to_string(Entry.Line) + " " + Entry.Sql.toStdString());
        Builder->SetSQL(Entry.Sql);
        const QStringList Counts = Entry.Value(QStringLiteral("links")).split(u' ');
        const QList<TvqLink *> All = AllLinks();
        int Valid = 0;
        for (TvqLink *Link : All) {
            Valid += Link->Valid();
            if (Link->Valid()) {
                // A valid link's right end sits in its joined item, its left end before it.
                EXPECT_TRUE(TvqDatasourceGroup::Contains(Link->JoinedItem(), Link->RightDatasource()));
                EXPECT_TRUE(Link->Group()->IsInItemBefore(Link->JoinedItem(), Link->LeftDatasource()));
            }
        }
        EXPECT_EQ(All.size(), Counts.value(0).toInt());
        EXPECT_EQ(Valid, Counts.value(1).toInt());
        EXPECT_EQ(Sql(), Entry.Expect.toStdString());
        // What is written reads back the same.
        Builder->SetSQL(Builder->GetSQL());
        EXPECT_EQ(Sql(), Entry.Expect.toStdString());
    }
}

// The capability profiles of the scenario table.
struct CapabilityProfile
{
    const char *Name;
    bool JoinSyntax;
    bool PlusOuter;
    bool AsteriskOuter;
    bool CrossJoin;
    bool Nested;
};

const CapabilityProfile Profiles[] = {
    {"ansi", true, false, false, true, false},      {"nocross", true, false, false, false, false},
    {"nested", true, false, false, true, true},     {"plus", false, true, false, false, false},
    {"asterisk", false, false, true, false, false},
};

TEST_F(Links, FromScenarios)
{
    for (const TableEntry &Entry : ReadTable(QStringLiteral("fromlinks.txt"))) {
        SCOPED_TRACE("fromlinks.txt:" + std::to_string(Entry.Line));
        const QString Name = Entry.Value(QStringLiteral("profile"));
        const CapabilityProfile *P = nullptr;
        for (const CapabilityProfile &Candidate : Profiles)
            if (Name == QLatin1String(Candidate.Name))
                P = &Candidate;
        ASSERT_TRUE(P) << Name.toStdString();
        UseProfile(P->JoinSyntax, P->PlusOuter, P->AsteriskOuter);
        Profile->CrossJoin = P->CrossJoin;
        Profile->Nested = P->Nested;
        Builder->ClearQuery();
        Builder->SetCanReorderDatasources(true);
        for (const auto &[Field, Value] : Entry.Fields) {
            const QStringList Args = Value.split(u' ', Qt::SkipEmptyParts);
            if (Field == QStringLiteral("sql")) {
                Builder->SetSQL(Value);
            } else if (Field == QStringLiteral("add")) {
                ASSERT_TRUE(Block()->AddObject(Args.value(0), Args.value(1)));
            } else if (Field == QStringLiteral("link")) {
                // "A.field = B.field" with A and B box indexes in FROM order.
                ASSERT_EQ(Args.size(), 3) << Value.toStdString();
                const QStringList L = Args[0].split(u'.');
                const QStringList R = Args[2].split(u'.');
                ASSERT_TRUE(Block()->CreateLink(Datasources()[L[0].toInt()], L[1],
                                                Datasources()[R[0].toInt()], R[1]));
            } else if (Field == QStringLiteral("outer")) {
                // "N left|right|full|inner" for link N in the order CollectLinks gives.
                TvqLink *Link = AllLinks().value(Args.value(0).toInt());
                ASSERT_TRUE(Link);
                const QString Kind = Args.value(1);
                Link->SetSelectAllFromLeft(Kind == QStringLiteral("left") || Kind == QStringLiteral("full"));
                Link->SetSelectAllFromRight(Kind == QStringLiteral("right") ||
                                            Kind == QStringLiteral("full"));
            } else if (Field == QStringLiteral("remove")) {
                Datasources()[Args.value(0).toInt()]->Delete();
            } else if (Field == QStringLiteral("reorder")) {
                Builder->SetCanReorderDatasources(Args.value(0) == QStringLiteral("1"));
            }
        }
        EXPECT_EQ(Sql(), Entry.Expect.toStdString());
        if (!Entry.Value(QStringLiteral("links")).isEmpty()) {
            EXPECT_EQ(QString::number(AllLinks().size()), Entry.Value(QStringLiteral("links")));
        }
        if (Entry.Value(QStringLiteral("readback")) == QStringLiteral("0"))
            continue;
        // What is written reads back to the same links and text.
        const qsizetype Count = AllLinks().size();
        Builder->SetSQL(Builder->GetSQL());
        EXPECT_EQ(Sql(), Entry.Expect.toStdString()) << "read back";
        EXPECT_EQ(AllLinks().size(), Count) << "read back";
    }
}

TEST_F(Links, OuterFlagsFollowTheEndsNotTheTextOrder)
{
    // Written with the later table first in the equality: the ends still face from a to b, so LEFT
    // keeps the rows of a, the left end.
    Builder->SetSQL(QStringLiteral("SELECT * FROM a LEFT JOIN b ON b.x = a.x"));
    ASSERT_EQ(AllLinks().size(), 1);
    TvqLink *Link = AllLinks()[0];
    EXPECT_EQ(Link->LeftDatasource(), Datasources()[0]);
    EXPECT_EQ(Link->RightDatasource(), Datasources()[1]);
    EXPECT_TRUE(Link->SelectAllFromLeft());
    EXPECT_FALSE(Link->SelectAllFromRight());

    Link->SetSelectAllFromRight(true);
    EXPECT_EQ(Sql(), "Select * From a Full Outer Join b On b.x = a.x");
    Link->SetSelectAllFromLeft(false);
    EXPECT_EQ(Sql(), "Select * From a Right Outer Join b On b.x = a.x");
    Link->SetSelectAllFromRight(false);
    EXPECT_EQ(Sql(), "Select * From a Inner Join b On b.x = a.x");
}

TEST_F(Links, ReloadedConditionForgetsOldEnds)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM a JOIN b ON a.x = b.x"));
    TvqLink *Link = AllLinks()[0];
    ASSERT_TRUE(Link->Valid());
    ASSERT_TRUE(Link->LeftField());
    Link->SetJoinCondition(Builder->Context()->ParseSearchCondition(QStringLiteral("1 = 1")));
    EXPECT_FALSE(Link->Valid());
    EXPECT_EQ(Link->LeftField(), nullptr);
    EXPECT_EQ(Link->RightField(), nullptr);
    EXPECT_EQ(Sql(), "Select * From a Inner Join b On 1 = 1");
}

TEST_F(Links, ColumnIdentityFollowsTheDialectsCaseRules)
{
    // Plain names fold: A.X and a.x are one column, so the two equalities are one pair.
    Builder->SetSQL(QStringLiteral("SELECT * FROM a JOIN b ON A.X = b.y AND a.x = B.Y"));
    for (TvqLink *Link : AllLinks())
        EXPECT_TRUE(Link->Valid());
    // A quoted name keeps its case: "X" and x are two columns of a, so three in all.
    Builder->SetSQL(QStringLiteral("SELECT * FROM a JOIN b ON (a.\"X\" = b.y AND a.x = b.y)"));
    QList<TSQLObjectColumn *> Columns;
    TvqLink::GetDistinctColumnReferences(AllLinks()[0]->GetJoinCondition(), Columns);
    EXPECT_EQ(Columns.size(), 2);
}

TEST_F(Links, DistinctColumnsStopOneColumnPastTheLimit)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM a JOIN b ON a.x = b.x OR a.y = b.y OR a.x = b.z"));
    ASSERT_EQ(AllLinks().size(), 1);
    TSQLExpressionItem *Condition = AllLinks()[0]->GetJoinCondition();
    EXPECT_FALSE(AllLinks()[0]->Valid());
    const struct
    {
        int Limit;
        QStringList Columns;
    } Cases[] = {
        {-1, {"a.x", "b.x", "a.y", "b.y", "b.z"}},
        {2, {"a.x", "b.x", "a.y"}},
        {0, {"a.x"}},
        {5, {"a.x", "b.x", "a.y", "b.y", "b.z"}},
    };
    for (const auto &Case : Cases) {
        QList<TSQLObjectColumn *> Columns;
        TvqLink::GetDistinctColumnReferences(Condition, Columns, Case.Limit);
        QStringList Names;
        for (TSQLObjectColumn *Column : Columns)
            Names << Column->GetSQL(Builder->Context()->DefaultSQLBuilder());
        EXPECT_EQ(Names, Case.Columns) << Case.Limit;
    }
}

TEST_F(Links, FirstItemCannotBeJoined)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM a JOIN b ON a.x = b.x"));
    EXPECT_ANY_THROW(Top()->CreateLinksFromCondition(
        Top()->GetItem(0), Builder->Context()->ParseSearchCondition(QStringLiteral("a.x = b.x"))));
    EXPECT_EQ(AllLinks().size(), 1);
}

// The links of every block, outermost first and each block before the blocks nested in it: all of
// them/the valid ones.
std::string LinksOfEveryBlock(const TvqSubQuery *Query)
{
    std::string Text;
    for (TvqUnionSubQuery *Block : Query->UnionSubQueries()) {
        QList<TvqLink *> All;
        Block->DatasourceGroup()->CollectLinks(All);
        const auto Valid = std::count_if(All.begin(), All.end(), [](TvqLink *Link) { return Link->Valid(); });
        Text += (Text.empty() ? "" : " ") + std::to_string(All.size()) + "/" + std::to_string(Valid);
    }
    for (int I = 0; I < Query->ChildSubQueries().GetCount(); ++I)
        Text += " " + LinksOfEveryBlock(Query->ChildSubQueries().GetItem(I));
    return Text;
}

// Conditions holding sub-selects nested in sub-selects: a block's links do not depend on how deep the
// columns sit, nor on what the checks of the blocks around it learnt of the same sub-selects before.
TEST_F(Links, LinksOfEveryBlockAroundNestedSubSelects)
{
    struct Case
    {
        const char *Sql;
        const char *Links;
    };
    const Case Cases[] = {
        // The innermost column is one of the middle block's tables: a link of that block.
        {"SELECT * FROM a WHERE a.x = (SELECT 1 FROM c, g WHERE c.k = (SELECT MAX(g.k) FROM h))",
         "0/0 1/1 0/0"},
        {"SELECT * FROM a WHERE a.x = (SELECT 1 FROM c, g WHERE c.k = "
         "(SELECT MAX(g.k) FROM h WHERE h.z = 1))",
         "0/0 0/0 0/0"},
        {"SELECT * FROM a, b WHERE a.x = b.x AND b.y IN (SELECT c.y FROM c, g WHERE c.k = g.k AND "
         "c.z = (SELECT MAX(g.k) FROM h))",
         "1/1 2/2 0/0"},
        {"SELECT * FROM a, b WHERE a.x = (SELECT MAX(b.y) FROM c WHERE a.x = (SELECT MAX(b.y) FROM g))",
         "1/1 0/0 0/0"},
        {"SELECT * FROM a, b WHERE a.x = (SELECT MAX(b.y) FROM c, g WHERE c.k = (SELECT MAX(g.k) FROM h))",
         "0/0 1/1 0/0"},
        {"SELECT * FROM a JOIN b ON a.x = (SELECT MAX(b.y) FROM c, g WHERE c.k = (SELECT MAX(g.k) FROM h))",
         "1/0 1/1 0/0"},
        {"SELECT 1 FROM a, b WHERE 1 = (SELECT 1 FROM c, g WHERE 1 = (SELECT 1 FROM h WHERE 1 = 1))",
         "0/0 0/0 0/0"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Sql);
        Builder->SetSQL(QString::fromUtf8(C.Sql));
        EXPECT_EQ(LinksOfEveryBlock(Builder->RootQuery()), C.Links);
        Builder->SetSQL(Builder->GetSQL());
        EXPECT_EQ(LinksOfEveryBlock(Builder->RootQuery()), C.Links);
    }
}

TEST_F(Links, RemovingABoxRemovesExactlyItsLinks)
{
    Builder->SetSQL(
        QStringLiteral("SELECT * FROM a JOIN b ON a.x = b.x JOIN c ON c.y = a.y JOIN e ON e.z = b.z"));
    ASSERT_EQ(AllLinks().size(), 3);
    Datasources()[2]->Delete();
    ASSERT_EQ(AllLinks().size(), 2);
    for (TvqLink *Link : AllLinks())
        EXPECT_FALSE(Link->ReferencedDatasources().contains(nullptr));
    EXPECT_EQ(Sql(), "Select * From a Inner Join b On a.x = b.x Inner Join e On e.z = b.z");
}

struct ApiCase
{
    const char *Name;
    bool JoinSyntax;
    bool PlusOuter;
    bool AsteriskOuter;
    bool WhereByDefault;
    const char *Expect;
};

TEST_F(Links, DrawnLinksUnderProfiles)
{
    const ApiCase Cases[] = {
        {"ANSI joins", true, false, false, false, "Select * From a Inner Join b On a.num = b.a_num"},
        {"ANSI, WHERE by default", true, false, false, true, "Select * From a, b Where a.num = b.a_num"},
        {"(+) outer joins", true, true, false, false, "Select * From a Inner Join b On a.num = b.a_num"},
        {"(+) with WHERE by default", true, true, false, true, "Select * From a, b Where a.num = b.a_num"},
        {"*= without JOIN syntax", false, false, true, false, "Select * From a, b Where a.num = b.a_num"},
    };
    for (const ApiCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        UseProfile(Case.JoinSyntax, Case.PlusOuter, Case.AsteriskOuter);
        Builder->LinkOptions()->SetCreateWhereJoinsByDefault(Case.WhereByDefault);
        Builder->SetSQL(QStringLiteral("SELECT * FROM a, b"));
        TvqLink *Link = Block()->CreateLink(Datasources()[0], QStringLiteral("num"), Datasources()[1],
                                            QStringLiteral("a_num"));
        ASSERT_TRUE(Link);
        EXPECT_TRUE(Link->Valid());
        EXPECT_EQ(Sql(), Case.Expect);
        // The text reads back as the same link where links are read from WHERE too.
        Builder->SetLoadJoinsFromWhereClause(true);
        Builder->SetSQL(Builder->GetSQL());
        EXPECT_EQ(AllLinks().size(), 1);
        EXPECT_EQ(Sql(), Case.Expect);
        Builder->SetLoadJoinsFromWhereClause(false);
    }
}

TEST_F(Links, WhereLinksComeBeforeTheCriteria)
{
    Builder->SetLoadJoinsFromWhereClause(true);
    Builder->SetSQL(QStringLiteral("SELECT * FROM a, b WHERE a.x = b.x AND a.z = 5"));
    ASSERT_EQ(AllLinks().size(), 1);
    EXPECT_EQ(AllLinks()[0]->Kind(), TvqLink::WhereLink);
    EXPECT_EQ(Sql(), "Select * From a, b Where a.x = b.x And a.z = 5");
    Builder->SetSQL(QStringLiteral("SELECT * FROM a, b WHERE a.z = 5 AND b.x = a.x"));
    EXPECT_EQ(Sql(), "Select * From a, b Where b.x = a.x And a.z = 5");
    // Criteria alone stay as written.
    Builder->SetSQL(QStringLiteral("SELECT * FROM a, b WHERE a.z = 5 OR b.y = 1"));
    EXPECT_EQ(AllLinks().size(), 0);
    EXPECT_EQ(Sql(), "Select * From a, b Where a.z = 5 Or b.y = 1");
}

TEST_F(Links, LinkToAnAddedBox)
{
    Builder->SetSQL(QStringLiteral("SELECT * FROM orders"));
    TvqDatasource *Items = Block()->AddObject(QStringLiteral("items"));
    TvqDatasource *Second = Block()->AddObject(QStringLiteral("orders"));
    Block()->CreateLink(Datasources()[0], QStringLiteral("num"), Items, QStringLiteral("order_id"));
    Block()->CreateLink(Second, QStringLiteral("num"), Items, QStringLiteral("order_id"));
    EXPECT_EQ(Sql(), "Select * From orders Inner Join items On orders.num = items.order_id Inner Join orders "
                     "orders1 On orders1.num = items.order_id");
}

struct SwitchCase
{
    const char *Name;
    bool PlusOuter;
    bool AsteriskOuter;
    const char *Sql;
    const char *Expect;
};

TEST_F(Links, DialectWithoutJoinSyntaxTurnsJoinsIntoWhereLinks)
{
    const SwitchCase Cases[] = {
        {"inner, *=", false, true, "SELECT * FROM a JOIN b ON a.x = b.x",
         "Select * From a, b Where a.x = b.x"},
        {"left, *=", false, true, "SELECT * FROM a LEFT JOIN b ON a.x = b.x",
         "Select * From a, b Where a.x *= b.x"},
        {"right, *=", false, true, "SELECT * FROM a RIGHT JOIN b ON b.x = a.x",
         "Select * From a, b Where b.x *= a.x"},
        {"left, (+)", true, false, "SELECT * FROM a LEFT JOIN b ON a.x = b.x",
         "Select * From a, b Where a.x = b.x(+)"},
        {"full keeps no side", false, true, "SELECT * FROM a FULL JOIN b ON a.x = b.x",
         "Select * From a, b Where a.x = b.x"},
        {"no outer joins", false, false, "SELECT * FROM a LEFT JOIN b ON a.x = b.x",
         "Select * From a, b Where a.x = b.x"},
        {"the rest of ON", false, true,
         "SELECT * FROM a JOIN b ON a.x = b.x AND b.y > 1 JOIN c ON c.k = b.k WHERE a.z = 2",
         "Select * From a, b, c Where a.x = b.x And b.y > 1 And c.k = b.k And a.z = 2"},
    };
    for (const SwitchCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        UseProfile(true, false, false);
        Builder->SetSQL(QString::fromUtf8(Case.Sql));
        UseProfile(false, Case.PlusOuter, Case.AsteriskOuter);
        EXPECT_EQ(Sql(), Case.Expect);
        for (TvqLink *Link : AllLinks())
            EXPECT_EQ(Link->Kind(), TvqLink::WhereLink);
    }
}

TEST_F(Links, WhereLinkOuterFlagsFromMarks)
{
    UseProfile(false, false, true);
    Builder->SetSQL(QStringLiteral("SELECT * FROM a, b"));
    TvqLink *Link =
        Block()->CreateLink(Datasources()[0], QStringLiteral("x"), Datasources()[1], QStringLiteral("y"));
    ASSERT_TRUE(Link);
    EXPECT_EQ(Link->Kind(), TvqLink::WhereLink);
    Link->SetSelectAllFromLeft(true);
    EXPECT_EQ(Sql(), "Select * From a, b Where a.x *= b.y");
    Link->SetSelectAllFromLeft(false);
    Link->SetSelectAllFromRight(true);
    EXPECT_EQ(Sql(), "Select * From a, b Where a.x =* b.y");
    // Loaded again, the operator gives the flags.
    Link->SetJoinCondition(astClone(*Link->GetJoinCondition(), Builder->Context()));
    EXPECT_TRUE(Link->Valid());
    EXPECT_FALSE(Link->SelectAllFromLeft());
    EXPECT_TRUE(Link->SelectAllFromRight());
}

TEST_F(Links, NewLinkRearrangesTheFromClause)
{
    Builder->SetSQL(QStringLiteral("SELECT 1 FROM a, b, c"));
    Block()->CreateLink(Datasources()[2], QStringLiteral("x"), Datasources()[0], QStringLiteral("x"));
    EXPECT_EQ(Sql(), "Select 1 From a Inner Join c On c.x = a.x Cross Join b");
    EXPECT_FALSE(AllLinks()[0]->IsNew());
    Builder->SetSQL(Builder->GetSQL());
    EXPECT_EQ(Sql(), "Select 1 From a Inner Join c On c.x = a.x Cross Join b");

    // Without CROSS JOIN the unlinked box follows with a comma.
    UseProfile(true, false, false);
    Profile->CrossJoin = false;
    Builder->SetSQL(QStringLiteral("SELECT 1 FROM a, b, c"));
    Block()->CreateLink(Datasources()[2], QStringLiteral("x"), Datasources()[0], QStringLiteral("x"));
    EXPECT_EQ(Sql(), "Select 1 From a Inner Join c On c.x = a.x, b");
}

TEST_F(Links, ReorderingOffMovesNothingAndKeepsTheQuery)
{
    Builder->SetSQL(QStringLiteral("SELECT 1 FROM a, b, c"));
    Builder->SetCanReorderDatasources(false);
    EXPECT_EQ(Sql(), "Select 1 From a, b, c");
    Block()->CreateLink(Datasources()[2], QStringLiteral("x"), Datasources()[0], QStringLiteral("x"));
    EXPECT_EQ(Sql(), "Select 1 From a, b Inner Join c On c.x = a.x");
    Builder->SetCanReorderDatasources(true);
    EXPECT_EQ(Datasources().size(), 3);
}

TEST_F(Links, MovedOuterJoinKeepsTheSameRows)
{
    // a keeps all its rows against b; placed after b, the join must read RIGHT, not LEFT.
    Builder->SetSQL(QStringLiteral("SELECT 1 FROM c, a LEFT JOIN b ON a.k = b.k"));
    Block()->CreateLink(Datasources()[2], QStringLiteral("y"), Datasources()[0], QStringLiteral("y"));
    EXPECT_EQ(Sql(), "Select 1 From c Inner Join b On b.y = c.y Right Outer Join a On a.k = b.k");
    for (TvqLink *Link : AllLinks()) {
        EXPECT_TRUE(Link->Valid());
        EXPECT_EQ(Link->JoinedItem(), Link->RightDatasource());
    }
}

// A link whose condition is no join of one column at each side still gets a line: its right end on the
// joined side, its left end before it. The line follows what the condition names, on each side first the
// datasource that a valid link of the joined item also ends at; failing names, the valid link's own
// ends; failing those, the box that leads the item before the joined one.
TEST_F(Links, EndsOfALinkOfNoValidJoin)
{
    const struct
    {
        const char *Name;
        const char *Sql;
        const char *Left; // alias of the left end
        const char *Right;
    } Cases[] = {
        {"no column, a joined group with a valid link",
         "SELECT * FROM t a JOIN t b ON b.k = a.k JOIN (t c JOIN t e ON e.k = c.k) ON e.k = a.k AND 1 = 1",
         "a", "e"},
        {"two columns of the joined group",
         "SELECT * FROM t a JOIN t b ON b.k = a.k JOIN (t c JOIN t e ON e.k = c.k) ON e.k = a.k AND c.x = "
         "e.y",
         "a", "e"},
        {"named before, one of them linked",
         "SELECT * FROM t a JOIN t b ON b.k = a.k JOIN (t c JOIN t e ON e.k = c.k) ON e.k = b.k "
         "AND a.x + b.x + c.x > 0",
         "b", "c"},
        {"no column after a bracketed join", "SELECT * FROM (t a JOIN t b ON b.k = a.k) JOIN t c ON 1 = 1",
         "a", "c"},
        {"one column after brackets two deep",
         "SELECT * FROM ((t a JOIN t b ON b.k = a.k) JOIN t c ON c.k = b.k) JOIN t e ON e.x > 0", "a", "e"},
    };
    const auto Alias = [](const TvqDatasource *D) {
        return D ? D->GetAlias().toStdString() : std::string("-");
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Builder->SetSQL(QString::fromLatin1(Case.Sql));
        const QList<TvqLink *> All = AllLinks();
        const auto Invalid =
            std::find_if(All.begin(), All.end(), [](TvqLink *Link) { return !Link->Valid(); });
        ASSERT_NE(Invalid, All.end());
        EXPECT_EQ(Alias((*Invalid)->LeftDatasource()), Case.Left);
        EXPECT_EQ(Alias((*Invalid)->RightDatasource()), Case.Right);
        // Where the line is drawn does not change what is written.
        const std::string Written = Sql();
        Builder->SetSQL(Builder->GetSQL());
        EXPECT_EQ(Sql(), Written);
    }
}

// A join of n tables loads into n boxes and about n links, writes its text back and goes again: every
// box, link and change-chain member looked up in a list of the whole join made that n squared, and so did
// every box looking through every row of the select list for the fields it outputs, and every link of a
// condition without columns collecting the boxes before its own to take the last, or scanning the links
// of its group for those that join its item. The
// entries the list searches look at are counted at N and 4N tables: linear is 4 times, about 16 before.
TEST_F(Links, LongJoinsLoadWriteAndGoInLinearSteps)
{
    struct TCase
    {
        const char *Column;          // of every table (%1), or null for t0.c alone
        const char *Join;            // %1 the table, %2 the one before it
        const char *Where = nullptr; // of every table after the first, joined by AND
    };
    const TCase Cases[] = {
        {nullptr, " INNER JOIN t%1 ON t%1.k = t%2.k"},
        {nullptr, " LEFT JOIN t%1 ON t%1.k = t%2.k AND t%1.j = t%2.j"},
        {nullptr, " INNER JOIN (t%1 INNER JOIN u%1 ON u%1.k = t%1.k) ON t%1.k = t%2.k"},
        {"t%1.c", " INNER JOIN t%1 ON t%1.k = t%2.k"},
        {nullptr, ", t%1", "t%1.k = t%2.k"},
        // No column in the condition: each link takes the box before it as its other end.
        {nullptr, " INNER JOIN t t%1 ON %2 = %2"},
        // Beside a valid link of the same bracketed join, whose ends it takes.
        {nullptr, " INNER JOIN (t%1 INNER JOIN u%1 ON u%1.k = t%1.k) ON u%1.k = t%2.k AND %2 = %2"},
    };
    const auto Text = [](const TCase &Case, int Tables) {
        QStringList Columns{QStringLiteral("t0.c")};
        for (int I = 1; Case.Column && I < Tables; ++I)
            Columns << QString::fromLatin1(Case.Column).arg(I);
        QString T =
            QStringLiteral("SELECT ") + Columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM t0");
        QStringList Conditions;
        for (int I = 1; I < Tables; ++I) {
            T += QString::fromLatin1(Case.Join).arg(I).arg(I - 1);
            if (Case.Where)
                Conditions << QString::fromLatin1(Case.Where).arg(I).arg(I - 1);
        }
        if (Case.Where)
            T += QStringLiteral(" WHERE ") + Conditions.join(QStringLiteral(" AND "));
        return T;
    };
    const auto Steps = [&](const QString &Text) {
        const std::uint64_t Before = vqLookupSteps::Count();
        Builder->SetSQL(Text);
        EXPECT_FALSE(Builder->GetSQL().isEmpty());
        Builder->SetSQL(QStringLiteral("SELECT 1"));
        return vqLookupSteps::Count() - Before;
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Join);
        const std::uint64_t Small = Steps(Text(Case, 40));
        const std::uint64_t Large = Steps(Text(Case, 160));
        EXPECT_GT(Small, 0u);
        EXPECT_LE(Large, 5 * Small) << Small << " -> " << Large;
    }
}

// Joins in brackets nested n deep: a group at every depth, each with its links. Every link asked its
// group for the top of the tree, a walk up through every group around it; and a link of a condition
// without columns takes the box that leads the bracket before it, found down through every group inside.
TEST_F(Links, BracketedJoinsNestedDeepLoadAndWriteInLinearSteps)
{
    const struct
    {
        const char *Name;
        const char *Join; // %1 the table, %2 the one before it
    } Cases[] = {
        {"valid links", " INNER JOIN t%1 ON t%1.k = t%2.k"},
        {"no columns", " INNER JOIN t%1 ON %2 = %2"},
        {"a valid link and the rest", " INNER JOIN t%1 ON t%1.k = t%2.k AND t%1.j > 0"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ExpectLinearSteps(
            [&](int Levels) {
                QString From = QStringLiteral("(t0 INNER JOIN t1 ON 1 = 1)");
                for (int I = 2; I <= Levels; ++I)
                    From = u'(' + From + QString::fromLatin1(Case.Join).arg(I).arg(I - 1) + u')';
                const std::uint64_t Before = vqLookupSteps::Count();
                Builder->SetSQL(QStringLiteral("SELECT * FROM ") + From);
                EXPECT_EQ(Datasources().size(), Levels + 1);
                EXPECT_FALSE(Builder->GetSQL().isEmpty());
                Builder->SetSQL(QStringLiteral("SELECT 1"));
                return vqLookupSteps::Count() - Before;
            },
            40);
    }
}

} // namespace
