// Every launch while the application runs brings its record shop back,
// mapped and active, however often the user collapsed it to the widget: the
// real application under an EWMH window manager, driven with real input.
#include "desktop_app_session.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

constexpr int kCollapses = 4;

} // namespace

TEST(ShopReopenLaunchTest, EveryLaunchBringsTheCollapsedShopBackMappedAndActive)
{
    DesktopAppSession app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.start());
    const quint32 shop = app.shopWindow();
    const DesktopWindows& windows = app.windows();
    ASSERT_TRUE(eventually([&] { return windows.activeWindow() == shop; }, DesktopAppSession::kStartMs));

    for (int round = 1; round <= kCollapses; ++round) {
        // Esc collapses the shop to the widget.
        ASSERT_TRUE(app.pressKey(shop, QStringLiteral("Escape")));
        ASSERT_TRUE(eventually([&] { return !windows.isViewable(shop) && app.widgetWindow() != 0; }))
            << "round " << round << ": Esc did not collapse the shop";

        ASSERT_EQ(app.launchAgain(), 0) << "round " << round;
        EXPECT_TRUE(eventually([&] { return windows.isViewable(shop) && app.shopWindow() == shop; }))
            << "round " << round << ": the shop stays unmapped";
        EXPECT_TRUE(eventually([&] { return windows.activeWindow() == shop; }))
            << "round " << round << ": the shop is not the active window";
        EXPECT_TRUE(eventually([&] { return app.widgetWindow() == 0; })) << "round " << round;
    }
    EXPECT_TRUE(app.isRunning());
}

TEST(ShopReopenLaunchTest, ALaunchBringsTheShopLeftOnAnotherDesktopToTheUsersDesktop)
{
    DesktopAppSession app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.start());
    const quint32 shop = app.shopWindow();
    const DesktopWindows& windows = app.windows();

    for (const char* desktop : {"1", "2", "0"}) {
        // The user goes to another desktop, leaving the shop open where it was.
        ASSERT_TRUE(app.xdotool({QStringLiteral("set_desktop"), QLatin1String(desktop)}));
        ASSERT_TRUE(eventually([&] { return !windows.isViewable(shop); })) << "desktop " << desktop;

        ASSERT_EQ(app.launchAgain(), 0);
        EXPECT_TRUE(eventually([&] { return windows.isViewable(shop); }))
            << "desktop " << desktop << ": the shop stays on the other desktop";
        EXPECT_TRUE(eventually([&] { return windows.activeWindow() == shop; }))
            << "desktop " << desktop << ": the shop is not the active window";

        // Collapsed there and launched again, it comes back there.
        ASSERT_TRUE(app.pressKey(shop, QStringLiteral("Escape")));
        ASSERT_TRUE(eventually([&] { return !windows.isViewable(shop) && app.widgetWindow() != 0; }));
        ASSERT_EQ(app.launchAgain(), 0);
        EXPECT_TRUE(eventually([&] { return windows.isViewable(shop) && windows.activeWindow() == shop; }))
            << "desktop " << desktop << ": the collapsed shop did not come back";
    }
}
