#include "sqlcore/ast/astNodeMemory.h"

#include "sqlcore/ast/astMemoryMaps.h"
#include "sqlcore/common/vqSanitizers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace astNodeBlocks {

// Blocks start 16-aligned after it: a block of a size that is a multiple of 16 stays so aligned.
struct alignas(16) TSlab
{
    std::atomic<uint32_t> Count;
};

thread_local constinit TBlockLists GLists{};

} // namespace astNodeBlocks

using namespace astNodeBlocks;

namespace {

// Blocks of one size are carved from slabs of kSlabBytes, aligned to their size, so that a block finds
// its slab from its address: the general heap spends 8 bytes and a rounding on each of its blocks, as
// much as a quarter of a small node. A slab counts its blocks that are in use or on a thread's list,
// plus those not carved yet and one while its thread still carves from it; when the count reaches zero,
// the thread that freed its last block keeps it for its own next slabs or gives it back to the system.
constexpr std::size_t kSlabBytes = 64 * 1024;

std::atomic<std::size_t> GSlabBytes{0};
std::atomic<std::size_t> GTableBytes{0};
std::atomic<std::size_t> GMaps{0};

// What a thread keeps of the slabs and tables a parse gave back, for its next parse: mapped afresh, every
// page of them faults again on its first use, and a parse of a big tree maps several. Few and small, so
// that a thread holds little it does not use; they go back when the thread ends.
constexpr uint32_t kKeptSlabs = 8;
constexpr uint32_t kKeptTables = 4;
constexpr std::size_t kKeptTableBytes = 512 * 1024;

struct TKeptSlab
{
    TKeptSlab *Next;
};
struct TKeptTable
{
    void *Table;
    std::size_t Bytes;
};
// Trivial, like the block lists, and kept only while those are armed and not closed, so the releaser
// of the block lists gives these back too.
struct TKeptMaps
{
    TKeptSlab *Slabs;
    uint32_t SlabCount;
    // Oldest first: a full list lets its oldest go for a newer one.
    TKeptTable Tables[kKeptTables];
    uint32_t TableCount;
    std::size_t TableBytes;
};
thread_local constinit TKeptMaps GKept{};

void ArmReleaser();

// Whether this thread may keep memory for its next parse (it arms the releaser that gives it back).
bool MayKeep()
{
    if (GLists.Closed)
        return false;
    if (!GLists.Armed)
        ArmReleaser();
    return true;
}

void *MapFromSystem(std::size_t Bytes)
{
    void *Mapped = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Mapped == MAP_FAILED)
        throw std::bad_alloc();
    GMaps.fetch_add(1, std::memory_order_relaxed);
    return Mapped;
}

void UnmapSlab(void *Slab)
{
    GSlabBytes.fetch_sub(kSlabBytes, std::memory_order_relaxed);
    munmap(Slab, kSlabBytes);
}

void UnmapTable(void *Table, std::size_t Bytes)
{
    GTableBytes.fetch_sub(Bytes, std::memory_order_relaxed);
    munmap(Table, Bytes);
}

TSlab *SlabOf(void *Block)
{
    return reinterpret_cast<TSlab *>(reinterpret_cast<std::uintptr_t>(Block) & ~(kSlabBytes - 1));
}

void ReleaseFromSlab(TSlab *Slab, uint32_t Blocks)
{
    if (Slab->Count.fetch_sub(Blocks, std::memory_order_acq_rel) != Blocks)
        return;
    Slab->~TSlab();
    if (GKept.SlabCount < kKeptSlabs && MayKeep()) {
        GKept.Slabs = new (static_cast<void *>(Slab)) TKeptSlab{GKept.Slabs};
        ++GKept.SlabCount;
        return;
    }
    UnmapSlab(Slab);
}

// A new slab of Blocks blocks; its count holds Held besides them. Raises std::bad_alloc.
TSlab *NewSlab(uint32_t Blocks, uint32_t Held)
{
    void *Memory;
    if (TKeptSlab *Kept = GKept.Slabs) {
        GKept.Slabs = Kept->Next;
        --GKept.SlabCount;
        Memory = Kept;
    } else {
        // Mapped from the system rather than from the heap, whose aligned blocks cost as much again in
        // the gaps they leave: twice the size, then what lies outside the aligned slab is given back.
        void *Mapped = MapFromSystem(2 * kSlabBytes);
        const auto Start = reinterpret_cast<std::uintptr_t>(Mapped);
        const std::uintptr_t Aligned = (Start + kSlabBytes - 1) & ~(kSlabBytes - 1);
        if (Aligned > Start)
            munmap(Mapped, Aligned - Start);
        if (const std::uintptr_t Tail = Start + 2 * kSlabBytes - (Aligned + kSlabBytes); Tail > 0)
            munmap(reinterpret_cast<void *>(Aligned + kSlabBytes), Tail);
        Memory = reinterpret_cast<void *>(Aligned);
        GSlabBytes.fetch_add(kSlabBytes, std::memory_order_relaxed);
    }
    auto *Slab = new (Memory) TSlab;
    Slab->Count.store(Blocks + Held, std::memory_order_relaxed);
    return Slab;
}

inline uint32_t BlocksPerSlab(std::size_t Bytes)
{
    return static_cast<uint32_t>((kSlabBytes - sizeof(TSlab)) / Bytes);
}

// Gives back the blocks of the slab of class C not carved yet, and the thread's hold on it.
void RetireSlab(TBlockLists &Lists, std::size_t C)
{
    if (TSlab *Slab = Lists.Slabs[C]) {
        const auto Left =
            static_cast<uint32_t>((Lists.End[C] - Lists.Next[C]) / static_cast<long>(C * kGranule));
        Lists.Slabs[C] = nullptr;
        Lists.Next[C] = Lists.End[C] = nullptr;
        ReleaseFromSlab(Slab, Left + 1);
    }
}

