/*
 * Stretches the wire and the bulbs sideways with the given width while the heights stay as they
 * are, so a wider strip does not sag deeper.
 */
#include "shop/fairy_lights.h"

#include <utility>

namespace halvane {

namespace {

// At a width of 1000 the first bulb sits at (100, 22).
constexpr std::pair<double, double> kBulbFractions[] = {
    {0.1, 22}, {0.21, 26}, {0.31, 16}, {0.66, 18}, {0.79, 25}, {0.91, 16},
};

} // namespace

QPainterPath FairyLights::wirePath(double w)
{
    QPainterPath path(QPointF(0, 4));
    path.quadTo(QPointF(0.17 * w, 42), QPointF(0.34 * w, 12));
    path.quadTo(QPointF(0.5 * w, 2), QPointF(0.66 * w, 14));
    path.quadTo(QPointF(0.83 * w, 40), QPointF(w, 6));
    return path;
}

QList<QPointF> FairyLights::bulbCentres(double width)
{
    QList<QPointF> centres;
    for (const auto& [x, y] : kBulbFractions)
        centres.append(QPointF(x * width, y));
    return centres;
}

} // namespace halvane
