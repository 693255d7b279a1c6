/*
 * Checks that a NetEase library source built on fakes gives an empty reading until a now-playing
 * reader is handed in, then passes on that reader's readings and change signals, and is empty
 * again once the reader is taken away.
 */
#include "library/handed_now_playing_target.h"
#include "sources/netease/netease_cli.h"
#include "sources/netease/netease_cli_client.h"
#include "sources/netease/netease_library_source.h"
#include "support/fake_player_reader.h"
#include "support/fake_workspace.h"
#include "support/inline_executor.h"
#include "support/manual_scheduler.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvane::test {
namespace {

// NetEase has no player of its own: it reads the now-playing controller's
// reading of its tracks, and nothing until one is handed in.
TEST(NetEasePlayerReader, ReadsTheHandedNowPlayingReading)
{
    HandedNowPlayingTarget controller;
    NetEaseCLI cli;
    NetEaseCliClient client;
    ManualScheduler scheduler;
    FakeWorkspace workspace;
    InlineExecutor background;
    NetEaseLibrarySource source({controller, cli, client, scheduler, workspace, nullptr, {}, background});
    EXPECT_EQ(source.reader().reading(), PlayerReading{});

    FakePlayerReader nowPlaying;
    QSignalSpy changes(&source.reader(), &PlayerReader::changed);
    source.setNowPlaying(&nowPlaying);
    const PlayerReading playing{.playing = true, .position = 40, .duration = 240, .title = QStringLiteral("Song")};
    nowPlaying.set(playing);
    // The spy was attached before the hand-in, so the count covers both the setNowPlaying call and
    // the set call.
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(source.reader().reading(), playing);

    // nowPlaying is a local declared after source and so is destroyed before it; this hand-back
    // ends the use of the raw pointer while it is still valid.
    source.setNowPlaying(nullptr);
    EXPECT_EQ(source.reader().reading(), PlayerReading{});
}

} // namespace
} // namespace halvane::test
