#pragma once

#include "platform/preferences.h"
#include "sources/local/folder_picker.h"
#include "sources/local/local_file_time.h"
#include "sources/local/local_music_library_provider.h"
#include "sources/local/local_track_id.h"
#include "support/temp_home.h"

#include <QDateTime>
#include <QDir>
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
            track.id = localTrackId(path);
            track.title = QFileInfo(path).completeBaseName();
            track.artist = QStringLiteral("未知歌手");
            track.albumName = track.title;
            track.duration = 1;
            track.addTime = contentModificationMs(path).value_or(0);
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

// A temporary home with a music area and a provider on its preferences.
class LocalMusicTest : public ::testing::Test {
protected:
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
        return std::make_unique<LocalMusicLibraryProvider>(
            *preferences, LocalMusicLibraryProvider::Dependencies{reader.reader(), &picker, home.cacheHome() + "/covers"});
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
};

} // namespace halvane::test
