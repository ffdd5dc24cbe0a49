#include "sqlcore/parser/vqWayPoints.h"

#include "sqlcore/ast/astNodeMemory.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace {

// Records are carved from blocks mapped from the system; free records are chained through Parent. Each
// thread keeps its own free chain and a spare one and trades whole chains with the shared pool, so that
// its ordinary trades walk no chain. What it frees in bulk (a deep nesting frees hundreds of thousands of
// records per recognition) goes to the pool, and such a chain is taken kLocalLimit records at a time: a
// thread keeps at most about 3 * kLocalLimit free records, and the records one thread freed serve the
// others. A block's records are carved a batch at a time, so a block holds memory only as far as its
// records were ever used, and once every record is free again the blocks of a huge parse go back to the
// system (see Trim).
constexpr int64_t kBlockSize = 1 << 16;
constexpr int kBatch = 512;
constexpr int kLocalLimit = 8 * kBatch;
static_assert(kLocalLimit == TvqWayPointThreadCache::kKeptFree, "the cache keeps what a thread keeps");
// A chain of up to this many records is traded whole: kept as the spare when freed, taken whole from the
// pool. A longer one was freed in bulk.
constexpr int kWholeChainLimit = 2 * kLocalLimit;
// Blocks of up to this many stay mapped: trimming pays only after a huge parse.
constexpr int64_t kKeptBlocks = 2;

struct TSharedArena
{
    std::mutex Lock;
    std::vector<TvqWayPoint *> Blocks;
    // Blocks.size(), read without the lock to skip trimming at once.
    std::atomic<int64_t> BlockCount{0};
    // Free chains given back whole, each ending in nullptr, and the records they hold together.
    struct TChain
    {
        TvqWayPoint *Head;
        int64_t Count;
    };
    std::vector<TChain> Chains;
    int64_t FreeCount = 0;
    // The part of the newest block never handed out yet.
    TvqWayPoint *Fresh = nullptr;
    int64_t FreshLeft = 0;
};

TSharedArena &Shared()
{
    // Never destroyed: threads may give records back while the process shuts down.
    static TSharedArena *arena = new TSharedArena;
    return *arena;
}

TvqWayPoint *MapBlock()
{
    void *block = mmap(nullptr, sizeof(TvqWayPoint) * kBlockSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<TvqWayPoint *>(block);
}

void UnmapBlock(TvqWayPoint *Block)
{
    munmap(Block, sizeof(TvqWayPoint) * kBlockSize);
}

// The thread's spare free chain: its free chain when it last passed kLocalLimit with no more than
// kWholeChainLimit records. Trivially destructible, so that it can be read while the thread's other
// objects go; the cache's destructor gives it back.
struct TSpareChain
{
    TvqWayPoint *Head;
    int64_t Count;
};
thread_local TSpareChain tlSpare{nullptr, 0};

void GiveChain(TSharedArena &S, TvqWayPoint *Head, int64_t Count)
{
    S.Chains.push_back({Head, Count});
    S.FreeCount += Count;
}

} // namespace

TvqWayPointThreadCache::~TvqWayPointThreadCache()
{
    TSpareChain &spare = tlSpare;
    if (!FreeHead && !spare.Head)
        return;
    TSharedArena &s = Shared();
    std::lock_guard<std::mutex> guard(s.Lock);
    if (FreeHead)
        GiveChain(s, FreeHead, FreeCount());
    if (spare.Head)
        GiveChain(s, spare.Head, spare.Count);
    SetFreeChain(nullptr, 0);
    spare = TSpareChain{nullptr, 0};
}

