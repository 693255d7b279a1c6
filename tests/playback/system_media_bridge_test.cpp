/*
 * Checks how SystemMediaBridge turns JSON reports into live tracks and how it runs the
 * media-control tool. The plain tests need no process: they hand report bytes to read(), or call
 * the style and seek helpers directly. The tool tests place a fake media-control in a temporary
 * home, let the bridge run it, and compare the command lines it recorded. Both kinds use the same
 * fixed time, because a playing track's position depends on the age of its report.
 */
#include "playback/system_media_bridge.h"

#include "support/manual_scheduler.h"
#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QTest>
#include <QTimeZone>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// The quarter second shows whether fractions are kept: 08:15:30.250Z is exactly 5 s earlier,
// 08:15:30Z is 5.25 s earlier.
const QDateTime kNow = QDateTime(QDate(2025, 3, 1), QTime(8, 15, 35, 250), QTimeZone::utc());

std::optional<LiveTrack> read(const QByteArray& report)
{
    return SystemMediaBridge::liveTrack(report, kNow);
}

class SystemMediaBridgeToolTest : public ::testing::Test {
protected:
    // Each entry holds the arguments of one run without the tool's name, so a fetch is recorded as
    // {get}.
    QList<QStringList> runs() const { return tools.invocations(QStringLiteral("media-control")); }

    test::TempHome home;
    // Built from home, which therefore has to be declared before it.
    test::ToolFolder tools{home};
    test::ManualScheduler clock{kNow};
};

} // namespace

// The expected position is elapsedTime plus rate times the report's age, held between 0 and the
// duration. At double speed, 10 + 2 * 5 gives 20. A missing rate counts as 1, and a paused track
// stays at its elapsedTime.
TEST(SystemMediaBridge, PositionCarriedForwardFromTheReportsTimestamp)
{
    struct Case {
        const char* name;
        QByteArray members;
        double position;
        bool playing;
        double duration;
    };
    // Ends in a comma so that each case can append its own members. At 10 s of 100, no carried
    // position reaches the end and gets cut there.
    const QByteArray live = R"("title": "T", "elapsedTime": 10, "duration": 100, )";
    // The offset case is 08:15:33.25 in UTC, 2 s before kNow, hence 12. A timestamp that is in the
    // future, unreadable or without a zone adds nothing. The last three cases show the defaults: a
    // missing duration becomes 200, a zero one becomes 1 (which pulls position 5 down to 1), and a
    // missing "playing" means paused.
    const Case cases[] = {
        {"five seconds ago, with fraction", live + R"("playing": true, "playbackRate": 1, "timestamp": "2025-03-01T08:15:30.250Z")", 15, true, 100},
        {"without fraction", live + R"("playing": true, "timestamp": "2025-03-01T08:15:30Z")", 15.25, true, 100},
        {"with an offset", live + R"("playing": true, "timestamp": "2025-03-01T16:15:33.25+08:00")", 12, true, 100},
        {"long fraction", live + R"("playing": true, "timestamp": "2025-03-01T08:15:30.250987Z")", 15, true, 100},
        {"double speed", live + R"("playing": true, "playbackRate": 2, "timestamp": "2025-03-01T08:15:30.250Z")", 20, true, 100},
        {"rate 0", live + R"("playing": true, "playbackRate": 0, "timestamp": "2025-03-01T08:15:30.250Z")", 10, true, 100},
        {"paused", live + R"("playing": false, "playbackRate": 1, "timestamp": "2025-03-01T08:15:30.250Z")", 10, false, 100},
        {"future", live + R"("playing": true, "timestamp": "2025-03-01T09:00:00Z")", 10, true, 100},
        {"no timestamp", live + R"("playing": true)", 10, true, 100},
        {"unreadable timestamp", live + R"("playing": true, "timestamp": "yesterday")", 10, true, 100},
        {"no zone", live + R"("playing": true, "timestamp": "2025-03-01T08:15:30")", 10, true, 100},
        {"past the end", R"("title": "T", "elapsedTime": 250)", 200, false, 200},
        {"zero length", R"("title": "T", "duration": 0, "elapsedTime": 5)", 1, false, 1},
        {"before the start", R"("title": "T", "elapsedTime": -3)", 0, false, 200},
    };
    for (const Case& c : cases) {
        const auto track = read("{" + c.members + "}");
        // Must be an assertion, since the lines below dereference the optional; a failure here
        // also skips the remaining cases.
        ASSERT_TRUE(track) << c.name;
        EXPECT_DOUBLE_EQ(track->track.position, c.position) << c.name;
        EXPECT_EQ(track->isPlaying, c.playing) << c.name;
        EXPECT_DOUBLE_EQ(track->track.duration, c.duration) << c.name;
    }
}

