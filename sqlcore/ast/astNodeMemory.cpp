#include "sqlcore/ast/astNodeMemory.h"
#include "sqlcore/common/vqSanitizers.h"

#include <cstdint>
#include <new>

namespace {

#if LUMORA_ADDRESS_SANITIZER
// Under the address sanitizer every node gets its own heap block, so that a use after free is caught.
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif

// Sizes are rounded up to granules; blocks up to kClasses - 1 granules are kept.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 33;
// Kept blocks per size, so that a huge tree freed once does not keep its memory.
constexpr uint32_t kMaxKept = 2048;

struct TFreeBlock
{
    TFreeBlock *Next;
};

// Trivial, so the thread's lists are reached without a guard; the releaser below empties them when the
// thread ends, and from then on blocks go straight back to the heap.
struct TBlockLists
{
    TFreeBlock *Heads[kClasses];
    uint32_t Counts[kClasses];
    bool Armed;
    bool Closed;
};

thread_local TBlockLists GLists{};

struct TBlockListsReleaser
{
    ~TBlockListsReleaser()
    {
        GLists.Closed = true;
        for (std::size_t C = 0; C < kClasses; ++C) {
            while (TFreeBlock *Block = GLists.Heads[C]) {
                GLists.Heads[C] = Block->Next;
                ::operator delete(Block);
            }
            GLists.Counts[C] = 0;
        }
    }
};

// The first kept block of a thread arms the releaser of its lists.
void ArmReleaser()
{
    thread_local TBlockListsReleaser Releaser;
    (void)Releaser;
    GLists.Armed = true;
}

inline std::size_t SizeClass(std::size_t Size)
{
    return (Size + kGranule - 1) / kGranule;
}

} // namespace

void *astAllocateNodeBlock(std::size_t Size)
{
    const std::size_t C = SizeClass(Size);
    if (!kKeepBlocks || C >= kClasses)
        return ::operator new(Size);
    TBlockLists &Lists = GLists;
    if (TFreeBlock *Block = Lists.Heads[C]) {
        Lists.Heads[C] = Block->Next;
        --Lists.Counts[C];
        return Block;
    }
    // Rounded up, so that the block can serve any size of its class later.
    return ::operator new(C *kGranule);
}

void astFreeNodeBlock(void *Block, std::size_t Size) noexcept
{
    if (!Block)
        return;
    const std::size_t C = SizeClass(Size);
    if (!kKeepBlocks || C >= kClasses) {
        ::operator delete(Block);
        return;
    }
    TBlockLists &Lists = GLists;
    if (Lists.Closed || Lists.Counts[C] >= kMaxKept) {
        ::operator delete(Block);
        return;
    }
    if (!Lists.Armed)
        ArmReleaser();
    auto *Free = static_cast<TFreeBlock *>(Block);
    Free->Next = Lists.Heads[C];
    Lists.Heads[C] = Free;
    ++Lists.Counts[C];
}
