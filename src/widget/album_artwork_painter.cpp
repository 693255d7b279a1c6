/*
 * Composes the current cover into a cached pixmap and paints it with shadows, tilt, scale and a
 * slide between records. sync() compares the services' state with what was last shown and starts
 * the animations; their change callbacks reach the owner, whose repaint calls paint(), which reads
 * the animated values. paint() also leaves behind the composite and square it used, and the next
 * sync() needs both as the picture that slides out. So sync() has to run when the record or the
 * rapid flag changes, before the new cover is painted.
 */
#include "widget/album_artwork_painter.h"

#include "model/track_info.h"
#include "library/widget_settings.h"
#include "ui_kit/compositor_monitor.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/perspective.h"
#include "ui_kit/shadow_cache.h"
#include "widget/album_card_model.h"
#include "widget/cover_fill.h"
#include "widget/cover_finish.h"
#include "widget/widget_services.h"

#include <QPainter>

namespace halvane {

namespace {

constexpr Spring::Params kRapidSpring{0.25, 0.75};
// Applies to each of the two caches separately; a full one is emptied whole before the next
// insert.
constexpr int kMaxCachedComposites = 12;
constexpr double kLowerShadowOpacity = 0.28;
constexpr double kLowerShadowRadius = 6;
constexpr double kLowerShadowOffsetY = 4;
constexpr double kRimWidth = 1;

// The canvas is sized in device pixels but drawn on in logical units: side 100 at ratio 1.5 gives
// 150 pixels that a painter still addresses as 0 to 100.
QImage transparentCanvas(double side, qreal dpr)
{
    const int pixels = qRound(side * dpr);
    QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    return canvas;
}

} // namespace

// The ambient colour's own alpha is replaced, not multiplied, so the glow is equally strong for
// any cover.
AlbumArtworkPainter::ShadowParams AlbumArtworkPainter::glowShadow(bool glowEnabled, const QColor& ambient)
{
    if (glowEnabled) {
        QColor glow = ambient;
        glow.setAlphaF(0.52f);
        return {glow, 22, 12};
    }
    return {QColor::fromRgbF(0, 0, 0, 0.35f), 14, 12};
}

// Direction 1 gives -10 degrees and -1 gives 10; outside rapid flipping the direction has no
// effect.
double AlbumArtworkPainter::tiltDegrees(bool rapid, int direction)
{
    return rapid ? direction * -kRapidTiltDegrees : 0.0;
}

AlbumArtworkPainter::AlbumArtworkPainter(WidgetServices& music, WidgetSettings& settings, double side)
    : m_music(music)
    , m_settings(settings)
    , m_side(side)
    , m_shownId(music.currentTrack().id)
    , m_rapid(music.isRapidFlipping())
{
    // The values are set without animation, so a painter built in the middle of rapid flipping
    // starts tilted and shrunk instead of moving there.
    m_tilt.setImmediately(tiltDegrees(m_rapid, music.lastFlipDirection()));
    m_scale.setImmediately(m_rapid ? kRapidScale : 1.0);
    m_tilt.setOnChange([this] { changed(); });
    m_scale.setOnChange([this] { changed(); });
    m_slide.setOnChange([this] { changed(); });
}

void AlbumArtworkPainter::changed()
{
    if (m_onChange)
        m_onChange();
}

void AlbumArtworkPainter::sync()
{
    const bool rapid = m_music.isRapidFlipping();
    const double tilt = tiltDegrees(rapid, m_music.lastFlipDirection());
    // The tilt is compared with the animation's target, not its present value, so repeated calls
    // during the motion do not restart it. Reversing direction while still rapid changes the
    // target from -10 to 10 and does start it.
    if (rapid != m_rapid || tilt != m_tilt.target()) {
        m_rapid = rapid;
        m_tilt.animateTo(tilt, kRapidSpring);
        m_scale.animateTo(rapid ? kRapidScale : 1.0, kRapidSpring);
    }
    const QString id = m_music.currentTrack().id;
    if (id != m_shownId) {
        // The leaving cover slides out away from the side flipped towards.
        if (!m_shownComposite.isNull() && !m_lastSquare.isEmpty()) {
            // Direction 1 gives an offset of -24, so the old cover leaves to the left.
            const double away = -m_music.lastFlipDirection() * kSlideDistance;
            m_slide.begin(m_shownComposite, m_lastSquare, SnapshotTransition::Kind::SlideFade,
                          EaseCurve::easeOut(kSlideSeconds), QPointF(away, 0));
        }
        m_shownId = id;
    }
    // Called even when nothing above differed: settings such as the corner radius or finish are
    // not compared here, yet they change the picture.
    changed();
}

double AlbumArtworkPainter::radius() const
{
    return AlbumCardModel::coverCornerRadius(m_side, m_settings.cornerRadius());
}

// Every input that alters a composed cover must be part of this key, or a stale picture would be
// served after it changes. Both caches use the same keys for different pictures, which is why they
// are separate maps.
QString AlbumArtworkPainter::cacheKey(const TrackInfo& track, qreal dpr) const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(track.id)
        .arg(m_music.artworkRevision())
        .arg(m_side)
        .arg(dpr)
        .arg(radius())
        .arg(int(coverFinishFromRaw(m_settings.finishRaw())));
}

