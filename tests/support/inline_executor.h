#pragma once

#include "platform/executor.h"

namespace halvane::test {

// Runs posted work at once on the caller's thread, so a test sees its effect
// before the next line.
class InlineExecutor final : public Executor {
public:
    void post(std::function<void()> work) override
    {
        ++posted;
        work();
    }
    int posted = 0;
};

} // namespace halvane::test
