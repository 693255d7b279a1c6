/*
 * Drives RecordLibraryStore with fake services and a temporary home to pin down how a shelf gets
 * from its cache file into the displayed records and back to disk. The first fixture makes stores
 * that load their cache before the constructor returns, so its tests can check results at once.
 * The loading fixture hands the store a held executor instead: a test makes the store, acts on it
 * while the read is pending, runs the read, then delivers posted events to let the result in.
 * Preferences and cache files therefore have to be in place before a store is made. Expected
 * counts follow from the track helpers, which put ten tracks in each album.
 */
#include "library/library_cache_head_start.h"
#include "library/record_library_store.h"

#include "library/library_cache_file.h"
#include "platform/atomic_file.h"
#include "platform/executor.h"
#include "support/fake_store_services.h"
#include "support/held_executor.h"
#include "support/temp_home.h"
#include "support/unreadable_file.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace halvane;

namespace {

// The default artist matters to the custom genres: records are keyed by album and artist, so a
// track of "Album 1" made without an artist belongs to the key "Album 1::Ann" used throughout the
// tests.
LibraryTrack makeTrack(const QString& id, const QString& album, GenreShelf genre = GenreShelf::pop,
                       const QString& artist = QStringLiteral("Ann"))
{
    LibraryTrack t;
    t.id = id;
    t.title = QStringLiteral("Song ") + id;
    t.artist = artist;
    t.albumName = album;
    t.genre = genre;
    return t;
}

// Integer division fills the albums: ids 0 to 9 go to Album 0, 10 to 19 to Album 1, and so on. A
// count of 31 would start a fourth album with one track.
QList<LibraryTrack> numberedTracks(int count)
{
    QList<LibraryTrack> tracks;
    for (int i = 0; i < count; ++i)
        tracks.append(makeTrack(QString::number(i), QStringLiteral("Album %1").arg(i / 10)));
    return tracks;
}

class RecordLibraryStoreTest : public ::testing::Test {
protected:
    // A failed ASSERT_TRUE in this void helper leaves the helper and not the calling test, which
    // goes on with the failure recorded.
    void writeCache(LibraryBackend backend, const PersistedLibraryPayload& payload)
    {
        ASSERT_TRUE(LibraryCacheFile::write(payload, LibraryCacheFile::location(backend)));
    }

