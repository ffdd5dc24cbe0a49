// Node memory: the blocks syntax-tree nodes live in. A parse makes and frees nodes by the hundred, and
// the general heap keeps only a few freed blocks of a size at hand; here each thread keeps the blocks
// it frees, by size, and hands them out again to the next nodes of that size.
#pragma once

#include <cstddef>

// A block of at least Size bytes, aligned as operator new aligns. Raises std::bad_alloc.
void *astAllocateNodeBlock(std::size_t Size);
// Takes back a block of astAllocateNodeBlock (Size as asked for); null is ignored. Any thread may free a
// block another thread made.
void astFreeNodeBlock(void *Block, std::size_t Size) noexcept;
