#pragma once

#include "platform/executor.h"

#include <deque>
#include <functional>

namespace halvane::test {

// Holds posted work until the test runs it, so the test sees what happens
// while the work is still queued (or after its poster is gone).
class HeldExecutor final : public Executor {
public:
    void post(std::function<void()> work) override { m_work.push_back(std::move(work)); }
    // Runs the work posted first, if any.
    void runOne()
    {
        if (m_work.empty())
            return;
        auto work = std::move(m_work.front());
        m_work.pop_front();
        work();
    }
    void runAll()
    {
        while (!m_work.empty()) {
            auto work = std::move(m_work.front());
            m_work.pop_front();
            work();
        }
    }
    bool isEmpty() const { return m_work.empty(); }
    std::size_t pending() const { return m_work.size(); }

private:
    std::deque<std::function<void()>> m_work;
};

} // namespace halvane::test
