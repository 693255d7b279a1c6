#pragma once

#include "shop/record_shop_selection_state.h"
#include "support/ui/fake_shop_view_services.h"
#include "library/widget_settings.h"
#include "platform/preferences.h"
#include "shop/shop_view_state.h"
#include "support/manual_scheduler.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"

#include <QCoreApplication>

#include <memory>

namespace halvane::test {

// A shop view state over fake services, virtual time and a fake steady clock.
struct ShopFixture {
    TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    RecordingTelemetry telemetry{*preferences};
    WidgetSettings settings{*preferences, telemetry};
    RecordShopSelectionState selection;
    FakeShopViewServices services;
    ManualScheduler scheduler;
    FakeMonotonicClock monotonic;
    std::unique_ptr<ShopViewState> state;

    ShopViewState& makeState()
    {
        state = std::make_unique<ShopViewState>(
            ShopViewState::Dependencies{services, settings, selection, scheduler, scheduler, monotonic});
        return *state;
    }
    // Lets the queued change pass run, as the event loop would.
    void turn() { QCoreApplication::processEvents(); }
};

} // namespace halvane::test
