#include "sqlcore/parser/vqWayPoints.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// A path of Length way points under a root (decisions 0 and 1 by turns), held once.
TvqWayPoint *MakePath(int Length)
{
    TvqWayPoint *p = NewWayPoint(nullptr, 0);
    for (int i = 0; i < Length; ++i)
        p = NewWayPoint(p, i & 1);
    AddRefWayPoint(p);
    return p;
}

} // namespace

TEST(WayPoints, ReleasingTheLastReferenceFreesUpToTheSharedAncestor)
{
    const int64_t before = TvqQBWayPointsCache::LiveCount();
    TvqWayPoint *root = NewWayPoint(nullptr, 0);
    AddRefWayPoint(root);
    TvqWayPoint *shared = NewWayPoint(root, 1);
    AddRefWayPoint(shared); // held by "another list"
    TvqWayPoint *p = shared;
    for (int i = 0; i < 10; ++i)
        p = NewWayPoint(p, i);
    AddRefWayPoint(p);
    EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before + 12);
    // shared: one reference of its own plus its child.
    EXPECT_EQ(shared->RefCount, 2);
    EXPECT_EQ(ReleaseWayPoint(p), 1);
    EXPECT_EQ(shared->RefCount, 1);
    EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before + 2);
    EXPECT_EQ(ReleaseWayPoint(shared), 1); // root keeps its own reference
    EXPECT_EQ(ReleaseWayPoint(root), 0);
    EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before);
}

TEST(WayPoints, LongChainsAreFreedWithoutRecursion)
{
    const int64_t before = TvqQBWayPointsCache::LiveCount();
    TvqWayPoint *p = MakePath(2000000);
    EXPECT_EQ(ReleaseWayPoint(p), 0);
    EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before);
}

TEST(WayPoints, TheBlocksOfAHugeParseGoBackOnceItsWayPointsAreFreed)
{
    TvqWayPoint *p = MakePath(2000000);
    EXPECT_GE(TvqQBWayPointsCache::MappedCount(), 2000000);
    // Nothing goes while a way point is alive.
    TvqQBWayPointsCache::Trim();
    EXPECT_GE(TvqQBWayPointsCache::MappedCount(), 2000000);
    EXPECT_EQ(ReleaseWayPoint(p), 0);
    TvqQBWayPointsCache::Trim();
    EXPECT_LT(TvqQBWayPointsCache::MappedCount(), 2000000);
    // Records come from new blocks afterwards.
    TvqWayPoint *q = NewWayPoint(nullptr, 4);
    AddRefWayPoint(q);
    EXPECT_EQ(q->Decision, 4);
    EXPECT_EQ(ReleaseWayPoint(q), 0);
}

TEST(WayPoints, RecordsAThreadFreedServeOthersAndTrimAfterItEnds)
{
    // A thread frees far more records than it keeps and ends: what it freed (its spare chain too) serves
    // another thread without new blocks, and goes back to the system once free again.
    constexpr int kRecords = 300000;
    const auto makeAndFree = [] { EXPECT_EQ(ReleaseWayPoint(MakePath(kRecords)), 0); };
    std::thread(makeAndFree).join();
    const int64_t mapped = TvqQBWayPointsCache::MappedCount();
    EXPECT_GE(mapped, kRecords);
    TvqWayPoint *p = MakePath(kRecords);
    EXPECT_EQ(TvqQBWayPointsCache::MappedCount(), mapped);
    EXPECT_EQ(ReleaseWayPoint(p), 0);
    TvqQBWayPointsCache::Trim();
    EXPECT_LT(TvqQBWayPointsCache::MappedCount(), kRecords);
}

