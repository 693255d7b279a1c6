#pragma once

#include "platform/scheduler.h"

#include <functional>

namespace halvane {

// What a hold-to-flip press drives: one step, or a rapid run that starts and
// ends. Wire to the now-playing controller: `{[&](int d) { music.step(d,
// false, true); }, [&](int d) { music.beginHoldFlip(d); }, [&] {
// music.endHoldFlip(); }}`.
struct HoldFlipActions {
    std::function<void(int direction)> step;
    std::function<void(int direction)> beginHoldFlip;
    std::function<void()> endHoldFlip;
};

// The press logic of a hold-to-flip button, apart from any widget.
//
// A press arms a 0.22 s hold; a release before it gives one step, a release
// after it ends the rapid run the hold began. `cancel` is for a press that
// ends without a release (the button hidden, destroyed or losing the mouse
// grab): the pending hold is dropped and a hold that already began is
// ended, so rapid flipping can never run on unheld. Every press ends with
// exactly one outcome.
class HoldPressLogic final {
public:
    static constexpr int kHoldThresholdMs = 220;

    HoldPressLogic(int direction, HoldFlipActions actions, Scheduler& scheduler);
    ~HoldPressLogic();
    HoldPressLogic(const HoldPressLogic&) = delete;
    HoldPressLogic& operator=(const HoldPressLogic&) = delete;

    int direction() const { return m_direction; }
    bool isPressing() const { return m_isPressing; }
    bool triggeredHold() const { return m_triggeredHold; }
    bool isHoldPending() const { return m_holdWorkItem.isActive(); }

    // Mouse down; repeated calls during one press are ignored.
    void pressBegan();
    // Release, wherever the pointer is.
    void pressEnded();
    // The press ended without a release.
    void cancel();

private:
    void holdFired();
    void reset();

    int m_direction;
    HoldFlipActions m_actions;
    TimerHandle m_holdWorkItem;
    bool m_isPressing = false;
    bool m_triggeredHold = false;
};

} // namespace halvane
