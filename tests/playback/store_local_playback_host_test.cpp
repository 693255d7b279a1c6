/*
 * Drives a StoreLocalPlaybackHost over a real record store and the fixture's now-playing target,
 * checking that playback writes land in the controller while failure messages land in the store.
 */
#include "sources/local/store_local_playback_host.h"

#include "controller_fixture.h"
#include "support/fake_store_services.h"

using namespace halvane;

namespace {

class StoreLocalPlaybackHostTest : public test::ControllerFixture {
protected:
    test::FakeStoreServices storeServices;
    std::unique_ptr<RecordLibraryStore> store = storeServices.makeStore();
    // The host takes the target and not a controller, so this one object notices a controller made
    // later by make() and its loss after controller.reset().
    StoreLocalPlaybackHost host{*store, nowPlaying};
};

} // namespace

TEST_F(StoreLocalPlaybackHostTest, MirrorsIntoTheHandedControllerOnly)
{
    // Without a controller the play state is unknown, which is an empty optional and not false.
    EXPECT_FALSE(host.nowPlayingIsPlaying().has_value());
    host.setNowPlayingPosition(12);   // no controller: nothing to write, no crash

    MusicController& music = make();
    ASSERT_TRUE(host.hasNowPlayingTrack());   // the demo records
    host.setNowPlayingPosition(42.5);
    host.setNowPlayingLyrics({{0, 1.0, QStringLiteral("la")}});
    host.setNowPlayingIsPlaying(true);
    EXPECT_DOUBLE_EQ(music.currentTrack().position, 42.5);
    ASSERT_EQ(music.currentTrack().syncedLyrics.size(), 1);
    EXPECT_EQ(host.nowPlayingIsPlaying(), std::optional<bool>(true));

    store->setBackend(LibraryBackend::localFiles);
    EXPECT_TRUE(host.isLocalBackendActive());
    controller.reset();
    EXPECT_FALSE(host.hasNowPlayingTrack());
}

TEST_F(StoreLocalPlaybackHostTest, AFailureReachesTheShopsStatusOnlyWhileTheLocalSourceIsTheShops)
{
    make();
    const QString text = QStringLiteral("找不到本地音频文件：gone.mp3");
    host.showMessage(text);   // another source is the shop's
    EXPECT_FALSE(store->syncFailed());

    // With the local backend selected, the same message counts as a sync failure and its text is
    // passed on unchanged.
    store->setBackend(LibraryBackend::localFiles);
    host.showMessage(text);
    EXPECT_TRUE(store->syncFailed());
    EXPECT_EQ(store->syncProgressText(), text);
}
