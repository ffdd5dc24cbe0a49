// Way points, the ordered lists of live paths, and the two global caches the parsers share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// One step of a parse path. A path is its head way point and, through Parent, every decision recorded
// before. Reference counts are plain integers: way points belong to one parse on one thread.
struct TvqWayPoint
{
    TvqWayPoint *Parent;
    int32_t RefCount;
    // Index of the last token the path consumed; -1 when none.
    int32_t TokenIndex;
    // The alternative recorded here; loops record 1 for one more iteration and 0 for leaving.
    int32_t Decision;
    // Set on the head that starts a loop iteration whose body can match empty (see the grammar
    // recogniser); 0 elsewhere.
    int32_t Mark;
};

// A new way point continuing Parent (which gains a reference) with Decision; RefCount 0, so the caller
// takes the first reference with AddRefWayPoint.
TvqWayPoint *NewWayPoint(TvqWayPoint *Parent, int32_t Decision);

// Grafts. A rule result computed once is kept as paths that start at a result root of their own; each
// path that reuses it gets a graft: a head with no decision whose parent is a link record pointing both
// at the reused path (through the link's Decision and Mark bytes) and, as its Parent, at the path it
// continues. Read through TvqPathWalker, a grafted path has the same steps as one that ran the rule.
//
// The Decision of way points that record none: graft heads and result roots.
constexpr int32_t kNoDecision = INT32_MIN;
// The TokenIndex that tells a link record; no other way point has it.
constexpr int32_t kLinkTokenIndex = INT32_MIN;

inline bool IsWayPointLink(const TvqWayPoint *P)
{
    return P->TokenIndex == kLinkTokenIndex;
}
// The reused path a link record points at.
inline TvqWayPoint *WayPointLinkTarget(const TvqWayPoint *Link)
{
    static_assert(offsetof(TvqWayPoint, Mark) == offsetof(TvqWayPoint, Decision) + 4 &&
                      offsetof(TvqWayPoint, Decision) % alignof(TvqWayPoint *) == 0,
                  "a link keeps its target in Decision and Mark");
    TvqWayPoint *target;
    std::memcpy(&target, &Link->Decision, sizeof target);
    return target;
}
// Blocks. A lone path records one decision after another; while its head is held by the path alone, the
// next decisions go into that head, up to kBlockDecisions of them, instead of a record each. A block keeps
// its decision bytes in Decision and Mark (bytes 0 to 6, the oldest first) and 0x80 | their count in the
// last byte: its Mark is negative, which no loop's mark is (those count up from 1) nor a link's (a
// pointer's top bits are clear).
constexpr int kBlockDecisions = 7;
inline bool IsWayPointBlock(const TvqWayPoint *P)
{
    return P->Mark < 0;
}
// A block's bytes as a word: the decisions from the low byte up, the count in the top byte's low bits.
inline uint64_t WayPointBlockWord(const TvqWayPoint *P)
{
    uint64_t word;
    std::memcpy(&word, &P->Decision, sizeof word);
    return word;
}
inline int WayPointBlockCount(uint64_t Word)
{
    return static_cast<int>((Word >> 56) & 0x7f);
}
// Whether P records a decision (one, or a block of them).
inline bool WayPointDecides(const TvqWayPoint *P)
{
    return IsWayPointBlock(P) || P->Decision != kNoDecision;
}
// Visit(decision) for each decision P records, the newest first, as a walk from a head meets them.
template <class F> void ForEachWayPointDecision(const TvqWayPoint *P, F &&Visit)
{
    if (IsWayPointBlock(P)) {
        const uint64_t word = WayPointBlockWord(P);
        for (int i = WayPointBlockCount(word); i-- > 0;)
            Visit(static_cast<int32_t>((word >> (8 * i)) & 0xff));
    } else if (P->Decision != kNoDecision) {
        Visit(P->Decision);
    }
}

// A result root (no parent, no decision) standing before the token after TokenIndex; RefCount 0.
TvqWayPoint *NewResultRoot(int32_t TokenIndex);
// A graft head continuing Prefix with the path Reused (which ends at a result root): RefCount 0; the
// head stands where Reused stands. Prefix and Reused each gain a reference.
TvqWayPoint *NewGraft(TvqWayPoint *Prefix, TvqWayPoint *Reused);

