/*
 * Builds the now-playing controller from the composition root's objects and keeps it following the
 * store's active source. The caller owns the result.
 */
#include "app/composition_root_objects.h"

#include "library/widget_settings.h"
#include "playback/music_controller.h"
#include "platform/scheduler.h"

namespace halvane {

std::unique_ptr<MusicController> makeMusicController(CompositionRoot::Objects& objects, WidgetSettings& settings)
{
    // These are plain pointers, mostly to members of objects, so they carry no ownership and stay
    // valid only while the root's objects live.
    const MusicControllerServices services{.shelf = &objects.shelf,
                                           .artwork = &objects.nowPlayingArtwork,
                                           .lyrics = &objects.lyricsSource,
                                           .coverSearch = &objects.coverSearch,
                                           .systemMedia = &objects.systemMedia,
                                           .players = &objects.players,
                                           .flipSounds = &objects.flipSounds,
                                           .background = &Executor::background(),
                                           .sources = &objects.sources};
    auto controller = std::make_unique<MusicController>(settings, Scheduler::system(), services);
    // With the controller as receiver, Qt drops the connection when it is destroyed, so the store
    // can outlive it.
    QObject::connect(&objects.store, &RecordLibraryStore::backendChanged, controller.get(),
                     &MusicController::followActiveSource);
    return controller;
}

} // namespace halvane
