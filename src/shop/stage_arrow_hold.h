#pragma once

#include "platform/scheduler.h"

#include <functional>

namespace halvane {

// The press logic of one stage arrow: a press steps once at once; still
// held 0.24 s later it turns into a rapid flip with a step every 0.145 s;
// the release stops both timers and, after a rapid flip, reports its end.
// A disabled arrow ignores presses. A release that never comes (the arrow
// hidden or the window collapsed mid-hold) is ended by `cancel()`, which
// acts as a release.
class StageArrowHold final {
public:
    static constexpr int kHoldDelayMs = 240;
    static constexpr int kRapidIntervalMs = 145;

    struct Actions {
        std::function<void(int delta, bool isRapid)> onStep;
        std::function<void()> onRapidStop;
    };

    StageArrowHold(Scheduler& scheduler, int direction, Actions actions);

    void setDisabled(bool disabled) { m_disabled = disabled; }
    bool isDisabled() const { return m_disabled; }

    void press();
    void release();
    void cancel() { release(); }

    bool isPressing() const { return m_isPressing; }
    bool didRapid() const { return m_didRapid; }

private:
    void startRapidFlip();

    int m_direction;
    Actions m_actions;
    TimerHandle m_holdWork;
    TimerHandle m_rapidTimer;
    bool m_disabled = false;
    bool m_isPressing = false;
    bool m_didRapid = false;
};

} // namespace halvane
