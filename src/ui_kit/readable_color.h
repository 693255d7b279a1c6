#pragma once

#include <QColor>
#include <QList>

namespace halvane {

// Text colours that stay readable on the surface behind them.
//
// Use: `readableOn(QColor("#FF4B5C"), palette.color(QPalette::Window))` for
// a brand colour that must still read on a dark window;
// `secondaryTextColor(palette)` for notes and captions. Contrast follows the
// WCAG formula (1:1 to 21:1); 4.5:1 is the least for body text.
inline constexpr double kReadableContrast = 4.5;

// The WCAG contrast ratio of two opaque colours.
double contrastRatio(const QColor& a, const QColor& b);

// `wanted` (made opaque over `background`) when it reaches `minimum`
// against `background`; otherwise the nearest shade of it, toward black or
// white, whichever the background allows, that does.
QColor readableOn(const QColor& wanted, const QColor& background, double minimum = kReadableContrast);

// `wanted` made readable on every colour of `backgrounds` (a surface that
// is not flat, such as a button's gradient): shaded, as above, against the
// one it reads worst on until it reads on all, where that can be.
QColor readableOn(const QColor& wanted, const QList<QColor>& backgrounds, double minimum = kReadableContrast);

// Dimmer than the window's text, still readable on the window: the
// palette's text blended a little toward its window colour.
QColor secondaryTextColor(const QPalette& palette);

} // namespace halvane
