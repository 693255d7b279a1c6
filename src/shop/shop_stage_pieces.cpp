/*
 * Builds the stage's pieces around one shared context and connects them to the signals that redraw
 * them. Both install() overloads end in installPieces(); the Services one first makes the
 * store-backed transport. The caption and the bar are made at once, the now-playing page on
 * demand, from the same Keeper.
 */
#include "shop/shop_stage_pieces.h"

#include "library/widget_settings.h"
#include "shop/now_playing_page_view.h"
#include "shop/record_shop_view.h"
#include "shop/shop_stage_context.h"
#include "shop/stage_caption_view.h"
#include "shop/store_transport_services.h"
#include "shop/transport_actions.h"
#include "shop/transport_bar_view.h"

namespace halvane::ShopStagePieces {

namespace {

// Lives as long as the view: the actions and the context the pieces share.
class Keeper final : public QObject {
public:
    Keeper(RecordShopView& view, const Parts& parts)
        : QObject(&view)
        , actions(parts.view, parts.transport, parts.selection)
        , context{view.state(), parts.view, parts.transport, parts.settings, parts.scheduler, parts.clock, actions}
    {
    }

    // The context holds a reference to this member, so the two must stay together in one object.
    TransportActions actions;
    ShopStageContext context;
};

// A template because each piece has its own refresh() and the connection needs the concrete type.
// The clock signal is included, so a piece is also redrawn when just the position moves. The piece
// is the receiver, so its connections end with it.
template <typename Piece>
void refreshWith(Piece* piece, const ShopStageContext& context)
{
    QObject::connect(&context.state, &ShopViewState::changed, piece, &Piece::refresh);
    QObject::connect(&context.state, &ShopViewState::clockChanged, piece, &Piece::refresh);
    QObject::connect(&context.transport, &ShopTransportServices::changed, piece, &Piece::refresh);
    QObject::connect(&context.settings, &WidgetSettings::eqStyleRawChanged, piece, &Piece::refresh);
}

Keeper& installPieces(RecordShopView& view, const Parts& parts)
{
    auto* keeper = new Keeper(view, parts);
    auto* caption = new StageCaptionView(keeper->context, &view);
    refreshWith(caption, keeper->context);
    view.setSlotView(RecordShopView::Slot::stageCaption, caption);
    auto* bar = new TransportBarView(keeper->context, &view);
    refreshWith(bar, keeper->context);
    view.setSlotView(RecordShopView::Slot::transportBar, bar);
    // The now-playing page is built the first time it opens.
    view.setSlotFactory(RecordShopView::Slot::nowPlayingPage, [keeper, &view] {
        // The keeper is captured as a pointer and belongs to the view, so it is still there when
        // the page is first opened.
        auto* page = new NowPlayingPageView(keeper->context, &view);
        refreshWith(page, keeper->context);
        return page;
    });
    return *keeper;
}

} // namespace

void install(RecordShopView& view, const Parts& parts)
{
    installPieces(view, parts);
}

void install(RecordShopView& view, const Services& services)
{
    // A child of the view, so it lives as long as the pieces that read it.
    auto* transport = new StoreTransportServices(
        {services.store, services.music, services.sources}, &view);
    installPieces(view, {services.view, *transport, services.selection, services.settings, services.scheduler,
                         services.clock});
}

} // namespace halvane::ShopStagePieces