TEST(SystemMediaBridge, SourceAndAccentByBundleIdentifier)
{
    struct Case {
        std::optional<QString> bundle;
        MusicSource source;
        const char* accent;
    };
    // com.TENCENT.video and org.163Music.player show that part of an identifier is enough and that
    // letter case does not matter. An unknown bundle and no bundle at all share the system media
    // style.
    const Case cases[] = {
        {QStringLiteral("com.tencent.QQMusicMac"), MusicSource::qqMusic, "#31C27C"},
        {QStringLiteral("com.TENCENT.video"), MusicSource::qqMusic, "#31C27C"},
        {QStringLiteral("com.netease.163music"), MusicSource::netease, "#E60026"},
        {QStringLiteral("org.163Music.player"), MusicSource::netease, "#E60026"},
        {QStringLiteral("com.apple.Music"), MusicSource::appleMusic, "#FA243C"},
        {QStringLiteral("com.spotify.client"), MusicSource::spotify, "#1DB954"},
        {QStringLiteral("org.videolan.vlc"), MusicSource::systemMedia, "#7C5CFF"},
        {std::nullopt, MusicSource::systemMedia, "#7C5CFF"},
    };
    for (const Case& c : cases) {
        const auto style = SystemMediaBridge::styleForBundle(c.bundle);
        EXPECT_EQ(style.source, c.source) << c.bundle.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(style.accentHex, QString::fromLatin1(c.accent));
    }
}

TEST(SystemMediaBridge, TrackFieldsOfAReport)
{
    const auto spotify = read(R"({"title": "Song", "artist": "Band", "album": "Record", "playing": true,
        "bundleIdentifier": "com.spotify.client", "artworkData": "iVBORw0K", "duration": 180.5})");
    ASSERT_TRUE(spotify);
    const TrackInfo& track = spotify->track;
    // The id joins the source's name, the title and the artist; album, position and play state
    // stay out of it.
    EXPECT_EQ(track.id, QStringLiteral("sys-Spotify-Song-Band"));
    EXPECT_EQ(track.album, QStringLiteral("Record"));
    EXPECT_EQ(track.genre, QStringLiteral("Spotify"));
    EXPECT_EQ(track.artworkData, QByteArray("\x89PNG\r\n", 6));
    EXPECT_EQ(track.accentHex, QStringLiteral("#1DB954"));
    EXPECT_EQ(track.secondaryHex, QStringLiteral("#12151E"));
    EXPECT_DOUBLE_EQ(track.duration, 180.5);
    EXPECT_EQ(track.lyrics, (QList<QString>{QStringLiteral("正在通过 Spotify 播放"), QStringLiteral("《Song》— Band")}));
    EXPECT_EQ(track.hotComment, QStringLiteral("已通过系统媒体中心实时同步 Spotify 封面与播控。"));
    EXPECT_EQ(track.hotCommentAuthor, QStringLiteral("Spotify"));
    EXPECT_EQ(track.source, MusicSource::spotify);
    EXPECT_FALSE(track.isLiked);
    EXPECT_FALSE(track.artworkURL || track.demoCover || track.neteaseEncryptedId || track.neteaseOriginalId);
    EXPECT_TRUE(track.syncedLyrics.isEmpty());

    // A JSON null is treated like a missing member: the artist gets a placeholder, which also
    // enters the id, and the album takes the source's name. No duration or play state is needed
    // either.
    const auto bare = read(R"({"title": "Solo", "album": null, "artist": null, "artworkData": "%%%notbase64"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->track.id, QStringLiteral("sys-系统媒体-Solo-未知艺人"));
    EXPECT_EQ(bare->track.artist, QStringLiteral("未知艺人"));
    EXPECT_EQ(bare->track.album, QStringLiteral("系统媒体"));
    EXPECT_EQ(bare->track.artworkData, std::nullopt) << "bad Base64: no cover, but a report";
    EXPECT_EQ(read(R"({"title": "Solo", "artworkData": ""})")->track.artworkData, std::nullopt);
}

