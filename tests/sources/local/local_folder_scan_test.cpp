/*
 * Tests the scan of chosen music folders against real files, links and folders laid out on disk. A
 * test builds a tree, hands folders to a provider, runs the scan to its end and compares the
 * playlists, the tracks stored under each playlist id, and the provider's error and skip count.
 * The fixture's reader records the paths it is asked to read, which shows whether a file was read
 * or reused; the record is cleared between scans where that matters. Tests that put several cases
 * through one provider reset its library before choosing the next folders.
 */
#include "local_music_fixture.h"
#include "support/fake_local_music_source.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QSignalSpy>

#include <qcoro/qcorotask.h>

#include <unistd.h>

using namespace halvane;
using namespace halvane::test;

namespace {

// Keeps the order of the tracks, so comparing the result checks the sorting as well as the
// contents.
QStringList titles(const QList<LibraryTrack>& tracks)
{
    QStringList result;
    for (const LibraryTrack& track : tracks)
        result.append(track.title);
    return result;
}

class LocalFolderScanTest : public LocalMusicTest {
protected:
    // Runs an event loop until the scan's coroutine has finished, so a test can read the result
    // and the provider's state straight afterwards. With `known` left empty there are no earlier
    // tracks to reuse.
    LocalLibraryScan scan(LocalMusicLibraryProvider& target, const QList<LibraryTrack>& known = {},
                             LocalScanProgressHandler progress = {})
    {
        return QCoro::waitFor(target.loadLibrary(known, std::move(progress)));
    }
};

} // namespace

// With no folder chosen, not even the playlist of all tracks is made, and the reader is not
// called.
TEST_F(LocalFolderScanTest, WithoutFoldersOnlyTheErrorChanges)
{
    auto provider = makeProvider();
    const auto [playlists, tracks] = scan(*provider);
    EXPECT_TRUE(playlists.isEmpty());
    EXPECT_TRUE(tracks.isEmpty());
    EXPECT_EQ(provider->lastError(), QStringLiteral("尚未选择本地音乐文件夹"));
    EXPECT_TRUE(reader.paths().isEmpty());
}

// The count of 2 comes from one.ogg and two.APE, so the extension's case does not matter. The text
// file, the file without an extension and the folder named like a track add nothing to it.
TEST_F(LocalFolderScanTest, UnsupportedFormatsAreCountedAndNothingFoundIsReported)
{
    touch(QStringLiteral("A/one.ogg"));
    touch(QStringLiteral("A/two.APE"));
    touch(QStringLiteral("A/notes.txt"));
    touch(QStringLiteral("A/noextension"));
    QDir().mkpath(musicDir(QStringLiteral("A/folder.mp3")));   // a folder named like a track
    auto provider = makeProvider();
    addFolders(*provider, {musicDir(QStringLiteral("A"))});

    const auto [playlists, tracks] = scan(*provider);
    EXPECT_TRUE(playlists.isEmpty());
    EXPECT_TRUE(tracks.value(test::kAllLocalTracks).isEmpty());
    EXPECT_EQ(provider->skippedUnsupportedCount(), 2);
    EXPECT_EQ(provider->lastError(),
              QStringLiteral("所选文件夹中未找到支持的音频文件（MP3 / FLAC / M4A / WAV / AIFF）"));
    EXPECT_TRUE(reader.paths().isEmpty());
}

// Natural order compares the numbers by value and ignores case: 1, 2, 10, where plain text order
// would put "Track 10" before "track 2". The hidden file and the file in the hidden folder are
// left out, which makes three tracks.
TEST_F(LocalFolderScanTest, OneFolderListsOnlyAllTracksInNaturalOrder)
{
    touch(QStringLiteral("Album/Track 10.mp3"));
    touch(QStringLiteral("Album/track 2.FLAC"));
    touch(QStringLiteral("Album/Track 1.wav"));
    touch(QStringLiteral("Album/.hidden.mp3"));
    touch(QStringLiteral("Album/.hidden dir/inside.mp3"));
    auto provider = makeProvider();
    addFolders(*provider, {musicDir(QStringLiteral("Album"))});

    const auto [playlists, tracks] = scan(*provider);
    ASSERT_EQ(playlists.size(), 1);
    EXPECT_EQ(playlists[0], (NetEasePlaylistSummary{test::kAllLocalTracks, 0, QStringLiteral("全部本地音乐"), 3, 5, std::nullopt}));
    EXPECT_EQ(titles(tracks.value(test::kAllLocalTracks)), (QStringList{"Track 1", "track 2", "Track 10"}));
    // A single folder gets no playlist of its own in the list, as it would repeat the one of all
    // tracks, but its tracks can still be looked up under the folder's path.
    const QString folderKey = musicDir(QStringLiteral("Album"));
    EXPECT_EQ(titles(tracks.value(folderKey)), (QStringList{"Track 1", "track 2", "Track 10"}));
    EXPECT_FALSE(provider->lastError());
    const QString tenth = tracks.value(test::kAllLocalTracks).last().id;
    EXPECT_EQ(provider->fileURL(tenth), QUrl::fromLocalFile(folderKey + QStringLiteral("/Track 10.mp3")));
}

