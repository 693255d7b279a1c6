#include "app/app_artwork.h"

#include "ui_kit/box_blur.h"
#include "ui_kit/shadow_cache.h"

#include <QFuture>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvane {

namespace {

// Status glyph, on its 24-unit grid.
constexpr QPointF kGlyphCentre(12, 12);
constexpr double kRingOuterRadius = 9.5;
constexpr double kRingInnerRadius = 3.4;
constexpr double kSlitRadius = 6.2;
constexpr double kSlitWidth = 1.7;
constexpr double kSlitStart = 1.12 * std::numbers::pi;   // radians, y downward
constexpr double kSlitEnd = 1.62 * std::numbers::pi;
constexpr double kSpindleRadius = 1.3;
// The tray sizes the icons are drawn at.
constexpr int kTraySides[] = {18, 22, 24, 32, 36, 48};
// The haloed glyph: a dark glyph, a light halo reaching a pixel per 22 of
// side, laid in this many directions.
const QColor kHaloedInk(0x1C, 0x1C, 0x1E);
const QColor kHaloColor(0xF5, 0xF5, 0xF7);
constexpr double kHaloReach = 1.0 / 22;
constexpr int kHaloSteps = 12;

// Application icon, in its 256-unit space.
constexpr double kIconShrink = 103.0 / 120.0;
constexpr QPointF kIconCentre(128, 128);
constexpr double kTileOrigin = 8;
constexpr double kTileSide = 240;
constexpr double kTileCorner = 56;
constexpr double kRimOrigin = 9.5;
constexpr double kRimSide = 237;
constexpr double kRimCorner = 54.5;
constexpr double kRimWidth = 2.5;
constexpr double kGlowRadius = 88;
constexpr double kRecordRadius = 78;
constexpr double kGrooveRadius = 60;
constexpr double kGrooveWidth = 9;
constexpr double kLabelRadius = 28;
constexpr double kHoleRadius = 9.5;
// The record's shadow, in output pixels per 256 of side.
constexpr double kShadowOffset = 10;
constexpr double kShadowBlur = 16;
// The largest side the shadow is blurred at.
constexpr int kShadowWorkSide = 128;

QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

const QColor kCoral = rgb(1, 0.549, 0.259);
const QColor kPinkRed = rgb(1, 0.294, 0.361);
const QColor kCrimson = rgb(0.882, 0.114, 0.282);

QRectF circleBox(QPointF centre, double radius)
{
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

QPainterPath circle(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(circleBox(centre, radius));
    return path;
}

// An arc on the circle from `from` to `to` radians, measured with y
// downward (increasing angles turn clockwise on screen).
QPainterPath arc(QPointF centre, double radius, double from, double to)
{
    const double toDegrees = 180.0 / std::numbers::pi;
    QPainterPath path;
    path.arcMoveTo(circleBox(centre, radius), -from * toDegrees);
    path.arcTo(circleBox(centre, radius), -from * toDegrees, -(to - from) * toDegrees);
    return path;
}

QLinearGradient tileGradient(QGradient::Spread spread)
{
    QLinearGradient gradient(QPointF(8, 8), QPointF(224, 248));
    gradient.setColorAt(0, kCoral);
    gradient.setColorAt(0.55, kPinkRed);
    gradient.setColorAt(1, kCrimson);
    gradient.setSpread(spread);
    return gradient;
}

// A blurred copy of `source`'s alpha in `color` (three box passes, close
// to a Gaussian of the given radius).
QImage blurredShadow(const QImage& source, double radius, const QColor& color)
{
    QImage coverage = source.convertToFormat(QImage::Format_Alpha8);
    BoxBlur::blur(coverage, std::max(1, int(std::lround(radius / 3.0))));
    return ShadowCache::tinted(coverage, color);
}

// Fills `path` with a linear gradient that does not extend past its ends:
// only the strip between the lines through its start and end points,
// square to its axis, is painted.
void fillWithoutExtension(QPainter& painter, const QPainterPath& path, const QLinearGradient& gradient)
{
    const QPointF start = gradient.start();
    const QPointF end = gradient.finalStop();
    const QPointF axis = end - start;
    const QPointF across = QPointF(-axis.y(), axis.x()) * (1000.0 / std::hypot(axis.x(), axis.y()));
    QPainterPath strip;
    strip.addPolygon(QPolygonF({start - across, start + across, end + across, end - across}));
    strip.closeSubpath();
    painter.fillPath(path.intersected(strip), gradient);
}

} // namespace

bool AppArtwork::drawStatusBarGlyph(QPainter* painter, const QRectF& rect)
{
    if (!painter || !painter->isActive())
        return false;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / kStatusGlyphGrid, rect.height() / kStatusGlyphGrid);

