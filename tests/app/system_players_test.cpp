// The system's players as the application meets them: MPRIS players on a
// session bus of the test's own, read by the real objects.
#include "application_views.h"
#include "app/composition_root.h"
#include "app/composition_root_objects.h"
#include "app/now_playing_readers.h"
#include "app/startup_probe.h"

#include "library/widget_settings.h"
#include "playback/music_controller.h"
#include "shop/record_shop_selection_state.h"
#include "shop/shop_playback_readers.h"
#include "shop/store_transport_services.h"
#include "widget/playback_times.h"
#include "shop/transport_actions.h"
#include "support/private_session_bus.h"
#include "support/silent_wav.h"
#include "support/temp_home.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace halvane {
namespace {

// Generous for a loaded machine; a start that waits on the silent bus never ends at all.
constexpr int kPromptStartMs = 15'000;
constexpr int kJoinMs = 30'000;

// The real objects over a private session bus, offline, with no tools, and
// a real player outside the process: mpv with its MPRIS plugin, paused at
// 0:32 of a 4:00 track, with a cover beside the file.
class SystemPlayersTest : public ::testing::Test {
protected:
    static constexpr const char* kMpvName = "org.mpris.MediaPlayer2.mpv";

    SystemPlayersTest()
    {
        for (const char* name : {"ITUNES", "DEEZER", "LRCLIB", "NETEASE", "SPOTIFY_ACCOUNTS", "SPOTIFY_API",
                                 "TELEMETRY", "PREVIEWS", "WEBSITE"})
            home.setEnv(QByteArray(QByteArray("HALVANE_ENDPOINT_") + name).constData(), "http://127.0.0.1:9");
        home.setEnv("HALVANE_TOOL_DIRS", home.path().toUtf8());
        home.setEnv("HOME", home.path().toUtf8());
        home.setEnv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    }
    ~SystemPlayersTest() override
    {
        if (mpv.state() != QProcess::NotRunning) {
            mpv.kill();
            mpv.waitForFinished();
        }
    }

