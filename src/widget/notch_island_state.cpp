/*
 * Holds the island's expanded and peek flags and its notch size, and reports changes by signals.
 * The setters and the geometry update compare first, store, then emit, so a slot reads the new
 * values and a repeated call stays silent. A peek ends by a timer that goes through the ordinary
 * setter.
 */
#include "widget/notch_island_state.h"

#include "platform/installed.h"

#include <QScreen>

#include <cmath>

namespace halvane {

NotchScreenMetrics NotchScreenMetrics::of(const QScreen&)
{
    return {};
}

NotchIslandState::NotchIslandState(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_sneakPeekEnd(scheduler)
{
}

NotchIslandState& NotchIslandState::shared()
{
    return Installed<NotchIslandState>::require("NotchIslandState");
}

void NotchIslandState::setExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    Q_EMIT isExpandedChanged();
}

void NotchIslandState::setSneakPeeking(bool sneakPeeking)
{
    if (m_isSneakPeeking == sneakPeeking)
        return;
    m_isSneakPeeking = sneakPeeking;
    Q_EMIT isSneakPeekingChanged();
}

void NotchIslandState::triggerSneakPeek()
{
    if (m_isExpanded)
        return;
    // During a peek this emits nothing and only the end moves: triggers at 0 and 1500 ms end it at
    // 3700 ms.
    setSneakPeeking(true);
    // Restarting the timer cancels the end of an earlier peek.
    m_sneakPeekEnd.startSingleShot(kSneakPeekMs, [this] { setSneakPeeking(false); });
}

void NotchIslandState::updateGeometry(const std::optional<NotchScreenMetrics>& screen)
{
    if (!screen)
        return;
    double width = kPlainNotchWidth;
    double height = kPlainNotchHeight;
    bool hardware = false;
    if (screen->topSafeInset > 0 && screen->auxiliaryTopLeft && screen->auxiliaryTopRight) {
        hardware = true;
        const double gap = screen->auxiliaryTopRight->left()
            - (screen->auxiliaryTopLeft->left() + screen->auxiliaryTopLeft->width());
        // A gap of 185 is kept, 300 becomes 240 and overlapping areas give 160. NaN has no order
        // to bound by, so it takes the minimum explicitly.
        width = std::isnan(gap) ? kMinHardwareNotchWidth : qBound(kMinHardwareNotchWidth, gap, kMaxHardwareNotchWidth);
        height = qBound(kMinHardwareNotchHeight, screen->topSafeInset, kMaxHardwareNotchHeight);
    }
    if (width == m_notchWidth && height == m_notchHeight && hardware == m_hasHardwareNotch)
        return;
    m_notchWidth = width;
    m_notchHeight = height;
    m_hasHardwareNotch = hardware;
    Q_EMIT geometryChanged();
}

void NotchIslandState::updateGeometry(const QScreen* screen)
{
    if (!screen)
        updateGeometry(std::optional<NotchScreenMetrics>());
    else
        updateGeometry(std::optional<NotchScreenMetrics>(NotchScreenMetrics::of(*screen)));
}

} // namespace halvane