    // A cache of `trackCount` tracks in albums of ten, the second one moved to jazz.
    static PersistedLibraryPayload cachedShelf(int trackCount = 30)
    {
        PersistedLibraryPayload payload;
        payload.playlistId = QStringLiteral("p1");
        payload.playlists = {{QStringLiteral("p1"), 0, QStringLiteral("Mine"), trackCount, 0, std::nullopt}};
        payload.tracks = numberedTracks(trackCount);
        // A fixed instant makes separate calls of cachedShelf() equal, which lets tests compare a
        // saved file with a fresh call instead of keeping the first payload.
        payload.syncedAt = QDateTime::fromSecsSinceEpoch(1'650'000'000, QTimeZone::utc());
        // The tracks themselves stay pop; the jazz shelf comes from this entry alone. A record
        // showing jazz is thus proof that the custom genres were loaded and applied, not just the
        // tracks.
        payload.customGenres = {{QStringLiteral("Album 1::Ann"), GenreShelf::jazzSoul}};
        return payload;
    }

    // Call this before making a store: the backend is taken from the preference during
    // construction, so a later change does not move a store that already exists.
    void chooseBackend(LibraryBackend backend)
    {
        services.preferences->setValue(RecordLibraryStore::kBackendPreferenceKey, rawValue(backend));
    }

    // Declared before the services, so the temporary home exists before they are built and goes
    // away after them.
    test::TempHome home;
    test::FakeStoreServices services;
};

} // namespace

TEST_F(RecordLibraryStoreTest, StartsOnTheStoredBackendWithItsCacheAndNoSync)
{
    for (LibraryBackend backend : allCases<LibraryBackend>()) {
        SCOPED_TRACE(rawValue(backend).toStdString());
        // Each backend gets a home and services of its own, so a cache or a call count left by one
        // round cannot satisfy the checks of the next.
        test::TempHome caseHome;
        test::FakeStoreServices caseServices;
        caseServices.preferences->setValue(RecordLibraryStore::kBackendPreferenceKey, rawValue(backend));
        // With 120 tracks in tens the shelf has 12 records, and the one at index 1 is Album 1, the
        // album with the custom genre.
        const PersistedLibraryPayload payload = cachedShelf(120);
        ASSERT_TRUE(LibraryCacheFile::write(payload, LibraryCacheFile::location(backend)));

        const auto store = caseServices.makeStore();
        EXPECT_EQ(store->backend(), backend);
        EXPECT_EQ(store->tracks().size(), 120);
        EXPECT_EQ(store->playlists(), payload.playlists);
        EXPECT_EQ(store->selectedPlaylistId(), QStringLiteral("p1"));
        EXPECT_EQ(store->lastSyncedAt(), payload.syncedAt);
        EXPECT_EQ(store->filteredItems().size(), 12);
        EXPECT_EQ(store->filteredItems().at(1).genre, GenreShelf::jazzSoul);
        EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已从本地唱片架加载 120 首歌曲"));
        // The lyrics service is handed the whole loaded list in one call, not one call per track.
        ASSERT_EQ(caseServices.lyrics.calls.size(), 1);
        EXPECT_EQ(caseServices.lyrics.calls.at(0), payload.tracks);
        EXPECT_FALSE(store->isSyncing());
        // Summing the call counters covers the three sources in one check: zero means that none of
        // them was asked for playlists or tracks.
        EXPECT_EQ(caseServices.appleMusic.fetchPlaylistsCalls + caseServices.spotify.fetchPlaylistsCalls
                      + caseServices.localMusic.loadCalls,
                  0);
    }
}

TEST_F(RecordLibraryStoreTest, WithoutPreferenceOrCacheStartsEmptyOnAppleMusic)
{
    // This cache belongs to a source the store must not end up on. If its three tracks appeared,
    // the store would have picked a backend by looking for files instead of by preference.
    writeCache(LibraryBackend::localFiles, {{}, {}, {}, {}, numberedTracks(3), {}});
    // A stored text that the store does not accept as a backend counts as no preference, and the
    // store falls back to Apple Music, which has no cache here.
    services.preferences->setValue(RecordLibraryStore::kBackendPreferenceKey, QStringLiteral("QQ 音乐"));
    const auto store = services.makeStore();
    EXPECT_EQ(store->backend(), LibraryBackend::appleMusic);
    EXPECT_TRUE(store->tracks().isEmpty());
    EXPECT_TRUE(store->filteredItems().isEmpty());
    EXPECT_EQ(store->syncProgressText(), QString());
    EXPECT_TRUE(services.lyrics.calls.isEmpty());
}

TEST_F(RecordLibraryStoreTest, EmptyOrBrokenCacheFiles)
{
    chooseBackend(LibraryBackend::spotify);
    // An empty payload is still a readable cache. It counts as loaded and reports 0 songs, whereas
    // a file that fails to decode leaves the progress text empty. No lyrics call is made for an
    // empty list.
    writeCache(LibraryBackend::spotify, {});
    {
        const auto store = services.makeStore();
        EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已从本地唱片架加载 0 首歌曲"));
        EXPECT_TRUE(services.lyrics.calls.isEmpty());
    }
    // Valid JSON of the wrong shape: tracks is a number where a list is needed, so the whole read
    // fails rather than giving an empty shelf.
    ASSERT_TRUE(AtomicFile::write(LibraryCacheFile::location(LibraryBackend::spotify), "{\"tracks\": 7}"));
    const auto store = services.makeStore();
    EXPECT_EQ(store->syncProgressText(), QString());
    EXPECT_TRUE(store->tracks().isEmpty());
}

TEST_F(RecordLibraryStoreTest, SaveWritesDefaultsAndCustomGenresSurviveAReload)
{
    chooseBackend(LibraryBackend::localFiles);
    auto store = services.makeStore();
    store->setPlaylists({{QStringLiteral("p1"), 0, QStringLiteral("Mine"), 1, 0, std::nullopt}});
    // The selected id matches none of the playlists, so the save has no name to take from the list
    // and writes the default one. No sync time has been set either, so the file gets the
    // scheduler's current time.
    store->setSelectedPlaylistId(QStringLiteral("gone"));
    store->setTracks(numberedTracks(20));
    store->setCustomGenre(GenreShelf::jazzSoul, QStringLiteral("Album 1::Ann"));   // saves

    const auto saved = LibraryCacheFile::read(LibraryCacheFile::location(LibraryBackend::localFiles));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->playlistName, RecordLibraryStore::kDefaultPlaylistName);
    EXPECT_EQ(saved->syncedAt, services.scheduler.now());
    EXPECT_EQ(saved->tracks.size(), 20);

    // The new store starts from the file alone, so what it shows of the custom genre must have
    // been through the disk.
    store = services.makeStore();
    EXPECT_EQ(store->customGenres(), (CustomGenres{{QStringLiteral("Album 1::Ann"), GenreShelf::jazzSoul}}));
    EXPECT_EQ(store->allDisplayItems().at(1).genre, GenreShelf::jazzSoul);
    // The count is of records, not tracks: ten tracks moved to jazz with Album 1, but while
    // grouped by album they make one record.
    EXPECT_EQ(store->genreCountCache().value(GenreShelf::jazzSoul), 1);

