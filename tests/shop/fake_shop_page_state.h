/*
 * Holds the page state for tests that drive shop code through the ShopPageState interface. A test
 * may assign the public fields directly to prepare a situation, which adds no log entry and does
 * not call onChange. The setters store the value, log it and then notify, so preparation by
 * assignment stays out of the expected log.
 */
#pragma once

#include "shop/shop_page_state.h"

#include <QStringList>

#include <functional>

namespace halvane::test {

// The shop view's state held in plain fields; every write is logged as
// "name=value" so tests can check the order of steps.
class FakeShopPageState final : public ShopPageState {
public:
    ShopMainTab tab = ShopMainTab::all;
    std::optional<GenreShelf> genreDetail;
    std::optional<FavoriteArtistShelf> artistDetail;
    bool searchExpanded = false;
    bool filterPopover = false;
    bool spotifySheet = false;
    bool nowPlaying = false;
    QList<int> centred;
    QStringList log;
    // Runs after every write (e.g. a widget's refresh).
    std::function<void()> onChange;

    ShopMainTab activeTab() const override { return tab; }
    void setActiveTab(ShopMainTab value) override { write(tab, value, "tab=" + rawValue(value)); }
    std::optional<GenreShelf> viewingGenreDetail() const override { return genreDetail; }
    void setViewingGenreDetail(const std::optional<GenreShelf>& value) override
    {
        // An empty optional is logged as "none" and a genre by its raw value, such as
        // "genreDetail=民谣 Folk".
        write(genreDetail, value, "genreDetail=" + (value ? rawValue(*value) : QStringLiteral("none")));
    }
    std::optional<FavoriteArtistShelf> viewingArtistDetail() const override { return artistDetail; }
    void setViewingArtistDetail(const std::optional<FavoriteArtistShelf>& value) override
    {
        write(artistDetail, value, "artistDetail=" + (value ? value->name : QStringLiteral("none")));
    }
    bool isSearchExpanded() const override { return searchExpanded; }
    void setSearchExpanded(bool value) override { write(searchExpanded, value, flag("searchExpanded", value)); }
    bool showFilterPopover() const override { return filterPopover; }
    // Logged under the shorter name "popover", which expected logs have to match.
    void setShowFilterPopover(bool value) override { write(filterPopover, value, flag("popover", value)); }
    void setShowSpotifySheet(bool value) override { write(spotifySheet, value, flag("spotifySheet", value)); }
    bool isShowingNowPlaying() const override { return nowPlaying; }
    void setShowingNowPlaying(bool value) override { write(nowPlaying, value, flag("nowPlaying", value)); }
    void applyCenterIndex(int index) override
    {
        // Appended rather than replaced, so centring twice on the same index can still be counted.
        centred.append(index);
        log.append(QStringLiteral("centre=") + QString::number(index));
        if (onChange)
            onChange();
    }

private:
    static QString flag(const char* name, bool value)
    {
        return QString::fromLatin1(name) + (value ? QStringLiteral("=true") : QStringLiteral("=false"));
    }
    template <typename T>
    void write(T& field, const T& value, const QString& entry)
    {
        // Stored and logged before onChange runs, so the callback reads the new state. Equal
        // values are not filtered out: false over false still logs and notifies. A callback that
        // calls a setter unconditionally would therefore recurse without end.
        field = value;
        log.append(entry);
        if (onChange)
            onChange();
    }
};

} // namespace halvane::test
