/*
 * Exercises the eight-row demo player: choosing and stepping rows, loading clips, progress,
 * seeking, failures and the packaged audio. Most tests use fake media players and a manual
 * scheduler, so a position or length set on the fake reaches the demo only when the scheduler is
 * advanced by one progress interval. Each loaded clip adds a player to `players.made` and a
 * "demoPlayed" signal to the telemetry, and the tests count both to tell a fresh load from a
 * resume. The last tests read the real clips and play one with the real media player.
 */
#include "playback/demo_preview_player.h"

#include "platform/preferences.h"
#include "support/fake_media_player.h"
#include "support/manual_scheduler.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

class DemoPreviewPlayerTest : public ::testing::Test {
protected:
    // One title for each "demoPlayed" signal, in the order sent and with repeats kept, so a clip
    // that is loaded twice shows up twice.
    QStringList playedTitles() const
    {
        QStringList titles;
        for (const auto& signal : telemetry.sent) {
            if (signal.type == QStringLiteral("demoPlayed"))
                titles << signal.value(QStringLiteral("track"));
        }
        return titles;
    }

    // Rows count from 0 while ids count from 1: title(3) belongs to "demo-4".
    QString title(int row) const { return demo.tracks().at(row).title; }
    // The newest player made, so the result changes once the demo loads another clip. Keep the
    // pointer beforehand when the older player is needed.
    test::FakeMediaPlayer* player() const { return players.last(); }

    // Events are processed after the finish, so that a queued reaction has run before the test
    // looks at the row.
    void finishClip()
    {
        player()->finish();
        QCoreApplication::processEvents();
    }

    test::TempHome home;
    // Before the player is built: it reads the clip server once.
    bool clipServerSet = (home.setEnv("HALVANE_ENDPOINT_PREVIEWS", "https://clips.example/"), true);
    test::ManualScheduler scheduler;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    test::RecordingTelemetry telemetry{*preferences};
    test::FakeMediaPlayerFactory players;
    // Last, because it uses the scheduler, the telemetry and the factory, and because the clip
    // server has to be in the environment by the time it is built.
    DemoPreviewPlayer demo{scheduler, telemetry, players.factory()};
};

} // namespace

TEST_F(DemoPreviewPlayerTest, EightRowsStartingIdleOnTheFourth)
{
    ASSERT_EQ(demo.tracks().size(), 8);
    // The cover index is not the row number: row 1 shows cover 5 and row 4 shows cover 1.
    const int covers[] = {5, 3, 2, 1, 4, 6, 7, 8};
    for (int i = 0; i < 8; ++i) {
        const DemoTrack& row = demo.tracks().at(i);
        EXPECT_EQ(row.id, QStringLiteral("demo-%1").arg(i + 1));
        EXPECT_EQ(row.coverResourceIndex, covers[i]);
        EXPECT_TRUE(row.previewURL.startsWith(QStringLiteral("https://clips.example/"))) << row.previewURL.toStdString();
        EXPECT_TRUE(row.previewURL.endsWith(QStringLiteral(".m4a")));
    }
    EXPECT_EQ(demo.currentTrack().id, QStringLiteral("demo-4"));
    EXPECT_EQ(demo.duration(), 30.0);
    EXPECT_FALSE(demo.isPlaying());
    EXPECT_FALSE(demo.hasPlayer());

    // Selecting clamps, unlike play() and step(), which wrap: -4 gives the first row and 40 the
    // eighth.
    demo.setSelectedIndex(-4);
    EXPECT_EQ(demo.currentTrack().id, QStringLiteral("demo-1"));
    demo.setSelectedIndex(40);
    EXPECT_EQ(demo.currentTrack().id, QStringLiteral("demo-8"));
    EXPECT_TRUE(players.made.isEmpty()) << "picking a card loads nothing";
}

TEST_F(DemoPreviewPlayerTest, IndicesWrapBothWays)
{
    // One past the end is row 0, and -1 is row 7.
    demo.play(8);
    EXPECT_EQ(demo.selectedIndex(), 0);
    EXPECT_EQ(player()->source(), QUrl(demo.tracks().at(0).previewURL));
    demo.play(-1);
    EXPECT_EQ(demo.selectedIndex(), 7);

    // Pauses the running clip; the toggle after play(0) pauses again, so the steps below only move
    // the selection.
    demo.togglePlayback();
    demo.play(0);
    demo.togglePlayback();
    demo.step(-1);
    EXPECT_EQ(demo.selectedIndex(), 7);
    // From row 7, 7 + 9 = 16, which is 0 modulo 8.
    demo.step(9);
    EXPECT_EQ(demo.selectedIndex(), 0);
    // From row 0, -17 + 24 = 7. A bare C++ remainder would give -1 here, so this needs more than
    // `%`.
    demo.step(-17);
    EXPECT_EQ(demo.selectedIndex(), 7);
}

