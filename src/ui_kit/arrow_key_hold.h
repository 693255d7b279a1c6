#pragma once

#include "platform/scheduler.h"

#include <functional>
#include <optional>

namespace halvane {

// The hold of one arrow key: a press steps once; a key still down 0.22 s
// later starts fast flipping (and, when a repeat interval is given, repeats
// fast steps at that interval); the release of that key, or a lost release
// (focus gone, window hidden), ends the hold. Auto-repeat presses and
// releases are ignored, X11 sending a release with every repeated press.
class ArrowKeyHold final {
public:
    static constexpr int kHoldDelayMs = 220;

    struct Actions {
        std::function<void(int direction)> step;        // the press
        std::function<void(int direction)> beginFast;   // still down after the hold delay
        std::function<void(int direction)> fastRepeat;  // each repeat interval while fast
        std::function<void()> endFast;                  // the release after fast flipping
    };

    // `repeatIntervalMs` 0 means no repeats of our own.
    ArrowKeyHold(Scheduler& scheduler, int repeatIntervalMs, Actions actions);

    // A key press of an arrow; returns true when handled (auto-repeat
    // presses are handled by doing nothing).
    bool press(int key, int direction, bool autoRepeat);

    // A key release; returns true when it ended the hold of that key.
    bool release(int key, bool autoRepeat);

    // The release was lost: ends the hold as a release would.
    void cancel();

    std::optional<int> activeKey() const { return m_activeKey; }
    bool isFast() const { return m_isFast; }

private:
    void finish();

    int m_repeatIntervalMs;
    Actions m_actions;
    TimerHandle m_holdTimer;
    TimerHandle m_repeatTimer;
    std::optional<int> m_activeKey;
    bool m_isFast = false;
};

} // namespace halvane
