// TastLateOwned: an owning pointer to an object whose class the holder's header only declares.
#pragma once

#include <memory>

// Held by nodes for their copies of metadata: freeing the holder tests the pointer inline, and only a
// set one calls out to astDeleteLate(T *), an overload declared beside the holder and defined where T is
// complete. The node's constructor and destructor then stay inline, as the rest of the node chain.
struct TastLateDelete
{
    template <class T> void operator()(T *Object) const noexcept { astDeleteLate(Object); }
};
template <class T> using TastLateOwned = std::unique_ptr<T, TastLateDelete>;
