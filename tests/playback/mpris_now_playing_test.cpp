/*
 * Checks reading and steering media players over D-Bus through the MPRIS interface, on a private
 * session bus with fake players. A fetch reads the players and picks one to follow; later commands
 * go to that player, so a test has to fetch before it sends. The fakes mostly live on the test's
 * thread and answer only while it processes events, which is why fetches run on a worker and waits
 * keep the event loop turning. The choice between players has a test of its own without a bus, and
 * the last test measures the memory left behind by huge metadata.
 */
#include "playback/mpris_now_playing.h"

#include "playback/desktop_now_playing.h"
#include "playback/mpris_player_choice.h"
#include "platform/heap_retention.h"
#include "media/cover_test_images.h"
#include "support/fake_mpris_player.h"
#include "support/manual_scheduler.h"
#include "support/private_session_bus.h"
#include "support/resident_memory.h"
#include "support/recording_now_playing_centre.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

namespace {

// A fixed start for the manual clock, so that time passes only where a test advances it.
const QDateTime kMprisNow = QDateTime(QDate(2025, 3, 1), QTime(8, 0), QTimeZone::utc());
constexpr int kCommandWaitMs = 5000;

// MPRIS lengths are in microseconds: 200,000,000 is the 200 s the tests expect, and the two
// artists read as "Ana, Bo". An invalid `trackId`, the default, leaves the entry out altogether.
QVariantMap songMetadata(const QString& title, const QVariant& trackId = {})
{
    QVariantMap metadata{
        {QStringLiteral("xesam:title"), title},
        {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Ana"), QStringLiteral("Bo")}},
        {QStringLiteral("xesam:album"), QStringLiteral("Album")},
        {QStringLiteral("mpris:length"), qlonglong(200'000'000)},
    };
    if (trackId.isValid())
        metadata.insert(QStringLiteral("mpris:trackid"), trackId);
    return metadata;
}

class MprisNowPlayingTest : public ::testing::Test {
protected:
    // The centre reads on a worker thread, as the poll does, while this
    // thread answers for the fake players.
    std::optional<LiveTrack> fetch()
    {
        // Calling the centre directly on this thread would block the very event loop the fakes
        // need for their answers, and the reading would run into its time limit.
        QFuture<std::optional<LiveTrack>> reading = QtConcurrent::run([this] { return centre.fetchNowPlaying(); });
        // The loop ends only when the worker is done, so result() below does not block.
        while (!reading.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return reading.result();
    }

    // Waits (a few seconds at most) for `player` to have `count` commands.
    QList<QStringList> awaitCommands(const FakeMprisPlayer& player, qsizetype count)
    {
        // `count` is the total since the player was made and not the number still to come. On a
        // timeout the commands so far are returned, and the caller's comparison then shows what is
        // missing.
        const QDeadlineTimer deadline(kCommandWaitMs);
        while (player.commands().size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return player.commands();
    }

    TempHome home;
    // Declared before the centre, which is given a connection to it; the centre is therefore
    // destroyed first.
    PrivateSessionBus bus;
    ManualScheduler clock{kMprisNow};
    // Players of this process are read too: they are the test's fakes.
    MprisNowPlaying centre{bus.connect(QStringLiteral("reader")), clock, 0};
};

} // namespace

TEST_F(MprisNowPlayingTest, ReadsThePlayingPlayerIntoALiveTrack)
{
    ASSERT_TRUE(bus.isRunning());
    FakeMprisPlayer mpv(bus, QStringLiteral("mpv"), QStringLiteral("mpv"));
    ASSERT_TRUE(mpv.isPublished());
    mpv.setStatus(QStringLiteral("Playing"));
    mpv.setMetadata(songMetadata(QStringLiteral("Song")));
    // 42,500,000 µs reads as 42.5 s.
    mpv.setPositionUs(42'500'000);

    const std::optional<LiveTrack> live = fetch();
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->isPlaying);
    EXPECT_EQ(live->track.title, QStringLiteral("Song"));
    EXPECT_EQ(live->track.artist, QStringLiteral("Ana, Bo"));
    EXPECT_EQ(live->track.album, QStringLiteral("Album"));
    EXPECT_DOUBLE_EQ(live->track.duration, 200);
    EXPECT_DOUBLE_EQ(live->track.position, 42.5);
    EXPECT_EQ(live->track.source, MusicSource::systemMedia);
    EXPECT_TRUE(centre.isAvailable());
    EXPECT_EQ(centre.followedPlayer(), mpv.busName());

    // A paused player is still reported when no other plays; only the flag changes.
    mpv.setStatus(QStringLiteral("Paused"));
    EXPECT_FALSE(fetch()->isPlaying);
}

TEST_F(MprisNowPlayingTest, ThePlayersNameAndDesktopEntryChooseTheSource)
{
    struct Case {
        const char* name;
        const char* desktopEntry;
        MusicSource source;
    };
    // The bus name may decide alone, as in the first case, or the desktop entry when the name is
    // that of a browser engine, as in the second. A player that matches neither is plain system
    // media.
    const Case cases[] = {
        {"netease", "", MusicSource::netease},
        {"chromium.instance42", "netease-cloud-music", MusicSource::netease},
        {"spotify", "spotify", MusicSource::spotify},
        {"qqmusic", "", MusicSource::qqMusic},
        {"vlc.instance7", "vlc", MusicSource::systemMedia},
    };
    for (const Case& c : cases) {
        // Leaves the bus at the end of each round, so the next case is read without a rival.
        FakeMprisPlayer player(bus, QString::fromLatin1(c.name), QString::fromLatin1(c.desktopEntry));
        player.setStatus(QStringLiteral("Playing"));
        player.setMetadata(songMetadata(QStringLiteral("Song")));
        const std::optional<LiveTrack> live = fetch();
        ASSERT_TRUE(live) << c.name;
        EXPECT_EQ(live->track.source, c.source) << c.name;
    }
}

TEST_F(MprisNowPlayingTest, FollowsThePlayerThatStartedLastAndLetsGoOfOneThatQuits)
{
    FakeMprisPlayer first(bus, QStringLiteral("first"));
    FakeMprisPlayer second(bus, QStringLiteral("second"));
    first.setStatus(QStringLiteral("Playing"));
    first.setMetadata(songMetadata(QStringLiteral("One")));
    second.setStatus(QStringLiteral("Paused"));
    second.setMetadata(songMetadata(QStringLiteral("Two")));
    EXPECT_EQ(fetch()->track.title, QStringLiteral("One"));

    second.setStatus(QStringLiteral("Playing"));   // both play: the newer start wins
    EXPECT_EQ(fetch()->track.title, QStringLiteral("Two"));
    // The same state read again is no new start, so the choice does not swing back to the first
    // player.
    EXPECT_EQ(fetch()->track.title, QStringLiteral("Two"));

    // The first player has been playing all along, so it is followed again at once.
    second.quit();
    EXPECT_EQ(fetch()->track.title, QStringLiteral("One"));
    first.quit();
    EXPECT_FALSE(fetch());
    EXPECT_FALSE(centre.isAvailable());
    centre.send({QStringLiteral("play")});   // no one to send to
}

TEST_F(MprisNowPlayingTest, APlayerThatNamesNoTrackNeverTakesTheShownTrackOrTheControls)
{
    FakeMprisPlayer mpv(bus, QStringLiteral("mpv"));
    mpv.setStatus(QStringLiteral("Playing"));
    // The track id is what lets the seeks below be sent as SetPosition, which names the track it
    // applies to.
    mpv.setMetadata(songMetadata(QStringLiteral("Song"), QVariant::fromValue(QDBusObjectPath("/track/1"))));
    ASSERT_EQ(fetch()->track.title, QStringLiteral("Song"));

    QVariantMap withoutTitle = songMetadata(QStringLiteral("x"));
    withoutTitle.remove(QStringLiteral("xesam:title"));
    struct Case {
        const char* name;
        QVariant metadata;
    };
    const Case cases[] = {
        {"no title", withoutTitle},
        {"empty title", songMetadata(QString())},
        {"blank title", songMetadata(QStringLiteral("  "))},
        {"title of another type", QVariantMap{{QStringLiteral("xesam:title"), 42}}},
        {"metadata of another type", QStringLiteral("Song")},
        {"no metadata", QVariantMap()},
    };
    // Each round publishes a new player that starts after mpv. By the rule of the latest start it
    // would win, so only its lack of a usable title keeps mpv followed.
    for (const Case& c : cases) {
        FakeMprisPlayer titleless(bus, QStringLiteral("titleless"));
        // Takes any variant, so metadata that is not even a map can be published.
        titleless.setMetadataValue(c.metadata);
        titleless.setStatus(QStringLiteral("Playing"));   // started after mpv
        const std::optional<LiveTrack> live = fetch();
        ASSERT_TRUE(live) << c.name;
        EXPECT_EQ(live->track.title, QStringLiteral("Song")) << c.name;
        EXPECT_EQ(centre.followedPlayer(), mpv.busName()) << c.name;
        // mpv's log grows over the rounds, by two each; this mark lets mid() cut out the two
        // commands of the present one.
        const qsizetype sent = mpv.commands().size();
        centre.send({QStringLiteral("next-track")});
        centre.send({QStringLiteral("seek"), QStringLiteral("30")});
        // 30 s go out as 30,000,000 µs.
        EXPECT_EQ(awaitCommands(mpv, sent + 2).mid(sent),
                  (QList<QStringList>{{"Next"}, {"SetPosition", "/track/1", "30000000"}})) << c.name;
        EXPECT_TRUE(titleless.commands().isEmpty()) << c.name;
    }

    // Alone, a player without a track is not followed at all.
    mpv.quit();
    // Never given metadata, so it plays without a track from its first reading on.
    FakeMprisPlayer titleless(bus, QStringLiteral("titleless"));
    titleless.setStatus(QStringLiteral("Playing"));
    EXPECT_FALSE(fetch());
    EXPECT_FALSE(centre.isAvailable());
    // Once it names a track, it is followed.
    titleless.setMetadata(songMetadata(QStringLiteral("Named")));
    EXPECT_EQ(fetch()->track.title, QStringLiteral("Named"));
    EXPECT_EQ(centre.followedPlayer(), titleless.busName());
}

TEST(MprisPlayerChoice, PlayingFirstThenTheLatestStartThenTheLatestChange)
{
    // Builds readings by hand, so the order of starts and changes is set by the sequence of
    // choose() calls and no bus or clock has a part in it.
    auto player = [](const char* name, const char* status, const char* title) {
        MprisPlayerReading reading;
        reading.busName = QString::fromLatin1(name);
        reading.playbackStatus = QString::fromLatin1(status);
        reading.title = QString::fromLatin1(title);
        return reading;
    };
    MprisPlayerChoice choice;
    // An empty text stands for no player chosen, which a real name cannot be mistaken for.
    auto chosen = [&choice](const QList<MprisPlayerReading>& players) {
        const auto followed = choice.choose(players);
        return followed ? followed->busName : QString();
    };
    // The choice compares each list with the one before it. Here only b plays; in the next list a
    // goes from Paused to Playing while b plays on, which makes a the latest start.
    EXPECT_EQ(chosen({player("a", "Paused", "x"), player("b", "Playing", "y")}), "b");
    // Both play from the same reading on: the one followed stays.
    EXPECT_EQ(chosen({player("a", "Playing", "x"), player("b", "Playing", "y")}), "a");
    // Nothing changed since the last list, so there is no newer start and a stays.
    EXPECT_EQ(chosen({player("a", "Playing", "x"), player("b", "Playing", "y")}), "a");
    // b pauses and plays again: the later start.
    EXPECT_EQ(chosen({player("a", "Playing", "x"), player("b", "Paused", "y")}), "a");
    // b was paused in the list before, so its start is now the newer one.
    EXPECT_EQ(chosen({player("a", "Playing", "x"), player("b", "Playing", "y")}), "b");
    // None plays: the one that changed last.
    EXPECT_EQ(chosen({player("a", "Paused", "x"), player("b", "Playing", "y")}), "b");
    // b has just gone from Playing to Paused and a has not changed, so b changed last.
    EXPECT_EQ(chosen({player("a", "Paused", "x"), player("b", "Paused", "y")}), "b");
    // A new title counts as a change even while paused: a goes from "x" to "next" and takes over.
    EXPECT_EQ(chosen({player("a", "Paused", "next"), player("b", "Paused", "y")}), "a");
    EXPECT_EQ(chosen({}), "");
}

TEST_F(MprisNowPlayingTest, MalformedMetadataLosesOnlyWhatIsMalformed)
{
    // One character over the limit, the smallest text that has to be refused.
    const QString huge(MprisPlayerReading::kMaximumTextLength + 1, u'x');
    struct Case {
        const char* name;
        QString key;
        QVariant value;
        // False where the title itself is unusable: the player then counts as having no track, and
        // the expected artist and length are not looked at.
        bool reported;
        QString artist;
        double duration;
    };
    const Case cases[] = {
        {"title of another type", "xesam:title", 42, false, {}, 0},
        {"huge title", "xesam:title", huge, false, {}, 0},
        {"artist of another type", "xesam:artist", 3.5, true, QString::fromUtf8("未知艺人"), 200},
        {"huge artist", "xesam:artist", QStringList{huge}, true, QString::fromUtf8("未知艺人"), 200},
        {"one artist as a string", "xesam:artist", QStringLiteral("Solo"), true, "Solo", 200},
        {"length as text", "mpris:length", QStringLiteral("200"), true, "Ana, Bo", 200},
        {"length unsigned", "mpris:length", qulonglong(90'000'000), true, "Ana, Bo", 90},
        {"track id as a number", "mpris:trackid", 7, true, "Ana, Bo", 200},
    };
    // Serves all the cases; its metadata is replaced as a whole, so nothing carries over from one
    // case to the next.
    FakeMprisPlayer player(bus, QStringLiteral("odd"));
    player.setStatus(QStringLiteral("Playing"));
    for (const Case& c : cases) {
        QVariantMap metadata = songMetadata(QStringLiteral("Song"));
        // Overwrites the good entry of the same key, or adds one for the track id, so a single
        // entry is odd in each case.
        metadata.insert(c.key, c.value);
        player.setMetadata(metadata);
        const std::optional<LiveTrack> live = fetch();
        // Compared before `live` is used, since some cases rightly give nothing to look into.
        ASSERT_EQ(live.has_value(), c.reported) << c.name;
        if (!live)
            continue;
        EXPECT_EQ(live->track.artist, c.artist) << c.name;
        EXPECT_DOUBLE_EQ(live->track.duration, c.duration) << c.name;
    }
}

TEST_F(MprisNowPlayingTest, CoverFilesAreReadWithinTheCoverLimitsAndWebCoversLeftToTheLoader)
{
    const QString cover = home.path() + QStringLiteral("/cover.png");
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(cover));
    const QString notAPicture = home.path() + QStringLiteral("/notes.png");
    QFile notes(notAPicture);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("just text") > 0);
    // Closing writes out what QFile still buffers; before that the centre could find the file
    // empty.
    notes.close();
    // A picture the player has not finished writing.
    const QString halfWritten = home.path() + QStringLiteral("/half.bmp");
    QFile half(halfWritten);
    // The header of the first half announces 300 by 300 pixels, but the rows that follow are cut
    // short.
    const QByteArray bmp = test::bmpBytes(300, 300);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly) && half.write(bmp.left(bmp.size() / 2)) > 0);
    half.close();
    const QString hundredMegabytes = home.path() + QStringLiteral("/huge.png");
    QFile huge(hundredMegabytes);
    // 104,857,600 bytes by its size, but hardly any on disk, so the size limit is tried without
    // writing them.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(100LL * 1024 * 1024));   // sparse
    huge.close();

    FakeMprisPlayer player(bus, QStringLiteral("art"));
    player.setStatus(QStringLiteral("Playing"));
    // Publishes one song with this cover address and reads it back. If nothing is read, an empty
    // track comes back, and the checks on the title or the cover fail.
    auto withArt = [&](const QString& address) {
        QVariantMap metadata = songMetadata(QStringLiteral("Song"));
        metadata.insert(QStringLiteral("mpris:artUrl"), address);
        player.setMetadata(metadata);
        std::optional<LiveTrack> live = fetch();
        return live ? live->track : TrackInfo{};
    };
    const TrackInfo local = withArt(QUrl::fromLocalFile(cover).toString());
    ASSERT_TRUE(local.artworkData);
    EXPECT_EQ(QImage::fromData(*local.artworkData).size(), QSize(64, 64));
    EXPECT_FALSE(local.artworkURL);
    // A player that writes each track's cover to one file: the new picture is read.
    QImage next(32, 48, QImage::Format_RGB32);
    next.fill(Qt::blue);
    ASSERT_TRUE(next.save(cover));
    // The address is the same as before, so a cover remembered by address would still measure 64
    // by 64.
    const TrackInfo rewritten = withArt(QUrl::fromLocalFile(cover).toString());
    ASSERT_TRUE(rewritten.artworkData);
    EXPECT_EQ(QImage::fromData(*rewritten.artworkData).size(), QSize(32, 48));

    // A file that is no whole picture, one that is too large, and addresses that are neither files
    // nor web pages: each costs the cover alone, and the song is still reported.
    for (const QString& refused : {QUrl::fromLocalFile(notAPicture).toString(), QUrl::fromLocalFile(halfWritten).toString(),
                                   QUrl::fromLocalFile(hundredMegabytes).toString(),
                                   QStringLiteral("data:image/png;base64,AAAA"), QStringLiteral("qrc:/cover.png")}) {
        const TrackInfo track = withArt(refused);
        EXPECT_EQ(track.title, QStringLiteral("Song")) << qPrintable(refused);
        EXPECT_FALSE(track.artworkData) << qPrintable(refused);
        EXPECT_FALSE(track.artworkURL) << qPrintable(refused);
    }

    // A web cover is passed on as an address and not fetched here, so it carries no data.
    const TrackInfo web = withArt(QStringLiteral("https://covers.example/a.jpg"));
    EXPECT_EQ(web.artworkURL, QUrl(QStringLiteral("https://covers.example/a.jpg")));
    EXPECT_FALSE(web.artworkData);
}

