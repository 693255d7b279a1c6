/*
 * Checks the widget's menu at three stages: the plain list of entries built for a menu kind, style
 * and layer, the QMenu filled from that list, and the effect of running an entry on settings,
 * notifications and callbacks. The list tests flatten entries to text and compare whole menus,
 * while the QMenu test measures where the drawn rows begin. The command tests find an entry by its
 * visible text in a menu built from the current settings, so each choice depends on what the
 * earlier ones stored.
 */
#include "platform/app_notifications.h"
#include "support/ui/faint_text.h"
#include "support/ui/menu_row_ink.h"
#include "widget/widget_menu_builder.h"
#include "widget/widget_menu_commands.h"
#include "widget/widget_menu_model.h"
#include "widget_test_fixture.h"

#include <QMenu>
#include <QSignalSpy>
#include <QStyle>

using namespace halvane;

namespace {

// These names are both the text of a menu row and the value stored in the settings, so a reworded
// row has to be changed here as well. kVinyl is a style without a row of its own.
const QString kAlbum = QStringLiteral("专辑卡");
const QString kCompact = QStringLiteral("歌词条");
const QString kNotch = QStringLiteral("灵动岛");
const QString kVinyl = QStringLiteral("怀旧黑胶");
const QString kFloating = QStringLiteral("窗口置顶");
const QString kDesktop = QStringLiteral("窗口置底");

// The menu as one line per entry: separators as "--", submenus as
// "name[row, *marked row]".
QStringList outline(const QList<WidgetMenuEntry>& entries)
{
    QStringList lines;
    for (const WidgetMenuEntry& entry : entries) {
        if (entry.type == WidgetMenuEntry::Type::separator) {
            lines.append(QStringLiteral("--"));
            continue;
        }
        // A button's checked flag leaves no trace in the outline; marks are shown for submenu rows
        // alone.
        if (entry.type == WidgetMenuEntry::Type::button) {
            lines.append(entry.text);
            continue;
        }
        // What is neither separator nor button is taken as a submenu. Its rows are written one
        // level deep, and one without rows comes out as "name[]".
        QStringList rows;
        for (const WidgetMenuEntry& row : entry.rows)
            rows.append((row.checked ? QStringLiteral("*") : QString()) + row.text);
        lines.append(entry.text + QLatin1Char('[') + rows.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
    return lines;
}

// The entries after the submenus, alike in all the cases but for the layer toggle. They include
// the entry that hides into the tray, so the list fits menus built with a tray.
QStringList tail(const QString& layerEntry)
{
    return {QStringLiteral("--"), QStringLiteral("翻转查看完整歌词 (双击卡片 / F)"), QStringLiteral("--"), layerEntry,
            QStringLiteral("收起到系统托盘"), QStringLiteral("系统设置"), QStringLiteral("--"),
            QStringLiteral("退出 Halvane")};
}

// The style and layer are raw setting strings, so a case can pass an unknown or empty one; the
// name is printed when the comparison fails.
struct MenuCase {
    const char* name;
    WidgetMenuKind kind;
    QString theme;
    QString layer;
    QStringList expected;
};

} // namespace

TEST(WidgetMenuModelTest, EntriesMarksAndOrderForEachMenu)
{
    const QString open = QStringLiteral("回到主界面");
    const QString layersFloating = QStringLiteral("窗口位置[*窗口置顶, 窗口置底]");
    const QString layersDesktop = QStringLiteral("窗口位置[窗口置顶, *窗口置底]");
    // Builds the style submenu's outline with the row at the given index marked: styles(1) gives
    // "组件样式[专辑卡, *歌词条, 灵动岛]". A negative index marks nothing, and 2 is the highest that fits the
    // three rows.
    const auto styles = [](int marked) -> QString {
        QStringList rows{QStringLiteral("专辑卡"), QStringLiteral("歌词条"), QStringLiteral("灵动岛")};
        if (marked >= 0)
            rows[marked].prepend(QLatin1Char('*'));
        return QStringLiteral("组件样式[") + rows.join(QStringLiteral(", ")) + QLatin1Char(']');
    };
    const QString toDesktop = QStringLiteral("窗口置底");
    const QString toFloating = QStringLiteral("切回窗口置顶");

    // The toggle passed to tail() names the layer to change to, so it is the opposite of the
    // marked one. It stays in the island's right-click menu, where the layer submenu is left out.
    const QList<MenuCase> cases = {
        {"default right-click", WidgetMenuKind::rightClick, kAlbum, kFloating,
         QStringList{open, "--", layersFloating, styles(0)} + tail(toDesktop)},
        {"desktop layer", WidgetMenuKind::rightClick, kCompact, kDesktop,
         QStringList{open, "--", layersDesktop, styles(1)} + tail(toFloating)},
        {"island hides the layer submenu", WidgetMenuKind::rightClick, kNotch, kFloating,
         QStringList{open, "--", styles(2)} + tail(toDesktop)},
        {"quick menu: styles first, layers even on the island", WidgetMenuKind::quick, kNotch, kDesktop,
         QStringList{open, "--", styles(2), layersDesktop} + tail(toFloating)},
        {"vinyl marks no style", WidgetMenuKind::rightClick, kVinyl, kFloating,
         QStringList{open, "--", layersFloating, styles(-1)} + tail(toDesktop)},
        {"unknown style counts as the album card", WidgetMenuKind::quick, QStringLiteral("???"), QString(),
         QStringList{open, "--", styles(0), layersFloating} + tail(toDesktop)},
        {"empty layer counts as floating", WidgetMenuKind::rightClick, QString(), QString(),
         QStringList{open, "--", layersFloating, styles(0)} + tail(toDesktop)},
    };
    for (const MenuCase& c : cases)
        EXPECT_EQ(outline(buildWidgetMenu(c.kind, c.theme, c.layer, true)), c.expected) << c.name;
}

TEST(WidgetMenuModelTest, WithoutATrayNothingOffersToHideIntoIt)
{
    for (const WidgetMenuKind kind : {WidgetMenuKind::rightClick, WidgetMenuKind::quick}) {
        const QStringList withTray = outline(buildWidgetMenu(kind, QString(), QString(), true));
        // The expected menu is derived from the one with a tray, so everything else must keep its
        // text and order.
        QStringList expected = withTray;
        expected.removeAll(QStringLiteral("收起到系统托盘"));
        // Proves the entry was there exactly once. If it were reworded, removeAll would remove
        // nothing and a builder that ignored the tray flag would still pass.
        ASSERT_EQ(expected.size(), withTray.size() - 1);
        EXPECT_EQ(outline(buildWidgetMenu(kind, QString(), QString(), false)), expected);
    }
}

// Both menus as the card shows them, on a light and a dark palette: the
// style and layer rows are text alone, the current one with a tick in front
// of it, no row with a check box, marked or empty.
TEST(WidgetMenuBuilderTest, ChoiceRowsShowOneTickAndNoCheckBoxes)
{
    for (const bool dark : {false, true}) {
        test::ScopedAppPalette palette(dark ? test::darkDesktopPalette() : QApplication::style()->standardPalette());
        for (const WidgetMenuKind kind : {WidgetMenuKind::rightClick, WidgetMenuKind::quick}) {
            QMenu menu;
            // No entry is triggered in this test, so the callback can be empty.
            fillWidgetMenu(menu, buildWidgetMenu(kind, kCompact, kDesktop, true), [](const WidgetMenuEntry&) {});
            int submenus = 0;
            for (QAction* entry : menu.actions()) {
                QMenu* submenu = entry->menu();
                if (!submenu)
                    continue;
                ++submenus;
                SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << int(kind) << " "
                                                << entry->text().toStdString());
                // One start position for each action of the submenu, in the same order, since it
                // is read with the action's index below.
                const QList<int> starts = test::menuRowInkStarts(*submenu);
                int current = -1;
                QList<int> others;
                for (int i = 0; i < submenu->actions().size(); ++i) {
                    QAction* row = submenu->actions().at(i);
                    EXPECT_FALSE(row->isCheckable()) << row->text().toStdString();
                    // The style and layer given to buildWidgetMenu above; each is a row in a
                    // different submenu, which makes one marked row per submenu.
                    const bool marked = row->text() == kCompact || row->text() == kDesktop;
                    EXPECT_EQ(!row->icon().isNull(), marked) << row->text().toStdString();
                    if (marked)
                        current = starts[i];
                    else
                        others.append(starts[i]);
                }
                // Stops the test before first() is called on an empty list.
                ASSERT_GE(others.size(), 1);
                for (const int other : others)
                    EXPECT_LE(qAbs(other - others.first()), 2) << "an unmarked row draws something before its text";
                // The tick must begin well to the left of the plain text: with the others at 30, a
                // current row starting at 21 passes and one at 22 fails.
                EXPECT_GT(others.first() - current, 8) << "no tick before the current row";
            }
            // Without this count a menu that lost its submenus would pass, as the checks above
            // would never run.
            EXPECT_EQ(submenus, 2);
        }
    }
}

class WidgetMenuCommandsTest : public test::WidgetFixture {
protected:
    // Looks up a button or a submenu row by its text; a submenu's own title does not match. The
    // first match in menu order is returned.
    WidgetMenuEntry find(const QList<WidgetMenuEntry>& entries, const QString& text)
    {
        for (const WidgetMenuEntry& entry : entries) {
            if (entry.text == text && entry.type == WidgetMenuEntry::Type::button)
                return entry;
            // Rows are searched at their submenu's place in the list, so a row is found before a
            // later button with the same text.
            for (const WidgetMenuEntry& row : entry.rows) {
                if (row.text == text)
                    return row;
            }
        }
        // ADD_FAILURE records the failure without returning, which an ASSERT could not do in a
        // function that returns a value. The caller then goes on with a default entry.
        ADD_FAILURE() << "no entry " << text.toStdString();
        return {};
    }

