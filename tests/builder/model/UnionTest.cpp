// Union groups and union subqueries: the loaded structure, operators, moves, brackets, and a member's
// own ORDER BY.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <functional>
#include <random>

namespace {

// Loads unions into the builder, edits them through their members and groups, and compares the
// written SQL and the operand tree with what the edit should leave. A tree item is either a single
// SELECT or a nested group, and it carries the operator that joins it to the item before it. The
// query also offers a flat list of the SELECTs, which has to agree with the tree. The last test
// chooses edits at random and reads the text back in a second builder.
class Unions : public ModelFixture
{
protected:
    TvqQuery *Root() const { return Builder->RootQuery(); }
};

TEST_F(Unions, BracketedExceptLoadsAsNestedGroup)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION ALL (SELECT b FROM u EXCEPT SELECT c FROM v)"));
    ASSERT_EQ(Root()->GetCount(), 2);
    EXPECT_TRUE(dynamic_cast<TvqUnionSubQuery *>(Root()->GetItem(0)));
    auto *Group = dynamic_cast<TvqUnionGroup *>(Root()->GetItem(1));
    ASSERT_TRUE(Group);
    ASSERT_EQ(Group->GetCount(), 2);
    // The operator in front of the bracket belongs to the group as a whole, and EXCEPT belongs to
    // the second item inside it. The first item of a group has no operator written before it.
    EXPECT_EQ(Group->GetUnionOperatorText().toStdString(), "UNION All");
    EXPECT_EQ(Group->GetItem(1)->GetUnionOperatorText().toStdString(), "EXCEPT");
    // The list counts SELECTs through the nesting: one directly under the root plus two in the
    // group make 3, while the root's GetCount() is 2.
    EXPECT_EQ(Root()->UnionSubQueries().size(), 3);
    EXPECT_TRUE(Root()->HasUnions());
    EXPECT_EQ(Sql(), "Select a From t UNION All (Select b From u EXCEPT Select c From v)");
}

TEST_F(Unions, OperatorTextEdits)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION ALL SELECT b FROM u"));
    TvqQueryBase *Second = Root()->GetItem(1);
    int Updates = 0;
    Builder->OnSQLUpdated = [&](TvqQueryBuilder *) { ++Updates; };
    // Differs from the loaded operator only in letter case, so it does not count as a change and
    // reports no update; EXCEPT below reports exactly one.
    Second->SetUnionOperatorText(QStringLiteral("union all"));
    EXPECT_EQ(Updates, 0);
    Second->SetUnionOperatorText(QStringLiteral("EXCEPT"));
    EXPECT_EQ(Updates, 1);
    EXPECT_EQ(Sql(), "Select a From t EXCEPT Select b From u");
}

TEST_F(Unions, MovingTheFirstOperandRightHandsOverTheOperator)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION ALL SELECT b FROM u EXCEPT SELECT c FROM v"));
    auto *First = static_cast<TvqUnionSubQuery *>(Root()->GetItem(0));
    First->MoveRight();
    // The operand that became first keeps its own operator, which is not written while it stays first.
    EXPECT_EQ(Sql(), "Select b From u Union All Select a From t EXCEPT Select c From v");
    // The flat list has to follow the move as well: its first entry is now the SELECT from u, the
    // root's new item 0.
    EXPECT_EQ(Root()->UnionSubQueries().first(), Root()->GetItem(0));
}

TEST_F(Unions, RemovingBracketsGivesTheGroupOperatorToItsFirstOperand)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t EXCEPT (SELECT b FROM u UNION SELECT c FROM v)"));
    auto *Group = static_cast<TvqUnionGroup *>(Root()->GetItem(1));
    Group->RemoveBrackets();
    // The group's two operands take its place in the root, so the two items become three. EXCEPT
    // stood before the bracket and now stands before the SELECT from u; the SELECT from v keeps
    // its own UNION.
    ASSERT_EQ(Root()->GetCount(), 3);
    EXPECT_EQ(Root()->GetItem(1)->GetUnionOperatorText().toStdString(), "EXCEPT");
    EXPECT_EQ(Sql(), "Select a From t EXCEPT Select b From u UNION Select c From v");
}