TEST_F(MprisNowPlayingTest, CommandsReachTheFollowedPlayerWithTheirArguments)
{
    FakeMprisPlayer player(bus, QStringLiteral("driven"));
    player.setStatus(QStringLiteral("Playing"));
    player.setMetadata(songMetadata(QStringLiteral("Song"), QVariant::fromValue(QDBusObjectPath("/track/7"))));
    // Read together with the track below; the offset seek at the end counts from these 10 s.
    player.setPositionUs(10'000'000);
    ASSERT_TRUE(fetch());

    for (const char* command : {"toggle-play-pause", "play", "pause", "previous-track", "next-track"}) {
        centre.send({QString::fromLatin1(command)});
        // Waits for one more command than before, so each has arrived before the next is sent and
        // the log is in the order of sending.
        awaitCommands(player, player.commands().size() + 1);
    }
    centre.send({QStringLiteral("seek"), QStringLiteral("83")});
    centre.send({QStringLiteral("seek")});             // no target: dropped
    centre.send({QStringLiteral("volume-up")});        // unknown: dropped
    // Five commands from the loop and one seek make six. 83 s are sent as 83,000,000 µs.
    EXPECT_EQ(awaitCommands(player, 6),
              (QList<QStringList>{{"PlayPause"}, {"Play"}, {"Pause"}, {"Previous"}, {"Next"},
                                  {"SetPosition", "/track/7", "83000000"}}));

    // Without a track id the move is an offset from where the player is now:
    // 10 s read, 2 s played since.
    player.setMetadata(songMetadata(QStringLiteral("Song"), QVariant::fromValue(QDBusObjectPath(MprisPlayerReading::kNoTrack))));
    // The centre works with what it last read, so it has to fetch again before it knows that the
    // track id is gone.
    ASSERT_TRUE(fetch());
    clock.advance(2000);
    // The player is taken to be at 10 + 2 = 12 s, so the way to 30 s is 18 s, sent as 18,000,000
    // µs.
    centre.send({QStringLiteral("seek"), QStringLiteral("30")});
    // value(6) gives an empty list when the seventh command did not arrive, where at(6) would stop
    // the program.
    EXPECT_EQ(awaitCommands(player, 7).value(6), (QStringList{"Seek", "18000000"}));
    // One more pass gives a surplus command the chance to arrive; the count then shows that the
    // two dropped ones were not sent late.
    QCoreApplication::processEvents();
    EXPECT_EQ(player.commands().size(), 7);
}

