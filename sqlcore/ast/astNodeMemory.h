// Node memory: the blocks syntax-tree nodes live in. A parse makes and frees nodes by the hundred, and
// the general heap keeps only a few freed blocks of a size at hand; here each thread keeps the blocks
// it frees, by size, and hands them out again to the next nodes of that size. New blocks are carved
// from slabs of one size, without the heap's bookkeeping on each block.
#pragma once

#include "sqlcore/common/vqSanitizers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// The thread's lists of kept blocks, which the inline paths below reach without a call: a node's block is
// taken and given back once per node, and a call that saves the registers of the slow paths cost as much
// as the rest of the node's allocation.
namespace astNodeBlocks {
#if LUMORA_ADDRESS_SANITIZER
// Under the address sanitizer every node gets its own heap block, so that a use after free is caught.
inline constexpr bool kKeepBlocks = false;
#else
inline constexpr bool kKeepBlocks = true;
#endif
// Sizes are rounded up to granules; blocks up to kClasses - 1 granules come from slabs. A size that is
// an odd number of granules belongs to a type aligned to 8 at most (a size is a multiple of its type's
// alignment), so 8-byte granules waste nothing on alignment.
inline constexpr std::size_t kGranule = 8;
inline constexpr std::size_t kClasses = 65;
// Kept blocks per size, so that a huge tree freed once does not keep its memory.
inline constexpr uint32_t kMaxKept = 2048;

struct TFreeBlock
{
    TFreeBlock *Next;
};
struct TSlab;

// Trivial, so the thread's lists are reached without a guard; a releaser empties them when the thread
// ends, and from then on blocks go straight back to their slabs.
struct TBlockLists
{
    TFreeBlock *Heads[kClasses];
    // How many more blocks of each size the list may keep: none until the releaser is armed and none
    // once the thread ends, so that giving a block back tests one word.
    uint32_t Room[kClasses];
    // The slab each size is carved from, and the part of it not carved yet.
    TSlab *Slabs[kClasses];
    char *Next[kClasses];
    char *End[kClasses];
    // Set by the thread's first slab or kept block (the releaser is armed), and once the thread ends.
    bool Armed;
    bool Closed;
};
extern thread_local constinit TBlockLists GLists;

// Class 0 would be empty blocks: a size of 0 takes a block of 16, aligned as for any multiple of 16.
constexpr std::size_t SizeClass(std::size_t Size)
{
    return Size == 0 ? 16 / kGranule : (Size + kGranule - 1) / kGranule;
}

// What the inline paths leave: carving, the heap, the releaser, a full list.
void *AllocateSlow(std::size_t Size);
void FreeSlow(void *Block, std::size_t Size) noexcept;
} // namespace astNodeBlocks

// A block of at least Size bytes, aligned as operator new aligns when Size is a multiple of 16, and to 8
// otherwise (enough for any type of that size). Raises std::bad_alloc.
inline void *astAllocateNodeBlock(std::size_t Size)
{
    using namespace astNodeBlocks;
    const std::size_t C = SizeClass(Size);
    if (kKeepBlocks && C < kClasses) {
        TBlockLists &Lists = GLists;
        if (TFreeBlock *Block = Lists.Heads[C]) {
            Lists.Heads[C] = Block->Next;
            ++Lists.Room[C];
            return Block;
        }
    }
    return AllocateSlow(Size);
}
// Takes back a block of astAllocateNodeBlock (Size as asked for); null is ignored. Any thread may free a
// block another thread made.
inline void astFreeNodeBlock(void *Block, std::size_t Size) noexcept
{
    using namespace astNodeBlocks;
    const std::size_t C = SizeClass(Size);
    if (kKeepBlocks && C < kClasses && Block) {
        TBlockLists &Lists = GLists;
        if (Lists.Room[C] != 0) {
            auto *Free = static_cast<TFreeBlock *>(Block);
            Free->Next = Lists.Heads[C];
            Lists.Heads[C] = Free;
            --Lists.Room[C];
            return;
        }
    }
    FreeSlow(Block, Size);
}
// The bytes of the slabs blocks are carved from, in every thread, with the empty slabs threads keep for
// their next ones (blocks kept for reuse count as in use).
std::size_t astNodeSlabBytes();

// A piece of work that frees and makes nodes by the thousand: a builder taking in a statement, writing it
// out or letting it go. A thread keeps a few of the slabs it empties for its next nodes and gives the
// others back to the system one call each; while a round is open on the thread, it keeps every one, so
// that what the work frees serves what it makes next instead of being mapped anew. When the outermost
// round ends, if it kept more than those few, the blocks on the thread's lists go back to their slabs
// too, and the thread gives back at once, slabs that lie side by side in one call, all but the few, or,
// while it runs an event loop, all but 64 MB, which serve its next rounds until it goes a second without
// one and then go back but the few. Rounds nest, and end on the thread that began them.
class TastNodeMemoryRound
{
public:
    TastNodeMemoryRound() noexcept;
    ~TastNodeMemoryRound();
    TastNodeMemoryRound(const TastNodeMemoryRound &) = delete;
    TastNodeMemoryRound &operator=(const TastNodeMemoryRound &) = delete;
};

