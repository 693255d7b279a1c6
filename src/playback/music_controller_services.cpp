/*
 * Completes a set of controller services by filling each empty optional slot with the production
 * object. Slots the caller has filled are kept, so a program can replace single services. Defaults
 * are shared by all calls and created only when first needed.
 */
#include "playback/music_controller.h"

#include "media/artwork_store.h"
#include "media/cover_image_loader.h"
#include "media/lyrics_fetcher.h"
#include "playback/itunes_live_cover_search.h"
#include "playback/lyrics_fetcher_source.h"
#include "playback/library_shelf.h"
#include "playback/media_control_now_playing.h"
#include "playback/media_now_playing_artwork.h"
#include "playback/live_cover_search.h"
#include "playback/now_playing_artwork.h"
#include "playback/scripted_player_polls.h"
#include "playback/scripted_player_service.h"
#include "playback/synced_lyrics_source.h"
#include "library/system_now_playing.h"
#include "platform/executor.h"
#include "platform/script_runner.h"
#include "platform/workspace.h"
#include "sources/apple_music/apple_music_source.h"
#include "library/local_music_source.h"
#include "sources/spotify/spotify_source.h"

namespace halvane {

MusicControllerServices withProductionServices(MusicControllerServices services)
{
    // The shelf and the providers have no stand-ins: the caller names them
    // (makeApplicationMusicController does for the application).
    Q_ASSERT(services.shelf && services.appleMusic && services.localMusic && services.spotify && services.sources);
    if (!services.artwork) {
        // Only the pointer is static; the object is never deleted and so remains usable during
        // program exit.
        static MediaNowPlayingArtwork* artwork =
            new MediaNowPlayingArtwork(ArtworkStore::shared(), CoverImageLoader::shared());
        services.artwork = artwork;
    }
    if (!services.lyrics) {
        static LyricsFetcherSource lyrics(LyricsFetcher::shared());
        services.lyrics = &lyrics;
    }
    if (!services.coverSearch) {
        static ITunesLiveCoverSearch search;
        services.coverSearch = &search;
    }
    if (!services.systemMedia) {
        // A separate instance from the one makeApplicationMusicController gives to the store.
        static MediaControlNowPlaying systemMedia;
        services.systemMedia = &systemMedia;
    }
    if (!services.netease)
        services.netease = &NetEaseCLI::shared();
    if (!services.scriptedPlayers)
        services.scriptedPlayers = &ScriptedPlayerService::shared();
    if (!services.playerPolls) {
        // Polls run on the background executor. As this object is never destroyed, a poll still
        // running at exit does not lose it.
        static ScriptedPlayerPolls* polls = new ScriptedPlayerPolls(ScriptRunner::shared(), Workspace::shared());
        services.playerPolls = polls;
    }
    if (!services.background)
        services.background = &Executor::background();
    return services;
}

} // namespace halvane
