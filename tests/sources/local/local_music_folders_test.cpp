/*
 * Checks how the provider keeps its list of music folders and how that list is stored in the
 * preferences as bookmarks. Folders enter through the fake picker, are compared by their cleaned
 * path, and are written back as a list of byte arrays. Building a second provider on the same
 * preferences stands for a restart, since it restores its folders from what was stored. Several
 * tests delete the stored key first, so that its return proves a call saved again.
 */
#include "local_music_fixture.h"

#include "platform/folder_bookmarks.h"
#include "platform/native_path.h"

#include <QSignalSpy>

using namespace halvane;
using namespace halvane::test;

namespace {

class LocalMusicFoldersTest : public LocalMusicTest {
protected:
    QStringList folderPaths(const LocalMusicLibraryProvider& target) const
    {
        QStringList paths;
        for (const QUrl& url : target.folderURLs())
            paths.append(url.toLocalFile());
        return paths;
    }

    // Reads the same QSettings object the provider was given, so a save shows up here at once.
    QVariant stored() const { return preferences->value(LocalMusicLibraryProvider::kFolderBookmarksKey); }
};

} // namespace

TEST(FolderBookmarksTest, BookmarkIsTheCleanAbsolutePath)
{
    const QByteArray bookmark = FolderBookmarks::create(QStringLiteral("/home/a/../b/音乐/")).value();
    EXPECT_EQ(bookmark, QStringLiteral("/home/b/音乐").toUtf8());
    EXPECT_EQ(FolderBookmarks::resolve(bookmark), QStringLiteral("/home/b/音乐"));
    EXPECT_FALSE(FolderBookmarks::create(QString()));
    EXPECT_FALSE(FolderBookmarks::resolve(QByteArray("relative/path")));
    EXPECT_FALSE(FolderBookmarks::resolve(QByteArray()));
    // The explicit length keeps the zero byte in the array. Without it the literal would end at
    // "/a", a valid absolute path.
    EXPECT_FALSE(FolderBookmarks::resolve(QByteArray("/a\0b", 4)));

    // A name that is not UTF-8 keeps its bytes both ways.
    const QString latin1 = NativePath::decode("/home/a/../caf\xe9/./");
    EXPECT_EQ(FolderBookmarks::create(latin1), QByteArray("/home/caf\xe9"));
    EXPECT_EQ(NativePath::encode(FolderBookmarks::resolve("/home//caf\xe9/").value()), QByteArray("/home/caf\xe9"));
}

TEST_F(LocalMusicFoldersTest, ChosenFoldersAreAddedOnceByStandardizedPathAndSurviveARestart)
{
    const QString rock = musicDir(QStringLiteral("Rock"));
    const QString jazz = musicDir(QStringLiteral("Jazz"));
    auto provider = makeProvider();
    QSignalSpy changed(provider.get(), &LocalMusicLibraryProvider::folderURLsChanged);

    // The second path cleans to the Jazz folder itself, so the list must show it in its short
    // form.
    picker.answer = {rock, jazz + QStringLiteral("/../Jazz/")};
    EXPECT_TRUE(provider->chooseFolders(false));
    EXPECT_EQ(picker.lastTexts.title, QStringLiteral("选择本地音乐文件夹"));
    EXPECT_EQ(picker.lastTexts.confirmLabel, QStringLiteral("选择文件夹"));
    EXPECT_EQ(folderPaths(*provider), (QStringList{rock, jazz}));

    // Already listed: nothing added, still a confirmation, stored again.
    preferences->remove(LocalMusicLibraryProvider::kFolderBookmarksKey);
    picker.answer = {rock + QStringLiteral("/")};
    EXPECT_TRUE(provider->chooseFolders(false));
    EXPECT_EQ(folderPaths(*provider), (QStringList{rock, jazz}));
    // The single signal belongs to the first choice. Choosing a listed folder again saves the list
    // but does not announce a change.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored().toList(), (QVariantList{rock.toUtf8(), jazz.toUtf8()}));

    auto restarted = makeProvider();
    EXPECT_EQ(folderPaths(*restarted), (QStringList{rock, jazz}));
}

