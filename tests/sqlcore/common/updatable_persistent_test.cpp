/*
 * Pins down how an option object reports changes: a setter calls Changed, which delivers at once
 * through DoChanged, or, inside a BeginUpdate and EndUpdate bracket, waits for the outermost end.
 * Delivery goes to the parent, then to the event subscribers, then to the OnChange handler. A
 * small options class counts the deliveries so that the tests can tell a postponed, merged or
 * suppressed change from a reported one. The last test covers the separate notification sent when
 * an object is freed.
 */
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqUpdatablePersistent.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A small option object following the setter convention.
class TTestOptions : public TvqUpdatablePersistent
{
public:
    using TvqUpdatablePersistent::TvqUpdatablePersistent;
    // Counts deliveries, not setter calls; three changes inside one bracket add 1.
    int DoChangedCalls = 0;

    int Width() const { return FWidth; }
    void SetWidth(int Value)
    {
        if (Value == FWidth)
            return;
        // The value is stored before Changed runs, because handlers may read Width during the
        // delivery.
        FWidth = Value;
        Changed();
    }

    void Assign(const TPersistent *Source) override
    {
        // The cast gives null for a null source as well as for another type, so both go to the
        // base class, which raises EConvertError.
        if (auto *other = dynamic_cast<const TTestOptions *>(Source)) {
            // The bracket makes the whole assignment one change however many setters it calls, and
            // it nests inside a bracket the caller already holds.
            BeginUpdate();
            SetWidth(other->FWidth);
            EndUpdate();
            return;
        }
        TvqUpdatablePersistent::Assign(Source);
    }

protected:
    void DoChanged() override
    {
        // Counted before the base call, so a delivery in which a handler throws is included.
        ++DoChangedCalls;
        TvqUpdatablePersistent::DoChanged();
    }

private:
    int FWidth = 0;
};

TEST(UpdatablePersistent, UpdateBracketDeliversOnceAtTheOutermostEnd)
{
    struct Case
    {
        const char *Name;
        int Depth;   // nested brackets
        int Changes; // changes inside the innermost one
        int Expected;
    };
    const Case cases[] = {
        {"three changes, one bracket", 1, 3, 1},
        {"nested brackets", 3, 2, 1},
        {"bracket without change", 2, 0, 0},
        {"no bracket", 0, 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTestOptions options;
        for (int i = 0; i < c.Depth; ++i)
            options.BeginUpdate();
        for (int i = 0; i < c.Changes; ++i) {
            // Starting at 1 makes each value differ from the one before, the initial 0 included;
            // an equal value would return early in the setter and count as no change.
            options.SetWidth(i + 1);
            if (c.Depth > 0) {
                EXPECT_EQ(options.DoChangedCalls, 0);
            }
        }
        for (int i = 0; i < c.Depth; ++i)
            options.EndUpdate();
        EXPECT_EQ(options.DoChangedCalls, c.Expected);
        EXPECT_FALSE(options.IsUpdating());
    }
}

TEST(UpdatablePersistent, SameValueReportsNothing)
{
    TTestOptions options;
    options.SetWidth(5);
    options.SetWidth(5);
    EXPECT_EQ(options.DoChangedCalls, 1);
}

TEST(UpdatablePersistent, OrderIsParentThenEventThenOnChange)
{
    TTestOptions parent;
    TTestOptions child(&parent);
    std::vector<std::string> order;
    parent.SetOnChange([&](TObject *) { order.push_back("parent"); });
    struct Sub
    {
        std::vector<std::string> *Order;
        void OnEvent(TObject *) { Order->push_back("event"); }
    } sub{&order};
    // The subscription keeps the address of sub, which therefore has to live as long as child can
    // still report changes.
    child.ChangeEvent()->AddMethod<&Sub::OnEvent>(&sub);
    TObject *sender = nullptr;
    child.SetOnChange([&](TObject *s) {
        order.push_back("onchange");
        sender = s;
    });
    child.SetWidth(1);
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "event", "onchange"}));
    EXPECT_EQ(sender, &child);
}

