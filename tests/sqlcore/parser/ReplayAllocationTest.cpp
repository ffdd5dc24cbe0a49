// What the replay does when memory runs out. This program replaces the allocation functions, so that a
// test can make the next allocations of its thread fail; the other test programs keep the sanitizers'
// own.
#include "TestGrammar.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace {
// Allocations of this thread that succeed before one fails (and those after it succeed again); negative:
// none fails.
thread_local int tlAllocationsLeft = -1;

void *Allocate(std::size_t Size)
{
    if (tlAllocationsLeft == 0) {
        tlAllocationsLeft = -1;
        throw std::bad_alloc();
    }
    if (tlAllocationsLeft > 0)
        --tlAllocationsLeft;
    if (void *block = std::malloc(Size ? Size : 1))
        return block;
    throw std::bad_alloc();
}
} // namespace

void *operator new(std::size_t Size)
{
    return Allocate(Size);
}
void *operator new[](std::size_t Size)
{
    return Allocate(Size);
}
void operator delete(void *Block) noexcept
{
    std::free(Block);
}
void operator delete[](void *Block) noexcept
{
    std::free(Block);
}
void operator delete(void *Block, std::size_t) noexcept
{
    std::free(Block);
}
void operator delete[](void *Block, std::size_t) noexcept
{
    std::free(Block);
}

using namespace testlang;

TEST(GrammarReplay, APathHandedOverGoesBackWhenItsReplayRunsOutOfMemory)
{
    // A path handed to BeginReplay whose laying out fails at each of its allocations in turn (the list of
    // the log's chunks as it grows, the stack that reads a graft; the chunks themselves are mapped, not
    // allocated, outside the sanitizer build) goes back whole, as it does once its decisions are laid out.
    // Paths of Length way points under a root, with a wide decision Wide places from the head, and with a
    // reused result grafted Graft places from the head, which holds Nest grafts one inside the other (a
    // reading goes through as many links before it comes back out).
    const struct
    {
        int Length;
        int Wide;
        int Graft;
        int Nest;
    } cases[] = {
        {10, -1, -1, 1}, {10, 4, -1, 1}, {10, -1, 3, 1},         {10, -1, 3, 16},
        {10, -1, 3, 17}, {10, 4, 3, 40}, {70000, 200, 60000, 1},
    };
    for (const auto &c : cases) {
        const std::string where = std::to_string(c.Length) + " / " + std::to_string(c.Wide) + " / " +
                                  std::to_string(c.Graft) + " / " + std::to_string(c.Nest);
        int failing = 0;
        for (bool failed = true; failed; ++failing) {
            const int64_t before = TvqQBWayPointsCache::LiveCount();
            Parse p("1");
            TvqWayPoint *head = NewWayPoint(nullptr, 0);
            for (int i = c.Length - 1; i >= 0; --i) {
                if (i == c.Graft) {
                    TvqWayPoint *reused = NewWayPoint(NewWayPoint(NewResultRoot(0), 1), 2);
                    for (int n = 1; n < c.Nest; ++n)
                        reused =
                            NewWayPoint(NewGraft(NewWayPoint(NewResultRoot(0), 3 + n % 5), reused), 9 + n);
                    head = NewGraft(head, reused);
                }
                head = NewWayPoint(head, i == c.Wide ? 300 : i % 3);
            }
            AddRefWayPoint(head);
            const std::vector<int32_t> decisions = WayPointDecisions(head);
            tlAllocationsLeft = failing;
            failed = false;
            try {
                p.Parser.BeginReplay(head, true);
            } catch (const std::bad_alloc &) {
                failed = true;
            }
            tlAllocationsLeft = -1;
            EXPECT_EQ(TvqQBWayPointsCache::LiveCount(), before) << where << " failing at " << failing;
            if (!failed) {
                std::vector<int32_t> read;
                for (int32_t d = 0; p.Parser.NextDecisionValue(d);)
                    read.push_back(d);
                EXPECT_EQ(read, decisions) << where;
            }
        }
        // Each case fails somewhere before it succeeds.
        EXPECT_GT(failing, 1) << where;
    }
}
