#pragma once

#include "ui_kit/animated_value.h"
#include "ui_kit/snapshot_transition.h"

#include <QHash>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <functional>

namespace halvane {

class WidgetServices;
class WidgetSettings;
struct TrackInfo;

// The cover square of the playing record, painted by the face that shows it
// (the album card, the lyric strip): the cover with the corner setting, the
// finish layer, a thin light rim and a two-layer shadow that glows in the
// cover's colour. A new record slides in from the side flipped towards while
// the old one slides out; during rapid flipping the cover tilts, shrinks a
// little and the previous and next covers peek out behind it, blurred.
// Shadows, neighbours and tilt reach up to `kOverflow` beyond the square, so
// the owner leaves that much room around it. Composed covers are cached per
// (track, cover revision, side, device pixel ratio).
class AlbumArtworkPainter final {
public:
    static constexpr double kOverflow = 36;
    static constexpr double kSlideDistance = 24;
    static constexpr double kSlideSeconds = 0.3;
    static constexpr double kRapidTiltDegrees = 10;
    static constexpr double kRapidScale = 0.96;
    static constexpr double kTiltPerspective = 0.65;

    // Neighbour covers: scale, offset and opacity of the previous and next.
    struct Neighbour {
        double scale;
        QPointF offset;
        double opacity;
    };
    static constexpr Neighbour kPrevious{0.92, {-12, 4}, 0.45};
    static constexpr Neighbour kNext{0.94, {12, 4}, 0.55};
    static constexpr double kNeighbourBlur = 1.5;

    // Upper shadow: the cover's colour with the glow setting, else black.
    struct ShadowParams {
        QColor color;
        double radius;
        double offsetY;
    };
    static ShadowParams glowShadow(bool glowEnabled, const QColor& ambient);

    // Tilt angle in degrees for the rapid flag and the last flip direction.
    static double tiltDegrees(bool rapid, int direction);

    AlbumArtworkPainter(WidgetServices& music, WidgetSettings& settings, double side);

    double side() const { return m_side; }
    // Called whenever something the cover shows may have changed (record,
    // rapid flag, settings); `onChange` asks the owner to repaint.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    void sync();

    // Paints the cover with its top-left corner at `topLeft`. Without a
    // compositor nothing of it (glow, neighbours, a cover sliding away)
    // reaches beyond `card`, the owner's opaque body: the window cannot blend
    // it there, and cut to its alpha it would show dark.
    void paint(QPainter& painter, QPointF topLeft, const QPainterPath& card);
    // The area painting may touch around the square at `topLeft`.
    QRectF paintBounds(QPointF topLeft) const;

private:
    QPixmap composite(const TrackInfo& track, qreal dpr);
    QPixmap neighbourComposite(const TrackInfo& track, qreal dpr);
    QString cacheKey(const TrackInfo& track, qreal dpr) const;
    void paintMain(QPainter& painter, const QRectF& square, qreal dpr);
    void paintNeighbours(QPainter& painter, const QRectF& square, qreal dpr);
    double radius() const;
    void changed();

    WidgetServices& m_music;
    WidgetSettings& m_settings;
    double m_side;
    std::function<void()> m_onChange;
    AnimatedValue m_tilt{0.0};
    AnimatedValue m_scale{1.0};
    SnapshotTransition m_slide;
    QString m_shownId;
    QPixmap m_shownComposite;
    QRectF m_lastSquare;
    bool m_rapid = false;
    QHash<QString, QPixmap> m_composites;
    QHash<QString, QPixmap> m_neighbours;
};

} // namespace halvane
