// Node blocks kept for reuse: blocks in use never overlap, sizes beyond the kept ones still work, a
// block freed on another thread than the one that made it is taken back safely, and the slabs blocks
// are carved from go back once their blocks are freed; a thread serves a parse like its last one from
// what that gave back, keeps little (all it empties while a round is open; with an event loop, what a round
// emptied until it goes idle), and gives it back when it ends; owned node lists act as vectors of their
// items; tables keep their contents at every size.
#include "sqlcore/ast/astMemoryMaps.h"
#include "sqlcore/ast/astNodeMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Block
{
    unsigned char *Data;
    std::size_t Size;
    unsigned char Fill;
};

void Check(const Block &B)
{
    for (std::size_t I = 0; I < B.Size; ++I)
        ASSERT_EQ(B.Data[I], B.Fill) << "block of " << B.Size << " bytes overwritten at " << I;
}

} // namespace

TEST(NodeMemory, BlocksInUseKeepTheirContentsAcrossReuse)
{
    // Sizes inside and beyond the kept classes, odd ones included; every round frees half and makes more.
    const std::size_t sizes[] = {0, 1, 8, 16, 17, 24, 40, 48, 96, 136, 184, 504, 511, 512, 513, 520, 4000};
    std::vector<Block> live;
    unsigned char fill = 1;
    for (int round = 0; round < 4; ++round) {
        for (int n = 0; n < 300; ++n)
            for (std::size_t size : sizes) {
                auto *data = static_cast<unsigned char *>(astAllocateNodeBlock(size));
                // As operator new aligns for a size that a 16-aligned type can have, to 8 otherwise.
                const std::size_t alignment = size % 16 == 0 ? alignof(std::max_align_t) : 8;
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(data) % alignment, 0u) << size;
                std::memset(data, fill, size);
                live.push_back({data, size, fill});
                fill = static_cast<unsigned char>(fill % 250 + 1);
            }
        for (const Block &b : live)
            Check(b);
        std::vector<Block> kept;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i % 2 == 0)
                astFreeNodeBlock(live[i].Data, live[i].Size);
            else
                kept.push_back(live[i]);
        }
        live.swap(kept);
    }
    for (const Block &b : live)
        astFreeNodeBlock(b.Data, b.Size);
    astFreeNodeBlock(nullptr, 16);
}

TEST(NodeMemory, BlocksFreedOnAnotherThread)
{
    std::vector<Block> made;
    std::thread maker([&] {
        for (int n = 0; n < 5000; ++n) {
            const std::size_t size = 16 + static_cast<std::size_t>(n % 200);
            auto *data = static_cast<unsigned char *>(astAllocateNodeBlock(size));
            std::memset(data, 7, size);
            made.push_back({data, size, 7});
        }
    });
    maker.join();
    // The maker's thread has ended; its blocks come back here and serve this thread's next ones.
    for (const Block &b : made) {
        Check(b);
        astFreeNodeBlock(b.Data, b.Size);
    }
    std::thread other([] {
        std::vector<void *> again;
        for (int n = 0; n < 5000; ++n)
            again.push_back(astAllocateNodeBlock(64));
        for (void *p : again)
            astFreeNodeBlock(p, 64);
    });
    other.join();
}

TEST(NodeMemory, SlabsGoBackOnceTheirBlocksAreFreed)
{
    // A huge tree made on one thread and freed on another, while the maker lives on and after it ended:
    // what stays is at most the few slabs of the blocks kept for reuse and of the maker's current slab,
    // and the eight empty ones the freeing thread keeps for its next parse.
    const std::size_t before = astNodeSlabBytes();
    const std::size_t sizes[] = {48, 80, 128};
    for (const bool makerEnds : {false, true}) {
        std::vector<Block> made;
        std::mutex lock;
        std::condition_variable changed;
        bool ready = false;
        bool done = false;
        std::thread maker([&] {
            for (int n = 0; n < 100000; ++n) {
                const std::size_t size = sizes[n % 3];
                auto *data = static_cast<unsigned char *>(astAllocateNodeBlock(size));
                std::memset(data, 5, size);
                made.push_back({data, size, 5});
            }
            if (makerEnds)
                return;
            std::unique_lock<std::mutex> guard(lock);
            ready = true;
            changed.notify_all();
            changed.wait(guard, [&] { return done; });
        });
        if (makerEnds) {
            maker.join();
        } else {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return ready; });
        }
        for (const Block &b : made) {
            Check(b);
            astFreeNodeBlock(b.Data, b.Size);
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            done = true;
        }
        changed.notify_all();
        if (maker.joinable())
            maker.join();
        EXPECT_LE(astNodeSlabBytes(), before + (16 + 8) * 64 * 1024)
            << (makerEnds ? "maker ended" : "maker lived");
    }
}

