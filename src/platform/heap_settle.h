#pragma once

#include "platform/scheduler.h"

#include <functional>

namespace halvane {

// Hands freed heap memory back once a burst of work has settled: a change
// (say a rebuilt shelf) asks for the release `settleMs` later, and a later
// change puts it off again, but never beyond `longestMs` after the first
// change not yet released. So a steady stream of small changes (a background
// cover run rebuilding the shelf every fraction of a second) cannot keep
// what a finished scan freed for as long as the stream lasts. GUI thread.
class HeapSettle final {
public:
    // `release` does the handing back (say, a trim posted to a worker).
    HeapSettle(Scheduler& scheduler, int settleMs, int longestMs, std::function<void()> release);

    void changed();
    bool isPending() const { return m_settle.isActive(); }

private:
    void release();

    const int m_settleMs;
    const int m_longestMs;
    std::function<void()> m_release;
    TimerHandle m_settle;    // restarted by every change
    TimerHandle m_longest;   // started by the first change not yet released
};

} // namespace halvane
