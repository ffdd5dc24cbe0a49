// The builder's headless services for its controls: the active parts and their notifications, deferred
// freeing of controls, the shared popup menu and the user messages.
#include "ModelFixture.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUserMessageParams.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqObject.h"

namespace {

// Log keeps the order in which notifications arrive. The four handler properties write their own
// names, while both subscribed events write the same word "event", so only its place in the list
// tells which of them fired.
class ActiveParts : public ModelFixture
{
protected:
    ActiveParts()
    {
        Builder->OnActiveSubQueryChanging = [this](TvqQueryBuilder *) { Log.push_back("sub changing"); };
        Builder->OnActiveSubQueryChanged = [this](TvqQueryBuilder *) { Log.push_back("sub changed"); };
        Builder->OnActiveUnionSubQueryChanging = [this](TvqQueryBuilder *) {
            Log.push_back("union changing");
        };
        Builder->OnActiveUnionSubQueryChanged = [this](TvqQueryBuilder *) { Log.push_back("union changed"); };
        Builder->ActiveSubQueryChangedEvent()->AddMethod<&ActiveParts::Heard>(this);
        Builder->ActiveUnionSubQueryChangingEvent()->AddMethod<&ActiveParts::Heard>(this);
    }
    // This destructor runs before the ModelFixture part is destroyed, so Builder can still be used
    // to unsubscribe. Without it the events would keep pointing at a fixture that is gone.
    ~ActiveParts() override
    {
        Builder->ActiveSubQueryChangedEvent()->RemoveMethod<&ActiveParts::Heard>(this);
        Builder->ActiveUnionSubQueryChangingEvent()->RemoveMethod<&ActiveParts::Heard>(this);
    }
    void Heard(TObject *) { Log.push_back("event"); }
    // Looked up anew on each call, so it follows the query set last; it needs a query whose root
    // has at least one child subquery.
    TvqSubQuery *Derived() const { return Builder->RootQuery()->ChildSubQueries().GetItem(0); }
    std::vector<std::string> Log;
};

using TLog = std::vector<std::string>;

TEST_F(ActiveParts, ASubQueryChangeAnnouncesTheUnionSubQueryChangeToo)
{
    Builder->SetSQL(QStringLiteral("SELECT x.a FROM (SELECT a FROM t UNION SELECT a FROM u) x"));
    // Setting the query may announce changes of its own; clearing the log leaves only what the
    // next call causes.
    Log.clear();
    Builder->SetActiveSubQuery(Derived());
    EXPECT_EQ(Builder->ActiveSubQuery(), Derived());
    // Both "changing" calls come before either "changed" call. The first "event" is the union
    // subquery about to change, the second is the subquery that has changed.
    EXPECT_EQ(Log,
              (TLog{"sub changing", "union changing", "event", "sub changed", "event", "union changed"}));
    Log.clear();
    // Activating the subquery that is already active must stay silent.
    Builder->SetActiveSubQuery(Derived());
    EXPECT_TRUE(Log.empty());
    // Another SELECT block of the active subquery: only the union-subquery pair.
    Derived()->SetActiveUnionSubQuery(Derived()->UnionSubQueries().last());
    EXPECT_EQ(Log, (TLog{"union changing", "event", "union changed"}));
    Log.clear();
    // A union subquery of a subquery that is not active changes nothing the application sees.
    Builder->SetActiveSubQuery(nullptr);
    Log.clear();
    // This block differs from the last one, which was activated above, so the empty log is due to
    // the subquery being inactive and not to a call that sets the same block again.
    Derived()->SetActiveUnionSubQuery(Derived()->UnionSubQueries().first());
    EXPECT_TRUE(Log.empty());
}

TEST_F(ActiveParts, ChangesInsideABracketAreAnnouncedOnceAndCompletedAtItsEnd)
{
    Builder->SetSQL(QStringLiteral("SELECT x.a FROM (SELECT a FROM t) x, (SELECT b FROM u) y"));
    Log.clear();
    // Inside the bracket the "changing" half is announced at once, and the "changed" half waits
    // for EndUpdate.
    Builder->BeginUpdate();
    Builder->SetActiveSubQuery(Derived());
    EXPECT_EQ(Log, (TLog{"sub changing", "union changing", "event"}));
    // A second switch in the same bracket adds nothing: the log stays at the three entries of the
    // first one.
    Builder->SetActiveSubQuery(Builder->RootQuery()->ChildSubQueries().GetItem(1));
    EXPECT_EQ(Log.size(), 3u);
    // Closing the bracket adds the three completing entries once, although the active subquery was
    // switched twice.
    Builder->EndUpdate();
    EXPECT_EQ(Log,
              (TLog{"sub changing", "union changing", "event", "sub changed", "event", "union changed"}));
}

TEST_F(ActiveParts, ADeletedActiveSubQueryLeavesTheRootActive)
{
    Builder->SetSQL(QStringLiteral("SELECT x.a FROM (SELECT a FROM t) x"));
    Builder->SetActiveSubQuery(Derived());
    // The new text has no derived table, so the subquery that was active no longer belongs to the
    // query. The builder must fall back to the root and not keep the old pointer.
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_EQ(Builder->ActiveSubQuery(), Builder->RootQuery());
}

// Controls that queue themselves from their own handlers.
int GLive = 0;
// The constructor and destructor keep GLive in step with the instances alive, so a test can see
// that a control was freed without touching its pointer.
class TSelfRemovingControl : public TvqNodeControl
{
public:
    explicit TSelfRemovingControl(TvqQueryBuilder *B) : Builder(B) { ++GLive; }
    ~TSelfRemovingControl() override { --GLive; }
    void SetVisible(bool) override {}
    void MarkDestroying() override { Destroying = true; }
    void Click()
    {
        Builder->FreeControlLater(this);
        ++Clicks; // still alive: freed after this handler
    }
    TvqQueryBuilder *Builder;
    int Clicks = 0;
    bool Destroying = false;
};

// A control queued twice (clicked twice before the queue ran) is freed once.
TEST_F(ActiveParts, ControlsQueuedFromTheirOwnHandlersGoOnceAfterwardsUnlessProtected)
{
    // The counter is global, so it is reset here rather than relying on what ran before.
    GLive = 0;
    auto *First = new TSelfRemovingControl(Builder.get());
    auto *Second = new TSelfRemovingControl(Builder.get());
    // Protection is set before the clicks, so the second control is queued while it may not yet be
    // freed.
    Builder->ProtectControl(Second);
    First->Click();
    First->Click();
    Second->Click();
    EXPECT_EQ(First->Clicks, 2);
    EXPECT_TRUE(First->Destroying);
    // Three requests have been made, yet both controls still live: queueing only marks a control
    // and leaves the freeing to the posted call.
    EXPECT_EQ(GLive, 2);
    // The posted call frees the first control and skips the protected one, which stays in the
    // queue: one alive, one queued.
    FlushPosted();
    EXPECT_EQ(GLive, 1);
    EXPECT_EQ(Builder->QueuedControlCount(), 1);
    Builder->UnprotectControl(Second);
    // After the protection is lifted, a new pass over the queue is asked for explicitly; the flush
    // then frees the control that was left over.
    Builder->RequestFreeQueuedControls();
    FlushPosted();
    EXPECT_EQ(GLive, 0);
    EXPECT_EQ(Builder->QueuedControlCount(), 0);
}

TEST_F(ActiveParts, TheSharedPopupMenuIsFilledValidatedShownAndCleared)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    int Clicked = 0;
    // A null parent puts an item at the top level; passing Union as the parent makes "Add" and the
    // separator its children.
    TvqMenuItem *Union = Builder->AddPopupMenuItem(nullptr, QStringLiteral("Union"), nullptr);
    Builder->AddPopupMenuItem(
        Union, QStringLiteral("Add"), [&](TvqMenuItem *) { ++Clicked; }, true);
    Builder->AddPopupMenuItem(Union, QStringLiteral("-"), nullptr);
    // After the handler come the default, checked and enabled flags and the data pointer. With
    // false, true, false the item is ticked but disabled, so clicking it must not call its
    // handler.
    TvqMenuItem *Off = Builder->AddPopupMenuItem(
        nullptr, QStringLiteral("Off"), [&](TvqMenuItem *) { ++Clicked; }, false, true, false,
        Builder->RootQuery());
    // The clicked item clears the whole menu, itself included.
    TvqMenuItem *Clear = Builder->AddPopupMenuItem(nullptr, QStringLiteral("Clear"), [&](TvqMenuItem *) {
        Builder->ClearPopupMenu();
        ++Clicked;
    });
    TvqQueryBuilderControlOwner *Validated = nullptr;
    Builder->OnValidatePopupMenu = [&](TvqQueryBuilder *, TvqQueryBuilderControlOwner *Node, TvqNodeControl *,
                                       TvqPopupMenu *Menu) {
        Validated = Node;
        // Clicking "Add" from inside the validation raises Clicked to 1, which shows that the
        // handler gets the filled menu and can use its items.
        Menu->Items()->Item(0)->Item(0)->Click();
    };
    Builder->DoValidatePopupMenu(Builder->RootQuery(), nullptr);
    EXPECT_EQ(Validated, Builder->RootQuery());
    QPoint Shown;
    // The handler takes the place of a real popup: it receives the menu and the point given to
    // PopupAt, so the content can be checked without a window.
    Builder->PopupHandler = [&](TvqPopupMenu *Menu, QPoint At) {
        Shown = At;
        EXPECT_EQ(Menu->Items()->Count(), 3);
        EXPECT_TRUE(Menu->Items()->Item(0)->Item(0)->Default);
        EXPECT_TRUE(Menu->Items()->Item(0)->Item(1)->IsSeparator());
    };
    Builder->PopupAt(QPoint(12, 34));
    EXPECT_EQ(Shown, QPoint(12, 34));
    EXPECT_TRUE(Off->Checked);
    EXPECT_EQ(Off->Data, Builder->RootQuery());
    // Clicked stays at 1, the click made during validation, because the item is disabled.
    Off->Click();
    EXPECT_EQ(Clicked, 1);
    // The image list is filled so that the last check can tell that clearing the menu resets it as
    // well.
    Builder->PopupMenu()->ImageList = QStringLiteral("VQQBLINKTOREFERENCED");
    // The handler still counts after it has cleared the menu, so Click must keep the handler alive
    // until it returns, although its item is already gone.
    Clear->Click();
    EXPECT_EQ(Clicked, 2);
    EXPECT_EQ(Builder->PopupMenu()->Items()->Count(), 0);
    EXPECT_TRUE(Builder->PopupMenu()->ImageList.isEmpty());
}