// Decisions kept compactly: a byte each, 255 and four more bytes for one that does not fit. The bytes
// live in chunks mapped on their own, so that a huge statement's log grows without copying, and a
// reader that takes the decisions (Take) gives each chunk back to the system once it has read past it:
// by the time a long statement's tree is built, its decisions hold no memory.
class TvqDecisionLog
{
public:
    static constexpr std::size_t kChunkBytes = std::size_t(1) << 16;

    TvqDecisionLog() = default;
    TvqDecisionLog(const TvqDecisionLog &) = delete;
    TvqDecisionLog &operator=(const TvqDecisionLog &) = delete;
    ~TvqDecisionLog();

    void Append(int32_t Decision)
    {
        if (Decision >= 0 && Decision < 255 && FWrite != FWriteEnd) [[likely]] {
            *FWrite++ = static_cast<uint8_t>(Decision);
            ++FCount;
            return;
        }
        AppendSlow(Decision, false);
    }
    // The decision at Offset, which moves past it; false at the end.
    bool Read(std::size_t &Offset, int32_t &Decision) const
    {
        if (Offset >= ByteSize())
            return false;
        const uint8_t b = FChunks[Offset >> kChunkShift][Offset & kChunkMask];
        ++Offset;
        if (b != 255) [[likely]] {
            Decision = b;
            return true;
        }
        Decision = ReadWide(Offset);
        Offset += sizeof Decision;
        return true;
    }
    // The next decision of one read through the log from its start, which gives back the chunks it has
    // read past, so that nothing can read them again (Read included) until the log is cleared; false at
    // the end (decisions appended later follow).
    bool Take(int32_t &Decision)
    {
        if (FTakeAt != FTakeEnd) [[likely]] {
            Decision = *FTakeAt++;
            return true;
        }
        return TakeSlow(Decision);
    }
    // Take's window, for a reader that keeps its place in a register (the replay program): the bytes from
    // TakeAt up to TakeEnd are decisions of one byte (the window ends before a wide one). The reader puts
    // back where it stands (PutTakeAt) before it calls Take for what the window does not hold.
    const uint8_t *TakeAt() const { return FTakeAt; }
    const uint8_t *TakeEnd() const { return FTakeEnd; }
    void PutTakeAt(const uint8_t *At) { FTakeAt = At; }
    // Decisions found last to first: each is appended with its bytes reversed, then ReverseFrom (the size
    // before the first) turns the run around, so that a chain of parents needs no list of its own.
    void AppendBackward(int32_t Decision)
    {
        if (Decision >= 0 && Decision < 255 && FWrite != FWriteEnd) [[likely]] {
            *FWrite++ = static_cast<uint8_t>(Decision);
            ++FCount;
            return;
        }
        AppendSlow(Decision, true);
    }
    // AppendBackward of each decision P records (newest first).
    void AppendBackwardWayPoint(const TvqWayPoint *P)
    {
        ForEachWayPointDecision(P, [this](int32_t Decision) { AppendBackward(Decision); });
    }
    // AppendBackward of the decisions of P and its parents up to the first way point that records none,
    // which it returns (null past the root).
    TvqWayPoint *AppendBackwardPath(TvqWayPoint *P);
    // AppendBackwardPath of a path whose head's reference the caller hands over: the way points that
    // nothing else holds go back to the thread's free records as their decisions are read, instead of in
    // a walk of their own after. It may stop before AppendBackwardPath would; it returns the way point
    // where it stopped (null past the root), on which the caller then holds a reference.
    TvqWayPoint *AppendBackwardPathReleasing(TvqWayPoint *P);
    void ReverseFrom(std::size_t Offset);
    std::size_t ByteSize() const
    {
        return FChunks.size() * kChunkBytes - static_cast<std::size_t>(FWriteEnd - FWrite);
    }
    int Count() const { return FCount; }
    bool IsEmpty() const { return FCount == 0; }
    // Forgets every decision. The first chunk stays for the next statement (unless a reader took it);
    // the others go back.
    void Clear()
    {
        // Mostly one chunk is held, the first (a short statement's; a reader gives back none before it).
        if (FChunks.size() == 1 && FChunks.front()) [[likely]] {
            FWrite = FChunks.front();
            FWriteEnd = FWrite + kChunkBytes;
            FDropped = 0;
            FCount = 0;
            FTakeAt = FTakeEnd = nullptr;
            FTakeEndOffset = 0;
            return;
        }
        ClearSlow();
    }
    void Swap(TvqDecisionLog &Other)
    {
        FChunks.swap(Other.FChunks);
        std::swap(FWrite, Other.FWrite);
        std::swap(FWriteEnd, Other.FWriteEnd);
        std::swap(FDropped, Other.FDropped);
        std::swap(FCount, Other.FCount);
        std::swap(FTakeAt, Other.FTakeAt);
        std::swap(FTakeEnd, Other.FTakeEnd);
        std::swap(FTakeEndOffset, Other.FTakeEndOffset);
    }
    // Bytes of the chunks held now (for tests).
    std::size_t HeldBytes() const;

private:
    static constexpr int kChunkShift = 16;
    static constexpr std::size_t kChunkMask = kChunkBytes - 1;
    static_assert(kChunkBytes == std::size_t(1) << kChunkShift, "a chunk is found by a shift");
    void AppendSlow(int32_t Decision, bool Backward);
    void ClearSlow();
    // The walk of both: with Release, the way points read go back to the free records.
    template <bool Release> TvqWayPoint *AppendPath(TvqWayPoint *P);
    void PushByte(uint8_t Byte)
    {
        if (FWrite == FWriteEnd)
            NewChunk();
        *FWrite++ = Byte;
    }
    void NewChunk();
    // The four bytes of a wide decision from Offset on (they may run into the next chunk).
    int32_t ReadWide(std::size_t Offset) const;
    void DropBefore(std::size_t Offset);
    bool TakeSlow(int32_t &Decision);
    uint8_t &ByteAt(std::size_t Offset) const { return FChunks[Offset >> kChunkShift][Offset & kChunkMask]; }