TEST(WayPoints, RecordsALiveThreadFreedServeOthers)
{
    // What a thread frees in bulk serves the others while it lives, and a thread that needs one record
    // takes no big chain with it: neither holds memory the others then map anew.
    constexpr int kRecords = 300000;
    const auto makeAndFree = [] { EXPECT_EQ(ReleaseWayPoint(MakePath(kRecords)), 0); };
    struct TCase
    {
        const char *Name;
        // Frees kRecords; the thread that stays alive meanwhile (the freeing one or another) holds one
        // record while a third thread makes kRecords.
        bool FreeingThreadStays;
    };
    for (const TCase &c : {TCase{"the freeing thread stays", true}, TCase{"another thread takes one", false}}) {
        // What earlier cases freed goes back to the system, so that it serves no one here.
        TvqQBWayPointsCache::Trim();
        std::promise<void> ready;
        std::promise<void> done;
        std::shared_future<void> doneFuture = done.get_future().share();
        if (!c.FreeingThreadStays)
            std::thread(makeAndFree).join();
        std::thread stays([&] {
            if (c.FreeingThreadStays)
                makeAndFree();
            TvqWayPoint *held = NewWayPoint(nullptr, 0);
            AddRefWayPoint(held);
            ready.set_value();
            doneFuture.wait();
            ReleaseWayPoint(held);
        });
        ready.get_future().wait();
        // A new thread, whose own chains hold nothing, makes them.
        std::thread([&c] {
            const int64_t mapped = TvqQBWayPointsCache::MappedCount();
            TvqWayPoint *p = MakePath(kRecords);
            EXPECT_LT(TvqQBWayPointsCache::MappedCount() - mapped, kRecords / 2) << c.Name;
            EXPECT_EQ(ReleaseWayPoint(p), 0);
        }).join();
        done.set_value();
        stays.join();
    }
}

TEST(WayPoints, ChildrenCopyTheTokenIndexOfTheirParent)
{
    TvqWayPoint *root = NewWayPoint(nullptr, 0);
    EXPECT_EQ(root->TokenIndex, -1);
    AddRefWayPoint(root);
    AdvanceWayPoint(root);
    TvqWayPoint *child = NewWayPoint(root, 3);
    AddRefWayPoint(child);
    AdvanceWayPoint(root);
    EXPECT_EQ(child->TokenIndex, 0);
    EXPECT_EQ(root->TokenIndex, 1);
    ReleaseWayPoint(child);
    ReleaseWayPoint(root);
}

TEST(WayPoints, ALonePathKeepsItsDecisionsInBlocksWhileItsHeadIsHeldAlone)
{
    // A lone path records Length decisions. Up to seven of them go into a head held by the path alone;
    // after the one at At, the head is also held elsewhere (which keeps reading the decisions it had),
    // or the decision at At is recorded and marked as a loop marks an iteration's start (the mark
    // stays), or it is wide. Every way reads the
    // decisions back, and the records they take are counted (the root included).
    enum class Then { Nothing, Shared, Marked, Wide };
    struct Case
    {
        int Length;
        Then What;
        int At;
        int64_t Records;
    };
    const Case cases[] = {
        {1, Then::Nothing, 0, 2},  {7, Then::Nothing, 0, 2}, {8, Then::Nothing, 0, 3},
        {20, Then::Nothing, 0, 4}, {20, Then::Shared, 2, 5}, {20, Then::Marked, 2, 6},
        {20, Then::Wide, 3, 6},    {20, Then::Shared, 6, 4}, {20, Then::Marked, 0, 5},
    };
    for (const Case &c : cases) {
        const std::string where =
            std::to_string(c.Length) + " / " + std::to_string(int(c.What)) + " / " + std::to_string(c.At);
        const int64_t before = TvqQBWayPointsCache::LiveCount();
        TvqWayPoint *root = NewWayPoint(nullptr, kNoDecision);
        AddRefWayPoint(root);
        TvqWayPoint *head = root;
        TvqWayPoint *shared = nullptr;
        TvqWayPoint *marked = nullptr;
        std::vector<int32_t> decisions;
        for (int i = 0; i < c.Length; ++i) {
            const int32_t d = c.What == Then::Wide && i == c.At ? 300 : (i * 37 + 3) % 255;
            // A loop marks the way point it records an iteration's start in, a record of its own.
            if (i == c.At && c.What == Then::Marked) {
                TvqWayPointThreadCache::Current().Continue(head, d);
                (marked = head)->Mark = 5;
            } else {
                TvqWayPointThreadCache::Current().ContinueInBlock(head, d);
            }
            decisions.push_back(d);
            if (i == c.At && c.What == Then::Shared)
                AddRefWayPoint(shared = head);
        }
        EXPECT_EQ(TvqQBWayPointsCache::LiveCount() - before, c.Records) << where;
        EXPECT_EQ(WayPointDecisions(head), decisions) << where;
        if (shared) {
            EXPECT_EQ(WayPointDecisions(shared),
                      std::vector<int32_t>(decisions.begin(), decisions.begin() + c.At + 1))
                << where;
            ReleaseWayPoint(shared);
        }
        if (marked) {
            EXPECT_EQ(marked->Mark, 5) << where;
        }
        ReleaseWayPoint(head);
        EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before) << where;
    }
}

