// Kept apart from the controller so that programs building their own
// controllers (tests, benchmarks) do not pull in the real providers.
#include "playback/music_controller_application.h"

#include "sources/netease/netease_cli_client.h"
#include "library/record_library_store.h"
#include "playback/demo_preview_player.h"
#include "playback/media_control_now_playing.h"
#include "playback/music_controller.h"
#include "playback/store_library_shelf.h"
#include "platform/scheduler.h"
#include "platform/workspace.h"
#include "sources/application_sources.h"
#include "sources/apple_music/apple_music_source.h"
#include "sources/local/local_music_library_provider.h"
#include "library/local_music_source.h"
#include "playback/store_local_playback_host.h"
#include "sources/spotify/spotify_source.h"

namespace halvane {

// The objects held in static locals are built on the first call and last until the program exits,
// because the store, the provider and the controller receive plain pointers to them.
std::unique_ptr<MusicController> makeApplicationMusicController(WidgetSettings& settings, FlipSounds& flipSounds)
{
    RecordLibraryStore& store = RecordLibraryStore::shared();
    static MediaControlNowPlaying nowPlaying;
    // The store gets its services before the shelf and the playback host are built on it. The two
    // lambdas look up the preview player and the NetEase client only when the store calls them.
    store.setPlaybackServices({&Workspace::shared(), &nowPlaying, [] { DemoPreviewPlayer::shared().endPreview(); },
                               [] { return NetEaseCliClient::locate(); }});
    static StoreLibraryShelf shelf(store);
    static StoreLocalPlaybackHost localPlaybackHost(store);
    LocalMusicLibraryProvider::shared().setPlaybackHost(&localPlaybackHost);
    MusicControllerServices services;
    // The shelf, three providers and source registry are the pointers withProductionServices
    // asserts. Services not set here, such as artwork and lyrics, are ones it has defaults for.
    services.shelf = &shelf;
    services.appleMusic = &AppleMusicSource::shared();
    services.localMusic = &LocalMusicSource::shared();
    services.spotify = &SpotifySource::shared();
    services.flipSounds = &flipSounds;
    services.sources = &applicationLibrarySources();
    return std::make_unique<MusicController>(settings, Scheduler::system(), services);
}

} // namespace halvane
