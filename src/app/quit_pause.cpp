#include "app/quit_pause.h"

#include "sources/apple_music/apple_music_source.h"
#include "sources/local/local_music_source.h"

namespace halvane {

void QuitPause::run(LibraryBackend backend, const Targets& targets)
{
    const auto playing = [&] { return targets.musicIsPlaying && targets.musicIsPlaying(); };
    const auto script = [&](const QString& text) {
        if (targets.runScript)
            targets.runScript(text);
    };
    switch (backend) {
    case LibraryBackend::localFiles:
        targets.localMusic.pause();
        break;
    case LibraryBackend::netease:
        if (playing()) {
            if (targets.toggleMusic)
                targets.toggleMusic();
            if (targets.sleep)
                targets.sleep(kNetEasePauseWaitMs);
        }
        break;
    case LibraryBackend::spotify:
        // The now-playing controller's flag, not the provider's.
        if (playing())
            script(kSpotifyPauseScript);
        break;
    case LibraryBackend::appleMusic:
        // The Music app may play what the provider no longer follows.
        targets.appleMusic.pause();
        script(kMusicPauseScript);
        break;
    }
}

} // namespace halvane