TEST(WayPoints, ThePeakIsTheMostAliveAtOnceHoweverTheyGo)
{
    // Length way points made on a path of their own (NewWayPoint for the first, ContinueWayPoints on),
    // then Freed of them given back by one of the ways records go: the peak since ResetPeak counts them
    // all, asked before or after they go, and another ResetPeak starts from those still alive.
    enum TGo { goRelease, goFreeHead, goReadReleasing, goStay };
    const struct
    {
        int Length;
        TGo Go;
    } cases[] = {{1, goRelease},   {40, goRelease},       {1, goFreeHead},
                 {40, goFreeHead}, {40, goReadReleasing}, {40, goStay}};
    for (const auto &c : cases) {
        const std::string where = std::to_string(c.Length) + " / " + std::to_string(c.Go);
        const int64_t before = TvqQBWayPointsCache::LiveCount();
        TvqQBWayPointsCache::ResetPeak();
        TvqWayPoint *head = NewWayPoint(nullptr, 0);
        AddRefWayPoint(head);
        for (int i = 1; i < c.Length; ++i)
            ContinueWayPoints(&head, 1, i & 1);
        switch (c.Go) {
        case goRelease:
            ReleaseWayPoint(head);
            break;
        case goFreeHead:
            // The head alone goes back as a record; its parent, which it held, as a chain.
            TvqQBWayPointsCache::FreeWayPoint(head);
            break;
        case goReadReleasing: {
            TvqDecisionLog log;
            if (TvqWayPoint *held = log.AppendBackwardPathReleasing(head))
                ReleaseWayPoint(held);
            break;
        }
        case goStay:
            break;
        }
        EXPECT_EQ(TvqQBWayPointsCache::PeakLiveCount() - before, c.Length) << where;
        EXPECT_EQ(TvqQBWayPointsCache::LiveCount() - before, c.Go == goStay ? c.Length : 0) << where;
        TvqQBWayPointsCache::ResetPeak();
        EXPECT_EQ(TvqQBWayPointsCache::PeakLiveCount(), TvqQBWayPointsCache::LiveCount()) << where;
        if (c.Go == goStay)
            ReleaseWayPoint(head);
    }
}

TEST(WayPointsList, CopiesShareWayPointsAndMovesKeepCounts)
{
    TvqWayPointsList a, b;
    TvqWayPoint *p = NewWayPoint(nullptr, 0);
    TvqWayPoint *q = NewWayPoint(nullptr, 0);
    a.Add(p);
    a.Add(q);
    b.Assign(a);
    EXPECT_EQ(p->RefCount, 2);
    b.AddAll(a);
    EXPECT_EQ(b.Count(), 4);
    EXPECT_EQ(q->RefCount, 3);
    TvqWayPointsList c;
    c.MoveFrom(b);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(q->RefCount, 3);
    c.Delete(0);
    EXPECT_EQ(p->RefCount, 2);
    EXPECT_EQ(c.GetItem(0), q);
    c.Clear();
    a.Clear();
    EXPECT_EQ(TvqQBWayPointsCache::LiveCount() >= 0, true);
}

