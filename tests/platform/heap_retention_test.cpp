#include "platform/heap_retention.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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
