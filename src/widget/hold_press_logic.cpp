/*
 * Turns a press into either a single step or a begin/end pair, with a single-shot timer deciding
 * which. If the timer fires first, the press is marked as held; if the release comes first, it
 * stops the timer and steps.
 */
#include "widget/hold_press_logic.h"

namespace halvane {

HoldPressLogic::HoldPressLogic(int direction, HoldFlipActions actions, Scheduler& scheduler)
    : m_direction(direction)
    , m_actions(std::move(actions))
    , m_holdWorkItem(scheduler)
{
}

HoldPressLogic::~HoldPressLogic()
{
    cancel();
}

void HoldPressLogic::pressBegan()
{
    if (m_isPressing)
        return;
    m_isPressing = true;
    m_triggeredHold = false;
    m_holdWorkItem.startSingleShot(kHoldThresholdMs, [this] { holdFired(); });
}

void HoldPressLogic::holdFired()
{
    m_triggeredHold = true;
    if (m_actions.beginHoldFlip)
        m_actions.beginHoldFlip(m_direction);
}

void HoldPressLogic::pressEnded()
{
    if (!m_isPressing)
        return;
    m_holdWorkItem.stop();
    // Read before reset() clears the flag. The reset in turn comes before the callbacks, so one
    // that calls back into this object finds no press in progress.
    const bool held = m_triggeredHold;
    reset();
    if (held) {
        if (m_actions.endHoldFlip)
            m_actions.endHoldFlip();
    } else if (m_actions.step) {
        m_actions.step(m_direction);
    }
}

void HoldPressLogic::cancel()
{
    m_holdWorkItem.stop();
    const bool held = m_isPressing && m_triggeredHold;
    reset();
    if (held && m_actions.endHoldFlip)
        m_actions.endHoldFlip();
}

void HoldPressLogic::reset()
{
    m_isPressing = false;
    m_triggeredHold = false;
}

} // namespace halvane