namespace {

// Makes and frees what one parse of a big statement might: Blocks node blocks of each of Sizes, freed in
// the order made, and tables of TableSizes bytes (a table grown item by item when the size is negative).
struct TParseLike
{
    const char *What;
    std::vector<std::size_t> Sizes;
    int Blocks;
    std::vector<long> TableSizes;
};

void RunParseLike(const TParseLike &Case)
{
    std::vector<Block> made;
    for (int n = 0; n < Case.Blocks; ++n)
        for (std::size_t size : Case.Sizes) {
            auto *data = static_cast<unsigned char *>(astAllocateNodeBlock(size));
            std::memset(data, 3, size);
            made.push_back({data, size, 3});
        }
    std::vector<std::pair<void *, std::size_t>> tables;
    for (long size : Case.TableSizes) {
        if (size < 0) {
            TastTable<int32_t> grown;
            for (long i = 0; i < -size / 4; ++i)
                grown.push_back(static_cast<int32_t>(i));
            continue;
        }
        tables.emplace_back(astAllocateTable(static_cast<std::size_t>(size)), static_cast<std::size_t>(size));
        std::memset(tables.back().first, 4, tables.back().second);
    }
    for (const Block &b : made) {
        Check(b);
        astFreeNodeBlock(b.Data, b.Size);
    }
    for (auto [table, size] : tables)
        astFreeTable(table, size);
}

} // namespace

TEST(NodeMemory, AThreadRepeatingAParseMapsNothingNewAndGivesItAllBackAtItsEnd)
{
    // Each in a thread of its own; a parse's new memory faults page by page on first use, so a thread
    // serves its next parse from what the last one gave back.
    const TParseLike cases[] = {
        {"blocks beyond those kept on the lists", {48}, 6000, {}},
        {"tables of the sizes of token blocks and log chunks", {}, 0, {81920, 65536, 65536}},
        {"a table grown item by item", {}, 0, {-150000}},
        {"all together", {48}, 6000, {81920, 65536, -100000}},
    };
    for (const TParseLike &c : cases) {
        SCOPED_TRACE(c.What);
        const std::size_t slabsBefore = astNodeSlabBytes();
        const std::size_t tablesBefore = astMappedTableBytes();
        std::size_t mapsAgain = 0;
        std::thread parser([&] {
            RunParseLike(c);
            RunParseLike(c);
            const std::size_t before = astSystemMapCount();
            RunParseLike(c);
            mapsAgain = astSystemMapCount() - before;
        });
        parser.join();
        if (astNodeBlocks::kKeepBlocks) {
            EXPECT_EQ(mapsAgain, 0u);
        }
        EXPECT_EQ(astNodeSlabBytes(), slabsBefore);
        EXPECT_EQ(astMappedTableBytes(), tablesBefore);
    }
}