void TvqWayPointThreadCache::Refill()
{
    // Called with the free chain empty: the spare one, else a chain of the shared pool, else a fresh batch
    // becomes the free chain, each ending in nullptr.
    assert(!FreeHead && FreeCount() == 0);
    TSpareChain &spare = tlSpare;
    if (spare.Head) {
        SetFreeChain(spare.Head, spare.Count);
        spare = TSpareChain{nullptr, 0};
        return;
    }
    TSharedArena &s = Shared();
    std::lock_guard<std::mutex> guard(s.Lock);
    if (s.Chains.empty()) {
        // Carve a batch from the newest block, mapping a new one when it is used up.
        if (s.FreshLeft == 0) {
            s.Blocks.push_back(MapBlock());
            s.BlockCount.store(static_cast<int64_t>(s.Blocks.size()), std::memory_order_relaxed);
            s.Fresh = s.Blocks.back();
            s.FreshLeft = kBlockSize;
        }
        const int64_t n = std::min<int64_t>(kBatch, s.FreshLeft);
        TvqWayPoint *first = s.Fresh;
        for (int64_t i = 0; i < n - 1; ++i)
            first[i].Parent = &first[i + 1];
        first[n - 1].Parent = nullptr;
        s.Fresh += n;
        s.FreshLeft -= n;
        SetFreeChain(first, n);
        return;
    }
    TSharedArena::TChain &chain = s.Chains.back();
    if (chain.Count <= kWholeChainLimit) {
        SetFreeChain(chain.Head, chain.Count);
        s.FreeCount -= chain.Count;
        s.Chains.pop_back();
        return;
    }
    // A chain freed in bulk: kLocalLimit records of it, so that the rest serves other threads too (one walk
    // of a record for each record taken).
    TvqWayPoint *last = chain.Head;
    for (int i = 1; i < kLocalLimit; ++i)
        last = last->Parent;
    SetFreeChain(chain.Head, kLocalLimit);
    chain.Head = last->Parent;
    chain.Count -= kLocalLimit;
    last->Parent = nullptr;
    s.FreeCount -= kLocalLimit;
}

void TvqWayPointThreadCache::GiveBack()
{
    // The free chain passed kLocalLimit. Freed in bulk (more than kWholeChainLimit records), it goes to
    // the shared pool whole, so that a thread that freed much does not hoard. Else it becomes the spare
    // one and the spare one (if any) goes to the pool, so that a thread that frees and takes about
    // kLocalLimit records by turns trades with no one.
    TSpareChain given{FreeHead, FreeCount()};
    if (given.Count <= kWholeChainLimit)
        std::swap(given, tlSpare);
    SetFreeChain(nullptr, 0);
    if (!given.Head)
        return;
    TSharedArena &s = Shared();
    std::lock_guard<std::mutex> guard(s.Lock);
    GiveChain(s, given.Head, given.Count);
}

namespace {

thread_local TvqWayPointThreadCache tlCache;

} // namespace

TvqWayPointThreadCache &TvqWayPointThreadCache::Current()
{
    return tlCache;
}

namespace {

// The most way points alive at once is the count just before one goes (or the count now): the peak is
// noted where the count falls and where it is asked, so that no record made compares (Take).
inline void NotePeak(TvqWayPointThreadCache &C)
{
    if (C.Live > C.Peak)
        C.Peak = C.Live;
}

inline TvqWayPoint *AllocRecord()
{
    return tlCache.Take();
}

inline void FreeRecord(TvqWayPoint *P)
{
    TvqWayPointThreadCache &c = tlCache;
    P->Parent = c.FreeHead;
    c.FreeHead = P;
    NotePeak(c);
    --c.Live;
    if (c.Live < c.LiveFloor)
        c.GiveBack();
}

struct TListPool
{
    std::mutex Lock;
    std::vector<TvqWayPointsList *> Lists;
};

TListPool &ListPool()
{
    static TListPool *pool = new TListPool;
    return *pool;
}

// NewWayPoint, inlined where a caller makes several (a graft makes two).
[[gnu::always_inline]] inline TvqWayPoint *MakeWayPoint(TvqWayPoint *Parent, int32_t Decision)
{
    TvqWayPoint *p = AllocRecord();
    p->Parent = Parent;
    p->RefCount = 0;
    p->Decision = Decision;
    p->Mark = 0;
    if (Parent) {
        ++Parent->RefCount;
        p->TokenIndex = Parent->TokenIndex;
    } else {
        p->TokenIndex = -1;
    }
    return p;
}

} // namespace

TvqWayPoint *NewWayPoint(TvqWayPoint *Parent, int32_t Decision)
{
    return MakeWayPoint(Parent, Decision);
}

