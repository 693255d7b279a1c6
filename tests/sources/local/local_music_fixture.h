#pragma once

#include "platform/preferences.h"
#include "sources/local/folder_picker.h"
#include "sources/local/local_track_builder.h"
#include "sources/local/local_music_library_provider.h"
#include "sources/local/local_playback_host.h"
#include "support/fake_media_player.h"
#include "support/manual_scheduler.h"
#include "support/temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QThreadPool>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace halvane::test {

// Hands out whatever folders the test put in `answer`, and counts the calls.
class FakeFolderPicker final : public FolderPicker {
public:
    QList<QString> pickFolders(const Texts& texts) override
    {
        lastTexts = texts;
        ++shown;
        return answer;
    }

    QList<QString> answer;
    Texts lastTexts;
    int shown = 0;
};

// A tag reader that opens nothing: the title is the file's base name, the add
// time the file's modification time (as the real reader's), the cover the
// folder cover. Records every file it was asked to read.
struct RecordingTrackReader {
    LocalTrackReader reader()
    {
        return [this](const QString& path, const QString&, const std::optional<QString>& folderCover) {
            {
                QMutexLocker lock(&mutex);
                readPaths.append(path);
            }
            if (beforeRead)
                beforeRead(path);
            LibraryTrack track;
            track.id = LocalTrackBuilder::trackId(path);
            track.title = QFileInfo(path).completeBaseName();
            track.artist = QStringLiteral("未知歌手");
            track.albumName = track.title;
            track.duration = 1;
            track.addTime = LocalTrackBuilder::modificationTimeMs(path).value_or(0);
            if (folderCover)
                track.coverURL = QUrl::fromLocalFile(*folderCover).toString();
            return track;
        };
    }

    QStringList paths() const
    {
        QMutexLocker lock(&mutex);
        return readPaths;
    }

    mutable QMutex mutex;
    QStringList readPaths;
    std::function<void(const QString&)> beforeRead;   // runs on a reader thread
};

// The record store and now-playing controller as local playback sees them.
class FakePlaybackHost final : public LocalPlaybackHost {
public:
    bool isLocalBackendActive() const override { return localActive; }
    std::optional<QString> playingTrackId() const override { return playingId; }
    QList<LibraryTrack> shelfTracks() const override { return shelf; }
    QList<RecordAlbumItem> filteredItems() const override { return items; }
    void playNext(const QList<RecordAlbumItem>& list, int fallbackIndex) override
    {
        playNextCalls.append({int(list.size()), fallbackIndex});
    }
    void playTrack(const RecordAlbumItem& item, int trackIndex) override { playTrackCalls.append({item.id, trackIndex}); }

    bool hasNowPlayingTrack() const override { return hasController && hasTrack; }
    void setNowPlayingPosition(double seconds) override
    {
        if (hasNowPlayingTrack())
            positions.append(seconds);
    }
    void setNowPlayingLyrics(const QList<LyricLine>& lines) override
    {
        if (hasNowPlayingTrack())
            lyrics = lines;
    }
    std::optional<bool> nowPlayingIsPlaying() const override
    {
        return hasController ? std::optional<bool>(controllerPlaying) : std::nullopt;
    }
    void setNowPlayingIsPlaying(bool playing) override
    {
        if (!hasController)
            return;
        controllerPlaying = playing;
        ++controllerPlayingWrites;
    }
    void showMessage(const QString& message) override { messages.append(message); }

    bool localActive = true;
    std::optional<QString> playingId;
    QList<LibraryTrack> shelf;
    QList<RecordAlbumItem> items;
    QList<std::pair<int, int>> playNextCalls;
    QList<std::pair<QString, int>> playTrackCalls;

    bool hasController = true;
    bool hasTrack = true;
    bool controllerPlaying = false;
    int controllerPlayingWrites = 0;
    QList<double> positions;
    std::optional<QList<LyricLine>> lyrics;
    QStringList messages;
};

// A temporary home with a music area and a provider on its preferences.
class LocalMusicTest : public ::testing::Test {
protected:
    // Background lyrics reads call back into this fixture: let them finish
    // before its members go away.
    ~LocalMusicTest() override { QThreadPool::globalInstance()->waitForDone(); }

    QString musicDir(const QString& relative = {}) const
    {
        const QString path = QDir::cleanPath(home.path() + QStringLiteral("/Music/") + relative);
        QDir().mkpath(path);
        return path;
    }

    // Creates an (empty) file below the music area and returns its path.
    QString touch(const QString& relative, const QByteArray& content = "x") const
    {
        const QString path = home.path() + QStringLiteral("/Music/") + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    std::unique_ptr<LocalMusicLibraryProvider> makeProvider()
    {
        LocalMusicLibraryProvider::Dependencies dependencies;
        dependencies.readTrack = reader.reader();
        dependencies.readLyrics = [this](const QString& path, double duration) {
            QMutexLocker lock(&lyricsMutex);
            lyricsRequests.append({path, duration});
            return lyricsAnswer;
        };
        dependencies.makePlayer = players.factory();
        dependencies.host = &host;
        dependencies.folderPicker = &picker;
        dependencies.coverCacheDir = home.cacheHome() + QStringLiteral("/covers");
        return std::make_unique<LocalMusicLibraryProvider>(*preferences, scheduler, std::move(dependencies));
    }

    // Adds folders through the dialog.
    void addFolders(LocalMusicLibraryProvider& target, const QList<QString>& folders)
    {
        picker.answer = folders;
        ASSERT_TRUE(target.chooseFolders(false));
    }

    TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    FakeFolderPicker picker;
    RecordingTrackReader reader;
    ManualScheduler scheduler;
    FakeMediaPlayerFactory players;
    FakePlaybackHost host;
    QMutex lyricsMutex;
    QList<std::pair<QString, double>> lyricsRequests;
    std::optional<QList<LyricLine>> lyricsAnswer;
};

} // namespace halvane::test
