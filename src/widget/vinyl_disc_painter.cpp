/*
 * Draws a turning record from one prepared picture: disc, sheen, tick, label and spindle are
 * composed into a pixmap, and each paint lays down the shadow first and then that pixmap, turned
 * about the record's centre. The pixmap is kept under a key, and the label image is fetched only
 * when the key changes. The composing steps share a square that runs from 0 to the diameter and
 * paint from the bottom layer up, so their order decides what covers what.
 */
#include "widget/vinyl_disc_painter.h"

#include "model/color_hex.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/turned_picture.h"
#include "widget/cover_fill.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <iterator>

namespace halvane {

namespace {

constexpr double kGradientStart = 0.12;   // of the diameter
// The groove, tick, ring and spindle sizes are fixed lengths; they do not grow with the diameter
// as the label does.
constexpr double kGrooveFirstInset = 10;
constexpr double kGrooveStep = 7;
constexpr double kGrooveWidth = 0.8;
constexpr QSizeF kMarkerSize(3, 14);
constexpr double kMarkerTop = 12;
constexpr double kMarkerGlow = 4;
constexpr double kLabelRingWidth = 1.5;
constexpr double kSpindleSide = 8;
constexpr double kSpindleRingWidth = 0.8;

QColor hex(const char* text)
{
    return colorFromHex(QString::fromLatin1(text));
}

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

void strokeCircleInside(QPainter& painter, const QRectF& square, double lineWidth, const QColor& color)
{
    const double inset = lineWidth / 2;
    painter.setPen(QPen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
}

} // namespace

QRectF VinylDiscPainter::bounds(QPointF topLeft) const
{
    // One margin serves all four sides: the shadow's reach plus the larger offset, here 10. The
    // left and top get more than they need.
    const double margin = ShadowCache::shadowMargin(kShadowRadius) + std::max(kShadowOffsetX, kShadowOffsetY);
    return QRectF(topLeft, QSizeF(m_diameter, m_diameter)).adjusted(-margin, -margin, margin, margin);
}

void VinylDiscPainter::paint(QPainter& painter, QPointF topLeft, double angle, const QString& labelKey,
                             const LabelSource& label)
{
    const QRectF square(topLeft, QSizeF(m_diameter, m_diameter));
    ShadowCache::shared().drawShadow(painter, square, m_diameter / 2, QColor::fromRgbF(0, 0, 0, 0.42f),
                                     kShadowRadius, {kShadowOffsetX, kShadowOffsetY});
    // Composing at the target's own pixel ratio keeps the picture sharp; a painter without a
    // device counts as 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    TurnedPicture::draw(painter, record(labelKey, label, dpr), square.center(), angle);
}

QPixmap VinylDiscPainter::record(const QString& labelKey, const LabelSource& label, qreal dpr)
{
    const QString key = QStringLiteral("%1|%2|%3").arg(m_diameter).arg(dpr).arg(labelKey);
    // Only the last picture is kept, so alternating between two labels or ratios recomposes each
    // time. The separators keep a key from being empty, so the initial empty `m_key` cannot match.
    if (key == m_key)
        return m_record;
    QImage canvas(TurnedPicture::pixelSize(m_diameter, dpr), QImage::Format_ARGB32_Premultiplied);
    // Set before painting starts, so the composing steps work in logical units and paintLabel can
    // read the ratio back from the device.
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image becomes a pixmap.
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(TurnedPicture::kRim, TurnedPicture::kRim);
        compose(painter, label ? label() : QImage());
    }
    m_record = QPixmap::fromImage(canvas);
    m_key = key;
    return m_record;
}

void VinylDiscPainter::compose(QPainter& painter, const QImage& label) const
{
    paintDisc(painter);
    paintSheen(painter);
    paintMarker(painter);
    paintLabel(painter, label);
    const QRectF spindle(m_diameter / 2 - kSpindleSide / 2, m_diameter / 2 - kSpindleSide / 2, kSpindleSide,
                         kSpindleSide);
    // Clears the pen left by the label's ring, which would otherwise outline the spindle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(hex("#0D0E12"));
    painter.drawEllipse(spindle);
    strokeCircleInside(painter, spindle, kSpindleRingWidth, white(0.35));
}

void VinylDiscPainter::paintDisc(QPainter& painter) const
{
    const QRectF square(0, 0, m_diameter, m_diameter);
    QRadialGradient fill(square.center(), m_diameter / 2);
    const double start = kGradientStart * 2;   // the start radius as a share of the end radius
    fill.setColorAt(start, hex("#1E1F24"));
    // With the first stop at 0.24 this one falls at 0.62; inside the first stop the colour stays
    // flat.
    fill.setColorAt((start + 1) / 2, hex("#0A0B0E"));
    fill.setColorAt(1, hex("#16181D"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(square);
    // Insets run 10, 17 and so on up to 59, with stronger and fainter rings alternating.
    for (int i = 0; i < kGrooveCount; ++i) {
        const double inset = kGrooveFirstInset + kGrooveStep * i;
        strokeCircleInside(painter, square.adjusted(inset, inset, -inset, -inset), kGrooveWidth,
                           white(i % 2 == 0 ? 0.07 : 0.03));
    }
}

void VinylDiscPainter::paintSheen(QPainter& painter) const
{
    // Seven colours evenly spaced clockwise from the rightmost point;
    // QConicalGradient runs counter-clockwise, so each position is mirrored.
    const QColor colours[] = {Qt::transparent, white(0.24), Qt::transparent, Qt::transparent,
                              white(0.16),     Qt::transparent, Qt::transparent};
    const QRectF square(0, 0, m_diameter, m_diameter);
    QConicalGradient sheen(square.center(), 0);
    constexpr int count = int(std::size(colours));
    // Index 1 lands at 1 - 1/6, 300 degrees counter-clockwise, which is 60 clockwise; index 4
    // lands at 240 clockwise, so the two highlights lie opposite each other. Both ends are
    // transparent, so no seam shows where the sweep closes.
    for (int i = 0; i < count; ++i)
        sheen.setColorAt(1.0 - double(i) / (count - 1), colours[i]);
    QPainterPath circle;
    circle.addEllipse(square);
    painter.fillPath(circle, sheen);
}

void VinylDiscPainter::paintMarker(QPainter& painter) const
{
    const QRectF tick(m_diameter / 2 - kMarkerSize.width() / 2, kMarkerTop, kMarkerSize.width(), kMarkerSize.height());
    ShadowCache::shared().drawShadow(painter, tick, kMarkerSize.width() / 2, white(0.6), kMarkerGlow);
    painter.fillPath(continuousRoundedRect(tick, kMarkerSize.width() / 2), white(0.7));
}

void VinylDiscPainter::paintLabel(QPainter& painter, const QImage& label) const
{
    const double side = m_diameter * kLabelShare;
    const QRectF square(m_diameter / 2 - side / 2, m_diameter / 2 - side / 2, side, side);
    painter.save();
    QPainterPath circle;
    circle.addEllipse(square);
    painter.setClipPath(circle);
    // Without a cover the disc shows through and only the ring marks the label.
    if (!label.isNull()) {
        // The cover is asked for in device pixels: a side of 100 at ratio 2 needs 200.
        const QSize pixels = (square.size() * painter.device()->devicePixelRatioF()).toSize();
        painter.drawImage(square, coverFilling(label, pixels));
    }
    painter.restore();
    strokeCircleInside(painter, square, kLabelRingWidth, QColor::fromRgbF(0, 0, 0, 0.45f));
}

} // namespace halvane