    // Null for a chunk a reader gave back.
    std::vector<uint8_t *> FChunks;
    // Where the next byte goes in the last chunk, and that chunk's end; both null without a chunk to write.
    uint8_t *FWrite = nullptr;
    uint8_t *FWriteEnd = nullptr;
    // Chunks from the first on that Take gave back.
    std::size_t FDropped = 0;
    int FCount = 0;
    // Take reads from FTakeAt up to FTakeEnd, which stands at the log's offset FTakeEndOffset (past the
    // end of that window Take looks again where it stands).
    const uint8_t *FTakeAt = nullptr;
    const uint8_t *FTakeEnd = nullptr;
    std::size_t FTakeEndOffset = 0;
};

// The root a long recognition leaves at the top of the path all its paths share, once it moved that
// path's decisions into a decision log of its parser (see TvqGrammarParser): no parent, no decision.
constexpr int32_t kLogTokenIndex = INT32_MIN + 1;
inline bool IsWayPointLogRoot(const TvqWayPoint *P)
{
    return P->TokenIndex == kLogTokenIndex;
}

// Walks a path from its head to its root as it reads: a link record leads into the reused path, whose
// result root is followed by the path the graft continues. Link records are never returned; graft heads
// and result roots are (their Decision is kNoDecision).
class TvqPathWalker
{
public:
    explicit TvqPathWalker(TvqWayPoint *Head) : FAt(Head) {}
    // The next way point towards the root; nullptr past the root.
    TvqWayPoint *Next()
    {
        while (FAt && IsWayPointLink(FAt)) {
            FPrefixes.push_back(FAt->Parent);
            FAt = WayPointLinkTarget(FAt);
        }
        TvqWayPoint *p = FAt;
        if (!p)
            return nullptr;
        FAt = p->Parent;
        if (!FAt && !FPrefixes.empty()) {
            FAt = FPrefixes.back();
            FPrefixes.pop_back();
        }
        return p;
    }

private:
    TvqWayPoint *FAt;
    std::vector<TvqWayPoint *> FPrefixes;
};

// Whether this thread has link records alive; while it has none, no path holds a graft.
bool WayPointLinksAlive();

// The decisions of the path ending at Head, root first, grafts read as the steps they stand for; a path
// that ends at a log root, with the decisions of Log before them.
std::vector<int32_t> WayPointDecisions(TvqWayPoint *Head, const TvqDecisionLog *Log = nullptr);
// Replaces each of the Count heads in Items by a new way point continuing it with Decision; the
// reference the slot held on the old head becomes the new head's reference on its parent, and the slot
// holds the new head's only reference.
void ContinueWayPoints(TvqWayPoint **Items, std::size_t Count, int32_t Decision);
inline int32_t AddRefWayPoint(TvqWayPoint *P)
{
    return ++P->RefCount;
}
// Drops one reference: walking up from P, every way point whose count is exactly 1 is freed; the first
// one with another count loses one reference. Returns that count, 0 when the walk ran off the root.
// Iterative, so a long chain does not deepen the call stack. A freed link record also releases the
// path it points at (after the walk).
int32_t ReleaseWayPointChain(TvqWayPoint *P);
// Most releases only count down a shared way point: that case stays inline.
inline int32_t ReleaseWayPoint(TvqWayPoint *P)
{
    if (P && P->RefCount != 1)
        return --P->RefCount;
    return ReleaseWayPointChain(P);
}
inline int32_t AdvanceWayPoint(TvqWayPoint *P)
{
    return ++P->TokenIndex;
}