TEST(UpdatablePersistent, ParentInItsOwnBracketDefersTheChildsChange)
{
    TTestOptions parent;
    TTestOptions child(&parent);
    // The bracket belongs to the parent alone. The child still delivers both of its changes, and
    // the parent merges them into one when its bracket closes.
    parent.BeginUpdate();
    child.SetWidth(1);
    child.SetWidth(2);
    EXPECT_EQ(child.DoChangedCalls, 2);
    EXPECT_EQ(parent.DoChangedCalls, 0);
    parent.EndUpdate();
    EXPECT_EQ(parent.DoChangedCalls, 1);
}

TEST(UpdatablePersistent, ChangeFromAHandlerIsNotReportedAgain)
{
    TTestOptions options;
    int calls = 0;
    options.SetOnChange([&](TObject *) {
        ++calls;
        // Each call sets a new value, so reporting it again would never end. The change is kept,
        // taking Width from 1 to 2, but the handler is not called a second time.
        options.SetWidth(options.Width() + 1);
    });
    options.SetWidth(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(options.Width(), 2);
    EXPECT_EQ(options.UpdateCount(), 0);
}

TEST(UpdatablePersistent, HandlerExceptionLeavesTheBracketClosed)
{
    TTestOptions options;
    bool raise = true;
    options.SetOnChange([&](TObject *) {
        if (raise)
            throw std::runtime_error("refused");
    });
    options.BeginUpdate();
    options.SetWidth(1);
    // The exception reaches the caller, yet the count must be back at 0, or the object would hold
    // back all later changes.
    EXPECT_THROW(options.EndUpdate(), std::runtime_error);
    EXPECT_EQ(options.UpdateCount(), 0);
    raise = false;
    // An empty bracket would deliver again if the failed attempt had left its change pending.
    options.BeginUpdate();
    options.EndUpdate();
    EXPECT_EQ(options.DoChangedCalls, 1) << "the pending flag was cleared by the failed delivery";
    // The same must hold for a change outside a bracket. The extra parentheses keep the comma from
    // splitting the macro arguments.
    EXPECT_THROW((raise = true, options.SetWidth(2)), std::runtime_error);
    EXPECT_FALSE(options.IsUpdating());
}

TEST(UpdatablePersistent, AssignCopiesThroughSettersInOneChange)
{
    TTestOptions a, b;
    a.SetWidth(7);
    b.Assign(&a);
    EXPECT_EQ(b.Width(), 7);
    EXPECT_EQ(b.DoChangedCalls, 1);
    TvqUpdatablePersistent plain;
    // The source is a valid object of the base type but not a TTestOptions, so there is no width
    // to copy.
    EXPECT_THROW(b.Assign(&plain), EConvertError);
    EXPECT_THROW(b.Assign(nullptr), EConvertError);
}

TEST(UpdatablePersistent, FreeNotificationFiresOnNotifyFreeAndOnDestruction)
{
    int fired = 0;
    TObject *sender = nullptr;
    // Allocated with new because TObjectDeleter destroys it further down.
    auto *options = new TTestOptions;
    // A lambda without captures converts to a plain function pointer, so the counter has to come
    // in through the data argument.
    auto proc = [](void *data, TObject *) { ++*static_cast<int *>(data); };
    options->GetFreeNotification()->Add(TvqNotificationEvent::Proc(proc, &fired));
    struct Probe
    {
        TObject **Sender;
        void OnFree(TObject *s) { *Sender = s; }
    } probe{&sender};
    options->GetFreeNotification()->AddMethod<&Probe::OnFree>(&probe);
    // Notifies while the object is still alive, and does not use up the notification: the deletion
    // below fires it once more, which makes 2.
    options->NotifyFree();
    EXPECT_TRUE(options->IsFreeing());
    EXPECT_EQ(fired, 1);
    TObjectDeleter()(options);
    EXPECT_EQ(fired, 2) << "once in BeforeDestruction, not again in the destructor";
    EXPECT_EQ(sender, static_cast<TObject *>(options));

    fired = 0;
    {
        TTestOptions local;
        local.GetFreeNotification()->Add(TvqNotificationEvent::Proc(proc, &fired));
    }
    EXPECT_EQ(fired, 1) << "plain destruction notifies too";
}

} // namespace
