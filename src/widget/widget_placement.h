#pragma once

#include "model/widget_settings_enums.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace halvane {

// Placement rules of the widget panel, in Qt's global coordinates (y grows
// downwards): "top" anchors measure from the top of the visible frame.

// Gap between an anchored panel and the edge of the visible frame.
inline constexpr double kWidgetAnchorMargin = 24;
// The panel is never smaller than this when it follows the view's size.
inline constexpr int kWidgetMinimumWidth = 180;
inline constexpr int kWidgetMinimumHeight = 100;
// The panel's first size is at least this in each direction.
inline constexpr int kWidgetInitialMinimumSide = 280;

// The panel's top-left corner for `anchor` within `visibleFrame`.
QPointF anchoredOrigin(ScreenAnchor anchor, const QRectF& visibleFrame, const QSizeF& panelSize);

// The stored origin when both coordinates are set (0 or more) and the panel
// placed there would show on one of `visibleFrames`, pulled in so that the
// whole panel lies on that screen (`keptOnScreen`); nothing otherwise, and
// the caller snaps the panel to the bottom-left anchor.
std::optional<QPoint> restoredOrigin(double storedX, double storedY, const QSize& panelSize,
                                     const QList<QRect>& visibleFrames);

// `frame` moved the least so that it lies wholly on one of `visibleFrames`:
// unchanged when it already does; otherwise pulled into the screen that holds
// its top-left corner (else the one it overlaps most, else the first), so the
// top-left corner stays where the panel fits. A panel larger than the screen
// keeps its top-left corner at the screen's. No screens: unchanged.
QRect keptOnScreen(const QRect& frame, const QList<QRect>& visibleFrames);

// The panel following the view's fitting size: at least 180 x 100, with its
// top-left corner kept in place.
QRect resizedToFit(const QRect& frame, const QSize& fittingSize);

// The panel's first size for the view's fitting size.
QSize initialPanelSize(const QSize& fittingSize);

} // namespace halvane
