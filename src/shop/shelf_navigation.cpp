/*
 * Moves between tabs and shelves by writing two places in turn: the page state, which says what is
 * open, and the store, whose filters decide which records show. Opening either kind of shelf
 * closes the other first, so these calls leave at most one open, and centres the stage last, once
 * the filters are set.
 */
#include "shop/shelf_navigation.h"

#include "library/record_library_store.h"
#include "shop/shop_page_state.h"

namespace halvane {

// The store re-applies its filters on every assignment of the genre or
// the artist filter, so each assignment below is also a re-filter.

ShelfNavigation::ShelfNavigation(RecordLibraryStore& store, ShopPageState& state) : m_store(store), m_state(state)
{
}

void ShelfNavigation::tabButtonAction(ShopMainTab tab)
{
    selectTab(tab);
    if (tab == ShopMainTab::all)
        m_state.applyCenterIndex(openingCenterIndex(m_store.allDisplayItems().size()));
}

void ShelfNavigation::selectTab(ShopMainTab tab)
{
    m_state.setActiveTab(tab);
    m_state.setViewingGenreDetail(std::nullopt);
    m_state.setViewingArtistDetail(std::nullopt);
    m_store.setSelectedArtistFilter(std::nullopt);
    if (tab == ShopMainTab::all)
        m_store.setSelectedGenre(GenreShelf::all);
}

void ShelfNavigation::leaveShelfDetail()
{
    m_state.setViewingGenreDetail(std::nullopt);
    m_state.setViewingArtistDetail(std::nullopt);
    m_store.setSelectedGenre(GenreShelf::all);
    m_store.setSelectedArtistFilter(std::nullopt);
}

void ShelfNavigation::openArtistShelf(const FavoriteArtistShelf& shelf)
{
    m_state.setViewingGenreDetail(std::nullopt);
    m_state.setViewingArtistDetail(shelf);
    m_store.setSelectedGenre(GenreShelf::all);
    m_store.setSelectedArtistFilter(shelf.name);
    // The count comes from the shelf passed in, not from the store: two albums open on index 1,
    // four or more on index 3.
    m_state.applyCenterIndex(openingCenterIndex(shelf.albums.size()));
}

void ShelfNavigation::openGenreShelf(GenreShelf genre, int itemCount)
{
    m_state.setViewingArtistDetail(std::nullopt);
    m_state.setViewingGenreDetail(genre);
    m_store.setSelectedArtistFilter(std::nullopt);
    m_store.setSelectedGenre(genre);
    // An `itemCount` of 1 or less gives index 0.
    m_state.applyCenterIndex(openingCenterIndex(itemCount));
}

} // namespace halvane
