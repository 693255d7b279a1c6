#pragma once

namespace halvane {

class Clock;
class LibrarySources;
class MusicController;
class RecordLibraryStore;
class RecordShopSelectionState;
class RecordShopView;
class Scheduler;
class ShopTransportServices;
class ShopViewServices;
class WidgetSettings;

// Puts the stage caption, the transport bar (with the album tracks
// popover) and the now-playing page into the shop view's slots, and keeps
// them redrawn with the view's state and the transport services.
namespace ShopStagePieces {

struct Services {
    RecordLibraryStore& store;
    MusicController& music;
    const LibrarySources& sources;
    ShopViewServices& view;             // the services the shop view was made with
    RecordShopSelectionState& selection;
    WidgetSettings& settings;
    Scheduler& scheduler;
    Clock& clock;
};

void install(RecordShopView& view, const Services& services);

// The same over given transport services, which must outlive the view.
struct Parts {
    ShopViewServices& view;
    ShopTransportServices& transport;
    RecordShopSelectionState& selection;
    WidgetSettings& settings;
    Scheduler& scheduler;
    Clock& clock;
};

void install(RecordShopView& view, const Parts& parts);

} // namespace ShopStagePieces

} // namespace halvane