TEST(WayPointListsCache, ReleaseThenAcquireGivesTheSameEmptyList)
{
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    list->Add(NewWayPoint(nullptr, 0));
    TvqQBWayPointListsCache::Release(list);
    TvqWayPointsList *again = TvqQBWayPointListsCache::Acquire();
    EXPECT_EQ(again, list);
    EXPECT_TRUE(again->IsEmpty());
    TvqQBWayPointListsCache::Release(again);
}

TEST(WayPoints, GraftsReadAsTheStepsTheyStandForAndFreeEverything)
{
    const int64_t before = TvqQBWayPointsCache::LiveCount();
    // A prefix root -> 7, and a reused result: result root -> 1 -> 2, grafted twice (once inside
    // another reused result, whose graft then continues with 5).
    TvqWayPoint *prefix = NewWayPoint(NewWayPoint(nullptr, 0), 7);
    AddRefWayPoint(prefix);
    TvqWayPoint *inner = NewWayPoint(NewWayPoint(NewResultRoot(3), 1), 2);
    AddRefWayPoint(inner);
    TvqWayPoint *outerRoot = NewResultRoot(3);
    AddRefWayPoint(outerRoot);
    TvqWayPoint *outer = NewWayPoint(NewGraft(outerRoot, inner), 5);
    AddRefWayPoint(outer);
    TvqWayPoint *head = NewWayPoint(NewGraft(prefix, outer), 9);
    AddRefWayPoint(head);
    EXPECT_TRUE(WayPointLinksAlive());
    EXPECT_EQ(WayPointDecisions(head), (std::vector<int32_t>{0, 7, 1, 2, 5, 9}));
    EXPECT_EQ(WayPointDecisions(outer), (std::vector<int32_t>{1, 2, 5}));
    // The reused results and the prefix go first: the grafted path keeps everything alive.
    ReleaseWayPoint(inner);
    ReleaseWayPoint(outer);
    ReleaseWayPoint(outerRoot);
    ReleaseWayPoint(prefix);
    EXPECT_EQ(WayPointDecisions(head), (std::vector<int32_t>{0, 7, 1, 2, 5, 9}));
    EXPECT_EQ(ReleaseWayPoint(head), 0);
    EXPECT_FALSE(WayPointLinksAlive());
    EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before);
}

TEST(WayPoints, AResultOfBlocksGraftedIntoTwoReadingsReadsAlikeInBoth)
{
    // A reused result and two prefixes recorded as a lone path records (in blocks); the result is grafted
    // into both readings, which go on in blocks of their own. What the result's holder records after the
    // grafts goes into a record of its own: the readings keep the result as it was grafted.
    const int64_t before = TvqQBWayPointsCache::LiveCount();
    TvqWayPointThreadCache &cache = TvqWayPointThreadCache::Current();
    const auto record = [&cache](TvqWayPoint *&Head, std::initializer_list<int32_t> Decisions) {
        for (int32_t d : Decisions)
            cache.ContinueInBlock(Head, d);
    };
    TvqWayPoint *reused = NewResultRoot(3);
    AddRefWayPoint(reused);
    record(reused, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    TvqWayPoint *first = NewWayPoint(nullptr, 0);
    AddRefWayPoint(first);
    record(first, {7});
    TvqWayPoint *second = NewWayPoint(nullptr, 0);
    AddRefWayPoint(second);
    record(second, {8, 8});
    TvqWayPoint *firstHead = NewGraft(first, reused);
    AddRefWayPoint(firstHead);
    TvqWayPoint *secondHead = NewGraft(second, reused);
    AddRefWayPoint(secondHead);
    ReleaseWayPoint(first);
    ReleaseWayPoint(second);
    record(firstHead, {10, 11});
    record(secondHead, {12});
    record(reused, {42});
    const std::vector<int32_t> firstReads{0, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<int32_t> secondReads{0, 8, 8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12};
    EXPECT_EQ(WayPointDecisions(firstHead), firstReads);
    EXPECT_EQ(WayPointDecisions(secondHead), secondReads);
    EXPECT_EQ(WayPointDecisions(reused), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 42}));
    ReleaseWayPoint(reused);
    EXPECT_EQ(WayPointDecisions(firstHead), firstReads);
    ReleaseWayPoint(firstHead);
    EXPECT_EQ(WayPointDecisions(secondHead), secondReads);
    ReleaseWayPoint(secondHead);
    EXPECT_FALSE(WayPointLinksAlive());
    EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before);
}

