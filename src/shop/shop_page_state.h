#pragma once

#include "model/favorite_artist_shelf.h"
#include "model/genre_shelf.h"
#include "shop/shop_tabs.h"

#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace halvane {

// The record a shelf of `count` records opens on: its fourth, or its last
// when it holds fewer; 0 for an empty shelf.
inline int openingCenterIndex(qsizetype count)
{
    return count < 1 ? 0 : int(std::min<qsizetype>(count - 1, 3));
}

// The part of the record shop view's own state that the top bar, the source
// popover and the genre grid read and write. The shop view implements it
// over its view state; the pieces repaint when the view calls their
// refresh(). Every setter takes effect at once; the view's change handlers
// react to it as to any other change.
class ShopPageState {
public:
    virtual ~ShopPageState() = default;

    virtual ShopMainTab activeTab() const = 0;
    virtual void setActiveTab(ShopMainTab tab) = 0;

    // The genre or favourite-artist shelf opened from the genre grid.
    virtual std::optional<GenreShelf> viewingGenreDetail() const = 0;
    virtual void setViewingGenreDetail(const std::optional<GenreShelf>& genre) = 0;
    virtual std::optional<FavoriteArtistShelf> viewingArtistDetail() const = 0;
    virtual void setViewingArtistDetail(const std::optional<FavoriteArtistShelf>& artist) = 0;

    virtual bool isSearchExpanded() const = 0;
    virtual void setSearchExpanded(bool expanded) = 0;

    // The source and playlist popover of the top bar is open.
    virtual bool showFilterPopover() const = 0;
    virtual void setShowFilterPopover(bool show) = 0;
    // Asks the view to present the Spotify connection sheet.
    virtual void setShowSpotifySheet(bool show) = 0;

    virtual bool isShowingNowPlaying() const = 0;
    virtual void setShowingNowPlaying(bool showing) = 0;

    // Centres record `index` of the filtered shelf and replays the stage's
    // entrance.
    virtual void applyCenterIndex(int index) = 0;
};

} // namespace halvane
