/*
 * Works out the widget's sizes from the style and size class. Stored texts are first parsed with a
 * fallback, so no text is rejected. Front and back faces are then measured separately, and
 * `panelSize` takes the larger of the two in each direction, which lets the card turn over without
 * the panel changing size. Album heights depend on the font's metrics; the widths are built from
 * constants alone.
 */
#include "widget/widget_metrics.h"

#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace halvane::WidgetMetrics {

WidgetTheme themeFromRaw(const QString& themeRaw)
{
    return enumFromRaw<WidgetTheme>(themeRaw).value_or(WidgetTheme::halvane);
}

SizeClass sizeFromRaw(const QString& sizeRaw)
{
    // The match is exact, so a lower-case "s" gives medium.
    if (sizeRaw == QLatin1String("S"))
        return SizeClass::small;
    if (sizeRaw == QLatin1String("L"))
        return SizeClass::large;
    return SizeClass::medium;
}

double albumCoverSide(SizeClass size)
{
    switch (size) {
    case SizeClass::small:
        return 168;
    case SizeClass::large:
        return 268;
    case SizeClass::medium:
        break;
    }
    return 216;
}

double albumTitleLineHeight()
{
    // Rounded up to a whole pixel, so the row is not a fraction shorter than the font.
    return std::ceil(QFontMetricsF(uiFont(kAlbumTitleFontSize, QFont::Bold)).height());
}

QSizeF albumCardSize(SizeClass size)
{
    // Small, with a title line of 23: the title row is 23 + 2 + 14 = 39 and the info strip 14 + 14
    // = 28, so the height is 168 + 12 + 39 + 12 + 28 = 259. Padding makes the card 194 x 285.
    const double side = albumCoverSide(size);
    const double titleRow = albumTitleLineHeight() + kAlbumTitleSpacing + kAlbumSubtitleLineHeight;
    const double infoStrip = kAlbumInfoLineHeight + 2 * kAlbumInfoPaddingV;
    const double height = side + kAlbumCardSpacing + titleRow + kAlbumCardSpacing + infoStrip;
    return {side + 2 * kAlbumCardPadding, height + 2 * kAlbumCardPadding};
}

double vinylScale(SizeClass size)
{
    switch (size) {
    case SizeClass::small:
        return 0.84;
    case SizeClass::large:
        return 1.34;
    case SizeClass::medium:
        break;
    }
    return 1.08;
}

QSizeF vinylFrameSize(SizeClass size)
{
    // The record sits behind the sleeve and sticks out to the right; only the
    // trailing padding makes room for it.
    const QSizeF sleeve = albumCardSize(size);
    const double s = vinylScale(size);
    // Medium: the record is 180 × 1.08 = 194.4 across, narrower than the 242 sleeve, so the width
    // is 242 + 76 × 1.08 = 324.08.
    const double diameter = kVinylBaseDiameter * s;
    return {std::max(sleeve.width(), diameter) + kVinylBaseTrailingPadding * s,
            std::max(sleeve.height(), diameter)};
}

QSizeF cardBackSize(WidgetTheme theme, SizeClass size)
{
    static constexpr double kAlbumWidths[] = {236, 242, 294};
    static constexpr double kVinylWidths[] = {270, 300, 352};
    static constexpr double kHeights[] = {290, 312, 364};
    // Indexes the tables above, which follow the order small, medium, large of SizeClass;
    // reordering that enum would mix up the sizes.
    const int i = int(size);
    switch (theme) {
    case WidgetTheme::compact:
    case WidgetTheme::notch:
        return {316, 220};
    case WidgetTheme::vinyl:
        return {kVinylWidths[i], kHeights[i]};
    case WidgetTheme::halvane:
        break;
    }
    return {kAlbumWidths[i], kHeights[i]};
}

QSizeF frontFaceSize(WidgetTheme theme, SizeClass size)
{
    switch (theme) {
    case WidgetTheme::compact:
        return kCompactStripSize;
    case WidgetTheme::vinyl:
        return vinylFrameSize(size);
    case WidgetTheme::notch:
        return kNotchPanelSize;
    case WidgetTheme::halvane:
        break;
    }
    return albumCardSize(size);
}

QSizeF panelSize(WidgetTheme theme, SizeClass size)
{
    // Returns before the union below, which would give 448 x 248 from the 316 x 220 back and the
    // card padding.
    if (theme == WidgetTheme::notch)
        return kNotchPanelSize;
    const QSizeF front = frontFaceSize(theme, size);
    const QSizeF back = cardBackSize(theme, size);
    // Each direction is compared on its own. The compact style has a 316 x 76 front and a 316 x
    // 220 back, which makes a panel of 344 x 248.
    return {std::max(front.width(), back.width()) + 2 * kCardPadding,
            std::max(front.height(), back.height()) + 2 * kCardPadding};
}

QSizeF panelSize(const QString& themeRaw, const QString& sizeRaw)
{
    return panelSize(themeFromRaw(themeRaw), sizeFromRaw(sizeRaw));
}

} // namespace halvane::WidgetMetrics