TEST_F(Unions, EncloseInBracketsAndAddOperand)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION SELECT b FROM u"));
    static_cast<TvqUnionSubQuery *>(Root()->GetItem(1))->EncloseInBrackets();
    // The call goes to the first operand, yet the new one lands at the end of that operand's
    // group, here the root, behind the bracket made above. It starts as an empty "Select *" joined
    // by Union, and becomes the active member.
    TvqUnionSubQuery *Added = static_cast<TvqUnionSubQuery *>(Root()->GetItem(0))->AddNewUnionSubQuery();
    ASSERT_TRUE(Added);
    EXPECT_EQ(Root()->ActiveUnionSubQuery(), Added);
    EXPECT_EQ(Root()->UnionSubQueries().size(), 3);
    EXPECT_EQ(Sql(), "Select a From t Union (Select b From u) Union Select *");
}

TEST_F(Unions, DuplicateCopiesTheBlockAndItsBoxes)
{
    Builder->SetSQL(QStringLiteral("SELECT x.a FROM t x, u WHERE x.a = u.b"));
    // Two different positions, so that a copy with its boxes swapped or left at some default place
    // would fail the checks on Boxes[2] and Boxes[3].
    Datasources()[0]->SetLeft(40);
    Datasources()[1]->SetLeft(240);
    TvqUnionSubQuery *Copy = Root()->GetFirstUnionSubQuery()->DuplicateUnionSubQuery();
    ASSERT_TRUE(Copy);
    EXPECT_EQ(Root()->ActiveUnionSubQuery(), Copy);
    EXPECT_EQ(Sql(), "Select x.a From t x, u Where x.a = u.b Union Select x.a From t x, u Where x.a = u.b");
    // Fetched after the copy was made: the original's boxes come first, at 0 and 1, and the copy's
    // follow in the same order at 2 and 3.
    const QList<TvqDatasource *> Boxes = Datasources();
    ASSERT_EQ(Boxes.size(), 4);
    EXPECT_EQ(Boxes[2]->Left(), 40);
    EXPECT_EQ(Boxes[3]->Left(), 240);
    // The copy's names refer to the copy's own sources.
    Boxes[0]->Delete();
    EXPECT_NE(Sql().find("Union Select x.a From t x, u"), std::string::npos) << Sql();
}

// A member that limits its rows keeps its own ORDER BY: moving it after the union would sort and limit
// the whole result instead.
TEST_F(Unions, LimitedMemberKeepsItsOrderByInBrackets)
{
    TvqBaseSQLContext *Ctx = Builder->Context();
    std::unique_ptr<TSQLSelectStatement> Statement =
        Ctx->ParseSelectStatement(QStringLiteral("SELECT a FROM t UNION ALL SELECT b FROM u"));
    std::unique_ptr<TSQLSelectStatement> Ordered =
        Ctx->ParseSelectStatement(QStringLiteral("SELECT a FROM t ORDER BY a"));
    // The tree is put together by hand: the ORDER BY is parsed in a statement of its own and
    // handed to the first member, which also gets a limit of 3 rows. release() gives up the
    // clause, so only the member owns it afterwards.
    auto *First = static_cast<TSQLSubQuerySelectExpression *>(Statement->GetItem(0));
    First->OrderBy.reset(Ordered->OrderBy.release());
    auto Limit = std::make_unique<TSQLFetchFirstClause>(Ctx);
    Limit->Count.reset(Ctx->ParseExpression(QStringLiteral("3")));
    First->FetchFirst.reset(std::move(Limit));
    // Written out now because LoadFromStatement below takes the statement over, and the pointer is
    // empty after that.
    const std::string Written = Statement->GetSQL(Ctx->ExpandedSQLBuilder()).toStdString();

    Builder->BeginUpdate();
    Builder->ResetQuery();
    // Root() is asked for after ResetQuery, so the load goes to the root query the builder has
    // then, not to a pointer taken earlier.
    Root()->LoadFromStatement(std::move(Statement));
    Builder->EndUpdate();
    const std::string Text = Sql();
    // The search text begins with the bracket, so it proves two things at once: the member is
    // enclosed, and its sort stays inside. The next check makes sure that the sort was not moved
    // to the second member.
    EXPECT_NE(Text.find("(Select a From t Order By a"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("Select b From u Order By"), std::string::npos) << Text;
    EXPECT_NE(Written, Text);
}

TEST_F(Unions, OrderByFollowsTheUnionWhenAnOperandIsAdded)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t ORDER BY a"));
    EXPECT_EQ(Sql(), "Select a From t Order By a");
    // With one SELECT the sort belongs to the statement as a whole. The operand added here must be
    // written before it, not after it, since ORDER BY closes a union.
    Root()->AddUnionSubQuery();
    EXPECT_EQ(Sql(), "Select a From t Union Select * Order By a");
}