void ContinueWayPoints(TvqWayPoint **Items, std::size_t Count, int32_t Decision)
{
    if (Count == 0)
        return;
    TvqWayPointThreadCache &c = tlCache;
    for (std::size_t i = 0; i < Count; ++i)
        c.Continue(Items[i], Decision);
}

namespace {

// The reused paths of freed link records still to be released, a stack: Items[0, Count), the rest of
// Items room for more. The thread's stack serves every release (a release never comes back into another):
// a chain of nested joins releases grafted paths hundreds of thousands of times, and a list made anew
// each time cost more than the releasing.
struct TLinkTargets
{
    std::vector<TvqWayPoint *> Items;
    std::size_t Count = 0;
};
thread_local TLinkTargets tlLinkTargets;

// What one release frees, kept in registers until it ends: the free records' head, how many were freed
// and how many of them were link records. The cache takes the sums once, at the end (its live count
// stays as it was until then, so the peak is noted once, there).
struct TFreeing
{
    TvqWayPoint *Head;
    int64_t Freed = 0;
    int64_t Links = 0;
};

// Frees the chain from P (held once) up to its first shared way point (which loses a reference), as
// ReleaseWayPointChain; with CheckLinks, the targets of the link records freed go on top of Targets, the
// earliest freed topmost (as a walk down the free records from their head would stack them).
template <bool CheckLinks>
[[gnu::always_inline]] inline int32_t FreeChain(TFreeing &F, TvqWayPoint *P, TLinkTargets *Targets)
{
    TvqWayPoint *const start = P;
    TvqWayPoint *last = nullptr;
    int64_t freed = 0;
    int32_t result = 0;
    TvqWayPoint **first = nullptr, **out = nullptr, **room = nullptr;
    if constexpr (CheckLinks) {
        first = Targets->Items.data() + Targets->Count;
        out = first;
        room = Targets->Items.data() + Targets->Items.size();
    }
    if constexpr (!CheckLinks) {
        // Two records a step, so that the walk keeps no copy of the record it leaves (a release of a
        // long path frees hundreds in a row). P is freed here.
        for (;;) {
            TvqWayPoint *const q = P->Parent;
            if (!q || q->RefCount != 1) {
                last = P;
                ++freed;
                if (q)
                    result = --q->RefCount;
                break;
            }
            P = q->Parent;
            freed += 2;
            if (!P || P->RefCount != 1) {
                last = q;
                if (P)
                    result = --P->RefCount;
                break;
            }
        }
        P = nullptr;
    }
    while (P) {
        if (P->RefCount != 1) {
            result = --P->RefCount;
            break;
        }
        if (CheckLinks && IsWayPointLink(P)) {
            if (out == room) [[unlikely]] {
                const std::size_t at = static_cast<std::size_t>(first - Targets->Items.data());
                const std::size_t n = static_cast<std::size_t>(out - first);
                Targets->Items.resize(std::max<std::size_t>(64, 2 * Targets->Items.size()));
                first = Targets->Items.data() + at;
                out = first + n;
                room = Targets->Items.data() + Targets->Items.size();
            }
            *out++ = WayPointLinkTarget(P);
        }
        last = P;
        ++freed;
        P = P->Parent;
    }
    // The freed run is linked through Parent already: it goes onto the free records as it stands.
    if (last) {
        last->Parent = F.Head;
        F.Head = start;
    }
    F.Freed += freed;
    if constexpr (CheckLinks) {
        const std::size_t n = static_cast<std::size_t>(out - first);
        F.Links += static_cast<int64_t>(n);
        Targets->Count += n;
        for (TvqWayPoint **lo = first, **hi = out; hi - lo > 1;)
            std::swap(*lo++, *--hi);
    }
    return result;
}

// Releases the reused paths on Targets (the top one first), and those of the links these releases free.
void ReleaseLinkTargets(TFreeing &F, TLinkTargets &Targets)
{
    while (Targets.Count) {
        TvqWayPoint *target = Targets.Items[--Targets.Count];
        if (target->RefCount != 1) {
            --target->RefCount;
            continue;
        }
        FreeChain<true>(F, target, &Targets);
    }
    // One grown past a long text's needs is given back.
    if (Targets.Items.size() > (std::size_t(1) << 16))
        std::vector<TvqWayPoint *>().swap(Targets.Items);
}

} // namespace

