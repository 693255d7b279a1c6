#pragma once

#include <QtGlobal>

#include <coroutine>
#include <deque>

namespace halvane::test {

// Holds coroutines at a point of the test's choosing: while `deferring`,
// every `co_await gate.wait()` suspends until the test releases it, oldest
// first or by its place in the queue.
class DeferredGate {
public:
    bool deferring = false;

    auto wait()
    {
        struct Awaiter {
            DeferredGate* gate;
            bool await_ready() const noexcept { return !gate->deferring; }
            void await_suspend(std::coroutine_handle<> handle) { gate->m_waiting.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

    int waitingCount() const { return int(m_waiting.size()); }

    // Resumes the waiting coroutine at `index` (0: the oldest).
    void release(int index = 0)
    {
        Q_ASSERT(index >= 0 && index < waitingCount());
        const std::coroutine_handle<> handle = m_waiting[size_t(index)];
        m_waiting.erase(m_waiting.begin() + index);
        handle.resume();
    }
    void releaseNewest() { release(waitingCount() - 1); }
    void releaseAll()
    {
        while (!m_waiting.empty())
            release(0);
    }

private:
    std::deque<std::coroutine_handle<>> m_waiting;
};

} // namespace halvane::test
