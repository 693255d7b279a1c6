#pragma once

// The objects the composition root owns, for the root's own files (the
// coordinator's parts and the now-playing controller are built on them).
// Members are made in the order declared, each after what it is handed,
// and destroyed in reverse.

#include "app/composition_root.h"
#include "app/file_dialog_folder_picker.h"
#include "platform/telemetry.h"
#include "app/store_settings_library.h"
#include "app/update_controller.h"
#include "library/handed_now_playing_target.h"
#include "library/library_sources.h"
#include "library/scripted_player_commands.h"
#include "library/record_library_store.h"
#include "media/artwork_store.h"
#include "media/cover_image_loader.h"
#include "media/lyrics_fetcher.h"
#include "platform/executor.h"
#include "platform/heap_settle.h"
#include "platform/music_library_framework.h"
#include "platform/network_cost_monitor.h"
#include "platform/script_runner.h"
#include "platform/scripted_app_commands.h"
#include "platform/workspace.h"
#include "playback/demo_preview_player.h"
#include "playback/itunes_live_cover_search.h"
#include "playback/lyrics_fetcher_source.h"
#include "playback/desktop_now_playing.h"
#include "playback/media_control_now_playing.h"
#include "playback/mpris_now_playing.h"
#include "playback/media_now_playing_artwork.h"
#include "playback/demo_player_commands.h"
#include "playback/player_commands_by_source.h"
#include "playback/system_media_player_commands.h"
#include "playback/store_library_shelf.h"
#include "sources/apple_music/apple_music_library_provider.h"
#include "sources/apple_music/apple_music_library_source.h"
#include "sources/apple_music/music_app_bridge.h"
#include "sources/apple_music/music_app_commands.h"
#include "sources/apple_music/store_apple_music_access.h"
#include "sources/local/local_files_library_source.h"
#include "sources/local/local_music_library_provider.h"
#include "sources/local/local_player_commands.h"
#include "sources/local/store_local_playback_host.h"
#include "sources/netease/netease_cli.h"
#include "sources/netease/netease_cli_client.h"
#include "sources/netease/netease_library_source.h"
#include "sources/netease/netease_player_commands.h"
#include "sources/spotify/keychain_secret_store.h"
#include "sources/spotify/spotify_app_commands.h"
#include "sources/spotify/spotify_library_provider.h"
#include "sources/spotify/spotify_library_source.h"
#include "sources/spotify/store_spotify_playback_host.h"
#include "widget/flip_sound_engine.h"
#include "widget/notch_island_state.h"

#include <QObject>
#include <QSettings>

#include <functional>
#include <memory>
#include <vector>

namespace halvane {

struct CompositionRoot::Objects {
    explicit Objects(std::shared_ptr<LibraryCacheHeadStart> cacheHeadStart = {});
    ~Objects();
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;

    // Platform layers.
    LinuxWorkspace workspace;
    ProcessScriptRunner scripts;
    LinuxMusicLibraryFramework musicLibrary;
    QtNetworkCostMonitor network;
    SerialExecutor playerCommands;   // scripted player commands, one at a time in order
    SerialExecutor cacheWrites;      // the store's cache saves, off the GUI thread
    // The generated covers of local albums; the thread and the fonts it
    // loaded go soon after a run.
    SerialExecutor coverDrawing{2'000};
    QObject quitContext;             // receives aboutToQuit and the store's changes while the objects live
    HeapSettle heapSettle;           // hands freed heap memory back once the shelf is still

    // Application services. Each owner keeps its own handle on the user's
    // preferences, as it always has.
    std::unique_ptr<QSettings> telemetryPreferences;
    Telemetry telemetry;
    std::unique_ptr<QSettings> settingsPreferences;   // the widget settings'
    ReleasesPageUpdateController updater;

    // Media.
    LyricsFetcher lyrics;
    CoverImageLoader covers;
    ArtworkStore artwork;

    // The now-playing controller, for the store and the sources; handed in
    // while the controller lives.
    HandedNowPlayingTarget nowPlaying;

    // Sources and their adapters.
    ScriptedAppCommands scriptedMusicApp;     // on the player-command worker
    ScriptedAppCommands scriptedSpotifyApp;   // on the player-command worker
    ScriptRunnerMusicAppBridge musicApp;
    AppleMusicLibraryProvider appleMusic;
    std::unique_ptr<QSettings> localPreferences;
    FileDialogFolderPicker folderPicker;
    LocalMusicLibraryProvider localMusic;
    std::unique_ptr<QSettings> spotifyPreferences;
    KeychainSecretStore secrets;
    StoreSpotifyPlaybackHost spotifyHost;   // looks the store up on each call
    SpotifyLibraryProvider spotify;
    NetEaseCLI netease;
    NetEaseCliClient neteaseClient;
    // The system's now-playing centre: `media-control` where installed, else
    // the MPRIS players on the session bus. It also confirms the starts of
    // NetEase shelf tracks.
    MediaControlNowPlaying mediaControl;
    MprisNowPlaying mpris;
    DesktopNowPlaying systemMedia;
    AppleMusicLibrarySource appleMusicSource;
    LocalFilesLibrarySource localFilesSource;
    NetEaseLibrarySource netEaseSource;
    SpotifyLibrarySource spotifySource;
    LibrarySources sources;

    // The record store and its views for the sources and the settings.
    std::unique_ptr<QSettings> storePreferences;
    RecordLibraryStore store;
    StoreAppleMusicAccess appleMusicAccess;
    StoreSettingsLibrary settingsLibrary;

    // Playback.
    DemoPreviewPlayer demo;
    StoreLibraryShelf shelf;
    StoreLocalPlaybackHost localPlaybackHost;
    MediaNowPlayingArtwork nowPlayingArtwork;
    LyricsFetcherSource lyricsSource;
    ITunesLiveCoverSearch coverSearch;
    // The commands of the player each now-playing record plays in.
    DemoPlayerCommands demoPlayer;
    NetEasePlayerCommands netEasePlayer;
    ScriptedPlayerCommands musicAppPlayer;
    ScriptedPlayerCommands spotifyAppPlayer;
    LocalPlayerCommands localPlayer;
    SystemMediaPlayerCommands systemMediaPlayer;
    PlayerCommandsBySource players;

    // The widget's sounds and island state.
    FlipSoundEngine flipSounds;
    NotchIslandState notchIsland;

private:
    void wire();
    void install();

    std::vector<std::function<void()>> m_uninstalls;
};

// The now-playing controller on the root's objects, with the widget's flip
// sounds.
std::unique_ptr<MusicController> makeMusicController(CompositionRoot::Objects& objects, WidgetSettings& settings);

} // namespace halvane
