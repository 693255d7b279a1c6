#pragma once

#include <QCache>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace halvane {

// Soft shadows and blurs as cached images, in place of per-widget graphics
// effects (far too slow at 24–60 frames a second).
//
// Use: `ShadowCache::shared().drawShadow(painter, cardRect, cornerRadius,
// QColor(0, 0, 0, 90), radius, {0, 8})` before painting the card itself.
// The blurred mask of a (size, corner radius, blur radius, device pixel
// ratio, colour) is made once and reused, so a shadow costs one image blit
// per frame. `blurred(image, radius)` blurs any content (for example a
// cover behind the card back); cache its result yourself. The radius is in
// logical pixels, as a view's shadow radius; sigma = radius / 2.
class ShadowCache final {
public:
    // Upper bound of the cache, in kilobytes of image memory.
    static constexpr int kCapacityKb = 48 * 1024;

    ShadowCache();

    static ShadowCache& shared();

    // The shadow image of a rounded rect (continuous corners) of `size`,
    // tinted with `color`, with the margin it needs on every side; its
    // device pixel ratio is `dpr`. The shape's top-left lies at
    // (margin, margin) in logical pixels.
    QImage shadowImage(QSizeF size, qreal cornerRadius, qreal blurRadius, qreal dpr, const QColor& color);
    // The blurred coverage of that shadow (one byte a pixel), made afresh and
    // not cached: `tinted(coverage, color)` gives the shadow image. For a
    // view that keeps the shadows it draws for as long as it needs them, and
    // no longer.
    static QImage makeShadowCoverage(QSizeF size, qreal cornerRadius, qreal blurRadius, qreal dpr);
    static qreal shadowMargin(qreal blurRadius);

    // Paints the shadow of `shape` (a rounded rect) moved by `offset`.
    void drawShadow(QPainter& painter, const QRectF& shape, qreal cornerRadius, const QColor& color,
                    qreal blurRadius, QPointF offset = {});

    // A Gaussian-like blur (three box passes) of `image`, same size and
    // device pixel ratio; edges fade to transparent.
    static QImage blurred(const QImage& image, qreal radius);
    // `color` laid over the alpha of `mask` (best an Alpha8 image): each
    // pixel the colour (premultiplied) scaled by the mask's coverage.
    static QImage tinted(const QImage& mask, const QColor& color);

    int count() const { return m_cache.count(); }
    void clear() { m_cache.clear(); }

private:
    QCache<QString, QImage> m_cache;
};

} // namespace halvane
