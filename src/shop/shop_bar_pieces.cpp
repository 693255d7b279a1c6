/*
 * Wires the bar-side pieces to the shop view: one adapter over the view's state is shared by the
 * top bar's popover and the genre grid. The bar and the import card are built at once, the grid by
 * a factory that the view calls later. The view is the parent of them all.
 */
#include "shop/shop_bar_pieces.h"

#include "media/cover_image_loader.h"
#include "shop/genre_grid.h"
#include "shop/local_import_overlay.h"
#include "shop/record_shop_view.h"
#include "shop/shop_view_page_state.h"
#include "shop/source_popover_actions.h"
#include "shop/top_bar.h"

namespace halvane::ShopBarPieces {

void install(RecordShopView& view, const Services& services)
{
    auto* state = new ShopViewPageState(view.state(), &view);
    const SourcePopoverServices popover{services.store,     services.settings,         *state,
                                        services.localMusic, services.spotifyConnected, services.post,
                                        services.requestAppleMusicAccess, services.appleMusicAvailable};

    auto* bar = new TopBar(popover, services.appIcon, &view);
    // The action is looked up at each request, so it may be set or replaced after install().
    QObject::connect(bar, &TopBar::collapseRequested, &view, [&view] {
        if (view.actions().onCollapseToWidget)
            view.actions().onCollapseToWidget();
    });
    QObject::connect(&view.state(), &ShopViewState::changed, bar, &TopBar::refresh);
    view.setSlotView(RecordShopView::Slot::topBar, bar);

    // The grid shows only under its own tab: built the first time it is.
    view.setSlotFactory(RecordShopView::Slot::genreGrid, [&store = services.store, &covers = services.covers, state, &view] {
        // The captures bind to the store and the loader themselves, so this can run after
        // `services` is gone.
        auto* grid = new GenreGrid(
            store, *state, [&covers](const QString& url, const QString& id) { return covers.image(url, id); }, &view);
        QObject::connect(&covers, &CoverImageLoader::revisionChanged, grid, &GenreGrid::refreshCovers);
        return grid;
    });

    view.setSlotView(RecordShopView::Slot::importOverlay,
                     new LocalImportOverlay(services.store, services.settings, &view));
}

} // namespace halvane::ShopBarPieces
