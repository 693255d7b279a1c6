/*
 * Measures contrast between colours and shades a text colour in small steps until it reads on its
 * background. Both readableOn() overloads flatten translucent text first, since contrast is
 * defined for opaque colours; the list form repeats the single form against its worst surface.
 */
#include "ui_kit/readable_color.h"

#include <QPalette>

#include <cmath>

namespace halvane {

namespace {

// How far the secondary text moves from the text toward the window.
constexpr double kSecondaryBlend = 0.4;
constexpr int kShadeSteps = 64;

double channel(double c)
{
    // Undoes the sRGB transfer curve, as luminance must be summed in linear light.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

QColor opaqueOver(const QColor& color, const QColor& background)
{
    QColor solid = mix(background, color, color.alphaF());
    solid.setAlpha(255);
    return solid;
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero and caps the ratio at 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background, double minimum)
{
    const QColor base = opaqueOver(wanted, background);
    if (contrastRatio(base, background) >= minimum)
        return base;
    // Toward the end that stands further from the background.
    const QColor end = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
        ? QColor(Qt::black)
        : QColor(Qt::white);
    // Contrast may fall before it rises, when the text has to cross the background's own
    // luminance. White on white at 4.5 stops at step 35 of 64.
    for (int step = 1; step <= kShadeSteps; ++step) {
        const QColor shade = mix(base, end, double(step) / kShadeSteps);
        if (contrastRatio(shade, background) >= minimum)
            return shade;
    }
    // Reached only when even pure black or white misses the minimum; 4.5 is always attainable, as
    // the better end gives at least about 4.58.
    return end;
}

QColor readableOn(const QColor& wanted, const QList<QColor>& backgrounds, double minimum)
{
    if (backgrounds.isEmpty())
        return wanted;
    QColor ink = wanted;
    // Each round shades toward the end the worst surface allows; surfaces
    // alike enough to carry one text need a round or two.
    for (qsizetype round = 0; round <= backgrounds.size(); ++round) {
        const QColor* worst = &backgrounds.first();
        for (const QColor& background : backgrounds) {
            if (contrastRatio(opaqueOver(ink, background), background) < contrastRatio(opaqueOver(ink, *worst), *worst))
                worst = &background;
        }
        if (contrastRatio(opaqueOver(ink, *worst), *worst) >= minimum)
            break;
        ink = readableOn(ink, *worst, minimum);
    }
    return ink;
}

QColor secondaryTextColor(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    // Black on white blends to a 40% grey at about 5.7:1, so it passes unshaded; low-contrast
    // palettes get shaded back.
    return readableOn(mix(palette.color(QPalette::WindowText), window, kSecondaryBlend), window);
}

} // namespace halvane
