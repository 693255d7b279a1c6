#pragma once

namespace halvane {

class Clock;
class RecordShopSelectionState;
class Scheduler;
class ShopTransportServices;
class ShopViewServices;
class ShopViewState;
class TransportActions;
class WidgetSettings;

// What the caption, the transport bar and the now-playing page read and
// call: the shop view's state and services, the transport services, the
// settings, the timers, the wall clock (the disc's angle) and the actions.
struct ShopStageContext {
    ShopViewState& state;
    ShopViewServices& view;
    ShopTransportServices& transport;
    WidgetSettings& settings;
    Scheduler& scheduler;
    Clock& clock;
    TransportActions& actions;
};

} // namespace halvane
