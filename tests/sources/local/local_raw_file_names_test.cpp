// Files whose names are not UTF-8, as old collections have them, through the
// real tag reader, the scan, the library cache, the lyrics and the player.
#include "audio_fixtures.h"
#include "local_music_fixture.h"

#include "library/library_cache_file.h"
#include "platform/native_path.h"
#include "sources/local/local_lyrics_reader.h"
#include "sources/local/local_tag_reader.h"
#include "support/fake_local_music_source.h"

#include <QPointer>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace halvane;
using namespace halvane::test;

namespace {

// Writes `bytes` at a path given as raw bytes; false when it could not.
bool writeRawFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

class LocalRawFileNamesTest : public LocalMusicTest {
protected:
    // A song with its lyrics sidecar and a folder cover in `folderName`, a
    // folder below an area of the music folder of its own.
    void makeSong(const QString& area, const QByteArray& folderName, const QByteArray& songName)
    {
        folder = QFile::encodeName(musicDir(area)) + '/' + folderName;
        EXPECT_EQ(::mkdir(folder.constData(), 0755), 0);
        song = folder + '/' + songName + ".wav";
        EXPECT_TRUE(writeRawFile(song, audio::wavStream(2.0)));
        EXPECT_TRUE(writeRawFile(folder + '/' + songName + ".lrc", "[00:01.00]\xe7\xac\xac\xe4\xb8\x80\xe5\x8f\xa5\n"));
        EXPECT_TRUE(writeRawFile(folder + "/cover.jpg", audio::jpegImage(QSize(40, 40))));
    }

    std::unique_ptr<LocalMusicLibraryProvider> makeRealProvider()
    {
        LocalMusicLibraryProvider::Dependencies dependencies;
        dependencies.readTrack = &LocalTagReader::readTrack;
        dependencies.readLyrics = &LocalLyricsReader::readEmbeddedLyrics;
        dependencies.makePlayer = [this] {
            std::unique_ptr<MediaPlayer> player = MediaPlayer::create();
            realPlayer = player.get();
            QObject::connect(player.get(), &MediaPlayer::errorOccurred, player.get(),
                             [this](const QString& message) { playerErrors.append(message); });
            return player;
        };
        dependencies.host = &host;
        dependencies.folderPicker = &picker;
        dependencies.coverCacheDir = home.cacheHome() + QStringLiteral("/covers");
        return std::make_unique<LocalMusicLibraryProvider>(*preferences, scheduler, std::move(dependencies));
    }

    // Scans the area, caches what it found, finds it again in a later run
    // and plays it: every step reaches the song and its cover by their bytes.
    void checkScannedCachedAndPlayed(const QString& area, const QString& artist)
    {
        auto provider = makeRealProvider();
        picker.answer = {musicDir(area)};
        ASSERT_TRUE(provider->chooseFolders(true));   // this area alone
        const LocalLibraryScan scan = QCoro::waitFor(provider->loadLibrary({}, {}));
        const QList<LibraryTrack> tracks = scan.tracksByPlaylist.value(kAllLocalTracks);
        ASSERT_EQ(tracks.size(), 1);
        const LibraryTrack track = tracks.first();
        // Named for people as the bytes most likely meant; read whole, not the
        // 1-second stand-in of an unreadable file.
        EXPECT_EQ(track.title, QStringLiteral("Latin1"));
        EXPECT_EQ(track.artist, artist);
        EXPECT_NEAR(track.duration, 2.0, 0.05);
        // The folder's cover, found by its real path.
        ASSERT_TRUE(track.coverURL);
        const QUrl cover(*track.coverURL);
        EXPECT_EQ(NativePath::encode(NativePath::fromFileUrl(cover)), folder + "/cover.jpg");
        ASSERT_TRUE(provider->filePath(track.id));
        EXPECT_EQ(NativePath::encode(*provider->filePath(track.id)), song);

        // The cache keeps the id; a later run finds the file by it alone.
        const QString cachePath = home.dataHome() + QStringLiteral("/cache-%1.json").arg(area);
        PersistedLibraryPayload payload;
        payload.tracks = tracks;
        ASSERT_TRUE(LibraryCacheFile::write(payload, cachePath));
        const std::optional<PersistedLibraryPayload> read = LibraryCacheFile::read(cachePath);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->tracks, tracks);
        provider.reset();
        auto later = makeRealProvider();
        ASSERT_TRUE(later->filePath(track.id));
        EXPECT_EQ(NativePath::encode(*later->filePath(track.id)), song);

