// What the shop shows of Spotify failures outside the connect sheet: the real
// provider against the fake servers, its library source and a real store.
#include "spotify_store_fixture.h"

#include "library/library_sync_texts.h"

using namespace halvane;
using namespace halvane::test;

namespace {


// A filled-in track to put straight into the store, so that a play needs no sync first.
LibraryTrack statusTestTrack()
{
    LibraryTrack track;
    track.id = QStringLiteral("t1");
    track.title = QStringLiteral("Song");
    track.artist = QStringLiteral("Artist");
    track.albumId = QStringLiteral("al");
    track.albumName = QStringLiteral("Album");
    track.duration = 200;
    return track;
}

} // namespace

class SpotifyShopStatusTest : public SpotifyStoreFixture {
protected:
    // Starts a sync and runs the event loop until the store is idle. Running out of time is
    // recorded as a failure but doesn't stop the test.
    void syncAndWait()
    {
        store->syncLibrary();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store->isSyncing(); }, 5000));
    }
};

// Three syncs run through the same store, and each has to replace the status left by the one
// before: an expired login, then a busy API, then an empty library.
TEST_F(SpotifyShopStatusTest, ALoginRefusedTwiceDuringASyncStaysInTheShopsStatus)
{
    server.on(kPlaylistsPath, FakeResponse::json(R"({"error":{"status":401}})", 401));
    syncAndWait();
    EXPECT_FALSE(provider->isConnected());
    EXPECT_TRUE(store->syncFailed());
    EXPECT_EQ(store->syncProgressText(), SpotifyLibraryProvider::kLoginExpired);

    // A listing the API refuses otherwise stays in view too.
    provider->saveTokens(QStringLiteral("access-3"), QStringLiteral("refresh-3"), 3600);
    // Playlists succeed from here on, so the next failure can only come from the liked tracks.
    server.on(kPlaylistsPath, FakeResponse::json(R"({"items":[]})"));
    server.on(QStringLiteral("/v1/me/tracks"), FakeResponse::json("busy", 503));
    syncAndWait();
    EXPECT_TRUE(store->syncFailed());
    // The body is no JSON, so its text goes into the message after the status.
    EXPECT_EQ(store->syncProgressText(), QStringLiteral("Spotify API 返回 HTTP 503：busy"));

    // An empty library is no failure.
    server.on(QStringLiteral("/v1/me/tracks"), FakeResponse::json(R"({"items":[]})"));
    syncAndWait();
    EXPECT_FALSE(store->syncFailed());
    // The status line isn't blank after this success: it tells that the library is empty, while
    // syncFailed stays false.
    EXPECT_EQ(store->syncProgressText(), LibrarySyncTexts::spotifyEmpty);
}

// No sync runs here. The failure reaches the store through the provider's playback host, so
// polling alone has to be enough to show it.
TEST_F(SpotifyShopStatusTest, ALoginRefusedTwiceWhileThePlayerIsPolledShowsInTheShopsStatus)
{
    store->setTracks({statusTestTrack()});
    server.on(kPlayerPath, FakeResponse::json(R"({"error":{"status":401}})", 401));
    provider->pollPlayerState();
    // The poll, the refresh and the repeated poll finish in the event loop; the sign-out marks
    // their end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !provider->isConnected(); }, 5000));
    EXPECT_TRUE(store->syncFailed());
    EXPECT_EQ(store->syncProgressText(), SpotifyLibraryProvider::kLoginExpired);
}

// The play goes from the store through its source to the provider, and the refusal comes back by
// way of the playback host. All of them must agree afterwards that nothing is playing.
TEST_F(SpotifyShopStatusTest, APlayWithNoActiveDeviceSaysSoAndNothingClaimsToPlay)
{
    scripts.setCanRun(false);   // no Spotify app to hand the play to
    store->setTracks({statusTestTrack()});
    server.on(kPlayPath, FakeResponse::json(R"({"error":{"status":404,"reason":"NO_ACTIVE_DEVICE"}})", 404));
    server.on(kPlayerPath, FakeResponse::json({}, 204));
    store->playTrack(store->filteredItems().first(), 0);
    // Not playing is also the state before the play, so the recorded request is needed to tell
    // that it went out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsTo(kPlayPath).isEmpty() && !provider->isPlaying(); }, 5000));
    // The refusal has been taken in once its word is up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !nowPlaying.hudMessages.isEmpty() && store->syncFailed(); }, 5000));
    // Leaves time for a second message to turn up, since exactly one is expected below.
    QTest::qWait(20);

    EXPECT_EQ(provider->lastError(), SpotifyLibraryProvider::kNoActiveDevice);
    EXPECT_TRUE(store->syncFailed());
    EXPECT_EQ(store->syncProgressText(), SpotifyLibraryProvider::kNoActiveDevice);
    EXPECT_FALSE(nowPlaying.playing);
    EXPECT_EQ(nowPlaying.hudMessages, QStringList{SpotifyLibraryProvider::kNoActiveDevice});
    // The clock stays where it was.
    for (int tick = 0; tick < 3; ++tick) {
        // Fires the state timer once per turn; a provider that still believed in the play would
        // move its time on.
        scheduler.advance(SpotifyLibraryProvider::kStateTimerIntervalMs);
        QTest::qWait(10);
    }
    EXPECT_EQ(provider->currentTime(), 0);
    EXPECT_FALSE(provider->isPlaying());

    // A device that takes the play: playing, and no word of failure.
    server.on(kPlayPath, FakeResponse::json({}, 204));
    // Messages pile up in the fake, so the old one has to go before checking that no new one
    // comes.
    nowPlaying.hudMessages.clear();
    store->syncLibrary();   // a new sync clears the old failure
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store->isSyncing(); }, 5000));
    // Asked of the provider directly, which gives a result to wait for.
    EXPECT_TRUE(finish(provider->playTrack(QStringLiteral("t1"))));
    EXPECT_TRUE(provider->isPlaying());
    EXPECT_TRUE(nowPlaying.hudMessages.isEmpty());
}

// The reply carries no reason this time, so the 404 status of a play request has to be enough for
// the no-device message.
TEST_F(SpotifyShopStatusTest, AResumeWithNoActiveDeviceEndsNotPlaying)
{
    scripts.setCanRun(false);
    server.on(QStringLiteral("/v1/me/player/play"), FakeResponse::json({}, 404));
    finish(provider->togglePlayPause());
    EXPECT_FALSE(provider->isPlaying());
    EXPECT_EQ(store->syncProgressText(), SpotifyLibraryProvider::kNoActiveDevice);
    EXPECT_TRUE(store->syncFailed());
}

// The store now shows local files, so a Spotify failure must not overwrite their status.
TEST_F(SpotifyShopStatusTest, AFailureOfSpotifyStaysOutOfAnotherSourcesStatus)
{
    scripts.setCanRun(false);
    store->setBackend(LibraryBackend::localFiles);
    server.on(kPlayPath, FakeResponse::json({}, 404));
    // The false result shows that the play did fail, so the unchanged status below isn't for want
    // of a failure.
    EXPECT_FALSE(finish(provider->playTrack(QStringLiteral("t1"))));
    EXPECT_FALSE(store->syncFailed());
    EXPECT_TRUE(store->syncProgressText().isEmpty());
}
