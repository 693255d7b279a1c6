/*
 * Builds a whole music controller for a test, with real settings, library sources and player
 * commands over fake providers, scripts and tools. Members are constructed in declaration order
 * and many hold references to earlier ones, so moving a declaration can leave a reference to an
 * object not yet built; destruction runs the other way, controller first. A test arranges the
 * fakes, calls make(), then drives the controller, moves the manual scheduler and calls settle()
 * before it looks at results.
 */
#pragma once

#include "controller_fakes.h"

#include "platform/telemetry.h"
#include "library/library_sources.h"
#include "library/widget_settings.h"
#include "sources/apple_music/apple_music_library_source.h"
#include "sources/local/local_files_library_source.h"
#include "sources/netease/netease_library_source.h"
#include "sources/spotify/spotify_library_source.h"
#include "playback/music_controller.h"
#include "library/handed_now_playing_target.h"
#include "sources/netease/netease_cli.h"
#include "sources/netease/netease_cli_client.h"
#include "library/scripted_player_commands.h"
#include "playback/demo_player_commands.h"
#include "playback/player_commands_by_source.h"
#include "playback/system_media_player_commands.h"
#include "platform/scripted_app_commands.h"
#include "sources/apple_music/music_app_bridge.h"
#include "sources/apple_music/music_app_commands.h"
#include "sources/local/local_player_commands.h"
#include "sources/netease/netease_player_commands.h"
#include "sources/spotify/spotify_app_commands.h"
#include "platform/preferences.h"
#include "support/fake_script_runner.h"
#include "support/fake_workspace.h"
#include "support/inline_executor.h"
#include "support/manual_scheduler.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace halvane::test {

// The four library sources over fakes, looked up as the controller does.
struct FakeBackedSources {
    // The arguments are kept by reference or passed on, so the owner must outlive this object.
    // `nullptr` and `{}` leave two of the NetEase source's services without a value here.
    FakeBackedSources(AppleMusicSource& appleMusic, LocalMusicSource& localMusic, SpotifySource& spotify,
                      NowPlayingTarget& nowPlaying, NetEaseCLI& netease, NetEaseCliClient& neteaseClient,
                      Scheduler& scheduler, ScriptRunner& runner, Workspace& workspace, Executor& background)
        : spotifyApp(spotifyAppCommands(runner, workspace, background))
        , appleMusicSource(appleMusic, runner, workspace)
        , localFilesSource(localMusic, scheduler)
        , netEaseSource({nowPlaying, netease, neteaseClient, scheduler, workspace, nullptr, {}, background})
        , spotifySource(spotify, nowPlaying, spotifyApp, runner, workspace)
    {
    }

    // Declared before spotifySource because that source is constructed with it; initialisation
    // follows this order and not the order of the initialiser list.
    ScriptedAppCommands spotifyApp;   // on the background executor
    AppleMusicLibrarySource appleMusicSource;
    LocalFilesLibrarySource localFilesSource;
    NetEaseLibrarySource netEaseSource;
    SpotifyLibrarySource spotifySource;
    // Refers to the four members above, so a copied FakeBackedSources would still point into the
    // one it was copied from.
    LibrarySources sources{appleMusicSource, localFilesSource, netEaseSource, spotifySource};
};