// One thread's free way-point records and statistics (see TvqQBWayPointsCache). A parser may keep a
// reference to its thread's cache for the length of one recognition.
struct TvqWayPointThreadCache
{
    // Free records a thread keeps at most in its free chain (see GiveBack).
    static constexpr int64_t kKeptFree = 8 * 512;

    TvqWayPoint *FreeHead = nullptr;
    int64_t Live = 0;
    // The free chain holds LiveFloor + kKeptFree - Live records (see FreeCount): they are counted where
    // the chain is traded, so that taking or freeing a record counts only Live, and the chain holds more
    // than it keeps once Live falls below LiveFloor.
    int64_t LiveFloor = -kKeptFree;
    int64_t Peak = 0;
    // Link records alive: while there are none, releases need not look for them.
    int64_t Links = 0;

    TvqWayPointThreadCache() = default;
    TvqWayPointThreadCache(const TvqWayPointThreadCache &) = delete;
    TvqWayPointThreadCache &operator=(const TvqWayPointThreadCache &) = delete;
    // Gives the free records back to the shared arena for other threads.
    ~TvqWayPointThreadCache();
    static TvqWayPointThreadCache &Current();
    int64_t FreeCount() const { return LiveFloor + kKeptFree - Live; }

    // A free record, counted live (the peak is noted where the count falls, not here).
    [[gnu::always_inline]] TvqWayPoint *Take()
    {
        if (!FreeHead) [[unlikely]]
            Refill();
        TvqWayPoint *p = FreeHead;
        FreeHead = p->Parent;
        ++Live;
        return p;
    }
    // Continue for the head of a lone path (never null), which takes the decision in place where it can
    // (see kBlockDecisions): held by Slot alone, recording a block with room or a decision of a byte (and
    // no loop's mark). Returns the head.
    [[gnu::always_inline]] TvqWayPoint *ContinueInBlock(TvqWayPoint *&Slot, int32_t Decision)
    {
        TvqWayPoint *const head = Slot;
        if (head->RefCount == 1 && static_cast<uint32_t>(Decision) < 255u) {
            // The bytes of Decision and Mark: a block's count is its top byte less 0x80.
            auto *const bytes = reinterpret_cast<uint8_t *>(&head->Decision);
            const uint32_t count = static_cast<uint32_t>(bytes[7]) - 0x80;
            if (count < kBlockDecisions) {
                bytes[count] = static_cast<uint8_t>(Decision);
                ++bytes[7];
                return head;
            }
            // A decision of a byte and no mark leave the other bytes 0.
            if (static_cast<uint32_t>(head->Decision) < 255u && head->Mark == 0) {
                bytes[1] = static_cast<uint8_t>(Decision);
                bytes[7] = 0x82;
                return head;
            }
        }
        TvqWayPoint *p = Take();
        p->Parent = head;
        p->RefCount = 1;
        p->TokenIndex = head->TokenIndex;
        p->Decision = Decision;
        p->Mark = 0;
        Slot = p;
        return p;
    }
    // As ContinueWayPoints for one slot.
    void Continue(TvqWayPoint *&Slot, int32_t Decision)
    {
        TvqWayPoint *p = Take();
        TvqWayPoint *parent = Slot;
        p->Parent = parent;
        p->RefCount = 1;
        p->TokenIndex = parent ? parent->TokenIndex : -1;
        p->Decision = Decision;
        p->Mark = 0;
        Slot = p;
    }
    // Called with no free record: takes the spare chain, a chain of the shared pool or a fresh batch.
    void Refill();
    // Called past kKeptFree free records: the free chain becomes the spare or goes to the pool.
    void GiveBack();
    // The free chain is now Head, of Count records.
    void SetFreeChain(TvqWayPoint *Head, int64_t Count)
    {
        FreeHead = Head;
        LiveFloor = Live + Count - kKeptFree;
    }
};

