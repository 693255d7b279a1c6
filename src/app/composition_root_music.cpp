#include "app/composition_root_objects.h"

#include "library/widget_settings.h"
#include "playback/music_controller.h"
#include "platform/scheduler.h"

namespace halvane {

std::unique_ptr<MusicController> makeMusicController(CompositionRoot::Objects& objects, WidgetSettings& settings)
{
    const MusicControllerServices services{.shelf = &objects.shelf,
                                           .appleMusic = &objects.appleMusic,
                                           .localMusic = &objects.localMusic,
                                           .spotify = &objects.spotify,
                                           .artwork = &objects.nowPlayingArtwork,
                                           .lyrics = &objects.lyricsSource,
                                           .coverSearch = &objects.coverSearch,
                                           .systemMedia = &objects.systemMedia,
                                           .netease = &objects.netease,
                                           .scriptedPlayers = &objects.scriptedPlayers,
                                           .musicAppPoll = &objects.musicAppPoll,
                                           .spotifyAppPoll = &objects.spotifyAppPoll,
                                           .flipSounds = &objects.flipSounds,
                                           .background = &Executor::background(),
                                           .sources = &objects.sources};
    return std::make_unique<MusicController>(settings, Scheduler::system(), services);
}

} // namespace halvane
