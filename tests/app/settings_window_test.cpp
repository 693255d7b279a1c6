#include "app/settings_window.h"

#include "library/widget_settings.h"
#include "support/temp_home.h"

#include "settings_fakes.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace halvane;

// A 1366 x 768 screen whose bar takes 25 points, a 22-point title bar.
TEST(SettingsWindowTest, FitsTheAvailableAreaScrollingWhereItMust)
{
    const QRect available(0, 25, 1366, 743);
    const QMargins frame(0, 22, 0, 0);
    struct Case {
        const char* name;
        QSize content;
        QPoint origin;
        QSize size;
        QPoint placed;
        bool scrolls;
    };
    const Case cases[] = {
        {"fits as it is", {420, 640}, {473, 50}, {420, 640}, {473, 50}, false},
        {"the labs group on a short screen", {420, 882}, {473, -22}, {434, 721}, {473, 25}, true},
        {"placed below the screen", {420, 640}, {473, 400}, {420, 640}, {473, 106}, false},
        {"placed off the right edge", {420, 640}, {1200, 50}, {420, 640}, {946, 50}, false},
    };
    for (const Case& c : cases) {
        const SettingsWindow::Fit fit = SettingsWindow::fit(c.content, 14, frame, available, c.origin);
        EXPECT_EQ(fit.size, c.size) << c.name;
        EXPECT_EQ(fit.origin, c.placed) << c.name;
        EXPECT_EQ(fit.scrolls, c.scrolls) << c.name;
        EXPECT_LE(fit.size.height() + frame.top(), available.height()) << c.name;
    }
}

TEST(SettingsWindowTest, TheRealWindowStaysOnItsScreenAndScrollsToItsLastRow)
{
    test::TempHome home;
    test::SettingsDependencies deps;
    WidgetSettings settings{*deps.preferences, deps.telemetry};
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    SettingsWindow window(deps.dependencies(settings));
    window.present();
    settings.setEnableLabsMultiPlatform(true);
    window.move(available.left() + 30, available.top() - 200);   // as if placed off the top before
    window.present();
    EXPECT_LE(window.frameGeometry().height(), available.height());
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().y() << " " << window.frameGeometry().height();
    // Whatever does not fit can be scrolled to.
    QScrollArea* area = window.scrollArea();
    EXPECT_GE(area->verticalScrollBar()->maximum(), window.view().height() - area->viewport()->height());
    EXPECT_GE(area->viewport()->width(), window.view().width());
    EXPECT_EQ(window.height(), qMin(window.view().height(), available.height()));
}