// A report is refused as a whole if it is not an object, if its title is missing or empty, or if a
// member has the wrong type, such as a duration given as text or "playing" given as 1.
TEST(SystemMediaBridge, UnusableReportsGiveNothing)
{
    for (const QByteArray& report :
         {QByteArray(), QByteArray("null"), QByteArray("[]"), QByteArray("garbage"), QByteArray(R"({"artist": "A"})"),
          QByteArray(R"({"title": ""})"), QByteArray(R"({"title": "T", "duration": "200"})"),
          QByteArray(R"({"title": "T", "playing": 1})"), QByteArray(R"({"title": 5})")}) {
        EXPECT_FALSE(read(report)) << report.constData();
    }
}

TEST(SystemMediaBridge, SeekSendsWholeSecondsAndNeverANegativeNumber)
{
    // The fraction is cut off and not rounded, so 83.9 becomes 83.
    EXPECT_EQ(SystemMediaBridge::seekArguments(83.9), (QStringList{QStringLiteral("seek"), QStringLiteral("83")}));
    EXPECT_EQ(SystemMediaBridge::seekArguments(-5), (QStringList{QStringLiteral("seek"), QStringLiteral("0")}));
    // NaN and infinity have no whole-number value, so there are no arguments to send, unlike a
    // negative time, which becomes 0.
    EXPECT_FALSE(SystemMediaBridge::seekArguments(std::nan("")));
    EXPECT_FALSE(SystemMediaBridge::seekArguments(INFINITY));
}

TEST_F(SystemMediaBridgeToolTest, GetReadsTheReportOnlyFromASuccessfulRun)
{
    EXPECT_FALSE(QCoro::waitFor(SystemMediaBridge::fetchNowPlaying(clock))) << "no tool, no report";

    tools.addTool(QStringLiteral("media-control"), R"({"title": "T", "playing": true, "bundleIdentifier": "com.apple.Music"})");
    // waitFor runs an event loop until the coroutine has finished, so the test can stay
    // synchronous.
    const auto track = QCoro::waitFor(SystemMediaBridge::fetchNowPlaying(clock));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->track.source, MusicSource::appleMusic);
    EXPECT_TRUE(track->isPlaying);
    EXPECT_EQ(runs(), QList<QStringList>{QStringList{QStringLiteral("get")}});

    // The output is a usable report, so only the exit status 1 can be the reason for getting
    // nothing.
    tools.addTool(QStringLiteral("media-control"), R"({"title": "T"})", 1);
    EXPECT_FALSE(QCoro::waitFor(SystemMediaBridge::fetchNowPlaying(clock))) << "a failed run is never read";
    tools.addTool(QStringLiteral("media-control"), "");
    EXPECT_FALSE(QCoro::waitFor(SystemMediaBridge::fetchNowPlaying(clock)));

    // The report is printed before the sleep, so output from a run that hits its limit is dropped
    // too. With exec, sleep replaces the shell, and stopping the process leaves no child behind.
    tools.addScript(QStringLiteral("media-control"), R"(echo '{"title": "T"}'; exec sleep 30)");
    EXPECT_FALSE(QCoro::waitFor(SystemMediaBridge::fetchNowPlaying(clock, 300))) << "stopped at its time limit";
}

TEST_F(SystemMediaBridgeToolTest, CommandsRunDetachedWithTheirArguments)
{
    SystemMediaBridge::togglePlayPause();   // no tool yet: nothing happens
    tools.addTool(QStringLiteral("media-control"), "");
    // Has to keep the same order as commands below, as the two are matched by index.
    const QList<QStringList> expected{{QStringLiteral("toggle-play-pause")}, {QStringLiteral("play")},
                                      {QStringLiteral("pause")}, {QStringLiteral("previous-track")},
                                      {QStringLiteral("next-track")}, {QStringLiteral("seek"), QStringLiteral("83")}};
    // One at a time: detached commands are not ordered among themselves.
    const std::function<void()> commands[] = {
        &SystemMediaBridge::togglePlayPause, &SystemMediaBridge::play, &SystemMediaBridge::pause,
        &SystemMediaBridge::previousTrack, &SystemMediaBridge::nextTrack, [] { SystemMediaBridge::seek(83.9); }};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        commands[i]();
        // Waits until this command's run is recorded before starting the next. The count begins at
        // 1 because the call made before the tool existed left no record.
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs().size() == i + 1; }, 5000)) << i;
    }
    EXPECT_EQ(runs(), expected);
}
