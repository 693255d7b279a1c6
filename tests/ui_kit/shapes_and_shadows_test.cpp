#include "ui_kit/box_blur.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/translucent_window_shaper.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace halvane {
namespace {

// A window without a compositor keeps only what it draws mostly opaque: the
// card (a half-transparent dark fill included), not its soft shadow or the
// transparent corners around it.
TEST(OpaqueRegionTest, KeepsTheCardAndDropsItsShadowAndCorners)
{
    QImage image(200, 140, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF card(30, 20, 140, 90);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        ShadowCache::shared().drawShadow(painter, card, 16, QColor(0, 0, 0, 90), 16, QPointF(0, 8));
        painter.fillPath(continuousRoundedRect(card, 16), QColor(18, 18, 22, 190));
    }
    const QRegion region = opaqueRegion(image);
    EXPECT_TRUE(region.contains(card.center().toPoint()));
    EXPECT_TRUE(region.contains(QPoint(int(card.center().x()), int(card.top()) + 1)));
    EXPECT_FALSE(region.contains(QPoint(int(card.left()) + 1, int(card.top()) + 1)));   // round corner
    EXPECT_FALSE(region.contains(QPoint(int(card.center().x()), int(card.bottom()) + 6)));   // shadow
    EXPECT_FALSE(region.contains(QPoint(5, 5)));
}

TEST(ContinuousCornersTest, ShapeFillsTheRectWithSmootherCornersThanAnArc)
{
    const QRectF rect(10, 20, 200, 120);
    const QPainterPath path = continuousRoundedRect(rect, 20);
    EXPECT_NEAR(path.boundingRect().left(), rect.left(), 1e-6);
    EXPECT_NEAR(path.boundingRect().right(), rect.right(), 1e-6);
    EXPECT_NEAR(path.boundingRect().top(), rect.top(), 1e-6);
    EXPECT_NEAR(path.boundingRect().bottom(), rect.bottom(), 1e-6);
    EXPECT_TRUE(path.contains(rect.center()));
    // Every corner is cut; the middle of every edge is not.
    for (const QPointF& corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        EXPECT_FALSE(path.contains(corner + (rect.center() - corner) * 0.01));
    EXPECT_TRUE(path.contains(QPointF(rect.center().x(), rect.top() + 0.5)));
    EXPECT_TRUE(path.contains(QPointF(rect.right() - 0.5, rect.center().y())));
    // Along the top edge the continuous corner lets go of the edge earlier
    // than an arc but curves away more gently, so a row just under the edge
    // enters the shape farther from the corner.
    QPainterPath circular;
    circular.addRoundedRect(rect, 20, 20);
    auto firstInside = [&](const QPainterPath& shape, qreal y) {
        for (qreal x = rect.left(); x < rect.center().x(); x += 0.05) {
            if (shape.contains(QPointF(x, rect.top() + y)))
                return x - rect.left();
        }
        return qreal(-1);
    };
    EXPECT_GT(firstInside(path, 0.5), firstInside(circular, 0.5));
    EXPECT_LT(firstInside(path, 0.5), 20.0 * 1.6);
    // Its area lies between the circular corner and the square.
    auto area = [](const QPainterPath& p) {
        qreal sum = 0;
        for (const QPolygonF& poly : p.toFillPolygons()) {
            for (int i = 0; i < poly.size(); ++i) {
                const QPointF a = poly[i];
                const QPointF b = poly[(i + 1) % poly.size()];
                sum += a.x() * b.y() - b.x() * a.y();
            }
        }
        return std::abs(sum) / 2;
    };
    EXPECT_LT(area(path), area(circular));
    EXPECT_GT(area(path), area(circular) - 0.35 * (4 * 20 * 20));
}

TEST(ContinuousCornersTest, SmallRectsAndCapsulesDegradeGracefully)
{
    const QRectF pill(0, 0, 80, 24);
    for (const QPainterPath& path : {continuousRoundedRect(pill, 100), capsulePath(pill)}) {
        EXPECT_NEAR(path.boundingRect().width(), 80, 1e-6);
        EXPECT_NEAR(path.boundingRect().height(), 24, 1e-6);
        EXPECT_TRUE(path.contains(QPointF(40, 0.5)));
        EXPECT_FALSE(path.contains(QPointF(1, 1)));
    }
    EXPECT_EQ(continuousRoundedRect(pill, 0).boundingRect(), pill);
    EXPECT_EQ(strokeInsideRect(QRectF(0, 0, 20, 10), 2), QRectF(1, 1, 18, 8));
}

TEST(ShadowCacheTest, MasksAreCachedPerSizeRadiusDprAndColour)
{
    ShadowCache cache;
    const QColor black(0, 0, 0, 120);
    const QImage a = cache.shadowImage(QSizeF(100, 60), 12, 10, 1.0, black);
    const QImage again = cache.shadowImage(QSizeF(100, 60), 12, 10, 1.0, black);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(a.cacheKey(), again.cacheKey());
    const QImage hiDpi = cache.shadowImage(QSizeF(100, 60), 12, 10, 2.0, black);
    EXPECT_EQ(cache.count(), 2);
    const qreal margin = ShadowCache::shadowMargin(10);
    EXPECT_EQ(a.size(), QSize(int(100 + 2 * margin), int(60 + 2 * margin)));
    EXPECT_EQ(hiDpi.size(), a.size() * 2);
    EXPECT_DOUBLE_EQ(hiDpi.devicePixelRatio(), 2.0);
    cache.shadowImage(QSizeF(100, 60), 12, 10, 1.0, QColor(255, 0, 0, 120));
    cache.shadowImage(QSizeF(100, 60), 12, 26, 1.0, black);
    EXPECT_EQ(cache.count(), 4);
}

TEST(ShadowCacheTest, ShadowIsSoftAndFadesOutInsideItsMargin)
{
    ShadowCache cache;
    const qreal margin = ShadowCache::shadowMargin(10);
    const QImage image = cache.shadowImage(QSizeF(100, 60), 12, 10, 1.0, QColor(0, 0, 0, 200));
    const int midY = image.height() / 2;
    auto alpha = [&](int x) { return qAlpha(image.pixel(x, midY)); };
    EXPECT_NEAR(alpha(image.width() / 2), 200, 4);     // full inside
    EXPECT_EQ(alpha(0), 0);                            // clear at the outer edge
    const int edge = int(margin);
    EXPECT_GT(alpha(edge), 60);                        // half-tone at the shape's edge
    EXPECT_LT(alpha(edge), 150);
    EXPECT_GT(alpha(edge - 5), 0);                     // blurred outwards
    for (int x = 1; x < image.width() / 2; ++x)
        EXPECT_GE(alpha(x), alpha(x - 1));             // no rings
}

TEST(ShadowCacheTest, BlurSpreadsAPointButKeepsItsSize)
{
    QImage dot(41, 41, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    {
        QPainter p(&dot);
        p.fillRect(QRect(18, 18, 5, 5), Qt::black);
    }
    const QImage soft = ShadowCache::blurred(dot, 8);
    EXPECT_EQ(soft.size(), dot.size());
    EXPECT_LT(qAlpha(soft.pixel(20, 20)), 255);
    EXPECT_GT(qAlpha(soft.pixel(20, 27)), 0);
    EXPECT_EQ(ShadowCache::blurred(dot, 0).pixel(20, 20), dot.pixel(20, 20));
}

// One box pass, written the plain way: each pixel the rounded mean of its
// window along a row or column, transparent outside.
QImage plainBoxPass(const QImage& image, int radius, bool alongRows)
{
    QImage out = image.copy();
    const int window = 2 * radius + 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int sums[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                const QPoint at = alongRows ? QPoint(x + k, y) : QPoint(x, y + k);
                if (!image.rect().contains(at))
                    continue;
                const quint32 pixel = reinterpret_cast<const quint32*>(image.constScanLine(at.y()))[at.x()];
                for (int c = 0; c < 4; ++c)
                    sums[c] += int((pixel >> (8 * c)) & 0xff);
            }
            quint32 mean = 0;
            for (int c = 0; c < 4; ++c)
                mean |= quint32((sums[c] + window / 2) / window) << (8 * c);
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = mean;
        }
    }
    return out;
}

// The blur is three row-and-column box passes, each exactly the plain mean,
// on images narrower and wider than the window and with busy colours.
TEST(ShadowCacheTest, BlurIsExactlyThreePlainBoxPasses)
{
    for (const QSize size : {QSize(7, 5), QSize(64, 40), QSize(33, 90)}) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int alpha = (x * 37 + y * 11) % 256;
                image.setPixel(x, y, qPremultiply(qRgba((x * 53) % 256, (y * 91) % 256, (x * y) % 256, alpha)));
            }
        }
        const qreal radius = 6; // sigma 3: box half-width 3
        QImage expected = image;
        for (int pass = 0; pass < 3; ++pass)
            expected = plainBoxPass(plainBoxPass(expected, 3, true), 3, false);
        EXPECT_EQ(ShadowCache::blurred(image, radius), expected) << size.width() << "x" << size.height();
    }
}

