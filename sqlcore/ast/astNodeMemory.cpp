#include "sqlcore/ast/astNodeMemory.h"

#include "sqlcore/ast/astMemoryMaps.h"
#include "sqlcore/common/vqSanitizers.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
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
// page of them faults again on its first use, and a parse of a big tree maps several. Few and small
// outside a round (TastNodeMemoryRound), so that a thread holds little it does not use; they go back when
// the thread ends.
constexpr uint32_t kKeptSlabs = 8;
constexpr std::size_t kKeptTableBytes = 512 * 1024;
// A thread that runs an event loop keeps what a round emptied for its next round, up to kKeptRoundSlabs
// (64 MB), until it has gone kIdleMilliseconds without a round: mapped afresh, a round trip's slabs cost
// as much system time in faults as the round trip takes. The bound is above the nodes of the biggest round
// trips of 4 KB statements (a SELECT * over 342 copies of a CTE of 200 columns takes some 880 slabs); a
// bigger round trip keeps that much and maps the rest anew. A thread without an event loop cannot be told
// idle and gives the surplus back as each round ends.
constexpr uint32_t kKeptRoundSlabs = 1024;
constexpr int kIdleMilliseconds = 1000;

// A kept slab or table, written over its own first bytes.
struct TKeptMap
{
    TKeptMap *Next;
    std::size_t Bytes;
};
// Trivial, like the block lists, and kept only while those are armed and not closed, so the releaser
// of the block lists gives these back too.
struct TKeptMaps
{
    TKeptMap *Slabs;
    uint32_t SlabCount;
    // Newest first: the newest that fit in kKeptTableBytes stay.
    TKeptMap *Tables;
    uint32_t TableCount;
    std::size_t TableBytes;
    // The rounds open on the thread, and whether one of them took it over kKeptSlabs slabs.
    uint32_t Rounds;
    bool Surplus;
    // Whether a timer waits to give the surplus back, and whether a round ended since it was set.
    bool IdleTimer;
    bool RoundSinceTimer;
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

// Bytes mapped anew, where Hint says when the system can put them there. Raises std::bad_alloc.
void *MapFromSystem(std::size_t Bytes, void *Hint = nullptr)
{
    void *Mapped = mmap(Hint, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Mapped == MAP_FAILED)
        throw std::bad_alloc();
    GMaps.fetch_add(1, std::memory_order_relaxed);
    return Mapped;
}

// The list of Count kept maps from List on, in address order (a merge sort on the list's own links,
// which asks for no memory).
TKeptMap *SortedByAddress(TKeptMap *List, uint32_t Count)
{
    if (Count < 2)
        return List;
    TKeptMap *Last = List;
    for (uint32_t I = 1; I < Count / 2; ++I)
        Last = Last->Next;
    TKeptMap *Second = Last->Next;
    Last->Next = nullptr;
    TKeptMap *A = SortedByAddress(List, Count / 2);
    TKeptMap *B = SortedByAddress(Second, Count - Count / 2);
    TKeptMap *Head = nullptr;
    TKeptMap **Tail = &Head;
    while (A && B) {
        TKeptMap *&Lower = std::less<>()(A, B) ? A : B;
        *Tail = Lower;
        Tail = &Lower->Next;
        Lower = Lower->Next;
    }
    *Tail = A ? A : B;
    return Head;
}

// Gives the Count maps of List back to the system, those that lie side by side in one call; answers
// their bytes.
std::size_t UnmapAll(TKeptMap *List, uint32_t Count)
{
    std::size_t All = 0;
    for (TKeptMap *Map = SortedByAddress(List, Count); Map;) {
        char *const First = reinterpret_cast<char *>(Map);
        std::size_t Bytes = 0;
        do {
            Bytes += Map->Bytes;
            Map = Map->Next;
        } while (Map && reinterpret_cast<char *>(Map) == First + Bytes);
        munmap(First, Bytes);
        All += Bytes;
    }
    return All;
}

// Gives back the thread's kept slabs but Keep of them, the lowest: new slabs are mapped below the lowest
// (MapSlab), next to those kept, so that they go back together in their turn.
void GiveBackSlabs(uint32_t Keep)
{
    if (GKept.SlabCount <= Keep)
        return;
    TKeptMap *Slab = SortedByAddress(GKept.Slabs, GKept.SlabCount);
    const uint32_t Surplus = GKept.SlabCount - Keep;
    GKept.Slabs = nullptr;
    GKept.SlabCount = 0;
    while (GKept.SlabCount < Keep) {
        TKeptMap *Next = Slab->Next;
        Slab->Next = GKept.Slabs;
        GKept.Slabs = Slab;
        ++GKept.SlabCount;
        Slab = Next;
    }
    GSlabBytes.fetch_sub(UnmapAll(Slab, Surplus), std::memory_order_relaxed);
}

// Gives back the thread's kept tables but the newest that fit in Bytes.
void GiveBackTables(std::size_t Bytes)
{
    TKeptMap **Link = &GKept.Tables;
    uint32_t Kept = 0;
    std::size_t KeptBytes = 0;
    while (*Link && KeptBytes + (*Link)->Bytes <= Bytes) {
        KeptBytes += (*Link)->Bytes;
        ++Kept;
        Link = &(*Link)->Next;
    }
    if (!*Link)
        return;
    TKeptMap *Rest = *Link;
    *Link = nullptr;
    GTableBytes.fetch_sub(UnmapAll(Rest, GKept.TableCount - Kept), std::memory_order_relaxed);
    GKept.TableCount = Kept;
    GKept.TableBytes = KeptBytes;
}

// An empty slab (or a table of a slab's size): the thread keeps it for its next slab while a round is
// open or it keeps fewer than kKeptSlabs, else it goes back to the system.
void KeepOrUnmapSlab(void *Slab)
{
    if ((GKept.SlabCount < kKeptSlabs || GKept.Rounds > 0) && MayKeep()) {
        GKept.Slabs = new (Slab) TKeptMap{GKept.Slabs, kSlabBytes};
        if (++GKept.SlabCount > kKeptSlabs)
            GKept.Surplus = true;
        return;
    }
    GSlabBytes.fetch_sub(kSlabBytes, std::memory_order_relaxed);
    munmap(Slab, kSlabBytes);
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
    KeepOrUnmapSlab(Slab);
}

// Where the next slab is asked for: right below the lowest one mapped so far, where the system puts new
// maps anyway when nothing else took the place, so that a slab is mapped aligned in one call and slabs
// mapped one after the other lie side by side. Any thread may move it; a stale hint costs a retry.
std::atomic<std::uintptr_t> GNextSlabHint{0};

// A new slab from the system. Raises std::bad_alloc.
void *MapSlab()
{
    std::uintptr_t Slab = 0;
    if (const std::uintptr_t Hint = GNextSlabHint.load(std::memory_order_relaxed)) {
        void *Mapped = MapFromSystem(kSlabBytes, reinterpret_cast<void *>(Hint));
        Slab = reinterpret_cast<std::uintptr_t>(Mapped);
        if ((Slab & (kSlabBytes - 1)) != 0) {
            // Put elsewhere, unaligned: given back, and not counted as a map made.
            munmap(Mapped, kSlabBytes);
            GMaps.fetch_sub(1, std::memory_order_relaxed);
            Slab = 0;
        }
    }
    if (!Slab) {
        // Twice the size, then what lies outside the aligned slab is given back.
        void *Mapped = MapFromSystem(2 * kSlabBytes);
        const auto Start = reinterpret_cast<std::uintptr_t>(Mapped);
        Slab = (Start + kSlabBytes - 1) & ~(kSlabBytes - 1);
        if (Slab > Start)
            munmap(Mapped, Slab - Start);
        if (const std::uintptr_t Tail = Start + 2 * kSlabBytes - (Slab + kSlabBytes); Tail > 0)
            munmap(reinterpret_cast<void *>(Slab + kSlabBytes), Tail);
    }
    GSlabBytes.fetch_add(kSlabBytes, std::memory_order_relaxed);
    GNextSlabHint.store(Slab - kSlabBytes, std::memory_order_relaxed);
    return reinterpret_cast<void *>(Slab);
}

// An empty slab: one the thread kept, else a new one. Raises std::bad_alloc.
void *TakeSlab()
{
    if (TKeptMap *Kept = GKept.Slabs) {
        GKept.Slabs = Kept->Next;
        --GKept.SlabCount;
        return Kept;
    }
    // Mapped from the system rather than from the heap, whose aligned blocks cost as much again in the
    // gaps they leave.
    return MapSlab();
}

// A new slab of Blocks blocks; its count holds Held besides them. Raises std::bad_alloc.
TSlab *NewSlab(uint32_t Blocks, uint32_t Held)
{
    auto *Slab = new (TakeSlab()) TSlab;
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

// Gives the blocks on the thread's lists back to their slabs, and its hold on the slabs it carves from;
// a slab they alone held is kept as within a round, to go back with the others at once. Room is what
// each list may keep from then on.
void EmptyLists(uint32_t Room)
{
    ++GKept.Rounds;
    for (std::size_t C = 0; C < kClasses; ++C) {
        GLists.Room[C] = Room;
        while (TFreeBlock *Block = GLists.Heads[C]) {
            GLists.Heads[C] = Block->Next;
            ReleaseFromSlab(SlabOf(Block), 1);
        }
        RetireSlab(GLists, C);
    }
    --GKept.Rounds;
}

struct TBlockListsReleaser
{
    ~TBlockListsReleaser()
    {
        EmptyLists(0);
        GLists.Closed = true;
        GiveBackSlabs(0);
        GiveBackTables(0);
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

TastNodeMemoryRound::TastNodeMemoryRound() noexcept
{
    ++GKept.Rounds;
}

namespace {

// Gives the surplus back once the thread has gone a whole wait without a round, else waits again.
void GiveBackWhenIdle()
{
    if (GLists.Closed)
        return;
    if (GKept.RoundSinceTimer || GKept.Rounds > 0) {
        GKept.RoundSinceTimer = false;
        QTimer::singleShot(kIdleMilliseconds, Qt::CoarseTimer, GiveBackWhenIdle);
        return;
    }
    GKept.IdleTimer = false;
    if (GKept.SlabCount <= kKeptSlabs)
        return;
    EmptyLists(kMaxKept);
    GiveBackSlabs(kKeptSlabs);
}

// Whether the thread runs an event loop, whose timer then gives the surplus back when it goes idle.
bool KeepUntilIdle()
{
    if (!QCoreApplication::instance() || !QAbstractEventDispatcher::instance())
        return false;
    GKept.RoundSinceTimer = true;
    if (!GKept.IdleTimer) {
        GKept.IdleTimer = true;
        QTimer::singleShot(kIdleMilliseconds, Qt::CoarseTimer, GiveBackWhenIdle);
    }
    return true;
}

} // namespace

TastNodeMemoryRound::~TastNodeMemoryRound()
{
    if (--GKept.Rounds > 0 || !GKept.Surplus)
        return;
    // The blocks kept on the lists go too: a slab they alone held would part the runs given back.
    EmptyLists(kMaxKept);
    GKept.Surplus = false;
    GiveBackSlabs(KeepUntilIdle() ? kKeptRoundSlabs : kKeptSlabs);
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
    // A table of a slab's size is a slab: the decision log's chunks, given back as a tree is built,
    // serve the tree's next slabs.
    if (Bytes == kSlabBytes)
        return TakeSlab();
    // The newest kept table of the size: a parse asks for the sizes the one before it gave back.
    for (TKeptMap **Link = &GKept.Tables; *Link; Link = &(*Link)->Next) {
        if ((*Link)->Bytes != Bytes)
            continue;
        TKeptMap *Table = *Link;
        *Link = Table->Next;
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
    if (Bytes == kSlabBytes) {
        KeepOrUnmapSlab(Table);
        return;
    }
    if (Bytes > kKeptTableBytes || !MayKeep()) {
        GTableBytes.fetch_sub(Bytes, std::memory_order_relaxed);
        munmap(Table, Bytes);
        return;
    }
    GKept.Tables = new (Table) TKeptMap{GKept.Tables, Bytes};
    ++GKept.TableCount;
    GKept.TableBytes += Bytes;
    GiveBackTables(kKeptTableBytes);
}

std::size_t astMappedTableBytes()
{
    return GTableBytes.load(std::memory_order_relaxed);
}

std::size_t astSystemMapCount()
{
    return GMaps.load(std::memory_order_relaxed);
}