    store->setSelectedGenre(GenreShelf::jazzSoul);
    ASSERT_EQ(store->filteredItems().size(), 1);
    // Choosing the "all" shelf removes the custom entry instead of storing it. Album 1 falls back
    // to the pop of its tracks, so the jazz filter has nothing left to show, and the file is saved
    // without the entry.
    store->setCustomGenre(GenreShelf::all, QStringLiteral("Album 1::Ann"));   // back to its own shelf
    EXPECT_TRUE(store->filteredItems().isEmpty());
    EXPECT_TRUE(LibraryCacheFile::read(store->cacheFileURL())->customGenres.isEmpty());
}

TEST_F(RecordLibraryStoreTest, DerivedListsAreReadyBeforeChangeSignals)
{
    const auto store = services.makeStore();
    // Three tracks make two album records, Blue and Red, and Red mixes a pop and a rock track. By
    // track there are three records, one of them rock.
    store->setTracks({makeTrack("1", "Blue"), makeTrack("2", "Red"), makeTrack("3", "Red", GenreShelf::rock)});

    qsizetype seenBySignal = -1;
    // The slot reads the filtered list at the moment of the signal. Were the signal sent before
    // the rebuild, it would see the two records of the unsearched shelf instead of one.
    QObject::connect(store.get(), &RecordLibraryStore::searchQueryChanged, store.get(),
                     [&] { seenBySignal = store->filteredItems().size(); });
    QSignalSpy displayed(store.get(), &RecordLibraryStore::displayItemsChanged);
    QSignalSpy queryChanged(store.get(), &RecordLibraryStore::searchQueryChanged);

    store->setSearchQuery(QStringLiteral("blue"));
    EXPECT_EQ(seenBySignal, 1);
    // The two counts part here: displayItemsChanged reports each rebuild, so it reaches 2, while
    // searchQueryChanged reports a new value and stays at 1.
    store->setSearchQuery(QStringLiteral("blue"));   // the same text still rebuilds
    EXPECT_EQ(displayed.count(), 2);
    EXPECT_EQ(queryChanged.count(), 1);

    store->setSearchQuery({});
    store->setGroupingMode(BrowseGroupingMode::byTrack);
    EXPECT_EQ(store->allDisplayItems().size(), 3);
    store->setSelectedGenre(GenreShelf::rock);
    EXPECT_EQ(store->filteredItems().size(), 1);
    // The filter matches "Ann" whatever the case, and while it is set the chosen rock shelf has no
    // effect: all three tracks show, not one. Clearing it brings the rock filter back without
    // setting the genre again.
    store->setSelectedArtistFilter(QStringLiteral("ann"));   // the artist wins over the genre
    EXPECT_EQ(store->filteredItems().size(), 3);
    store->setSelectedArtistFilter(QString());
    EXPECT_EQ(store->filteredItems().size(), 1);
}

TEST_F(RecordLibraryStoreTest, GenreUpdatesApplyInOneRebuildAndSave)
{
    chooseBackend(LibraryBackend::netease);
    const auto store = services.makeStore();
    store->setTracks({makeTrack("1", "A"), makeTrack("2", "B"), makeTrack("3", "A", GenreShelf::folk),
                      makeTrack("4", "C")});
    // A custom genre lies over the genre of the tracks and does not change them. That is why track
    // 2 can become indie below while its record still shows ambient.
    store->setCustomGenre(GenreShelf::ambient, QStringLiteral("B::Ann"));
    QSignalSpy displayed(store.get(), &RecordLibraryStore::displayItemsChanged);

    // Two albums change, yet one rebuild covers both. Album A holds tracks 1 and 3, so the list
    // goes from pop, pop, folk, pop to rock, indie, rock, pop.
    store->applyGenreUpdates({{QStringLiteral("A::Ann"), GenreShelf::rock}, {QStringLiteral("B::Ann"), GenreShelf::indie}});
    EXPECT_EQ(displayed.count(), 1);
    QList<GenreShelf> genres;
    for (const auto& t : store->tracks())
        genres.append(t.genre);
    // Every track of the album moves, also one that was not on pop.
    EXPECT_EQ(genres, (QList<GenreShelf>{GenreShelf::rock, GenreShelf::indie, GenreShelf::rock, GenreShelf::pop}));
    EXPECT_EQ(store->allDisplayItems().at(1).genre, GenreShelf::ambient);   // the user's choice stays
    EXPECT_EQ(LibraryCacheFile::read(store->cacheFileURL())->tracks, store->tracks());

    // Album A is already rock, so the call finds no track to change and returns without a rebuild.
    store->applyGenreUpdates({{QStringLiteral("A::Ann"), GenreShelf::rock}});   // nothing new
    EXPECT_EQ(displayed.count(), 1);
}

TEST_F(RecordLibraryStoreTest, BackendChangesStartANewSession)
{
    const auto store = services.makeStore();
    const quint64 first = store->session();
    QSignalSpy changed(store.get(), &RecordLibraryStore::backendChanged);
    // Setting the backend it already has is not a change: the session number stays the same and no
    // signal is sent.
    store->setBackend(LibraryBackend::appleMusic);
    EXPECT_EQ(store->session(), first);
    store->setBackend(LibraryBackend::spotify);
    EXPECT_GT(store->session(), first);
    EXPECT_EQ(changed.count(), 1);
    // setBackend() changes the running store without writing the preference. Whoever wants the
    // choice to last past this run has to store it separately.
    EXPECT_FALSE(services.preferences->contains(RecordLibraryStore::kBackendPreferenceKey));
}

