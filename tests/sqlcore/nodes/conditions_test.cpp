// Conditions: layout and automatic brackets, and the routines of the criteria grid.
#include "fixtures/tree_dump.h"
#include "nodes_fixture.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlConditionRoutines.h"

namespace {

// Builds condition trees by hand, mostly as the Where of a one-table select, and checks the exact
// text they write. The first tests cover the writer: when it adds brackets by itself and where it
// breaks lines, depending on the builder's settings. The later ones cover routines that take a
// tree over and hand back a rewritten one, so the result has to be used in place of the input, and
// it can be null. Where text alone could hide a difference, the tests look at the nodes
// themselves, by type or by address.
class ConditionsTest : public NodesTest
{
protected:
    // "Select * From t Where <Condition>".
    std::unique_ptr<TSQLSubQuerySelectExpression> Where(std::unique_ptr<TSQLExpressionItem> Condition)
    {
        auto B = Block({"*"}, "t");
        B->Where.reset(std::move(Condition));
        return B;
    }
    // x = 1 Or y = 1 And Not (p = 1 And q = 1)
    std::unique_ptr<TSQLExpressionItem> MeaningCase()
    {
        // Once the negated And turns into an Or, this shape has an Or inside an And inside an Or.
        // Without brackets, x = 1 Or y = 1 And Not p = 1 Or Not q = 1 would hold for x = 0, y = 0,
        // q = 0, where the real condition is false.
        return Or(Eq("x", "1"), And(Eq("y", "1"), Not(Br(And(Eq("p", "1"), Eq("q", "1"))))));
    }
};

TEST_F(ConditionsTest, OrOfAndGroupIsBracketedOnlyWithParenthesizeANDGroups)
{
    auto B = Where(Or(Eq("a", "1"), And(Eq("b", "2"), Eq("c", "3"))));
    EXPECT_EQ(Text(B.get()), "Select *\r\nFrom t\r\nWhere a = 1 Or\r\n  (b = 2 And c = 3)");
    EXPECT_EQ(Fast(B.get()), "Select * From t Where a = 1 Or (b = 2 And c = 3)");

    TSQLBuilder Plain;
    // And binds tighter than Or, so these brackets are only for the reader and can be switched
    // off. The same tree is written by both builders, which shows that the brackets come from the
    // setting and not from a node.
    Plain.SetParenthesizeANDGroups(false);
    EXPECT_EQ(B->GetSQL(&Plain), "Select *\r\nFrom t\r\nWhere a = 1 Or\r\n  b = 2 And c = 3");
}

TEST_F(ConditionsTest, OneItemListsWriteTheItemOnly)
{
    std::vector<std::unique_ptr<TSQLExpressionItem>> One;
    // The items go in by push_back because an initializer list copies its elements and a
    // unique_ptr cannot be copied.
    One.push_back(Eq("a", "1"));
    EXPECT_EQ(Fast(Where(List<TSQLExpressionAnd>(std::move(One))).get()), "Select * From t Where a = 1");

    // An OR of one item writes only its item; the AND around it still brackets it as a list.
    std::vector<std::unique_ptr<TSQLExpressionItem>> Single;
    Single.push_back(Eq("b", "2"));
    auto B = Where(And(Eq("a", "1"), List<TSQLExpressionOr>(std::move(Single))));
    EXPECT_EQ(Fast(B.get()), "Select * From t Where a = 1 And (b = 2)");
}

TEST_F(ConditionsTest, BracketNodeAroundOrInsideAndIsWrittenOnce)
{
    // Two causes for brackets meet here, the bracket node and the rule for an Or inside an And.
    // They must not add up to ((b = 2 Or c = 3)).
    auto B = Where(And(Eq("a", "1"), Br(Or(Eq("b", "2"), Eq("c", "3")))));
    EXPECT_EQ(Fast(B.get()), "Select * From t Where a = 1 And (b = 2 Or c = 3)");
}

TEST_F(ConditionsTest, ParenthesizeSingleCriterion)
{
    TSQLBuilderFast Builder;
    // The bare a = 1 gains brackets from the setting, while b = 2 already has a bracket node and
    // must not get a second pair.
    Builder.SetParenthesizeSingleCriterion(true);
    auto B = Where(And(Eq("a", "1"), Br(Eq("b", "2"))));
    EXPECT_EQ(B->GetSQL(&Builder), "Select * From t Where (a = 1) And (b = 2)");
}

TEST_F(ConditionsTest, NewLineAfterModes)
{
    struct Case
    {
        TSQLBuilderConditionFormatNL Mode;
        const char *Expected;
    };
    // The tree is (a And b) Or c, so its topmost operator is the Or. That is why nlTopmostOr and
    // nlTopmostLogical give the same text here, and only nlAllLogical also breaks after the nested
    // And.
    const Case Cases[] = {
        {nlNone, "Select *\r\nFrom t\r\nWhere a = 1 And b = 2 Or c = 3"},
        {nlTopmostOr, "Select *\r\nFrom t\r\nWhere a = 1 And b = 2 Or\r\n  c = 3"},
        {nlTopmostLogical, "Select *\r\nFrom t\r\nWhere a = 1 And b = 2 Or\r\n  c = 3"},
        {nlAllLogical, "Select *\r\nFrom t\r\nWhere a = 1 And\r\n  b = 2 Or\r\n  c = 3"},
    };
    for (const Case &K : Cases) {
        // A new builder for each case keeps one mode from carrying over into the next.
        TSQLBuilder Builder;
        Builder.SetParenthesizeANDGroups(false);
        Builder.MainQueryFormat()->WhereFormat()->SetNewLineAfter(K.Mode);
        auto B = Where(Or(And(Eq("a", "1"), Eq("b", "2")), Eq("c", "3")));
        EXPECT_EQ(B->GetSQL(&Builder), K.Expected) << int(K.Mode);
    }
}

// An OR inside an AND that sits inside automatic brackets used to lose its own brackets, changing
// the meaning of the condition.
TEST_F(ConditionsTest, OrInsideBracketedAndKeepsItsBracketsAfterNormalisation)
{
    // Not (p = 1 And q = 1) becomes Not p = 1 Or Not q = 1. That Or now stands under the And with
    // y = 1 and needs brackets of its own, inside those the outer Or gives the And.
    auto Normal = NormalizeCondition(MeaningCase());
    auto B = Where(std::move(Normal));
    EXPECT_EQ(Fast(B.get()), "Select * From t Where x = 1 Or (y = 1 And (Not p = 1 Or Not q = 1))");
    EXPECT_EQ(Piped(B.get()),
              "Select *\r\nFrom t\r\nWhere x = 1 Or\r\n  (y = 1 And (Not p = 1 Or Not q = 1))");
}

TEST_F(ConditionsTest, OrInsideBracketedAndIsBracketedEvenWithoutABracketNode)
{
    // No bracket node anywhere in this tree, so both pairs in the expected text have to come from
    // the writer.
    auto Tree = Or(Eq("x", "1"), And(Eq("y", "1"), Or(Eq("p", "1"), Eq("q", "1"))));
    auto B = Where(std::move(Tree));
    EXPECT_EQ(Fast(B.get()), "Select * From t Where x = 1 Or (y = 1 And (p = 1 Or q = 1))");
    EXPECT_EQ(Piped(B.get()), "Select *\r\nFrom t\r\nWhere x = 1 Or\r\n  (y = 1 And (p = 1 Or q = 1))");
}

TEST_F(ConditionsTest, NormalisationWrapsAnOrInsideAnAndInABracketNode)
{
    auto Normal = NormalizeCondition(And(Eq("y", "1"), Not(Br(And(Eq("p", "1"), Eq("q", "1"))))));
    // The check is on the node type because the writer brackets an Or inside an And anyway, so the
    // text would be the same with or without the bracket node.
    auto *AndNode = dynamic_cast<TSQLExpressionAnd *>(Normal.get());
    ASSERT_NE(AndNode, nullptr);
    ASSERT_EQ(AndNode->GetCount(), 2);
    EXPECT_NE(dynamic_cast<TSQLExpressionBrackets *>(AndNode->GetItem(1)), nullptr)
        << DumpTree(Normal.get()).toStdString();
}

TEST_F(ConditionsTest, SimplifyBooleanComparisons)
{
    struct Case
    {
        std::unique_ptr<TSQLExpressionItem> Input;
        const char *Expected;
    };
    std::vector<Case> Cases;
    // Only a bracketed condition compared by = with a boolean keyword is reduced: = TRUE leaves
    // the condition, = false puts Not before it, and the keyword's case does not matter. A plain
    // column, as in y = TRUE, keeps its comparison, and so does <>.
    Cases.push_back({Cmp(Br(Cmp(Col("x"), ">", Num("1"))), "=", Kwd("TRUE")), "(x > 1)"});
    Cases.push_back({Cmp(Br(Cmp(Col("x"), ">", Num("1"))), "=", Kwd("false")), "Not (x > 1)"});
    Cases.push_back({Cmp(Col("y"), "=", Kwd("TRUE")), "y = TRUE"});
    // Both operands of the And are reached, also below a Not. The second one gives Not Not (b =
    // 2), since this routine does not cancel double negation; NormalizeCondition does.
    Cases.push_back(
        {And(Cmp(Br(Eq("a", "1")), "=", Kwd("True")), Not(Cmp(Br(Eq("b", "2")), "=", Kwd("False")))),
         "(a = 1) And Not Not (b = 2)"});
    Cases.push_back({Cmp(Br(Eq("a", "1")), "<>", Kwd("TRUE")), "(a = 1) <> TRUE"});
    for (Case &K : Cases) {
        auto Result = SimplifyBooleanComparisons(std::move(K.Input));
        EXPECT_EQ(Fast(Result.get()), K.Expected);
    }
}

TEST_F(ConditionsTest, NormalizeCondition)
{
    struct Case
    {
        std::unique_ptr<TSQLExpressionItem> Input;
        const char *Expected;
    };
    std::vector<Case> Cases;
    // A Not before a bracketed list moves onto each item and swaps the operator, Or to And and And
    // to Or.
    Cases.push_back({Not(Br(Or(Eq("a", "1"), Eq("b", "2")))), "Not a = 1 And Not b = 2"});
    Cases.push_back({Not(Br(And(Eq("a", "1"), Eq("b", "2")))), "Not a = 1 Or Not b = 2"});
    Cases.push_back({Not(Not(Eq("x", "1"))), "x = 1"});
    Cases.push_back({Not(Br(Not(Eq("x", "1")))), "x = 1"});
    Cases.push_back({And(Eq("a", "1"), Br(Eq("b", "2"))), "a = 1 And b = 2"});
    Cases.push_back({And(Eq("a", "1"), And(Eq("b", "2"), Eq("c", "3"))), "a = 1 And b = 2 And c = 3"});
    // Written on its own, without a statement around it, the And group gets no automatic brackets,
    // so this text shows that the bracket node itself is gone.
    Cases.push_back({Or(Br(And(Eq("a", "1"), Eq("b", "2"))), Eq("c", "3")), "a = 1 And b = 2 Or c = 3"});
    Cases.push_back({Eq("a", "1"), "a = 1"});
    // A list whose brackets the list around it drops is normalized inside them, not on the next load.
    Cases.push_back({And(Eq("a", "1"), Br(And(Eq("b", "2"), Not(Br(Or(Eq("c", "3"), Eq("d", "4"))))))),
                     "a = 1 And b = 2 And Not c = 3 And Not d = 4"});
    // The two Nots cancel and leave the Or of c and d. It keeps its brackets because it stands
    // inside an And, while the And's own brackets drop out under the outer Or.
    Cases.push_back({Or(Eq("a", "1"), Br(And(Eq("b", "2"), Not(Not(Br(Or(Eq("c", "3"), Eq("d", "4")))))))),
                     "a = 1 Or b = 2 And (c = 3 Or d = 4)"});
    for (Case &K : Cases) {
        auto Result = NormalizeCondition(std::move(K.Input));
        // Null is a possible result, so it is ruled out before the text is written.
        ASSERT_NE(Result, nullptr) << K.Expected;
        EXPECT_EQ(Fast(Result.get()), K.Expected);
    }
}

TEST_F(ConditionsTest, NormalizeConditionOfAnEmptyListIsNothing)
{
    // A list without items has no condition to stand for, and the result is null rather than an
    // empty node, also when the list sits in brackets. Callers have to check for it.
    EXPECT_EQ(NormalizeCondition(std::make_unique<TSQLExpressionAnd>(C)), nullptr);
    EXPECT_EQ(UnwrapAndNormalizeCondition(Br(std::make_unique<TSQLExpressionOr>(C))), nullptr);
}

TEST_F(ConditionsTest, ExpressionListsHandOverAllTheirItemsOrNoneAndTakeOneLeavingItsPlace)
{
    auto Made = List<TSQLExpressionAnd>({});
    auto *Items = static_cast<TSQLExpressionAnd *>(Made.get());
    for (const char *Name : {"a", "b", "c"})
        Items->AddExpression(Eq(Name, "1"));
    // The addresses are kept so that the later checks can tell that the same nodes stay in place
    // and are handed over, not equal copies.
    TastNode *First = Items->GetItem(0);
    TastNode *Last = Items->GetItem(2);

    // One item out: its place stays, empty, until it is filled again; the others stand where they stood.
    std::unique_ptr<TSQLExpressionItem> Taken = Items->TakeExpressionAt(1);
    EXPECT_EQ(Fast(Taken.get()), "b = 1");
    EXPECT_EQ(Items->GetCount(), 3);
    // Code that walks the list between taking an item and filling its place meets a null here.
    EXPECT_EQ(Items->GetItem(1), nullptr);
    EXPECT_EQ(Items->GetItem(0), First);
    EXPECT_EQ(Items->GetItem(2), Last);
    Items->SetItem(1, Eq("x", "2"));
    EXPECT_EQ(Fast(Items), "a = 1 And x = 2 And c = 1");

    // Every item out at once, in order, and the list is empty.
    std::vector<std::unique_ptr<TSQLExpressionItem>> All = Items->ExtractExpressions();
    ASSERT_EQ(All.size(), 3u);
    EXPECT_EQ(All[0].get(), First);
    EXPECT_EQ(Fast(All[1].get()), "x = 2");
    EXPECT_EQ(All[2].get(), Last);
    EXPECT_EQ(Items->GetCount(), 0);

    // An item that is no expression: nothing is taken, and it stays in its place.
    Items->AddExpression(Eq("a", "1"));
    // The good item comes first, so a routine that moved items out before checking them all would
    // already have lost it when the exception is thrown.
    Items->Add(TastNodeSpace::CreateWithKind(C, 1));
    EXPECT_THROW(Items->ExtractExpressions(), EConvertError);
    EXPECT_THROW(Items->TakeExpressionAt(1), EConvertError);
    ASSERT_EQ(Items->GetCount(), 2);
    EXPECT_NE(Items->GetItem(0), nullptr);
    EXPECT_NE(dynamic_cast<TastNodeSpace *>(Items->GetItem(1)), nullptr);
}

TEST_F(ConditionsTest, SplitCondition)
{
    struct Case
    {
        std::unique_ptr<TSQLExpressionItem> Input;
        const char *Criterion;
        const char *Subject; // "" for none
        // True if the criterion handed back is the very node passed in, false if a new comparison
        // took its place.
        bool SameNode;
    };
    std::vector<Case> Cases;
    // A negated or bare column has no comparison to show as a criterion, so one is made: Not x
    // becomes x = False, and y becomes y = True.
    Cases.push_back({Not(Col("x")), "x = False", "x", false});
    {
        auto Between = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBetween>(C, Col("a"));
        Between->Low.reset(Num("1"));
        Between->High.reset(Num("2"));
        Cases.push_back({std::move(Between), "a Between 1 And 2", "a", true});
    }
    Cases.push_back({Col("y"), "y = True", "y", false});
    // The subject of a list is taken from its first item, here a from a = 1. An empty list has
    // none, and Subject stays null.
    Cases.push_back({And(Eq("a", "1"), Eq("b", "2")), "a = 1 And b = 2", "a", true});
    Cases.push_back({Br(Eq("a", "1")), "(a = 1)", "a", true});
    Cases.push_back({std::make_unique<TSQLExpressionOr>(C), "", "", true});
    for (Case &K : Cases) {
        // K.Input is empty after the move, so the address is saved first, for the call and for the
        // comparison of nodes below.
        TSQLExpressionItem *Original = K.Input.get();
        TSQLExpressionItem *Subject = nullptr;
        auto Criterion = Original->SplitCondition(std::move(K.Input), Subject);
        EXPECT_EQ(Fast(Criterion.get()), K.Criterion);
        EXPECT_EQ(Subject ? Fast(Subject) : QString(), K.Subject) << K.Criterion;
        EXPECT_EQ(Criterion.get() == Original, K.SameNode) << K.Criterion;
    }
}

TEST_F(ConditionsTest, RemoveAndRestoreSubject)
{
    auto Criterion = And(Eq("a", "1"), Cmp(Col("a"), ">", Col("b")));
    // This column is a separate node and not part of the criterion, so the match cannot rest on
    // addresses. Both comparisons lose their left a, while the b on the right stays.
    auto Subject = Col("a");
    Criterion->RemoveSubject(Subject.get());
    // The space requested before each operator separates it from a text before it; none starts the text.
    EXPECT_EQ(Fast(Criterion.get()), "= 1 And > b");
    Criterion->RestoreSubject(Subject.get());
    EXPECT_EQ(Fast(Criterion.get()), "a = 1 And a > b");
}

TEST_F(ConditionsTest, BinaryOperatorIsAConditionOnlyForTheDialectsComparisons)
{
    auto Like = Cmp(Col("a"), "like", Col("b"));
    EXPECT_FALSE(Like->IsCondition());
    // The answer for the existing node changes as soon as the list does, so it is looked up at
    // each call and not stored in the node. The operator was written in lower case, so case does
    // not count.
    Ctx.Comparisons << "LIKE";
    EXPECT_TRUE(Like->IsCondition());
    EXPECT_TRUE(Eq("a", "1")->IsCondition());
    // Brackets answer for what they hold: a comparison makes them a condition, a column or nothing
    // at all does not.
    EXPECT_TRUE(Br(Eq("a", "1"))->IsCondition());
    EXPECT_FALSE(Br(Col("a"))->IsCondition());
    EXPECT_FALSE(std::make_unique<TSQLExpressionBrackets>(C)->IsCondition());
}

TEST_F(ConditionsTest, SameExpressionSQL)
{
    auto A = Eq("a", "1");
    auto B = Eq("a", "1");
    auto D = Eq("a", "2");
    EXPECT_TRUE(SameExpressionSQL(A.get(), B.get()));
    EXPECT_FALSE(SameExpressionSQL(A.get(), D.get()));
    // Two missing expressions count as the same, while one missing against one present is a
    // difference.
    EXPECT_TRUE(SameExpressionSQL(nullptr, nullptr));
    EXPECT_FALSE(SameExpressionSQL(A.get(), nullptr));
}

// The second text stops as soon as it is longer than the first: equal texts, one that begins with the
// other, longer or shorter operands. A hook set on the builder sees the nodes of both and stays, and the
// builder writes whole texts after a comparison it stopped.
TEST_F(ConditionsTest, SameExpressionSQLComparesWholeTextsAndKeepsTheBuildersHook)
{
    struct TCase
    {
        const char *Name;
        std::unique_ptr<TSQLExpressionItem> A, B;
        bool Same;
    };
    TCase Cases[] = {
        {"equal", Eq("a", "1"), Eq("a", "1"), true},
        {"equal in brackets", Br(Or(Eq("a", "1"), Eq("b", "2"))), Br(Or(Eq("a", "1"), Eq("b", "2"))), true},
        {"second begins with the first", Eq("a", "1"), And(Eq("a", "1"), Eq("b", "2")), false},
        {"first begins with the second", And(Eq("a", "1"), Eq("b", "2")), Eq("a", "1"), false},
        {"longer number", Eq("a", "1"), Eq("a", "12"), false},
        {"shorter column", Eq("ab", "1"), Eq("a", "1"), false},
        {"column against a condition", Col("a"), Not(Br(Eq("a", "1"))), false},
    };
    TSQLBuilder *Builder = Ctx.ExpandedSQLBuilder();
    int Seen = 0;
    // The counter shows that the comparison writes through this shared builder and that the hook
    // is still called afterwards.
    Builder->OnBeginBuildSQLForNode = [&](TObject *, TastNode *) { ++Seen; };
    for (TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Written before the comparison, as the reference for the text the builder must still give
        // after it stopped early.
        const QString WholeB = Case.B->GetSQL(Builder);
        Seen = 0;
        EXPECT_EQ(SameExpressionSQL(Case.A.get(), Case.B.get()), Case.Same);
        EXPECT_GT(Seen, 1);
        Seen = 0;
        EXPECT_EQ(Case.B->GetSQL(Builder), WholeB);
        EXPECT_GT(Seen, 0);
        // The texts written once to be compared with many say the same.
        const std::optional<QString> TextA = ExpressionComparisonText(Case.A.get());
        const std::optional<QString> TextB = ExpressionComparisonText(Case.B.get());
        // Both must hold a text before they are dereferenced below, which is undefined for an
        // empty optional.
        ASSERT_TRUE(TextA && TextB);
        EXPECT_EQ(*TextA == *TextB, Case.Same);
    }
    // The hook refers to the local Seen, so it has to be removed before this test returns.
    Builder->OnBeginBuildSQLForNode = nullptr;
    EXPECT_FALSE(ExpressionComparisonText(nullptr));
}

} // namespace
