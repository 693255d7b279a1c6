#include "app/settings_window.h"

#include "library/widget_settings.h"
#include "support/temp_home.h"
#include "support/ui/faint_text.h"

#include "settings_fakes.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <utility>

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
    // Whatever does not fit can be scrolled to, at the groups' full width.
    QScrollArea* area = window.scrollArea();
    EXPECT_GE(area->verticalScrollBar()->maximum(), area->widget()->sizeHint().height() - area->viewport()->height());
    EXPECT_GE(area->viewport()->width(), area->widget()->sizeHint().width());
    EXPECT_EQ(window.height(), qMin(window.view().sizeHint().height(), available.height()));
}

namespace {

// `widget` is drawn whole: nothing of it is cut by a scroll area or by the
// edges of its window.
bool wholeInView(QWidget* widget)
{
    const QRect inWindow(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    return widget->visibleRegion().boundingRect() == widget->rect() && widget->window()->rect().contains(inWindow);
}

// A presented settings window over faked services, with more music folders
// than a screen holds.
struct TallSettingsWindow : test::SettingsHome {
    explicit TallSettingsWindow(bool labs)
    {
        for (int i = 0; i < 16; ++i)
            deps.localMusic.folders.append(QUrl::fromLocalFile(home.path() + QStringLiteral("/music%1").arg(i)));
        settings.setEnableLabsMultiPlatform(labs);
        window = std::make_unique<SettingsWindow>(deps.dependencies(settings));
        window->present();
    }

    std::unique_ptr<SettingsWindow> window;
};

} // namespace

// A screen shorter than the window's content (many folders, labs on): the
// window fits the available area and the groups scroll between the header
// and the version label, which are whole in view at either end.
TEST(SettingsWindowTest, OnAShortScreenTheHeaderAndTheVersionLabelStayWhole)
{
    TallSettingsWindow tall(true);
    SettingsWindow& window = *tall.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    EXPECT_LE(window.frameGeometry().height(), available.height());

    QLabel* title = nullptr;
    for (QLabel* label : window.view().findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Halvane 私人歌单播放器"))
            title = label;
    ASSERT_NE(title, nullptr);
    QScrollBar* scroll = window.scrollArea()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "the content fits: nothing here could leave the view";
    for (const int value : {scroll->minimum(), scroll->maximum()}) {
        scroll->setValue(value);
        QCoreApplication::processEvents();
        EXPECT_TRUE(wholeInView(title)) << "scrolled to " << value;
        EXPECT_TRUE(wholeInView(window.view().versionLabel())) << "scrolled to " << value;
    }
}

namespace {

// A user's tap on `widget`: the window system's press and release, 40 ms
// apart, at `timestamp` (quick presses become double clicks on their way,
// as they do on a desktop).
void tapAt(QWidget* widget, int timestamp)
{
    QWindow* window = widget->window()->windowHandle();
    const QPointF local = window->mapFromGlobal(widget->mapToGlobal(widget->rect().center()));
    const QPointF global = widget->mapToGlobal(QPointF(widget->rect().center()));
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {},
                        timestamp);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                        timestamp + 40);
    QCoreApplication::processEvents();
}

} // namespace

// Five taps 0.15 s apart, as a quick user taps: every press counts, the
// labs turn on at the fifth, and the toast and the tapped label are on view.
TEST(SettingsWindowTest, FiveQuickTapsOnTheVersionLabelTurnTheLabsOnInView)
{
    // Enough folders that the grown view is taller than the screen.
    TallSettingsWindow tall(false);
    SettingsWindow& window = *tall.window;
    WidgetSettings& settings = tall.settings;
    test::SettingsDependencies& deps = tall.deps;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The user scrolls down to the label first.
    QScrollArea* area = window.scrollArea();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    constexpr int kGapMs = 150;
    ASSERT_LT(kGapMs, QGuiApplication::styleHints()->mouseDoubleClickInterval());
    int timestamp = QTest::lastMouseTimestamp + 10'000;
    for (int tap = 1; tap <= 5; ++tap) {
        deps.scheduler.advance(kGapMs);
        timestamp += kGapMs;
        tapAt(window.view().versionLabel(), timestamp);
        EXPECT_EQ(settings.enableLabsMultiPlatform(), tap == 5) << "after tap " << tap;
    }
    QTest::lastMouseTimestamp = timestamp + 1000;
    ASSERT_TRUE(window.view().unlockToast().has_value());

    EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "the view fits: nothing here could leave the view";
    EXPECT_TRUE(wholeInView(window.view().footer()));
    EXPECT_LE(window.frameGeometry().height(), window.screen()->availableGeometry().height());
}

// Every text of the window reads at 4.5:1 or more on a light and on three
// dark desktop palettes: notes, the subtitle, the version label, the toast,
// and the buttons' labels against the bevel the style really paints under
// them, at rest and under the pointer, every row of their text (the accent
// "清空并重新连接" included); the folder row's remove mark stands out at 3:1
// from the window behind it.
TEST(SettingsWindowTest, EveryTextIsReadableOnLightAndDarkPalettes)
{
    QList<std::pair<const char*, QPalette>> palettes = test::measuredDesktopPalettes();
    palettes.append({"dark", test::darkDesktopPalette()});
    for (const auto& [name, desktopPalette] : palettes) {
        SCOPED_TRACE(name);
        test::ScopedAppPalette palette(desktopPalette);
        test::TempHome home;
        test::SettingsDependencies deps;
        deps.localMusic.folders = {QUrl::fromLocalFile(home.path())};
        WidgetSettings settings{*deps.preferences, deps.telemetry};
        SettingsWindow window(deps.dependencies(settings));
        window.present();
        for (int tap = 0; tap < 5; ++tap) {
            deps.scheduler.advance(100);
            window.view().handleVersionTap();
        }
        ASSERT_TRUE(window.view().unlockToast().has_value());
        QCoreApplication::processEvents();
        const QList<test::FaintText> faint = test::faintLabels(window.view()) + test::faintButtons(window.view());
        EXPECT_TRUE(faint.isEmpty()) << test::describe(faint);
        const QList<test::FaintText> hovered = test::faintButtons(window.view(), kReadableContrast, true);
        EXPECT_TRUE(hovered.isEmpty()) << "under the pointer" << test::describe(hovered);

        QToolButton* remove = nullptr;
        for (QToolButton* button : window.view().findChildren<QToolButton*>()) {
            if (button->toolTip() == QStringLiteral("移除该目录"))
                remove = button;
        }
        ASSERT_NE(remove, nullptr);
        const QImage mark =
            window.view().grab(QRect(remove->mapTo(&window.view(), QPoint(0, 0)), remove->size())).toImage();
        EXPECT_GE(test::markContrast(mark), 3.0);
    }
}
