/*
 * Tests the tray menu as data and as widgets: the entries StatusMenuModel derives from the
 * settings, then the QMenu and tray icon of StatusMenu. The fixture's settings object is the
 * shared state: tests write raw texts into it, read the entries or the menu, choose rows and look
 * at what was stored or signalled. A list of entries is a snapshot, so it is fetched again to see
 * a change. Where QAction data cannot tell what the user sees, as with icon contrast, painted
 * pixels are measured.
 */
#include "app/status_menu.h"
#include "app/status_menu_model.h"

#include "app/app_artwork.h"

#include "library/widget_settings.h"
#include "platform/app_notifications.h"
#include "platform/preferences.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"
#include "support/ui/faint_text.h"
#include "support/ui/menu_row_ink.h"
#include "ui_kit/menu_text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

class StatusMenuTest : public ::testing::Test {
protected:
    // The tests call entries() on the temporary returned here, so the entries' callbacks run after
    // the model is gone and must not depend on it. What they reach is the fixture: settings and
    // calls both outlive the entries.
    StatusMenuModel model()
    {
        const auto record = [this](const char* name) { return [this, name] { calls.append(QString::fromLatin1(name)); }; };
        return StatusMenuModel(settings, {.showShop = record("shop"),
                                          .showWidget = record("showWidget"),
                                          .collapseWidget = record("collapse"),
                                          .openSettings = record("settings"),
                                          .quit = record("quit"),
                                          .scriptedPlayersAvailable = {}});
    }

    // Returns a reference into the list passed in, so that list must outlive it; the first entry
    // with the text wins. A missing text records a failure without stopping the test, and the
    // static default entry keeps the returned reference valid.
    static const StatusMenuEntry& entry(const QList<StatusMenuEntry>& entries, const QString& text)
    {
        for (const StatusMenuEntry& e : entries) {
            if (e.text == text)
                return e;
        }
        static const StatusMenuEntry none;
        ADD_FAILURE() << "no entry " << text.toStdString();
        return none;
    }

    static QStringList texts(const QList<StatusMenuEntry>& entries)
    {
        QStringList list;
        for (const StatusMenuEntry& e : entries)
            list.append(e.kind == StatusMenuEntry::Kind::separator ? QStringLiteral("-") : e.text);
        return list;
    }

    // With checkedOnly the result also shows how many rows are ticked: none gives an empty list,
    // two would give two texts, and neither equals a single expected name.
    static QStringList rowTexts(const StatusMenuEntry& e, bool checkedOnly = false)
    {
        QStringList list;
        for (const StatusMenuRow& row : e.rows) {
            if (!checkedOnly || row.checked)
                list.append(row.text);
        }
        return list;
    }

    // The order of these members matters: the home comes before the preferences opened in it, and
    // telemetry and settings are built from those preferences. Destruction runs the other way
    // round, so settings goes before what it was built on.
    test::TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    test::RecordingTelemetry telemetry{*preferences};
    WidgetSettings settings{*preferences, telemetry};
    QStringList calls;
};

} // namespace