int32_t ReleaseWayPointChain(TvqWayPoint *P)
{
    if (!P || P->RefCount != 1)
        return P ? --P->RefCount : 0;
    TvqWayPointThreadCache &c = tlCache;
    TFreeing freeing{c.FreeHead};
    int32_t result;
    if (c.Links) {
        // Link records' reused paths are released in a second step, before any record moves on.
        TLinkTargets &targets = tlLinkTargets;
        result = FreeChain<true>(freeing, P, &targets);
        if (targets.Count)
            ReleaseLinkTargets(freeing, targets);
        c.Links -= freeing.Links;
    } else {
        result = FreeChain<false>(freeing, P, nullptr);
    }
    c.FreeHead = freeing.Head;
    NotePeak(c);
    c.Live -= freeing.Freed;
    if (c.Live < c.LiveFloor)
        c.GiveBack();
    return result;
}

namespace {

// Decision-log chunks are tables of their own (astAllocateTable maps them, or under the address
// sanitizer takes them from the heap, where it watches them): a chunk given back lowers the resident size
// at once instead of leaving a hole in the heap that only the heap's own blocks could fill.
uint8_t *MapLogChunk()
{
    return static_cast<uint8_t *>(astAllocateTable(TvqDecisionLog::kChunkBytes));
}

void UnmapLogChunk(uint8_t *Chunk)
{
    astFreeTable(Chunk, TvqDecisionLog::kChunkBytes);
}

} // namespace

TvqDecisionLog::~TvqDecisionLog()
{
    for (uint8_t *chunk : FChunks)
        UnmapLogChunk(chunk);
}

void TvqDecisionLog::NewChunk()
{
    uint8_t *chunk = MapLogChunk();
    try {
        FChunks.push_back(chunk);
    } catch (...) {
        UnmapLogChunk(chunk);
        throw;
    }
    FWrite = chunk;
    FWriteEnd = chunk + kChunkBytes;
}

