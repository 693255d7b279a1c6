#include "application_views.h"
#include "app/composition_root.h"
#include "app/composition_root_objects.h"
#include "app/now_playing_readers.h"

#include "library/widget_settings.h"
#include "playback/music_controller.h"
#include "playback/system_media_bridge.h"
#include "shop/shop_playback_readers.h"
#include "support/temp_home.h"
#include "widget/notch_island_model.h"
#include "widget/playback_times.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvane {
namespace {

// The application's shop and widget services over the real objects: each
// shows the active source's player reading, and a source that has played
// nothing shows no time, whatever the controller's demo record says.
class PlayerReadingsTest : public ::testing::Test {
protected:
    // Every web service at a closed local port and no tools: nothing here
    // leaves the machine.
    static bool offline(test::TempHome& home)
    {
        for (const char* name : {"ITUNES", "DEEZER", "LRCLIB", "NETEASE", "SPOTIFY_ACCOUNTS", "SPOTIFY_API",
                                 "TELEMETRY", "PREVIEWS", "WEBSITE"})
            home.setEnv(QByteArray(QByteArray("HALVANE_ENDPOINT_") + name).constData(), "http://127.0.0.1:9");
        home.setEnv("HALVANE_TOOL_DIRS", home.path().toUtf8());
        return true;
    }

    test::TempHome home;
    bool isOffline = offline(home);
    CompositionRoot root;
    CompositionRoot::Objects& objects = root.objects();
    std::unique_ptr<WidgetSettings> settings = root.coordinatorParts().makeSettings();
    std::unique_ptr<MusicController> music = makeMusicController(objects, *settings);
    NowPlayingReaders readers{*music, objects.netEaseSource, objects.spotifySource};
    test::ApplicationViews views{objects, *music};
    ApplicationShopViewServices& shop = views.shop;
    ApplicationWidgetServices& widget = views.widget;

    // The transport's and the island's time and length.
    std::pair<double, double> transportTimes() const
    {
        const PlaybackReadings r = shop.playbackReadings();
        return {currentPlaybackTime(r), currentPlaybackDuration(r)};
    }
    std::pair<double, double> islandTimes() const
    {
        const NotchIslandModel::Reading r = NotchIslandModel::reading(
            widget.libraryBackend(), widget.playerReading(), widget.currentTrack(), false);
        return {r.time, r.duration};
    }
};

TEST_F(PlayerReadingsTest, SourcesThatHavePlayedNothingShowNoTime)
{
    const TrackInfo demo = music->currentTrack();
    ASSERT_GT(demo.position, 0);
    ASSERT_GT(demo.duration, 0);
    for (const LibraryBackend backend : {LibraryBackend::localFiles, LibraryBackend::netease, LibraryBackend::spotify}) {
        objects.store.setBackend(backend);
        EXPECT_EQ(transportTimes(), (std::pair<double, double>{0, 0})) << rawValue(backend).toStdString();
        EXPECT_EQ(currentPlaybackTitle(shop.playbackReadings()), QString()) << rawValue(backend).toStdString();
        EXPECT_EQ(islandTimes().first, 0) << rawValue(backend).toStdString();
    }
    // Nor does the island show the demo record's length (its floor is 0:01).
    for (const LibraryBackend backend : {LibraryBackend::appleMusic, LibraryBackend::localFiles}) {
        objects.store.setBackend(backend);
        EXPECT_EQ(islandTimes(), (std::pair<double, double>{0, 1})) << rawValue(backend).toStdString();
    }
}

TEST_F(PlayerReadingsTest, SpotifysClockDrivesTheTransportAndTheIsland)
{
    objects.store.setBackend(LibraryBackend::spotify);
    QSignalSpy shopChanges(&shop, &ShopViewServices::changed);
    QSignalSpy shopClock(&shop, &ShopViewServices::clockChanged);
    QSignalSpy widgetPositions(&widget, &WidgetServices::positionChanged);
    objects.spotify.seek(42);
    // Only the clock moved: the views that show the time follow it, the
    // rest of the shop does not look again.
    EXPECT_FALSE(shopClock.isEmpty());
    EXPECT_TRUE(shopChanges.isEmpty());
    EXPECT_FALSE(widgetPositions.isEmpty());
    EXPECT_EQ(transportTimes().first, 42);
    EXPECT_EQ(islandTimes().first, 42);
}

TEST_F(PlayerReadingsTest, NetEaseReadsTheControllersTrack)
{
    objects.store.setBackend(LibraryBackend::netease);
    TrackInfo track;
    track.id = QStringLiteral("n1");
    track.title = QStringLiteral("Song n1");
    track.duration = 200;
    track.source = MusicSource::netease;
    track.neteaseEncryptedId = QStringLiteral("e1");
    music->applyNetEaseTracks({track});
    // The controller's clock is a position change, not a new track list.
    QSignalSpy tracks(music.get(), &MusicController::tracksChanged);
    QSignalSpy shopChanges(&shop, &ShopViewServices::changed);
    QSignalSpy shopClock(&shop, &ShopViewServices::clockChanged);
    QSignalSpy widgetNowPlaying(&widget, &WidgetServices::nowPlayingChanged);
    QSignalSpy widgetPositions(&widget, &WidgetServices::positionChanged);
    QSignalSpy spotifyReading(&objects.sources.of(LibraryBackend::spotify).reader(), &PlayerReader::changed);
    music->setCurrentTrackPosition(30);
    EXPECT_TRUE(tracks.isEmpty());
    EXPECT_TRUE(shopChanges.isEmpty());
    EXPECT_FALSE(shopClock.isEmpty());
    EXPECT_TRUE(widgetNowPlaying.isEmpty());
    EXPECT_FALSE(widgetPositions.isEmpty());
    EXPECT_TRUE(spotifyReading.isEmpty()) << "another source's reading did not move";
    EXPECT_EQ(transportTimes(), (std::pair<double, double>{30, 200}));
    EXPECT_EQ(currentPlaybackTitle(shop.playbackReadings()), QStringLiteral("Song n1"));
    EXPECT_EQ(islandTimes(), (std::pair<double, double>{30, 200}));
}

TEST_F(PlayerReadingsTest, ATrackOfTheSystemsNowPlayingOverAnIdleSourceReadsAndSeeksAsTheController)
{
    // Apple Music, the default source, plays nothing here; mpv plays outside.
    ASSERT_EQ(objects.store.backend(), LibraryBackend::appleMusic);
    MediaControlPayload report;
    report.title = QStringLiteral("Outside");
    report.playing = true;
    report.duration = 240;
    report.elapsedTime = 42;
    music->applyPollResult(SystemMediaBridge::liveTrack(report, QDateTime::currentDateTimeUtc()),
                           SourcePreference::systemMedia);
    const PlaybackTimes::Clock clock =
        PlaybackTimes::widgetTimes(widget.libraryBackend(), widget.playerReading(), widget.currentTrack());
    EXPECT_EQ(clock.time, 42);
    EXPECT_EQ(clock.duration, 240);
    EXPECT_TRUE(widget.sourceIsPlaying(LibraryBackend::appleMusic));
    widget.seek(LibraryBackend::appleMusic, 100);
    EXPECT_EQ(music->currentTrack().position, 100);
}

} // namespace
} // namespace halvane
