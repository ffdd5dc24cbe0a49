#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqObject.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A subscriber that logs its calls and may run an action (remove, add, dispatch again) when called.
struct Listener
{
    std::string Name;
    std::vector<std::string> *Log;
    std::function<void()> Action;
    void OnNotify(TObject *)
    {
        Log->push_back(Name);
        if (Action)
            Action();
    }
};

TvqMethod HandlerOf(Listener &L)
{
    return TvqNotificationEvent::Method<&Listener::OnNotify>(&L);
}

struct EventFixture : ::testing::Test
{
    TvqNotificationEvent Event;
    std::vector<std::string> Log;
    std::vector<std::unique_ptr<Listener>> Listeners;

    Listener &Make(const std::string &Name)
    {
        Listeners.push_back(std::make_unique<Listener>(Listener{Name, &Log, {}}));
        return *Listeners.back();
    }
    Listener &Subscribe(const std::string &Name)
    {
        Listener &l = Make(Name);
        Event.Add(HandlerOf(l));
        return l;
    }
};

TEST_F(EventFixture, NotifiesInSubscriptionOrderAndPairsIdentifySubscriptions)
{
    Listener &a = Subscribe("a");
    Subscribe("b");
    Event.Add(HandlerOf(a));
    Event.Notify(nullptr);
    EXPECT_EQ(Log, (std::vector<std::string>{"a", "b", "a"}));
    // The same member on another object, or another member, is a different pair.
    Listener &other = Make("other");
    EXPECT_EQ(Event.IndexOf(HandlerOf(other)), -1);
    EXPECT_EQ(Event.IndexOf(HandlerOf(a)), 2) << "the hint (last slot) holds the pair";
    EXPECT_EQ(Event.IndexOf(HandlerOf(a), 1), 0) << "a wrong hint falls back to the search from slot 0";
}

TEST_F(EventFixture, RemoveClearsInPlaceAndOnlyTheLastSlotLowersCount)
{
    Listener &a = Subscribe("a");
    Listener &b = Subscribe("b");
    Listener &never = Make("never");
    EXPECT_EQ(Event.Remove(HandlerOf(never)), -1);
    EXPECT_EQ(Event.Count(), 2);
    EXPECT_EQ(Event.HoleCount(), 0);

    EXPECT_EQ(Event.Remove(HandlerOf(b)), 1);
    EXPECT_EQ(Event.Count(), 1) << "removing the last slot lowers Count";
    EXPECT_EQ(Event.HoleCount(), 0) << "without counting a hole";

    Subscribe("c");
    EXPECT_EQ(Event.Remove(HandlerOf(a), 99), 0) << "an out-of-range hint still finds the handler";
    EXPECT_EQ(Event.Count(), 2);
    EXPECT_EQ(Event.HoleCount(), 1);
    Event.Notify(nullptr);
    EXPECT_EQ(Log, (std::vector<std::string>{"c"}));
}

