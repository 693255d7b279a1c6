#include "platform/heap_retention.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace halvane {

namespace {

std::atomic<bool> g_padKept{false};
// Threads handing back their heaps one at a time: the pad is lowered for
// each in turn, and one restoring it must not cut another's moment short.
std::mutex g_handingBack;

} // namespace

bool HeapRetention::keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Setting the pad also fixes the size from which a block gets a mapping
    // of its own (glibc no longer raises it as large blocks are freed), and
    // every such block costs fresh pages each time it is made again.
    const bool kept = ::mallopt(M_TOP_PAD, int(kTopPadBytes)) == 1
        && ::mallopt(M_MMAP_THRESHOLD, int(kOwnMappingBytes)) == 1
        // Threads share the main heap (their small blocks still come from
        // caches of their own), so its release reaches what they freed.
        && ::mallopt(M_ARENA_MAX, 1) == 1;
    g_padKept = kept;
    return kept;
#else
    return false;
#endif
}

void HeapRetention::releaseFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void HeapRetention::releaseThisThreadsFreedMemory()
{
#if defined(__GLIBC__)
    const std::lock_guard lock(g_handingBack);
    ::malloc_trim(0);
    // glibc trims a thread's heap only when a large block is freed in it,
    // down to the pad then in force: free one with no pad for that moment.
    // (Another thread that frees meanwhile trims its own heap as well.)
    constexpr std::size_t kTrimmingFreeBytes = std::size_t(1) << 20;
    constexpr int kGlibcTopPad = 128 * 1024;
    ::mallopt(M_TOP_PAD, 0);
    void* volatile block = std::malloc(kTrimmingFreeBytes);   // volatile: the pair is not optimised away
    std::free(block);
    ::mallopt(M_TOP_PAD, g_padKept ? int(kTopPadBytes) : kGlibcTopPad);
#endif
}

} // namespace halvane
