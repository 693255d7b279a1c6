// Kept apart from the controller so that programs building their own
// controllers (tests, benchmarks) do not pull in the real providers.
#include "playback/music_controller_application.h"

#include "library/record_library_store.h"
#include "playback/music_controller.h"
#include "playback/store_library_shelf.h"
#include "platform/scheduler.h"
#include "sources/apple_music/apple_music_source.h"
#include "sources/local/local_music_source.h"
#include "sources/spotify/spotify_source.h"

namespace halvane {

std::unique_ptr<MusicController> makeApplicationMusicController(WidgetSettings& settings, FlipSounds& flipSounds)
{
    static StoreLibraryShelf shelf(RecordLibraryStore::shared());
    MusicControllerServices services;
    services.shelf = &shelf;
    services.appleMusic = &AppleMusicSource::shared();
    services.localMusic = &LocalMusicSource::shared();
    services.spotify = &SpotifySource::shared();
    services.flipSounds = &flipSounds;
    return std::make_unique<MusicController>(settings, Scheduler::system(), services);
}

} // namespace halvane