TEST_F(StatusMenuTest, EntriesInOrderWithRawTextsAndTheirActions)
{
    const QList<StatusMenuEntry> entries = model().entries();
    EXPECT_EQ(texts(entries),
              QStringList({"回到主界面", "-", "显示并聚焦桌面挂件", "收起到系统托盘", "-", "窗口位置", "组件样式",
                           "音源模式", "-", "翻转查看完整歌词 (双击卡片 / F)", "翻唱片纸质摩擦音效", "系统设置", "-",
                           "退出 Halvane"}));
    EXPECT_EQ(entries.first().shortcut, QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(entries.last().shortcut, QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(rowTexts(entry(entries, "窗口位置")), QStringList({"窗口置顶", "窗口置底"}));
    EXPECT_EQ(rowTexts(entry(entries, "组件样式")), QStringList({"专辑卡", "歌词条", "灵动岛"}));
    EXPECT_EQ(rowTexts(entry(entries, "音源模式")),
              QStringList({"自动检测（推荐）", "网易云音乐 (ncm-cli)", "Apple Music", "Spotify", "QQ音乐 / 系统媒体",
                           "演示模式"}));

    for (const char* text : {"回到主界面", "显示并聚焦桌面挂件", "收起到系统托盘", "系统设置", "退出 Halvane"})
        entry(entries, QString::fromUtf8(text)).action();
    EXPECT_EQ(calls, QStringList({"shop", "showWidget", "collapse", "settings", "quit"}));

    // This entry has no callback in the model's actions; it posts a notification. The spy records
    // only signals sent after it is made, so it comes before the call, and the ASSERT on the count
    // guards at(0).
    QSignalSpy posted(&AppNotifications::shared(), &AppNotifications::posted);
    entry(entries, "翻转查看完整歌词 (双击卡片 / F)").action();
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted.at(0).at(0).toString(), QStringLiteral("Spindara.toggleCardFlip"));
}

TEST_F(StatusMenuTest, CheckedRowsFollowTheStoredTextsWithDefaultsForUnknownOnes)
{
    struct Case {
        QString theme, layer, source;
        bool hasLayerMenu;
        QString checkedTheme, checkedLayer, checkedSource;
    };
    const QList<Case> cases = {
        {"歌词条", "窗口置底", "Spotify", true, "歌词条", "窗口置底", "Spotify"},
        {"灵动岛", "窗口置底", "演示模式", false, "灵动岛", "", "演示模式"},
        {"怀旧黑胶", "sideways", "nonsense", true, "", "窗口置顶", "自动检测（推荐）"},
        {"??", "", "", true, "专辑卡", "窗口置顶", "自动检测（推荐）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme.toStdString());
        settings.setThemeRaw(c.theme);
        settings.setLayerRaw(c.layer);
        settings.setSourcePrefRaw(c.source);
        const QList<StatusMenuEntry> entries = model().entries();
        EXPECT_EQ(texts(entries).contains(QStringLiteral("窗口位置")), c.hasLayerMenu);
        EXPECT_EQ(rowTexts(entry(entries, "组件样式"), true).join(u','), c.checkedTheme);
        if (c.hasLayerMenu) {
            EXPECT_EQ(rowTexts(entry(entries, "窗口位置"), true).join(u','), c.checkedLayer);
        }
        EXPECT_EQ(rowTexts(entry(entries, "音源模式"), true).join(u','), c.checkedSource);
        // Showing changes nothing stored.
        EXPECT_EQ(settings.themeRaw(), c.theme);
        EXPECT_EQ(settings.layerRaw(), c.layer);
    }
}

TEST_F(StatusMenuTest, RowsStoreTheirTextAndAnnounceTheChangeWithoutAUsageSignal)
{
    settings.setThemeRaw(QStringLiteral("??"));
    QSignalSpy changed(&settings, &WidgetSettings::changed);
    QList<StatusMenuEntry> entries = model().entries();
    entry(entries, "组件样式").rows[0].choose();
    EXPECT_EQ(settings.themeRaw(), QStringLiteral("专辑卡"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(telemetry.sent.isEmpty());
    EXPECT_FALSE(settings.hasUserEnabledWidget());

    entry(entries, "窗口位置").rows[1].choose();
    EXPECT_EQ(settings.layerRaw(), QStringLiteral("窗口置底"));
    // Rows are chosen by position: in the source order checked by the first test, index 4 is QQ音乐
    // / 系统媒体. The three choices, one each of style, layer and source, add up to the three changes
    // expected below.
    entry(entries, "音源模式").rows[4].choose();
    EXPECT_EQ(settings.sourcePrefRaw(), QStringLiteral("QQ音乐 / 系统媒体"));
    EXPECT_EQ(changed.count(), 3);

    // The flip sound switch writes the setting the settings window uses, quietly.
    settings.setEnableFlipSound(true);
    // Fetched anew because checked holds the state at the time the list was made. Neither the
    // setter nor the action emits changed(), so the count stays at 3.
    entries = model().entries();
    EXPECT_TRUE(entry(entries, "翻唱片纸质摩擦音效").checked);
    entry(entries, "翻唱片纸质摩擦音效").action();
    EXPECT_FALSE(settings.enableFlipSound());
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(StatusMenuTest, TheMenuFollowsTheSettingsAndEscapesItsTexts)
{
    StatusMenu menu(settings, {});
    const auto actionTexts = [&] {
        QStringList list;
        for (const QAction* action : menu.menu().actions())
            list.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    };
    EXPECT_TRUE(actionTexts().contains(QStringLiteral("窗口位置")));
    EXPECT_EQ(menu.menu().actions().first()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));

    settings.setThemeRaw(QStringLiteral("灵动岛"));
    // Lets anything queued by the settings change run before the menu is read again; 灵动岛 has no
    // layer menu, so its entry must be gone.
    QCoreApplication::processEvents();
    EXPECT_FALSE(actionTexts().contains(QStringLiteral("窗口位置")));

    // Choosing from the built menu writes the setting.
    for (QAction* action : menu.menu().actions()) {
        if (action->text() == QStringLiteral("翻唱片纸质摩擦音效")) {
            const bool before = settings.enableFlipSound();
            EXPECT_EQ(action->isChecked(), before);
            action->trigger();
            EXPECT_EQ(settings.enableFlipSound(), !before);
        }
    }
    // QMenu takes a single & as the mark of a mnemonic, so each one is doubled: & becomes && and
    // && becomes &&&&.
    EXPECT_EQ(menuText(QStringLiteral("Rock & Roll && more")), QStringLiteral("Rock && Roll &&&& more"));
}

// Without a tray nothing shows the menu: it is not built until asked for,
// and then from the settings as they are by then.
TEST_F(StatusMenuTest, WithoutATrayTheMenuIsBuiltOnlyWhenAskedFor)
{
    // A QMenu is a popup window of its own even while hidden, so it appears among the top-level
    // widgets as soon as it is built.
    const auto menusAlive = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<QMenu*>(widget) ? 1 : 0;
        return count;
    };
    const int before = menusAlive();
    StatusMenu menu(settings, {});
    if (menu.showInTray())
        GTEST_SKIP() << "this desktop has a tray";
    // Changed before the first call of menu(), so the missing layer entry below shows that the
    // menu was built from the settings of that moment.
    settings.setThemeRaw(QStringLiteral("灵动岛"));
    QCoreApplication::processEvents();
    EXPECT_EQ(menusAlive(), before);

    QStringList texts;
    for (const QAction* action : menu.menu().actions())
        texts.append(action->text());
    // Greater than rather than one more, since submenus are QMenus and are counted as well.
    EXPECT_GT(menusAlive(), before);
    EXPECT_TRUE(texts.contains(QStringLiteral("翻唱片纸质摩擦音效")));
    EXPECT_FALSE(texts.contains(QStringLiteral("窗口位置")));
}

TEST_F(StatusMenuTest, ALeftClickOnTheTrayIconPopsTheMenuOrOpensTheShop)
{
    QStringList shown;
    StatusMenu menu(settings, {.showShop = [&shown] { shown.append(QStringLiteral("shop")); },
                               .showWidget = {},
                               .collapseWidget = {},
                               .openSettings = {},
                               .quit = {},
                               .scriptedPlayersAvailable = {}});
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    // The host shows the context menu on a right click itself.
    menu.handleActivation(QSystemTrayIcon::Context, screen.center());
    EXPECT_FALSE(menu.menu().isVisible());

    menu.handleActivation(QSystemTrayIcon::Trigger, screen.center());
    EXPECT_TRUE(menu.menu().isVisible());
    EXPECT_TRUE(shown.isEmpty());
    menu.menu().hide();

    // No screen holds the pointer: the menu cannot be placed, the shop opens.
    menu.handleActivation(QSystemTrayIcon::Trigger, screen.bottomRight() + QPoint(10'000, 10'000));
    EXPECT_FALSE(menu.menu().isVisible());
    // One entry: neither the right click nor the click that popped the menu opened the shop.
    EXPECT_EQ(shown, QStringList{"shop"});
}

// Every submenu row is text alone, the current one with a tick before it:
// no row draws a check box, marked or empty.
TEST_F(StatusMenuTest, SubmenuRowsShowATickOnTheCurrentRowAndNoCheckBoxes)
{
    settings.setThemeRaw(QStringLiteral("歌词条"));
    StatusMenu menu(settings, {});
    for (QAction* entry : menu.menu().actions()) {
        QMenu* submenu = entry->menu();
        if (!submenu)
            continue;
        int ticked = 0;
        for (QAction* row : submenu->actions()) {
            EXPECT_FALSE(row->isCheckable()) << row->text().toStdString();
            ticked += row->icon().isNull() ? 0 : 1;
        }
        EXPECT_EQ(ticked, 1) << entry->text().toStdString();
        if (entry->text() != QStringLiteral("组件样式"))
            continue;
        // The picture: the current row's ink starts well left of its text
        // (the tick); every other row's ink starts where its text does.
        const QList<int> starts = test::menuRowInkStarts(*submenu);
        int current = -1;
        QList<int> others;
        for (int i = 0; i < starts.size(); ++i) {
            if (submenu->actions().at(i)->text() == QStringLiteral("歌词条"))
                current = starts[i];
            else
                others.append(starts[i]);
        }
        // Three styles less the current one leave two. Had no row matched the text, all three
        // would be here and the test would stop before using the -1.
        ASSERT_EQ(others.size(), 2);
        // For starts of 30, 12 and 31 the plain rows differ by 1 and the tick stands 18 before
        // them, so both checks pass; without a tick the current row would start near 30 and the
        // second would fail.
        EXPECT_LE(qAbs(others[0] - others[1]), 2) << "unmarked rows draw something before their text";
        EXPECT_GT(others[0] - current, 8) << "no tick before the current row";
    }
}

// Without a script runner the Music app and the Spotify app cannot be
// followed: their source rows stay in the menu, marked, greyed and inert
// (as the platform chooser shows Apple Music); with one they are plain rows.
TEST_F(StatusMenuTest, SourcesThatNeedAScriptRunnerAreMarkedAndNotChosenWithoutOne)
{
    for (const bool scripts : {false, true}) {
        SCOPED_TRACE(scripts ? "with a runner" : "without a runner");
        settings.setSourcePrefRaw(QStringLiteral("演示模式"));
        StatusMenuModel::Actions actions;
        actions.scriptedPlayersAvailable = [scripts] { return scripts; };
        StatusMenu menu(settings, actions);
        QMenu* sources = nullptr;
        for (QAction* entry : menu.menu().actions()) {
            if (entry->text() == QStringLiteral("音源模式"))
                sources = entry->menu();
        }
        ASSERT_NE(sources, nullptr);
        QStringList texts;
        QStringList inert;
        for (QAction* row : sources->actions()) {
            texts.append(row->text());
            if (!row->isEnabled())
                inert.append(row->text());
            row->trigger();   // a disabled row ignores it
            if (!row->isEnabled()) {
                EXPECT_EQ(settings.sourcePrefRaw(), QStringLiteral("演示模式")) << row->text().toStdString();
            }
            // Each row starts from 演示模式, so an earlier choice cannot hide what a disabled row
            // does. No events are processed inside the loop, so a refresh queued by these writes
            // cannot replace the rows while they are being walked.
            settings.setSourcePrefRaw(QStringLiteral("演示模式"));
        }
        const QString mark = scripts ? QString() : StatusMenuModel::kUnavailableSuffix;
        EXPECT_EQ(texts, QStringList({QStringLiteral("自动检测（推荐）"), QStringLiteral("网易云音乐 (ncm-cli)"),
                                      QStringLiteral("Apple Music") + mark, QStringLiteral("Spotify") + mark,
                                      QStringLiteral("QQ音乐 / 系统媒体"), QStringLiteral("演示模式")}));
        EXPECT_EQ(inert, scripts ? QStringList() : QStringList({texts[2], texts[3]}));
    }
}

namespace {

// How far the icon's strongest pixel stands from a panel of `panel`.
double iconContrastOn(const QIcon& icon, int side, const QColor& panel)
{
    // The icon is painted over the panel colour on an opaque image, so half-transparent pixels
    // count as the blend the user sees.
    QImage shown(side, side, QImage::Format_RGB32);
    shown.fill(panel);
    QPainter painter(&shown);
    icon.paint(&painter, shown.rect());
    painter.end();
    // 1 is the ratio of a colour to itself, so an icon that paints nothing scores 1 and fails the
    // 3.0 limit. One strong pixel is enough for a higher score.
    double best = 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            best = std::max(best, contrastRatio(shown.pixelColor(x, y), panel));
    }
    return best;
}

} // namespace

// Without colours from the tray the glyph stands out at 3:1 on a light
// panel and on a dark one, whatever the app's own palette says (a dark app
// palette on a light panel included).
TEST_F(StatusMenuTest, TrayIconReadsOnLightAndDarkPanelsWhateverTheAppsPalette)
{
    for (const bool darkApp : {false, true}) {
        test::ScopedAppPalette palette(darkApp ? test::darkDesktopPalette() : QApplication::style()->standardPalette());
        const QIcon icon = StatusMenu::trayIcon();
        // By the WCAG formula white on 0xF2F2F2 gives about 1.1 and black on black gives 1, so
        // neither a white nor a black glyph alone would pass on all four panels.
        for (const QColor& panel : {QColor(0xF2, 0xF2, 0xF2), QColor(0xD6, 0xD6, 0xD6), QColor(0x2B, 0x2B, 0x2E),
                                    QColor(0x00, 0x00, 0x00)}) {
            for (const int side : {22, 48}) {
                EXPECT_GE(iconContrastOn(icon, side, panel), 3.0)
                    << (darkApp ? "dark app, panel " : "light app, panel ") << panel.name().toStdString() << " at "
                    << side;
            }
        }
    }
}

// A tray that names its foreground colour gets the glyph in that colour.
TEST_F(StatusMenuTest, TrayIconTakesTheTraysForegroundWhereGiven)
{
    const QColor foreground(0x20, 0x20, 0x24);
    const QImage glyph = AppArtwork::trayIcon(foreground).pixmap(22).toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const QColor c = glyph.pixelColor(x, y);
            // Edge pixels are partly transparent, and their colour can be off by rounding, so only
            // solid pixels are compared.
            if (c.alpha() == 255) {
                ++opaque;
                EXPECT_EQ(c.rgb(), foreground.rgb());
            }
        }
    }
    // Without this an empty glyph would pass, as no pixel would be compared. At 22 by 22 there are
    // 484 pixels, so a little over a tenth must be solid.
    EXPECT_GT(opaque, 50);
}
