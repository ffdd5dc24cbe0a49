// The change protocol of model nodes: delivery at the close of the outermost bracket on the change
// chain, once per node, bottom up; and one SQL update per builder bracket.
#include "ModelFixture.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <stdexcept>

namespace {

// A bare node that records its deliveries.
class TCountingNode : public TvqQueryBuilderControlOwner
{
public:
    TCountingNode(TvqQueryBuilderControlOwner *Parent, QStringList *Log, QString Name)
        : TvqQueryBuilderControlOwner(Parent, Parent, nullptr), FLog(Log), FName(std::move(Name))
    {
    }
    int Delivered = 0;
    bool FailNext = false;
    bool Veto = false;
    bool AllowDelete() override { return !Veto; }
    int ControlsMade = 0;

protected:
    void DoChanged() override
    {
        if (FailNext) {
            FailNext = false;
            throw std::runtime_error("refused");
        }
        ++Delivered;
        FLog->append(FName);
    }
    int GetControlCount() const override { return 2; }
    TvqNodeControl *CreateControl(int Index) override;

private:
    QStringList *FLog;
    QString FName;
};

class TFakeControl : public TvqNodeControl
{
public:
    void SetVisible(bool Visible) override { Shown = Visible; }
    bool Shown = false;
};

TvqNodeControl *TCountingNode::CreateControl(int Index)
{
    Q_UNUSED(Index);
    ++ControlsMade;
    return new TFakeControl;
}

struct TChain
{
    QStringList Log;
    TvqNodePtr<TCountingNode> Top{new TCountingNode(nullptr, &Log, QStringLiteral("top"))};
    TCountingNode *Middle = new TCountingNode(Top.get(), &Log, QStringLiteral("middle"));
    TCountingNode *Leaf = new TCountingNode(Middle, &Log, QStringLiteral("leaf"));
};

TEST(ChangeDelivery, ChangeOutsideBracketsIsDeliveredBeforeChangedReturns)
{
    TChain C;
    int Notified = 0;
    auto Count = [](void *Data, TObject *) { ++*static_cast<int *>(Data); };
    C.Leaf->ChangeNotification()->Add(TvqNotificationEvent::Proc(Count, &Notified));
    C.Leaf->Changed();
    EXPECT_EQ(Notified, 1);
    EXPECT_EQ(C.Log.join(u',').toStdString(), "leaf,middle,top");
    EXPECT_FALSE(C.Top->IsUpdating());
}

TEST(ChangeDelivery, TenChangesInOneBracketDeliverOncePerNode)
{
    TChain C;
    C.Leaf->BeginUpdate();
    for (int I = 0; I < 10; ++I)
        C.Leaf->Changed();
    EXPECT_TRUE(C.Log.isEmpty());
    C.Leaf->EndUpdate();
    EXPECT_EQ(C.Log.join(u',').toStdString(), "leaf,middle,top");
}

TEST(ChangeDelivery, NestedBracketsOnTwoNodesDeliverWhenTheLastCloses)
{
    TChain C;
    C.Top->BeginUpdate();
    C.Leaf->BeginUpdate();
    C.Leaf->Changed();
    C.Top->EndUpdate();
    EXPECT_TRUE(C.Log.isEmpty());
    C.Leaf->EndUpdate();
    EXPECT_EQ(C.Log.join(u',').toStdString(), "leaf,middle,top");
}

TEST(ChangeDelivery, ChangeMadeByAListenerIsDeliveredByTheSameLoop)
{
    TChain C;
    struct TState
    {
        TCountingNode *Node;
        bool UpdatingSeen = false;
        int Calls = 0;
    } S{C.Middle};
    auto Listener = [](void *Data, TObject *) {
        auto *St = static_cast<TState *>(Data);
        St->UpdatingSeen = St->Node->IsUpdating();
        if (++St->Calls == 1)
            St->Node->Changed();
    };
    C.Middle->ChangeNotification()->Add(TvqNotificationEvent::Proc(Listener, &S));
    C.Middle->Changed();
    EXPECT_TRUE(S.UpdatingSeen);
    EXPECT_EQ(C.Middle->Delivered, 2);
    EXPECT_EQ(C.Top->Delivered, 1);
}

TEST(ChangeDelivery, FailingDeliveryLeavesTheChainBalanced)
{
    TChain C;
    C.Middle->FailNext = true;
    EXPECT_THROW(C.Leaf->Changed(), std::runtime_error);
    EXPECT_FALSE(C.Top->IsUpdating());
    EXPECT_FALSE(C.Leaf->IsUpdating());
    C.Log.clear();
    C.Leaf->Changed();
    EXPECT_EQ(C.Log.join(u',').toStdString(), "leaf,middle,top");
}

TEST(ChangeDelivery, ANodeMovedWithinABracketKeepsItsDepth)
{
    TChain C;
    auto *Other = new TCountingNode(C.Top.get(), &C.Log, QStringLiteral("other"));
    C.Leaf->BeginUpdate();
    C.Leaf->Changed();
    C.Leaf->SetChangeParent(Other);
    EXPECT_TRUE(Other->IsUpdating());
    C.Leaf->EndUpdate();
    EXPECT_EQ(C.Leaf->Delivered, 1);
    EXPECT_FALSE(C.Top->IsUpdating());
    EXPECT_FALSE(Other->IsUpdating());
    C.Leaf->Changed();
    EXPECT_EQ(Other->Delivered, 1);
}

// Brackets opened while the whole chain is locked, with nodes made, moved and freed inside them: nothing
// is delivered before the outermost bracket closes, then each changed node once, bottom up; another
// chain delivers at once meanwhile.
TEST(ChangeDelivery, BracketsInsideALockedChainDeliverAtTheOutermostClose)
{
    TChain C;
    TChain Other;
    C.Top->BeginUpdate();
    C.Leaf->BeginUpdate();
    C.Middle->BeginUpdate();
    auto *Made = new TCountingNode(C.Leaf, &C.Log, QStringLiteral("made"));
    EXPECT_TRUE(Made->IsUpdating());
    Made->Changed();
    Made->SetChangeParent(C.Middle);
    EXPECT_TRUE(Made->IsUpdating());
    C.Middle->EndUpdate();
    Other.Leaf->Changed();
    EXPECT_EQ(Other.Log.join(u',').toStdString(), "leaf,middle,top");
    auto *Gone = new TCountingNode(C.Leaf, &C.Log, QStringLiteral("gone"));
    Gone->Changed();
    TvqQueryBuilderControlOwner::FreeNode(Gone);
    C.Leaf->EndUpdate();
    EXPECT_TRUE(C.Log.isEmpty());
    EXPECT_TRUE(C.Leaf->IsUpdating());
    C.Top->EndUpdate();
    EXPECT_EQ(C.Log.join(u',').toStdString(), "made,leaf,middle,top");
    for (TCountingNode *N : {C.Top.get(), C.Middle, C.Leaf, Made})
        EXPECT_FALSE(N->IsUpdating());
    C.Log.clear();
    Made->Changed();
    EXPECT_EQ(C.Log.join(u',').toStdString(), "made,leaf,middle,top");
}

// A bracket opened by a listener while the chain delivers holds what it changes: a node already delivered
// in this round is delivered again once, when that bracket closes, before the nodes above go on; the chain
// ends balanced.
TEST(ChangeDelivery, BracketOpenedWhileDeliveringHoldsTheNodesAlreadyDelivered)
{
    TChain C;
    auto *Side = new TCountingNode(C.Top.get(), &C.Log, QStringLiteral("side"));
    struct TState
    {
        TChain *C;
        TCountingNode *Side;
        int Calls = 0;
        bool SideHeld = false;
        QString LogBeforeClose;
    } S{&C, Side, 0, false, {}};
    auto Listener = [](void *Data, TObject *) {
        auto *St = static_cast<TState *>(Data);
        if (St->Calls++ > 0)
            return;
        St->C->Middle->BeginUpdate();
        St->C->Middle->Changed();
        St->Side->Changed();
        St->Side->Changed();
        St->SideHeld = St->Side->IsUpdating();
        St->LogBeforeClose = St->C->Log.join(u',');
        St->C->Middle->EndUpdate();
    };
    C.Leaf->ChangeNotification()->Add(TvqNotificationEvent::Proc(Listener, &S));
    C.Top->BeginUpdate();
    Side->Changed();
    C.Leaf->Changed();
    C.Top->EndUpdate();
    EXPECT_TRUE(S.SideHeld);
    EXPECT_EQ(S.LogBeforeClose.toStdString(), "side,leaf");
    EXPECT_EQ(C.Log.join(u',').toStdString(), "side,leaf,side,middle,top");
    EXPECT_EQ(C.Top->Delivered, 1);
    for (TCountingNode *N : {C.Top.get(), C.Middle, C.Leaf, Side})
        EXPECT_FALSE(N->IsUpdating());
    C.Log.clear();
    Side->Changed();
    C.Leaf->Changed();
    EXPECT_EQ(C.Log.join(u',').toStdString(), "side,top,leaf,middle,top");
}

// A delivery that raises leaves the nodes above it unlocked with their change; a bracket a listener opens
// later in the same round delivers them when it closes, and the round still reports the failure.
TEST(ChangeDelivery, ChangeLeftByAFailedDeliveryGoesOutWithALaterBracket)
{
    TChain C;
    auto *Side = new TCountingNode(C.Top.get(), &C.Log, QStringLiteral("side"));
    auto *SideLeaf = new TCountingNode(Side, &C.Log, QStringLiteral("sideleaf"));
    struct TState
    {
        TCountingNode *Middle;
        int Calls = 0;
    } S{C.Middle};
    auto Listener = [](void *Data, TObject *) {
        auto *St = static_cast<TState *>(Data);
        if (St->Calls++ > 0)
            return;
        St->Middle->BeginUpdate();
        St->Middle->EndUpdate();
    };
    C.Leaf->ChangeNotification()->Add(TvqNotificationEvent::Proc(Listener, &S));
    C.Top->BeginUpdate();
    SideLeaf->FailNext = true;
    SideLeaf->Changed();
    C.Leaf->Changed();
    EXPECT_THROW(C.Top->EndUpdate(), std::runtime_error);
    EXPECT_EQ(C.Log.join(u',').toStdString(), "leaf,side,middle");
    EXPECT_EQ(Side->Delivered, 1);
    for (TCountingNode *N : {C.Top.get(), C.Middle, C.Leaf, Side, SideLeaf})
        EXPECT_FALSE(N->IsUpdating());
}

// A node moved to another chain with a bracket open below it takes it along: the new chain is held until
// it closes and the old one is not; changes then go to the new chain. The dependants of a node freed
// become chains of their own.
TEST(ChangeDelivery, BracketsMoveWithTheirChainAndStayWithDependantsOfAFreedNode)
{
    TChain C;
    TChain Other;
    C.Leaf->BeginUpdate();
    C.Middle->SetChangeParent(Other.Middle);
    EXPECT_FALSE(C.Top->IsUpdating());
    EXPECT_TRUE(Other.Top->IsUpdating());
    C.Leaf->EndUpdate();
    EXPECT_FALSE(Other.Top->IsUpdating());
    C.Leaf->Changed();
    EXPECT_EQ(Other.Top->Delivered, 1);

    auto *Kept = new TCountingNode(Other.Top.get(), &Other.Log, QStringLiteral("kept"));
    Kept->SetChangeParent(Other.Middle);
    TvqQueryBuilderControlOwner::FreeNode(Other.Middle);
    Kept->BeginUpdate();
    Kept->Changed();
    EXPECT_TRUE(Kept->IsUpdating());
    EXPECT_FALSE(Other.Top->IsUpdating());
    EXPECT_EQ(Kept->Delivered, 0);
    Kept->EndUpdate();
    EXPECT_EQ(Kept->Delivered, 1);
}

// A node moved to another chain, or out of every chain, with brackets open on the old chain, the new one and
// below the node: a change below it is held until the last bracket of its new chain closes (the old
// chain's brackets no longer hold it), is delivered then once, and every node ends unlocked.
TEST(ChangeDelivery, MovedPartIsHeldByTheBracketsOfItsNewChainOnly)
{
    struct TCase
    {
        bool OldBracket;
        bool NewBracket;
        bool BracketBelow;
        bool ToNewChain;
        // The leaf's deliveries after its change, then after the old chain's bracket, the new chain's
        // bracket and the bracket below the moved node close, in that order.
        const char *Deliveries;
    };
    const TCase Cases[] = {
        {false, false, true, true, "0001"}, {true, false, true, true, "0001"},
        {false, true, true, true, "0001"},  {true, true, true, true, "0001"},
        {false, true, false, true, "0011"}, {true, true, false, true, "0011"},
        {true, false, false, true, "1111"}, {false, false, true, false, "0001"},
        {true, false, true, false, "0001"}, {true, false, false, false, "1111"},
        {true, true, true, false, "0001"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "old " << Case.OldBracket << ", new " << Case.NewBracket << ", below "
                     << Case.BracketBelow << ", to " << (Case.ToNewChain ? "a new chain" : "no chain"));
        TChain C;
        TChain Other;
        if (Case.OldBracket)
            C.Top->BeginUpdate();
        if (Case.NewBracket)
            Other.Top->BeginUpdate();
        if (Case.BracketBelow)
            C.Leaf->BeginUpdate();
        C.Middle->SetChangeParent(Case.ToNewChain ? Other.Middle : nullptr);
        std::string Seen;
        C.Leaf->Changed();
        Seen += std::to_string(C.Leaf->Delivered);
        if (Case.OldBracket)
            C.Top->EndUpdate();
        Seen += std::to_string(C.Leaf->Delivered);
        if (Case.NewBracket)
            Other.Top->EndUpdate();
        Seen += std::to_string(C.Leaf->Delivered);
        if (Case.BracketBelow)
            C.Leaf->EndUpdate();
        Seen += std::to_string(C.Leaf->Delivered);
        EXPECT_EQ(Seen, Case.Deliveries);
        EXPECT_EQ(C.Middle->Delivered, 1);
        EXPECT_EQ(Other.Top->Delivered, Case.ToNewChain ? 1 : 0);
        for (TCountingNode *N : {C.Top.get(), C.Middle, C.Leaf, Other.Top.get(), Other.Middle, Other.Leaf})
            EXPECT_FALSE(N->IsUpdating());
        C.Leaf->Changed();
        EXPECT_EQ(C.Leaf->Delivered, 2);
    }
}

// The dependants of a node freed while brackets are open become chains of their own, each held by the
// brackets open on it only.
TEST(ChangeDelivery, DependantsOfAFreedNodeKeepOnlyTheirOwnBrackets)
{
    TChain C;
    auto *Held = new TCountingNode(C.Top.get(), &C.Log, QStringLiteral("held"));
    auto *Free = new TCountingNode(C.Top.get(), &C.Log, QStringLiteral("free"));
    Held->SetChangeParent(C.Middle);
    Free->SetChangeParent(C.Middle);
    C.Top->BeginUpdate();
    Held->BeginUpdate();
    TvqQueryBuilderControlOwner::FreeNode(C.Middle);
    Held->Changed();
    Free->Changed();
    EXPECT_EQ(Held->Delivered, 0);
    EXPECT_EQ(Free->Delivered, 1);
    Held->EndUpdate();
    EXPECT_EQ(Held->Delivered, 1);
    C.Top->EndUpdate();
    for (TCountingNode *N : {C.Top.get(), Held, Free})
        EXPECT_FALSE(N->IsUpdating());
}

// A refusal is asked before anything is torn down.
TEST(ChangeDelivery, VetoedRemovalLeavesTheNodeWhole)
{
    TChain C;
    C.Leaf->Veto = true;
    EXPECT_FALSE(C.Leaf->RequestDelete());
    ASSERT_EQ(C.Middle->GetChildCount(), 1);
    C.Leaf->Changed();
    EXPECT_EQ(C.Leaf->Delivered, 1);
    C.Leaf->Veto = false;
    EXPECT_TRUE(C.Leaf->RequestDelete());
    EXPECT_EQ(C.Middle->GetChildCount(), 0);
    EXPECT_TRUE(C.Middle->Dependants().isEmpty());
}

TEST(ChangeDelivery, ControlsAreMadeOnceAndAbsentIndexesAnswerNull)
{
    TChain C;
    EXPECT_EQ(C.Leaf->GetControl(0), nullptr);
    C.Leaf->DestroyControls();
    C.Leaf->CreateControls();
    C.Leaf->CreateControls();
    EXPECT_EQ(C.Leaf->ControlsMade, 2);
    EXPECT_TRUE(static_cast<TFakeControl *>(C.Leaf->GetControl(1))->Shown);
    EXPECT_EQ(C.Leaf->GetControl(2), nullptr);
    C.Leaf->DestroyControls();
    EXPECT_EQ(C.Leaf->GetControl(0), nullptr);
}

class BuilderDelivery : public ModelFixture
{
};

TEST_F(BuilderDelivery, OneSqlUpdatePerBuilderBracket)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION SELECT b FROM u"));
    int Updates = 0;
    Builder->OnSQLUpdated = [&](TvqQueryBuilder *) { ++Updates; };
    Builder->BeginUpdate();
    Builder->RootQuery()->GetItem(1)->SetUnionOperatorText(QStringLiteral("EXCEPT"));
    Builder->RootQuery()->GetItem(1)->SetUnionOperatorText(QStringLiteral("UNION ALL"));
    Builder->RootQuery()->AddUnionSubQuery();
    EXPECT_EQ(Updates, 0);
    Builder->EndUpdate();
    EXPECT_EQ(Updates, 1);
}

