/*
 * Drives a Spotify provider against a local fake web server, a fake script runner and a recording
 * playback host, checking what it sends and what state it then reports. Tests start from a
 * signed-in provider, and `finish` runs the event loop until a play or toggle task completes. Two
 * clocks are in play: `scheduler.advance` moves virtual time for the state timer and delayed
 * activation, while `QTest::qWait` and `qWaitFor` spend real time so socket traffic can arrive.
 * Replies set with `server.on` must therefore be in place before the call or tick that triggers
 * the request.
 */
#include "spotify_provider_fixture.h"

#include <QSignalSpy>

#include <limits>

using namespace halvane;
using namespace halvane::test;

namespace {

const QString kSeek = QStringLiteral("/v1/me/player/seek");

} // namespace

class SpotifyPlaybackTest : public SpotifyProviderFixture {};

TEST_F(SpotifyPlaybackTest, SeekClampsTruncatesAndIgnoresWhatIsNotATime)
{
    makeSignedIn();
    struct Case {
        double seconds;
        // In whole milliseconds, with the fraction cut rather than rounded: 0.7509 s is 750.9 ms
        // and goes out as 750, while `currentTime` keeps the full 0.7509.
        std::optional<QString> positionMs;   // none: nothing sent
        double currentTime;
    };
    // Order matters, because all rows share one provider. The last three are ignored, so they
    // expect the 0.7509 left by the second row.
    const Case cases[] = {
        {-5, QStringLiteral("0"), 0},
        {0.7509, QStringLiteral("750"), 0.7509},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt, 0.7509},
        {std::numeric_limits<double>::infinity(), std::nullopt, 0.7509},
        {1e300, std::nullopt, 0.7509},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const qsizetype before = server.requestsTo(kSeek).size();
        provider->seek(c.seconds);
        EXPECT_EQ(provider->currentTime(), c.currentTime);
        if (c.positionMs) {
            // `seek` returns nothing to wait on, so the request count signals arrival. The
            // assertion also keeps `last()` from running on an empty list.
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo(kSeek).size() == before + 1; }, 3000));
            const RecordedRequest request = server.requestsTo(kSeek).last();
            EXPECT_EQ(request.method, "PUT");
            EXPECT_EQ(request.query.queryItemValue(QStringLiteral("position_ms")), *c.positionMs);
        } else {
            // A request that must not happen cannot be waited for, so the event loop gets 30 ms in
            // which a stray one would show up.
            QTest::qWait(30);
            EXPECT_EQ(server.requestsTo(kSeek).size(), before);
        }
    }
}