TEST(WayPoints, APathOfManyGraftsOfResultsWithManyGraftsFreesEverything)
{
    const int64_t before = TvqQBWayPointsCache::LiveCount();
    // A result root -> 1 grafted 100 times into each of 100 reused results (each graft then -> 2), those
    // grafted one after another along one path (each graft then -> 3): releasing the path frees 100 link
    // records in one walk, and each of their results 100 more while the others still wait.
    TvqWayPoint *inner = NewWayPoint(NewResultRoot(0), 1);
    AddRefWayPoint(inner);
    TvqWayPoint *head = NewWayPoint(nullptr, 0);
    AddRefWayPoint(head);
    std::vector<int32_t> expected{0};
    for (int i = 0; i < 100; ++i) {
        TvqWayPoint *result = NewResultRoot(0);
        for (int j = 0; j < 100; ++j) {
            result = NewWayPoint(NewGraft(result, inner), 2);
            expected.insert(expected.end(), {1, 2});
        }
        AddRefWayPoint(result);
        TvqWayPoint *next = NewWayPoint(NewGraft(head, result), 3);
        expected.push_back(3);
        AddRefWayPoint(next);
        ReleaseWayPoint(head);
        ReleaseWayPoint(result);
        head = next;
    }
    ReleaseWayPoint(inner);
    EXPECT_EQ(WayPointDecisions(head), expected);
    EXPECT_EQ(ReleaseWayPoint(head), 0);
    EXPECT_FALSE(WayPointLinksAlive());
    EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before);
}

namespace {

// How WriteDecisions writes: forward, found last to first (each appended backward, the run turned
// around after), as the way points of a path read from its head (backward too), or as a path a lone
// stepper records (blocks of decisions in its heads), read, or read while handed over (as a replay
// reads the path it is given).
enum class Written { Forward, Backward, FromPath, FromBlocks, FromBlocksHandedOver };

// Writes Decisions to Log as the recogniser and the replay do.
void WriteDecisions(TvqDecisionLog &Log, const std::vector<int32_t> &Decisions, Written How)
{
    if (How == Written::Forward) {
        for (int32_t d : Decisions)
            Log.Append(d);
        return;
    }
    const std::size_t from = Log.ByteSize();
    if (How == Written::Backward) {
        for (auto d = Decisions.rbegin(); d != Decisions.rend(); ++d)
            Log.AppendBackward(*d);
    } else if (!Decisions.empty()) {
        // A root without a decision ends the path, as a result root or a log root does.
        TvqWayPoint *head = NewWayPoint(nullptr, kNoDecision);
        TvqWayPoint *root = head;
        for (int32_t d : Decisions)
            head = NewWayPoint(head, d);
        AddRefWayPoint(head);
        EXPECT_EQ(Log.AppendBackwardPath(head), root);
        ReleaseWayPoint(head);
    } else if (!Decisions.empty()) {
        const int64_t live = TvqQBWayPointsCache::LiveCount();
        TvqWayPoint *head = NewWayPoint(nullptr, kNoDecision);
        TvqWayPoint *const root = head;
        AddRefWayPoint(head);
        for (int32_t d : Decisions)
            TvqWayPointThreadCache::Current().ContinueInBlock(head, d);
        if (How == Written::FromBlocks) {
            EXPECT_EQ(Log.AppendBackwardPath(head), root);
            ReleaseWayPoint(head);
        } else {
            // Where the handed-over read stops (a chunk's end, a decision that is no byte), the rest is
            // read as the replay reads it.
            TvqWayPoint *held = Log.AppendBackwardPathReleasing(head);
            if (held && WayPointDecides(held))
                EXPECT_EQ(Log.AppendBackwardPath(held), root);
            else
                EXPECT_EQ(held, root);
            if (held)
                ReleaseWayPoint(held);
        }
        EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), live);
    }
    Log.ReverseFrom(from);
}

