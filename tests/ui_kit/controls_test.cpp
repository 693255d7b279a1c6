#include "ui_kit/animation_ticker.h"
#include "ui_kit/color_scheme.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/popover.h"
#include "ui_kit/scroll_to_center.h"

#include "support/manual_scheduler.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace halvane {
namespace {

void sendMouse(QWidget* widget, QEvent::Type type, QPointF pos)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(PaintedButtonTest, HitShapeDecidesPressAndClick)
{
    PaintedButton button;
    button.resize(24, 24);
    button.setHitShape(PaintedButton::HitShape::Circle);
    QSignalSpy clicks(&button, &PaintedButton::clicked);
    QSignalSpy pressed(&button, &PaintedButton::pressedChanged);
    EXPECT_TRUE(button.hitTest(QPointF(12, 12)));
    EXPECT_FALSE(button.hitTest(QPointF(1, 1)));

    sendMouse(&button, QEvent::MouseButtonPress, QPointF(1, 1));   // the corner is outside the circle
    EXPECT_FALSE(button.isPressed());
    sendMouse(&button, QEvent::MouseButtonPress, QPointF(12, 12));
    EXPECT_TRUE(button.isPressed());
    sendMouse(&button, QEvent::MouseButtonRelease, QPointF(13, 12));
    EXPECT_EQ(clicks.count(), 1);
    // Released outside: no click, but the press ends.
    sendMouse(&button, QEvent::MouseButtonPress, QPointF(12, 12));
    sendMouse(&button, QEvent::MouseButtonRelease, QPointF(40, 40));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(pressed.count(), 4);

    button.setHitShape(PaintedButton::HitShape::Capsule);
    button.resize(60, 20);
    EXPECT_TRUE(button.hitTest(QPointF(30, 1)));
    EXPECT_FALSE(button.hitTest(QPointF(1, 1)));
}

// Times the threads of this process gave up the processor on their own
// (waits): a helper woken for a fill goes back to sleep after it.
long buttonWaitsOfAllThreads()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// The shop's bars repaint their buttons on every step of the shelf, often in
// a region of several rectangles (a window's repaint of several widgets):
// a round button's gradient disc never goes to Qt's thread pool, whose
// helpers would wake for it (before, every such repaint woke them).
TEST(PaintedButtonTest, RepaintsWithoutWaitingOnHelperThreads)
{
    PaintedButton button;
    button.resize(56, 56);
    button.setPainter([](QPainter& p, const QRectF& r, PaintedButton::State) {
        QLinearGradient fill(r.topLeft(), r.bottomRight());
        fill.setColorAt(0, QColor(0xFF, 0x72, 0x44));
        fill.setColorAt(1, QColor(0xFF, 0x3D, 0x63));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(r);
    });
    QImage frame(button.size(), QImage::Format_RGB32);
    frame.fill(Qt::white);
    button.render(&frame);
    ASSERT_GT(frame.pixelColor(28, 28).red(), 240);
    const QRegion twoParts = QRegion(0, 0, 56, 20) + QRegion(0, 24, 56, 32);
    const long before = buttonWaitsOfAllThreads();
    for (int i = 0; i < 20; ++i)
        button.render(&frame, QPoint(), twoParts);
    EXPECT_LT(buttonWaitsOfAllThreads() - before, 20);
}

TEST(PopoverTest, PlacementPrefersBelowAndKeepsOnScreen)
{
    const QRect screen(0, 0, 1440, 900);
    const Popover::Placement below = Popover::place(QRect(700, 100, 30, 30), QSize(200, 150), screen);
    EXPECT_EQ(below.edge, Popover::ArrowEdge::Top);
    EXPECT_GT(below.geometry.top(), 100);
    EXPECT_NEAR(below.geometry.left() + below.arrowX, 715, 1);
    const Popover::Placement above = Popover::place(QRect(700, 820, 30, 30), QSize(200, 150), screen);
    EXPECT_EQ(above.edge, Popover::ArrowEdge::Bottom);
    EXPECT_LE(above.geometry.bottom() - Popover::kShadowMargin, 820);   // the card stays above the anchor
    const Popover::Placement edge = Popover::place(QRect(1420, 100, 20, 20), QSize(200, 150), screen);
    EXPECT_LE(edge.geometry.right(), screen.right() + Popover::kShadowMargin);
    EXPECT_LE(edge.arrowX, edge.geometry.width() - Popover::kShadowMargin);
}

TEST(PopoverTest, OutsideClickClosesAndResetsTheFlag)
{
    QWidget host;
    host.resize(300, 200);
    host.show();
    auto* anchor = new QWidget(&host);
    anchor->setGeometry(10, 10, 30, 30);
    anchor->show();
    Popover popover(&host);
    auto* label = new QLabel(QStringLiteral("列表"));
    label->setTextFormat(Qt::PlainText);
    popover.setContent(label);
    bool open = false;
    popover.setBinding([&](bool value) { open = value; });
    QSignalSpy closed(&popover, &Popover::closed);
    popover.showFor(anchor);
    EXPECT_TRUE(open);
    EXPECT_TRUE(popover.isVisible());
    sendMouse(&popover, QEvent::MouseButtonPress, QPointF(popover.width() + 50, popover.height() + 50));
    EXPECT_FALSE(popover.isVisible());
    EXPECT_FALSE(open);
    EXPECT_EQ(closed.count(), 1);
}

TEST(ScrollToCenterTest, CentresClampedInstantlyOrEased)
{
    struct Case {
        int viewport, centre, min, max, expected;
    };
    for (const Case& c : {Case{200, 500, 0, 1000, 400}, Case{200, 50, 0, 1000, 0}, Case{200, 1190, 0, 1000, 1000},
                          Case{200, 100, 0, 0, 0}})
        EXPECT_EQ(centeredScrollValue(c.viewport, c.centre, c.min, c.max), c.expected);

    test::ManualScheduler scheduler;
    AnimationTicker ticker(scheduler, &scheduler);
    AnimationTicker::setShared(&ticker);
    QScrollArea area;
    area.resize(200, 200);
    auto* content = new QWidget;
    content->resize(180, 2000);
    area.setWidget(content);
    area.show();
    const int viewport = area.viewport()->height();
    const QRect far(0, 1000, 180, 40);
    const QRect near(0, 200, 180, 40);
    scrollToCenter(area, far, false);
    EXPECT_EQ(area.verticalScrollBar()->value(), far.center().y() - viewport / 2);
    scrollToCenter(area, near, true);
    scheduler.advance(160);
    const int midway = area.verticalScrollBar()->value();
    EXPECT_LT(midway, far.center().y() - viewport / 2);
    EXPECT_GT(midway, near.center().y() - viewport / 2);
    scheduler.advance(400);
    EXPECT_EQ(area.verticalScrollBar()->value(), near.center().y() - viewport / 2);
    AnimationTicker::setShared(nullptr);
}

TEST(ColorSchemeTest, DarkComesFromThePaletteUnlessOverridden)
{
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF2));
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x22));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    EXPECT_FALSE(ColorScheme::isDarkPalette(light));
    EXPECT_TRUE(ColorScheme::isDarkPalette(dark));
    ColorScheme::setOverride(true);
    EXPECT_TRUE(ColorScheme::isDark());
    EXPECT_EQ(ColorScheme::primary(), QColor(Qt::white));
    ColorScheme::setOverride(false);
    EXPECT_EQ(ColorScheme::primary(), QColor(Qt::black));
    ColorScheme::setOverride(std::nullopt);
}

} // namespace
} // namespace halvane