// A folder gets a playlist when it holds tracks directly: Lib has only subfolders and gets none,
// while Other has one for d.mp3. The playlists sort by folder name, so Other stands between Alpha
// 10 and Zeta.
TEST_F(LocalFolderScanTest, SeveralFoldersGiveAllTracksFirstThenFoldersByName)
{
    touch(QStringLiteral("Lib/Zeta/b.mp3"));
    touch(QStringLiteral("Lib/Zeta/Cover.JPG"));
    touch(QStringLiteral("Lib/Zeta/folder.png"));
    touch(QStringLiteral("Lib/Alpha 10/a.m4a"));
    touch(QStringLiteral("Lib/Alpha 9/c.aiff"));
    touch(QStringLiteral("Other/d.mp3"));
    auto provider = makeProvider();
    addFolders(*provider, {musicDir(QStringLiteral("Lib")), musicDir(QStringLiteral("Other"))});

    const auto [playlists, tracks] = scan(*provider);
    QStringList names;
    for (const NetEasePlaylistSummary& playlist : playlists)
        names.append(playlist.name);
    EXPECT_EQ(names, (QStringList{"全部本地音乐", "Alpha 9", "Alpha 10", "Other", "Zeta"}));
    EXPECT_EQ(playlists[1].id, musicDir(QStringLiteral("Lib/Alpha 9")));
    EXPECT_EQ(playlists[1].specialType, 0);
    EXPECT_EQ(playlists[1].trackCount, 1);
    // Zeta also holds folder.png, so this shows that the name "cover" ranks above "folder", and
    // that the file's own spelling is kept in the address.
    const QString zetaCover = QUrl::fromLocalFile(musicDir(QStringLiteral("Lib/Zeta")) + "/Cover.JPG").toString();
    EXPECT_EQ(playlists[4].coverURL, zetaCover);
    EXPECT_EQ(titles(tracks.value(test::kAllLocalTracks)), (QStringList{"c", "a", "b", "d"}));   // by full path: Alpha 9 first
    EXPECT_EQ(playlists[0].trackCount, 4);
}

// The walk types entries from the listing: links count as what they point
// to, links to folders are not entered, broken links and other entries are
// passed over, and a cover picture may itself be a link.
TEST_F(LocalFolderScanTest, LinksToFilesCountAndLinksToFoldersAreNotEntered)
{
    const QString real = touch(QStringLiteral("Elsewhere/real.mp3"));
    touch(QStringLiteral("Elsewhere/deep.mp3"));
    const QString picture = touch(QStringLiteral("Elsewhere/picture.png"));
    touch(QStringLiteral("Album/own.mp3"));
    // Would be the folder's cover if the linked cover.jpg below were passed over.
    touch(QStringLiteral("Album/front.png"));
    const QString album = musicDir(QStringLiteral("Album"));
    // The target lies outside the chosen folder, so no other path competes and the track is listed
    // under the link's name.
    ASSERT_TRUE(QFile::link(real, album + QStringLiteral("/linked.mp3")));
    ASSERT_TRUE(QFile::link(picture, album + QStringLiteral("/cover.jpg")));
    // If this link were entered, deep.mp3 would turn up among the tracks.
    ASSERT_TRUE(QFile::link(musicDir(QStringLiteral("Elsewhere")), album + QStringLiteral("/Folder link")));
    // The target is never created, so the link has a supported extension but no file behind it.
    ASSERT_TRUE(QFile::link(album + QStringLiteral("/gone.mp3"), album + QStringLiteral("/broken.mp3")));
    auto provider = makeProvider();
    addFolders(*provider, {album});

    const auto [playlists, tracks] = scan(*provider);
    EXPECT_EQ(titles(tracks.value(test::kAllLocalTracks)), (QStringList{"linked", "own"}));
    ASSERT_EQ(playlists.size(), 1);
    EXPECT_EQ(playlists[0].coverURL, QUrl::fromLocalFile(album + QStringLiteral("/cover.jpg")).toString());
}