    // Builds the menu anew from the current settings on each call, so marks and the toggle's text
    // reflect the previous choice.
    void choose(const QString& text, WidgetMenuKind kind = WidgetMenuKind::rightClick)
    {
        commands.run(find(buildWidgetMenu(kind, settings.themeRaw(), settings.layerRaw(), true), text));
    }

    int flips = 0;
    int quits = 0;
    // The first callback counts flips, the second quits. Both capture the fixture, whose counters
    // are declared before this member and so are ready when it is built.
    WidgetMenuCommands commands{settings, [this] { ++flips; }, [this] { ++quits; }};
};

TEST_F(WidgetMenuCommandsTest, RowsStoreTheirTextAndAnnounceOnce)
{
    QSignalSpy announced(&settings, &WidgetSettings::changed);

    choose(kCompact);
    EXPECT_EQ(settings.themeRaw(), kCompact);
    EXPECT_EQ(announced.count(), 1);

    choose(kCompact);   // the marked row: same text, still one announcement
    EXPECT_EQ(settings.themeRaw(), kCompact);
    EXPECT_EQ(announced.count(), 2);

    choose(kDesktop);
    EXPECT_EQ(settings.layerRaw(), kDesktop);
    EXPECT_EQ(announced.count(), 3);

    // The count goes from 3 to 4 over this direct write and the choice after it, so the two
    // together may announce just once.
    settings.setThemeRaw(kVinyl);
    choose(kNotch, WidgetMenuKind::quick);   // any row leaves the vinyl style
    EXPECT_EQ(settings.themeRaw(), kNotch);
    EXPECT_EQ(announced.count(), 4);
}

TEST_F(WidgetMenuCommandsTest, LayerToggleGoesBothWays)
{
    QSignalSpy announced(&settings, &WidgetSettings::changed);
    // An empty layer counts as floating, so the next menu offers the way to the desktop layer. The
    // spy is already listening, yet the total of 2 leaves room for the two choices alone.
    settings.setLayerRaw(QString());
    choose(kDesktop);   // the toggle entry reads "窗口置底" while floating
    EXPECT_EQ(settings.layerRaw(), kDesktop);
    // This text appears in the menu while the desktop layer is stored, so the lookup relies on the
    // choice before it.
    choose(QStringLiteral("切回窗口置顶"));
    EXPECT_EQ(settings.layerRaw(), kFloating);
    EXPECT_EQ(announced.count(), 2);
}

TEST_F(WidgetMenuCommandsTest, WindowEntriesPostTheirNotificationAndKeepSettings)
{
    QSignalSpy posted(&AppNotifications::shared(), &AppNotifications::posted);
    settings.setThemeRaw(kCompact);
    choose(QStringLiteral("回到主界面"));
    choose(QStringLiteral("收起到系统托盘"));
    choose(QStringLiteral("系统设置"));
    // An ASSERT, because at(0) to at(2) below need three recorded posts.
    ASSERT_EQ(posted.count(), 3);
    EXPECT_EQ(posted.at(0).at(0).toString(), QStringLiteral("Spindara.openRecordShopWindow"));
    EXPECT_EQ(posted.at(1).at(0).toString(), QStringLiteral("Spindara.hideWidgetWindow"));
    EXPECT_EQ(posted.at(2).at(0).toString(), QStringLiteral("Spindara.openSettingsWindow"));
    EXPECT_EQ(settings.themeRaw(), kCompact);

    // Flipping and quitting go through the callbacks given to the commands, so the number of posts
    // must stay at 3.
    choose(QStringLiteral("翻转查看完整歌词 (双击卡片 / F)"));
    choose(QStringLiteral("退出 Halvane"));
    EXPECT_EQ(flips, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(posted.count(), 3);
}
