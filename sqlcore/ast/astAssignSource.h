#pragma once

#include "sqlcore/common/vqObject.h"

#include <typeinfo>

// Source as a T for Self's Assign, or null when it is none. A copy's source is nearly always of the
// copy's own class, which one comparison of type records tells; dynamic_cast compares type names at
// every step of the hierarchy, and every node of a copy asks at each of its classes.
template <class T> const T *astAssignSource(const T &Self, const TPersistent *Source)
{
    if (Source && typeid(*Source) == typeid(Self))
        return static_cast<const T *>(Source);
    return dynamic_cast<const T *>(Source);
}
