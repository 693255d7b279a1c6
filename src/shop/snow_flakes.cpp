/*
 * Builds a repeatable list of flakes by index arithmetic and places a flake by a pure function of
 * time. at() takes the fall's progress and derives height, sway and alpha from it, so no state is
 * carried between frames.
 */
#include "shop/snow_flakes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvane {

namespace {

struct Tier {
    double speed;
    double opacity;
    double sizeSlope;
    double sizeBase;
    const char16_t* glyph;
};

constexpr Tier kTiers[] = {
    {0.045, 0.28, 4, 9, u"\u2744"},
    {0.072, 0.52, 5, 13, u"\u2745"},
    {0.1, 0.34, 5, 19, u"\u2746"},
};
constexpr double kDriftSpan = 44;
constexpr double kFadeIn = 0.12;
constexpr double kFadeOut = 0.15;

} // namespace

QList<FlakeSpec> SnowFlakes::make(int count)
{
    QList<FlakeSpec> flakes;
    for (int i = 0; i < count; ++i) {
        const Tier& tier = kTiers[i % 3];
        FlakeSpec f;
        // 73 and 41 share no factor with 100, so positions and phases repeat only after 100
        // flakes. Flake 0 gets 0.19 and 0.07, hence a drift of -18.92.
        f.xFrac = double((73 * i + 19) % 100) / 100.0;
        f.phase = double((41 * i + 7) % 100) / 100.0;
        f.drift = (f.phase - 0.5) * kDriftSpan;
        f.speed = tier.speed;
        f.opacity = tier.opacity;
        f.size = tier.sizeSlope * f.xFrac + tier.sizeBase;
        f.glyph = QString::fromUtf16(tier.glyph);
        flakes.append(f);
    }
    return flakes;
}

double SnowFlakes::progress(const FlakeSpec& flake, double seconds)
{
    const double v = flake.speed * seconds + flake.phase;
    // Keeps the fraction of the falls made so far; the 0 to 1 range needs a time that is not
    // negative.
    return v - std::trunc(v);
}

double SnowFlakes::alphaAt(const FlakeSpec& flake, double p)
{
    const double a = std::clamp(std::min((1 - p) / kFadeOut, p / kFadeIn), 0.0, 1.0);
    return a * flake.opacity;
}

FlakeFrame SnowFlakes::at(const FlakeSpec& flake, double seconds, double width, double height)
{
    const double p = progress(flake, seconds);
    FlakeFrame frame;
    frame.centre.setY((height + 2 * kFallOverscan) * p - kFallOverscan);
    // The sway is zero at both ends of the fall, so a flake starts and ends in its home column.
    frame.centre.setX(flake.xFrac * width + std::sin(2 * std::numbers::pi * p) * flake.drift);
    frame.alpha = alphaAt(flake, p);
    return frame;
}

} // namespace halvane
