// The empty stage on the real record store while the store reads its cache
// at start-up: no onboarding page, spinner or sync before the cache is read.
#include "library/library_cache_file.h"
#include "onboarding/empty_stage_view.h"
#include "onboarding/preview_mode_view.h"
#include "onboarding/store_onboarding_library.h"
#include "onboarding_fixture.h"
#include "support/fake_store_services.h"
#include "support/held_executor.h"

using namespace halvane;
using namespace halvane::test;

namespace {

// Four tracks share an album: with a count of 12, tracks 0 to 3 are on "Album 0" and 8 to 11 on
// "Album 2". The IDs are the indexes, so no two are alike.
QList<LibraryTrack> albumTracks(int count)
{
    QList<LibraryTrack> tracks;
    for (int i = 0; i < count; ++i) {
        LibraryTrack track;
        track.id = QString::number(i);
        track.title = QStringLiteral("Song %1").arg(i);
        track.artist = QStringLiteral("Ann");
        track.albumName = QStringLiteral("Album %1").arg(i / 4);
        tracks.append(track);
    }
    return tracks;
}

using StoreLoadingStageTest = OnboardingFixture;

TEST_F(StoreLoadingStageTest, TheStageWaitsForTheLibraryReadBeforeChoosingAPage)
{
    // `backend` matters only where a source is chosen or a cache is written; the second case does
    // neither and ignores it.
    struct Case {
        const char* name;
        LibraryBackend backend;
        std::optional<int> cachedTracks;   // none: no cache file
        bool chosenSource;
        EmptyStagePage after;
        bool syncsAfter;
    };
    const Case cases[] = {
        {"records in the cache", LibraryBackend::localFiles, 12, true, EmptyStagePage::noMatch, false},
        {"no cache, no source chosen", LibraryBackend::appleMusic, std::nullopt, false, EmptyStagePage::preview, false},
        {"no cache, a source chosen", LibraryBackend::appleMusic, std::nullopt, true, EmptyStagePage::syncing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        FakeStoreServices services;
        // The fetch waits for 1000 ms of the scheduler's time, which this test never advances. A
        // sync that begins is therefore still running when the page is checked.
        services.appleMusic.fetchGate = [&services] { return services.scheduler.sleep(1000); };
        // Both the preference and the cache file are in place before the store is built, as they
        // would be at a real start.
        if (c.chosenSource)
            services.preferences->setValue(RecordLibraryStore::kBackendPreferenceKey, rawValue(c.backend));
        if (c.cachedTracks) {
            PersistedLibraryPayload payload;
            payload.tracks = albumTracks(*c.cachedTracks);
            ASSERT_TRUE(LibraryCacheFile::write(payload, LibraryCacheFile::location(c.backend)));
        }
        // Holds the cache read until `runAll`, so the time before it can be examined. Declared
        // before the store, it also outlives it.
        HeldExecutor reads;
        RecordLibraryStore::Dependencies dependencies = services.dependencies();
        dependencies.cacheReads = &reads;
        RecordLibraryStore store(dependencies);
        StoreOnboardingLibrary storeLibrary(store);
        OnboardingHost storeHost = makeHost(storeLibrary);
        EmptyStageView stage(storeHost, QImage(), QUrl());
        // Starts with the page shown now, since the connection below reports later changes only.
        // Repeats of the same page are left out.
        QList<EmptyStagePage> seen{stage.page()};
        QObject::connect(&storeLibrary, &OnboardingLibrary::changed, &stage, [&] {
            if (seen.last() != stage.page())
                seen.append(stage.page());
        });

        // The shop asks for its refresh as it appears, before the read is done.
        store.refreshSessionIfNeeded();
        EXPECT_EQ(stage.page(), EmptyStagePage::loading);
        EXPECT_EQ(stage.findChild<PreviewModeView*>(), nullptr);
        EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, 0);

        // Running the read is not enough: its result may arrive as a posted event, which is
        // delivered next.
        reads.runAll();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(stage.page(), c.after);
        // The whole sequence is compared, so a page that shows for a moment between loading and
        // the final one fails the test, even if the end is right.
        EXPECT_EQ(seen, (QList<EmptyStagePage>{EmptyStagePage::loading, c.after}));
        // The refresh asked for during the read must be neither lost nor doubled: one fetch with a
        // chosen source and no cache, otherwise none.
        EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, c.syncsAfter ? 1 : 0);
        EXPECT_EQ(stage.findChild<PreviewModeView*>() != nullptr, c.after == EmptyStagePage::preview);
    }
}

} // namespace