TEST_F(RecordLibraryStoreTest, LoadingACacheRebuildsTheShelfOnce)
{
    chooseBackend(LibraryBackend::spotify);
    PersistedLibraryPayload payload;
    payload.tracks = numberedTracks(30);
    payload.customGenres = {{QStringLiteral("Album 2::Ann"), GenreShelf::folk}};
    writeCache(LibraryBackend::spotify, payload);
    const auto store = services.makeStore();
    // Emptying the store through these setters does not save, so the file still has its thirty
    // tracks and the folk genre for loadCache() to bring back.
    store->setTracks({});
    store->setCustomGenres({});

    QSignalSpy displayed(store.get(), &RecordLibraryStore::displayItemsChanged);
    QSignalSpy genresChanged(store.get(), &RecordLibraryStore::customGenresChanged);
    // Observers of the tracks already find the loaded custom genres applied.
    GenreShelf seenByTracksSignal = GenreShelf::all;
    // Index 2 is Album 2, the record with the custom genre. Both the tracks and the genres must be
    // in place and the records rebuilt before tracksChanged goes out; otherwise the slot would
    // read pop or find no such record.
    QObject::connect(store.get(), &RecordLibraryStore::tracksChanged, store.get(),
                     [&] { seenByTracksSignal = store->allDisplayItems().at(2).genre; });
    store->loadCache();
    EXPECT_EQ(displayed.count(), 1);
    EXPECT_EQ(genresChanged.count(), 1);
    EXPECT_EQ(seenByTracksSignal, GenreShelf::folk);
    EXPECT_EQ(store->genreCountCache().value(GenreShelf::folk), 1);
}

TEST_F(RecordLibraryStoreTest, RecordsReadTheirOwnTracksAcrossTrackListChanges)
{
    // Every record of the shown shelf holds exactly the tracks of its key, in list order.
    const auto expectRecordsMatch = [](const RecordLibraryStore& store) {
        // Comparing record by record would miss a track that landed in no record. The sum of the
        // record sizes has to equal the length of the track list, so this check needs a store with
        // no genre, artist or search filter set.
        qsizetype shelved = 0;
        for (const RecordAlbumItem& record : store.filteredItems()) {
            QList<LibraryTrack> expected;
            for (const LibraryTrack& track : store.tracks()) {
                const bool belongs = store.groupingMode() == BrowseGroupingMode::byTrack ? track.id == record.id
                                                                                        : albumKey(track) == record.id;
                if (belongs)
                    expected.append(track);
            }
            EXPECT_EQ(record.tracks.toList(), expected) << record.id.toStdString();
            shelved += record.tracks.size();
        }
        EXPECT_EQ(shelved, store.tracks().size());
    };
    const auto store = services.makeStore();
    // Albums interleaved, so that records pick their tracks from all over the list.
    QList<LibraryTrack> tracks;
    // Taking the index modulo 3 spreads each album over the list: Album 1 holds ids 1, 4, 7 and
    // 10. A record that assumed its tracks lie side by side would fail here.
    for (int i = 0; i < 12; ++i)
        tracks.append(makeTrack(QString::number(i), QStringLiteral("Album %1").arg(i % 3)));
    store->setTracks(tracks);
    // A copy taken now, kept to check at the end that later changes to the store's list do not
    // reach records already handed out.
    const QList<RecordAlbumItem> before = store->filteredItems();
    expectRecordsMatch(*store);

    // A rescan: tracks renamed, one gone, the order turned round.
    QList<LibraryTrack> rescanned = tracks;
    std::reverse(rescanned.begin(), rescanned.end());
    // The reversed list begins 11, 10, 9, 8, 7, so index 4 removes id 7, and Album 1 is left with
    // 10, 4 and 1.
    rescanned.removeAt(4);
    for (LibraryTrack& track : rescanned)
        track.title += QStringLiteral(" (new)");
    store->setTracks(rescanned);
    expectRecordsMatch(*store);
    // Records follow the first appearance of their album in the list. Id 11 now leads and belongs
    // to Album 2, so the order is Album 2, Album 1, Album 0, and Album 1 keeps index 1 for the
    // genre check below.
    EXPECT_EQ(store->filteredItems().at(0).id, QStringLiteral("Album 2::Ann"));
    store->setGroupingMode(BrowseGroupingMode::byTrack);
    expectRecordsMatch(*store);
    store->setGroupingMode(BrowseGroupingMode::byAlbum);

    // A genre update changes the store's list in place.
    store->applyGenreUpdates({{QStringLiteral("Album 1::Ann"), GenreShelf::rock}});
    expectRecordsMatch(*store);
    EXPECT_EQ(store->filteredItems().at(1).tracks.first().genre, GenreShelf::rock);

    // Records taken before the changes still read the tracks they were made of.
    ASSERT_EQ(before.size(), 3);
    // In the old copy Album 1 still has four tracks, including the removed id 7, in the old order
    // 1, 4, 7, 10. Index 1 is therefore id 4, with its title before the renaming and its genre
    // before the update.
    EXPECT_EQ(before.at(1).tracks.size(), 4);
    EXPECT_EQ(before.at(1).tracks.at(1).id, QStringLiteral("4"));
    EXPECT_EQ(before.at(1).tracks.at(1).title, QStringLiteral("Song 4"));
    EXPECT_EQ(before.at(1).tracks.first().genre, GenreShelf::pop);
}

