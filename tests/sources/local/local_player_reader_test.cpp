#include "sources/local/local_files_library_source.h"
#include "support/fake_local_music_source.h"
#include "support/manual_scheduler.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvane::test {
namespace {

// Before a file has played the reading has no time (never another record's);
// then it is the file player's own clock and title. It never reports a stop.
TEST(LocalPlayerReader, ReadsTheFilePlayerOnly)
{
    FakeLocalMusicSource provider;
    ManualScheduler scheduler;
    LocalFilesLibrarySource source(provider, scheduler);
    EXPECT_EQ(source.reader().reading(), PlayerReading{});

    provider.playing = true;
    provider.time = 21;
    provider.duration = 208;
    provider.title = QStringLiteral("Song 3.2");
    EXPECT_EQ(source.reader().reading(), (PlayerReading{.playing = true, .position = 21, .duration = 208,
                                                        .title = QStringLiteral("Song 3.2")}));

    QSignalSpy changes(&source.reader(), &PlayerReader::changed);
    Q_EMIT provider.currentTimeChanged();
    Q_EMIT provider.currentDurationChanged();
    Q_EMIT provider.nowPlayingChanged();
    Q_EMIT provider.isPlayingChanged();
    EXPECT_EQ(changes.size(), 4);
}

} // namespace
} // namespace halvane::test