TEST_F(SpotifyPlaybackTest, PlayGoesThroughTheWebApiAndFallsBackToTheApp)
{
    makeSignedIn();
    QSignalSpy activation(provider.get(), &SpotifyLibraryProvider::activationRequested);
    server.on(kPlayPath, FakeResponse::json({}, 204));
    finish(provider->playTrack(QStringLiteral("abc")));
    ASSERT_EQ(server.requestsTo(kPlayPath).size(), 1);
    EXPECT_EQ(server.requestsTo(kPlayPath).first().body, R"({"uris":["spotify:track:abc"]})");
    EXPECT_EQ(server.requestsTo(kPlayPath).first().headers.value("content-type"), "application/json");
    EXPECT_TRUE(scripts.scripts().isEmpty());

    // No active device: the app plays it, and this app comes forward after a pause.
    server.on(kPlayPath, FakeResponse::json(R"({"error":{"status":404}})", 404));
    // The id holds a quote and a backslash. Both must be escaped in the script text, or the quote
    // would end the AppleScript string early: x"y\z becomes x\"y\\z.
    finish(provider->playTrack(QStringLiteral("x\"y\\z")));
    EXPECT_TRUE(provider->isPlaying());
    EXPECT_EQ(provider->currentTime(), 0);
    // The delayed activation has to be queued before virtual time moves; advancing too early would
    // pass it by and the signal would not fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 1; }, 3000));
    EXPECT_EQ(scripts.scripts(), QStringList{QStringLiteral(R"(tell application "Spotify" to play track "spotify:track:x\"y\\z")")});
    scheduler.advance(SpotifyLibraryProvider::kActivationDelayMs);
    EXPECT_EQ(activation.size(), 1);
}

TEST_F(SpotifyPlaybackTest, ToggleFlipsAtOnceAndFallsBackToTheAppCommand)
{
    makeSignedIn();
    server.on(QStringLiteral("/v1/me/player/play"), FakeResponse::json({}, 204));
    finish(provider->togglePlayPause());
    EXPECT_TRUE(provider->isPlaying());
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/me/player/play")).first().method, "PUT");
    EXPECT_TRUE(host.commands.isEmpty());

    // The pause endpoint fails: the app gets "pause"; the flip stays.
    finish(provider->togglePlayPause());
    EXPECT_FALSE(provider->isPlaying());
    EXPECT_EQ(host.commands, QStringList{QStringLiteral("pause")});

    // Signed out: no request, straight to the app.
    provider->disconnect();
    // Counted after the disconnect, so that only requests made by the toggle itself can change the
    // number.
    const qsizetype before = server.requests().size();
    finish(provider->togglePlayPause());
    EXPECT_TRUE(provider->isPlaying());
    EXPECT_EQ(host.commands.last(), QStringLiteral("play"));
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(SpotifyPlaybackTest, ThePollAdvancesAppliesRepliesAndNeverStacksRequests)
{
    makeSignedIn();
    server.on(kPlayPath, FakeResponse::json({}, 204));
    server.on(kPlayerPath, FakeResponse::silence());   // a stalled player endpoint
    // Two plays in a row check that the second does not start another timer; two timers would
    // bring the clock to 10 after five ticks instead of 5.
    finish(provider->playTrack(QStringLiteral("a")));
    finish(provider->playTrack(QStringLiteral("b")));
    EXPECT_TRUE(provider->isStateTimerRunning());

    for (int tick = 0; tick < 5; ++tick) {
        scheduler.advance(SpotifyLibraryProvider::kStateTimerIntervalMs);
        // Real time for the event loop to send the poll. The first request stays unanswered, so
        // later ticks must skip theirs and the total stays at 1.
        QTest::qWait(10);
    }
    EXPECT_EQ(provider->currentTime(), 5);   // one timer only: one second per tick
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requestsTo(kPlayerPath).isEmpty(); }, 5000));
    EXPECT_EQ(server.requestsTo(kPlayerPath).size(), 1);

    // Another source is active: no advance, no request.
    host.active = false;
    scheduler.advance(SpotifyLibraryProvider::kStateTimerIntervalMs);
    EXPECT_EQ(provider->currentTime(), 5);

    // Disconnect stops the timer and frees the poll for the next session.
    provider->disconnect();
    EXPECT_FALSE(provider->isStateTimerRunning());
}

TEST_F(SpotifyPlaybackTest, APlayerReplyReplacesTheEstimateFieldByField)
{
    makeSignedIn();
    server.on(kPlayPath, FakeResponse::json({}, 204));
    server.on(kPlayerPath, FakeResponse::json(R"({"is_playing":true,"progress_ms":42000,"item":{"duration_ms":180000}})"));
    finish(provider->playTrack(QStringLiteral("a")));
    scheduler.advance(SpotifyLibraryProvider::kStateTimerIntervalMs);
    // The tick alone moves the clock to 1. A duration of 180 shows that the reply has been
    // applied, and its 42000 ms then replaces the estimate with 42.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->currentDuration() == 180; }, 3000));
    EXPECT_EQ(provider->currentTime(), 42);

    // This reply has no `item`, so the duration stays at 180 while the play state and position are
    // replaced.
    server.on(kPlayerPath, FakeResponse::json(R"({"is_playing":false,"progress_ms":50000})"));
    scheduler.advance(SpotifyLibraryProvider::kStateTimerIntervalMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !provider->isPlaying(); }, 3000));
    EXPECT_EQ(provider->currentTime(), 50);
    EXPECT_EQ(provider->currentDuration(), 180);

    // Nothing playing (204) changes nothing.
    server.on(kPlayerPath, FakeResponse::json({}, 204));
    // The timer still polls while paused. Since a 204 leaves no visible change to wait for, the
    // test waits for one more request, then 20 ms for its reply to be handled.
    const qsizetype before = server.requestsTo(kPlayerPath).size();
    scheduler.advance(SpotifyLibraryProvider::kStateTimerIntervalMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsTo(kPlayerPath).size() > before; }, 3000));
    QTest::qWait(20);
    EXPECT_EQ(provider->currentTime(), 50);
    EXPECT_FALSE(provider->isPlaying());
}
