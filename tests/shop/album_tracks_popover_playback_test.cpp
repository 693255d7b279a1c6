// The album tracks popover over the real record store, with local files found
// on disk: a row plays its own track and the caption numbers it as its row.
#include "library/record_library_store.h"
#include "platform/native_path.h"
#include "shop/album_tracks_list_view.h"
#include "shop/transport_rules.h"
#include "sources/local/local_file_discovery.h"
#include "sources/local/local_file_name_parser.h"
#include "sources/local/local_track_builder.h"
#include "support/fake_store_services.h"
#include "support/temp_home.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace halvane::test {
namespace {

// One album's files, one of them named in Latin-1 bytes, none with a track
// number: as the local import finds them and turns them into tracks.
class AlbumTracksPopoverPlaybackTest : public ::testing::Test {
protected:
    TempHome home;
    FakeStoreServices services;
    std::unique_ptr<RecordLibraryStore> store = services.makeStore();

    QList<QByteArray> made;   // what to remove by its bytes: Qt cannot name every file

    void SetUp() override { store->setBackend(LibraryBackend::localFiles); }
    void TearDown() override
    {
        for (auto it = made.crbegin(); it != made.crend(); ++it)
            ::remove(it->constData());
    }

    void touch(const QByteArray& path)
    {
        made.append(path);
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ::close(fd);
    }

    // The tracks of the files in `names` (raw bytes) in the folder, in the
    // order the import finds them.
    QList<LibraryTrack> albumOfFiles(const QList<QByteArray>& names)
    {
        const QByteArray folder = QFile::encodeName(home.path()) + "/Album";
        EXPECT_EQ(::mkdir(folder.constData(), 0755), 0);
        made.append(folder);
        for (const QByteArray& name : names)
            touch(folder + '/' + name);
        const std::atomic_bool cancelled = false;
        const LocalFileDiscovery::Result found = LocalFileDiscovery::discover({NativePath::decode(folder)}, cancelled);
        QList<LibraryTrack> tracks;
        for (const DiscoveredAudioFile& file : found.files) {
            const QString shown = NativePath::displayText(file.path);
            const QString baseName = shown.section(u'/', -1).section(u'.', 0, -2);
            const ParsedFileName parsed = LocalFileNameParser::parseFileName(baseName);
            LibraryTrack track;
            track.id = LocalTrackBuilder::trackId(file.path);
            track.title = parsed.title;
            track.artist = QStringLiteral("Singer");
            track.albumName = QStringLiteral("Album");
            track.duration = 100;
            tracks.append(track);
        }
        return tracks;
    }

    // Clicks row `row` of the popover, past the dispatch debounce.
    void clickRow(AlbumTracksListView& list, int row)
    {
        QWidget* button = list.row(row);
        ASSERT_NE(button, nullptr) << "row " << row;
        services.scheduler.advance(RecordLibraryStore::kDispatchDebounceMs);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The caption's "曲目 i/n" for the record `list` shows.
    QString captionCount(const AlbumTracksListView& list) const
    {
        return TransportRules::trackProgressText(true, list.rowCount(), store->playingTrackIndexInAlbum());
    }
};

TEST_F(AlbumTracksPopoverPlaybackTest, EveryRowPlaysItsTrackAndTheCaptionCountsThatRow)
{
    store->setTracks(albumOfFiles({"Second.wav", "Third.wav", "caf\xe9 - Latin1.wav"}));
    ASSERT_EQ(store->filteredItems().size(), 1);
    const RecordAlbumItem& record = store->filteredItems().first();
    ASSERT_EQ(record.tracks.size(), 3);
    // Both forms of track id are in the record: plain paths and a file address.
    EXPECT_EQ(std::count_if(record.tracks.cbegin(), record.tracks.cend(),
                            [](const LibraryTrack& t) {
                                return t.id.startsWith(LocalTrackBuilder::kTrackIdPrefix + NativePath::kAddressPrefix);
                            }),
              1);

    AlbumTracksListView list([&](int index) { store->playTrack(list.item(), index); });
    list.setItem(record);
    list.show();
    // Each row, in an order that is not the rows' own, and the first row again.
    for (int row : {2, 0, 1, 0}) {
        clickRow(list, row);
        const LibraryTrack& shown = list.item().tracks.at(row);
        ASSERT_FALSE(services.localMusic.played.isEmpty());
        EXPECT_EQ(services.localMusic.played.last().id, shown.id) << "row " << row;
        EXPECT_EQ(services.localMusic.played.last().title, shown.title) << "row " << row;
        EXPECT_EQ(store->playingTrackId(), shown.id) << "row " << row;
        EXPECT_EQ(store->playingAlbumId(), record.id);
        EXPECT_EQ(captionCount(list).toStdString(), QStringLiteral(" · 曲目 %1/3").arg(row + 1).toStdString())
            << "row " << row;
    }
}

// A track played from a record a search had narrowed keeps its own row once
// the search is cleared: the caption counts that row and the next track
// follows it.
TEST_F(AlbumTracksPopoverPlaybackTest, TrackPlayedWhileSearchingKeepsItsRowAfterTheSearch)
{
    store->setTracks(albumOfFiles({"Second.wav", "Third.wav", "caf\xe9 - Latin1.wav"}));
    const RecordAlbumItem whole = store->filteredItems().first();
    ASSERT_EQ(whole.tracks.size(), 3);
    // The last row's track, whatever the order the files were found in.
    const int last = 2;
    const QString lastTitle = whole.tracks.at(last).title;

    AlbumTracksListView list([&](int index) { store->playTrack(list.item(), index); });
    list.show();
    store->setSearchQuery(lastTitle);
    ASSERT_EQ(store->filteredItems().size(), 1);
    list.setItem(store->filteredItems().first());
    ASSERT_EQ(list.rowCount(), 1);
    clickRow(list, 0);
    EXPECT_EQ(services.localMusic.played.last().title, lastTitle);

    store->setSearchQuery({});
    list.setItem(store->filteredItems().first());
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(store->playingTrackIndexInAlbum(), last);
    EXPECT_EQ(captionCount(list).toStdString(), QStringLiteral(" · 曲目 3/3").toStdString());

    clickRow(list, 0);
    EXPECT_EQ(services.localMusic.played.last().id, whole.tracks.at(0).id);
    EXPECT_EQ(captionCount(list).toStdString(), QStringLiteral(" · 曲目 1/3").toStdString());
}

} // namespace
} // namespace halvane::test
