// Node blocks kept for reuse: blocks in use never overlap, sizes beyond the kept ones still work, a
// block freed on another thread than the one that made it is taken back safely, and the slabs blocks
// are carved from go back once their blocks are freed.
#include "sqlcore/ast/astNodeMemory.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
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
    // what stays is at most the few slabs of the blocks kept for reuse and of the maker's current slab.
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
        EXPECT_LE(astNodeSlabBytes(), before + 16 * 64 * 1024) << (makerEnds ? "maker ended" : "maker lived");
    }
}
