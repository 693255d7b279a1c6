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
    return {left, bottom};
}

std::optional<QPoint> restoredOrigin(double storedX, double storedY, const QSize& panelSize,
                                     const QList<QRect>& screenFrames)
{
    if (storedX < 0 || storedY < 0)
        return std::nullopt;
    const QPoint origin(qRound(storedX), qRound(storedY));
    const QRect panel(origin, panelSize);
    for (const QRect& screen : screenFrames) {
        if (screen.intersects(panel))
            return origin;
    }
    return std::nullopt;
}

QRect resizedToFit(const QRect& frame, const QSize& fittingSize)
{
    return {frame.topLeft(),
            QSize(qMax(kWidgetMinimumWidth, fittingSize.width()), qMax(kWidgetMinimumHeight, fittingSize.height()))};
}

QSize initialPanelSize(const QSize& fittingSize)
{
    return {qMax(kWidgetInitialMinimumSide, fittingSize.width()),
            qMax(kWidgetInitialMinimumSide, fittingSize.height())};
}

} // namespace halvane
