/*
 * Works out where a card of the ring is drawn, and turns taps and swipes into seek times and
 * steps, with no state kept between calls. placementAt() folds the card's distance from the moving
 * centre onto the shorter side of the ring and blends the two nearest rows of a table. placement()
 * does the same for a ring at rest.
 */
#include "onboarding/preview_carousel.h"

#include <algorithm>
#include <cmath>

namespace halvane::PreviewCarousel {

namespace {

// By distance from the centre: 0, 1, 2, then 3 or more (laid out, invisible).
struct Row {
    double offset;
    double rotation;
    double scale;
    double opacity;
};
constexpr Row kRows[] = {
    {0, 0, 1.0, 1.0},
    {175, 44, 0.84, 0.88},
    {262, 48, 0.72, 0.48},
    {262, 48, 0.72, 0.0},
};

double lerp(double a, double b, double t) { return a + (b - a) * t; }

} // namespace

Placement placementAt(double position, int index, int count, double centreScale)
{
    double d = index - position;
    if (count > 0) {
        // Of 8 cards at position 7, card 0 has d = -7, which becomes 1: the next on the right.
        d = std::fmod(d, double(count));
        const int half = count / 2;
        if (d > half)
            d -= count;
        else if (d < -half)
            d += count;
    }
    const double distance = std::min(std::abs(d), 3.0);
    const int lower = int(std::floor(distance));
    // At the cap of 3 both rows are the last and t is 0, so nothing past the table is read.
    const int upper = std::min(lower + 1, 3);
    const double t = distance - lower;
    const Row& a = kRows[lower];
    const Row& b = kRows[upper];
    const double side = d > 0 ? 1.0 : (d < 0 ? -1.0 : 0.0);
    Placement p;
    p.offsetSteps = int(std::lround(d));
    p.zIndex = 10 - int(std::lround(std::abs(d)));
    p.offsetX = side * lerp(a.offset, b.offset, t);
    p.rotationY = -side * lerp(a.rotation, b.rotation, t);
    // centreScale replaces the scale of row 0 alone, so the playing zoom fades as the card leaves
    // the middle.
    p.scale = lerp(lower == 0 ? centreScale : a.scale, b.scale, t);
    p.opacity = lerp(a.opacity, b.opacity, t);
    return p;
}

Placement placement(int index, int selected, int count, bool isPlaying)
{
    return placementAt(selected, index, count, isPlaying ? kPlayingScale : 1.0);
}

QString captionLine(const QString& artist, int selected, int count)
{
    return artist + QStringLiteral(" · 试听专辑 第 ") + QString::number(selected + 1) + QStringLiteral(" / ")
        + QString::number(count) + QStringLiteral(" 张");
}

double seekSeconds(double x, double width, double duration)
{
    // For a width of 1 or less there is no useful ratio, so x itself counts as the fraction.
    const double r = width > 1 ? x / width : x;
    return std::clamp(r, 0.0, 1.0) * duration;
}

int swipeStep(double translationX)
{
    if (std::abs(translationX) <= kSwipeThreshold)
        return 0;
    return translationX < 0 ? 1 : -1;
}

} // namespace halvane::PreviewCarousel