// The tree holds three files, reachable by five paths and through two overlapping folders. The
// result must be the same whichever folder is chosen first.
TEST_F(LocalFolderScanTest, OneTrackPerFileWhenFoldersOverlapOrLinksReachTheSameFile)
{
    touch(QStringLiteral("lib/top.mp3"));
    const QString inner = touch(QStringLiteral("lib/names/inner.mp3"));
    touch(QStringLiteral("lib/names/other.mp3"));
    // A link beside the file it reaches, and one from another folder.
    ASSERT_TRUE(QFile::link(inner, musicDir(QStringLiteral("lib/names")) + QStringLiteral("/zz link.mp3")));
    ASSERT_TRUE(QFile::link(inner, musicDir(QStringLiteral("lib")) + QStringLiteral("/a link.mp3")));
    auto provider = makeProvider();
    // The inner folder chosen first as well as after its outer one.
    for (const QStringList& chosen : {QStringList{musicDir(QStringLiteral("lib")), musicDir(QStringLiteral("lib/names"))},
                                      QStringList{musicDir(QStringLiteral("lib/names")), musicDir(QStringLiteral("lib"))}}) {
        provider->resetLibrary();
        addFolders(*provider, chosen);
        const auto [playlists, tracks] = scan(*provider);
        // The file that two links reach is listed once, by its own path.
        EXPECT_EQ(titles(tracks.value(test::kAllLocalTracks)), (QStringList{"inner", "other", "top"}))
            << chosen.join(u',').toStdString();
        // Adds up the folder playlists: top in lib, inner and other in names, so 3. A file counted
        // for both the outer and the inner folder would push the sum higher.
        qsizetype inFolders = 0;
        for (const NetEasePlaylistSummary& playlist : playlists) {
            if (playlist.id != test::kAllLocalTracks)
                inFolders += tracks.value(playlist.id).size();
        }
        EXPECT_EQ(inFolders, 3);
    }
}

// One file reached by several paths is kept by the path that passes no
// link, wherever the link sorts; of two real paths (hard links) the one that
// sorts first. The folder playlists count the kept path's folder.
TEST_F(LocalFolderScanTest, TheRealPathOfAFileReachedTwiceIsKept)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& root)> make;   // builds below `root`
        QStringList chosen;                               // relative to `root`
        QStringList paths;                                // kept, relative to `root`
        QStringList folders;                              // folder playlists as "name (count)"
    };
    const auto linkTo = [](const QString& target, const QString& link) { return QFile::link(target, link); };
    // An empty entry in `chosen` stands for the root itself. In the last case the link is itself
    // the chosen folder, so it is followed and its tracks keep paths through it; its folder list
    // is empty because a single folder gets no playlist of its own.
    const Case cases[] = {
        {"linked file in a folder that sorts first",
         [&](const QString& root) { return linkTo(root + "/sub/song.mp3", root + "/ovl/a link.mp3"); },
         {""}, {"ovl/own.mp3", "sub/song.mp3", "sub/two.mp3"}, {"ovl (1)", "sub (2)"}},
        {"linked file beside its file",
         [&](const QString& root) { return linkTo(root + "/sub/song.mp3", root + "/sub/a link.mp3"); },
         {""}, {"ovl/own.mp3", "sub/song.mp3", "sub/two.mp3"}, {"ovl (1)", "sub (2)"}},
        {"hard link",
         [](const QString& root) {
             // QFile::link makes a symbolic link, so a hard link needs the POSIX call, which
             // returns 0 on success. Neither name is then a link to the other, and "ovl/a
             // hard.mp3" wins by sorting before "sub/song.mp3"; that moves the track from sub to
             // ovl in the counts.
             return ::link(QFile::encodeName(root + "/sub/song.mp3").constData(),
                           QFile::encodeName(root + "/ovl/a hard.mp3").constData()) == 0;
         },
         {""}, {"ovl/a hard.mp3", "ovl/own.mp3", "sub/two.mp3"}, {"ovl (2)", "sub (1)"}},
        {"linked folder inside the chosen one",
         [&](const QString& root) { return linkTo(root + "/sub", root + "/a linked"); },
         {""}, {"ovl/own.mp3", "sub/song.mp3", "sub/two.mp3"}, {"ovl (1)", "sub (2)"}},
        {"linked folder chosen before the folder holding its target",
         [&](const QString& root) { return linkTo(root + "/sub", root + "/a linked"); },
         {"a linked", ""}, {"ovl/own.mp3", "sub/song.mp3", "sub/two.mp3"}, {"ovl (1)", "sub (2)"}},
        {"linked folder chosen alone",
         [&](const QString& root) { return linkTo(root + "/sub", root + "/a linked"); },
         {"a linked"}, {"a linked/song.mp3", "a linked/two.mp3"}, {}},
    };
    auto provider = makeProvider();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps the links made for one out of the next.
        const QString base = QStringLiteral("real path %1").arg(++number);
        touch(base + QStringLiteral("/sub/song.mp3"));
        touch(base + QStringLiteral("/sub/two.mp3"));
        touch(base + QStringLiteral("/ovl/own.mp3"));
        // Its real path, should the temporary folder lie behind a link.
        const QString root = QFileInfo(musicDir(base)).canonicalFilePath();
        ASSERT_TRUE(c.make(root));
        provider->resetLibrary();
        QList<QString> chosen;
        for (const QString& folder : c.chosen)
            chosen.append(folder.isEmpty() ? root : root + u'/' + folder);
        addFolders(*provider, chosen);

        const auto [playlists, tracks] = scan(*provider);
        // Paths are compared relative to the root, so the expected values do not depend on where
        // the temporary folder lies.
        QStringList paths;
        for (const LibraryTrack& track : tracks.value(test::kAllLocalTracks))
            paths.append(QDir(root).relativeFilePath(*provider->filePath(track.id)));
        EXPECT_EQ(paths, c.paths);
        QStringList folders;
        for (const NetEasePlaylistSummary& playlist : playlists) {
            if (playlist.id != test::kAllLocalTracks)
                folders.append(QStringLiteral("%1 (%2)").arg(playlist.name).arg(tracks.value(playlist.id).size()));
        }
        EXPECT_EQ(folders, c.folders);
    }
}

