/*
 * Draws a translucent layer over a cover that is already painted. The settings text is first
 * turned into a finish, and paintCoverFinish then runs the matching painter between a save and a
 * restore. Both painters lay a gradient over the whole square and put a thin ring from strokeRing
 * on top. Insets and radii are shares of the square's width, while line widths and the blur are
 * fixed.
 */
#include "widget/cover_finish.h"

#include "model/color_hex.h"
#include "ui_kit/shadow_cache.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace halvane {

namespace {

constexpr double kGlossRingInset = 0.04;
constexpr double kGlossRingWidth = 1.2;
// Half the diagonal of a square is about 0.707 of its side, so an outer radius of 0.72 brings the
// vignette to nearly full strength in the corners.
constexpr double kGrainInnerRadius = 0.28;
constexpr double kGrainOuterRadius = 0.72;
constexpr double kGrainRingInset = 0.045;
constexpr double kGrainRingWidth = 2;
constexpr double kGrainRingBlur = 1.2;

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QColor hex(const char* text, double opacity)
{
    QColor color = colorFromHex(QString::fromLatin1(text));
    color.setAlphaF(float(opacity));
    return color;
}

// A circle inset from the square, stroked inside its own border.
void strokeRing(QPainter& painter, const QRectF& square, double insetShare, double lineWidth, const QColor& color)
{
    // A pen is centred on its path, so half its width is added to the inset. The gloss ring on a
    // 200 wide square gets 8 + 0.6, and its outer edge lies exactly 8 inside.
    const double inset = square.width() * insetShare + lineWidth / 2;
    painter.setPen(QPen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
}

void paintSleeveGloss(QPainter& painter, const QRectF& square)
{
    QLinearGradient sheen(square.topLeft(), square.bottomRight());
    sheen.setColorAt(0, white(0.18));
    sheen.setColorAt(0.28, white(0.03));
    sheen.setColorAt(0.52, Qt::transparent);
    sheen.setColorAt(0.78, white(0.08));
    sheen.setColorAt(1, Qt::transparent);
    painter.fillRect(square, sheen);
    strokeRing(painter, square, kGlossRingInset, kGlossRingWidth, white(0.07));
}

void paintPaperGrain(QPainter& painter, const QRectF& square)
{
    const double side = square.width();
    QRadialGradient vignette(square.center(), side * kGrainOuterRadius);
    vignette.setColorAt(0, Qt::transparent);
    // Stops are shares of the gradient's radius, not of the side: 0.28 / 0.72 is about 0.39, which
    // keeps the centre clear out to 0.28 of the side.
    vignette.setColorAt(kGrainInnerRadius / kGrainOuterRadius, Qt::transparent);
    vignette.setColorAt(1, hex("#2B1E12", 0.28));
    painter.fillRect(square, vignette);

    // The ring is soft: drawn apart, blurred, then laid on.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels but drawn in logical units: at a ratio of 2 a 150 wide square gets
    // 300 pixels. A new QImage holds uninitialised pixels, so it is cleared before the ring is
    // drawn.
    QImage ring((square.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    ring.setDevicePixelRatio(dpr);
    ring.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is read for the blur.
        QPainter ringPainter(&ring);
        ringPainter.setRenderHint(QPainter::Antialiasing);
        strokeRing(ringPainter, QRectF(QPointF(), square.size()), kGrainRingInset, kGrainRingWidth,
                   hex("#F5E6CA", 0.14));
    }
    painter.drawImage(square.topLeft(), ShadowCache::blurred(ring, kGrainRingBlur));
}

} // namespace

CoverFinish coverFinishFromRaw(const QString& finishRaw)
{
    if (finishRaw == QStringLiteral("纯净高清"))
        return CoverFinish::none;
    if (finishRaw == QStringLiteral("复古纸质微粒"))
        return CoverFinish::paperGrain;
    return CoverFinish::sleeveGloss;
}

void paintCoverFinish(QPainter& painter, const QRectF& square, CoverFinish finish)
{
    // The painters change the pen, the brush and the antialiasing hint, none of which may reach
    // the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (finish) {
    case CoverFinish::none:
        break;
    case CoverFinish::sleeveGloss:
        paintSleeveGloss(painter, square);
        break;
    case CoverFinish::paperGrain:
        paintPaperGrain(painter, square);
        break;
    }
    painter.restore();
}

} // namespace halvane