TEST_F(LocalMusicFoldersTest, ReplacingAndCancelling)
{
    const QString rock = musicDir(QStringLiteral("Rock"));
    const QString jazz = musicDir(QStringLiteral("Jazz"));
    auto provider = makeProvider();
    addFolders(*provider, {rock});

    // An empty answer is how the picker reports a cancel. Even in replace mode it must not be
    // taken as an empty new list.
    picker.answer = {};
    EXPECT_FALSE(provider->chooseFolders(true));   // cancelled: the old folders stay
    EXPECT_EQ(folderPaths(*provider), QStringList{rock});

    picker.answer = {jazz};
    EXPECT_TRUE(provider->chooseFolders(true));
    EXPECT_EQ(folderPaths(*provider), QStringList{jazz});
    EXPECT_EQ(stored().toList(), QVariantList{jazz.toUtf8()});

    // With no picker set, choosing returns false, the same as a cancel.
    provider->setFolderPicker(nullptr);
    EXPECT_FALSE(provider->chooseFolders(false));
}

TEST_F(LocalMusicFoldersTest, RemoveAndReset)
{
    const QString rock = musicDir(QStringLiteral("Rock"));
    const QString jazz = musicDir(QStringLiteral("Jazz"));
    auto provider = makeProvider();
    addFolders(*provider, {rock, jazz});

    // The URL is cleaned before it is compared, so the extra "/./" still finds the Rock folder.
    provider->removeFolder(QUrl::fromLocalFile(rock + QStringLiteral("/./")));
    EXPECT_EQ(folderPaths(*provider), QStringList{jazz});
    EXPECT_EQ(stored().toList(), QVariantList{jazz.toUtf8()});

    // Not listed: nothing changes, but the folders are stored again.
    preferences->remove(LocalMusicLibraryProvider::kFolderBookmarksKey);
    provider->removeFolder(QUrl::fromLocalFile(rock));
    EXPECT_EQ(folderPaths(*provider), QStringList{jazz});
    EXPECT_EQ(stored().toList(), QVariantList{jazz.toUtf8()});

    provider->resetLibrary();
    EXPECT_TRUE(provider->folderURLs().isEmpty());
    // A reset removes the key itself rather than storing an empty list.
    EXPECT_FALSE(preferences->contains(LocalMusicLibraryProvider::kFolderBookmarksKey));
    EXPECT_TRUE(makeProvider()->folderURLs().isEmpty());
}

TEST_F(LocalMusicFoldersTest, RestoreSkipsDuplicatesAndMissingFoldersAndIgnoresForeignLists)
{
    const QString rock = musicDir(QStringLiteral("Rock"));
    // Built by hand because musicDir would create the folder, and this one has to be missing.
    const QString gone = home.path() + QStringLiteral("/Music/Gone");
    const QVariantList bookmarks{rock.toUtf8(), (rock + QStringLiteral("/")).toUtf8(), gone.toUtf8(),
                                 QByteArray("not/absolute")};
    preferences->setValue(LocalMusicLibraryProvider::kFolderBookmarksKey, bookmarks);
    auto provider = makeProvider();
    // Of the four bookmarks one remains: the second is Rock again with a trailing slash, the third
    // does not exist and the fourth is not absolute.
    EXPECT_EQ(folderPaths(*provider), QStringList{rock});
    EXPECT_EQ(stored().toList(), bookmarks);   // kept until the next save
    // Gone was never listed, so this removes nothing, but it triggers the save that drops the
    // unusable bookmarks.
    provider->removeFolder(QUrl::fromLocalFile(gone));
    EXPECT_EQ(stored().toList(), QVariantList{rock.toUtf8()});

    // One element that is a string instead of a byte array disqualifies the whole list, including
    // the valid Rock bookmark. The stored value is left as it was.
    const QVariantList foreign{rock.toUtf8(), QStringLiteral("text")};
    preferences->setValue(LocalMusicLibraryProvider::kFolderBookmarksKey, foreign);
    EXPECT_TRUE(makeProvider()->folderURLs().isEmpty());
    EXPECT_EQ(stored().toList(), foreign);
}
