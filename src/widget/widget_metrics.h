#pragma once

#include "model/widget_settings_enums.h"

#include <QSizeF>
#include <QString>

namespace halvane {

// The widget's sizes: which style and size a stored text means, the size of
// each face of the card and of the whole panel. Sizes are in logical pixels.
namespace WidgetMetrics {

enum class SizeClass { small, medium, large };

// The style a stored "sd.theme" text names; any other text is the album card.
WidgetTheme themeFromRaw(const QString& themeRaw);
// "S", "M" or "L"; any other text is "M".
SizeClass sizeFromRaw(const QString& sizeRaw);

// Transparent margin around the card, which still counts as hovering it.
constexpr double kCardPadding = 14;
// Corner radius of the hover and hit shape over the padded card.
constexpr double kHoverShapeRadius = 28;
// The island's panel, whatever the size.
constexpr QSizeF kNotchPanelSize(420, 176);
// The lyric strip's front face.
constexpr QSizeF kCompactStripSize(316, 76);

// Album card: the cover's edge (168, 216, 268).
double albumCoverSide(SizeClass size);
// Album card: its padding, spacings and the fixed heights of its rows.
constexpr double kAlbumCardPadding = 13;
constexpr double kAlbumCardSpacing = 12;
constexpr double kAlbumTitleFontSize = 14.5;
// The title line is as high as its bold font, so no descender is cut off.
double albumTitleLineHeight();
constexpr double kAlbumSubtitleLineHeight = 14;
constexpr double kAlbumTitleSpacing = 2;
constexpr double kAlbumInfoLineHeight = 14;
constexpr double kAlbumInfoPaddingV = 7;
QSizeF albumCardSize(SizeClass size);

// Vinyl: every length is a base value times this scale (0.84, 1.08, 1.34).
double vinylScale(SizeClass size);
constexpr double kVinylBaseTrailingPadding = 76;
constexpr double kVinylBaseDiameter = 180;
QSizeF vinylFrameSize(SizeClass size);

// The card's back (lyrics) face.
QSizeF cardBackSize(WidgetTheme theme, SizeClass size);
// The style's own front face.
QSizeF frontFaceSize(WidgetTheme theme, SizeClass size);
// The panel: both faces' union plus the padding on every edge; the island
// has its own fixed panel.
QSizeF panelSize(WidgetTheme theme, SizeClass size);
QSizeF panelSize(const QString& themeRaw, const QString& sizeRaw);

} // namespace WidgetMetrics

} // namespace halvane