TEST_F(RecordLibraryStoreTest, SavesOnAWorkerReachTheDiskInOrderAndLoadsSeeTheLatest)
{
    chooseBackend(LibraryBackend::localFiles);
    // Declared before the store so that it outlives it: the store holds a plain pointer to the
    // executor and may have writes queued there.
    SerialExecutor writes;
    auto store = services.makeStore();
    store->setCacheExecutor(&writes);
    store->setTracks(numberedTracks(20));
    // Each of these two calls queues a save. The second holds both custom genres, so if the writes
    // changed places the file would end with one entry instead of two.
    store->setCustomGenre(GenreShelf::rock, QStringLiteral("Album 0::Ann"));
    store->setCustomGenre(GenreShelf::indie, QStringLiteral("Album 1::Ann"));

    // A load before the writes are done sees the last save.
    store->setTracks({});
    store->loadCache();
    EXPECT_EQ(store->tracks().size(), 20);
    EXPECT_EQ(store->customGenres().size(), 2);

    // LibraryCacheFile::read() goes straight to the disk and knows nothing of the queue, so the
    // writes must be finished before the file is checked.
    store->waitForCacheWrites();
    const auto saved = LibraryCacheFile::read(store->cacheFileURL());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->customGenres, store->customGenres());

    // A removal queued after a save wins, on disk and for the next load.
    store->saveCache();
    // The removal takes its turn behind the save. Done at once instead, it would be undone when
    // the queued save wrote the file again.
    store->removeCacheFile();
    store->setTracks({});
    store->loadCache();
    EXPECT_TRUE(store->tracks().isEmpty());
    store->waitForCacheWrites();
    EXPECT_FALSE(QFile::exists(store->cacheFileURL()));
}

// --- the start-up load on a worker

namespace {

class RecordLibraryStoreLoadingTest : public RecordLibraryStoreTest {
protected:
    std::unique_ptr<RecordLibraryStore> makeLoadingStore()
    {
        RecordLibraryStore::Dependencies dependencies = services.dependencies();
        // With this executor set the constructor returns while the read is still pending. The test
        // decides when the read happens, which makes the time in between something it can check.
        dependencies.cacheReads = &reads;
        return std::make_unique<RecordLibraryStore>(dependencies);
    }

    // Runs the read on the "worker", then delivers its result to the GUI thread.
    void finishRead()
    {
        reads.runAll();
        QCoreApplication::sendPostedEvents();
    }

    // Gives empty bytes for a file that cannot be opened, the same as for an empty file, so
    // callers that must tell the two apart also check that the file exists.
    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::HeldExecutor reads;
};

// A home of its own whose store starts on `backend` with its read held, for
// tables of loads.
struct LoadingCase {
    // Make the case before writing its cache file, so that the file goes into the case's own home
    // and not into the fixture's.
    explicit LoadingCase(LibraryBackend backend)
    {
        services.preferences->setValue(RecordLibraryStore::kBackendPreferenceKey, rawValue(backend));
    }

    std::unique_ptr<RecordLibraryStore> makeStore()
    {
        RecordLibraryStore::Dependencies dependencies = services.dependencies();
        dependencies.cacheReads = &reads;
        return std::make_unique<RecordLibraryStore>(dependencies);
    }

    test::TempHome home;
    test::FakeStoreServices services;
    test::HeldExecutor reads;
};

} // namespace