std::vector<int32_t> ReadDecisions(TvqDecisionLog &Log, bool Take)
{
    std::vector<int32_t> out;
    std::size_t at = 0;
    for (int32_t d = 0; Take ? Log.Take(d) : Log.Read(at, d);)
        out.push_back(d);
    return out;
}

// Takes the decisions as the replay program does: the bytes of Take's window as they stand, Take for
// what the window does not hold.
std::vector<int32_t> TakeThroughWindow(TvqDecisionLog &Log)
{
    std::vector<int32_t> out;
    for (int32_t d = 0;;) {
        const uint8_t *at = Log.TakeAt();
        for (const uint8_t *end = Log.TakeEnd(); at != end; ++at)
            out.push_back(*at);
        Log.PutTakeAt(at);
        if (!Log.Take(d))
            return out;
        out.push_back(d);
    }
}

} // namespace

TEST(DecisionLog, DecisionsReadBackInOrderAcrossChunks)
{
    // Runs longer than a chunk, and wide decisions (those that take five bytes) placed so that each of
    // their bytes in turn is the first of a new chunk; each written forward and backward, in one run or
    // in two (the second turned around after the first, as the recogniser logs a path in steps), and
    // read back, taken, and taken through Take's window a byte at a time.
    const std::size_t chunk = TvqDecisionLog::kChunkBytes;
    std::vector<std::vector<int32_t>> scripts;
    std::vector<int32_t> small;
    for (std::size_t i = 0; i < 3 * chunk + 7; ++i)
        small.push_back(static_cast<int32_t>(i % 255));
    scripts.push_back(small);
    for (std::size_t before = chunk - 5; before <= chunk; ++before) {
        std::vector<int32_t> straddling(before, 1);
        straddling.push_back(1000 + static_cast<int32_t>(before));
        straddling.push_back(2);
        scripts.push_back(straddling);
    }
    std::vector<int32_t> wide;
    for (std::size_t i = 0; i < chunk; ++i)
        for (int32_t d : {0, 254, 255, 256, -1, INT32_MIN + 2, INT32_MAX - 1})
            wide.push_back(d + static_cast<int32_t>(i % 2));
    scripts.push_back(wide);
    // Short runs of every length, each decision apart from the others (the turn around takes a run's
    // ends several bytes at a time).
    for (int32_t n = 0; n <= 40; ++n) {
        std::vector<int32_t> run;
        for (int32_t i = 0; i < n; ++i)
            run.push_back((i * 37 + 11) % 255);
        scripts.push_back(run);
    }
    for (const std::vector<int32_t> &script : scripts)
        for (Written how : {Written::Forward, Written::Backward, Written::FromPath, Written::FromBlocks,
                            Written::FromBlocksHandedOver})
            for (std::size_t split : {script.size(), script.size() / 3}) {
                const char *way = how == Written::Forward      ? ""
                                  : how == Written::Backward   ? " backward"
                                  : how == Written::FromPath   ? " path"
                                  : how == Written::FromBlocks ? " blocks"
                                                               : " blocks handed over";
                TvqDecisionLog log;
                TvqDecisionLog windowed;
                const std::vector<int32_t> first(script.begin(),
                                                 script.begin() + static_cast<std::ptrdiff_t>(split));
                const std::vector<int32_t> second(script.begin() + static_cast<std::ptrdiff_t>(split),
                                                  script.end());
                for (TvqDecisionLog *written : {&log, &windowed}) {
                    WriteDecisions(*written, first, how);
                    WriteDecisions(*written, second, how);
                }
                EXPECT_EQ(log.Count(), static_cast<int>(script.size()));
                EXPECT_EQ(ReadDecisions(log, false), script) << script.size() << way;
                EXPECT_EQ(ReadDecisions(log, true), script) << script.size() << way;
                EXPECT_EQ(TakeThroughWindow(windowed), script) << script.size() << way;
            }
}

