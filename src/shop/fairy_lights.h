#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

namespace halvane {

// The string of fairy lights along the top of the fireplace shop theme:
// a sagging wire and six bulbs, laid out for the available width.
class FairyLights final {
public:
    static constexpr double kHeight = 64;
    static constexpr double kHaloDiameter = 30;
    static constexpr double kFilamentDiameter = 6;

    // The wire from (0, 4) to (width, 6) in three quadratic curves.
    static QPainterPath wirePath(double width);
    // The bulbs' centres: fixed fractions of the width, fixed heights.
    static QList<QPointF> bulbCentres(double width);
};

} // namespace halvane