TEST_F(DemoPreviewPlayerTest, ToggleResumesTheLoadedClipWithoutASecondSignal)
{
    QSignalSpy playing(&demo, &DemoPreviewPlayer::isPlayingChanged);
    demo.togglePlayback();
    ASSERT_EQ(players.made.size(), 1);
    EXPECT_TRUE(demo.isPlaying());
    EXPECT_EQ(demo.loadedTrackId(), QStringLiteral("demo-4"));
    EXPECT_EQ(player()->state(), MediaPlayer::State::playing);

    // The demo takes the position from the player on a progress tick; without the advance
    // currentTime() would still be the old value.
    player()->setPosition(12.5);
    scheduler.advance(DemoPreviewPlayer::kProgressIntervalMs);
    EXPECT_EQ(demo.currentTime(), 12.5);

    demo.togglePlayback();
    EXPECT_FALSE(demo.isPlaying());
    EXPECT_EQ(player()->state(), MediaPlayer::State::paused);
    demo.togglePlayback();
    EXPECT_EQ(players.made.size(), 1) << "the same player resumes";
    EXPECT_EQ(player()->state(), MediaPlayer::State::playing);
    EXPECT_EQ(demo.currentTime(), 12.5);
    // Resuming is no new play, so the title is there once although the clip was started twice.
    EXPECT_EQ(playedTitles(), QStringList{title(3)});
    // Playing, paused, playing again: one notice for each change.
    EXPECT_EQ(playing.count(), 3);
}

TEST_F(DemoPreviewPlayerTest, SteppingWhilePlayingStartsTheNewRowAndWhilePausedOnlyMoves)
{
    // Row 2 loads the first player and the step to row 3 the second, since each clip gets a player
    // of its own.
    demo.play(2);
    demo.step(1);
    EXPECT_EQ(demo.loadedTrackId(), QStringLiteral("demo-4"));
    EXPECT_EQ(players.made.size(), 2);
    // The replaced player may be deleted already or still await deletion; either is fine as long
    // as it no longer plays.
    EXPECT_TRUE(players.made.first().isNull() || players.made.first()->state() == MediaPlayer::State::paused)
        << "the old clip is stopped";

    demo.togglePlayback();
    // A position other than 0 is needed here, or the later check that stepping resets the time
    // would prove nothing.
    player()->setPosition(9);
    scheduler.advance(DemoPreviewPlayer::kProgressIntervalMs);
    // Moving while paused drops the loaded clip, so the next toggle has to load row 4 and cannot
    // resume row 3.
    demo.step(1);
    EXPECT_FALSE(demo.isPlaying());
    EXPECT_EQ(demo.selectedIndex(), 4);
    EXPECT_EQ(demo.loadedTrackId(), std::nullopt);
    EXPECT_EQ(demo.currentTime(), 0);
    EXPECT_EQ(players.made.size(), 2) << "nothing loads while paused";

    demo.togglePlayback();
    ASSERT_EQ(players.made.size(), 3);
    EXPECT_EQ(player()->source(), QUrl(demo.tracks().at(4).previewURL));
    EXPECT_EQ(demo.currentTime(), 0);
    // Row 4 is reported when it starts to play and not when it was stepped to.
    EXPECT_EQ(playedTitles(), (QStringList{title(2), title(3), title(4)}));
}

TEST_F(DemoPreviewPlayerTest, AClipsEndPlaysTheNextRowAndWrapsToTheFirst)
{
    // Starts at row 6 so that two ends cover both the plain advance to 7 and the wrap to 0.
    demo.play(6);
    finishClip();
    EXPECT_EQ(demo.selectedIndex(), 7);
    EXPECT_TRUE(demo.isPlaying());
    finishClip();
    EXPECT_EQ(demo.selectedIndex(), 0);
    EXPECT_EQ(demo.loadedTrackId(), QStringLiteral("demo-1"));
    EXPECT_EQ(playedTitles(), (QStringList{title(6), title(7), title(0)}));

    // An old clip's late notice does nothing once its player was replaced.
    QPointer<test::FakeMediaPlayer> old = player();
    // Replaces the player of row 0. If its late finish still counted, the row would move on from 3
    // to 4.
    demo.play(3);
    if (old)
        old->finish();
    QCoreApplication::processEvents();
    EXPECT_EQ(demo.selectedIndex(), 3);
}

