#pragma once

#include "library/handed_now_playing_target.h"
#include "library/library_sources.h"
#include "library/record_library_store.h"
#include "platform/preferences.h"
#include "support/fake_apple_music_source.h"
#include "support/fake_local_music_source.h"
#include "support/fake_lyrics_prefetcher.h"
#include "support/fake_script_runner.h"
#include "support/fake_spotify_source.h"
#include "support/fake_workspace.h"
#include "support/inline_executor.h"
#include "support/manual_scheduler.h"
#include "support/scripted_now_playing_centre.h"
#include "support/recording_telemetry.h"
#include "sources/apple_music/apple_music_library_source.h"
#include "sources/local/local_files_library_source.h"
#include "sources/netease/netease_cli.h"
#include "sources/netease/netease_cli_client.h"
#include "sources/netease/netease_library_source.h"
#include "sources/spotify/spotify_app_commands.h"
#include "sources/spotify/spotify_library_source.h"

#include <QSettings>

#include <memory>

namespace halvane::test {

// Everything a RecordLibraryStore needs, faked. Make it after the test's
// TempHome, so the preferences live in the temporary home.
struct FakeStoreServices {
    std::unique_ptr<QSettings> preferences = Preferences::open();
    ManualScheduler scheduler;
    FakeAppleMusicSource appleMusic;
    FakeLocalMusicSource localMusic;
    FakeSpotifySource spotify;
    FakeLyricsPrefetcher lyrics;
    RecordingTelemetry telemetry{*preferences};
    FakeWorkspace workspace;
    // Hand a FakeNowPlayingTarget in to see what the store and sources tell it.
    HandedNowPlayingTarget nowPlaying;
    NetEaseCLI netEaseCli;
    NetEaseCliClient netEaseClient;
    ScriptedNowPlayingCentre netEaseCentre;   // confirms NetEase starts
    QString netEaseToolPath;                  // where NetEase starts find the tool; empty: missing
    FakeScriptRunner scripts;                 // the Music and Spotify apps' polls
    InlineExecutor background;                // the NetEase list's loads and the Spotify app's commands
    ScriptedAppCommands spotifyApp = spotifyAppCommands(scripts, workspace, background);
    AppleMusicLibrarySource appleMusicSource{appleMusic, scripts, workspace};
    LocalFilesLibrarySource localFilesSource{localMusic, scheduler};
    NetEaseLibrarySource netEaseSource{{nowPlaying, netEaseCli, netEaseClient, scheduler, workspace, &netEaseCentre,
                                        [this] { return netEaseToolPath; }, background}};
    SpotifyLibrarySource spotifySource{spotify, nowPlaying, spotifyApp, scripts, workspace};
    LibrarySources sources{appleMusicSource, localFilesSource, netEaseSource, spotifySource};

    // The store's dependencies, seeing running applications through
    // `processes` (none: the fake workspace).
    RecordLibraryStore::Dependencies dependencies(Workspace* processes = nullptr)
    {
        return {*preferences, scheduler, scheduler, sources, localFilesSource, lyrics, telemetry,
                processes ? *processes : workspace, nowPlaying};
    }

    std::unique_ptr<RecordLibraryStore> makeStore(Workspace* processes = nullptr)
    {
        return std::make_unique<RecordLibraryStore>(dependencies(processes));
    }
};

} // namespace halvane::test
