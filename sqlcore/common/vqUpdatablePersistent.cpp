/*
 * Collects changes in a counted bracket and delivers them once, and tells subscribers when the
 * object goes away. Changed outside a bracket opens one of its own, so each delivery runs through
 * EndUpdate to DoChanged and on to the parent.
 */
#include "sqlcore/common/vqUpdatablePersistent.h"

#include "sqlcore/common/vqEvents.h"

// Both events are created when a subscriber first asks for them; until then there is no one to tell.
TvqUpdatablePersistent::TvqUpdatablePersistent() = default;

TvqUpdatablePersistent::TvqUpdatablePersistent(TvqUpdatablePersistent *Parent) : TvqUpdatablePersistent()
{
    SetParent(Parent);
}

TvqUpdatablePersistent::~TvqUpdatablePersistent()
{
    // By now the descendant's part is already destroyed, so handlers may use the sender only as
    // this base class.
    if (!FDestructionNotified) {
        try {
            if (FFreeNotification)
                FFreeNotification->Notify(this);
        } catch (...) {
            // A destructor cannot pass an exception on; subscribers have been told as far as possible.
        }
    }
}

void TvqUpdatablePersistent::BeforeDestruction()
{
    TPersistent::BeforeDestruction();
    // Set before notifying, so the destructor does not notify again even if a handler raises.
    FDestructionNotified = true;
    if (FFreeNotification)
        FFreeNotification->Notify(this);
}

TvqUpdatablePersistent *TvqUpdatablePersistent::BeginUpdate()
{
    ++FUpdateCount;
    return this;
}

void TvqUpdatablePersistent::EndUpdate()
{
    // The count stays at 1 during delivery: a Changed from a handler only sets the flag, which is
    // then cleared, so delivery does not recurse.
    if (FUpdateCount == 1 && FChangePending) {
        try {
            DoChanged();
        } catch (...) {
            FChangePending = false;
            --FUpdateCount;
            throw;
        }
        FChangePending = false;
    }
    --FUpdateCount;
}

void TvqUpdatablePersistent::Changed()
{
    if (IsUpdating()) {
        FChangePending = true;
        return;
    }
    BeginUpdate();
    FChangePending = true;
    EndUpdate();
}

void TvqUpdatablePersistent::DoChanged()
{
    if (FParent)
        FParent->Changed();
    if (FChangeEvent)
        FChangeEvent->Notify(this);
    if (FOnChange)
        FOnChange(this);
}

TvqNotificationEvent *TvqUpdatablePersistent::ChangeEvent() const
{
    if (!FChangeEvent)
        FChangeEvent = std::make_unique<TvqNotificationEvent>();
    return FChangeEvent.get();
}

TvqNotificationEvent *TvqUpdatablePersistent::GetFreeNotification()
{
    if (!FFreeNotification)
        FFreeNotification = std::make_unique<TvqNotificationEvent>();
    return FFreeNotification.get();
}

void TvqUpdatablePersistent::NotifyFree()
{
    FFreeing = true;
    if (FFreeNotification)
        FFreeNotification->Notify(this);
}
