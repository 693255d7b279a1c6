#pragma once

#include "app/app_coordinator_parts.h"

#include <memory>

namespace halvane {

class AppNotifications;
class LibraryCacheHeadStart;
class MusicController;
class NotchIslandState;
class Telemetry;
class WidgetSettings;

// The application's composition root: the one place that builds production
// objects. It makes every long-lived object of the run once, in dependency
// order (platform layers, media services, sources and their adapters, the
// record store, the now-playing services, the widget's sound and island
// state, the updater), hands each its collaborators through its constructor,
// and installs those that the types' shared() accessors hand out.
//
// main() makes one after the QApplication and before the coordinator, so it
// outlives every controller and window; after the main loop it waits for the
// worker threads and destroys the objects in reverse order of construction.
// The store's cache writes and the lyrics saves are awaited at aboutToQuit.
class CompositionRoot final {
public:
    struct Objects;

    // `cacheHeadStart`: the store's start-up read, begun by main().
    explicit CompositionRoot(std::shared_ptr<LibraryCacheHeadStart> cacheHeadStart = {});
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    // What the coordinator builds and drives, on these objects.
    AppCoordinatorParts coordinatorParts();

    Telemetry& telemetry();
    NotchIslandState& notchIsland();
    AppNotifications& notifications();

    Objects& objects() { return *m_objects; }

private:
    std::unique_ptr<Objects> m_objects;
};

} // namespace halvane