// Inside one bracket, a change made after the model's text was built (every level keeping its node) drops
// those nodes again, at every level up to the root, as the first change did.
TEST_F(BuilderDelivery, ChangeAfterTheTextWasBuiltInsideABracketReachesIt)
{
    Builder->SetSQL(QStringLiteral("SELECT q1.x FROM (SELECT x FROM (SELECT x FROM t) q2) q1"));
    TvqSubQuery *Inner = Builder->RootQuery();
    while (Inner->ChildSubQueries().GetCount() > 0)
        Inner = Inner->ChildSubQueries().GetItem(0);
    TvqSelectItem *Row = Inner->GetFirstUnionSubQuery()->SelectList()->GetItem(0);
    TSQLBuilder *Writer = Builder->Context()->ExpandedSQLBuilder();
    Builder->BeginUpdate();
    Row->SetExpressionText(QStringLiteral("b"));
    EXPECT_EQ(Builder->RootQuery()->GetSQL(Writer).toStdString(),
              "Select q1.x From (Select q2.x From (Select b From t) q2) q1");
    Row->SetExpressionText(QStringLiteral("c"));
    EXPECT_EQ(Builder->RootQuery()->GetSQL(Writer).toStdString(),
              "Select q1.x From (Select q2.x From (Select c From t) q2) q1");
    Builder->EndUpdate();
    EXPECT_TRUE(Builder->GetSQL().contains(QStringLiteral("(Select c From t) q2")));
}

