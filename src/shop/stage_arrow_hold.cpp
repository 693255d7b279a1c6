/*
 * Chains two timers: a press steps and arms a one-shot, whose callback starts the repeating timer,
 * and a release stops both, whichever of them is running.
 */
#include "shop/stage_arrow_hold.h"

namespace halvane {

StageArrowHold::StageArrowHold(Scheduler& scheduler, int direction, Actions actions)
    : m_direction(direction)
    , m_actions(std::move(actions))
    , m_holdWork(scheduler)
    , m_rapidTimer(scheduler)
{
}

void StageArrowHold::press()
{
    if (m_disabled || m_isPressing)
        return;
    m_isPressing = true;
    m_didRapid = false;
    if (m_actions.onStep)
        m_actions.onStep(m_direction, false);
    m_holdWork.startSingleShot(kHoldDelayMs, [this] { startRapidFlip(); });
}

void StageArrowHold::startRapidFlip()
{
    m_didRapid = true;
    m_rapidTimer.startRepeating(kRapidIntervalMs, [this] {
        if (m_actions.onStep)
            m_actions.onStep(m_direction, true);
    });
}

void StageArrowHold::release()
{
    m_holdWork.stop();
    m_rapidTimer.stop();
    // Copied before the flags are cleared. The callback comes last, so it already finds
    // isPressing() and didRapid() false.
    const bool wasRapid = m_didRapid;
    m_isPressing = false;
    m_didRapid = false;
    if (wasRapid && m_actions.onRapidStop)
        m_actions.onRapidStop();
}

} // namespace halvane
