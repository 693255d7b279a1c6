#pragma once

#include <cstddef>

namespace halvane {

// How the C heap hands freed memory back to the system. By default glibc
// returns the free top of the heap almost at once, so work that frees and
// makes again many megabytes (a shelf rebuild of a large library, a rescan)
// pays for fresh pages every time. Keeping a pad at the top lets that work
// reuse its memory; the price is up to kTopPadBytes per heap kept resident
// after a large burst of work. Call once, first thing in main, before any
// thread starts.
class HeapRetention final {
public:
    static constexpr std::size_t kTopPadBytes = std::size_t(32) << 20;

    // Sets the pad; false when the C library refused (or is not glibc).
    static bool keepFreedMemoryForReuse();
    // Hands the free memory of every heap back to the system at once, pad
    // or not (after a burst of work that will not come again soon, such as
    // the start-up load). Safe from any thread.
    static void releaseFreedMemory();
};

} // namespace halvane