// Inside one bracket, the text of one level of a nesting is built between two changes of rows at other
// levels: each change still reaches the root's text, whichever level was built.
TEST_F(BuilderDelivery, ChangesAroundTheTextOfOneLevelReachTheRoot)
{
    for (int Built = 0; Built < 4; ++Built) {
        SCOPED_TRACE(Built);
        Builder->SetSQL(
            QStringLiteral("SELECT q1.x FROM (SELECT x FROM (SELECT x FROM (SELECT x FROM t) q3) q2) q1"));
        QList<TvqSubQuery *> Levels{Builder->RootQuery()};
        while (Levels.back()->ChildSubQueries().GetCount() > 0)
            Levels.append(Levels.back()->ChildSubQueries().GetItem(0));
        ASSERT_EQ(Levels.size(), 4);
        const auto Row = [&](int Level) {
            return Levels[Level]->GetFirstUnionSubQuery()->SelectList()->GetItem(0);
        };
        TSQLBuilder *Writer = Builder->Context()->ExpandedSQLBuilder();
        Builder->BeginUpdate();
        Row(3)->SetExpressionText(QStringLiteral("b"));
        EXPECT_FALSE(Levels[Built]->GetSQL(Writer).isEmpty());
        Row(1)->SetExpressionText(QStringLiteral("q2.x + 1"));
        Row(3)->SetExpressionText(QStringLiteral("c"));
        EXPECT_EQ(Builder->RootQuery()->GetSQL(Writer).toStdString(),
                  "Select q1.x From (Select q2.x + 1 From (Select q3.x From (Select c From t) q3) q2) q1");
        Builder->EndUpdate();
        EXPECT_TRUE(Builder->GetSQL().contains(QStringLiteral("(Select c From t) q3")));
    }
}