        // Its lyrics sidecar is found beside it.
        QFuture<std::optional<QList<LyricLine>>> reading = later->loadLyrics(track.id, track.duration);
        reading.waitForFinished();
        const std::optional<QList<LyricLine>> lyrics = reading.result();
        ASSERT_TRUE(lyrics);
        ASSERT_EQ(lyrics->size(), 1);
        EXPECT_EQ(lyrics->first().text, QStringLiteral("第一句"));

        // And the platform's player plays it.
        playerErrors.clear();
        later->play(read->tracks.first());
        ASSERT_TRUE(realPlayer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return realPlayer->duration() > 1.5 || !playerErrors.isEmpty(); }, 10'000));
        EXPECT_EQ(playerErrors, QStringList());
        EXPECT_NEAR(realPlayer->duration(), 2.0, 0.1);
        EXPECT_EQ(later->lastError(), std::nullopt);
        later->stopPlayback();
    }

    QByteArray folder;
    QByteArray song;
    QPointer<MediaPlayer> realPlayer;
    QStringList playerErrors;
};

} // namespace

// Names whose bytes Qt's texts or file addresses would change: Latin-1 (no
// UTF-8 at all) and the UTF-8 of noncharacters of the supplementary planes.
TEST_F(LocalRawFileNamesTest, AFileWithANameQtWouldChangeIsScannedCachedAndPlayedByItsRealBytes)
{
    struct Case {
        const char* area;
        QByteArray folderName;
        QByteArray songName;
        QString artist;
    };
    const Case cases[] = {
        // The folder's own name is Latin-1 too.
        {"latin1", "Alb\xfcm", "caf\xe9 - Latin1", QStringLiteral("café")},
        {"nonchar", "Album \xf4\x8f\xbf\xbf", "caf\xf0\x9f\xbf\xbe - Latin1", QStringLiteral("caf\U0001fffe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        makeSong(QString::fromLatin1(c.area), c.folderName, c.songName);
        checkScannedCachedAndPlayed(QString::fromLatin1(c.area), c.artist);
    }
}

// A chosen folder whose own name is not UTF-8 (or holds a noncharacter):
// the picker's path text reaches the scan, the stored bookmark and, after a
// restart, the restored folder with every byte.
TEST_F(LocalRawFileNamesTest, AChosenFolderNamedByBytesIsScannedAndRestoredAfterARestart)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"latin1 chosen", "caf\xe9"},
        {"nonchar chosen", "Album \xf4\x8f\xbf\xbf"},
    };
    for (const auto& [area, folderName] : cases) {
        SCOPED_TRACE(area);
        makeSong(QString::fromLatin1(area), folderName, "Latin1");
        const auto scannedSongs = [](LocalMusicLibraryProvider& provider) {
            QList<QByteArray> songs;
            const LocalLibraryScan scan = QCoro::waitFor(provider.loadLibrary({}, {}));
            for (const LibraryTrack& track : scan.tracksByPlaylist.value(kAllLocalTracks))
                songs.append(NativePath::encode(provider.filePath(track.id).value_or(QString())));
            return songs;
        };
        auto provider = makeProvider();
        picker.answer = {NativePath::decode(folder + '/')};
        ASSERT_TRUE(provider->chooseFolders(true));
        ASSERT_EQ(provider->folderURLs().size(), 1);
        EXPECT_EQ(NativePath::encode(NativePath::fromFileUrl(provider->folderURLs().first())), folder);
        EXPECT_EQ(scannedSongs(*provider), QList<QByteArray>{song});
        EXPECT_EQ(preferences->value(LocalMusicLibraryProvider::kFolderBookmarksKey).toList(),
                  QVariantList{folder});

        provider.reset();
        preferences->sync();
        preferences = Preferences::open();   // read back from the file
        auto restarted = makeProvider();
        ASSERT_EQ(restarted->folderURLs().size(), 1);
        EXPECT_EQ(NativePath::encode(NativePath::fromFileUrl(restarted->folderURLs().first())), folder);
        EXPECT_EQ(scannedSongs(*restarted), QList<QByteArray>{song});
    }
}

TEST_F(LocalRawFileNamesTest, NamesInUtf8KeepTheTrackIdsOfBefore)
{
    const QString utf8 = touch(QStringLiteral("Album/café 雨.wav"), audio::wavStream(1.0));
    auto provider = makeRealProvider();
    addFolders(*provider, {musicDir(QStringLiteral("Album"))});
    const LocalLibraryScan scan = QCoro::waitFor(provider->loadLibrary({}, {}));
    const QList<LibraryTrack> tracks = scan.tracksByPlaylist.value(kAllLocalTracks);
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks.first().id, QStringLiteral("local-file://") + utf8);
    EXPECT_EQ(provider->fileURL(tracks.first().id), QUrl::fromLocalFile(utf8));
}
