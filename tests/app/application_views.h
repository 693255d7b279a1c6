#pragma once

#include "app/application_shop_view_services.h"
#include "app/application_widget_services.h"
#include "app/composition_root_objects.h"

namespace halvane::test {

// The services the shop's views and the widget read, over the application's
// objects and a now-playing controller, as the composition root builds them.
struct ApplicationViews {
    ApplicationViews(CompositionRoot::Objects& objects, MusicController& music)
        : shop({objects.store, music, objects.demo, objects.sources, objects.covers, objects.telemetry, objects.artwork})
        , widget({.music = music,
                  .store = objects.store,
                  .sources = objects.sources,
                  .artwork = objects.artwork,
                  .sounds = objects.flipSounds})
    {
    }

    ApplicationShopViewServices shop;
    ApplicationWidgetServices widget;
};

} // namespace halvane::test