// A music folder reached through a link (~/Music -> /data/music) keeps the
// paths the real folder keeps: a file and a link to it inside give the file.
TEST_F(LocalFolderScanTest, AFolderChosenThroughALinkKeepsTheFilesOwnPaths)
{
    touch(QStringLiteral("lib/real/a.mp3"));
    touch(QStringLiteral("lib/real/b.mp3"));
    touch(QStringLiteral("lib/zz/c.mp3"));
    const QString root = QFileInfo(musicDir()).canonicalFilePath();
    // A relative target is resolved from the folder holding the link, so this reaches
    // lib/real/a.mp3. The name 0links sorts before real, so keeping the first path found would
    // wrongly keep the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("../real/a.mp3"), musicDir(QStringLiteral("lib/0links")) + "/x.mp3"));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/lib"), root + QStringLiteral("/libLink")));
    auto provider = makeProvider();
    // Chosen alone, libLink stays in the paths, since no other way to the files is known. Once lib
    // is chosen too, its paths win even though libLink came first, because they pass no link.
    const QList<std::pair<QStringList, QStringList>> cases = {
        {{"libLink"}, {"libLink/real/a.mp3", "libLink/real/b.mp3", "libLink/zz/c.mp3"}},
        {{"lib"}, {"lib/real/a.mp3", "lib/real/b.mp3", "lib/zz/c.mp3"}},
        {{"libLink", "lib"}, {"lib/real/a.mp3", "lib/real/b.mp3", "lib/zz/c.mp3"}},
    };
    for (const auto& [chosen, expected] : cases) {
        SCOPED_TRACE(chosen.join(u' ').toStdString());
        provider->resetLibrary();
        QList<QString> folders;
        for (const QString& folder : chosen)
            folders.append(root + u'/' + folder);
        addFolders(*provider, folders);

        const auto [playlists, tracks] = scan(*provider);
        QStringList paths;
        for (const LibraryTrack& track : tracks.value(test::kAllLocalTracks))
            paths.append(QDir(root).relativeFilePath(*provider->filePath(track.id)));
        EXPECT_EQ(paths, expected);
        QStringList names;
        for (const NetEasePlaylistSummary& playlist : playlists) {
            if (playlist.id != test::kAllLocalTracks)
                names.append(QStringLiteral("%1 (%2)").arg(playlist.name).arg(tracks.value(playlist.id).size()));
        }
        // The same in all three cases: 0links loses its one entry as a duplicate and so gets no
        // playlist, and lib holds no tracks directly.
        EXPECT_EQ(names, (QStringList{QStringLiteral("real (2)"), QStringLiteral("zz (1)")}));
    }
}