TEST_F(RecordLibraryStoreLoadingTest, RecordsArriveAfterTheReadAndASaveAskedMeanwhileKeepsThem)
{
    chooseBackend(LibraryBackend::localFiles);
    writeCache(LibraryBackend::localFiles, cachedShelf());
    const QString file = LibraryCacheFile::location(LibraryBackend::localFiles);
    const QByteArray before = fileBytes(file);

    const auto store = makeLoadingStore();
    EXPECT_TRUE(store->isLoading());
    EXPECT_TRUE(store->isLoadingShelf());   // a file to read: a shelf is coming
    EXPECT_TRUE(store->tracks().isEmpty());
    EXPECT_TRUE(services.lyrics.calls.isEmpty());
    // What the views see when loading ends: the shelf already in place.
    qsizetype tracksWhenLoaded = -1;
    QObject::connect(store.get(), &RecordLibraryStore::isLoadingChanged, store.get(), [&] {
        if (!store->isLoading())
            tracksWhenLoaded = store->tracks().size();
    });

    // The save is put off until the read is over. Carried out now, it would replace the thirty
    // cached tracks with the store's still empty list.
    store->saveCache();
    EXPECT_EQ(fileBytes(file), before);   // nothing written over the file before it is read

    // Loading ends in two steps: the read runs on the executor and posts its result, and the store
    // takes it when the GUI thread handles its events. Between the two nothing visible may change.
    reads.runAll();
    EXPECT_TRUE(store->isLoading());      // decoded, not yet handed to the GUI thread
    EXPECT_EQ(fileBytes(file), before);
    QCoreApplication::sendPostedEvents();

    EXPECT_FALSE(store->isLoading());
    EXPECT_FALSE(store->isLoadingShelf());
    EXPECT_EQ(tracksWhenLoaded, 30);
    EXPECT_EQ(store->filteredItems().size(), 3);
    EXPECT_EQ(store->filteredItems().at(1).genre, GenreShelf::jazzSoul);
    EXPECT_EQ(store->syncProgressText(), QString::fromUtf8("已从本地唱片架加载 30 首歌曲"));
    EXPECT_EQ(services.lyrics.calls.size(), 1);
    // The save ran after the load, with the loaded shelf.
    const auto saved = LibraryCacheFile::read(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tracks, cachedShelf().tracks);
    EXPECT_EQ(saved->customGenres, cachedShelf().customGenres);
    // The payload on disk had no playlist name. The put-off save found "Mine" through the loaded
    // selection p1, and kept the loaded sync time instead of the current one.
    EXPECT_EQ(saved->playlistName, QStringLiteral("Mine"));
    EXPECT_EQ(saved->syncedAt, cachedShelf().syncedAt);
}