// The global way-point allocator. Records come from large blocks through a per-thread free list, so the
// hot path takes no lock and calls no general-purpose allocator; a thread that ends gives its free
// records back for other threads, and Trim gives blocks back to the system. The statistics are per
// thread.
class TvqQBWayPointsCache
{
public:
    static TvqWayPoint *NewWayPoint(TvqWayPoint *Parent, int32_t Decision)
    {
        return ::NewWayPoint(Parent, Decision);
    }
    // Releases P's parent (when set) and frees P.
    static void FreeWayPoint(TvqWayPoint *P);

    // After a huge parse: when this thread holds no way point alive and no other thread holds any record,
    // gives the blocks of records back to the system, so that the memory serves what comes next (the
    // tree). Does nothing while the records fit in a few blocks.
    static void Trim();
    // Records in the blocks mapped now, free or alive, over all threads.
    static int64_t MappedCount();
    // Way points of this thread now alive, and the most alive at once since ResetPeak.
    static int64_t LiveCount();
    static int64_t PeakLiveCount();
    static void ResetPeak();
};

// An ordered list of path heads; every entry holds one reference on its way point, except while
// MoveFrom and PutItem move references without counting.
class TvqWayPointsList
{
public:
    TvqWayPointsList() = default;
    TvqWayPointsList(const TvqWayPointsList &) = delete;
    TvqWayPointsList &operator=(const TvqWayPointsList &) = delete;
    ~TvqWayPointsList() { Clear(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    TvqWayPoint *GetItem(int Index) const { return FItems[static_cast<std::size_t>(Index)]; }
    // Plain store: moves no reference.
    void PutItem(int Index, TvqWayPoint *P) { FItems[static_cast<std::size_t>(Index)] = P; }
    // The entry itself, for a caller that stores in it only as PutItem does.
    TvqWayPoint *&ItemSlot(int Index) { return FItems[static_cast<std::size_t>(Index)]; }

    // Appends P and takes a reference.
    void Add(TvqWayPoint *P)
    {
        AddRefWayPoint(P);
        FItems.push_back(P);
    }
    // Appends every non-null entry of Other in order, taking references; Other is unchanged.
    void AddAll(const TvqWayPointsList &Other);
    // Clear, then Add of every entry of Other in order.
    void Assign(const TvqWayPointsList &Other);
    // Clear, then takes Other's entries in order without touching counts, and empties Other.
    void MoveFrom(TvqWayPointsList &Other)
    {
        if (&Other == this)
            return;
        Clear();
        FItems.swap(Other.FItems);
    }
    // Releases every entry (last to first) and empties the list.
    void Clear()
    {
        if (!FItems.empty())
            ReleaseAll();
    }
    // Removes the entry and releases it.
    void Delete(int Index);
    // Keeps the first Count entries, releasing the others (last to first).
    void Truncate(int Count)
    {
        while (FItems.size() > static_cast<std::size_t>(Count)) {
            TvqWayPoint *p = FItems.back();
            FItems.pop_back();
            if (p)
                ReleaseWayPoint(p);
        }
    }

    // As ContinueWayPoints on every entry, with records from Cache (this thread's).
    void ContinueAll(TvqWayPointThreadCache &Cache, int32_t Decision)
    {
        for (TvqWayPoint *&p : FItems)
            Cache.Continue(p, Decision);
    }
    // Room for Count entries in all, so that adding up to that many does not grow the list.
    void Reserve(int Count) { FItems.reserve(static_cast<std::size_t>(Count)); }
    // Keeps the entries for which Keep answers true, in order, releasing the others; one pass.
    template <class F> void Filter(F &&Keep)
    {
        std::size_t out = 0;
        for (std::size_t i = 0; i < FItems.size(); ++i) {
            TvqWayPoint *p = FItems[i];
            if (Keep(p))
                FItems[out++] = p;
            else
                ReleaseWayPoint(p);
        }
        FItems.resize(out);
    }

    std::vector<TvqWayPoint *>::const_iterator begin() const { return FItems.begin(); }
    std::vector<TvqWayPoint *>::const_iterator end() const { return FItems.end(); }

private:
    friend class TvqBaseParser;
    void ReleaseAll();
    std::vector<TvqWayPoint *> FItems;
};

// The global pool of empty path lists, shared by every parser in every thread; its lock is held only to
// pop or push a list.
class TvqQBWayPointListsCache
{
public:
    // The most recently returned list, or a new one when the pool is empty.
    static TvqWayPointsList *Acquire();
    // Clears the list (outside the lock) and puts it back.
    static void Release(TvqWayPointsList *List);
    // Lists waiting in the pool (for tests).
    static int PooledCount();
};
