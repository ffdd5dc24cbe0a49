// The layout snapshot keeps every box in place across a rebuild from new SQL text.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqQueryLayout.h"
#include "builder/model/vqUnionSubQuery.h"

#include <map>

namespace {

// Places each box at its own spot, loads changed SQL into the same builder and checks which box
// each position came back to. Place loads the text and spreads the boxes out, the test calls
// SetSQL with a variant, and Lefts reads the positions by the name each box has in the query.
// Positions must be set after the first load and before the second, because the second load takes
// them from the boxes then present. The later tests go below this, scoring and matching captured
// layout items directly.
class LayoutSnapshot : public ModelFixture
{
protected:
    // Boxes placed by name: name -> left; top and size follow from it.
    void Place(const QString &Sql)
    {
        Builder->SetSQL(Sql);
        // Starting at 10 keeps a placed box distinct from an unplaced one, whose left reads 0. Two
        // tables get 10 and 110.
        int Left = 10;
        for (TvqDatasource *D : Datasources()) {
            D->SetLeft(Left);
            D->SetTop(Left + 1);
            D->SetWidth(Left + 2);
            D->SetHeight(Left + 3);
            Left += 100;
        }
    }
    std::map<std::string, int> Lefts()
    {
        std::map<std::string, int> Result;
        for (TvqDatasource *D : Datasources()) {
            Result[D->GetNameInQuery().toStdString()] = D->Left();
            // A box without a place must be zero in top and height too, so a partly restored box
            // fails here: left 110 demands top 111 and height 113.
            EXPECT_EQ(D->Top(), D->Left() ? D->Left() + 1 : 0);
            EXPECT_EQ(D->Height(), D->Left() ? D->Left() + 3 : 0);
        }
        return Result;
    }
};

using TLefts = std::map<std::string, int>;

TEST_F(LayoutSnapshot, AnAddedColumnKeepsEveryBox)
{
    Place(QStringLiteral("SELECT a FROM t, u"));
    Builder->SetSQL(QStringLiteral("SELECT a, b FROM t, u"));
    EXPECT_EQ(Lefts(), (TLefts{{"t", 10}, {"u", 110}}));
}

// Matching by position in FROM would give u 10 and t 110; the expected map holds only if boxes are
// matched by name.
TEST_F(LayoutSnapshot, SwappedTablesKeepTheirOwnPlaces)
{
    Place(QStringLiteral("SELECT a FROM t, u"));
    Builder->SetSQL(QStringLiteral("SELECT a FROM u, t"));
    EXPECT_EQ(Lefts(), (TLefts{{"t", 10}, {"u", 110}}));
}

TEST_F(LayoutSnapshot, ARenamedAliasStillFindsItsBox)
{
    Place(QStringLiteral("SELECT x.a FROM t x, u"));
    Builder->SetSQL(QStringLiteral("SELECT y.a FROM t y, u"));
    EXPECT_EQ(Lefts(), (TLefts{{"y", 10}, {"u", 110}}));
}

TEST_F(LayoutSnapshot, NewTablesGetNoPlaceAndRemovedOnesGiveNone)
{
    Place(QStringLiteral("SELECT a FROM t, u"));
    Builder->SetSQL(QStringLiteral("SELECT a FROM v, u"));
    // v scores -1 against t's item and takes it in the best-match pass.
    EXPECT_EQ(Lefts(), (TLefts{{"v", 10}, {"u", 110}}));
    Place(QStringLiteral("SELECT a FROM t"));
    // The single saved place goes to t, so nothing is left for w and it stays at 0.
    Builder->SetSQL(QStringLiteral("SELECT a FROM t, w"));
    EXPECT_EQ(Lefts(), (TLefts{{"t", 10}, {"w", 0}}));
}

TEST_F(LayoutSnapshot, BoxesInsideDerivedTablesAndUnionsComeBack)
{
    Place(QStringLiteral("SELECT x.a FROM (SELECT a FROM t) x UNION SELECT b FROM u"));
    Builder->SetSQL(QStringLiteral("SELECT x.a, 1 FROM (SELECT a, b FROM t) x UNION SELECT b FROM u"));
    EXPECT_EQ(Lefts(), (TLefts{{"x", 10}, {"u", 110}}));
    TvqSubQuery *Derived = Builder->RootQuery()->ChildSubQueries().GetItem(0);
    ASSERT_EQ(Datasources(Derived).size(), 1);
    // Place hands out 10, 110, 210 and so on, so 500 can only have come from this box.
    Datasources(Derived).first()->SetLeft(500);
    Builder->SetSQL(QStringLiteral("SELECT x.a FROM (SELECT a FROM t) x UNION SELECT b FROM u"));
    // The subquery is looked up again because SetSQL has rebuilt the query since Derived was
    // fetched.
    EXPECT_EQ(Datasources(Builder->RootQuery()->ChildSubQueries().GetItem(0)).first()->Left(), 500);
}

// Every level of a deep nesting keeps its box when the text changes at the bottom, in the middle or at
// the top: the levels above and below the change are matched by their shape.
TEST_F(LayoutSnapshot, EveryLevelOfDeepDerivedTablesKeepsItsBox)
{
    // Wraps the text 30 times, alias 0 innermost and 29 outermost. Changed picks the alias that
    // turns from d to e, as d15 to e15; -2 equals no index, so every alias stays d.
    const auto Nested = [](int Changed) {
        QString Text = QStringLiteral("SELECT a FROM t");
        for (int D = 0; D < 30; ++D)
            Text = QStringLiteral("SELECT a FROM (%1) %2%3")
                       .arg(Text, D == Changed ? QStringLiteral("e") : QStringLiteral("d"))
                       .arg(D);
        return Text;
    };
    const auto Levels = [this] {
        QList<TvqDatasource *> Boxes;
        // The box is appended before the child count is tested, so the innermost t is included: 30
        // derived tables and t make 31.
        for (TvqSubQuery *Query = Builder->RootQuery();; Query = Query->ChildSubQueries().GetItem(0)) {
            Boxes.append(Datasources(Query).first());
            if (Query->ChildSubQueries().GetCount() == 0)
                return Boxes;
        }
    };
    for (int Changed : {0, 1, 15, 29}) {
        SCOPED_TRACE(Changed);
        Builder->SetSQL(Nested(-2));
        QList<TvqDatasource *> Boxes = Levels();
        ASSERT_EQ(Boxes.size(), 31);
        // Neighbouring levels differ by 1, so a match that slips by a single level shows.
        for (int I = 0; I < Boxes.size(); ++I)
            Boxes[I]->SetLeft(10 + I);
        Builder->SetSQL(Nested(Changed));
        Boxes = Levels();
        ASSERT_EQ(Boxes.size(), 31);
        for (int I = 0; I < Boxes.size(); ++I)
            EXPECT_EQ(Boxes[I]->Left(), 10 + I) << "level " << I;
    }
}

TEST_F(LayoutSnapshot, KindsNeverMix)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION SELECT b FROM u"));
    TvqUnionSubQuery *Union = Builder->RootQuery()->GetFirstUnionSubQuery();
    TvqDatasource *Box = Datasources().first();
    std::unique_ptr<TvqLayoutItem> UnionItem = TvqLayout::Capture(Union);
    std::unique_ptr<TvqLayoutItem> BoxItem = TvqLayout::Capture(Box);
    // Zero is a full match and lower is worse; -1000 lies far below the -1 of a mere name
    // mismatch.
    EXPECT_EQ(TvqLayout::MatchScore(Union, BoxItem.get()), -1000);
    EXPECT_EQ(TvqLayout::MatchScore(Box, UnionItem.get()), -1000);
    EXPECT_EQ(TvqLayout::MatchScore(Union, UnionItem.get()), 0);
    EXPECT_EQ(TvqLayout::MatchScore(Box, BoxItem.get()), 0);
}

TEST_F(LayoutSnapshot, UnionSubqueriesWithoutBoxesMatchInOrder)
{
    Builder->SetSQL(QStringLiteral("SELECT 1 UNION SELECT 2"));
    QList<TvqQueryBuilderControlOwner *> Nodes;
    TvqLayout::CollectLayoutNodes(Builder->RootQuery(), Nodes);
    ASSERT_EQ(Nodes.size(), 2);
    // Matched holds plain pointers into this snapshot, so it has to outlive them.
    std::unique_ptr<TvqLayoutItem> Snapshot = TvqLayout::Capture(Builder->RootQuery());
    const QList<const TvqLayoutItem *> Matched = TvqLayout::MatchItems(Nodes, Snapshot->Children);
    EXPECT_EQ(Matched[0], Snapshot->Children[0].get());
    EXPECT_EQ(Matched[1], Snapshot->Children[1].get());
}

} // namespace
