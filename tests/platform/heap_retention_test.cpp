#include "platform/heap_retention.h"
#include "support/resident_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

using namespace halvane;

// A block the size of a large shelf's record list is made in the heap, so
// that a rebuild which frees and makes it again reuses its pages, instead of
// a mapping of its own that is faulted in afresh every time.
TEST(HeapRetention, AShelfSizedBlockComesFromTheHeapAndIsReused)
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    ASSERT_TRUE(HeapRetention::keepFreedMemoryForReuse());
    constexpr std::size_t kBlock = std::size_t(4) << 20;
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    for (int round = 0; round < 3; ++round) {
        void* block = std::malloc(kBlock);
        ASSERT_NE(block, nullptr);
        std::memset(block, round, kBlock);
        EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "round " << round;
        std::free(block);
    }
    HeapRetention::releaseFreedMemory();
#else
    GTEST_SKIP() << "the heap setting is glibc's, and the address sanitizer brings its own allocator";
#endif
}

// What a worker thread made and freed (a scan's walk, a cover's decoding)
// goes back with the release that follows a burst of work, also once the
// thread has ended: no heap of the thread's own keeps it.
TEST(HeapRetention, WhatEndedWorkerThreadsFreedGoesBackWithTheRelease)
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    ASSERT_TRUE(HeapRetention::keepFreedMemoryForReuse());
    constexpr std::size_t kBlock = std::size_t(64) << 10;
    constexpr int kBlocks = 256;   // 16 MiB a thread, below the pad
    constexpr int kThreads = 3;
    HeapRetention::releaseFreedMemory();
    const qint64 before = test::ResidentMemory::current();
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([] {
            std::vector<void*> blocks;
            for (int b = 0; b < kBlocks; ++b) {
                blocks.push_back(std::malloc(kBlock));
                std::memset(blocks.back(), b, kBlock);
            }
            for (void* block : blocks)
                std::free(block);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    HeapRetention::releaseFreedMemory();
    const qint64 held = test::ResidentMemory::current() - before;
    EXPECT_LT(held, qint64(4) << 20) << held / 1024 << " KiB held of " << kThreads * kBlocks * kBlock / 1024
                                     << " KiB made and freed";
#else
    GTEST_SKIP() << "the heap setting is glibc's, and the address sanitizer brings its own allocator";
#endif
}