TEST_F(DemoPreviewPlayerTest, ProgressAndSeeking)
{
    // There is no player yet, so this seek does not appear in the player's list of seeks checked
    // further down.
    demo.seek(12);
    EXPECT_EQ(demo.currentTime(), 12) << "without a player only the position moves";

    demo.play(0);
    // The length given by the player replaces the nominal 30 s at the next tick, and from then on
    // limits seeking.
    player()->setDuration(29.4);
    player()->setPosition(std::nan(""));
    scheduler.advance(DemoPreviewPlayer::kProgressIntervalMs);
    EXPECT_EQ(demo.duration(), 29.4);
    EXPECT_EQ(demo.currentTime(), 0) << "a position that is not a number is ignored";

    demo.seek(-5);
    demo.seek(100);
    EXPECT_EQ(demo.currentTime(), 29.4);
    // Targets are clamped before they reach the player: -5 becomes 0 and 100 becomes 29.4.
    EXPECT_EQ(player()->seeks, (QList<double>{0, 29.4}));

    player()->setDuration(0);
    scheduler.advance(DemoPreviewPlayer::kProgressIntervalMs);
    EXPECT_EQ(demo.duration(), 29.4) << "an unknown length keeps the last one";
}

TEST_F(DemoPreviewPlayerTest, AfterTheShelfEndsThePreviewToggleBuildsANewPlayer)
{
    demo.play(5);
    // Moves the time away from 0 so that the reset by endPreview() can be seen.
    player()->setPosition(7);
    scheduler.advance(DemoPreviewPlayer::kProgressIntervalMs);
    QPointer<test::FakeMediaPlayer> first = player();

    demo.endPreview();
    EXPECT_FALSE(demo.isPlaying());
    EXPECT_EQ(demo.currentTime(), 0);
    EXPECT_FALSE(demo.hasPlayer());
    EXPECT_EQ(demo.loadedTrackId(), std::nullopt);
    EXPECT_EQ(scheduler.pendingCount(), 0) << "the progress timer is gone";
    // Deferred deletion needs its own event delivered; asking for that type explicitly runs it
    // here, where no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the old player is released";

    demo.togglePlayback();
    EXPECT_EQ(players.made.size(), 2);
    // Ending the preview drops the clip but keeps the selection, so the toggle plays row 5 again.
    EXPECT_EQ(demo.loadedTrackId(), QStringLiteral("demo-6"));
    // The same title twice: after endPreview() the clip is loaded anew, which counts as another
    // play.
    EXPECT_EQ(playedTitles(), (QStringList{title(5), title(5)}));
}

TEST_F(DemoPreviewPlayerTest, AClipAddressThatIsNoURLPlaysNothing)
{
    // The fixture's own demo has already taken its address, so a second one is built to read this
    // one.
    home.setEnv("HALVANE_ENDPOINT_PREVIEWS", "http://[broken");
    DemoPreviewPlayer broken(scheduler, telemetry, players.factory());
    broken.play(0);
    // The factory is shared with the fixture's demo, which has not played either, so any player
    // made would be counted.
    EXPECT_TRUE(players.made.isEmpty());
    EXPECT_FALSE(broken.isPlaying());
    EXPECT_TRUE(playedTitles().isEmpty());
}

