#include "ui_kit/shadow_cache.h"

#include "ui_kit/continuous_corners.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvane {

namespace {

// One horizontal or vertical box pass of `radius` pixels over premultiplied
// ARGB rows (or columns), with transparent outside.
void boxPass(QImage& image, int radius, bool horizontal)
{
    if (radius < 1)
        return;
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const int window = 2 * radius + 1;
    std::vector<quint32> line(static_cast<size_t>(length));
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> quint32& {
            return horizontal ? bits[l * stride + i] : bits[i * stride + l];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const quint32 p = line[size_t(i)];
            for (int c = 0; c < 4; ++c)
                sum[c] += sign * int((p >> (8 * c)) & 0xff);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            quint32 out = 0;
            for (int c = 0; c < 4; ++c)
                out |= quint32((sum[c] + window / 2) / window) << (8 * c);
            at(i) = out;
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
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
    const qreal sigma = radius * image.devicePixelRatio() / 2.0;
    if (sigma < 0.5)
        return result;
    // Three box passes of this width approximate a Gaussian of `sigma`.
    // (ideal box width sqrt(12 sigma^2 / 3 + 1); half of it each side).
    const double width = std::sqrt(4.0 * sigma * sigma + 1.0);
    const int half = std::max(1, int(std::lround((width - 1.0) / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(result, half, true);
        boxPass(result, half, false);
    }
    return result;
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
    const qreal margin = shadowMargin(blurRadius);
    const QSizeF logical(size.width() + 2 * margin, size.height() + 2 * margin);
    QImage image(QSize(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(continuousRoundedRect(QRectF(QPointF(margin, margin), size), cornerRadius), color);
    }
    auto* result = new QImage(blurred(image, blurRadius));
    const int costKb = std::max<qsizetype>(1, result->sizeInBytes() / 1024);
    const QImage copy = *result;
    m_cache.insert(key, result, costKb);
    return copy;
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
