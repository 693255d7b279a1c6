/*
 * Checks that the application's last active window is remembered while another window has the
 * focus, and can be brought forward again. Activation is asynchronous, so each change of focus is
 * waited for before the tracker is asked.
 */
#include "ui_kit/window_activation.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace halvane {
namespace {

TEST(WindowActivationTest, TheLastActiveWindowComesBackAfterAnotherTookTheFocus)
{
    WindowActivation activation;
    QWidget shop;
    QWidget card;
    for (QWidget* window : {&shop, &card}) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    shop.activateWindow();
    // The card was shown and activated last, so this return to the shop proves that the answer
    // follows the focus and not the order of showing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shop));
    EXPECT_EQ(activation.lastActiveWindow(), &shop);

    // A window that is none of this application's widgets (another program).
    QWindow other;
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(activation.lastActiveWindow(), &shop);

    activation.bringLastActiveForward();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&shop));

    // A hidden window stays hidden.
    shop.hide();
    activation.bringLastActiveForward();
    EXPECT_FALSE(shop.isVisible());
}

} // namespace
} // namespace halvane
