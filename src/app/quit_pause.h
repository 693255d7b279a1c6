#pragma once

#include "model/library_backend.h"
#include "sources/apple_music/music_app_scripts.h"

#include <QString>

#include <functional>

namespace halvane {

class AppleMusicSource;
class LocalMusicSource;

// What the application pauses on its way out, chosen by the active library
// source. Runs synchronously: the caller quits when it returns.
class QuitPause final {
public:
    // NetEase gets this long to act on its pause command.
    static constexpr int kNetEasePauseWaitMs = 250;
    // A pause script still running after this long is stopped.
    static constexpr int kScriptTimeLimitMs = 3000;

    static inline const QString kSpotifyPauseScript =
        QStringLiteral("if application \"Spotify\" is running then tell application \"Spotify\" to pause");
    static inline const QString kMusicPauseScript = MusicAppScripts::pause();

    struct Targets {
        LocalMusicSource& localMusic;
        AppleMusicSource& appleMusic;
        // The now-playing controller's play state and its play/pause toggle.
        std::function<bool()> musicIsPlaying;
        std::function<void()> toggleMusic;
        // Runs one script to its end (within kScriptTimeLimitMs); failures are
        // dropped.
        std::function<void(const QString& script)> runScript;
        // Blocks the calling thread.
        std::function<void(int ms)> sleep;
    };

    static void run(LibraryBackend backend, const Targets& targets);
};

} // namespace halvane
