#include "app/app_artwork.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace halvane;

namespace {

// The alpha at a point given in the glyph's 24-unit grid, by polar
// coordinates about its centre (angles with y downward).
int glyphAlpha(const QImage& image, double radius, double angle)
{
    const double scale = image.width() / AppArtwork::kStatusGlyphGrid;
    const int x = int((12 + radius * std::cos(angle)) * scale);
    const int y = int((12 + radius * std::sin(angle)) * scale);
    return qAlpha(image.pixel(x, y));
}

constexpr double pi = std::numbers::pi;

} // namespace

TEST(AppArtworkTest, StatusGlyphIsARingWithASlitAHoleAndASpindle)
{
    const QImage glyph = AppArtwork::statusBarGlyphImage(96, Qt::black);
    ASSERT_EQ(glyph.size(), QSize(96, 96));
    // The ring is solid away from the slit, all round.
    for (const double angle : {0.0, 0.5 * pi, 0.9 * pi, 1.8 * pi})
        EXPECT_EQ(glyphAlpha(glyph, 6.2, angle), 255) << angle;
    EXPECT_EQ(glyphAlpha(glyph, 8.5, 1.37 * pi), 255);   // outside the slit's width
    // The slit through the upper left.
    for (const double angle : {1.2 * pi, 1.37 * pi, 1.55 * pi})
        EXPECT_EQ(glyphAlpha(glyph, 6.2, angle), 0) << angle;
    // The gap between hole edge and spindle, the spindle, the outside.
    EXPECT_EQ(glyphAlpha(glyph, 2.4, 0.25 * pi), 0);
    EXPECT_EQ(glyphAlpha(glyph, 0, 0), 255);
    EXPECT_EQ(glyphAlpha(glyph, 10.5, 0.25 * pi), 0);
    EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 0);

    // A tinted glyph keeps its shape.
    const QImage white = AppArtwork::statusBarGlyphImage(96, Qt::white);
    EXPECT_EQ(QColor(white.pixel(48, 48)), QColor(Qt::white));
}

TEST(AppArtworkTest, StatusGlyphNeedsAnActivePainter)
{
    EXPECT_FALSE(AppArtwork::drawStatusBarGlyph(nullptr, QRectF(0, 0, 18, 18)));
    QPainter idle;
    EXPECT_FALSE(AppArtwork::drawStatusBarGlyph(&idle, QRectF(0, 0, 18, 18)));
}

TEST(AppArtworkTest, AppIconIsTheSamePictureAtEverySize)
{
    const QImage large = AppArtwork::appIconImage(512);
    const QImage small = AppArtwork::appIconImage(128);
    ASSERT_EQ(large.size(), QSize(512, 512));
    ASSERT_EQ(small.size(), QSize(128, 128));
    EXPECT_TRUE(AppArtwork::appIconImage(0).isNull());

    // Probes in the design space: outside the shrunk tile, the tile's
    // coral corner, the record's white body, the label, the spindle hole.
    const auto at = [](const QImage& image, double x, double y) {
        const double s = image.width() / 256.0;
        return QColor::fromRgba(image.pixel(int(x * s), int(y * s)));
    };
    for (const QImage* image : {&large, &small}) {
        EXPECT_EQ(at(*image, 2, 2).alpha(), 0);
        const QColor corner = at(*image, 40, 40);
        EXPECT_EQ(corner.alpha(), 255);
        EXPECT_GT(corner.red(), 240);
        EXPECT_GT(corner.green(), corner.blue());
        const QColor body = at(*image, 128, 70);
        EXPECT_GT(body.red(), 230);
        EXPECT_GT(body.green(), 200);
        const QColor label = at(*image, 128, 140);
        EXPECT_GT(label.red(), 200);
        EXPECT_LT(label.green(), 140);
        EXPECT_EQ(at(*image, 128, 128), QColor(Qt::white));
    }

    // The shadow below the record grows with the size: the same design
    // point just under the record is darker and redder than the tile above.
    const auto shade = [&](const QImage& image) {
        return at(image, 128, 216).lightness() - at(image, 128, 30).lightness();
    };
    EXPECT_LT(shade(large), 0);
    EXPECT_LT(shade(small), 0);
}

TEST(AppArtworkTest, TheViewIconIsDrawnOnceAheadAndIsTheIconAtItsSide)
{
    AppArtwork::prepareViewIcon();
    const QImage icon = AppArtwork::viewIcon();
    EXPECT_EQ(icon, AppArtwork::appIconImage(AppArtwork::kViewIconSide));
    EXPECT_EQ(AppArtwork::viewIcon().cacheKey(), icon.cacheKey());
}
