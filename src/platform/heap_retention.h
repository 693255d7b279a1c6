#pragma once

#include <cstddef>

namespace halvane {

// How the C heap hands freed memory back to the system. By default glibc
// returns the free top of the heap almost at once, so work that frees and
// makes again many megabytes (a shelf rebuild of a large library, a rescan)
// pays for fresh pages every time. Keeping a pad at the top, and blocks up
// to a large size in the heap, lets that work reuse its memory; the price is
// what the last burst of work freed, kept resident until
// `releaseFreedMemory`. Every thread allocates from the one heap that
// release reaches: glibc otherwise gives worker threads heaps of their own,
// each keeping its pad of what its thread freed (a scan's walk and readers,
// cover decoding), beyond any release and after the thread has ended. Call
// once, first thing in main, before any thread starts.
class HeapRetention final {
public:
    static constexpr std::size_t kTopPadBytes = std::size_t(32) << 20;
    // Blocks from this size on are mapped on their own and handed back when
    // freed; smaller ones (a shelf's record list, a window-sized picture)
    // come from the heap and are reused.
    static constexpr std::size_t kOwnMappingBytes = std::size_t(16) << 20;

    // Sets the pad, the mapping size and the one heap; false when the C
    // library refused (or is not glibc).
    static bool keepFreedMemoryForReuse();
    // Hands the free memory of every heap back to the system at once, pad
    // or not (after a burst of work that will not come again soon, such as
    // the start-up load). Safe from any thread.
    static void releaseFreedMemory();
    // Hands back the free top of the calling thread's heap too, pad and
    // all, at once: for a worker thread that has just freed a burst of
    // memory (a reply of many megabytes read and dropped) that would wait
    // for the next release otherwise. Where the one heap could not be set,
    // it is the thread's own heap, which no other call reaches.
    static void releaseThisThreadsFreedMemory();
};

} // namespace halvane