template <bool Release> TvqWayPoint *TvqDecisionLog::AppendPath(TvqWayPoint *P)
{
    // kNoDecision is no byte either. A block's decisions go in at once, its bytes turned around in a word
    // written whole (the bytes past its decisions are written over next). Released, the way points read
    // go to the free records at the end, as a release gives a run back; that stops at one held elsewhere
    // too, at one without a decision of a byte (a link record is only ever the parent of a graft head,
    // which has none) and where a chunk ends (AppendBackwardPath goes on from there).
    const auto held = [](const TvqWayPoint *Q) { return Q && (!Release || Q->RefCount == 1); };
    TvqWayPointThreadCache *cache = nullptr;
    if constexpr (Release) {
        if (FWrite == FWriteEnd && held(P) &&
            (IsWayPointBlock(P) || static_cast<uint32_t>(P->Decision) < 255u))
            NewChunk();
        cache = &tlCache;
    }
    for (;;) {
        uint8_t *w = FWrite;
        uint8_t *const start = w;
        uint8_t *const end = FWriteEnd;
        TvqWayPoint *const first = P;
        TvqWayPoint *last = nullptr;
        int64_t records = 0;
        // P's decisions into the log at w, then on to P's parent; false, reading nothing, at a way point
        // that ends the run. Needs a word's room.
        const auto read = [&]() __attribute__((always_inline))
        {
            if (!held(P))
                return false;
            const uint64_t word = WayPointBlockWord(P);
            if (static_cast<int64_t>(word) < 0) {
                const int count = WayPointBlockCount(word);
                const uint64_t turned = __builtin_bswap64(word << (64 - 8 * count));
                std::memcpy(w, &turned, sizeof turned);
                w += count;
            } else if (static_cast<uint32_t>(word) < 255u) {
                *w++ = static_cast<uint8_t>(word);
            } else {
                return false;
            }
            if constexpr (Release) {
                last = P;
                ++records;
            }
            P = P->Parent;
            return true;
        };
        // Eight way points at a time while the chunk has room for eight blocks (a path has a way point for
        // most bytes of its text; the rounds are counted down instead of the room looked at each time),
        // then one at a time while it has a word's room, then the last bytes one by one.
        constexpr std::size_t kRound = 8;
        constexpr std::size_t kRoundRoom = kRound * sizeof(uint64_t);
        for (std::size_t rounds = static_cast<std::size_t>(end - w) / kRoundRoom; rounds != 0; --rounds) {
#pragma GCC unroll 8
            for (std::size_t k = 0; k < kRound; ++k)
                if (!read())
                    goto tail;
        }
        while (static_cast<std::size_t>(end - w) >= sizeof(uint64_t))
            if (!read())
                goto tail;
        while (w != end && held(P)) {
            const uint64_t word = WayPointBlockWord(P);
            if (static_cast<int64_t>(word) < 0) {
                const int count = WayPointBlockCount(word);
                if (end - w < count)
                    break;
                for (int i = count; i-- > 0;)
                    *w++ = static_cast<uint8_t>(word >> (8 * i));
            } else if (static_cast<uint32_t>(word) < 255u) {
                *w++ = static_cast<uint8_t>(word);
            } else {
                break;
            }
            if constexpr (Release) {
                last = P;
                ++records;
            }
            P = P->Parent;
        }
    tail:
        FWrite = w;
        FCount += static_cast<int>(w - start);
        if constexpr (Release) {
            // The run read is linked through Parent already: it goes onto the free records as it stands.
            if (last) {
                last->Parent = cache->FreeHead;
                cache->FreeHead = first;
            }
            NotePeak(*cache);
            cache->Live -= records;
            if (cache->Live < cache->LiveFloor)
                cache->GiveBack();
            return P;
        } else {
            if (!P || !WayPointDecides(P))
                return P;
            // A wide decision, a block where the chunk ends, or the chunk is full.
            AppendBackwardWayPoint(P);
            P = P->Parent;
        }
    }
}

TvqWayPoint *TvqDecisionLog::AppendBackwardPath(TvqWayPoint *P)
{
    return AppendPath<false>(P);
}

TvqWayPoint *TvqDecisionLog::AppendBackwardPathReleasing(TvqWayPoint *P)
{
    return AppendPath<true>(P);
}

void TvqDecisionLog::AppendSlow(int32_t Decision, bool Backward)
{
    ++FCount;
    if (Decision >= 0 && Decision < 255) {
        PushByte(static_cast<uint8_t>(Decision));
        return;
    }
    uint8_t wide[5] = {255};
    std::memcpy(wide + 1, &Decision, sizeof Decision);
    if (Backward)
        std::reverse(wide, wide + 5);
    for (uint8_t b : wide)
        PushByte(b);
}

int32_t TvqDecisionLog::ReadWide(std::size_t Offset) const
{
    uint8_t bytes[sizeof(int32_t)];
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = ByteAt(Offset + i);
    int32_t decision;
    std::memcpy(&decision, bytes, sizeof decision);
    return decision;
}

void TvqDecisionLog::DropBefore(std::size_t Offset)
{
    const std::size_t end = std::min(Offset >> kChunkShift, FChunks.size());
    for (; FDropped < end; ++FDropped) {
        if (FChunks[FDropped] + kChunkBytes == FWriteEnd)
            FWrite = FWriteEnd = nullptr;
        UnmapLogChunk(FChunks[FDropped]);
        FChunks[FDropped] = nullptr;
    }
}

bool TvqDecisionLog::TakeSlow(int32_t &Decision)
{
    std::size_t at = FTakeEndOffset - static_cast<std::size_t>(FTakeEnd - FTakeAt);
    DropBefore(at);
    const std::size_t size = ByteSize();
    FTakeAt = FTakeEnd = nullptr;
    FTakeEndOffset = at;
    if (at >= size)
        return false;
    if (!Read(at, Decision))
        return false;
    // The window runs to the end of the chunk the next decision is in, or of the log, or to the next wide
    // decision, so that a byte in it is a decision as it stands.
    FTakeEndOffset = at;
    if (at < size) {
        const std::size_t end = std::min(size, ((at >> kChunkShift) + 1) << kChunkShift);
        FTakeAt = &ByteAt(at);
        const void *wide = std::memchr(FTakeAt, 255, end - at);
        FTakeEnd = wide ? static_cast<const uint8_t *>(wide) : FTakeAt + (end - at);
        FTakeEndOffset = at + static_cast<std::size_t>(FTakeEnd - FTakeAt);
    }
    return true;
}

