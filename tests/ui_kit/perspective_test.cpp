#include "ui_kit/perspective.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <numbers>

namespace halvane {
namespace {

TEST(PerspectiveTest, MatrixIsTheYRotationAboutTheAnchor)
{
    const QPointF anchor(120, 80);
    const double d = perspectiveDistance(QSizeF(240, 160), 0.6);
    EXPECT_DOUBLE_EQ(d, 400.0);
    EXPECT_TRUE(projectiveYRotation(0, anchor, d).isIdentity());

    const QTransform t = projectiveYRotation(30, anchor, d);
    const double c = std::cos(std::numbers::pi / 6);
    const double s = std::sin(std::numbers::pi / 6);
    // The anchor's vertical line stays where it is.
    EXPECT_NEAR(t.map(anchor).x(), anchor.x(), 1e-9);
    EXPECT_NEAR(t.map(QPointF(anchor.x(), 10)).y(), 10, 1e-9);
    // A point dx right of the anchor recedes: it lands at dx·cos / (1 + dx·sin/d).
    const double dx = 100;
    const QPointF mapped = t.map(anchor + QPointF(dx, 0));
    EXPECT_NEAR(mapped.x() - anchor.x(), dx * c / (1 + dx * s / d), 1e-9);
    EXPECT_NEAR(mapped.y(), anchor.y(), 1e-9);
}

TEST(PerspectiveTest, PositiveAngleTurnsTheRightEdgeAwayUnlikeQt)
{
    const QRectF content(0, 0, 240, 160);
    const QPointF anchor = content.center();
    const auto edgeHeights = [&](const QTransform& t) {
        const QPolygonF quad = t.map(QPolygonF(content));
        return std::pair{quad[3].y() - quad[0].y(), quad[2].y() - quad[1].y()};   // left, right
    };
    const double d = perspectiveDistance(content.size(), 0.48);
    const auto [left, right] = edgeHeights(projectiveYRotation(30, anchor, d));
    EXPECT_LT(right, left);
    const auto [leftNeg, rightNeg] = edgeHeights(projectiveYRotation(-30, anchor, d));
    EXPECT_GT(rightNeg, leftNeg);
    // Qt's own rotation by the same angle does the opposite.
    QTransform qt;
    qt.translate(anchor.x(), anchor.y()).rotate(30, Qt::YAxis).translate(-anchor.x(), -anchor.y());
    const auto [qtLeft, qtRight] = edgeHeights(qt);
    EXPECT_GT(qtRight, qtLeft);
}

TEST(PerspectiveTest, UnprojectInvertsTheMapping)
{
    const QPointF anchor(100, 60);
    const QTransform t = projectiveYRotation(-48, anchor, perspectiveDistance(QSizeF(200, 120), 0.48));
    for (double x : {0.0, 37.0, 100.0, 199.0}) {
        for (double y : {0.0, 60.0, 119.0}) {
            const std::optional<QPointF> back = unproject(t, t.map(QPointF(x, y)));
            ASSERT_TRUE(back);
            EXPECT_NEAR(back->x(), x, 1e-6);
            EXPECT_NEAR(back->y(), y, 1e-6);
        }
    }
}

TEST(PerspectiveTest, HitTestFollowsTheDrawnShapeNotTheBoundingBox)
{
    const QRectF content(0, 0, 200, 200);
    const QTransform t = projectiveYRotation(-60, content.center(), perspectiveDistance(content.size(), 0.6));
    const QPolygonF quad = t.map(QPolygonF(content));
    // Just inside the narrow (far) left edge near its top: the unrotated
    // box holds it, the drawn shape does not.
    const QPointF nearTopLeft(quad[0].x() + 2, quad[0].y() - 3);
    EXPECT_FALSE(projectedContains(t, content, nearTopLeft));
    EXPECT_TRUE(projectedContains(t, content, quad[0] + QPointF(3, 6)));
    EXPECT_TRUE(projectedContains(t, content, t.map(content.center())));
    // Left of the rotated left edge but inside the unrotated rect: a miss.
    EXPECT_FALSE(projectedContains(t, content, QPointF(quad[0].x() - 5, 100)));
    EXPECT_TRUE(content.contains(QPointF(quad[0].x() - 5, 100)));
}

TEST(PerspectiveTest, PointsBeyondTheHorizonAreRefused)
{
    // At −80° with a strong perspective the plane's horizon is close to the
    // anchor; points far to the right have no preimage in front of the viewer.
    const QTransform t = projectiveYRotation(-80, QPointF(0, 0), 100);
    EXPECT_FALSE(projectedContains(t, QRectF(-1000, -1000, 2000, 2000), QPointF(-5000, 0)));
}

} // namespace
} // namespace halvane