TEST(DecisionLog, TakingDecisionsGivesTheirChunksBack)
{
    const std::size_t chunk = TvqDecisionLog::kChunkBytes;
    TvqDecisionLog log;
    for (std::size_t i = 0; i < 5 * chunk; ++i)
        log.Append(static_cast<int32_t>(i % 200));
    EXPECT_EQ(log.HeldBytes(), 5 * chunk);
    int32_t d = 0;
    // Half way through the third chunk, the first two are gone.
    for (std::size_t i = 0; i < 2 * chunk + chunk / 2; ++i) {
        ASSERT_TRUE(log.Take(d));
        ASSERT_EQ(d, static_cast<int32_t>(i % 200));
    }
    EXPECT_EQ(log.HeldBytes(), 3 * chunk);
    while (log.Take(d)) {
    }
    // At the end of the last (full) chunk, a take past it gives that one back too; the log still
    // takes new decisions and reads them where they follow.
    EXPECT_EQ(log.HeldBytes(), 0u);
    EXPECT_EQ(log.ByteSize(), 5 * chunk);
    log.Append(7);
    log.Append(300);
    EXPECT_TRUE(log.Take(d));
    EXPECT_EQ(d, 7);
    EXPECT_TRUE(log.Take(d));
    EXPECT_EQ(d, 300);
    EXPECT_FALSE(log.Take(d));
    // Cleared, it holds one chunk at most, and starts again.
    log.Clear();
    EXPECT_LE(log.HeldBytes(), chunk);
    EXPECT_TRUE(log.IsEmpty());
    log.Append(3);
    EXPECT_EQ(ReadDecisions(log, false), std::vector<int32_t>{3});
}

TEST(DecisionLog, SwappedLogsKeepTheirDecisions)
{
    TvqDecisionLog a;
    TvqDecisionLog b;
    for (int i = 0; i < 100000; ++i)
        a.Append(i % 3);
    b.Append(500);
    a.Swap(b);
    EXPECT_EQ(ReadDecisions(a, true), std::vector<int32_t>{500});
    EXPECT_EQ(b.Count(), 100000);
    std::vector<int32_t> expected;
    for (int i = 0; i < 100000; ++i)
        expected.push_back(i % 3);
    EXPECT_EQ(ReadDecisions(b, true), expected);
}

