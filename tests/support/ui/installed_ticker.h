#pragma once

#include "ui_kit/animation_ticker.h"

namespace halvane::test {

// Views animated in virtual time for the object's life: a ticker whose frames
// come from `frames` and are measured by `clock` (the same scheduler, unless a
// test lets the clock run ahead of the frames), installed as the shared one
// with animations on. Make it before the views, which take the shared ticker.
class InstalledTicker {
public:
    InstalledTicker(Scheduler& frames, const Clock& clock)
        : m_ticker(frames, &clock)
        , m_wereEnabled(AnimationTicker::animationsEnabled())
    {
        AnimationTicker::setShared(&m_ticker);
        AnimationTicker::setAnimationsEnabled(true);
    }
    ~InstalledTicker()
    {
        AnimationTicker::setShared(nullptr);
        AnimationTicker::setAnimationsEnabled(m_wereEnabled);
    }
    InstalledTicker(const InstalledTicker&) = delete;
    InstalledTicker& operator=(const InstalledTicker&) = delete;

private:
    AnimationTicker m_ticker;
    bool m_wereEnabled;
};

} // namespace halvane::test