TEST_F(MprisNowPlayingTest, APlayerThatStopsAnsweringCostsOneTimeLimitAndBlocksNoCommand)
{
    FakeMprisPlayer answering(bus, QStringLiteral("answering"));
    answering.setStatus(QStringLiteral("Paused"));
    answering.setMetadata(songMetadata(QStringLiteral("Answered")));

    // The other player answers from a thread of its own, until the test keeps it busy.
    QThread hungThread;
    // Made with new because it has to be deleted on the thread it is about to move to.
    auto* hung = new FakeMprisPlayer(bus, QStringLiteral("hung"));
    hung->setStatus(QStringLiteral("Playing"));
    hung->setMetadata(songMetadata(QStringLiteral("Hung")));
    // Moving hands its events to the other thread. It is done before that thread starts, and from
    // here, since only an object's present thread may move it.
    hung->moveToThread(&hungThread);
    hungThread.start();
    // Makes the hung player the followed one while it still answers, so the command below is meant
    // for it.
    ASSERT_EQ(fetch()->track.title, QStringLiteral("Hung"));
    QSemaphore release;
    // The player lives on another thread, so the call is queued and runs there: it blocks that
    // event loop until release() below. The semaphore has to stay in place until then.
    QMetaObject::invokeMethod(hung, [&release] { release.acquire(); });

    // A command to it returns at once and arrives once it answers again.
    QElapsedTimer elapsed;
    elapsed.start();
    centre.send({QStringLiteral("play")});
    // Sending must not wait for a reply; had it done so, the whole command limit would have gone
    // by.
    EXPECT_LT(elapsed.elapsed(), MprisNowPlaying::kCommandTimeLimitMs / 2);

    // A reading waits for it one time limit at most and reports the other.
    elapsed.restart();
    const std::optional<LiveTrack> live = fetch();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->track.title, QStringLiteral("Answered"));
    // Room for one full wait and some overhead, but not for a second limit on the same silent
    // player.
    EXPECT_LT(elapsed.elapsed(), 2 * MprisNowPlaying::kReadTimeLimitMs);

    // Lets the other thread go on; the command that waited on the bus is now delivered.
    release.release();
    EXPECT_EQ(awaitCommands(*hung, 1), QList<QStringList>{{"Play"}});
    // Deletes the player on its own thread and waits until that is done. It comes before quit(),
    // since without an event loop over there this call would never return.
    QMetaObject::invokeMethod(hung, [hung] { delete hung; }, Qt::BlockingQueuedConnection);
    hungThread.quit();
    // A QThread must not be destroyed while it still runs, so its end is awaited.
    hungThread.wait();
}