// Of cover names equal in lower case, the one that sorts first
// case-sensitively wins; a better-ranked name wins over both. A folder's cover
// is its playlist's cover.
TEST_F(LocalFolderScanTest, FolderCoverPrefersTheRankThenTheFirstSpelling)
{
    // Capitals sort before small letters, so COVER.JPG wins the first row. In the third, cover.JPG
    // beats Cover.Jpeg although the latter sorts first, because the .jpg name ranks above the
    // .jpeg one. In the last, album.jpg.png is no cover name, as only its final extension is taken
    // off, so the folder has no cover.
    const struct {
        QStringList pictures;
        QString expected;
    } cases[] = {
        {{"cover.jpg", "Cover.jpg", "COVER.JPG"}, "COVER.JPG"},
        {{"album.png", "FRONT.PNG", "folder.jpeg"}, "folder.jpeg"},
        {{"Cover.Jpeg", "cover.JPG", "notes.jpg", "cover.jpg.bak"}, "cover.JPG"},
        {{"album.jpg.png", "back.jpg"}, {}},
    };
    QList<QString> folders;
    for (const auto& c : cases) {
        // The numbered names make the playlists sort in the order of the cases, so case n is found
        // at index n + 1, after the playlist of all tracks.
        const QString folder = QStringLiteral("Case %1").arg(folders.size() + 1);
        touch(folder + QStringLiteral("/song.mp3"));
        for (const QString& name : c.pictures)
            touch(folder + u'/' + name);
        folders.append(musicDir(folder));
    }
    auto provider = makeProvider();
    addFolders(*provider, folders);

    const auto [playlists, tracks] = scan(*provider);
    ASSERT_EQ(playlists.size(), qsizetype(std::size(cases)) + 1);
    for (qsizetype n = 0; n < qsizetype(std::size(cases)); ++n) {
        const NetEasePlaylistSummary& playlist = playlists[n + 1];
        ASSERT_EQ(playlist.id, folders[n]);
        const QString& expected = cases[n].expected;
        EXPECT_EQ(playlist.coverURL, expected.isEmpty() ? std::nullopt
                                                        : std::optional(QUrl::fromLocalFile(folders[n] + u'/' + expected).toString()))
            << n;
    }
}

TEST_F(LocalFolderScanTest, ProgressAfterTheFirstEveryFourthAndTheLastFile)
{
    for (int i = 1; i <= 10; ++i)
        touch(QStringLiteral("Ten/%1.mp3").arg(i));
    auto provider = makeProvider();
    addFolders(*provider, {musicDir(QStringLiteral("Ten"))});

    // Files are read in parallel, so the lock keeps the list whole should reports arrive from
    // several threads.
    QMutex mutex;
    QList<LocalScanProgress> reports;
    scan(*provider, {}, [&](const LocalScanProgress& progress) {
        QMutexLocker lock(&mutex);
        reports.append(progress);
    });
    // Seven reports for ten files: one for the discovery, one at 0 of 10, four while reading
    // (after 1, 4, 8 and 10 files) and one for the final sorting.
    ASSERT_EQ(reports.size(), 7);
    EXPECT_EQ(reports[0], (LocalScanProgress{QStringLiteral("正在发现本地音频文件..."), 0, 0, {}}));
    EXPECT_EQ(reports[1], (LocalScanProgress{QStringLiteral("正在读取封面与音频标签..."), 0, 10, "1.mp3"}));
    QList<int> completed;
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ(reports[i].phase, QStringLiteral("正在读取封面与音频标签..."));
        EXPECT_EQ(reports[i].total, 10);
        // Parallel readers may finish in any order, so only the extension of the name is checked,
        // while the counts must still rise in order.
        EXPECT_TRUE(reports[i].currentFileName.endsWith(QStringLiteral(".mp3")));
        completed.append(reports[i].completed);
    }
    EXPECT_EQ(completed, (QList<int>{1, 4, 8, 10}));
    EXPECT_EQ(reports[6], (LocalScanProgress{QStringLiteral("正在整理唱片架与歌单..."), 10, 10, {}}));
}