// Removal and addition from inside a handler: nobody is skipped or called twice, an added handler runs
// in the same pass.
TEST_F(EventFixture, ChangesDuringDispatchNeitherSkipNorRepeat)
{
    struct Case
    {
        const char *Name;
        // Which listener acts, and what it does: 'S' removes itself, 'N' removes the next one,
        // 'P' removes the previous one, 'A' adds a new listener "z".
        int Actor;
        char Action;
        std::vector<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {"self removal", 1, 'S', {"l0", "l1", "l2", "l3"}},
        {"next removed", 1, 'N', {"l0", "l1", "l3"}},
        {"previous removed", 2, 'P', {"l0", "l1", "l2", "l3"}},
        {"addition runs in same pass", 0, 'A', {"l0", "l1", "l2", "l3", "z"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TvqNotificationEvent event;
        std::vector<std::string> log;
        std::vector<std::unique_ptr<Listener>> ls;
        for (int i = 0; i < 4; ++i)
            ls.push_back(std::make_unique<Listener>(Listener{"l" + std::to_string(i), &log, {}}));
        Listener z{"z", &log, {}};
        for (auto &l : ls)
            event.Add(HandlerOf(*l));
        Listener &actor = *ls[static_cast<std::size_t>(c.Actor)];
        actor.Action = [&] {
            switch (c.Action) {
            case 'S':
                event.Remove(HandlerOf(actor));
                break;
            case 'N':
                event.Remove(HandlerOf(*ls[static_cast<std::size_t>(c.Actor + 1)]));
                break;
            case 'P':
                event.Remove(HandlerOf(*ls[static_cast<std::size_t>(c.Actor - 1)]));
                break;
            case 'A':
                event.Add(HandlerOf(z));
                break;
            }
            actor.Action = nullptr;
        };
        event.Notify(nullptr);
        EXPECT_EQ(log, c.Expected);
    }
}

TEST_F(EventFixture, AddCompactsNineHolesWhenIdleButGrowsDuringDispatch)
{
    // Fill the 16 slots, then open 9 holes below the last slot.
    for (int i = 0; i < 16; ++i)
        Subscribe("l" + std::to_string(i));
    for (int i = 0; i < 9; ++i)
        Event.Remove(HandlerOf(*Listeners[static_cast<std::size_t>(i)]));
    ASSERT_EQ(Event.Count(), 16);
    ASSERT_EQ(Event.HoleCount(), 9);

    // During a dispatch the array must grow: compaction would move slots under the running pass.
    Listener &adder = Make("adder");
    Listener &late = Make("late");
    bool added = false;
    Listeners[15]->Action = [&] {
        if (!added) {
            added = true;
            Event.Add(HandlerOf(late));
            EXPECT_EQ(Event.Capacity(), 32);
            EXPECT_EQ(Event.HoleCount(), 9);
        }
    };
    Event.Notify(nullptr);
    EXPECT_EQ(Log.back(), "late");
    // Ending the dispatch reclaims the holes.
    EXPECT_EQ(Event.HoleCount(), 0);
    EXPECT_EQ(Event.Count(), 8);

    // Idle: a full array with more than 8 holes is compacted instead of grown.
    TvqNotificationEvent idle;
    std::vector<Listener> ls(16, Listener{"x", &Log, {}});
    for (auto &l : ls)
        idle.Add(HandlerOf(l));
    for (int i = 0; i < 9; ++i)
        idle.Remove(HandlerOf(ls[static_cast<std::size_t>(i)]));
    idle.Add(HandlerOf(adder));
    EXPECT_EQ(idle.Capacity(), 16);
    EXPECT_EQ(idle.Count(), 8);
    EXPECT_EQ(idle.HoleCount(), 0);
}

// Removing the last slot takes the holes before it when no dispatch runs, so the next handler comes
// where they stood. During a dispatch only the slot goes: a handler added by the one running (which
// left too, with the one before it) comes after it and still runs in the pass.
TEST_F(EventFixture, RemovingTheLastSlotTakesTheHolesBeforeItWhenIdle)
{
    struct Case
    {
        const char *Name;
        bool InDispatch; // c does it while notified
        int Count;       // once b, c and then d left
        int HoleCount;
        int AddedAt; // the slot of the handler added next
        std::vector<std::string> Log;
    };
    const std::vector<Case> cases = {
        {"idle", false, 1, 0, 1, {}},
        {"while notified", true, 3, 2, 3, {"a", "b", "c", "e"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TvqNotificationEvent event;
        std::vector<std::string> log;
        Listener a{"a", &log, {}}, b{"b", &log, {}}, cc{"c", &log, {}}, d{"d", &log, {}}, e{"e", &log, {}};
        for (Listener *l : {&a, &b, &cc, &d})
            event.Add(HandlerOf(*l));
        int addedAt = -1;
        const auto leave = [&] {
            for (Listener *l : {&b, &cc, &d})
                event.Remove(HandlerOf(*l));
            EXPECT_EQ(event.Count(), c.Count);
            EXPECT_EQ(event.HoleCount(), c.HoleCount);
            addedAt = event.Add(HandlerOf(e));
        };
        if (c.InDispatch) {
            cc.Action = leave;
            event.Notify(nullptr);
        } else {
            leave();
        }
        EXPECT_EQ(addedAt, c.AddedAt);
        EXPECT_EQ(log, c.Log);
    }
}

// A nested dispatch of the same event must not end the outer pass's protection: compaction during
// the outer pass would shift slots and make it skip handlers.
TEST_F(EventFixture, NestedDispatchKeepsCompactionBlockedUntilOutermostEnds)
{
    for (int i = 0; i < 12; ++i)
        Subscribe("l" + std::to_string(i));
    bool nested = false;
    Listeners[10]->Action = [&] {
        if (nested)
            return;
        nested = true;
        for (int i = 0; i < 10; ++i)
            Event.Remove(HandlerOf(*Listeners[static_cast<std::size_t>(i)]));
        Event.Notify(nullptr); // inner pass ends with 10 holes
        EXPECT_FALSE(Event.CompactionAllowed());
        EXPECT_EQ(Event.HoleCount(), 10);
    };
    Event.Notify(nullptr);
    const std::vector<std::string> expected = {"l0", "l1", "l2", "l3",  "l4",  "l5",  "l6",
                                               "l7", "l8", "l9", "l10", "l10", "l11", "l11"};
    EXPECT_EQ(Log, expected);
    EXPECT_TRUE(Event.CompactionAllowed());
    EXPECT_EQ(Event.Count(), 2);
}

TEST_F(EventFixture, HandlerExceptionEndsPassAndReopensCompaction)
{
    Listener &a = Subscribe("a");
    Subscribe("b");
    a.Action = [] { throw std::runtime_error("boom"); };
    EXPECT_THROW(Event.Notify(nullptr), std::runtime_error);
    EXPECT_EQ(Log, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(Event.CompactionAllowed());
}

TEST(EventLifetime, HandlerThatDestroysTheEventStopsTheDispatch)
{
    std::vector<std::string> log;
    auto event = std::make_unique<TvqNotificationEvent>();
    Listener killer{"killer", &log, {}};
    Listener after{"after", &log, {}};
    killer.Action = [&] { event.reset(); };
    event->Add(HandlerOf(killer));
    event->Add(HandlerOf(after));
    event->Notify(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"killer"}));
}

TEST(EventProc, PlainFunctionsWithDataAreHandlersToo)
{
    int calls = 0;
    TvqNotificationEvent event;
    auto proc = [](void *data, TObject *) { ++*static_cast<int *>(data); };
    const TvqMethod handler = TvqNotificationEvent::Proc(proc, &calls);
    event.Add(handler);
    event.Notify(nullptr);
    EXPECT_EQ(event.Remove(handler), 0);
    event.Notify(nullptr);
    EXPECT_EQ(calls, 1);
}

} // namespace
