/*
 * Scales the vinyl style's base lengths to a widget size, picks the record's offset and advances
 * its angle, keeping no state.
 */
#include "widget/vinyl_metrics.h"

#include <cmath>

namespace halvane::VinylMetrics {

Metrics metrics(WidgetMetrics::SizeClass size)
{
    const double s = WidgetMetrics::vinylScale(size);
    return {s, WidgetMetrics::kVinylBaseDiameter * s, WidgetMetrics::kVinylBaseTrailingPadding * s};
}

double recordOffset(bool rapidFlipping, bool playing, double scale)
{
    // Tested first, so flipping fast wins over playing.
    if (rapidFlipping)
        return kBaseRapidOffset * scale;
    if (playing)
        return kBasePlayingOffset * scale;
    return kBaseIdleOffset * scale;
}

double spinTick(double angle, bool playing, bool rapidFlipping)
{
    if (!playing || rapidFlipping)
        return angle;
    // 359.4 goes to 360.6 and wraps to 0.6.
    return std::fmod(angle + kSpinStepDegrees, 360.0);
}

} // namespace halvane::VinylMetrics
