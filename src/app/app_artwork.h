#pragma once

#include <QImage>
#include <QRectF>

#include <optional>

class QIcon;
class QPainter;

namespace halvane {

// The application's two pictures, drawn in code: the status-bar glyph (a
// record with a highlight slit, as an alpha mask) and the application icon
// (a white record on a coral-to-crimson tile).
class AppArtwork final {
public:
    // The status glyph's side in points and its design grid.
    static constexpr double kStatusGlyphSide = 18;
    static constexpr double kStatusGlyphGrid = 24;
    // The icon's design space.
    static constexpr double kIconDesignSide = 256;
    // Sides used by the application.
    static constexpr double kDockIconSide = 512;
    static constexpr double kViewIconSide = 128;

    // Draws the glyph in black into `rect` (a square of kStatusGlyphSide
    // points, any size works); false when the painter is missing or not
    // painting.
    static bool drawStatusBarGlyph(QPainter* painter, const QRectF& rect);

    // The glyph as an image of the given side in pixels (transparent around
    // an opaque glyph of `color`).
    static QImage statusBarGlyphImage(int side, const QColor& color);

    // The status item's icon at the usual tray sizes, in `color`.
    static QIcon statusIcon(const QColor& color);

    // The glyph for a panel of unknown colour: dark, ringed by a thin light
    // halo, so that it reads on light and dark panels alike.
    static QImage haloedStatusGlyphImage(int side);

    // The tray's icon: the glyph in the tray's own foreground colour where
    // the tray gives one, else the haloed glyph.
    static QIcon trayIcon(const std::optional<QColor>& trayForeground);

    // The application icon, `side` x `side` pixels; a side below 1 gives a
    // null image.
    static QImage appIconImage(double side);

    // The icon at kViewIconSide, drawn once on a pool thread. main() starts
    // the drawing early, so that it runs while the rest starts up; viewIcon()
    // gives the picture, waiting for the drawing if need be. Both on the GUI
    // thread, while the application object exists.
    static void prepareViewIcon();
    static QImage viewIcon();
};

} // namespace halvane