QPixmap AlbumArtworkPainter::composite(const TrackInfo& track, qreal dpr)
{
    const QString key = cacheKey(track, dpr);
    if (const auto found = m_composites.constFind(key); found != m_composites.cend())
        return *found;
    // Dropping the entries does not harm m_shownComposite: QPixmap shares its data by reference
    // count, so that copy stays valid.
    if (m_composites.size() >= kMaxCachedComposites)
        m_composites.clear();

    QImage canvas = transparentCanvas(m_side, dpr);
    {
        // The inner scope ends the painter before the canvas is converted to a pixmap.
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF square(0, 0, m_side, m_side);
        const double r = radius();
        painter.setClipPath(continuousRoundedRect(square, r));
        painter.drawImage(square, coverFilling(m_music.coverImage(track), canvas.size()));
        paintCoverFinish(painter, square, coverFinishFromRaw(m_settings.finishRaw()));
        // The clip has shaped the cover and the finish; it is lifted so that its edge does not cut
        // into the antialiased rim.
        painter.setClipping(false);
        QLinearGradient rim(square.topLeft(), square.bottomRight());
        rim.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.32f));
        rim.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.06f));
        strokeInside(painter, square, r, QPen(QBrush(rim), kRimWidth));
    }
    const QPixmap pixmap = QPixmap::fromImage(canvas);
    m_composites.insert(key, pixmap);
    return pixmap;
}

// Built like composite() but without finish or rim, and blurred after the rounded clip, so the
// corners soften too.
QPixmap AlbumArtworkPainter::neighbourComposite(const TrackInfo& track, qreal dpr)
{
    const QString key = cacheKey(track, dpr);
    if (const auto found = m_neighbours.constFind(key); found != m_neighbours.cend())
        return *found;
    if (m_neighbours.size() >= kMaxCachedComposites)
        m_neighbours.clear();
    QImage canvas = transparentCanvas(m_side, dpr);
    {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipPath(continuousRoundedRect(QRectF(0, 0, m_side, m_side), radius()));
        painter.drawImage(QRectF(0, 0, m_side, m_side), coverFilling(m_music.coverImage(track), canvas.size()));
    }
    const QPixmap pixmap = QPixmap::fromImage(ShadowCache::blurred(canvas, kNeighbourBlur));
    m_neighbours.insert(key, pixmap);
    return pixmap;
}

// Side 100 at (40, 40) gives an area from (4, 4) that is 172 wide and high.
QRectF AlbumArtworkPainter::paintBounds(QPointF topLeft) const
{
    return QRectF(topLeft, QSizeF(m_side, m_side)).adjusted(-kOverflow, -kOverflow, kOverflow, kOverflow);
}

void AlbumArtworkPainter::paintNeighbours(QPainter& painter, const QRectF& square, qreal dpr)
{
    const auto draw = [&](const TrackInfo& track, const Neighbour& look) {
        painter.save();
        painter.setOpacity(painter.opacity() * look.opacity);
        // Scales about the square's centre, then shifts. For side 100 at the origin, the previous
        // cover spans x from -8 to 84, so 8 units show on the left.
        painter.translate(square.center() + look.offset);
        painter.scale(look.scale, look.scale);
        painter.translate(-square.center());
        painter.drawPixmap(square, neighbourComposite(track, dpr), QRectF());
        painter.restore();
    };
    draw(m_music.previousTrack(), kPrevious);
    // Drawn second, so the next cover lies over the previous one where they overlap.
    draw(m_music.nextTrack(), kNext);
}

void AlbumArtworkPainter::paintMain(QPainter& painter, const QRectF& square, qreal dpr)
{
    const double r = radius();
    const ShadowParams glow = glowShadow(m_settings.enableAmbientGlow(), m_music.ambientColor());
    ShadowCache& shadows = ShadowCache::shared();
    shadows.drawShadow(painter, square, r, glow.color, glow.radius, {0, glow.offsetY});
    shadows.drawShadow(painter, square, r, QColor::fromRgbF(0, 0, 0, kLowerShadowOpacity), kLowerShadowRadius,
                       {0, kLowerShadowOffsetY});
    // Kept for sync(), which slides this picture out when the record changes.
    m_shownComposite = composite(m_music.currentTrack(), dpr);
    painter.drawPixmap(square, m_shownComposite, QRectF());
}

void AlbumArtworkPainter::paint(QPainter& painter, QPointF topLeft, const QPainterPath& card)
{
    const QRectF square(topLeft, QSizeF(m_side, m_side));
    m_lastSquare = square;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The clip is set before the tilt, so it stays in the owner's coordinates and does not turn
    // with the cover. Intersecting keeps a clip the owner has already set.
    if (!CompositorMonitor::shared().isActive())
        painter.setClipPath(card, Qt::IntersectClip);
    // The neighbours are absent, not merely faint, while not flipping fast.
    if (m_music.isRapidFlipping())
        paintNeighbours(painter, square, dpr);

    const QPointF centre = square.center();
    QTransform shrink;
    // QTransform applies the last call first, so this scales about the centre: at 0.96 the left
    // edge of a 100 wide square moves in by 2.
    shrink.translate(centre.x(), centre.y());
    shrink.scale(m_scale.value(), m_scale.value());
    shrink.translate(-centre.x(), -centre.y());
    const QTransform tilt =
        projectiveYRotation(m_tilt.value(), centre, perspectiveDistance(square.size(), kTiltPerspective));
    // In Qt's order the left factor acts first: shrink, tilt, then the owner's transform, which
    // setTransform would otherwise discard. The neighbours are already painted and so stay flat.
    painter.setTransform(shrink * tilt * painter.transform());
    if (m_slide.isRunning()) {
        // The leaving cover is painted first and so lies under the entering one, within the same
        // tilt and scale.
        m_slide.paintLeaving(painter);
        m_slide.paintEntering(painter, square, [&](QPainter& p) { paintMain(p, square, dpr); });
    } else {
        paintMain(painter, square, dpr);
    }
    painter.restore();
}

} // namespace halvane