// Tables that grow with a statement's length and go once it is parsed (a parser's indexes of its
// tokens): from some size on they are mapped from the system on their own, so that freeing one lowers the
// resident size at once. Held in the heap, a freed table stays resident as a hole that only the heap's
// own later blocks can fill, and its release makes the heap take later large blocks into its arena too.
void *astAllocateTable(std::size_t Size);
// Takes back a table of astAllocateTable (Size as asked for); null is ignored.
void astFreeTable(void *Table, std::size_t Size) noexcept;

template <class T> struct TastTableAllocator
{
    using value_type = T;
    TastTableAllocator() noexcept = default;
    template <class U> TastTableAllocator(const TastTableAllocator<U> &) noexcept {}
    T *allocate(std::size_t N) { return static_cast<T *>(astAllocateTable(N * sizeof(T))); }
    void deallocate(T *P, std::size_t N) noexcept { astFreeTable(P, N * sizeof(T)); }
    friend bool operator==(const TastTableAllocator &, const TastTableAllocator &) { return true; }
};

// A std::vector whose storage is such a table.
template <class T> using TastTable = std::vector<T, TastTableAllocator<T>>;

// Lists of child nodes keep their storage in node blocks too: most hold a few items and live as long
// as their node.
template <class T> struct TastNodeBlockAllocator
{
    using value_type = T;
    TastNodeBlockAllocator() noexcept = default;
    template <class U> TastNodeBlockAllocator(const TastNodeBlockAllocator<U> &) noexcept {}
    T *allocate(std::size_t N) { return static_cast<T *>(astAllocateNodeBlock(N * sizeof(T))); }
    void deallocate(T *P, std::size_t N) noexcept { astFreeNodeBlock(P, N * sizeof(T)); }
    friend bool operator==(const TastNodeBlockAllocator &, const TastNodeBlockAllocator &) { return true; }
};

