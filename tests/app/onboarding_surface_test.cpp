/*
 * Paints the shop's backdrop into an off-screen image once per genre shelf and compares its
 * darkest sampled pixel with the onboarding's page surface. Contrast against black serves as the
 * measure of lightness.
 */
#include "model/genre_shelf.h"
#include "onboarding/onboarding_style.h"
#include "shop/seasonal_backdrop_view.h"
#include "support/manual_scheduler.h"
#include "ui_kit/readable_color.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace halvane;

// The onboarding measures its texts against one surface; the shop's light
// backdrop behind the stage, under the glow of any genre, is nowhere darker.
TEST(OnboardingSurfaceTest, TheShopsBackdropIsNowhereDarkerThanTheOnboardingsSurface)
{
    test::ManualScheduler scheduler;
    const QColor surface = OnboardingStyle::pageSurface();
    for (int shelf = int(GenreShelf::all); shelf <= int(GenreShelf::ambient); ++shelf) {
        const QString accent = genreAccentHex(GenreShelf(shelf));
        SeasonalBackdropView view(scheduler, scheduler);
        view.resize(1120, 670);
        view.setTheme(ShopTheme::classic, accent);
        QImage picture(view.size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels; white ones left unpainted can never become the
        // darkest.
        picture.fill(Qt::white);
        QPainter painter(&picture);
        view.paintBackdrop(painter, view.rect());
        painter.end();
        QColor darkest = Qt::white;
        // Every second pixel both ways is sampled: 560 by 335 points, a quarter of the picture.
        for (int y = 0; y < picture.height(); y += 2) {
            for (int x = 0; x < picture.width(); x += 2) {
                const QColor c = picture.pixelColor(x, y);
                if (contrastRatio(c, Qt::black) < contrastRatio(darkest, Qt::black))
                    darkest = c;
            }
        }
        // The 0.01 leaves room for rounding: against a surface at 15.00, a darkest pixel at 14.99
        // still passes.
        EXPECT_GE(contrastRatio(darkest, Qt::black), contrastRatio(surface, Qt::black) - 0.01)
            << accent.toStdString() << ": " << darkest.name().toStdString() << " behind the stage, the onboarding measures on "
            << surface.name().toStdString();
    }
}
