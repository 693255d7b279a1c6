/*
 * Passes each ShopPageState call straight on to the ShopViewState it was given. It keeps no copy
 * of any value, so what the top bar and the grid read is what the view itself holds, and their
 * changes go through the same setters, signals and change pass as the view's own.
 */
#include "shop/shop_view_page_state.h"

#include "shop/shop_view_state.h"

namespace halvane {

// The state is held by reference and must outlive this object; `parent` owns the adapter, not the
// state.
ShopViewPageState::ShopViewPageState(ShopViewState& state, QObject* parent) : QObject(parent), m_state(state) {}

ShopMainTab ShopViewPageState::activeTab() const { return m_state.activeTab(); }
void ShopViewPageState::setActiveTab(ShopMainTab tab) { m_state.setActiveTab(tab); }
std::optional<GenreShelf> ShopViewPageState::viewingGenreDetail() const { return m_state.viewingGenreDetail(); }
void ShopViewPageState::setViewingGenreDetail(const std::optional<GenreShelf>& genre)
{
    m_state.setViewingGenreDetail(genre);
}
std::optional<FavoriteArtistShelf> ShopViewPageState::viewingArtistDetail() const
{
    return m_state.viewingArtistDetail();
}
void ShopViewPageState::setViewingArtistDetail(const std::optional<FavoriteArtistShelf>& artist)
{
    m_state.setViewingArtistDetail(artist);
}
bool ShopViewPageState::isSearchExpanded() const { return m_state.isSearchExpanded(); }
void ShopViewPageState::setSearchExpanded(bool expanded) { m_state.setSearchExpanded(expanded); }
bool ShopViewPageState::showFilterPopover() const { return m_state.showFilterPopover(); }
void ShopViewPageState::setShowFilterPopover(bool show) { m_state.setShowFilterPopover(show); }
void ShopViewPageState::setShowSpotifySheet(bool show) { m_state.setShowSpotifySheet(show); }
bool ShopViewPageState::isShowingNowPlaying() const { return m_state.isShowingNowPlaying(); }
void ShopViewPageState::setShowingNowPlaying(bool showing) { m_state.setShowingNowPlaying(showing); }
// Acts even when the index is unchanged, since ShopViewState restarts the entrance on each call.
void ShopViewPageState::applyCenterIndex(int index) { m_state.applyCenterIndex(index); }

} // namespace halvane
