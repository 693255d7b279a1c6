/*
 * Runs the quit-time pause for each backend, with music playing and not, and compares the side
 * effects with an expected list. They are gathered in two ways: the callbacks given to
 * QuitPause::run append to the list as they are called, while the fake players count their pauses
 * and are added afterwards. No real script runs and no real sleep happens in that call.
 */
#include "app/quit_pause.h"

#include "library/handed_now_playing_target.h"
#include "library/library_sources.h"
#include "sources/netease/netease_cli.h"
#include "sources/netease/netease_cli_client.h"
#include "sources/netease/netease_library_source.h"
#include "sources/spotify/spotify_app_commands.h"
#include "sources/spotify/spotify_library_source.h"
#include "sources/local/local_files_library_source.h"
#include "support/fake_apple_music_source.h"
#include "support/fake_local_music_source.h"
#include "support/fake_spotify_source.h"
#include "support/fake_workspace.h"
#include "support/manual_scheduler.h"
#include "support/fake_script_runner.h"
#include "support/inline_executor.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace halvane;

TEST(QuitPauseTest, EachBackendPausesItsOwnPlayer)
{
    struct Case {
        LibraryBackend backend;
        bool musicPlaying;
        QStringList expected;
    };
    const QString music = QuitPause::kMusicPauseScript;
    const QString spotify = QuitPause::kSpotifyPauseScript;
    // Local files and Apple Music are paused whatever musicIsPlaying says. The other two act only
    // when it is true; for netease the command is a toggle, which could start a paused player, so
    // false must give an empty list.
    const QList<Case> cases = {
        {LibraryBackend::localFiles, true, {"local.pause"}},
        {LibraryBackend::localFiles, false, {"local.pause"}},
        {LibraryBackend::netease, true, {"music.toggle", "sleep 250"}},
        {LibraryBackend::netease, false, {}},
        {LibraryBackend::spotify, true, {"script " + spotify}},
        {LibraryBackend::spotify, false, {}},
        {LibraryBackend::appleMusic, true, {"apple.pause", "script " + music}},
        {LibraryBackend::appleMusic, false, {"apple.pause", "script " + music}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.backend).toStdString() + (c.musicPlaying ? " playing" : " paused"));
        test::FakeLocalMusicSource local;
        test::FakeAppleMusicSource apple;
        // Hides the script text of the same name until the loop body ends; the cases already hold
        // their copies of it.
        test::FakeSpotifySource spotify;
        test::FakeScriptRunner runner;
        test::FakeWorkspace workspace;
        test::InlineExecutor background;
        AppleMusicLibrarySource appleSource(apple, runner, workspace);
        test::ManualScheduler scheduler;
        LocalFilesLibrarySource localSource(local, scheduler);
        HandedNowPlayingTarget nowPlaying;
        NetEaseCLI netEaseCli;
        NetEaseCliClient netEaseClient;
        NetEaseLibrarySource netEaseSource(
            {nowPlaying, netEaseCli, netEaseClient, scheduler, workspace, nullptr, {}, background});
        ScriptedAppCommands spotifyApp = spotifyAppCommands(runner, workspace, background);
        SpotifyLibrarySource spotifySource(spotify, nowPlaying, spotifyApp, runner, workspace);
        const LibrarySources sources(appleSource, localSource, netEaseSource, spotifySource);
        QStringList calls;
        QuitPause::run(sources.of(c.backend),
                       {.musicIsPlaying = [&] { return c.musicPlaying; },
                        .toggleMusic = [&] { calls.append(QStringLiteral("music.toggle")); },
                        .runScript = [&](const QString& s) { calls.append("script " + s); },
                        .sleep = [&](int ms) { calls.append(QStringLiteral("sleep %1").arg(ms)); }});
        // A pause count carries no order relative to the callbacks, so it goes in front by
        // convention: for Apple Music, a list holding just the script entry becomes apple.pause,
        // then the script.
        if (local.pauseCalls)
            calls.prepend(QStringLiteral("local.pause"));
        if (apple.pauseCalls)
            calls.prepend(QStringLiteral("apple.pause"));
        EXPECT_EQ(calls, c.expected);
    }
    // The cases compare the script with its own constant, so only this line pins the wording. The
    // "is running" condition matters because telling a closed application to pause would launch
    // it.
    EXPECT_EQ(spotify, QStringLiteral("if application \"Spotify\" is running then tell application \"Spotify\" to pause"));
}
