#include "sqlcore/common/vqUpdatablePersistent.h"

#include "sqlcore/common/vqEvents.h"

TvqUpdatablePersistent::TvqUpdatablePersistent()
    : FChangeEvent(std::make_unique<TvqNotificationEvent>()),
      FFreeNotification(std::make_unique<TvqNotificationEvent>())
{
}

TvqUpdatablePersistent::TvqUpdatablePersistent(TvqUpdatablePersistent *Parent) : TvqUpdatablePersistent()
{
    SetParent(Parent);
}

TvqUpdatablePersistent::~TvqUpdatablePersistent()
{
    if (!FDestructionNotified) {
        try {
            GetFreeNotification()->Notify(this);
        } catch (...) {
            // A destructor cannot pass an exception on; subscribers have been told as far as possible.
        }
    }
}

void TvqUpdatablePersistent::BeforeDestruction()
{
    TPersistent::BeforeDestruction();
    FDestructionNotified = true;
    GetFreeNotification()->Notify(this);
}

TvqUpdatablePersistent *TvqUpdatablePersistent::BeginUpdate()
{
    ++FUpdateCount;
    return this;
}

void TvqUpdatablePersistent::EndUpdate()
{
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
    FChangeEvent->Notify(this);
    if (FOnChange)
        FOnChange(this);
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
