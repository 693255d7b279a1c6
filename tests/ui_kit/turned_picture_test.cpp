#include "ui_kit/banded_paint.h"
#include "ui_kit/turned_picture.h"

#include "support/ui/image_difference.h"
#include "support/ui/test_canvas.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainterPath>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>


namespace halvane {
namespace {

constexpr double kTurnedDiameter = 120;

// A round picture whose turn shows: a conical sweep, a bright spoke and an
// off-centre dot, inside the transparent rim.
QPixmap turnablePicture(qreal dpr)
{
    QPixmap picture(TurnedPicture::pixelSize(kTurnedDiameter, dpr));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(TurnedPicture::kRim, TurnedPicture::kRim);
    const QRectF disc(0, 0, kTurnedDiameter, kTurnedDiameter);
    QConicalGradient sweep(disc.center(), 30);
    sweep.setColorAt(0, QColor(20, 20, 30));
    sweep.setColorAt(0.5, QColor(230, 80, 60));
    sweep.setColorAt(1, QColor(20, 20, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(sweep);
    p.drawEllipse(disc);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(disc.center(), disc.center() + QPointF(kTurnedDiameter / 2 - 6, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 200, 120));
    p.drawEllipse(QRectF(20, 30, 14, 14));
    return picture;
}

QImage canvas(qreal dpr)
{
    return test::filledCanvas(QSize(180, 170), dpr, QColor(200, 215, 235));
}

// Every angle, at whole and fractional pixel ratios, with and without a clip
// of the painter's own: the banded draw gives what one antialiased, smoothly
// sampled transformed draw gives, and stays inside the clip. The sampler's
// fixed-point steps start where a span starts, so a few pixels differ by a
// few levels; a missing or doubled row, or a hard edge, differs by far more.
TEST(TurnedPictureTest, LooksLikeOneSmoothTransformedDraw)
{
    const QPointF centre(92.3, 80.6);
    for (const qreal dpr : {1.0, 2.0, 1.5}) {
        const QPixmap picture = turnablePicture(dpr);
        for (const double degrees : {0.0, 17.3, 90.0, 233.7}) {
            for (const bool clipped : {false, true}) {
                SCOPED_TRACE(testing::Message() << "dpr " << dpr << ", " << degrees << "°, clipped " << clipped);
                const QRect clip(60, 40, 70, 90);
                QImage expected = canvas(dpr);
                {
                    QPainter p(&expected);
                    if (clipped)
                        p.setClipRect(clip);
                    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                    p.translate(centre);
                    p.rotate(degrees);
                    p.drawPixmap(QPointF(-picture.width() / (2 * dpr), -picture.height() / (2 * dpr)), picture);
                }
                QImage drawn = canvas(dpr);
                {
                    QPainter p(&drawn);
                    if (clipped)
                        p.setClipRect(clip);
                    TurnedPicture::draw(p, picture, centre, degrees);
                    EXPECT_FALSE(p.testRenderHint(QPainter::SmoothPixmapTransform)) << "the painter's hints restored";
                }
                EXPECT_LE(test::largestChannelDifference(expected, drawn), 24);
                EXPECT_NE(drawn, canvas(dpr)) << "drew nothing";
            }
        }
    }
}

TEST(TurnedPictureTest, PixelSizeLeavesTheRimOnEverySide)
{
    EXPECT_EQ(TurnedPicture::pixelSize(268, 1), QSize(272, 272));
    EXPECT_EQ(TurnedPicture::pixelSize(268, 2), QSize(544, 544));
    EXPECT_EQ(TurnedPicture::pixelSize(100.5, 1.5), QSize(157, 157));   // rounded up, never cut
}

// An antialiased shape filled band by band is the shape filled at once, at
// whole and fractional pixel ratios, inside a clip of the painter's own too.
TEST(BandedPaintTest, BandsMeetWithoutASeam)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(10.3, 8.7, 61.4, 47.9), 9, 9);
    shape.addEllipse(QRectF(30.5, 20.25, 70, 33));
    QLinearGradient fill(0, 8, 0, 60);
    fill.setColorAt(0, QColor(240, 90, 60, 200));
    fill.setColorAt(1, QColor(40, 180, 120, 255));
    for (const qreal dpr : {1.0, 2.0, 1.5}) {
        for (const bool clipped : {false, true}) {
            SCOPED_TRACE(testing::Message() << "dpr " << dpr << ", clipped " << clipped);
            const auto paint = [&](bool banded) {
                QImage image = canvas(dpr);
                QPainter p(&image);
                if (clipped)
                    p.setClipRect(QRect(20, 15, 50, 30));
                p.setRenderHint(QPainter::Antialiasing);
                const auto fillShape = [&] { p.fillPath(shape, fill); };
                if (banded)
                    paintInBands(p, QRect(0, 0, 120, 70), 12, fillShape);
                else
                    fillShape();
                return image;
            };
            EXPECT_LE(test::largestChannelDifference(paint(false), paint(true)), 1);
        }
    }
}

} // namespace
} // namespace halvane
