#include "ui_kit/clockwise_angles.h"

#include <QConicalGradient>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvane {
namespace {

TEST(ClockwiseAnglesTest, ConicalStopsAreMirroredSoTheyRunClockwise)
{
    const QGradientStops given = {{0.0, Qt::red}, {0.25, Qt::green}, {1.0, Qt::blue}};
    const QGradientStops qt = clockwiseConicalStops(given);
    ASSERT_EQ(qt.size(), 3);
    EXPECT_DOUBLE_EQ(qt[0].first, 0.0);
    EXPECT_EQ(qt[0].second, QColor(Qt::blue));
    EXPECT_DOUBLE_EQ(qt[1].first, 0.75);
    EXPECT_EQ(qt[1].second, QColor(Qt::green));
    // Drawn: a quarter turn clockwise from 3 o'clock is 6 o'clock on screen,
    // which must show the stop given at 0.25 (green).
    QImage image(41, 41, QImage::Format_ARGB32);
    QPainter painter(&image);
    QConicalGradient gradient(QPointF(20.5, 20.5), 0);
    gradient.setStops(qt);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const QColor bottom = image.pixelColor(20, 38);
    EXPECT_GT(bottom.green(), 200);
    EXPECT_LT(bottom.red(), 60);
}

TEST(ClockwiseAnglesTest, TrimsUseNegativeSpans)
{
    const ArcSpan quarter = clockwiseArc(0.0, 0.25);
    EXPECT_EQ(quarter.start, 0);
    EXPECT_EQ(quarter.span, -90 * 16);
    const ArcSpan later = clockwiseArc(0.5, 0.75);
    EXPECT_EQ(later.start, -180 * 16);
    EXPECT_EQ(later.span, -90 * 16);
}

} // namespace
} // namespace halvane
