/*
 * Pure functions that turn plain inputs into what the bar shows, keeping no state of their own.
 * The visibility rules take the header state as an input, so that has to be worked out first. The
 * theme helpers all read the stored text through one parser, so an unknown text gets the same
 * treatment in the name, symbol, tooltip and cycle.
 */
#include "shop/top_bar_model.h"

namespace halvane::TopBarModel {

HeaderState headerState(const HeaderInputs& inputs)
{
    if (inputs.showingNowPlaying)
        return HeaderState::nowPlaying;
    // A detail left open on another tab does not count: with the `all` tab active and a genre
    // still set, the brand shows.
    if (inputs.activeTab == ShopMainTab::genres && (inputs.genreDetail || inputs.artistDetail))
        return HeaderState::shelfDetail;
    return HeaderState::brand;
}

QString captionText(const std::optional<GenreShelf>& genreDetail, const std::optional<QString>& artistDetail)
{
    QString place = QStringLiteral("全部唱片");
    if (artistDetail)
        place = *artistDetail;
    else if (genreDetail)
        place = genreShortName(*genreDetail);
    return place + QStringLiteral(" · 正在播放");
}

QString shelfTitle(const std::optional<GenreShelf>& genreDetail, const std::optional<QString>& artistDetail)
{
    if (artistDetail)
        return *artistDetail;
    if (genreDetail)
        return genreShortName(*genreDetail);
    return {};
}

Visibility visibility(const VisibilityInputs& inputs)
{
    const bool nowPlaying = inputs.header == HeaderState::nowPlaying;
    // A query that is not empty holds the field open even when it is not expanded, so typed text
    // is not hidden behind the button.
    const bool fieldOpen = inputs.searchExpanded || !inputs.queryEmpty;
    Visibility shown;
    shown.tabs = !nowPlaying;
    shown.searchButton = !nowPlaying && !fieldOpen;
    shown.searchField = !nowPlaying && fieldOpen;
    shown.themeButton = inputs.themeShortcut;
    const bool brand = inputs.header == HeaderState::brand;
    // A new sync after a failure sets both flags: the brand then shows text and spinner, while the
    // now-playing page drops its failure text.
    shown.syncText = (inputs.syncing || inputs.syncFailed) && brand;
    shown.syncSpinner = inputs.syncing && brand;
    // The page hides the brand: why a play failed is told beside its caption.
    shown.failureText = inputs.syncFailed && !inputs.syncing && nowPlaying;
    return shown;
}

ShopTheme themeFromRaw(const QString& raw)
{
    return enumFromRaw<ShopTheme>(raw).value_or(ShopTheme::classic);
}

ShopTheme nextTheme(const QString& raw)
{
    // Unknown text reads as classic here, so the first press from it gives nordicSnow.
    switch (themeFromRaw(raw)) {
    case ShopTheme::classic:
        return ShopTheme::nordicSnow;
    case ShopTheme::nordicSnow:
        return ShopTheme::cozyFireplace;
    case ShopTheme::cozyFireplace:
        return ShopTheme::classic;
    }
    return ShopTheme::classic;
}

QString themeName(const QString& raw)
{
    switch (themeFromRaw(raw)) {
    case ShopTheme::classic:
        return QStringLiteral("默认浅色");
    case ShopTheme::nordicSnow:
        return QStringLiteral("静谧冬雪");
    case ShopTheme::cozyFireplace:
        return QStringLiteral("暖冬壁炉");
    }
    return {};
}

QString themeSymbol(const QString& raw)
{
    return themeFromRaw(raw) == ShopTheme::cozyFireplace ? QStringLiteral("flame.fill") : QStringLiteral("snowflake");
}

QString themeTooltip(const QString& raw)
{
    return QStringLiteral("切换界面皮肤（当前：") + themeName(raw) + QStringLiteral("）");
}

bool isSeasonal(const QString& raw)
{
    return themeFromRaw(raw) != ShopTheme::classic;
}

} // namespace halvane::TopBarModel
