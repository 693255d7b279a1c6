#include "shop/record_shop_view.h"
#include "shop/record_stage_view.h"
#include "shop/seasonal_backdrop_view.h"
#include "shop_fixture.h"
#include "support/ui/image_difference.h"
#include "ui_kit/animation_ticker.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace halvane;

// Pictures of the settled stage and the three backdrops, checked with a few
// pixel probes. With HALVANE_SHOP_PICTURES set to a folder, they are also
// written there as PNG files to look at.
namespace {

void keep(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("HALVANE_SHOP_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

class ShopPicturesTest : public ::testing::Test, public test::ShopFixture {
protected:
    ShopPicturesTest() { AnimationTicker::setAnimationsEnabled(false); }
    ~ShopPicturesTest() override { AnimationTicker::setAnimationsEnabled(true); }

    QImage backdrop(ShopTheme theme)
    {
        SeasonalBackdropView view(scheduler, scheduler);
        view.resize(1120, 670);
        view.setTheme(theme, genreAccentHex(GenreShelf::cityPop));
        return paintBackdrop(view, view.rect());
    }

    static QImage paintBackdrop(SeasonalBackdropView& view, const QRect& dirty)
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        view.paintBackdrop(p, dirty);
        return image;
    }
};

TEST_F(ShopPicturesTest, SettledStageShowsItsCards)
{
    services.setShelf(20, 12);
    RecordShopView view(services, settings, selection, {}, {scheduler, scheduler, monotonic});
    view.resize(1120, 670);
    view.show();
    scheduler.advance(ShopViewState::kEntranceSettleDelayMs);
    ASSERT_TRUE(view.state().entranceSettled());
    ASSERT_EQ(selection.selectedIndex(), 3);
    const QImage shot = view.grab().toImage();
    keep(shot, QStringLiteral("stage"));
    // The centre card's placeholder is far from the pale backdrop around it.
    const QRect stage = view.stage().geometry();
    const QColor centre = shot.pixelColor(stage.center());
    const QColor corner = shot.pixelColor(stage.topLeft() + QPoint(4, 4));
    EXPECT_GT(std::abs(centre.lightness() - corner.lightness()) + std::abs(centre.hue() - corner.hue()), 10);
}

TEST_F(ShopPicturesTest, BackdropsDrawTheirThemes)
{
    const QImage classic = backdrop(ShopTheme::classic);
    const QImage snow = backdrop(ShopTheme::nordicSnow);
    const QImage fire = backdrop(ShopTheme::cozyFireplace);
    keep(classic, QStringLiteral("backdrop-classic"));
    keep(snow, QStringLiteral("backdrop-snow"));
    keep(fire, QStringLiteral("backdrop-fireplace"));
    EXPECT_GT(classic.pixelColor(10, 10).lightness(), 230);
    EXPECT_LT(snow.pixelColor(10, 660).lightness(), 40);
    // The hearth glows at the bottom centre, darker at the bottom corner.
    EXPECT_GT(fire.pixelColor(560, 665).red(), fire.pixelColor(5, 665).red() + 20);
    // A bulb of the fairy lights: the first one at 10 % of the width, 22 down.
    EXPECT_GT(fire.pixelColor(112, 22).lightness(), 200);
    // Some flake is drawn where the frozen clock puts it.
    int brightPixels = 0;
    for (int y = 0; y < snow.height(); y += 2) {
        for (int x = 0; x < snow.width(); x += 2)
            brightPixels += snow.pixelColor(x, y).lightness() > 120;
    }
    EXPECT_GT(brightPixels, 10);
}

TEST_F(ShopPicturesTest, GradientBackdropsKeepTheirColoursAcrossTheWholeWindow)
{
    const QImage classic = backdrop(ShopTheme::classic);
    const QImage snow = backdrop(ShopTheme::nordicSnow);
    const auto near = [](const QColor& seen, QRgb expected) {
        const QColor want = QColor::fromRgb(expected);
        return std::abs(seen.red() - want.red()) <= 3 && std::abs(seen.green() - want.green()) <= 3
            && std::abs(seen.blue() - want.blue()) <= 3;
    };
    // Far from the glow, the sky's own stops at its top and bottom edges, in
    // every corner (a layer not scaled to the window would leave them dark).
    for (const QPoint corner : {QPoint(2, 1), QPoint(1117, 1)})
        EXPECT_TRUE(near(classic.pixelColor(corner), 0xF8FAFF)) << corner.x();
    for (const QPoint corner : {QPoint(2, 668), QPoint(1117, 668)})
        EXPECT_TRUE(near(classic.pixelColor(corner), 0xEDF3FC)) << corner.x();
    EXPECT_TRUE(near(snow.pixelColor(1117, 668), 0x0E1F2E));
    // The accent's glow sits at the middle, 36 % down: tinted towards the
    // accent's blue next to the sky at the same height.
    const QColor glow = classic.pixelColor(560, 241);
    const QColor side = classic.pixelColor(5, 241);
    EXPECT_LT(glow.red(), side.red() - 8);
    EXPECT_GE(glow.blue(), side.blue() - 2);
}

// The gradient themes' first paints scale their small layer themselves; later
// ones copy the window-sized layer a worker made from it. Both give one
// picture, for the whole view and for a part of it.
TEST_F(ShopPicturesTest, GradientBackdropsPaintTheSameBeforeAndAfterTheirLayerIsScaledUp)
{
    const QRect part(301, 203, 257, 131);
    for (const ShopTheme theme : {ShopTheme::classic, ShopTheme::nordicSnow}) {
        SeasonalBackdropView view(scheduler, scheduler);
        view.resize(1120, 670);
        view.setTheme(theme, genreAccentHex(GenreShelf::cityPop));
        const QImage whole = paintBackdrop(view, view.rect());
        const QImage firstPart = paintBackdrop(view, part);
        QCoreApplication::processEvents();   // the worker starts once the frame is out
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        const QImage laterWhole = paintBackdrop(view, view.rect());
        const QImage laterPart = paintBackdrop(view, part);

        EXPECT_LE(test::largestChannelDifference(whole, laterWhole), 1) << int(theme);
        for (const QImage& partOnly : {firstPart, laterPart}) {
            EXPECT_LE(test::largestChannelDifference(partOnly.copy(part), whole.copy(part)), 1) << int(theme);
            EXPECT_EQ(partOnly.pixel(part.topLeft() - QPoint(1, 1)), 0u) << int(theme);
            EXPECT_EQ(partOnly.pixel(part.bottomRight() + QPoint(1, 1)), 0u) << int(theme);
        }
    }
}

// A gradient theme's window-sized layer is not kept once the backdrop has
// stopped painting: it goes a while after the last paint (one more paint
// puts that off), and the next paint shows the same picture from the small
// layer and has the large one made again.
TEST_F(ShopPicturesTest, GradientBackdropsDropTheirWindowLayerAtRestAndPaintTheSame)
{
    const auto scaleUp = [] {
        QCoreApplication::processEvents();   // the worker starts once the frame is out
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    };
    SeasonalBackdropView view(scheduler, scheduler);
    view.resize(1120, 670);
    view.setTheme(ShopTheme::classic, genreAccentHex(GenreShelf::cityPop));
    const QImage first = paintBackdrop(view, view.rect());
    scaleUp();
    ASSERT_TRUE(view.holdsWindowPicture());
    scheduler.advance(SeasonalBackdropView::kStaticLayerKeptMs - 10);
    const QImage copied = paintBackdrop(view, view.rect());
    scheduler.advance(SeasonalBackdropView::kStaticLayerKeptMs - 10);
    EXPECT_TRUE(view.holdsWindowPicture());
    scheduler.advance(10);
    EXPECT_FALSE(view.holdsWindowPicture());

    const QImage again = paintBackdrop(view, view.rect());
    EXPECT_LE(test::largestChannelDifference(again, first), 1);
    EXPECT_LE(test::largestChannelDifference(copied, first), 1);
    scaleUp();
    EXPECT_TRUE(view.holdsWindowPicture());
    EXPECT_LE(test::largestChannelDifference(paintBackdrop(view, view.rect()), first), 1);
}

// The raster engine hands a fill of many rows to its thread pool and waits
// for it; the first paint of a window-sized gradient backdrop (the first
// frame's) fills in bands and never waits on a helper.
TEST_F(ShopPicturesTest, TheFirstBackdropPaintWaitsForNoHelperThread)
{
    for (const ShopTheme theme : {ShopTheme::classic, ShopTheme::nordicSnow}) {
        SeasonalBackdropView view(scheduler, scheduler);
        view.resize(1200, 800);
        view.setTheme(theme, genreAccentHex(GenreShelf::cityPop));
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        paintBackdrop(view, view.rect());
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 2) << int(theme);
    }
}

// On a window the backdrop under the stage repaints with every frame of a
// step, in a region of several rectangles when the caption and the bars
// repaint too: copying its window-sized layer wakes no helper thread
// (before, each such copy went to Qt's thread pool in pieces).
TEST_F(ShopPicturesTest, CopyingTheBackdropLayerWakesNoHelperThread)
{
    SeasonalBackdropView view(scheduler, scheduler);
    view.resize(1120, 670);
    view.setTheme(ShopTheme::classic, genreAccentHex(GenreShelf::cityPop));
    paintBackdrop(view, view.rect());
    QCoreApplication::processEvents();   // the worker scales the layer up
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QImage frame(view.size(), QImage::Format_RGB32);
    const QRegion stageAndBar = QRegion(0, 80, 1120, 420) + QRegion(300, 560, 520, 100);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (int i = 0; i < 10; ++i)
        view.render(&frame, QPoint(), stageAndBar);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 20);
}

} // namespace
