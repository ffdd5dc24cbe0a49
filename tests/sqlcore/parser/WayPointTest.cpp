#include "sqlcore/parser/vqWayPoints.h"

#include <gtest/gtest.h>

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
    TvqWayPoint *p = NewWayPoint(nullptr, 0);
    for (int i = 0; i < 2000000; ++i)
        p = NewWayPoint(p, i & 1);
    AddRefWayPoint(p);
    EXPECT_EQ(ReleaseWayPoint(p), 0);
    EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before);
}

TEST(WayPoints, TheBlocksOfAHugeParseGoBackOnceItsWayPointsAreFreed)
{
    TvqWayPoint *p = NewWayPoint(nullptr, 0);
    for (int i = 0; i < 2000000; ++i)
        p = NewWayPoint(p, i & 1);
    AddRefWayPoint(p);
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