TEST_F(BuilderDelivery, SettingAnEqualTextFiresNoChange)
{
    Builder->SetSQL(QStringLiteral("SELECT a, b FROM t WHERE a > 1"));
    TvqUnionSubQuery *Before = Builder->RootQuery()->GetFirstUnionSubQuery();
    int Updates = 0;
    Builder->OnSQLUpdated = [&](TvqQueryBuilder *) { ++Updates; };
    Builder->SetSQL(QStringLiteral("select  a,b\r\nfrom t where a>1"));
    EXPECT_EQ(Updates, 0);
    EXPECT_EQ(Builder->RootQuery()->GetFirstUnionSubQuery(), Before);
    Builder->SetSQL(QStringLiteral("select a from t where a > 1"));
    EXPECT_EQ(Updates, 1);
}

TEST_F(BuilderDelivery, EmptyTextGivesTheEmptyQuery)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    Builder->SetSQL(QStringLiteral("  \r\n "));
    EXPECT_EQ(Builder->GetSQL().toStdString(), "");
    EXPECT_EQ(Builder->RootQuery()->GetSQL(Builder->Context()->ExpandedSQLBuilder()).toStdString(),
              "Select *");
    EXPECT_EQ(Builder->RootQuery()->UnionSubQueries().size(), 1);
}