TEST_F(ActiveParts, UserMessagesReachTheSinkAndUnknownOnesRaise)
{
    const std::pair<int, const char *> Cases[] = {
        {0, "The column with same name already exists in the current sub-query."},
        {1, "Deleting an alias has led to duplicated column names in the current sub-query."},
        {2, "Adding this expression has led to duplicated column names in the current sub-query."},
    };
    std::vector<std::pair<int, std::string>> Heard;
    Builder->OnUserMessage = [&](TvqQueryBuilder *, TvqUserMessageParams *Params) {
        Heard.emplace_back(Params->MessageID, Params->MessageText.toStdString());
        // The copy starts with ID 9 and no text, unlike any message sent here, so both comparisons
        // hold only if Assign takes over both fields.
        TvqUserMessageParams Copy(9, QString());
        Copy.Assign(Params);
        EXPECT_EQ(Copy.MessageID, Params->MessageID);
        EXPECT_EQ(Copy.MessageText, Params->MessageText);
    };
    for (const auto &[ID, Text] : Cases) {
        Builder->DoUserMessage(ID);
        EXPECT_EQ(Heard.back(), (std::pair<int, std::string>(ID, Text)));
    }
    // These are the two values just outside the known IDs 0 to 2. Each must raise an exception
    // that names the ID, and a call that returns normally is recorded as a failure.
    for (int ID : {3, -1}) {
        try {
            Builder->DoUserMessage(ID);
            ADD_FAILURE() << "no exception for " << ID;
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Unknown user message ID: ") + QString::number(ID));
        }
    }
    // Still the three known messages: an unknown ID raises before the handler is called.
    EXPECT_EQ(Heard.size(), 3u);
}

} // namespace