// The query's list of union subqueries is the operand tree read depth first, nested groups included,
// after a load and after every edit of the union structure; removing the active member makes its
// neighbour in that list active (the next one, the previous one for the last).
TEST_F(Unions, ListFollowsTheOperandTreeThroughEdits)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t1 UNION (SELECT a FROM t2 UNION (SELECT a FROM t3 EXCEPT "
                                   "SELECT a FROM t4)) UNION SELECT a FROM t5"));
    // A member by the table it reads ("-" for a new empty one); the list and the tree as those names.
    const auto Name = [&](TvqUnionSubQuery *U) {
        // A box belongs to the member two levels above it, and a member with several boxes goes by
        // the first one found. The boxes are read anew for each call because the edits add and
        // remove them.
        const QList<TvqDatasource *> Boxes = Datasources();
        for (TvqDatasource *Box : Boxes)
            if (Box->Parent() && Box->Parent()->Parent() == U)
                return Box->GetNameInQuery().toStdString();
        return std::string("-");
    };
    const auto Listed = [&] {
        std::string Names;
        for (TvqUnionSubQuery *U : Root()->UnionSubQueries())
            Names += (Names.empty() ? "" : " ") + Name(U);
        return Names;
    };
    // A std::function rather than auto, because the lambda calls itself. It reads the tree by its
    // items alone and never uses UnionSubQueries(), so comparing InTree() with Listed() sets two
    // separate sources against each other.
    std::function<void(const TvqUnionGroup *, std::string &)> Walk = [&](const TvqUnionGroup *G,
                                                                         std::string &Names) {
        for (int I = 0; I < G->GetCount(); ++I) {
            if (auto *U = dynamic_cast<TvqUnionSubQuery *>(G->GetItem(I)))
                Names += (Names.empty() ? "" : " ") + Name(U);
            else
                Walk(static_cast<TvqUnionGroup *>(G->GetItem(I)), Names);
        }
    };
    const auto InTree = [&] {
        std::string Names;
        Walk(Root(), Names);
        return Names;
    };
    // Members are looked up by name before each edit instead of being kept as pointers. The result
    // is null for an unknown name, and the calls below dereference it directly, so the name must
    // be in the list at that point.
    const auto Member = [&](const char *Table) -> TvqUnionSubQuery * {
        for (TvqUnionSubQuery *U : Root()->UnionSubQueries())
            if (Name(U) == Table)
                return U;
        return nullptr;
    };
    EXPECT_EQ(Listed(), "t1 t2 t3 t4 t5");
    Member("t5")->MoveLeft(); // into the group before it
    EXPECT_EQ(InTree(), Listed());
    Member("t1")->MoveRight(); // into the group after it
    EXPECT_EQ(InTree(), Listed());
    // Both moves change only the nesting, and the names still read t1 to t5. The text shows what
    // the list cannot: every operand now lies within one outer group.
    EXPECT_EQ(Sql(),
              "(Select a From t1 Union Select a From t2 UNION (Select a From t3 EXCEPT Select a From t4) "
              "UNION Select a From t5)");
    Member("t4")->MoveLeft(); // past t3 inside the innermost group
    EXPECT_EQ(Listed(), "t1 t2 t4 t3 t5");
    EXPECT_EQ(InTree(), Listed());
    // This is the innermost group, which holds t4 and t3 after the move above. Widening it to the
    // left gives t2 t4 t3, so the order of the names stays the same.
    auto *Inner = Member("t4")->UnionGroup();
    Inner->MoveBracket(true, true); // its "(" takes t2 in
    EXPECT_EQ(InTree(), Listed());
    Member("t3")->EncloseInBrackets();
    EXPECT_EQ(InTree(), Listed());
    // The group of t4 is now the widened one, with t3 in brackets of its own inside. Removing its
    // brackets lifts its operands into the group around it without reordering them.
    Member("t4")->UnionGroup()->RemoveBrackets();
    EXPECT_EQ(InTree(), Listed());
    EXPECT_EQ(Listed(), "t1 t2 t4 t3 t5");
    // A new member in a group before the last lands after that group's last member.
    ASSERT_TRUE(Member("t2")->AddNewUnionSubQuery());
    EXPECT_EQ(InTree(), Listed());
    ASSERT_TRUE(Member("t5")->DuplicateUnionSubQuery());
    EXPECT_EQ(InTree(), Listed());
    const std::string Before = Listed();
    // Made active on purpose: adding and duplicating activate the new member, and the neighbour
    // rule concerns the removal of the active one.
    Root()->SetActiveUnionSubQuery(Member("t4"));
    Member("t4")->RemoveUnionSubQuery();
    // Takes the name after t4 out of the list saved before the removal. In "t1 t2 t4 t3 t5" t4
    // starts at 6, and 6 + 3 skips its two letters and the space, which leaves the two letters
    // "t3".
    EXPECT_EQ(Name(Root()->ActiveUnionSubQuery()), Before.substr(Before.find("t4") + 3, 2));
    EXPECT_EQ(InTree(), Listed());
    TvqUnionSubQuery *Last = Root()->UnionSubQueries().last();
    // Both pointers are taken before the removal, while the list still has its old length. Last
    // must not be used once it has been removed.
    TvqUnionSubQuery *BeforeLast = Root()->UnionSubQueries()[Root()->UnionSubQueries().size() - 2];
    Root()->SetActiveUnionSubQuery(Last);
    Last->RemoveUnionSubQuery();
    EXPECT_EQ(Root()->ActiveUnionSubQuery(), BeforeLast);
    EXPECT_EQ(InTree(), Listed());
    Builder->SetSQL(QStringLiteral("((SELECT a FROM t6 UNION SELECT a FROM t7) UNION SELECT a FROM t8)"));
    EXPECT_EQ(Listed(), "t6 t7 t8");
    // After a load the first SELECT in depth-first order is active, even when it lies inside
    // nested brackets.
    EXPECT_EQ(Root()->ActiveUnionSubQuery(), Member("t6"));
}