    QPainterPath ring = circle(kGlyphCentre, kRingOuterRadius);
    ring.addPath(circle(kGlyphCentre, kRingInnerRadius));
    ring.setFillRule(Qt::OddEvenFill);
    painter->fillPath(ring, Qt::black);

    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    painter->setPen(QPen(Qt::black, kSlitWidth, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(arc(kGlyphCentre, kSlitRadius, kSlitStart, kSlitEnd));
    painter->restore();

    painter->fillPath(circle(kGlyphCentre, kSpindleRadius), Qt::black);
    painter->restore();
    return true;
}

QImage AppArtwork::statusBarGlyphImage(int side, const QColor& color)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawStatusBarGlyph(&painter, QRectF(0, 0, side, side));
    // Only the alpha counts: tint what was drawn.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QIcon AppArtwork::statusIcon(const QColor& color)
{
    QIcon icon;
    for (const int side : kTraySides)
        icon.addPixmap(QPixmap::fromImage(statusBarGlyphImage(side, color)));
    return icon;
}

QImage AppArtwork::haloedStatusGlyphImage(int side)
{
    // The halo is the glyph in the light colour, laid around it a pixel
    // (at 22 pixels) in every direction; the dark glyph goes on top.
    const QImage halo = statusBarGlyphImage(side, kHaloColor);
    const double reach = std::max(0.75, side * kHaloReach);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int step = 0; step < kHaloSteps; ++step) {
        const double angle = 2 * std::numbers::pi * step / kHaloSteps;
        painter.drawImage(QPointF(reach * std::cos(angle), reach * std::sin(angle)), halo);
    }
    painter.drawImage(0, 0, statusBarGlyphImage(side, kHaloedInk));
    return image;
}

QIcon AppArtwork::trayIcon(const std::optional<QColor>& trayForeground)
{
    if (trayForeground && trayForeground->isValid())
        return statusIcon(*trayForeground);
    QIcon icon;
    for (const int side : kTraySides)
        icon.addPixmap(QPixmap::fromImage(haloedStatusGlyphImage(side)));
    return icon;
}

namespace {

QFuture<QImage>& viewIconDrawing()
{
    static QFuture<QImage> drawing;
    return drawing;
}

} // namespace

void AppArtwork::prepareViewIcon()
{
    // On a pool thread the raster engine paints each large fill itself,
    // instead of splitting it across the pool and waiting for the pieces.
    QFuture<QImage>& drawing = viewIconDrawing();
    if (!drawing.isValid())
        drawing = QtConcurrent::run([] { return appIconImage(kViewIconSide); });
}

QImage AppArtwork::viewIcon()
{
    prepareViewIcon();
    return viewIconDrawing().result();
}

QImage AppArtwork::appIconImage(double side)
{
    const int pixels = int(std::lround(side));
    if (pixels < 1)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double scale = pixels / kIconDesignSide;

    const auto designTransform = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(kIconCentre);
        p.scale(kIconShrink, kIconShrink);
        p.translate(-kIconCentre);
    };

    QPainter painter(&image);
    designTransform(painter);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(kTileOrigin, kTileOrigin, kTileSide, kTileSide), kTileCorner, kTileCorner);
    painter.save();
    painter.setClipPath(tile);

    painter.fillRect(QRectF(0, 0, kIconDesignSide, kIconDesignSide), tileGradient(QGradient::PadSpread));
    painter.fillPath(circle(kIconCentre, kGlowRadius), rgb(1, 1, 1, 0.12));

    QPainterPath rim;
    rim.addRoundedRect(QRectF(kRimOrigin, kRimOrigin, kRimSide, kRimSide), kRimCorner, kRimCorner);
    painter.strokePath(rim, QPen(rgb(1, 1, 1, 0.32), kRimWidth));

    // The record's shadow is measured in output pixels, so it follows the
    // side but not the shrink. Being soft, it is blurred at no more than
    // kShadowWorkSide pixels and scaled up: large icons cost no more.
    {
        const int workPixels = std::min(pixels, kShadowWorkSide);
        const double workScale = double(workPixels) / pixels;
        QImage body(workPixels, workPixels, QImage::Format_ARGB32_Premultiplied);
        body.fill(Qt::transparent);
        QPainter bodyPainter(&body);
        bodyPainter.scale(workScale, workScale);
        designTransform(bodyPainter);
        bodyPainter.fillPath(circle(kIconCentre, kRecordRadius), Qt::black);
        bodyPainter.end();
        const QImage shadow = blurredShadow(body, kShadowBlur * scale * workScale, rgb(0.6, 0.106, 0.106, 0.36));
        painter.save();
        painter.resetTransform();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, kShadowOffset * scale, pixels, pixels), shadow);
        painter.restore();
    }
    painter.fillPath(circle(kIconCentre, kRecordRadius), rgb(1, 1, 1, 0.92));

    painter.save();
    painter.setClipPath(circle(kIconCentre, kRecordRadius), Qt::IntersectClip);
    QLinearGradient face(QPointF(62, 50), QPointF(196, 206));
    face.setColorAt(0, rgb(1, 1, 1, 0.98));
    face.setColorAt(0.5, rgb(1, 1, 1, 0.76));
    face.setColorAt(1, rgb(1, 0.894, 0.902, 0.94));
    fillWithoutExtension(painter, circle(kIconCentre, kRecordRadius), face);
    const auto groove = [&](double from, double to, double opacity) {
        painter.strokePath(arc(kIconCentre, kGrooveRadius, from, to),
                           QPen(rgb(1, 0.294, 0.361, opacity), kGrooveWidth, Qt::SolidLine, Qt::RoundCap));
    };
    groove(std::numbers::pi, 1.5 * std::numbers::pi, 0.28);
    groove(0, 0.5 * std::numbers::pi, 0.22);
    painter.restore();

    fillWithoutExtension(painter, circle(kIconCentre, kLabelRadius), tileGradient(QGradient::PadSpread));
    painter.fillPath(circle(kIconCentre, kHoleRadius), Qt::white);

    painter.restore();
    return image;
}

} // namespace halvane