TEST_F(LocalFolderScanTest, UnchangedFilesAreReusedUnreadAndTouchedOnesReadAgain)
{
    const QString kept = touch(QStringLiteral("Album/kept 歌曲.mp3"));
    const QString touched = touch(QStringLiteral("Album/touched  two.mp3"));
    auto provider = makeProvider();
    addFolders(*provider, {musicDir(QStringLiteral("Album"))});
    QList<LibraryTrack> earlier = scan(*provider).tracksByPlaylist.value(test::kAllLocalTracks);
    ASSERT_EQ(earlier.size(), 2);
    ASSERT_EQ(reader.paths().size(), 2);

    // What the store kept may carry more than the reader gave (a genre set by
    // hand, a cover found online): an unchanged file keeps all of it.
    earlier[0].genre = GenreShelf::jazzSoul;
    earlier[0].coverURL = QStringLiteral("https://img.example/cover.jpg");
    reader.readPaths.clear();
    // Comparing whole tracks shows that the genre and cover set above survive, which a rebuilt
    // track would have lost.
    EXPECT_EQ(scan(*provider, earlier).tracksByPlaylist.value(test::kAllLocalTracks), earlier);
    EXPECT_TRUE(reader.paths().isEmpty());

    QFile file(touched);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time moves an hour back, not forward: a file counts as changed when its time differs
    // from the known one, not just when it is newer. An hour is also well beyond the resolution of
    // file times.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    const QList<LibraryTrack> again = scan(*provider, earlier).tracksByPlaylist.value(test::kAllLocalTracks);
    EXPECT_EQ(reader.paths(), QStringList{touched});
    EXPECT_EQ(again[0], earlier[0]);
    EXPECT_EQ(again[1].addTime, LocalTrackBuilder::modificationTimeMs(touched));
    EXPECT_NE(kept, touched);
}

TEST_F(LocalFolderScanTest, CancellingStopsTheScanAndKeepsThePreviousTracks)
{
    for (int i = 1; i <= 40; ++i)
        touch(QStringLiteral("Many/%1.mp3").arg(i));
    auto provider = makeProvider();
    addFolders(*provider, {musicDir(QStringLiteral("Many"))});
    // Gives the first scan a skip count of 1, so that the 0 after the cancelled scan is seen to be
    // a reset.
    touch(QStringLiteral("Many/x.ogg"));
    const auto previous = scan(*provider);
    const QString first = previous.tracksByPlaylist.value(test::kAllLocalTracks).value(0).id;
    ASSERT_EQ(previous.tracksByPlaylist.value(test::kAllLocalTracks).size(), 40);
    ASSERT_EQ(provider->skippedUnsupportedCount(), 1);

    // The next scan's readers wait until the test has cancelled it.
    QSemaphore entered;
    QSemaphore release;
    reader.readPaths.clear();
    // Runs inside a read: it reports the reader as started, then holds it. The semaphores are
    // captured by reference, so the scan must have ended before they go out of scope.
    reader.beforeRead = [&](const QString&) {
        entered.release();
        release.acquire();
    };
    for (int i = 1; i <= 40; ++i)   // changed files, so all must be read
        touch(QStringLiteral("Many/%1.mp3").arg(i), "changed");
    // A known track is reused when its `addTime` matches the file's modification time. Setting it
    // to 1 rules that out, even if the files were rewritten too quickly for their times to differ.
    QList<LibraryTrack> stale = previous.tracksByPlaylist.value(test::kAllLocalTracks);
    for (LibraryTrack& track : stale)
        track.addTime = 1;
    auto task = provider->loadLibrary(stale, {});
    // This wait blocks the thread without running its event loop, so the scan has to get its
    // readers going without it.
    ASSERT_TRUE(entered.tryAcquire(6, 5000));   // six readers at work, no more
    EXPECT_FALSE(entered.tryAcquire(1, 100));
    // Cancelling comes before the release. The other way round, the readers could work through
    // many more files before they noticed.
    provider->cancelScan();
    // With 100 permits for 40 files, no reader that still starts a file can block again and hang
    // the wait below.
    release.release(100);
    const auto [playlists, tracks] = QCoro::waitFor(std::move(task));

    EXPECT_TRUE(playlists.isEmpty());
    EXPECT_TRUE(tracks.isEmpty());
    // Leaves room for the six reads that were held and one more by each reader, far below the 40
    // of a full scan.
    EXPECT_LE(reader.paths().size(), 12);
    // The id from the earlier scan still resolves, so a cancelled scan does not replace the
    // provider's tracks with its empty result.
    EXPECT_EQ(provider->fileURL(first), QUrl::fromLocalFile(musicDir(QStringLiteral("Many")) + QStringLiteral("/1.mp3")));
    EXPECT_EQ(provider->skippedUnsupportedCount(), 0);
    EXPECT_FALSE(provider->lastError());
}
