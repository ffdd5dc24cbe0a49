// The SQL builder component: what it renders for each target part, and which builder notifications
// reach its listener.
#include "ModelFixture.h"
#include "builder/model/vqSQLBuilderPlainText.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUnionSubQuery.h"

#include <functional>

namespace {

// Log gathers the events of the component as single characters in the order they arrive, so a
// string comparison checks both their number and their order.
class SQLBuilderComponent : public ModelFixture
{
protected:
    SQLBuilderComponent()
    {
        Component.OnSQLUpdated = [this](TvqBaseSQLBuilder *) { Log += "U"; };
        Component.OnQueryPartChanging = [this](TvqBaseSQLBuilder *) { Log += "<"; };
        Component.OnQueryPartChanged = [this](TvqBaseSQLBuilder *) { Log += ">"; };
    }
    // Looked up on each call and not kept, because a new SQL text may replace the subquery. The
    // current query must have a derived table.
    TvqSubQuery *Derived() const { return Builder->RootQuery()->ChildSubQueries().GetItem(0); }
    TvqSQLBuilderPlainText Component;
    std::string Log;
};

TEST_F(SQLBuilderComponent, FollowsTheBuilderAndLetsGoOfIt)
{
    // Without a builder the component has nothing to render and gives an empty text.
    EXPECT_TRUE(Component.SQL().isEmpty());
    Component.SetQueryBuilder(Builder.get());
    EXPECT_EQ(Log, "U");
    // Attaching the same builder again is no change, and detaching is silent too, so the log still
    // holds only the first U.
    Component.SetQueryBuilder(Builder.get());
    Component.SetQueryBuilder(nullptr);
    EXPECT_EQ(Log, "U");
    // The component is detached here, so the new text must not reach it.
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_EQ(Log, "U");
    Component.SetQueryBuilder(Builder.get());
    // The builder goes while still attached; the component has to let go of its pointer and render
    // as if it had none.
    Builder.reset();
    EXPECT_EQ(Component.QueryBuilder(), nullptr);
    EXPECT_TRUE(Component.SQL().isEmpty());
}

// Which listener events each builder notification gives, by target part: U updated, < changing,
// > changed. A new text replaces the root's SELECT blocks, so the active union subquery changes with it.
TEST_F(SQLBuilderComponent, NotificationsReachOnlyTheirOwnTargetPart)
{
    // Each row holds the target part and the log expected after three actions in turn: a new SQL
    // text, another active subquery, and another active SELECT block of that subquery.
    struct TCase
    {
        TvqQueryPart Part;
        const char *SQLUpdated;
        const char *SubQueryChange;
        const char *UnionSubQueryChange;
    };
    // With the subquery as target, the text holds both sides of the union, so it does not matter
    // which of them is active and the last log stays empty.
    const TCase Cases[] = {
        {vqqpQuery, "U", "", ""},
        {vqqpSubQuery, "U", "<U>", ""},
        {vqqpUnionSubQuery, "<UU>", "<U>", "<U>"},
    };
    Builder->SetSQL(QStringLiteral("SELECT x.a FROM (SELECT a FROM t UNION SELECT a FROM u) x"));
    Component.SetQueryBuilder(Builder.get());
    // Goes into the select list as a constant, 1, 2 and then 3, so every pass sets a text that
    // differs from the one before.
    int Column = 0;
    for (const TCase &C : Cases) {
        SCOPED_TRACE(int(C.Part));
        // Leaves the derived table of the previous pass, so that activating it further down is a
        // real change again. Whatever this and the new target part report is cleared before the
        // first check.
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
        // The derived table has two SELECT blocks, so the last one is not the first.
        Derived()->SetActiveUnionSubQuery(Derived()->UnionSubQueries().last());
        EXPECT_EQ(Log, C.UnionSubQueryChange);
    }
    Log.clear();
    // The loop ended on this very part, so setting it again reports nothing. The switch to the
    // whole query afterwards is a real change and gives one plain U.
    Component.SetTargetQueryPart(vqqpUnionSubQuery);
    EXPECT_EQ(Log, "");
    Component.SetTargetQueryPart(vqqpQuery);
    EXPECT_EQ(Log, "U");
}

TEST_F(SQLBuilderComponent, RendersTheTargetPart)
{
    Component.SetQueryBuilder(Builder.get());
    Component.SetRightMargin(0);
    // For an empty query the two targets differ: the whole query gives no text, while the subquery
    // is rendered as a bare "Select *".
    EXPECT_EQ(Component.SQL().toStdString(), "");
    Component.SetTargetQueryPart(vqqpSubQuery);
    EXPECT_EQ(Component.SQL().toStdString(), "Select *");

    Builder->SetSQL(QStringLiteral("SELECT x.a FROM (SELECT a FROM t UNION SELECT b FROM u) x"));
    Builder->SetActiveSubQuery(Derived());
    Derived()->SetActiveUnionSubQuery(Derived()->UnionSubQueries().last());
    // Sort type 2 is written as Desc. The order shows only where the block is rendered by itself,
    // not in the texts of the subquery or the whole query.
    Derived()->UnionSubQueries().last()->SelectList()->GetItem(0)->SetSortType(2);
    // The derived table is indented by two spaces inside the whole query, but starts at the margin
    // when it is the target.
    const std::pair<TvqQueryPart, const char *> Cases[] = {
        {vqqpQuery, "Select x.a\r\nFrom (Select a\r\n  From t\r\n  UNION\r\n  Select b\r\n  From u) x"},
        {vqqpSubQuery, "Select a\r\nFrom t\r\nUNION\r\nSelect b\r\nFrom u"},
        {vqqpUnionSubQuery, "Select b\r\nFrom u\r\nOrder By b Desc"},
    };
    for (const auto &[Part, Expected] : Cases) {
        Component.SetTargetQueryPart(Part);
        EXPECT_EQ(Component.SQL().toStdString(), Expected) << int(Part);
    }

    // The builder sleeps on a statement it cannot show as a query. Each target part then gives the
    // text as it was written, with its capitals, not the "Select" style used above.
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
    // The option belongs to the component alone: its keywords turn to capitals while the builder's
    // own GetSQL still writes "Select". Setting the same value a second time reports nothing.
    Component.SetKeywordFormat(akfUpperCase);
    EXPECT_EQ(Log, "U");
    EXPECT_EQ(Component.SQL().toStdString(), "SELECT a\r\nFROM t");
    EXPECT_EQ(Builder->GetSQL().toStdString(), "Select a From t");
    Component.SetKeywordFormat(akfUpperCase);
    EXPECT_EQ(Log, "U");
}

// Assign copies the target part and every formatting option, in one change, and never the builder.
TEST_F(SQLBuilderComponent, AssignCopiesEveryOption)
{
    using TComponent = TvqSQLBuilderPlainText;
    // Set gives a component the value from the table, and Same compares what two components return
    // for that option.
    struct TOption
    {
        const char *Name;
        std::function<void(TComponent &)> Set;
        std::function<bool(const TComponent &, const TComponent &)> Same;
    };
// Builds one row from an option's name, which serves as the label, as the getter and, after "Set",
// as the setter. An option has to follow that naming to be listed.
#define VQ_OPTION(Name, Value)                                                                               \
    TOption                                                                                                  \
    {                                                                                                        \
#Name, [](TComponent &                                                                               \
                  C) { C.Set##Name(Value); }, [](const TComponent &A,                                        \
                                                 const TComponent &B) { return A.Name() == B.Name(); }       \
    }
    // Each value must differ from the default of a new component. Otherwise the check before
    // Assign fails, since a copy could not be told from an untouched option. A new option needs a
    // row here to be covered.
    const TOption Options[] = {
        VQ_OPTION(TargetQueryPart, vqqpUnionSubQuery),
        VQ_OPTION(RightMargin, 40),
        VQ_OPTION(KeywordFormat, akfLowerCase),
        VQ_OPTION(QuoteAllIdentifiers, true),
        VQ_OPTION(ObjectPrefixSkipping, opsSkipNone),
        VQ_OPTION(UseAltNames, false),
        VQ_OPTION(ExpandVirtualFields, true),
        VQ_OPTION(ExpandVirtualObjects, true),
        VQ_OPTION(OuterKeywordInLinks, skPrintAlways),
        VQ_OPTION(InnerKeywordInLinks, skSkipIfPossible),
        VQ_OPTION(AsKeywordInExpressionAlias, skPrintAlways),
        VQ_OPTION(AsKeywordInObjectAlias, skSkipIfPossible),
        VQ_OPTION(ParenthesizeANDGroups, false),
        VQ_OPTION(ParenthesizeSingleCriterion, true),
    };
#undef VQ_OPTION
    // The source has a builder, so the last check, that the copy has none, means something.
    Component.SetQueryBuilder(Builder.get());
    for (const TOption &Option : Options)
        Option.Set(Component);
    TComponent Copy;
    int Updates = 0;
    Copy.OnSQLUpdated = [&](TvqBaseSQLBuilder *) { ++Updates; };
    for (const TOption &Option : Options)
        EXPECT_FALSE(Option.Same(Copy, Component)) << Option.Name << " has no value of its own to copy";
    // Fourteen options change in this call, yet the listener is to hear of it once.
    Copy.Assign(&Component);
    for (const TOption &Option : Options)
        EXPECT_TRUE(Option.Same(Copy, Component)) << Option.Name;
    EXPECT_EQ(Updates, 1);
    EXPECT_EQ(Copy.QueryBuilder(), nullptr);
}

TEST_F(SQLBuilderComponent, NodeEventsNameTheComponent)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    Component.SetQueryBuilder(Builder.get());
    int Begun = 0, Ended = 0;
    // The comparison adds 1 only when the sender is the component itself, so an event that names
    // another object is not counted.
    Component.OnBeginBuildSQLForNode = [&](TObject *Sender, TastNode *) { Begun += Sender == &Component; };
    Component.OnEndBuildSQLForNode = [&](TObject *Sender, TastNode *) { Ended += Sender == &Component; };
    // The text is not needed: rendering it is what raises the events. Equal counts then show that
    // each node begun was also ended.
    Component.SQL();
    EXPECT_GT(Begun, 0);
    EXPECT_EQ(Begun, Ended);
}

} // namespace
