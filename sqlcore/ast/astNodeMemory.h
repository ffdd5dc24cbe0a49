// Node memory: the blocks syntax-tree nodes live in. A parse makes and frees nodes by the hundred, and
// the general heap keeps only a few freed blocks of a size at hand; here each thread keeps the blocks
// it frees, by size, and hands them out again to the next nodes of that size. New blocks are carved
// from slabs of one size, without the heap's bookkeeping on each block.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A block of at least Size bytes, aligned as operator new aligns when Size is a multiple of 16, and to 8
// otherwise (enough for any type of that size). Raises std::bad_alloc.
void *astAllocateNodeBlock(std::size_t Size);
// Takes back a block of astAllocateNodeBlock (Size as asked for); null is ignored. Any thread may free a
// block another thread made.
void astFreeNodeBlock(void *Block, std::size_t Size) noexcept;
// The bytes of the slabs blocks are carved from, in every thread: a slab goes back to the heap when its
// last block is freed (blocks kept for reuse count as in use).
std::size_t astNodeSlabBytes();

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

// An owned list of child nodes of class T.
template <class T>
using TastOwnedNodes = std::vector<std::unique_ptr<T>, TastNodeBlockAllocator<std::unique_ptr<T>>>;
