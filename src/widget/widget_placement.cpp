/*
 * Computes where the widget panel goes and how large it is, as pure geometry on the rectangles
 * passed in. A stored position goes through `restoredOrigin`, which refuses it or hands it to
 * `keptOnScreen`; that picks a home screen and pulls the panel in along each axis separately.
 * Anchoring and the two sizing functions stand apart and do not check that the result fits a
 * screen.
 */
#include "widget/widget_placement.h"

#include <QtMath>

namespace halvane {

QPointF anchoredOrigin(ScreenAnchor anchor, const QRectF& visibleFrame, const QSizeF& panelSize)
{
    const QRectF& v = visibleFrame;
    const double w = panelSize.width();
    const double h = panelSize.height();
    const double left = v.left() + kWidgetAnchorMargin;
    const double centreX = v.center().x() - w / 2;
    // The panel's own width comes off as well, since the result is its left edge: in a 1920 wide
    // frame at 0, a 300 wide panel starts at 1920 - 300 - 24 = 1596.
    const double right = v.left() + v.width() - w - kWidgetAnchorMargin;
    const double top = v.top() + kWidgetAnchorMargin;
    const double middleY = v.center().y() - h / 2;
    const double bottom = v.top() + v.height() - h - kWidgetAnchorMargin;

    switch (anchor) {
    case ScreenAnchor::topLeft: return {left, top};
    case ScreenAnchor::topCenter: return {centreX, top};
    case ScreenAnchor::topRight: return {right, top};
    case ScreenAnchor::middleLeft: return {left, middleY};
    case ScreenAnchor::center: return {centreX, middleY};
    case ScreenAnchor::middleRight: return {right, middleY};
    case ScreenAnchor::bottomLeft: return {left, bottom};
    case ScreenAnchor::bottomCenter: return {centreX, bottom};
    case ScreenAnchor::bottomRight: return {right, bottom};
    }
    // Reached only by a value outside the enumerators; it matches the bottom-left anchor.
    return {left, bottom};
}

std::optional<QPoint> restoredOrigin(double storedX, double storedY, const QSize& panelSize,
                                     const QList<QRect>& visibleFrames)
{
    if (storedX < 0 || storedY < 0)
        return std::nullopt;
    const QRect panel(QPoint(qRound(storedX), qRound(storedY)), panelSize);
    for (const QRect& screen : visibleFrames) {
        // Any overlap is enough to restore. With one 1920 x 1040 screen at 0, 0, a 300 x 200 panel
        // stored at 1800, 900 comes back at 1620, 840. The target screen is chosen by
        // `homeScreen`, so it need not be this one.
        if (screen.intersects(panel))
            return keptOnScreen(panel, visibleFrames).topLeft();
    }
    return std::nullopt;
}

namespace {

// The screen a panel belongs to: the one holding its top-left corner, else
// the one it overlaps most, else the first.
QRect homeScreen(const QRect& frame, const QList<QRect>& screens)
{
    for (const QRect& screen : screens) {
        if (screen.contains(frame.topLeft()))
            return screen;
    }
    // Needs a non-empty list, which `keptOnScreen` checks before calling. The first screen stands
    // when nothing overlaps, and on equal areas the earlier screen wins.
    QRect best = screens.first();
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const QRect overlap = screen.intersected(frame);
        // Widened before multiplying, so the product cannot overflow int.
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

int pulledIn(int start, int length, int screenStart, int screenLength)
{
    // The outer qMax lets the screen's start win when the panel is too long: length 2000 on 1920
    // from 0 gives an upper limit of -80, and the result is 0.
    return qMax(screenStart, qMin(start, screenStart + screenLength - length));
}

} // namespace

QRect keptOnScreen(const QRect& frame, const QList<QRect>& visibleFrames)
{
    // All screens are tried before anything moves, so a panel that already fits on one keeps its
    // exact place.
    for (const QRect& screen : visibleFrames) {
        if (screen.contains(frame))
            return frame;
    }
    if (visibleFrames.isEmpty())
        return frame;
    const QRect screen = homeScreen(frame, visibleFrames);
    const QPoint origin(pulledIn(frame.x(), frame.width(), screen.x(), screen.width()),
                        pulledIn(frame.y(), frame.height(), screen.y(), screen.height()));
    return {origin, frame.size()};
}

QRect resizedToFit(const QRect& frame, const QSize& fittingSize)
{
    // Growth goes right and down from the fixed corner. A fitting size of 150 x 300 becomes 180 x
    // 300, each side being raised separately.
    return {frame.topLeft(),
            QSize(qMax(kWidgetMinimumWidth, fittingSize.width()), qMax(kWidgetMinimumHeight, fittingSize.height()))};
}

QSize initialPanelSize(const QSize& fittingSize)
{
    // A fitting size of 344 x 248 starts as 344 x 280.
    return {qMax(kWidgetInitialMinimumSide, fittingSize.width()),
            qMax(kWidgetInitialMinimumSide, fittingSize.height())};
}

} // namespace halvane