// A controller over fakes: background work and player commands run inline,
// time is the manual scheduler's, tools live in a ToolFolder.
class ControllerFixture : public ::testing::Test {
protected:
    // Comes first so that the preferences opened below and the tool folder already see the
    // temporary home.
    TempHome home;
    ToolFolder tools{home};
    std::unique_ptr<QSettings> preferences = Preferences::open();
    RecordingTelemetry telemetry{*preferences};
    WidgetSettings settings{*preferences, telemetry};
    ManualScheduler scheduler;
    InlineExecutor background;
    InlineExecutor commands;
    FakeScriptRunner runner;
    FakeWorkspace workspace;
    NetEaseCLI netease;
    NetEaseCliClient neteaseClient;
    HandedNowPlayingTarget nowPlaying;   // the controller, once made
    // Runs its scripts on `commands`, while spotifyApp runs on `background`; a test that watches
    // one executor sees only that application's work.
    ScriptedAppCommands musicApp = musicAppCommands(runner, workspace, commands);
    FakeShelf shelf;
    FakeAppleMusic appleMusic;
    FakeLocalMusicSource localMusic;
    FakeSpotify spotify;
    FakeArtwork artwork;
    FakeLyrics lyrics;
    FakeCoverSearch coverSearch;
    FakeSystemMedia systemMedia;
    FakeFlipSounds flipSounds;
    // Built after each fake it refers to, and before the references and players below that reach
    // into it.
    FakeBackedSources adapters{appleMusic, localMusic, spotify,  nowPlaying, netease,
                               neteaseClient, scheduler, runner, workspace, background};
    ScriptedAppCommands& spotifyApp = adapters.spotifyApp;
    // The players' commands, as the application builds them.
    DemoPlayerCommands demoPlayer;
    NetEasePlayerCommands netEasePlayer{netease, systemMedia};
    ScriptedPlayerCommands musicAppPlayer{musicApp};
    ScriptedPlayerCommands spotifyAppPlayer{spotifyApp};
    LocalPlayerCommands localPlayer{localMusic};
    SystemMediaPlayerCommands systemMediaPlayer{systemMedia};
    // QQ Music and other system media share one player, so commands for either end up in
    // systemMedia.sent.
    PlayerCommandsBySource players{{.demo = demoPlayer,
                                    .netease = netEasePlayer,
                                    .appleMusic = musicAppPlayer,
                                    .spotify = spotifyAppPlayer,
                                    .localFiles = localPlayer,
                                    .qqMusic = systemMediaPlayer,
                                    .systemMedia = systemMediaPlayer}};
    NetEaseLibrarySource& netEaseSource = adapters.netEaseSource;
    LibrarySources& sources = adapters.sources;
    std::unique_ptr<MusicController> controller;

    // The values fill the struct by position, so their order has to follow its declaration. They
    // are plain pointers to members here and stay valid for as long as the fixture does.
    MusicControllerServices services()
    {
        return {&shelf, &artwork, &lyrics, &coverSearch, &systemMedia, &players, &flipSounds, &background, &sources};
    }

    // The library sources need a now-playing target before a controller exists, so they were given
    // `nowPlaying`, and the controller is handed to it here. That comes before settle(), because
    // work queued by the constructor may already reach for the target. Preferences and fake
    // replies that the controller reads at its start must be set before this call.
    MusicController& make()
    {
        controller = std::make_unique<MusicController>(settings, scheduler, services());
        nowPlaying.hand(controller.get());
        settle();
        return *controller;
    }

    // The runs of the fake ncm-cli whose first argument is `command`.
    QList<QStringList> ncmRuns(const QString& command) const
    {
        // Reads the tool folder's log afresh on each call and keeps the order of the runs; a run
        // without arguments is passed over.
        QList<QStringList> runs;
        for (const QStringList& run : tools.invocations(QStringLiteral("ncm-cli"))) {
            if (!run.isEmpty() && run.first() == command)
                runs.append(run);
        }
        return runs;
    }

    // Detached ncm-cli runs land a little later: waits (up to a few seconds)
    // until `command` has run `count` times, and gives its runs.
    QList<QStringList> awaitNcmRuns(const QString& command, qsizetype count) const
    {
        // Polls every 10 ms, some 500 times at most. When time runs out the runs so far are
        // returned, so the caller's comparison fails instead of the test hanging. The result may
        // hold more than `count` runs. No events are processed while it sleeps, so it can wait
        // only for other processes.
        QDeadlineTimer deadline(kDetachedRunWaitMs);
        while (ncmRuns(command).size() < count && !deadline.hasExpired())
            QThread::msleep(10);
        return ncmRuns(command);
    }
    static constexpr int kDetachedRunWaitMs = 5000;

    // Lets queued hand-overs to the GUI thread run.
    static void settle()
    {
        // Several passes, so that work queued by one hand-over gets its turn as well; it does not
        // wait for work that is still on another thread.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Id "7" gives "Song 7" by "Artist", 200 s long. The encrypted id is a separate argument, so a
    // test can leave it empty.
    static TrackInfo neteaseRecord(const QString& id, const QString& encryptedId)
    {
        TrackInfo track;
        track.id = id;
        track.title = QStringLiteral("Song ") + id;
        track.artist = QStringLiteral("Artist");
        track.duration = 200;
        track.source = MusicSource::netease;
        track.neteaseEncryptedId = encryptedId;
        return track;
    }

    // Id "7" gives "Live 7" by "Someone", 240 s long: title, artist and length all differ from
    // neteaseRecord's, so an expectation can tell which of the two is shown.
    static LiveTrack live(const QString& id, MusicSource source, bool playing)
    {
        TrackInfo track;
        track.id = id;
        track.title = QStringLiteral("Live ") + id;
        track.artist = QStringLiteral("Someone");
        track.album = QStringLiteral("Record");
        track.duration = 240;
        track.source = source;
        return {track, playing};
    }
};

} // namespace halvane::test
