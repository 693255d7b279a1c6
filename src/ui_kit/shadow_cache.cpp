#include "ui_kit/shadow_cache.h"

#include "ui_kit/banded_paint.h"
#include "ui_kit/box_blur.h"
#include "ui_kit/continuous_corners.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace halvane {

namespace {

// Device rows per band of a shape's coverage (see paintInBands): the
// corners of a continuous outline make many pieces a row.
constexpr int kCoverageBandRows = 8;

// Blurs `image` in place like a Gaussian of `radius` points (sigma = radius
// / 2) at `dpr` pixels a point; a blur under half a pixel is left out.
void blurInPlace(QImage& image, qreal radius, qreal dpr)
{
    const qreal sigma = radius * dpr / 2.0;
    if (sigma >= 0.5)
        BoxBlur::blur(image, BoxBlur::halfWidthForSigma(sigma));
}

} // namespace

ShadowCache::ShadowCache()
    : m_cache(kCapacityKb)
{
}

ShadowCache& ShadowCache::shared()
{
    static ShadowCache cache;
    return cache;
}

qreal ShadowCache::shadowMargin(qreal blurRadius)
{
    // Three sigmas hold all visible tail of the blur (sigma = radius / 2).
    return std::ceil(1.5 * std::max<qreal>(0.0, blurRadius)) + 1.0;
}

QImage ShadowCache::blurred(const QImage& image, qreal radius)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    blurInPlace(result, radius, image.devicePixelRatio());
    return result;
}

QImage ShadowCache::tinted(const QImage& mask, const QColor& color)
{
    const QImage coverage = mask.convertToFormat(QImage::Format_Alpha8);
    const QRgb premultiplied = qPremultiply(color.rgba());
    const quint32 channels[4] = {quint32(qBlue(premultiplied)), quint32(qGreen(premultiplied)),
                                 quint32(qRed(premultiplied)), quint32(qAlpha(premultiplied))};
    // One output pixel per coverage level.
    quint32 byLevel[256];
    for (quint32 level = 0; level < 256; ++level) {
        quint32 pixel = 0;
        for (int c = 0; c < 4; ++c)
            pixel |= ((channels[c] * level + 127) / 255) << (8 * c);
        byLevel[level] = pixel;
    }
    QImage out(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar* in = coverage.constScanLine(y);
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < coverage.width(); ++x)
            row[x] = byLevel[in[x]];
    }
    return out;
}

QImage ShadowCache::shadowImage(QSizeF size, qreal cornerRadius, qreal blurRadius, qreal dpr, const QColor& color)
{
    const QString key = QStringLiteral("%1x%2 r%3 b%4 d%5 c%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(cornerRadius)
                            .arg(blurRadius)
                            .arg(dpr)
                            .arg(color.rgba(), 8, 16);
    if (QImage* hit = m_cache.object(key))
        return *hit;
    auto* result = new QImage(tinted(makeShadowCoverage(size, cornerRadius, blurRadius, dpr), color));
    result->setDevicePixelRatio(dpr);
    const int costKb = std::max<qsizetype>(1, result->sizeInBytes() / 1024);
    const QImage copy = *result;
    m_cache.insert(key, result, costKb);
    return copy;
}

QImage ShadowCache::makeShadowCoverage(QSizeF size, qreal cornerRadius, qreal blurRadius, qreal dpr)
{
    const qreal margin = shadowMargin(blurRadius);
    const QSizeF logical(size.width() + 2 * margin, size.height() + 2 * margin);
    const QSize pixels(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr)));
    // The shape's coverage alone is blurred (one byte a pixel), then tinted.
    QImage coverage(pixels, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        // In bands of device rows: the fill of a whole card's outline would
        // go to Qt's thread pool (and the frame that first needs the shadow
        // would wait for helpers to wake).
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QPainterPath outline = continuousRoundedRect(QRectF(QPointF(margin, margin), size), cornerRadius);
        paintInBands(painter, coverage.rect(), kCoverageBandRows, [&] {
            painter.scale(dpr, dpr);
            painter.fillPath(outline, Qt::black);
        });
    }
    blurInPlace(coverage, blurRadius, dpr);
    coverage.setDevicePixelRatio(dpr);
    return coverage;
}

void ShadowCache::drawShadow(QPainter& painter, const QRectF& shape, qreal cornerRadius, const QColor& color,
                             qreal blurRadius, QPointF offset)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = shadowImage(shape.size(), cornerRadius, blurRadius, dpr, color);
    const qreal margin = shadowMargin(blurRadius);
    painter.drawImage(shape.topLeft() + offset - QPointF(margin, margin), image);
}

} // namespace halvane
