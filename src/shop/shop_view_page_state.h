#pragma once

#include "shop/shop_page_state.h"

#include <QObject>

namespace halvane {

class ShopViewState;

// The shop view's state as the top bar, the source popover and the genre
// grid see it. Lives as long as the view that owns the state.
class ShopViewPageState final : public QObject, public ShopPageState {
    Q_OBJECT
public:
    explicit ShopViewPageState(ShopViewState& state, QObject* parent = nullptr);

    ShopMainTab activeTab() const override;
    void setActiveTab(ShopMainTab tab) override;
    std::optional<GenreShelf> viewingGenreDetail() const override;
    void setViewingGenreDetail(const std::optional<GenreShelf>& genre) override;
    std::optional<FavoriteArtistShelf> viewingArtistDetail() const override;
    void setViewingArtistDetail(const std::optional<FavoriteArtistShelf>& artist) override;
    bool isSearchExpanded() const override;
    void setSearchExpanded(bool expanded) override;
    bool showFilterPopover() const override;
    void setShowFilterPopover(bool show) override;
    void setShowSpotifySheet(bool show) override;
    bool isShowingNowPlaying() const override;
    void setShowingNowPlaying(bool showing) override;
    void applyCenterIndex(int index) override;

private:
    ShopViewState& m_state;
};

} // namespace halvane