TEST_F(DemoPreviewPlayerTest, AClipThatCannotPlayEndsThePlayingState)
{
    QSignalSpy playing(&demo, &DemoPreviewPlayer::isPlayingChanged);
    demo.play(2);
    ASSERT_TRUE(demo.isPlaying());
    player()->fail(QStringLiteral("Not Found"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(demo.isPlaying());
    EXPECT_FALSE(demo.hasPlayer());
    // One change to playing and one back; the failure is not announced a second time.
    EXPECT_EQ(playing.size(), 2);

    // The next try builds a new player; a late failure of the old one changes nothing.
    test::FakeMediaPlayer* failed = player();
    demo.togglePlayback();
    ASSERT_EQ(players.made.size(), 2);
    EXPECT_TRUE(demo.isPlaying());
    // Comes from the first player while the second one plays, so the demo must tell them apart or
    // it would stop the new clip.
    Q_EMIT failed->errorOccurred(QStringLiteral("late"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(demo.isPlaying());
}

// The demo plays the clips packaged with the application, with the real
// media player, when no preview server is named.
class PackagedDemoClipsTest : public ::testing::Test {
protected:
    test::TempHome home;
    bool noClipServer = (home.setEnv("HALVANE_ENDPOINT_PREVIEWS", QByteArray()), true);
    test::ManualScheduler scheduler;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    test::RecordingTelemetry telemetry{*preferences};
};

// The length of an Ogg Vorbis stream in seconds: the last page's granule
// position (samples) over the identification header's sample rate; -1 when
// the bytes are no such stream.
double oggVorbisSeconds(const QByteArray& bytes)
{
    // The length 7 takes in the leading type byte. Counted from here, the sample rate sits at 7 +
    // 4 (version) + 1 (channels) = 12 and takes 4 bytes, hence the check for 16.
    const qsizetype header = bytes.indexOf(QByteArray("\x01vorbis", 7));
    // The last page is used because granule positions count samples from the start of the stream.
    // The field lies at offset 6, after "OggS", a version and a flag byte, and its 8 bytes end at
    // 14.
    const qsizetype lastPage = bytes.lastIndexOf("OggS");
    if (header < 0 || lastPage < 0 || bytes.size() < header + 16 || bytes.size() < lastPage + 14)
        return -1;
    // Reads a little-endian number from its highest byte down: 44 AC 00 00 becomes 0xAC44 = 44100.
    // The quint8 cast keeps a byte such as 0xAC from being sign-extended, which would set all the
    // higher bits. The caller has to check the range first.
    auto little = [&bytes](qsizetype at, int count) {
        quint64 value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes[at + i]);
        return value;
    };
    const quint64 rate = little(header + 12, 4);
    const quint64 samples = little(lastPage + 6, 8);
    // For example 1,323,000 samples at 44,100 per second are 30 s. A rate of 0 gives -1 and avoids
    // the division.
    return rate > 0 ? double(samples) / double(rate) : -1;
}

TEST_F(PackagedDemoClipsTest, EachClipLastsAsLongAsThePreviewSays)
{
    test::FakeMediaPlayerFactory players;
    DemoPreviewPlayer demo{scheduler, telemetry, players.factory()};
    for (const DemoTrack& track : demo.tracks()) {
        // Turns the URL into a resource path QFile can open: qrc:/demo/demo-1.ogg has the path
        // /demo/demo-1.ogg, and with the colon in front it is :/demo/demo-1.ogg.
        QFile clip(u':' + QUrl(track.previewURL).path());
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly)) << track.previewURL.toStdString();
        // "30 秒" on the preview's badge and a 0:30 total.
        EXPECT_NEAR(oggVorbisSeconds(clip.readAll()), 30.0, 0.1) << track.previewURL.toStdString();
    }
}

TEST_F(PackagedDemoClipsTest, EightSmallPackagedClips)
{
    test::FakeMediaPlayerFactory players;
    DemoPreviewPlayer demo{scheduler, telemetry, players.factory()};
    ASSERT_EQ(demo.tracks().size(), 8);
    for (int i = 0; i < 8; ++i) {
        const QString address = demo.tracks().at(i).previewURL;
        EXPECT_EQ(address, QStringLiteral("qrc:/demo/demo-%1.ogg").arg(i + 1));
        const QFileInfo clip(u':' + QUrl(address).path());
        EXPECT_TRUE(clip.isFile()) << address.toStdString();
        // The limit is 102,400 bytes a clip, which keeps all eight below 800 KiB in the program.
        EXPECT_LT(clip.size(), 100 * 1024) << address.toStdString();
    }
}

TEST_F(PackagedDemoClipsTest, TheFirstDemoRecordPlaysUnderTheOffscreenPlatform)
{
    // Takes the real player's factory, so decoding and the clip's own clock are part of this test.
    DemoPreviewPlayer demo{scheduler, telemetry, &MediaPlayer::create};
    demo.play(0);
    ASSERT_TRUE(demo.isPlaying());
    // The progress timer runs on virtual time; the clip on real time.
    const bool progressed = QTest::qWaitFor(
        [&] {
            // Each poll fires one progress tick, which copies the real player's position into the
            // demo. More than 0.5 s has to show within 15 s of real time, which leaves a slow
            // machine time to start.
            scheduler.advance(DemoPreviewPlayer::kProgressIntervalMs);
            return demo.currentTime() > 0.5;
        },
        15'000);
    EXPECT_TRUE(progressed) << "position " << demo.currentTime();
    EXPECT_TRUE(demo.isPlaying());
    // The bounds are loose because the length now comes from the decoder and no longer from the
    // nominal 30 s.
    EXPECT_GT(demo.duration(), 29.0);
    EXPECT_LE(demo.duration(), 30.5);
    demo.endPreview();
}
