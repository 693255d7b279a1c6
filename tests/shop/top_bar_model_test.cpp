/*
 * Checks the rules that decide what the top bar shows: its header state, its texts, which parts
 * are visible, and the theme cycle. The header state comes from the tab and any open detail, and
 * is itself an input to visibility(), which combines it with search, theme shortcut and sync.
 * These rules are tested as tables of values. The last test instead sends theme changes through
 * WidgetSettings and reads back the events that the telemetry recorder caught.
 */
#include "shop/top_bar_model.h"

#include "library/widget_settings.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"
#include "platform/preferences.h"

#include <gtest/gtest.h>

namespace halvane::test {
namespace {

using namespace TopBarModel;

TEST(TopBarModelTest, HeaderStateFirstMatchWins)
{
    struct Case {
        bool nowPlaying;
        ShopMainTab tab;
        std::optional<GenreShelf> genre;
        std::optional<QString> artist;
        HeaderState expected;
    };
    // Now playing wins even with a genre open. After that an open genre or artist counts, but only
    // on the genres tab; whatever is left is the brand header.
    const Case cases[] = {
        {true, ShopMainTab::genres, GenreShelf::rock, std::nullopt, HeaderState::nowPlaying},
        {false, ShopMainTab::genres, GenreShelf::rock, std::nullopt, HeaderState::shelfDetail},
        {false, ShopMainTab::genres, std::nullopt, QStringLiteral("Ann"), HeaderState::shelfDetail},
        {false, ShopMainTab::genres, std::nullopt, std::nullopt, HeaderState::brand},
        // A detail left over on the all tab does not count.
        {false, ShopMainTab::all, GenreShelf::rock, std::nullopt, HeaderState::brand},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headerState({c.nowPlaying, c.tab, c.genre, c.artist}), c.expected);
}

TEST(TopBarModelTest, CaptionAndShelfTitlePreferTheArtist)
{
    EXPECT_EQ(captionText(GenreShelf::rock, std::nullopt), QStringLiteral("摇滚 · 正在播放"));
    // The artist replaces the genre and is passed on unescaped, so a label that accepts rich text
    // would render these tags.
    EXPECT_EQ(captionText(GenreShelf::rock, QStringLiteral("<b>R&B</b>")), QStringLiteral("<b>R&B</b> · 正在播放"));
    EXPECT_EQ(captionText(std::nullopt, std::nullopt), QStringLiteral("全部唱片 · 正在播放"));
    EXPECT_EQ(shelfTitle(GenreShelf::hiphopRnb, std::nullopt), QStringLiteral("嘻哈"));
    EXPECT_EQ(shelfTitle(GenreShelf::hiphopRnb, QStringLiteral("Ann")), QStringLiteral("Ann"));
    // With neither set, the title is empty, whereas the caption above falls back to the text for
    // the whole collection.
    EXPECT_EQ(shelfTitle(std::nullopt, std::nullopt), QString());
}

TEST(TopBarModelTest, VisibilityFollowsPageSearchShortcutAndSync)
{
    struct Case {
        VisibilityInputs in;       // header, searchExpanded, queryEmpty, themeShortcut, syncing, syncFailed
        // Rows with six values leave failureText at its default.
        Visibility expected;       // tabs, searchButton, searchField, themeButton, syncText, syncSpinner, failureText
    };
    // Field and button exclude each other: the field shows when search is expanded or a query is
    // present. Sync text needs the brand header plus a running or failed sync, and the spinner
    // needs a running one. The two now-playing rows show that failureText waits: it stays hidden
    // while a sync is running, even with the failed flag set, and appears once that sync is over.
    const Case cases[] = {
        {{HeaderState::brand, false, true, false, false, false}, {true, true, false, false, false, false}},
        {{HeaderState::brand, true, true, true, true, false}, {true, false, true, true, true, true}},
        // A failed sync keeps its text in view, without the spinner.
        {{HeaderState::brand, false, true, false, false, true}, {true, true, false, false, true, false}},
        // A query set before the first show opens the field without the button.
        {{HeaderState::shelfDetail, false, false, false, true, false}, {true, false, true, false, false, false}},
        // Now playing: no tabs and no search; the sync text stays with the brand.
        {{HeaderState::nowPlaying, true, false, true, true, true}, {false, false, false, true, false, false}},
        // ... but why the last sync or play failed is told on the page.
        {{HeaderState::nowPlaying, false, true, false, false, true}, {false, false, false, false, false, false, true}},
        {{HeaderState::shelfDetail, false, true, false, false, true}, {true, true, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const Visibility v = visibility(c.in);
        EXPECT_EQ(v.tabs, c.expected.tabs);
        EXPECT_EQ(v.searchButton, c.expected.searchButton);
        EXPECT_EQ(v.searchField, c.expected.searchField);
        EXPECT_EQ(v.themeButton, c.expected.themeButton);
        EXPECT_EQ(v.syncText, c.expected.syncText);
        EXPECT_EQ(v.syncSpinner, c.expected.syncSpinner);
        EXPECT_EQ(v.failureText, c.expected.failureText);
    }
}

TEST(TopBarModelTest, ThemeNamesSymbolsAndCycle)
{
    struct Case {
        // The stored text, which need not be a known theme: "summerBeach" and the empty string get
        // the name, symbol and next theme of classic.
        const char* raw;
        const char* name;
        const char* symbol;
        ShopTheme next;
        bool seasonal;
    };
    const Case cases[] = {
        {"classic", "默认浅色", "snowflake", ShopTheme::nordicSnow, false},
        {"nordicSnow", "静谧冬雪", "snowflake", ShopTheme::cozyFireplace, true},
        {"cozyFireplace", "暖冬壁炉", "flame.fill", ShopTheme::classic, true},
        {"summerBeach", "默认浅色", "snowflake", ShopTheme::nordicSnow, false},
        {"", "默认浅色", "snowflake", ShopTheme::nordicSnow, false},
    };
    for (const Case& c : cases) {
        // Names hold Chinese text, so the literals are read as UTF-8; Latin-1 would turn each byte
        // into a character of its own.
        const QString raw = QString::fromUtf8(c.raw);
        EXPECT_EQ(themeName(raw), QString::fromUtf8(c.name)) << c.raw;
        EXPECT_EQ(themeSymbol(raw), QString::fromUtf8(c.symbol)) << c.raw;
        EXPECT_EQ(nextTheme(raw), c.next) << c.raw;
        EXPECT_EQ(isSeasonal(raw), c.seasonal) << c.raw;
    }
    // Names the theme now in use, not the one a click would switch to.
    EXPECT_EQ(themeTooltip(QStringLiteral("cozyFireplace")), QStringLiteral("切换界面皮肤（当前：暖冬壁炉）"));
}

TEST(TopBarModelTest, ThreePressesFromClassicReportSeasonalTrueTrueFalse)
{
    // The order of these four counts: the home is in place before the preferences are opened, and
    // the settings, built on preferences and telemetry, are destroyed first.
    TempHome home;
    const auto preferences = Preferences::open();
    RecordingTelemetry telemetry(*preferences);
    WidgetSettings settings(*preferences, telemetry);
    // Each press starts from the value the last one stored, so the loop goes through nordicSnow
    // and cozyFireplace and ends on classic.
    for (int press = 0; press < 3; ++press)
        settings.setShopTheme(nextTheme(settings.shopThemeRaw()));

    ASSERT_EQ(telemetry.sent.size(), 3);
    const char* themes[] = {"nordicSnow", "cozyFireplace", "classic"};
    // The flag is sent as text and describes the theme just chosen, so the return to classic
    // reports "false".
    const char* seasonal[] = {"true", "true", "false"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(telemetry.sent[i].type, QStringLiteral("shopThemeChanged"));
        EXPECT_EQ(telemetry.sent[i].value(QStringLiteral("theme")), QString::fromLatin1(themes[i]));
        EXPECT_EQ(telemetry.sent[i].value(QStringLiteral("isSeasonal")), QString::fromLatin1(seasonal[i]));
    }
    EXPECT_EQ(settings.shopThemeRaw(), QStringLiteral("classic"));
}

} // namespace
} // namespace halvane::test
