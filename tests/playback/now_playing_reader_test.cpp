#include "controller_fixture.h"

#include "playback/now_playing_reader.h"

#include <QSignalSpy>

namespace halvane::test {
namespace {

using NowPlayingReaderTest = ControllerFixture;

// The controller starts on the demo records (a position and a length of
// their own): a source reads none of that until one of its tracks is current.
TEST_F(NowPlayingReaderTest, ReadsOnlyTheSourcesOwnTracks)
{
    MusicController& music = make();
    ASSERT_EQ(music.currentTrack().source, MusicSource::demo);
    ASSERT_GT(music.currentTrack().duration, 0);
    NowPlayingReader netEase(music, MusicSource::netease);
    NowPlayingReader spotify(music, MusicSource::spotify);
    EXPECT_EQ(netEase.reading(), PlayerReading{});

    QSignalSpy changes(&netEase, &PlayerReader::changed);
    music.applyNetEaseTracks({neteaseRecord(QStringLiteral("n1"), QStringLiteral("e1"))});
    music.setCurrentTrackPosition(30);
    EXPECT_FALSE(changes.isEmpty());
    EXPECT_EQ(netEase.reading(), (PlayerReading{.playing = music.isPlaying(), .position = 30, .duration = 200,
                                                .title = QStringLiteral("Song n1")}));
    // Another source's reader still shows no time, only the controller's play state.
    EXPECT_EQ(spotify.reading(), (PlayerReading{.playing = music.isPlaying(), .title = {}}));

    changes.clear();
    music.setIsPlaying(!music.isPlaying());
    EXPECT_FALSE(changes.isEmpty());
    EXPECT_EQ(netEase.reading().playing, music.isPlaying());
}

} // namespace
} // namespace halvane::test
