#pragma once

#include "widget/widget_metrics.h"

namespace halvane {

// The vinyl style's lengths: every one is a base length times the size's
// scale, and the record's spin.
namespace VinylMetrics {

constexpr double kBaseRapidOffset = 48;
constexpr double kBasePlayingOffset = 88;
constexpr double kBaseIdleOffset = 60;
constexpr double kRecordTop = 24;
// The record turns this many degrees per tick of kSpinIntervalMs.
constexpr double kSpinStepDegrees = 1.2;
constexpr int kSpinIntervalMs = 33;

struct Metrics {
    double scale;
    double diameter;
    double trailingPadding;
};
Metrics metrics(WidgetMetrics::SizeClass size);

// The record's x offset from the sleeve's left edge: drawn in while
// flipping fast, out while playing, half out otherwise.
double recordOffset(bool rapidFlipping, bool playing, double scale);

// The angle after one tick: turning only while playing and not flipping
// fast; wraps at 360.
double spinTick(double angle, bool playing, bool rapidFlipping);

} // namespace VinylMetrics

} // namespace halvane
