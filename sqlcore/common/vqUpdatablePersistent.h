// TvqUpdatablePersistent: a persistent object that reports changes once per update bracket, to its parent
// too.
#pragma once

#include "sqlcore/common/vqObject.h"

#include <functional>
#include <memory>

class TvqNotificationEvent;

// A handler taking the sender, for the single-subscriber OnChange property.
using TNotifyEvent = std::function<void(TObject *Sender)>;

// The base of option objects, text builders, formats, the parse context and the metadata model.
//
// Setter convention for descendants: compare, store a differing value and call Changed(); an equal
// value does nothing. A sub-object property's setter calls the sub-object's Assign instead of
// replacing it. Assign overrides copy every option inside BeginUpdate/EndUpdate through the setters.
//
// Changes made inside BeginUpdate/EndUpdate are delivered once, at the outermost EndUpdate. A change
// is delivered to the parent given at construction (as a change of the parent), then to the change
// event's subscribers, then to OnChange.
class TvqUpdatablePersistent : public TPersistent
{
public:
    TvqUpdatablePersistent();
    // Create, then SetParent (Parent). The parent is not owned.
    explicit TvqUpdatablePersistent(TvqUpdatablePersistent *Parent);
    ~TvqUpdatablePersistent() override;

    // Fires the free-notification event so that subscribers detach while the object is whole.
    // It fires again from the destructor when it has not run (exceptions are then swallowed, as a
    // destructor cannot pass them on).
    void BeforeDestruction() override;

    TvqUpdatablePersistent *BeginUpdate();
    // Delivers a pending change when the outermost bracket closes; the count is lowered and the
    // pending flag cleared even when a handler raises.
    void EndUpdate();
    // Reports a change: at once outside a bracket, else at the outermost EndUpdate.
    void Changed();
    bool IsUpdating() const { return FUpdateCount > 0; }
    int UpdateCount() const { return FUpdateCount; }

    // Fires the free-notification event; a holder calls it before it frees the object.
    void NotifyFree();
    bool IsFreeing() const { return FFreeing; }

    TvqUpdatablePersistent *Parent() const { return FParent; }
    // Stores the parent without reporting a change.
    void SetParent(TvqUpdatablePersistent *Parent) { FParent = Parent; }

    // Subscribers add handlers here to learn of every delivered change (sender: this object). Created
    // when first asked for: most objects (syntax-tree nodes) never get a subscriber.
    TvqNotificationEvent *ChangeEvent() const;
    // Subscribers add handlers here to learn that the object goes away (created when missing).
    TvqNotificationEvent *GetFreeNotification();

    const TNotifyEvent &OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }

protected:
    // Delivers one change: the parent's Changed, the change event, then OnChange, in this order.
    virtual void DoChanged();

private:
    TvqUpdatablePersistent *FParent = nullptr;
    int FUpdateCount = 0;
    bool FChangePending = false;
    TNotifyEvent FOnChange;
    mutable std::unique_ptr<TvqNotificationEvent> FChangeEvent;
    bool FFreeing = false;
    bool FDestructionNotified = false;
    std::unique_ptr<TvqNotificationEvent> FFreeNotification;
};
