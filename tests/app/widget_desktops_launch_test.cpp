// The desktop widget stays on every virtual desktop and off the task bar and
// pager, whichever way it came on screen: the real application under an EWMH
// window manager, driven with real input.
#include "desktop_app_session.h"

#include <gtest/gtest.h>

#include <string>

using namespace halvane::test;

namespace {

constexpr quint32 kAllDesktops = 0xFFFFFFFF;

// What keeps the widget from every desktop; empty when nothing does.
std::string desktopFault(const DesktopAppSession& app)
{
    const DesktopWindows& windows = app.windows();
    const quint32 widget = app.widgetWindow();
    if (widget == 0 || !windows.isViewable(widget))
        return "the widget is not on screen";
    const QList<quint32> desktop = windows.values(widget, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    if (desktop != QList<quint32>{kAllDesktops})
        return "_NET_WM_DESKTOP is " + QByteArray::number(desktop.value(0, 0), 16).toStdString();
    const QList<QByteArray> states = windows.states(widget);
    for (const char* wanted : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"}) {
        // A manager that keeps no sticky state says so by the desktop alone.
        if (!states.contains(wanted) && windows.supportsState(wanted))
            return "_NET_WM_STATE lacks " + std::string(wanted) + ": " + states.join(' ').toStdString();
    }
    return {};
}

std::string faultOnceSettled(const DesktopAppSession& app)
{
    std::string fault;
    eventually([&] { return (fault = desktopFault(app)).empty(); });
    return fault;
}

// Picks an entry of the widget's right-click menu with the keyboard.
bool pickFromWidgetMenu(const DesktopAppSession& app, const QStringList& keys)
{
    // The keys go to the menu once it holds the keyboard.
    if (!app.click(app.widgetWindow(), 3)
        || !eventually([&] { return app.windows().popupShown() && app.windows().keyboardGrabbedElsewhere(); }))
        return false;
    for (const QString& key : keys) {
        if (!app.xdotool({QStringLiteral("key"), key}))
            return false;
    }
    return eventually([&] { return !app.windows().popupShown(); });
}

} // namespace

TEST(WidgetDesktopsLaunchTest, TheWidgetStaysOnEveryDesktopThroughShowsLayersAndStyles)
{
    DesktopAppSession app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.start());

    // Esc collapses the shop to the widget.
    ASSERT_TRUE(app.pressKey(app.shopWindow(), QStringLiteral("Escape")));
    ASSERT_TRUE(eventually([&] { return app.widgetWindow() != 0; }, DesktopAppSession::kStartMs));
    EXPECT_EQ(faultOnceSettled(app), "") << "first show";

    // A launch brings the shop back and takes the widget away; Esc brings it again.
    ASSERT_EQ(app.launchAgain(), 0);
    ASSERT_TRUE(eventually([&] { return app.widgetWindow() == 0 && app.shopWindow() != 0; }));
    ASSERT_TRUE(app.pressKey(app.shopWindow(), QStringLiteral("Escape")));
    EXPECT_EQ(faultOnceSettled(app), "") << "shown again";

    // "窗口置底", the fifth entry of the menu.
    ASSERT_TRUE(pickFromWidgetMenu(app, {"Down", "Down", "Down", "Down", "Down", "Return"}));
    ASSERT_TRUE(eventually([&] { return app.windows().states(app.widgetWindow()).contains("_NET_WM_STATE_BELOW"); }));
    EXPECT_EQ(faultOnceSettled(app), "") << "on the desktop layer";

    // The compact style, second in the style submenu.
    ASSERT_TRUE(pickFromWidgetMenu(app, {"Down", "Down", "Down", "Right", "Down", "Return"}));
    ASSERT_TRUE(eventually([&] {
        const QSize size = app.windows().size(app.widgetWindow());
        return size.width() > size.height();
    }));
    EXPECT_EQ(faultOnceSettled(app), "") << "after a change of style";

    // On the second desktop the widget is there too.
    ASSERT_TRUE(app.xdotool({QStringLiteral("set_desktop"), QStringLiteral("1")}));
    EXPECT_TRUE(eventually([&] { return app.widgetWindow() != 0 && app.windows().isViewable(app.widgetWindow()); }));
    EXPECT_TRUE(app.isRunning());
}