TEST_F(RecordLibraryStoreLoadingTest, TheShelfBuiltOnTheWorkerIsWhatARebuildGives)
{
    // Grouping and search as they are when the read starts, or changed while
    // it runs: the adopted shelf follows what the store holds when it arrives.
    struct Case {
        const char* name;
        std::function<void(RecordLibraryStore&)> beforeRead;
        std::function<void(RecordLibraryStore&)> whileReading;
        qsizetype records;
        int jazzRecords;   // the cache's custom genre moves album 1 there
    };
    const auto byTrack = [](RecordLibraryStore& s) { s.setGroupingMode(BrowseGroupingMode::byTrack); };
    const auto search = [](RecordLibraryStore& s) { s.setSearchQuery(QStringLiteral("song 1")); };
    const auto none = [](RecordLibraryStore&) {};
    // Thirty tracks give 3 album records, one of them jazz, or 30 track records, ten of them jazz.
    // "song 1" matches ids 1 and 10 to 19, which lie in Albums 0 and 1, so 2 records remain and
    // one is jazz.
    const Case cases[] = {{"albums", none, none, 3, 1},
                          {"tracks from the start", byTrack, none, 30, 10},
                          {"tracks chosen while reading", none, byTrack, 30, 10},
                          {"search typed while reading", none, search, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingCase load(LibraryBackend::localFiles);
        writeCache(LibraryBackend::localFiles, cachedShelf());
        const auto loading = load.makeStore();
        RecordLibraryStore& store = *loading;
        c.beforeRead(store);
        load.reads.runAll();
        // Runs after the read has done its work but before its result is delivered, so a shelf
        // prepared for the old grouping or search is already waiting and must not be shown as it
        // is.
        c.whileReading(store);

        // Created after the change above, so the rebuild which that change causes is not counted
        // and the single signal is the one for the arriving shelf.
        QSignalSpy displayed(&store, &RecordLibraryStore::displayItemsChanged);
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(store.isLoading());
        EXPECT_EQ(displayed.count(), 1);
        const QList<RecordAlbumItem> adopted = store.allDisplayItems();
        const QHash<GenreShelf, int> counts = store.genreCountCache();
        const QList<FavoriteArtistShelf> favourites = store.topFavoriteArtists();
        const QList<RecordAlbumItem> shown = store.filteredItems();
        EXPECT_EQ(adopted.size(), c.records);
        EXPECT_EQ(counts.value(GenreShelf::jazzSoul), c.jazzRecords);
        EXPECT_FALSE(favourites.isEmpty());

        // The copies taken above are compared with a full rebuild from the same state, which shows
        // that the delivered shelf, genre counts and favourites match what the store works out
        // itself.
        store.rebuildDisplayItems();
        EXPECT_EQ(adopted, store.allDisplayItems());
        EXPECT_EQ(counts, store.genreCountCache());
        EXPECT_EQ(favourites, store.topFavoriteArtists());
        EXPECT_EQ(shown, store.filteredItems());
    }
}

TEST_F(RecordLibraryStoreLoadingTest, RefreshesAndSyncsAskedWhileLoadingRunOnTheLoadedShelf)
{
    chooseBackend(LibraryBackend::appleMusic);
    writeCache(LibraryBackend::appleMusic, cachedShelf());
    services.appleMusic.playlists = cachedShelf().playlists;
    // One track more than the cache has, so 31 at the end shows that a sync ran and its result
    // replaced the thirty cached tracks.
    services.appleMusic.libraryTracks = numberedTracks(31);

    const auto store = makeLoadingStore();
    // Both requests wait for the load. Handled now, the refresh would find an empty shelf and
    // choose the wrong kind of sync, so there is no fetch yet and the session does not count as
    // refreshed.
    store->refreshSessionIfNeeded();
    store->syncLibrary(QStringLiteral("p1"));
    EXPECT_FALSE(store->isSyncing());
    EXPECT_EQ(services.appleMusic.fetchPlaylistsCalls, 0);
    EXPECT_FALSE(store->hasRefreshedSession());

    finishRead();
    // The refresh saw the cached records: the once-per-run Apple Music
    // refresh of the selected playlist, not the empty-shelf sync.
    EXPECT_TRUE(store->hasRefreshedSession());
    ASSERT_FALSE(services.appleMusic.fetchedPlaylistIds.isEmpty());
    EXPECT_EQ(services.appleMusic.fetchedPlaylistIds.first(), QStringLiteral("p1"));
    // Runs the work that is due without moving the clock forward; after it the fetched tracks are
    // in the store.
    services.scheduler.advance(0);
    EXPECT_EQ(store->tracks().size(), 31);
}

TEST_F(RecordLibraryStoreLoadingTest, AnUnreadableCacheEndsLoadingEmptyAndIsKept)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;   // none: no file
    };
    const Case cases[] = {{"missing", std::nullopt}, {"broken", QByteArray("{\"tracks\": [")},
                          {"wrong shape", QByteArray("{\"tracks\": 7}")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home per case, so the "missing" case cannot find a file written by another
        // round.
        LoadingCase load(LibraryBackend::spotify);
        const QString file = LibraryCacheFile::location(LibraryBackend::spotify);
        if (c.bytes) {
            ASSERT_TRUE(AtomicFile::write(file, *c.bytes));
        }
        const auto loading = load.makeStore();
        RecordLibraryStore& store = *loading;
        // Only a file that is there promises a shelf while it is read.
        EXPECT_TRUE(store.isLoading());
        EXPECT_EQ(store.isLoadingShelf(), c.bytes.has_value());

        // Asked before the read is known to fail. Had this save gone ahead afterwards, it would
        // have put an empty shelf over the broken bytes, or made a file where there was none.
        store.saveCache();
        load.reads.runAll();
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(store.isLoading());
        EXPECT_FALSE(store.isLoadingShelf());
        EXPECT_TRUE(store.tracks().isEmpty());
        EXPECT_EQ(store.syncProgressText(), QString());
        EXPECT_TRUE(load.services.lyrics.calls.isEmpty());
        // The save asked while loading had nothing of the file's to keep: dropped.
        EXPECT_EQ(QFile::exists(file), c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(fileBytes(file), *c.bytes);
        }
    }
}

TEST_F(RecordLibraryStoreLoadingTest, LeavingTheSourceDropsItsReadAndWhatWaitedForIt)
{
    chooseBackend(LibraryBackend::localFiles);
    writeCache(LibraryBackend::localFiles, cachedShelf());
    PersistedLibraryPayload spotifyShelf;
    spotifyShelf.tracks = numberedTracks(5);
    writeCache(LibraryBackend::spotify, spotifyShelf);
    const QByteArray localBefore = fileBytes(LibraryCacheFile::location(LibraryBackend::localFiles));

    const auto store = makeLoadingStore();
    store->saveCache();
    // The Spotify shelf is there as soon as the call returns, although the held executor has not
    // run: a switch reads the new source's cache itself and does not wait for the start-up read.
    store->switchBackend(LibraryBackend::spotify);
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(store->tracks().size(), 5);

    // Lets the abandoned read finish. Its thirty local tracks must not replace the five shown, and
    // the waiting save must not run either, since it would write the Spotify tracks into the local
    // file.
    finishRead();
    EXPECT_EQ(store->backend(), LibraryBackend::spotify);
    EXPECT_EQ(store->tracks().size(), 5);
    EXPECT_EQ(fileBytes(LibraryCacheFile::location(LibraryBackend::localFiles)), localBefore);

    // The one-step connect sets the backend alone: the old source's read is dropped too.
    chooseBackend(LibraryBackend::localFiles);
    const auto connected = makeLoadingStore();
    connected->setBackend(LibraryBackend::appleMusic);
    EXPECT_FALSE(connected->isLoading());
    finishRead();
    EXPECT_TRUE(connected->tracks().isEmpty());
}