    // Starts mpv and waits until its player is on the bus.
    bool startMpv()
    {
        const QString folder = home.path() + QStringLiteral("/music");
        QImage cover(500, 500, QImage::Format_RGB32);
        cover.fill(kCoverColour);
        QFile song(folder + QStringLiteral("/song.wav"));
        if (!QDir().mkpath(folder) || !song.open(QIODevice::WriteOnly) || song.write(test::silentWav(240'000)) <= 0
            || !cover.save(folder + QStringLiteral("/cover.png")))
            return false;
        song.close();
        mpv.setProgram(QStringLiteral("mpv"));
        mpv.setArguments({QStringLiteral("--no-video"), QStringLiteral("--ao=null"), QStringLiteral("--no-terminal"),
                          QStringLiteral("--force-media-title=Bus Song"), QStringLiteral("--start=32"),
                          QStringLiteral("--pause"), folder + QStringLiteral("/song.wav")});
        mpv.setStandardOutputFile(QProcess::nullDevice());
        mpv.setStandardErrorFile(QProcess::nullDevice());
        mpv.start();
        if (!mpv.waitForStarted())
            return false;
        QDBusConnection watch = bus.connect(QStringLiteral("watch"));
        return QTest::qWaitFor([&] { return watch.interface()->isServiceRegistered(QString::fromLatin1(kMpvName)); },
                               kJoinMs);
    }

    // The objects the application builds at start, and its controller.
    void start()
    {
        root = std::make_unique<CompositionRoot>();
        settings = root->coordinatorParts().makeSettings();
        music = makeMusicController(root->objects(), *settings);
        readers = std::make_unique<NowPlayingReaders>(*music, root->objects().netEaseSource, root->objects().spotifySource);
    }

    // Polls as the controller's timer does until it shows mpv's track, its
    // length and cover read (the plugin publishes them one by one).
    bool followsMpv()
    {
        return QTest::qWaitFor(
            [this] {
                music->pollNowPlaying();
                const TrackInfo track = music->currentTrack();
                return track.title == QLatin1String("Bus Song") && track.duration == 240 && track.artworkData;
            },
            kJoinMs);
    }

    // What the system's now-playing centre reads of mpv now.
    std::optional<LiveTrack> readCentre()
    {
        QFuture<std::optional<LiveTrack>> reading =
            QtConcurrent::run([this] { return root->objects().systemMedia.fetchNowPlaying(); });
        return QTest::qWaitFor([&] { return reading.isFinished(); }, kJoinMs) ? reading.result() : std::nullopt;
    }

    static inline const QColor kCoverColour{20, 160, 90};

    test::TempHome home;
    test::PrivateSessionBus bus;
    QProcess mpv;
    std::unique_ptr<CompositionRoot> root;
    std::unique_ptr<WidgetSettings> settings;
    std::unique_ptr<MusicController> music;
    std::unique_ptr<NowPlayingReaders> readers;
};

TEST_F(SystemPlayersTest, ASilentSessionBusHoldsUpNoStartAndItsPlayersJoinOnceItAnswers)
{
    ASSERT_TRUE(startMpv());
    bus.pause();
    // Should the start wait on the bus, the bus is woken after a while so
    // that the test ends (failed) instead of waiting with it.
    std::atomic<bool> started = false;
    std::thread watchdog([&] {
        for (int waited = 0; waited < 2 * kPromptStartMs && !started; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bus.resume();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    start();
    const qint64 startMs = elapsed.elapsed();
    // A reading while the bus is silent gives nothing, after a time limit.
    elapsed.restart();
    QFuture<std::optional<LiveTrack>> silent =
        QtConcurrent::run([this] { return root->objects().systemMedia.fetchNowPlaying(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.isFinished(); }, kPromptStartMs));
    const qint64 silentReadMs = elapsed.elapsed();
    started = true;
    watchdog.join();
    EXPECT_LT(startMs, kPromptStartMs);
    EXPECT_LT(silentReadMs, kPromptStartMs);
    ASSERT_TRUE(silent.isFinished());
    EXPECT_FALSE(silent.result());

    bus.resume();
    EXPECT_TRUE(followsMpv());
    EXPECT_EQ(root->objects().mpris.followedPlayer(), QString::fromLatin1(kMpvName));
}

TEST_F(SystemPlayersTest, TheApplicationStartsAtOnceOverASilentSessionBus)
{
    const QString runtime = home.path() + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home.setEnv("XDG_RUNTIME_DIR", runtime.toUtf8());
    home.setEnv("HOME", home.path().toUtf8());
    home.setEnv("QT_QPA_PLATFORM", "offscreen");
    home.setEnv(StartupProbe::kVariable, "paint");
    bus.pause();
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(HALVANE_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted());
    // The probe reports the first frame and ends the application.
    const bool ended = app.waitForFinished(2 * kPromptStartMs);
    if (!ended) {
        app.kill();
        app.waitForFinished();
    }
    EXPECT_TRUE(ended) << "no first frame while the bus is silent";
    EXPECT_TRUE(app.readAllStandardOutput().contains("main-to-paint-ms="));
}

TEST_F(SystemPlayersTest, TheNowPlayingPageOverTheNetEaseShelfShowsAndSeeksTheFollowedPlayer)
{
    ASSERT_TRUE(startMpv());
    start();
    CompositionRoot::Objects& objects = root->objects();
    objects.store.setBackend(LibraryBackend::netease);
    ASSERT_TRUE(followsMpv());
    test::ApplicationViews views(objects, *music);
    ApplicationShopViewServices& shop = views.shop;
    ApplicationWidgetServices& widget = views.widget;

    // The time and length the widget shows.
    const PlaybackReadings readings = shop.playbackReadings();
    EXPECT_NEAR(currentPlaybackTime(readings), 32, 1);
    EXPECT_NEAR(currentPlaybackDuration(readings), 240, 1);
    EXPECT_EQ(currentPlaybackTitle(readings), QStringLiteral("Bus Song"));
    const PlaybackTimes::Clock shown =
        PlaybackTimes::widgetTimes(widget.libraryBackend(), widget.playerReading(), widget.currentTrack());
    EXPECT_EQ(currentPlaybackTime(readings), shown.time);
    EXPECT_EQ(currentPlaybackDuration(readings), shown.duration);

    // The player's cover, as the widget shows it.
    const QImage cover = shop.followedTrackCover();
    ASSERT_FALSE(cover.isNull());
    EXPECT_EQ(cover, widget.coverImage(music->currentTrack()));
    EXPECT_EQ(cover.pixelColor(cover.rect().center()), kCoverColour);

    // A click halfway along the page's bar moves the player to 2:00.
    StoreTransportServices transport({objects.store, *music, objects.sources});
    RecordShopSelectionState selection;
    TransportActions actions(shop, transport, selection);
    actions.seekFromProgressBar(300, 600);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<LiveTrack> now = readCentre();
            return now && std::abs(now->track.position - 120) < 2;
        },
        kJoinMs));
}

} // namespace
} // namespace halvane
