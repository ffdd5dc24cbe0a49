// Subscribing to and leaving a notification event with one call, for components that follow another
// object's events and switch them on and off together.
#pragma once

#include "sqlcore/common/vqEvents.h"

template <auto Method, class T> void vqHookEvent(TvqNotificationEvent *Event, T *Object, bool On)
{
    if (On)
        Event->AddMethod<Method>(Object);
    else
        Event->RemoveMethod<Method>(Object);
}
