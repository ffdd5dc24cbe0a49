// Searches of the lists that grow with a statement (the query model's items, links, children and
// change-chain dependants, the name binder's children of a FROM group), with the entries they look at
// counted per thread: a growth test reads the count at n and 4n tables, where one search of a whole list
// per table would grow it sixteen times.
#pragma once

#include <cstdint>

namespace vqLookupSteps {

inline thread_local std::uint64_t GCount = 0;

inline std::uint64_t Count()
{
    return GCount;
}

// Where Item first stands in List; -1 when absent.
template <class TList, class TItem> long long IndexOf(const TList &List, const TItem &Item)
{
    for (long long I = 0, N = static_cast<long long>(List.size()); I < N; ++I) {
        ++GCount;
        if (List[I] == Item)
            return I;
    }
    return -1;
}

// Where Item stands in List, searched from the end: a list filled or emptied in order finds it there at
// once. -1 when absent.
template <class TList, class TItem> long long LastIndexOf(const TList &List, const TItem &Item)
{
    for (long long I = static_cast<long long>(List.size()) - 1; I >= 0; --I) {
        ++GCount;
        if (List[I] == Item)
            return I;
    }
    return -1;
}

// Takes the last Item out of List; whether there was one.
template <class TList, class TItem> bool RemoveLast(TList &List, const TItem &Item)
{
    const long long I = LastIndexOf(List, Item);
    if (I < 0)
        return false;
    List.erase(List.begin() + I);
    return true;
}

} // namespace vqLookupSteps
