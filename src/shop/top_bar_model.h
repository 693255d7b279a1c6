#pragma once

#include "model/genre_shelf.h"
#include "shop/shop_tabs.h"
#include "model/shop_theme.h"

#include <QString>

#include <optional>

namespace halvane {

// What the record shop's top bar shows, worked out from the view state, the
// store and the settings; no widgets.
namespace TopBarModel {

// The left end of the bar: a back pill with the now-playing caption, a back
// pill with the open shelf's title, or the brand.
enum class HeaderState { nowPlaying, shelfDetail, brand };

struct HeaderInputs {
    bool showingNowPlaying = false;
    ShopMainTab activeTab = ShopMainTab::all;
    std::optional<GenreShelf> genreDetail;
    std::optional<QString> artistDetail;   // the open favourite artist's name
};

HeaderState headerState(const HeaderInputs& inputs);

// "<artist, else genre short name, else 全部唱片> · 正在播放".
QString captionText(const std::optional<GenreShelf>& genreDetail, const std::optional<QString>& artistDetail);
// The artist's name, else the genre's short name, else empty.
QString shelfTitle(const std::optional<GenreShelf>& genreDetail, const std::optional<QString>& artistDetail);

inline const QString kNowPlayingBackTitle = QStringLiteral("返回唱片架");
inline const QString kShelfBackTitle = QStringLiteral("返回风格");
inline const QString kSearchTooltip = QStringLiteral("搜索专辑或歌手");
inline const QString kSearchPlaceholder = QStringLiteral("搜专辑 / 歌手");
inline const QString kSettingsTooltip = QStringLiteral("歌单与系统设置");
inline const QString kCollapseTooltip = QStringLiteral("切换为桌面组件 (Esc)");

// Which parts of the bar are present.
struct Visibility {
    bool tabs = false;
    bool searchButton = false;
    bool searchField = false;
    bool themeButton = false;
    bool syncText = false;     // the sync text beside the brand
    bool syncSpinner = false;  // the spinner before it, while a sync runs
    bool failureText = false;  // a failure's text beside the now-playing caption
};

struct VisibilityInputs {
    HeaderState header = HeaderState::brand;
    bool searchExpanded = false;
    bool queryEmpty = true;
    bool themeShortcut = false;
    bool syncing = false;
    bool syncFailed = false;   // the last sync failed: its text stays
};

Visibility visibility(const VisibilityInputs& inputs);

// The stored skin text read as a theme: any text that names none is classic.
ShopTheme themeFromRaw(const QString& raw);
// The theme the theme button switches to: classic, snow, fireplace, round.
ShopTheme nextTheme(const QString& raw);
// "默认浅色", "静谧冬雪" or "暖冬壁炉".
QString themeName(const QString& raw);
// The drawn symbol of the theme button: "flame.fill" for the fireplace, else "snowflake".
QString themeSymbol(const QString& raw);
// "切换界面皮肤（当前：<name>）".
QString themeTooltip(const QString& raw);
// True for the two winter skins (their texts turn light).
bool isSeasonal(const QString& raw);

} // namespace TopBarModel

} // namespace halvane