void TvqDecisionLog::ReverseFrom(std::size_t Offset)
{
    // The run's ends are swapped a stretch at a time, each as long as both ends have in their chunks (the
    // whole run's half where it lies in one chunk), eight bytes from each end at a time: a path's decisions
    // are turned around at every statement, and a long statement's span chunks.
    std::size_t i = Offset;
    std::size_t end = ByteSize();
    while (end - i >= 2) {
        uint8_t *first = &ByteAt(i);
        uint8_t *last = &ByteAt(end - 1) + 1;
        std::size_t k =
            std::min({kChunkBytes - (i & kChunkMask), ((end - 1) & kChunkMask) + 1, (end - i) / 2});
        i += k;
        end -= k;
        for (; k >= 8; k -= 8) {
            last -= 8;
            uint64_t front = 0;
            uint64_t back = 0;
            std::memcpy(&front, first, sizeof front);
            std::memcpy(&back, last, sizeof back);
            front = __builtin_bswap64(front);
            back = __builtin_bswap64(back);
            std::memcpy(first, &back, sizeof back);
            std::memcpy(last, &front, sizeof front);
            first += 8;
        }
        for (; k != 0; --k)
            std::swap(*first++, *--last);
    }
}

void TvqDecisionLog::ClearSlow()
{
    const bool keepFirst = !FChunks.empty() && FChunks.front();
    for (std::size_t i = keepFirst ? 1 : 0; i < FChunks.size(); ++i)
        UnmapLogChunk(FChunks[i]);
    FChunks.resize(keepFirst ? 1 : 0);
    FWrite = keepFirst ? FChunks.front() : nullptr;
    FWriteEnd = keepFirst ? FWrite + kChunkBytes : nullptr;
    FDropped = 0;
    FCount = 0;
    FTakeAt = FTakeEnd = nullptr;
    FTakeEndOffset = 0;
}

std::size_t TvqDecisionLog::HeldBytes() const
{
    std::size_t held = 0;
    for (const uint8_t *chunk : FChunks)
        if (chunk)
            held += kChunkBytes;
    return held;
}

TvqWayPoint *NewResultRoot(int32_t TokenIndex)
{
    TvqWayPoint *p = NewWayPoint(nullptr, kNoDecision);
    p->TokenIndex = TokenIndex;
    return p;
}

TvqWayPoint *NewGraft(TvqWayPoint *Prefix, TvqWayPoint *Reused)
{
    // Both records written once each (the link's fields are not those of an ordinary way point).
    TvqWayPointThreadCache &c = tlCache;
    TvqWayPoint *link = c.Take();
    TvqWayPoint *head = c.Take();
    ++c.Links;
    link->Parent = Prefix;
    if (Prefix)
        ++Prefix->RefCount;
    link->RefCount = 1;
    link->TokenIndex = kLinkTokenIndex;
    std::memcpy(&link->Decision, &Reused, sizeof Reused);
    ++Reused->RefCount;
    head->Parent = link;
    head->RefCount = 0;
    head->TokenIndex = Reused->TokenIndex;
    head->Decision = kNoDecision;
    head->Mark = 0;
    return head;
}

bool WayPointLinksAlive()
{
    return tlCache.Links != 0;
}