struct TBlockListsReleaser
{
    ~TBlockListsReleaser()
    {
        GLists.Closed = true;
        for (std::size_t C = 0; C < kClasses; ++C) {
            while (TFreeBlock *Block = GLists.Heads[C]) {
                GLists.Heads[C] = Block->Next;
                ReleaseFromSlab(SlabOf(Block), 1);
            }
            GLists.Room[C] = 0;
            RetireSlab(GLists, C);
        }
        while (TKeptSlab *Slab = GKept.Slabs) {
            GKept.Slabs = Slab->Next;
            UnmapSlab(Slab);
        }
        GKept.SlabCount = 0;
        for (uint32_t I = 0; I < GKept.TableCount; ++I)
            UnmapTable(GKept.Tables[I].Table, GKept.Tables[I].Bytes);
        GKept.TableCount = 0;
        GKept.TableBytes = 0;
    }
};

// The first slab, kept block or kept table of a thread arms the releaser of its lists.
void ArmReleaser()
{
    thread_local TBlockListsReleaser Releaser;
    (void)Releaser;
    GLists.Armed = true;
    for (uint32_t &Room : GLists.Room)
        Room = kMaxKept;
}

void *CarveBlock(TBlockLists &Lists, std::size_t C)
{
    const std::size_t Bytes = C * kGranule;
    if (Lists.Closed) {
        // The thread is ending: a slab of one block, which goes back with it.
        TSlab *Slab = NewSlab(1, 0);
        return Slab + 1;
    }
    if (!Lists.Armed)
        ArmReleaser();
    RetireSlab(Lists, C);
    const uint32_t Blocks = BlocksPerSlab(Bytes);
    TSlab *Slab = NewSlab(Blocks, 1);
    char *First = reinterpret_cast<char *>(Slab + 1);
    Lists.Slabs[C] = Slab;
    Lists.Next[C] = First + Bytes;
    Lists.End[C] = First + static_cast<std::size_t>(Blocks) * Bytes;
    return First;
}

} // namespace

void *astNodeBlocks::AllocateSlow(std::size_t Size)
{
    const std::size_t C = SizeClass(Size);
    if (!kKeepBlocks || C >= kClasses)
        return ::operator new(Size);
    TBlockLists &Lists = GLists;
    if (Lists.Next[C] != Lists.End[C]) {
        char *Block = Lists.Next[C];
        Lists.Next[C] = Block + C * kGranule;
        return Block;
    }
    return CarveBlock(Lists, C);
}

void astNodeBlocks::FreeSlow(void *Block, std::size_t Size) noexcept
{
    if (!Block)
        return;
    const std::size_t C = SizeClass(Size);
    if (!kKeepBlocks || C >= kClasses) {
        ::operator delete(Block);
        return;
    }
    TBlockLists &Lists = GLists;
    if (!Lists.Closed && !Lists.Armed)
        ArmReleaser();
    if (Lists.Room[C] == 0) {
        ReleaseFromSlab(SlabOf(Block), 1);
        return;
    }
    auto *Free = static_cast<TFreeBlock *>(Block);
    Free->Next = Lists.Heads[C];
    Lists.Heads[C] = Free;
    --Lists.Room[C];
}

std::size_t astNodeSlabBytes()
{
    return GSlabBytes.load(std::memory_order_relaxed);
}

namespace {
// Tables from this size on are mapped; smaller ones come from the heap, which serves them faster.
constexpr std::size_t kMappedTableBytes = 64 * 1024;
constexpr std::size_t kPageBytes = 4096;

std::size_t MappedBytes(std::size_t Size)
{
    return (Size + kPageBytes - 1) & ~(kPageBytes - 1);
}
} // namespace

void *astAllocateTable(std::size_t Size)
{
    if (!kKeepBlocks || Size < kMappedTableBytes)
        return ::operator new(Size);
    const std::size_t Bytes = MappedBytes(Size);
    // The newest kept table of the size: a parse asks for the sizes the one before it gave back.
    for (uint32_t I = GKept.TableCount; I-- > 0;) {
        if (GKept.Tables[I].Bytes != Bytes)
            continue;
        void *Table = GKept.Tables[I].Table;
        std::copy(GKept.Tables + I + 1, GKept.Tables + GKept.TableCount, GKept.Tables + I);
        --GKept.TableCount;
        GKept.TableBytes -= Bytes;
        return Table;
    }
    void *Table = MapFromSystem(Bytes);
    GTableBytes.fetch_add(Bytes, std::memory_order_relaxed);
    return Table;
}

void astFreeTable(void *Table, std::size_t Size) noexcept
{
    if (!Table)
        return;
    if (!kKeepBlocks || Size < kMappedTableBytes) {
        ::operator delete(Table);
        return;
    }
    const std::size_t Bytes = MappedBytes(Size);
    if (Bytes > kKeptTableBytes || !MayKeep()) {
        UnmapTable(Table, Bytes);
        return;
    }
    while (GKept.TableCount == kKeptTables || GKept.TableBytes + Bytes > kKeptTableBytes) {
        UnmapTable(GKept.Tables[0].Table, GKept.Tables[0].Bytes);
        GKept.TableBytes -= GKept.Tables[0].Bytes;
        std::copy(GKept.Tables + 1, GKept.Tables + GKept.TableCount, GKept.Tables);
        --GKept.TableCount;
    }
    GKept.Tables[GKept.TableCount++] = {Table, Bytes};
    GKept.TableBytes += Bytes;
}

std::size_t astMappedTableBytes()
{
    return GTableBytes.load(std::memory_order_relaxed);
}

std::size_t astSystemMapCount()
{
    return GMaps.load(std::memory_order_relaxed);
}
