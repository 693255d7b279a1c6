#pragma once

#include "model/favorite_artist_shelf.h"
#include "model/genre_shelf.h"
#include "shop/shop_tabs.h"

namespace halvane {

class RecordLibraryStore;
class ShopPageState;

// Moving between the shop's tabs and its genre and favourite-artist
// shelves: the view state, the store's filters and the stage's centring,
// each step in the order the shop relies on.
class ShelfNavigation final {
public:
    ShelfNavigation(RecordLibraryStore& store, ShopPageState& state);

    // A tab button: the tab, then for `all` the stage re-centred with its
    // entrance replayed.
    void tabButtonAction(ShopMainTab tab);
    // Sets the tab, closes any shelf and clears the artist filter; `all`
    // also resets the genre. `genres` keeps the store's genre.
    void selectTab(ShopMainTab tab);
    // Back from a shelf to the genre grid.
    void leaveShelfDetail();
    // Opens a favourite artist's records (the genre goes back to `all`).
    void openArtistShelf(const FavoriteArtistShelf& shelf);
    // Opens a genre's records; `itemCount` is the number the card showed.
    void openGenreShelf(GenreShelf genre, int itemCount);

private:
    RecordLibraryStore& m_store;
    ShopPageState& m_state;
};

} // namespace halvane