// The load begun at launch: the store takes its shelf when it is of the
// store's file (not reading the file again), reads its own file otherwise,
// and an unreadable file found by the head start is kept aside before a save
// as one found by the store's own read.
TEST_F(RecordLibraryStoreLoadingTest, AHeadStartOfTheStoresFileHandsItItsShelf)
{
    chooseBackend(LibraryBackend::localFiles);
    const QString file = LibraryCacheFile::location(LibraryBackend::localFiles);
    writeCache(LibraryBackend::localFiles, cachedShelf(30));
    const auto startLoading = [&](LibraryBackend backend) {
        auto headStart = std::make_shared<LibraryCacheHeadStart>(LibraryCache::location(backend));
        // The head start reads in the background without the held executor, so the test waits for
        // it in real time, up to 20 seconds. EXPECT is used because gtest's ASSERT macros cannot
        // stand in a lambda that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return headStart->isLoaded(); }, 20'000));
        return headStart;
    };
    const auto loadWith = [&](std::shared_ptr<LibraryCacheHeadStart> headStart) {
        RecordLibraryStore::Dependencies dependencies = services.dependencies();
        dependencies.cacheReads = &reads;
        dependencies.headStart = std::move(headStart);
        auto store = std::make_unique<RecordLibraryStore>(dependencies);
        EXPECT_TRUE(store->isLoadingShelf());
        // Needed in both cases: a matching head start still hands over its shelf after the
        // constructor, and one for another file leaves the store to use the held executor for its
        // own read.
        finishRead();
        EXPECT_FALSE(store->isLoading());
        return store;
    };

    EXPECT_EQ(LibraryCacheHeadStart::storedSourceFile(*services.preferences), file);
    std::shared_ptr<LibraryCacheHeadStart> ofThisFile = startLoading(LibraryBackend::localFiles);
    writeCache(LibraryBackend::localFiles, cachedShelf(12));   // changed after the head start read it
    // The file has 12 tracks by now and the head start has 30, so the count tells which of the two
    // the store used. The next line gives it a head start of the Spotify file, and the 12 show
    // that it read its own.
    EXPECT_EQ(loadWith(std::move(ofThisFile))->tracks().size(), 30);
    EXPECT_EQ(loadWith(startLoading(LibraryBackend::spotify))->tracks().size(), 12);

    std::unique_ptr<RecordLibraryStore> store;
    {
        test::UnreadableFile unreadable(file);
        // Stops the test where the file can be read in spite of everything, since the checks that
        // follow would then say nothing about a refused read.
        ASSERT_TRUE(unreadable.refusesReading());
        store = loadWith(startLoading(LibraryBackend::localFiles));
    }
    EXPECT_TRUE(store->tracks().isEmpty());
    EXPECT_TRUE(test::UnreadableFile::hasModeZero(file));   // left as it was
    store->setTracks(numberedTracks(5));
    store->saveCache();
    store->waitForCacheWrites();
    // The store never tried the file itself, so it must have learned from the head start that the
    // read was refused. Without that it would have written over the old file with no copy kept.
    EXPECT_EQ(test::UnreadableFile::keptAside(file).size(), 1);
}

TEST_F(RecordLibraryStoreLoadingTest, ACacheThatCannotBeReadIsLeftAsItIsAndKeptAsideBeforeASave)
{
    chooseBackend(LibraryBackend::localFiles);
    writeCache(LibraryBackend::localFiles, cachedShelf());   // with a custom genre
    const QString file = LibraryCacheFile::location(LibraryBackend::localFiles);
    // The full contents, including the custom genre, are taken while the file can still be read,
    // to compare later with the copy set aside.
    const QByteArray before = fileBytes(file);
    std::unique_ptr<RecordLibraryStore> store;
    {
        test::UnreadableFile unreadable(file);
        ASSERT_TRUE(unreadable.refusesReading());
        store = makeLoadingStore();
        finishRead();   // on this thread, which cannot read the file
    }
    EXPECT_FALSE(store->isLoading());
    EXPECT_TRUE(store->tracks().isEmpty());
    EXPECT_TRUE(test::UnreadableFile::hasModeZero(file));   // left as it was
    // A failed read moves nothing. The old file is set aside when a save is about to take its
    // place, so a run that saves nothing leaves it where it was.
    EXPECT_TRUE(test::UnreadableFile::keptAside(file).isEmpty());

    // The start-up rescan's save: the old file goes aside whole, then the new one is written.
    store->setTracks(numberedTracks(5));
    store->saveCache();
    store->waitForCacheWrites();
    EXPECT_EQ(test::UnreadableFile::keptAside(file), QList<QByteArray>{before});
    const auto saved = LibraryCacheFile::read(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tracks.size(), 5);
    // Read from then on, the new file is written over as usual.
    store->saveCache();
    store->waitForCacheWrites();
    EXPECT_EQ(test::UnreadableFile::keptAside(file).size(), 1);
}