// Random sequences of union edits, each an enabled item of a menu of the union bar (a member's button,
// a group's brackets) chosen as a user chooses it: after every edit the builder's text reads back into
// the same design. Seeded: a failure names the seed and the edits that led to it.
TEST_F(Unions, RandomEditsLeaveATextThatReadsBackIntoTheSameDesign)
{
    // Between them the starts cover a doubled bracket around one SELECT, a flat chain, groups
    // three levels deep with mixed operators, and a statement that opens with brackets.
    const char *const Starts[] = {
        "SELECT a FROM t1 UNION ((SELECT a FROM t2))",
        "SELECT a FROM t1 UNION SELECT a FROM t2 EXCEPT SELECT a FROM t3",
        ("SELECT a FROM t1 UNION ALL (SELECT a FROM t2 EXCEPT (SELECT a FROM t3 UNION SELECT a FROM t4)) "
         "INTERSECT SELECT a FROM t5"),
        "((SELECT a FROM t1 UNION SELECT a FROM t2)) UNION (SELECT a FROM t3)",
    };
    constexpr int Sequences = 120;
    constexpr int Edits = 12;
    // The operand tree: "S" a member, a group in brackets.
    std::function<QString(const TvqUnionGroup *)> Shape = [&](const TvqUnionGroup *G) {
        // The third start gives "S (S (S S)) S". Tables and operators are left out here, since the
        // comparison of the texts covers them.
        QStringList Items;
        for (int I = 0; I < G->GetCount(); ++I) {
            auto *Inner = dynamic_cast<const TvqUnionGroup *>(G->GetItem(I));
            Items << (Inner ? u'(' + Shape(Inner) + u')' : QStringLiteral("S"));
        }
        return Items.join(u' ');
    };
    // The bar's members and groups, depth first.
    std::function<void(TvqUnionGroup *, QList<TvqQueryBase *> &)> Operands =
        [&](TvqUnionGroup *G, QList<TvqQueryBase *> &List) {
            for (int I = 0; I < G->GetCount(); ++I) {
                // A group is listed before its own operands, so one index names each operand of
                // the tree, and the failure log uses the same index.
                List << G->GetItem(I);
                if (auto *Inner = dynamic_cast<TvqUnionGroup *>(G->GetItem(I)))
                    Operands(Inner, List);
            }
        };
    // The menu a member's button or a group's bracket pops up.
    const auto Menu = [](TvqQueryBase *Operand, bool Left) {
        if (auto *Member = dynamic_cast<TvqUnionSubQuery *>(Operand))
            return Member->GetPopupMenu(nullptr);
        auto *Group = static_cast<TvqUnionGroup *>(Operand);
        return Left ? Group->BuildLeftBracketPopupMenu(nullptr) : Group->BuildRightBracketPopupMenu(nullptr);
    };
    // The text read back by a builder of its own.
    TvqQueryBuilder Fresh;
    // Both builders use the fixture's provider, so they write the same dialect and their texts can
    // be compared letter by letter.
    Fresh.SetSyntaxProvider(Provider.get());
    int Failed = 0;
    // Starts[Seed % 4] gives every start 30 of the 120 seeds. The run ends after three failing
    // seeds, which keeps the log readable.
    for (int Seed = 1; Seed <= Sequences && Failed < 3; ++Seed) {
        std::mt19937 Random(static_cast<unsigned>(Seed));
        const QString Start = QString::fromLatin1(Starts[Seed % std::size(Starts)]);
        Builder->SetSQL(Start);
        QStringList Done{QStringLiteral("seed %1: %2").arg(Seed).arg(Start)};
        for (int Edit = 0; Edit < Edits; ++Edit) {
            struct Choice
            {
                // An index and a caption, not a pointer to a menu item: the menu is requested
                // again before the click, so no choice relies on an earlier menu still being
                // there.
                int Operand;
                bool Left;
                QString Caption;
            };
            std::vector<Choice> Choices;
            QList<TvqQueryBase *> List;
            Operands(Root(), List);
            for (int I = 0; I < List.size(); ++I)
                for (bool Left : {true, false}) {
                    // A member has one menu whichever side is asked for. Without this skip its
                    // items would be collected twice and drawn twice as often.
                    if (Left && dynamic_cast<TvqUnionSubQuery *>(List[I]))
                        continue;
                    TvqMenuItem *Items = Menu(List[I], Left)->Items();
                    for (int K = 0; K < Items->Count(); ++K)
                        if (Items->Item(K)->Enabled && Items->Item(K)->OnClick)
                            Choices.push_back({I, Left, Items->Item(K)->Caption});
                }
            // An empty list would make Choices.size() - 1 wrap around to a huge number, and the
            // draw below would index past the end.
            ASSERT_FALSE(Choices.empty()) << Done.join(u'\n').toStdString();
            // The seed replays the same edits with the same standard library; another one may map
            // the generator's numbers to a range differently.
            const Choice C = Choices[std::uniform_int_distribution<size_t>(0, Choices.size() - 1)(Random)];
            // Determined before the click, which may remove the operand and leave List with a
            // pointer that must not be followed.
            const bool IsMember = dynamic_cast<TvqUnionSubQuery *>(List[C.Operand]) != nullptr;
            TvqMenuItem *Items = Menu(List[C.Operand], C.Left)->Items();
            for (int K = 0; K < Items->Count(); ++K)
                if (Items->Item(K)->Caption == C.Caption) {
                    Items->Item(K)->Click();
                    // The click may change the tree and the menu with it, so the loop ends here
                    // rather than reading further items.
                    break;
                }
            FlushPosted();
            const QString Text = Builder->GetSQL();
            Done << QStringLiteral("%1 of operand %2: %3")
                        .arg(C.Caption,
                             QStringLiteral("%1%2").arg(C.Operand).arg(IsMember ? ""
                                                                       : C.Left ? " ("
                                                                                : " )"),
                             Text);
            QString Problem;
            try {
                Fresh.SetSQL(Text);
                // The text is compared first, then the shape. Equal texts are not enough: a group
                // written without its brackets would read back to the same text but with a flatter
                // tree.
                if (Fresh.GetSQL() != Text)
                    Problem = QStringLiteral("reads back as ") + Fresh.GetSQL();
                else if (Shape(Fresh.RootQuery()) != Shape(Root()))
                    Problem = QStringLiteral("reads back as %1, the design is %2")
                                  .arg(Shape(Fresh.RootQuery()), Shape(Root()));
            } catch (const Exception &E) {
                Problem = QStringLiteral("does not read back: ") + E.Message();
            }
            if (!Problem.isEmpty()) {
                ++Failed;
                ADD_FAILURE() << Done.join(u'\n').toStdString() << "\n" << Problem.toStdString();
                // Leaves only this seed's edits, since later ones would build on a design already
                // known to differ; the next seed starts from a new load.
                break;
            }
        }
    }
}

} // namespace
