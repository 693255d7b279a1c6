#pragma once

#include "model/widget_settings_enums.h"

#include <QColor>
#include <QString>

namespace halvane {

struct TrackInfo;

// The album card's choices that do not depend on drawing: its palette, which
// cover overlays show, the info strip's text, corner radii and the
// equalizer's style and tap.
namespace AlbumCardModel {

struct Palette {
    bool dark = false;
    QColor cardTop, cardBottom;
    QColor borderTop, borderBottom;
    QColor shadow;
    QColor title;
    QColor subtitle;
    QColor infoFill, infoBorder, infoText;
    // The card's own foreground (white on the dark card, black on the light
    // one), whatever the system's scheme: the equalizer's pill takes it.
    QColor primary;
};

// "暗夜玻璃" is always dark, "毛玻璃卡片" always light; anything else
// follows the system's appearance.
bool isDarkBackdrop(const QString& backdropRaw, bool systemIsDark);
Palette palette(bool dark);

// Which of the cover's three overlays show for the hover and rapid-flip flags.
struct OverlayVisibility {
    bool progressCapsule = false;
    bool controls = false;
    bool quickMenu = false;

    bool operator==(const OverlayVisibility&) const = default;
};
OverlayVisibility overlayVisibility(bool hovered, bool rapidFlipping);

// "♪ " and the current synced lyric line, or the title without synced lines.
QString infoLine(const TrackInfo& track);

// The "artist · album" line of the title row.
QString artistAlbumLine(const TrackInfo& track);

// A cover's corner radius for its edge and the corner setting: at most a
// quarter of the edge, never negative.
double coverCornerRadius(double side, double cornerSetting);

// The equalizer style a stored text names; anything but the monochrome
// text is the classic style.
EqualizerStyle eqStyleFromRaw(const QString& eqStyleRaw);
// A tap on the equalizer switches to the other style.
EqualizerStyle nextEqStyle(EqualizerStyle current);
// The HUD message naming the style now stored.
QString eqHudText(EqualizerStyle stored);

} // namespace AlbumCardModel

} // namespace halvane