// The dialect names the dialog; the widgets run it. Allowed, confirmed, cancelled and missing dialogs.
TEST_F(BuilderDelivery, PropertiesDialogProtocol)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    TvqUnionSubQuery *Union = Builder->RootQuery()->GetFirstUnionSubQuery();
    QStringList Log;
    bool Allow = true;
    bool Confirm = true;
    Builder->OnBeforePropertiesDialog = [&](TvqQueryBuilder *, TvqQueryBuilderControlOwner *, bool &A) {
        Log << QStringLiteral("before");
        A = Allow;
    };
    Builder->OnAfterPropertiesDialog = [&](TvqQueryBuilder *, TvqQueryBuilderControlOwner *) {
        Log << QStringLiteral("after");
    };
    Builder->OnSQLUpdated = [&](TvqQueryBuilder *) { Log << QStringLiteral("updated"); };
    Builder->PropertiesDialogRunner = [&](const QString &Form, TvqQueryBuilderControlOwner *, QPoint) {
        Log << Form;
        return Confirm;
    };
    Union->ShowProperties();
    EXPECT_EQ(Log.join(u',').toStdString(), "before,TvqQueryPropsForm,after,updated");
    Log.clear();
    Confirm = false;
    Union->ShowProperties();
    EXPECT_EQ(Log.join(u',').toStdString(), "before,TvqQueryPropsForm,after");
    Log.clear();
    Allow = false;
    Union->ShowProperties();
    EXPECT_EQ(Log.join(u',').toStdString(), "before");
    Log.clear();
    Allow = true;
    Union->SelectList()->ShowProperties();
    EXPECT_EQ(Log.join(u',').toStdString(), "before");
    Builder->OnSQLUpdated = nullptr;
}

} // namespace
