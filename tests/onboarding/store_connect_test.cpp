// The guides' connect buttons on the real record store (over fake sources):
// the switch rules the onboarding relies on hold, and the local-folder
// button ends with a filled shelf.
#include "../library/library_sync_fixture.h"
#include "onboarding/onboarding_actions.h"
#include "onboarding/store_onboarding_library.h"

#include <QSignalSpy>

using namespace halvane;
using namespace halvane::test;

namespace {

class StoreConnectTest : public LibrarySyncFixture {
protected:
    void settle()
    {
        services.scheduler.runDue();
        QCoreApplication::processEvents();
        services.scheduler.runDue();
    }
};

TEST_F(StoreConnectTest, LocalFolderButtonFillsTheShelfWithOneScan)
{
    makeStore(LibraryBackend::appleMusic);
    StoreOnboardingLibrary library(*store);
    const QList<LibraryTrack> tracks = albumTracks(6, 2, QStringLiteral("local-file:///music/"));
    services.localMusic.chooseFoldersResult = true;
    services.localMusic.folders = {QUrl::fromLocalFile(QStringLiteral("/music"))};
    services.localMusic.scanResult.playlists = {playlist(QStringLiteral("__LOCAL_ALL__"), 6, 5)};
    services.localMusic.scanResult.tracksByPlaylist.insert(QStringLiteral("__LOCAL_ALL__"), tracks);
    services.localMusic.scanGate = hold();   // a scan takes a while
    QSignalSpy changed(&library, &OnboardingLibrary::changed);

    OnboardingActions::chooseLocalFolder(library);
    EXPECT_TRUE(library.isSyncing());
    services.scheduler.advance(kHoldMs);
    settle();

    EXPECT_EQ(store->backend(), LibraryBackend::localFiles);
    EXPECT_EQ(services.localMusic.loadCalls, 1);
    EXPECT_EQ(library.trackCount(), 6);
    EXPECT_FALSE(library.isSyncing());
    EXPECT_FALSE(store->filteredItems().isEmpty());
    EXPECT_EQ(store->selectedPlaylistId(), QStringLiteral("__LOCAL_ALL__"));
    EXPECT_GT(changed.count(), 0);
}

TEST_F(StoreConnectTest, CancelledFolderChoiceChangesNothing)
{
    makeStore(LibraryBackend::appleMusic);
    StoreOnboardingLibrary library(*store);
    services.localMusic.chooseFoldersResult = false;
    OnboardingActions::chooseLocalFolder(library);
    settle();
    EXPECT_EQ(store->backend(), LibraryBackend::appleMusic);
    EXPECT_EQ(services.localMusic.loadCalls, 0);
    EXPECT_FALSE(library.isSyncing());
}

// Here the Apple Music source answers at once (as the Linux one does), so the
// switch's sync has ended before the button's own request.
TEST_F(StoreConnectTest, AppleMusicConnectFromAnotherSourceSyncsOnceAndPausesIt)
{
    makeStore(LibraryBackend::localFiles);
    StoreOnboardingLibrary library(*store);
    services.localMusic.playing = true;

    OnboardingActions::connectSource(library, LibraryBackend::appleMusic);
    settle();

    EXPECT_EQ(store->backend(), LibraryBackend::appleMusic);
    EXPECT_EQ(services.preferences->value(RecordLibraryStore::kBackendPreferenceKey).toString(),
              QStringLiteral("Apple Music"));
    EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, 1);
    EXPECT_GE(services.localMusic.pauseCalls, 1);
}

} // namespace
