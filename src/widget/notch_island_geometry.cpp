/*
 * Places the island's panel at the top centre of a screen, hangs the hover zones from the panel's
 * top edge, and tests whether a point lies in a zone.
 */
#include "widget/notch_island_geometry.h"

#include "widget/notch_island_state.h"

#include <cmath>

namespace halvane {

namespace {

QRectF hangingZone(const QRectF& panelFrame, double width, double height)
{
    return {panelFrame.center().x() - width / 2, panelFrame.top(), width, height};
}

} // namespace

QRect notchPanelFrame(const QRectF& screenFrame)
{
    // A screen 1513 wide starting at 0 gives 756.5 - 210 = 546.5, rounded to 547.
    const double x = std::round(screenFrame.center().x() - kNotchPanelWidth / 2.0);
    const double y = std::round(screenFrame.top());
    return {int(x), int(y), kNotchPanelWidth, kNotchPanelHeight};
}

QRectF notchHotZone(const QRectF& panelFrame, bool hasHardwareNotch, double notchWidth, double notchHeight)
{
    const double width = hasHardwareNotch ? notchWidth + kNotchHotZoneExtraWidth : kNotchPlainHotZoneWidth;
    return hangingZone(panelFrame, width, notchHeight);
}

QRectF notchHotZone(const QRectF& panelFrame, const NotchIslandState& island)
{
    return notchHotZone(panelFrame, island.hasHardwareNotch(), island.notchWidth(), island.notchHeight());
}

QRectF notchExpandedZone(const QRectF& panelFrame)
{
    return hangingZone(panelFrame, kNotchExpandedZoneWidth, kNotchExpandedZoneHeight);
}

bool notchZoneContains(const QRectF& zone, const QPointF& point)
{
    // Spelled out because QRectF::contains() also accepts the right and bottom edges. Here a zone
    // from y 0 to 156 holds 0 but not 156.
    return point.x() >= zone.left() && point.x() < zone.left() + zone.width() && point.y() >= zone.top()
        && point.y() < zone.top() + zone.height();
}

} // namespace halvane
