#pragma once

#include "library/library_source.h"
#include "sources/apple_music/apple_music_library_source.h"
#include "sources/netease/netease_library_source.h"
#include "sources/spotify/spotify_library_source.h"

#include <QString>

namespace halvane {

// What the application pauses on its way out: the active library source's
// own pause. Runs synchronously: the caller quits when it returns.
class QuitPause final {
public:
    // NetEase gets this long to act on its pause command.
    static constexpr int kNetEasePauseWaitMs = NetEaseLibrarySource::kQuitPauseWaitMs;
    // A pause script still running after this long is stopped.
    static constexpr int kScriptTimeLimitMs = 3000;

    static inline const QString kSpotifyPauseScript = SpotifyLibrarySource::kQuitPauseScript;
    static inline const QString kMusicPauseScript = AppleMusicLibrarySource::kQuitPauseScript;

    static void run(LibrarySource& source, const QuitPauseTools& tools);
};

} // namespace halvane
