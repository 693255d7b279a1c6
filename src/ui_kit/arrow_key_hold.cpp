#include "ui_kit/arrow_key_hold.h"

namespace halvane {

ArrowKeyHold::ArrowKeyHold(Scheduler& scheduler, int repeatIntervalMs, Actions actions)
    : m_repeatIntervalMs(repeatIntervalMs)
    , m_actions(std::move(actions))
    , m_holdTimer(scheduler)
    , m_repeatTimer(scheduler)
{
}

bool ArrowKeyHold::press(int key, int direction, bool autoRepeat)
{
    if (autoRepeat)
        return true;
    // A second arrow pressed while one is held takes over the hold; a fast
    // flip of the first one ends here, or it would run on unreleased.
    finish();
    m_activeKey = key;
    if (m_actions.step)
        m_actions.step(direction);
    m_holdTimer.startSingleShot(kHoldDelayMs, [this, key, direction] {
        if (m_activeKey != key)
            return;
        m_isFast = true;
        if (m_actions.beginFast)
            m_actions.beginFast(direction);
        if (m_repeatIntervalMs > 0) {
            m_repeatTimer.startRepeating(m_repeatIntervalMs, [this, direction] {
                if (m_actions.fastRepeat)
                    m_actions.fastRepeat(direction);
            });
        }
    });
    return true;
}

bool ArrowKeyHold::release(int key, bool autoRepeat)
{
    if (autoRepeat || !m_activeKey || *m_activeKey != key)
        return false;
    finish();
    return true;
}

void ArrowKeyHold::cancel()
{
    if (m_activeKey)
        finish();
}

void ArrowKeyHold::finish()
{
    m_holdTimer.stop();
    m_repeatTimer.stop();
    m_activeKey.reset();
    if (m_isFast) {
        m_isFast = false;
        if (m_actions.endFast)
            m_actions.endFast();
    }
}

} // namespace halvane
