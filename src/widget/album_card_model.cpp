/*
 * Turns settings, flags and track data into the album card's colours, visible overlays, texts and
 * equalizer style. The functions keep no state and depend on their arguments alone, so the same
 * input gives the same result and they can be called in any order.
 */
#include "widget/album_card_model.h"

#include "model/color_hex.h"
#include "model/track_info.h"

#include <algorithm>

namespace halvane::AlbumCardModel {

namespace {

// The opacity becomes the colour's alpha whatever the parsed text gave it.
QColor hexAt(const char* hex, double opacity)
{
    QColor color = colorFromHex(QString::fromLatin1(hex));
    color.setAlphaF(float(opacity));
    return color;
}

QColor whiteAt(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QColor blackAt(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

} // namespace

// The match is exact, so a text that differs in a single character falls through to the system's
// appearance.
bool isDarkBackdrop(const QString& backdropRaw, bool systemIsDark)
{
    if (backdropRaw == QStringLiteral("暗夜玻璃"))
        return true;
    if (backdropRaw == QStringLiteral("毛玻璃卡片"))
        return false;
    return systemIsDark;
}

Palette palette(bool dark)
{
    if (dark) {
        return {.dark = true,
                .cardTop = hexAt("#222736", 0.95), .cardBottom = hexAt("#141822", 0.97),
                .borderTop = whiteAt(0.22), .borderBottom = whiteAt(0.06),
                .shadow = blackAt(0.36),
                .title = hexAt("#F8FAFC", 1), .subtitle = hexAt("#94A3B8", 1),
                .infoFill = blackAt(0.28), .infoBorder = whiteAt(0.08), .infoText = hexAt("#E2E8F0", 1),
                .primary = whiteAt(1)};
    }
    return {.dark = false,
            .cardTop = whiteAt(0.97), .cardBottom = hexAt("#F4F6FA", 0.94),
            .borderTop = whiteAt(1), .borderBottom = hexAt("#0F172A", 0.09),
            .shadow = hexAt("#0F172A", 0.12),
            // #64748B shaded just enough to read at 4.5:1 where the card is
            // darkest under it: its lower edge over a black desktop.
            .title = hexAt("#0F172A", 1), .subtitle = hexAt("#59677C", 1),
            .infoFill = hexAt("#0F172A", 0.048), .infoBorder = blackAt(0.05), .infoText = hexAt("#334155", 1),
            .primary = blackAt(1)};
}

// The capsule and the controls are exact opposites, so they never share the cover. Hovering during
// a rapid flip gives the controls without the quick menu.
OverlayVisibility overlayVisibility(bool hovered, bool rapidFlipping)
{
    return {.progressCapsule = !hovered && !rapidFlipping,
            .controls = hovered || rapidFlipping,
            .quickMenu = hovered && !rapidFlipping};
}

QString infoLine(const TrackInfo& track)
{
    const QString note = QStringLiteral("♪ ");
    // The presence of synced lines decides, not the current line's text, so the title does not
    // step in when that text is empty.
    return note + (track.syncedLyrics.isEmpty() ? track.title : track.currentLyricText());
}

QString artistAlbumLine(const TrackInfo& track)
{
    return track.artist + QStringLiteral(" · ") + track.album;
}

// Side 40 with setting 16 gives 10; setting -3 gives 0. The outer max comes last, so a negative
// side also ends at 0.
double coverCornerRadius(double side, double cornerSetting)
{
    return std::max(0.0, std::min(side * 0.25, cornerSetting));
}

// An empty or unknown text reads as classic, so the first tap after it leads to monochrome through
// nextEqStyle().
EqualizerStyle eqStyleFromRaw(const QString& eqStyleRaw)
{
    return eqStyleRaw == rawValue(EqualizerStyle::monochrome) ? EqualizerStyle::monochrome
                                                              : EqualizerStyle::classicMP3;
}

EqualizerStyle nextEqStyle(EqualizerStyle current)
{
    return current == EqualizerStyle::monochrome ? EqualizerStyle::classicMP3 : EqualizerStyle::monochrome;
}

QString eqHudText(EqualizerStyle stored)
{
    return QStringLiteral("波形：") + rawValue(stored);
}

} // namespace halvane::AlbumCardModel
