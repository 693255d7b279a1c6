#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <vector>

namespace halvane {

// Lets one folder scan of the local source run at a time. An import that
// finds a cancelled scan still winding down waits for its end before it
// starts its own. Lives on the GUI thread; waiters resume inside leave().
class LocalScanGate final {
public:
    LocalScanGate() = default;
    LocalScanGate(const LocalScanGate&) = delete;
    LocalScanGate& operator=(const LocalScanGate&) = delete;

    bool isBusy() const { return m_busy; }

    // Returns once no scan runs (at once when none does).
    QCoro::Task<> waitUntilIdle();

    // Marks the start and the end of a scan.
    void enter() { m_busy = true; }
    void leave();

private:
    struct IdleAwaiter {
        LocalScanGate& gate;
        bool await_ready() const noexcept { return !gate.m_busy; }
        void await_suspend(std::coroutine_handle<> waiter) { gate.m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    bool m_busy = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace halvane
