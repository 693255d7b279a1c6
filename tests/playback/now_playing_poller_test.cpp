#include "controller_fixture.h"

#include "playback/now_playing_poller.h"

using namespace halvane;
using namespace halvane::test;

namespace {

class NowPlayingPollerTest : public ControllerFixture {
protected:
    NowPlayingPollerTest() { settings.setSourcePrefRaw(rawValue(SourcePreference::demo)); }
};

} // namespace

// What a lookup finds is remembered per track, also for a track no longer
// shown, and ends that track's lookup; the shown record takes what it lacks.
TEST_F(NowPlayingPollerTest, LookupResultsAreRememberedPerTrack)
{
    MusicController& music = make();
    NowPlayingPoller& poller = music.poller();
    const QUrl cover(QStringLiteral("https://covers.test/x.jpg"));
    poller.applyCoverLookup(cover, QStringLiteral("77"), QStringLiteral("gone"));
    EXPECT_EQ(poller.resolvedCoverURLs().value(QStringLiteral("gone")), cover);
    EXPECT_EQ(poller.resolvedNetEaseIds().value(QStringLiteral("gone")), QStringLiteral("77"));
    EXPECT_TRUE(poller.inFlightCoverLookups().isEmpty());

    music.applyNetEaseTracks({neteaseRecord("shown", "e1")});
    poller.applyCoverLookup(cover, std::nullopt, QStringLiteral("shown"));
    EXPECT_EQ(music.currentTrack().artworkURL, cover);
    EXPECT_FALSE(poller.resolvedNetEaseIds().contains(QStringLiteral("shown")));
}

// A track started from the shelf counts as the last live track, so a poll
// that finds nothing does not load the NetEase list over it.
TEST_F(NowPlayingPollerTest, AShelfTrackCountsAsTheLastLiveTrack)
{
    MusicController& music = make();
    LibraryTrack track;
    track.id = QStringLiteral("shelf-1");
    track.title = QStringLiteral("Song");
    music.showLibraryTrack(track, LibraryBackend::localFiles, true);
    ASSERT_TRUE(music.poller().lastLiveTrackId().has_value());
    EXPECT_EQ(*music.poller().lastLiveTrackId(), music.currentTrack().id);
    tools.addTool(QStringLiteral("ncm-cli"), "[]");
    music.poller().applyPollResult(std::nullopt, SourcePreference::autoDetect);
    EXPECT_FALSE(music.poller().hasAutoLoadedNetEase());
    EXPECT_TRUE(ncmRuns(QStringLiteral("queue")).isEmpty());
}