TEST(NodeMemory, ARoundKeepsTheSlabsItEmptiesForItsNextNodesAndGivesTheSurplusBackAtItsEnd)
{
    // A big tree freed and one as big made again, in a thread of its own: within a round the second is
    // carved from the slabs the first emptied (but a slab's worth that the blocks kept on the thread's
    // list held in a slab not emptied); outside one, the thread keeps eight and maps the rest anew, and
    // holds besides them the slabs of the blocks on its list and the one it carves from. Once the
    // outermost round ends, the blocks on the list go back to their slabs and the thread holds the eight.
    const std::size_t slab = 64 * 1024;
    const std::size_t before = astNodeSlabBytes();
    struct Case
    {
        const char *What;
        int Rounds;
        std::size_t LeastMapsAgain;
        std::size_t MostMapsAgain;
        std::size_t MostSlabsAfter;
    };
    // 100,000 blocks of 48 bytes fill some 74 slabs.
    const Case cases[] = {
        {"outside a round", 0, 60, 74, 8 + 4},
        {"within a round", 1, 0, 1, 8},
        {"within a round within another", 2, 0, 1, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        std::size_t mapsAgain = 0;
        std::size_t heldInTheRound = 0;
        std::size_t heldAfter = 0;
        std::thread worker([&] {
            std::vector<void *> blocks(100000);
            auto makeAndFree = [&] {
                for (void *&b : blocks)
                    b = astAllocateNodeBlock(48);
                for (void *b : blocks)
                    astFreeNodeBlock(b, 48);
            };
            {
                std::vector<std::unique_ptr<TastNodeMemoryRound>> rounds;
                for (int i = 0; i < c.Rounds; ++i)
                    rounds.push_back(std::make_unique<TastNodeMemoryRound>());
                makeAndFree();
                const std::size_t maps = astSystemMapCount();
                makeAndFree();
                mapsAgain = astSystemMapCount() - maps;
                // An inner round's end gives nothing back while the outer one is open.
                while (rounds.size() > 1)
                    rounds.pop_back();
                heldInTheRound = astNodeSlabBytes() - before;
            }
            heldAfter = astNodeSlabBytes() - before;
        });
        worker.join();
        if (!astNodeBlocks::kKeepBlocks)
            continue;
        EXPECT_GE(mapsAgain, c.LeastMapsAgain);
        EXPECT_LE(mapsAgain, c.MostMapsAgain);
        if (c.Rounds > 0)
            EXPECT_GE(heldInTheRound, 70 * slab);
        EXPECT_LE(heldAfter, c.MostSlabsAfter * slab);
        // The thread's end gave back all it held.
        EXPECT_EQ(astNodeSlabBytes(), before);
    }
}

TEST(NodeMemory, AThreadWithAnEventLoopKeepsWhatARoundEmptiedForItsNextRoundsUntilItGoesIdle)
{
    // A builder's round trip as a thread with an event loop makes it: one round makes a big tree, the next
    // frees it, and the same again. The second is carved from the slabs the first emptied, up to 64 MB; the
    // rest is mapped anew. Once the thread has gone a while without a round, it holds the eight again.
    int argc = 1;
    char name[] = "ast_tests";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const std::size_t slab = 64 * 1024;
    const std::size_t before = astNodeSlabBytes();
    struct Case
    {
        const char *What;
        int Blocks;
        std::size_t LeastMapsAgain;
        std::size_t MostMapsAgain;
        std::size_t LeastHeldBusy;
        std::size_t MostHeldBusy;
    };
    // 1,365 blocks of 48 bytes fill a slab: 100,000 some 74 slabs, 1,600,000 some 1,172.
    const Case cases[] = {
        {"a round trip within the bound", 100000, 0, 1, 70, 75},
        {"a round trip beyond the bound", 1600000, 140, 160, 1000, 1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        std::size_t mapsAgain = 0;
        std::size_t heldBusy = 0;
        std::size_t heldIdle = 0;
        std::thread worker([&] {
            QEventLoop loop;
            std::vector<void *> blocks(static_cast<std::size_t>(c.Blocks));
            auto roundTrip = [&] {
                {
                    const TastNodeMemoryRound round;
                    for (void *&b : blocks)
                        b = astAllocateNodeBlock(48);
                }
                const TastNodeMemoryRound round;
                for (void *b : blocks)
                    astFreeNodeBlock(b, 48);
            };
            roundTrip();
            const std::size_t maps = astSystemMapCount();
            roundTrip();
            mapsAgain = astSystemMapCount() - maps;
            heldBusy = astNodeSlabBytes() - before;
            QElapsedTimer waited;
            waited.start();
            while (astNodeSlabBytes() - before > 8 * slab && waited.elapsed() < 60000) {
                QTimer::singleShot(50, &loop, &QEventLoop::quit);
                loop.exec();
            }
            heldIdle = astNodeSlabBytes() - before;
        });
        worker.join();
        if (!astNodeBlocks::kKeepBlocks)
            continue;
        EXPECT_GE(mapsAgain, c.LeastMapsAgain);
        EXPECT_LE(mapsAgain, c.MostMapsAgain);
        EXPECT_GE(heldBusy, c.LeastHeldBusy * slab);
        EXPECT_LE(heldBusy, c.MostHeldBusy * slab);
        EXPECT_LE(heldIdle, 8 * slab);
        EXPECT_EQ(astNodeSlabBytes(), before);
    }
}

TEST(NodeMemory, ATableOfASlabsSizeServesTheNextSlab)
{
    // The decision log's chunks are tables of a slab's size: one given back as a tree is built is carved
    // for the tree's nodes instead of a slab mapped anew.
    std::size_t maps = 1;
    std::thread worker([&] {
        const std::size_t before = astSystemMapCount();
        void *chunk = astAllocateTable(64 * 1024);
        std::memset(chunk, 1, 64 * 1024);
        astFreeTable(chunk, 64 * 1024);
        std::vector<void *> blocks;
        for (int n = 0; n < 1000; ++n)
            blocks.push_back(astAllocateNodeBlock(40));
        for (void *b : blocks)
            astFreeNodeBlock(b, 40);
        maps = astSystemMapCount() - before;
    });
    worker.join();
    if (astNodeBlocks::kKeepBlocks) {
        EXPECT_EQ(maps, 1u);
    }
}

TEST(NodeMemory, WhatAThreadKeepsForItsNextParseIsBounded)
{
    // Tables of many sizes given back at once: the thread keeps a few, the newest, and still serves them.
    const std::size_t before = astMappedTableBytes();
    std::thread parser([&] {
        std::vector<std::pair<void *, std::size_t>> tables;
        for (std::size_t i = 0; i < 40; ++i)
            tables.emplace_back(astAllocateTable((64 + 8 * i) * 1024), (64 + 8 * i) * 1024);
        for (auto [table, size] : tables)
            astFreeTable(table, size);
        EXPECT_LE(astMappedTableBytes(), before + 512 * 1024);
        const std::size_t maps = astSystemMapCount();
        astFreeTable(astAllocateTable(tables.back().second), tables.back().second);
        if (astNodeBlocks::kKeepBlocks) {
            EXPECT_EQ(astSystemMapCount(), maps);
        }
    });
    parser.join();
    EXPECT_EQ(astMappedTableBytes(), before);
}

namespace {

// An item that counts the live ones, so that a list freeing one twice or never shows.
struct TCountedItem
{
    explicit TCountedItem(int AValue) : Value(AValue) { ++Alive; }
    ~TCountedItem() { --Alive; }
    int Value;
    static inline int Alive = 0;
};

// Runs Script on a list of type L and a second list of the same type, and writes both lists after every
// step: "p5" appends 5, "i1:7" inserts 7 at 1, "e1" erases at 1, "E0:2" erases [0, 2), "b" pops the last,
// "c" clears, "r3" resizes to 3, "s2:9" sets item 2 to 9, "v4" reserves 4, "o8" appends 8 to the second
// list, "m" moves the second list into the first, "M" move-constructs a new first list from the second,
// "w" swaps the two. A null item is written "-".
template <class L> std::string RunScript(const std::string &Script)
{
    L First;
    L Second;
    std::string Trace;
    auto Write = [&Trace](const L &List) {
        for (const auto &Item : List)
            Trace += Item ? std::to_string(Item->Value) : std::string("-");
        Trace += List.empty() ? "()" : "";
    };
    std::size_t At = 0;
    while (At < Script.size()) {
        const char Op = Script[At++];
        std::size_t Used = 0;
        const int A = At < Script.size() && std::isdigit(static_cast<unsigned char>(Script[At]))
                          ? std::stoi(Script.substr(At), &Used)
                          : 0;
        At += Used;
        int B = 0;
        if (At < Script.size() && Script[At] == ':') {
            B = std::stoi(Script.substr(At + 1), &Used);
            At += 1 + Used;
        }
        switch (Op) {
        case 'p':
            First.push_back(std::make_unique<TCountedItem>(A));
            break;
        case 'a':
            // The owned lists' append for the lists a parse fills; a vector's push_back for the model.
            if constexpr (requires { First.Append(std::make_unique<TCountedItem>(A)); })
                First.Append(std::make_unique<TCountedItem>(A));
            else
                First.push_back(std::make_unique<TCountedItem>(A));
            break;
        case 'i':
            First.insert(First.begin() + A, std::make_unique<TCountedItem>(B));
            break;
        case 'e':
            First.erase(First.begin() + A);
            break;
        case 'E':
            First.erase(First.begin() + A, First.begin() + B);
            break;
        case 'b':
            First.pop_back();
            break;
        case 'c':
            First.clear();
            break;
        case 'r':
            First.resize(static_cast<std::size_t>(A));
            break;
        case 's':
            First[static_cast<std::size_t>(A)] = std::make_unique<TCountedItem>(B);
            break;
        case 'v':
            First.reserve(static_cast<std::size_t>(A));
            break;
        case 'o':
            Second.push_back(std::make_unique<TCountedItem>(A));
            break;
        case 'm':
            First = std::move(Second);
            break;
        case 'M': {
            L Made(std::move(Second));
            First = std::move(Made);
            break;
        }
        case 'w':
            First.swap(Second);
            break;
        case ' ':
            continue;
        default:
            ADD_FAILURE() << "unknown step " << Op;
            return Trace;
        }
        Write(First);
        Trace += '|';
        Write(Second);
        Trace += ' ';
    }
    return Trace;
}

} // namespace

TEST(NodeMemory, OwnedNodeListsActAsAVectorAcrossTheirOwnItemAndABlock)
{
    using TModel = std::vector<std::unique_ptr<TCountedItem>>;
    using TList = TastOwnedNodes<TCountedItem>;
    const char *Scripts[] = {
        "p1 e0 p2",                   // the own item freed, then taken again
        "p1 p2 p3 e0 e0 i0:4 i2:5",   // down to one item in a block, then inserting at both ends
        "i0:1 i0:2 i0:3",             // inserting at the front of an empty list and of one item
        "r3 s1:7 r1 r4 s3:8",         // null places, shrinking to one and growing again
        "p1 o2 o3 o4 m p5",           // a block moved over the own item
        "p1 p2 p3 o4 m o5 M",         // the own item moved over a block, into a new list
        "p1 o2 o3 w w b",             // swaps between one item and a block
        "p1 p2 c p3 v5 p4 E0:1",      // cleared room kept, reserved room, a range erased
        "o1 M b o2 o3 w E0:2",        // moving an own item, then emptying through a range
        "p1 p2 p3 p4 p5 E1:4 b b",    // a block emptied down to nothing
        "a1 a2 a3 a4 a5 a6 a7 a8 a9", // appends over the own item and blocks of two, four and eight
        "a1 a2 e0 e0 a3 a4 a5 i1:6",  // appends into the room a block keeps, then past it
        "r2 a3 c a4 a5 o6 w a7",      // appends after null places, into cleared room, after a swap
    };
    for (const char *Script : Scripts) {
        SCOPED_TRACE(Script);
        const int Before = TCountedItem::Alive;
        EXPECT_EQ(RunScript<TList>(Script), RunScript<TModel>(Script));
        EXPECT_EQ(TCountedItem::Alive, Before);
    }
}

TEST(NodeMemory, TablesKeepTheirContentsAtEverySize)
{
    // Sizes on both sides of the one from which tables are mapped, grown and cut as a vector does.
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(16383), std::size_t(16384),
                                    std::size_t(16385), std::size_t(1) << 20}) {
        TastTable<int32_t> table;
        for (std::size_t i = 0; i < count; ++i)
            table.push_back(static_cast<int32_t>(i * 7));
        TastTable<int32_t> copy = table;
        table.resize(count / 2);
        table.shrink_to_fit();
        for (std::size_t i = 0; i < count / 2; ++i)
            ASSERT_EQ(table[i], static_cast<int32_t>(i * 7)) << count;
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(copy[i], static_cast<int32_t>(i * 7)) << count;
    }
}