std::vector<int32_t> WayPointDecisions(TvqWayPoint *Head, const TvqDecisionLog *Log)
{
    std::vector<int32_t> out;
    TvqPathWalker walker(Head);
    bool logged = false;
    while (TvqWayPoint *p = walker.Next()) {
        ForEachWayPointDecision(p, [&out](int32_t Decision) { out.push_back(Decision); });
        logged = IsWayPointLogRoot(p);
    }
    std::reverse(out.begin(), out.end());
    if (logged && Log) {
        std::vector<int32_t> all;
        all.reserve(static_cast<std::size_t>(Log->Count()) + out.size());
        std::size_t at = 0;
        for (int32_t d = 0; Log->Read(at, d);)
            all.push_back(d);
        all.insert(all.end(), out.begin(), out.end());
        return all;
    }
    return out;
}

void TvqQBWayPointsCache::FreeWayPoint(TvqWayPoint *P)
{
    if (P->Parent)
        ReleaseWayPoint(P->Parent);
    if (IsWayPointLink(P)) {
        --tlCache.Links;
        ReleaseWayPoint(WayPointLinkTarget(P));
    }
    FreeRecord(P);
}

void TvqQBWayPointsCache::Trim()
{
    TvqWayPointThreadCache &c = tlCache;
    TSharedArena &s = Shared();
    if (c.Live != 0 || s.BlockCount.load(std::memory_order_relaxed) <= kKeptBlocks)
        return;
    std::lock_guard<std::mutex> guard(s.Lock);
    // Every record carved must be free, in the shared pool or this thread's chains: another thread's cache
    // holds some, so a busy process trims at a quieter moment.
    const int64_t carved = static_cast<int64_t>(s.Blocks.size()) * kBlockSize - s.FreshLeft;
    TSpareChain &spare = tlSpare;
    if (s.FreeCount + c.FreeCount() + spare.Count != carved)
        return;
    for (TvqWayPoint *block : s.Blocks)
        UnmapBlock(block);
    s.Blocks.clear();
    s.BlockCount.store(0, std::memory_order_relaxed);
    s.Chains.clear();
    s.FreeCount = 0;
    s.Fresh = nullptr;
    s.FreshLeft = 0;
    c.SetFreeChain(nullptr, 0);
    spare = TSpareChain{nullptr, 0};
}

int64_t TvqQBWayPointsCache::MappedCount()
{
    return Shared().BlockCount.load(std::memory_order_relaxed) * kBlockSize;
}

int64_t TvqQBWayPointsCache::LiveCount()
{
    return tlCache.Live;
}

int64_t TvqQBWayPointsCache::PeakLiveCount()
{
    NotePeak(tlCache);
    return tlCache.Peak;
}

void TvqQBWayPointsCache::ResetPeak()
{
    tlCache.Peak = tlCache.Live;
}

void TvqWayPointsList::AddAll(const TvqWayPointsList &Other)
{
    FItems.reserve(FItems.size() + Other.FItems.size());
    for (TvqWayPoint *p : Other.FItems)
        if (p) {
            AddRefWayPoint(p);
            FItems.push_back(p);
        }
}

void TvqWayPointsList::Assign(const TvqWayPointsList &Other)
{
    if (&Other == this)
        return;
    Clear();
    AddAll(Other);
}

void TvqWayPointsList::ReleaseAll()
{
    for (std::size_t i = FItems.size(); i-- > 0;)
        if (FItems[i])
            ReleaseWayPoint(FItems[i]);
    FItems.clear();
}

void TvqWayPointsList::Delete(int Index)
{
    TvqWayPoint *p = FItems[static_cast<std::size_t>(Index)];
    FItems.erase(FItems.begin() + Index);
    if (p)
        ReleaseWayPoint(p);
}

TvqWayPointsList *TvqQBWayPointListsCache::Acquire()
{
    TListPool &pool = ListPool();
    {
        std::lock_guard<std::mutex> guard(pool.Lock);
        if (!pool.Lists.empty()) {
            TvqWayPointsList *list = pool.Lists.back();
            pool.Lists.pop_back();
            return list;
        }
    }
    return new TvqWayPointsList;
}

void TvqQBWayPointListsCache::Release(TvqWayPointsList *List)
{
    if (!List)
        return;
    List->Clear();
    TListPool &pool = ListPool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    pool.Lists.push_back(List);
}

int TvqQBWayPointListsCache::PooledCount()
{
    TListPool &pool = ListPool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    return static_cast<int>(pool.Lists.size());
}