TEST_F(MprisNowPlayingTest, WithoutABusNothingIsReadOrSent)
{
    MprisNowPlaying unconnected{QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                              QStringLiteral("no-bus")),
                                clock, 0};
    // Playing on the private bus, so an answer would mean the reader had found a way there after
    // all.
    FakeMprisPlayer player(bus, QStringLiteral("elsewhere"));
    player.setStatus(QStringLiteral("Playing"));
    player.setMetadata(songMetadata(QStringLiteral("Song")));
    // Called straight on this thread: without a connection there is no fake to wait for.
    EXPECT_FALSE(unconnected.fetchNowPlaying());
    EXPECT_FALSE(unconnected.isAvailable());
    unconnected.send({QStringLiteral("play")});
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

TEST_F(MprisNowPlayingTest, TheApplicationsOwnPlayersAreNeverFollowed)
{
    FakeMprisPlayer own(bus, QStringLiteral("own"));
    own.setStatus(QStringLiteral("Playing"));
    own.setMetadata(songMetadata(QStringLiteral("Ours")));
    // Takes this process's id as the one to leave out, where the fixture's centre takes 0. The
    // fake lives in this process and is therefore skipped, although it plays and names a track.
    MprisNowPlaying outside{bus.connect(QStringLiteral("outside-reader")), clock, QCoreApplication::applicationPid()};
    // The same waiting loop as in fetch(), which reads through the fixture's centre and so cannot
    // serve here.
    QFuture<std::optional<LiveTrack>> reading = QtConcurrent::run([&outside] { return outside.fetchNowPlaying(); });
    while (!reading.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(reading.result());
}

TEST(DesktopNowPlaying, TheToolWhereInstalledElseMpris)
{
    RecordingNowPlayingCentre tool;
    RecordingNowPlayingCentre mpris;
    DesktopNowPlaying centre(tool, mpris);
    centre.send({QStringLiteral("play")});
    // The choice is made at each send, so the next command already goes the other way.
    tool.available = false;
    centre.send({QStringLiteral("pause")});
    EXPECT_EQ(tool.sent, QList<QStringList>{{"play"}});
    EXPECT_EQ(mpris.sent, QList<QStringList>{{"pause"}});
    mpris.available = false;
    EXPECT_FALSE(centre.isAvailable());
}

TEST_F(MprisNowPlayingTest, WhatAPlayerSentInManyMegabytesIsNotKeptByTheThreadsThatReadIt)
{
    // The measurement needs a heap that can be told to give memory back; elsewhere the numbers
    // would say nothing.
    if (!ResidentMemory::isMeaningful() || !HeapRetention::keepFreedMemoryForReuse())
        GTEST_SKIP() << "needs glibc's heap and no sanitizer";
    constexpr qint64 kMiB = 1024 * 1024;
    constexpr int kReaders = 24;
    QThreadPool readers;
    readers.setMaxThreadCount(kReaders);
    // Threads that never expire are the same ones in all three rounds, so memory kept by a thread
    // in one round is still there to be measured after the last.
    readers.setExpiryTimeout(-1);
    // Every reading runs on a thread of its own, all alive at once, as the
    // poll's readings do on the pool: each thread has a heap of its own.
    const auto readOnEveryThread = [&] {
        // The two semaphores form a gate: every task reports its start and then waits, so 24
        // threads are taken at once. Without it a quick thread could do several readings and leave
        // others unused.
        QSemaphore started;
        QSemaphore go;
        std::atomic<int> done{0};
        for (int i = 0; i < kReaders; ++i) {
            readers.start([&] {
                started.release();
                go.acquire();
                centre.fetchNowPlaying();
                ++done;
            });
        }
        // Takes all 24 permits or none. Events are processed between tries, so this thread never
        // stops answering.
        while (!started.tryAcquire(kReaders, 10))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        go.release(kReaders);
        // The player is served by this thread, so events must go on while the readings run. The
        // tasks refer to locals of this function, which must not return before all of them have
        // counted themselves done.
        while (done < kReaders)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    readOnEveryThread();   // the threads' own one-off costs
    HeapRetention::releaseFreedMemory();
    // The baseline is taken after a first round and a release, so that the cost of the threads
    // themselves is not counted as held memory.
    const qint64 before = ResidentMemory::current();
    {
        // The inner block ends the player's life, and with it the fake's own copy of the title,
        // before the final measurement.
        FakeMprisPlayer player(bus, QStringLiteral("huge"), QStringLiteral("huge"));
        player.setStatus(QStringLiteral("Playing"));
        // About 7 million characters, which take 14 MiB in one QString. If each of the 24 threads
        // kept a single copy, that would be 336 MiB, far above the 48 allowed below.
        player.setMetadata(songMetadata(QString(7 * kMiB, u'T')));
        readOnEveryThread();
    }
    // Finds no player, so what the centre still held of the last one can be dropped before memory
    // is measured.
    readOnEveryThread();   // the player is gone
    HeapRetention::releaseFreedMemory();
    EXPECT_FALSE(centre.isAvailable());
    const qint64 held = ResidentMemory::current() - before;
    EXPECT_LT(held, 48 * kMiB) << "still held: " << held / kMiB << " MiB";
}
