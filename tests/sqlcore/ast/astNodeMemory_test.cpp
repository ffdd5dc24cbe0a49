// Node blocks kept for reuse: blocks in use never overlap, sizes beyond the kept ones still work, and a
// block freed on another thread than the one that made it is taken back safely.
#include "sqlcore/ast/astNodeMemory.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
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
    const std::size_t sizes[] = {1, 8, 16, 17, 48, 96, 136, 184, 511, 512, 513, 4000};
    std::vector<Block> live;
    unsigned char fill = 1;
    for (int round = 0; round < 4; ++round) {
        for (int n = 0; n < 300; ++n)
            for (std::size_t size : sizes) {
                auto *data = static_cast<unsigned char *>(astAllocateNodeBlock(size));
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(data) % alignof(std::max_align_t), 0u);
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
