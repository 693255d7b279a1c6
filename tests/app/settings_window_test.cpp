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

TEST(SettingsWindowTest, NeverTallerThanTheScreenAndOpensFullyOnIt)
{
    test::TempHome home;
    test::SettingsDependencies deps;
    WidgetSettings settings{*deps.preferences, deps.telemetry};
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    SettingsWindow window(deps.dependencies(settings));
    window.present();
    const int shortHeight = window.view().height();

    // The labs group and a long folder list make the view taller than this screen.
    for (int i = 0; i < 16; ++i)
        deps.localMusic.folders.append(QUrl::fromLocalFile(QStringLiteral("/music/folder-%1").arg(i)));
    Q_EMIT deps.localMusic.folderURLsChanged();
    settings.setEnableLabsMultiPlatform(true);
    window.move(available.left() + 30, available.top() - 200);   // as if placed off the top before
    window.present();
    ASSERT_GT(window.view().height(), shortHeight);
    ASSERT_GT(window.view().height(), available.height()) << "the test needs a view taller than the screen";
    EXPECT_LE(window.frameGeometry().height(), available.height());
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().y() << " " << window.frameGeometry().height();
    // What does not fit scrolls, and the last row can be reached.
    QScrollBar* bar = window.scrollArea()->verticalScrollBar();
    EXPECT_GE(bar->maximum(), window.view().height() - window.scrollArea()->viewport()->height());
    EXPECT_GE(window.scrollArea()->viewport()->width(), window.view().width());

    // Without them the window shrinks back to fit its view.
    deps.localMusic.folders.clear();
    Q_EMIT deps.localMusic.folderURLsChanged();
    settings.setEnableLabsMultiPlatform(false);
    window.present();
    ASSERT_LE(shortHeight, available.height());
    EXPECT_EQ(window.height(), shortHeight);
}
