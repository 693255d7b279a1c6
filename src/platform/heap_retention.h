#pragma once

#include <cstddef>

namespace halvane {

// How the C heap hands freed memory back to the system. By default glibc
// returns the free top of the heap almost at once, so work that frees and
// makes again many megabytes (a shelf rebuild of a large library, a rescan)
// pays for fresh pages every time. Keeping a pad at the top, and blocks up
// to a large size in the heap, lets that work reuse its memory; the price is
// what the last burst of work freed, kept resident until
// `releaseFreedMemory`. Call once, first thing in main, before any thread
// starts.
class HeapRetention final {
public:
    static constexpr std::size_t kTopPadBytes = std::size_t(32) << 20;
    // Blocks from this size on are mapped on their own and handed back when
    // freed; smaller ones (a shelf's record list, a window-sized picture)
    // come from the heap and are reused.
    static constexpr std::size_t kOwnMappingBytes = std::size_t(16) << 20;

    // Sets the pad and the mapping size; false when the C library refused
    // (or is not glibc).
    static bool keepFreedMemoryForReuse();
    // Hands the free memory of every heap back to the system at once, pad
    // or not (after a burst of work that will not come again soon, such as
    // the start-up load). Safe from any thread.
    static void releaseFreedMemory();
    // Hands back the free top of the calling thread's own heap too, which
    // releaseFreedMemory leaves at the pad: for a worker thread that has
    // just freed a burst of memory that only it used (a reply of many
    // megabytes read and dropped). Each thread's heap keeps its pad
    // otherwise, and a pool of worker threads keeps as many pads.
    static void releaseThisThreadsFreedMemory();
};

} // namespace halvane