TEST(DecisionLog, APathHandedOverGivesBackWhatOnlyItHoldsAsItIsRead)
{
    // Paths of Length way points under a root, each held by the walk alone or with a way point Shared
    // places from the head held elsewhere too, a wide decision Wide places from the head, a root without
    // a decision (as a result root or a log root) or none, written into a log that already holds Before
    // decisions. The walk that gives way points back, then AppendBackwardPath from where it stopped, read
    // the path's decisions as AppendBackwardPath alone does and stop where it stops; the way points before
    // the first held elsewhere, the wide one or the end of the chunk go back at once, the rest once the
    // walk lets go of where it stopped.
    const std::size_t chunk = TvqDecisionLog::kChunkBytes;
    const struct
    {
        int Length;
        int Shared;
        int Wide;
        bool RootDecides;
        std::size_t Before;
    } cases[] = {
        {10, -1, -1, true, 0},
        {10, -1, -1, false, 0},
        {10, 4, -1, false, 0},
        {10, 0, -1, true, 3},
        {10, -1, 6, false, 3},
        {10, 3, 6, true, 0},
        {1, -1, -1, true, 0},
        {70000, -1, -1, true, 0},
        {70000, -1, -1, false, chunk - 5},
        {300, -1, -1, true, chunk},
        {300, 200, -1, false, chunk - 100},
    };
    for (const auto &c : cases) {
        const std::string where = std::to_string(c.Length) + " / " + std::to_string(c.Shared) + " / " +
                                  std::to_string(c.Wide) + " / " + std::to_string(c.RootDecides) + " / " +
                                  std::to_string(c.Before);
        const int64_t before = TvqQBWayPointsCache::LiveCount();
        TvqWayPoint *const root = NewWayPoint(nullptr, c.RootDecides ? 0 : kNoDecision);
        std::vector<int32_t> decisions;
        if (c.RootDecides)
            decisions.push_back(0);
        TvqWayPoint *head = root;
        for (int i = c.Length - 1; i >= 0; --i) {
            const int32_t d = i == c.Wide ? 300 : i % 3;
            head = NewWayPoint(head, d);
            decisions.push_back(d);
        }
        AddRefWayPoint(head);
        // The way point Shared places from the head, held elsewhere too.
        TvqWayPoint *shared = nullptr;
        if (c.Shared >= 0) {
            shared = head;
            for (int i = 0; i < c.Shared; ++i)
                shared = shared->Parent;
            AddRefWayPoint(shared);
        }
        const int64_t live = TvqQBWayPointsCache::LiveCount() - before;
        // What AppendBackwardPath alone reads, and where it stops.
        TvqDecisionLog plain;
        for (std::size_t i = 0; i < c.Before; ++i)
            plain.Append(1);
        const std::size_t plainFrom = plain.ByteSize();
        TvqWayPoint *const plainStop = plain.AppendBackwardPath(head);
        plain.ReverseFrom(plainFrom);

        TvqDecisionLog log;
        for (std::size_t i = 0; i < c.Before; ++i)
            log.Append(1);
        const std::size_t from = log.ByteSize();
        TvqWayPoint *const held = log.AppendBackwardPathReleasing(head);
        // Given back at once: up to the first way point held elsewhere, the wide one, or the chunk's end.
        int64_t first = c.Length + (c.RootDecides ? 1 : 0);
        if (c.Shared >= 0)
            first = std::min<int64_t>(first, c.Shared);
        if (c.Wide >= 0)
            first = std::min<int64_t>(first, c.Wide);
        first = std::min<int64_t>(first, static_cast<int64_t>(chunk - c.Before % chunk));
        EXPECT_EQ(TvqQBWayPointsCache::LiveCount() - before, live - first) << where;
        EXPECT_EQ(log.AppendBackwardPath(held), plainStop) << where;
        log.ReverseFrom(from);
        EXPECT_EQ(log.Count(), plain.Count()) << where;
        std::vector<int32_t> read;
        std::size_t at = from;
        for (int32_t d = 0; log.Read(at, d);)
            read.push_back(d);
        std::vector<int32_t> plainRead;
        at = plainFrom;
        for (int32_t d = 0; plain.Read(at, d);)
            plainRead.push_back(d);
        EXPECT_EQ(read, plainRead) << where;
        EXPECT_EQ(read, decisions) << where;
        if (!c.RootDecides && c.Shared < 0 && c.Wide < 0 && first == c.Length) {
            EXPECT_EQ(held, root) << where;
        }
        if (held)
            ReleaseWayPoint(held);
        if (shared) {
            EXPECT_EQ(TvqQBWayPointsCache::LiveCount() - before, c.Length + 1 - c.Shared) << where;
            ReleaseWayPoint(shared);
        }
        EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before) << where;
    }
}
