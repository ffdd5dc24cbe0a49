// Multicast events: TvqEvent (slot array safe to change during dispatch) and TvqNotificationEvent.
#pragma once

#include <cstdint>
#include <vector>

class TObject;

// A subscribed handler: a code pointer and the subscriber it is called with. Two handlers are the same
// subscription when both members are equal; a cleared slot has both null.
struct TvqMethod
{
    using TCode = void (*)();
    TCode Code = nullptr;
    void *Data = nullptr;

    bool IsAssigned() const { return Code != nullptr && Data != nullptr; }
    friend bool operator==(const TvqMethod &A, const TvqMethod &B)
    {
        return A.Code == B.Code && A.Data == B.Data;
    }
};

// The handler array of a multicast event. Handlers may be added and removed at any time, also from a
// handler that runs during a dispatch: removal clears the slot in place so a running pass keeps its
// position, and holes are compacted only when no dispatch (nested ones included) is running.
//
// Derived events add a typed dispatch; see TvqTypedEvent below.
class TvqEvent
{
public:
    TvqEvent() = default;
    TvqEvent(const TvqEvent &) = delete;
    TvqEvent &operator=(const TvqEvent &) = delete;
    virtual ~TvqEvent();

    // Appends a handler and returns its slot index; the same pair may be added several times.
    int Add(TvqMethod Handler);
    // Clears the slot holding Handler (found through IndexOf with Hint) and returns its index, or -1
    // when it is not subscribed. Pass -1 as Hint, or the index that Add returned.
    int Remove(TvqMethod Handler, int Hint = -1);
    // The slot holding Pair: the hinted slot when it holds it, else the first from slot 0; -1 when none.
    int IndexOf(TvqMethod Pair, int Hint = -1) const;

    int Count() const { return FCount; }
    int HoleCount() const { return FHoleCount; }
    int Capacity() const { return static_cast<int>(FHandlers.size()); }
    bool CompactionAllowed() const { return FDispatchDepth == 0; }
    // The handler in a slot (cleared slots give an unassigned pair).
    TvqMethod Handler(int Index) const { return FHandlers[static_cast<std::size_t>(Index)]; }

protected:
    // Brackets a dispatch; nested brackets keep compaction blocked until the outermost one ends.
    void BeginDispatch();
    void EndDispatch();
    void Compact();
    void Grow();

    // Calls Call(slot) for every live slot, re-reading Count before each call, inside a dispatch
    // bracket. Stops quietly when a handler destroys the event itself.
    template <class F> void Dispatch(F &&Call);

private:
    struct TDispatchGuard;

    int FHoleCount = 0;
    int FCount = 0;
    int FDispatchDepth = 0;
    std::vector<TvqMethod> FHandlers;
    // Set by the destructor so that a dispatch whose handler destroyed the event stops at once.
    bool *FDestroyedFlag = nullptr;
};

struct TvqEvent::TDispatchGuard
{
    TvqEvent *Event;
    bool Destroyed = false;
    bool *OuterFlag;
    explicit TDispatchGuard(TvqEvent *E) : Event(E), OuterFlag(E->FDestroyedFlag)
    {
        Event->FDestroyedFlag = &Destroyed;
        Event->BeginDispatch();
    }
    ~TDispatchGuard()
    {
        if (Destroyed) {
            if (OuterFlag)
                *OuterFlag = true;
            return;
        }
        Event->FDestroyedFlag = OuterFlag;
        Event->EndDispatch();
    }
};

template <class F> void TvqEvent::Dispatch(F &&Call)
{
    TDispatchGuard guard(this);
    for (int i = 0; i < FCount; ++i) {
        const TvqMethod slot = FHandlers[static_cast<std::size_t>(i)];
        if (slot.Code == nullptr)
            continue;
        Call(slot);
        if (guard.Destroyed)
            return;
    }
}

// An event whose handlers take (Data, Args...). Handlers are plain functions taking the subscriber
// first, or member functions bound with Method<&T::Handler>(Object).
template <class... Args> class TvqTypedEvent : public TvqEvent
{
public:
    using TProc = void (*)(void *Data, Args...);

    // A handler pair for a member function; every (class, member) gets one thunk, so the pair
    // identifies the subscription for Remove.
    template <auto Member, class T> static TvqMethod Method(T *Object)
    {
        TProc thunk = &Thunk<T, Member>::Call;
        return TvqMethod{reinterpret_cast<TvqMethod::TCode>(thunk), static_cast<void *>(Object)};
    }
    static TvqMethod Proc(TProc Code, void *Data)
    {
        return TvqMethod{reinterpret_cast<TvqMethod::TCode>(Code), Data};
    }

    template <auto Member, class T> int AddMethod(T *Object) { return Add(Method<Member>(Object)); }
    template <auto Member, class T> int RemoveMethod(T *Object, int Hint = -1)
    {
        return Remove(Method<Member>(Object), Hint);
    }
    using TvqEvent::Add;
    using TvqEvent::Remove;

protected:
    void Fire(Args... A)
    {
        Dispatch([&](const TvqMethod &slot) { reinterpret_cast<TProc>(slot.Code)(slot.Data, A...); });
    }

private:
    template <class T, auto Member> struct Thunk
    {
        static void Call(void *Data, Args... A) { (static_cast<T *>(Data)->*Member)(A...); }
    };
};

// The notify event: handlers receive the sender.
class TvqNotificationEvent : public TvqTypedEvent<TObject *>
{
public:
    // Calls every live handler with Sender, in slot order; a handler's exception ends the pass and
    // propagates after the dispatch has been closed.
    void Notify(TObject *Sender) { Fire(Sender); }
};
