/*
 * Turns clockwise fractions of a turn into Qt's angles by mirroring or negating them.
 */
#include "ui_kit/clockwise_angles.h"

#include <algorithm>
#include <cmath>

namespace halvane {

QGradientStops clockwiseConicalStops(const QGradientStops& stops)
{
    QGradientStops mirrored;
    mirrored.reserve(stops.size());
    // Walking backwards keeps the result ascending: 0, 0.25, 1 become 0, 0.75, 1.
    for (auto it = stops.crbegin(); it != stops.crend(); ++it)
        mirrored.append({1.0 - it->first, it->second});
    return mirrored;
}

ArcSpan clockwiseArc(double from, double to)
{
    constexpr double kSixteenthsPerTurn = 360.0 * 16.0;
    // From 0.1 to 0.35 gives start -576 and span -1440.
    return {int(std::lround(-from * kSixteenthsPerTurn)), int(std::lround(-(to - from) * kSixteenthsPerTurn))};
}

} // namespace halvane