// An owned list of child nodes of class T, used as a std::vector of std::unique_ptr<T>. Most lists of
// a parsed tree hold one item (a name of one part, a constant of one token): the list keeps it in its
// own word, and only a second item moves the items to a node block. Two words in all, where a vector
// takes three and a block of its own.
template <class T> class TastOwnedNodes
{
public:
    using value_type = std::unique_ptr<T>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type &;
    using const_reference = const value_type &;
    using pointer = value_type *;
    using const_pointer = const value_type *;
    using iterator = value_type *;
    using const_iterator = const value_type *;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    TastOwnedNodes() noexcept : FHeap(nullptr) {}
    TastOwnedNodes(TastOwnedNodes &&Other) noexcept : FHeap(nullptr) { TakeFrom(Other); }
    TastOwnedNodes &operator=(TastOwnedNodes &&Other) noexcept
    {
        if (this != &Other) {
            Release();
            TakeFrom(Other);
        }
        return *this;
    }
    TastOwnedNodes(const TastOwnedNodes &) = delete;
    TastOwnedNodes &operator=(const TastOwnedNodes &) = delete;
    ~TastOwnedNodes() { Release(); }

    value_type *data() noexcept
    {
        return FCapacity == 1 ? std::launder(reinterpret_cast<value_type *>(FOne)) : FHeap;
    }
    const value_type *data() const noexcept { return const_cast<TastOwnedNodes *>(this)->data(); }
    size_type size() const noexcept { return FSize; }
    size_type capacity() const noexcept { return FCapacity; }
    bool empty() const noexcept { return FSize == 0; }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + FSize; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + FSize; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    reference operator[](size_type I) noexcept { return data()[I]; }
    const_reference operator[](size_type I) const noexcept { return data()[I]; }
    reference front() noexcept { return data()[0]; }
    const_reference front() const noexcept { return data()[0]; }
    reference back() noexcept { return data()[FSize - 1]; }
    const_reference back() const noexcept { return data()[FSize - 1]; }

    void reserve(size_type N)
    {
        if (N > FCapacity)
            Regrow(N);
    }
    void push_back(value_type &&Item) { emplace_back(std::move(Item)); }
    // push_back for the lists a parse fills: an append with room is a few instructions here, and a full
    // list moves to a bigger block in one out-of-line call, so that the caller saves no registers for it.
    void Append(value_type &&Item)
    {
        if (FSize < FCapacity) [[likely]] {
            ::new (static_cast<void *>(data() + FSize)) value_type(std::move(Item));
            ++FSize;
            return;
        }
        AppendGrowing(std::move(Item));
    }
    template <class... A> reference emplace_back(A &&...Args)
    {
        if (FSize == FCapacity)
            Regrow(FCapacity < 2 ? 2 : 2 * static_cast<size_type>(FCapacity));
        value_type *Slot = ::new (static_cast<void *>(data() + FSize)) value_type(std::forward<A>(Args)...);
        ++FSize;
        return *Slot;
    }
    iterator insert(const_iterator Position, value_type &&Item)
    {
        const size_type At = static_cast<size_type>(Position - begin());
        emplace_back(std::move(Item));
        std::rotate(begin() + At, end() - 1, end());
        return begin() + At;
    }
    iterator erase(const_iterator Position) { return erase(Position, Position + 1); }
    iterator erase(const_iterator First, const_iterator Last)
    {
        const size_type At = static_cast<size_type>(First - begin());
        const size_type Count = static_cast<size_type>(Last - First);
        if (Count > 0) {
            std::move(begin() + At + Count, end(), begin() + At);
            ShrinkTo(FSize - Count);
        }
        return begin() + At;
    }
    void pop_back() noexcept { ShrinkTo(FSize - 1); }
    // Frees every item and keeps the room, as a vector does.
    void clear() noexcept { ShrinkTo(0); }
    // New places hold null.
    void resize(size_type N)
    {
        if (N < FSize) {
            ShrinkTo(N);
            return;
        }
        reserve(N);
        while (FSize < N)
            emplace_back();
    }
    void swap(TastOwnedNodes &Other) noexcept
    {
        TastOwnedNodes Held(std::move(Other));
        Other = std::move(*this);
        *this = std::move(Held);
    }

private:
    void ShrinkTo(size_type N) noexcept
    {
        value_type *Items = data();
        while (FSize > N)
            Items[--FSize].~value_type();
    }
    void Release() noexcept
    {
        ShrinkTo(0);
        if (FCapacity > 1)
            astFreeNodeBlock(FHeap, FCapacity * sizeof(value_type));
        FCapacity = 1;
    }
    // Append to a full list: the one item held in place and Item go to a block of two (the usual case: most
    // lists that grow hold two items), the items of a block to a block twice the size. The items' pointers
    // move over as they are; nothing is left in the old places to free.
    [[gnu::noinline]] void AppendGrowing(value_type &&Item)
    {
        if (FCapacity == 1) {
            auto *Block = static_cast<value_type *>(astAllocateNodeBlock(2 * sizeof(value_type)));
            ::new (static_cast<void *>(Block))
                value_type(std::launder(reinterpret_cast<value_type *>(FOne))->release());
            ::new (static_cast<void *>(Block + 1)) value_type(std::move(Item));
            FHeap = Block;
            FCapacity = 2;
            FSize = 2;
            return;
        }
        AppendDoubling(std::move(Item));
    }
    // The doubling on its own, so that the usual growth from one item saves no registers for its loop.
    [[gnu::noinline]] void AppendDoubling(value_type &&Item)
    {
        const size_type N = 2 * static_cast<size_type>(FCapacity);
        auto *Block = static_cast<value_type *>(astAllocateNodeBlock(N * sizeof(value_type)));
        value_type *Items = FHeap;
        for (size_type I = 0; I < FSize; ++I)
            ::new (static_cast<void *>(Block + I)) value_type(Items[I].release());
        ::new (static_cast<void *>(Block + FSize)) value_type(std::move(Item));
        astFreeNodeBlock(Items, FCapacity * sizeof(value_type));
        FHeap = Block;
        FCapacity = static_cast<uint32_t>(N);
        ++FSize;
    }
    // Moves the items to a block of N (N > 1, and at least the size).
    void Regrow(size_type N)
    {
        auto *Block = static_cast<value_type *>(astAllocateNodeBlock(N * sizeof(value_type)));
        value_type *Items = data();
        for (size_type I = 0; I < FSize; ++I) {
            ::new (static_cast<void *>(Block + I)) value_type(std::move(Items[I]));
            Items[I].~value_type();
        }
        if (FCapacity > 1)
            astFreeNodeBlock(FHeap, FCapacity * sizeof(value_type));
        FHeap = Block;
        FCapacity = static_cast<uint32_t>(N);
    }
    // Takes Other's items (this list is empty and holds no block), leaving Other empty.
    void TakeFrom(TastOwnedNodes &Other) noexcept
    {
        if (Other.FCapacity > 1) {
            FHeap = Other.FHeap;
            FCapacity = Other.FCapacity;
            FSize = Other.FSize;
            Other.FHeap = nullptr;
            Other.FCapacity = 1;
            Other.FSize = 0;
            return;
        }
        if (Other.FSize == 1) {
            ::new (static_cast<void *>(FOne)) value_type(std::move(Other.front()));
            FSize = 1;
            Other.ShrinkTo(0);
        }
    }

    // The items' block when the capacity is over one, else the room of the one item.
    union {
        value_type *FHeap;
        alignas(value_type) unsigned char FOne[sizeof(value_type)];
    };
    uint32_t FSize = 0;
    uint32_t FCapacity = 1;
};
