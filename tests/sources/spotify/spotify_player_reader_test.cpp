/*
 * Checks how the reader of a Spotify library source merges two inputs: the provider, and an
 * optional now-playing reader handed in through `setNowPlaying`. The result is computed from their
 * current values at each `reading()` call, and `changed` tells listeners when to read again.
 */
#include "library/handed_now_playing_target.h"
#include "sources/spotify/spotify_app_commands.h"
#include "sources/spotify/spotify_library_source.h"
#include "support/fake_player_reader.h"
#include "support/fake_spotify_source.h"
#include "support/fake_script_runner.h"
#include "support/fake_workspace.h"
#include "support/inline_executor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace halvane::test {

namespace {

// The provider's play state and clock; the now-playing track's title, and its
// length while the provider knows none. Without a controller: no time.
TEST(SpotifyPlayerReader, ProviderClockWithTheNowPlayingTrack)
{
    FakeSpotifySource provider;
    HandedNowPlayingTarget controller;
    FakeScriptRunner runner;
    FakeWorkspace workspace;
    InlineExecutor commands;
    ScriptedAppCommands app = spotifyAppCommands(runner, workspace, commands);
    SpotifyLibrarySource source(provider, controller, app, runner, workspace);
    const PlayerReader& reader = source.reader();
    provider.playing = true;
    provider.time = 14;
    EXPECT_EQ(reader.reading(), (PlayerReading{.playing = true, .position = 14, .title = {}}));

    auto nowPlaying = std::make_unique<FakePlayerReader>();
    QSignalSpy changes(&reader, &PlayerReader::changed);
    // The source gets a plain pointer and the test keeps ownership, which is what lets it destroy
    // the reader later.
    source.setNowPlaying(nowPlaying.get());
    nowPlaying->set({.playing = false, .position = 3, .duration = 300, .title = QStringLiteral("Song 1")});
    // One signal for attaching the reader and one for its new values. Its own paused state and
    // position 3 are not taken over.
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(reader.reading(), (PlayerReading{.playing = true, .position = 14, .duration = 300,
                                               .title = QStringLiteral("Song 1")}));

    // Once the provider has a duration it wins: 291 replaces the track's 300.
    provider.duration = 291;
    EXPECT_EQ(reader.reading().duration, 291);
    changes.clear();
    Q_EMIT provider.currentTimeChanged();
    Q_EMIT provider.currentDurationChanged();
    Q_EMIT provider.isPlayingChanged();
    EXPECT_EQ(changes.size(), 3);

    // The controller goes away: its track is no longer read.
    nowPlaying.reset();
    // The 291 remains because it comes from the provider; only the title is lost with the
    // destroyed reader.
    EXPECT_EQ(reader.reading(), (PlayerReading{.playing = true, .position = 14, .duration = 291, .title = {}}));
}

} // namespace
} // namespace halvane::test
