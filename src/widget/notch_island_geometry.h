#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace halvane {

class NotchIslandState;

// The island panel and its hover zones, in Qt's global coordinates (y grows
// downwards). The panel hangs from the top edge of the whole screen frame;
// the zones hang from the panel's top edge, centred on it.

inline constexpr int kNotchPanelWidth = 420;
inline constexpr int kNotchPanelHeight = 176;
// Extra width of the hot zone beside a hardware notch; the zone's width on a
// screen without one.
inline constexpr double kNotchHotZoneExtraWidth = 44;
inline constexpr double kNotchPlainHotZoneWidth = 204;
inline constexpr double kNotchExpandedZoneWidth = 392;
inline constexpr double kNotchExpandedZoneHeight = 156;

// The island panel for a screen frame, its x rounded to a whole point.
QRect notchPanelFrame(const QRectF& screenFrame);

// The zone that expands the collapsed island.
QRectF notchHotZone(const QRectF& panelFrame, bool hasHardwareNotch, double notchWidth, double notchHeight);
QRectF notchHotZone(const QRectF& panelFrame, const NotchIslandState& island);

// The zone that keeps the expanded island open.
QRectF notchExpandedZone(const QRectF& panelFrame);

// Zones hold their left and top edges but not their right and bottom ones,
// so a pointer pushed against the top of the screen is inside.
bool notchZoneContains(const QRectF& zone, const QPointF& point);

} // namespace halvane