// A picture with busy edges around long runs of equal columns and rows (as a
// shadow's straight sides are): blurring it takes a shortcut through the
// runs, and must still give the plain passes' result to the bit.
TEST(ShadowCacheTest, LongRunsOfEqualColumnsAndRowsBlurLikeEveryPixel)
{
    const auto busy = [](int x, int y) {
        const int alpha = (x * 37 + y * 11) % 256;
        return qPremultiply(qRgba((x * 53) % 256, (y * 91) % 256, (x * y) % 256, alpha));
    };
    struct Run {
        int first = -1;   // items first .. last repeat item first; none when -1
        int last = -1;
        int source(int i) const { return i >= first && i <= last ? first : i; }
    };
    struct Case {
        QSize size;
        Run columns;
        Run rows;
    };
    // Box half-width 3, three rounds: a run is only cut when it is longer
    // than 2 * (3 * 3 + 1) + 1 items.
    const Case cases[] = {
        {{300, 40}, {30, 269}, {}},         // equal columns only
        {{40, 300}, {}, {30, 269}},         // equal rows only
        {{260, 220}, {25, 224}, {31, 180}}, // both, a busy frame around
        {{120, 60}, {0, 89}, {}},           // the run starts at the left edge
        {{120, 60}, {50, 70}, {}},          // too short to cut
        {{120, 60}, {50, 72}, {}},          // just long enough
    };
    for (const Case& c : cases) {
        QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                image.setPixel(x, y, busy(c.columns.source(x), c.rows.source(y)));
        QImage expected = image;
        for (int pass = 0; pass < 3; ++pass)
            expected = plainBoxPass(plainBoxPass(expected, 3, true), 3, false);
        EXPECT_EQ(ShadowCache::blurred(image, 6), expected) << c.size.width() << "x" << c.size.height();
    }
}

// A shadow mask (one byte a pixel) of a wide capsule and of a tall card.
TEST(ShadowCacheTest, ShadowMasksBlurLikeEveryPixel)
{
    for (const QSizeF shape : {QSizeF(520.5, 44), QSizeF(180, 640.25)}) {
        QImage mask(QSize(int(shape.width()) + 80, int(shape.height()) + 80), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(continuousRoundedRect(QRectF(QPointF(40, 40), shape), 22), Qt::black);
        }
        QImage expected = mask;
        BoxBlur::blurEveryPixel(expected, 7);
        QImage actual = mask;
        BoxBlur::blur(actual, 7);
        EXPECT_EQ(actual, expected) << shape.width() << "x" << shape.height();
    }
}

} // namespace
} // namespace halvane
