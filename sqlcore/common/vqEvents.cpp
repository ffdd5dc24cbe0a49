#include "sqlcore/common/vqEvents.h"

#include "sqlcore/common/vqLookupSteps.h"

namespace {
// Holes are reclaimed only once this many have accumulated, so a subscriber that detaches while
// notified costs no reallocation.
constexpr int MaxHoles = 8;
constexpr int InitialCapacity = 16;
} // namespace

TvqEvent::~TvqEvent()
{
    if (FDestroyedFlag)
        *FDestroyedFlag = true;
}

int TvqEvent::Add(TvqMethod Handler)
{
    if (FCount == Capacity()) {
        if (CompactionAllowed() && FHoleCount > MaxHoles)
            Compact();
        if (FCount == Capacity())
            Grow();
    }
    FHandlers[static_cast<std::size_t>(FCount)] = Handler;
    return FCount++;
}

int TvqEvent::Remove(TvqMethod Handler, int Hint)
{
    const int index = IndexOf(Handler, Hint);
    if (index < 0)
        return -1;
    FHandlers[static_cast<std::size_t>(index)] = TvqMethod{};
    if (index != FCount - 1) {
        ++FHoleCount;
        return index;
    }
    --FCount;
    // The holes left at the end go with the last slot: handlers added next take their places and keep
    // the places Add returned, instead of coming after the holes until a compaction moves them all down.
    // Not during a dispatch, where a handler added must come after the slot the pass has reached.
    if (CompactionAllowed())
        while (FCount > 0 && FHandlers[static_cast<std::size_t>(FCount - 1)].Code == nullptr) {
            --FCount;
            --FHoleCount;
        }
    return index;
}

int TvqEvent::IndexOf(TvqMethod Pair, int Hint) const
{
    if (FCount == 0)
        return -1;
    if (Hint < 0 || Hint > FCount - 1)
        Hint = FCount - 1;
    ++vqLookupSteps::GCount;
    if (FHandlers[static_cast<std::size_t>(Hint)] == Pair)
        return Hint;
    for (int i = 0; i < FCount; ++i) {
        ++vqLookupSteps::GCount;
        if (FHandlers[static_cast<std::size_t>(i)] == Pair)
            return i;
    }
    return -1;
}

void TvqEvent::BeginDispatch()
{
    ++FDispatchDepth;
}

void TvqEvent::EndDispatch()
{
    if (FDispatchDepth > 0)
        --FDispatchDepth;
    if (CompactionAllowed() && FHoleCount > MaxHoles)
        Compact();
}

void TvqEvent::Compact()
{
    int target = 0;
    for (int i = 0; i < FCount; ++i) {
        const TvqMethod slot = FHandlers[static_cast<std::size_t>(i)];
        if (slot.Code == nullptr)
            continue;
        if (target != i) {
            FHandlers[static_cast<std::size_t>(target)] = slot;
            FHandlers[static_cast<std::size_t>(i)] = TvqMethod{};
        }
        ++target;
    }
    FCount = target;
    FHoleCount = 0;
}

void TvqEvent::Grow()
{
    FHandlers.resize(FHandlers.empty() ? InitialCapacity : FHandlers.size() * 2);
}
