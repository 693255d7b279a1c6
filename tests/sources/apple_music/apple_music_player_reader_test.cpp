/*
 * Checks that the reader given out by AppleMusicLibrarySource passes the engine's playback state
 * through: a default reading at first, then the fake's values once they are set, and a change
 * notice for the engine's signals.
 */
#include "sources/apple_music/apple_music_library_source.h"
#include "support/fake_apple_music_source.h"
#include "support/fake_script_runner.h"
#include "support/fake_workspace.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvane::test {
namespace {

// The views read the engine's clock, its length as published (also 0), the
// title the Music app reports and its own stop.
TEST(AppleMusicPlayerReader, ReadsTheEnginesClockTitleAndStop)
{
    FakeAppleMusicSource provider;
    FakeScriptRunner runner;
    FakeWorkspace workspace;
    AppleMusicLibrarySource source(provider, runner, workspace);
    EXPECT_EQ(source.reader().reading(), PlayerReading{});

    provider.playing = true;
    provider.time = 12;
    provider.duration = 0;
    provider.songTitle = QStringLiteral("Queued title");
    provider.externalTitle = QStringLiteral("Playing title");
    provider.stopped = true;
    // The fake holds two titles, and the reading carries externalTitle, not songTitle. playing and
    // stopped are both true here, so neither flag may be derived from the other.
    EXPECT_EQ(source.reader().reading(), (PlayerReading{.playing = true, .stopped = true, .position = 12,
                                                        .duration = 0, .title = QStringLiteral("Playing title")}));

    QSignalSpy changes(&source.reader(), &PlayerReader::changed);
    Q_EMIT provider.currentTimeChanged();
    Q_EMIT provider.externalPlaybackChanged();
    Q_EMIT provider.nowPlayingChanged();
    Q_EMIT provider.isPlayingChanged();
    EXPECT_EQ(changes.size(), 4);
}

} // namespace
} // namespace halvane::test
