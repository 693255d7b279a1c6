#pragma once

#include "model/library_track.h"
#include "model/netease_playlist_summary.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvane {

// One progress report of a folder scan.
struct LocalScanProgress {
    QString phase;             // "正在发现本地音频文件...", "正在读取封面与音频标签..." or "正在整理唱片架与歌单..."
    int completed = 0;
    int total = 0;             // 0 while files are still being discovered
    QString currentFileName;   // may be empty

    bool operator==(const LocalScanProgress&) const = default;
};

// What one scan of the music folders yields.
struct LocalLibraryScan {
    // "__LOCAL_ALL__" first when any track was found, then one per folder.
    QList<NetEasePlaylistSummary> playlists;
    // Playlist id -> that playlist's tracks.
    QHash<QString, QList<LibraryTrack>> tracksByPlaylist;
};

// What the record store, the now-playing controller and the windows use of
// the local music provider. Everything runs on the GUI thread; failures are
// reported in `lastError`.
class LocalMusicSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QList<QUrl> folderURLs READ folderURLs NOTIFY folderURLsChanged)
    Q_PROPERTY(int skippedUnsupportedCount READ skippedUnsupportedCount NOTIFY skippedUnsupportedCountChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double currentDuration READ currentDuration NOTIFY currentDurationChanged)
    Q_PROPERTY(QString currentSongTitle READ currentSongTitle NOTIFY nowPlayingChanged)

public:
    // The playlist entry holding every local track.
    static inline const QString kAllTracksPlaylistId = QStringLiteral("__LOCAL_ALL__");

    using QObject::QObject;
    ~LocalMusicSource() override = default;

    // The application's provider, the one the composition root built
    // (defined next to the real provider).
    static LocalMusicSource& shared();

    // The local covers folder ("<Caches>/Halvane/local_covers").
    virtual QString coverCacheDir() const = 0;

    // Shows the folder chooser; true when folders were chosen (they replace
    // the current ones when `replace`, else they are added).
    virtual bool chooseFolders(bool replace) = 0;

    // Forgets one folder (same clean path); starts no rescan.
    virtual void removeFolder(const QUrl& folder) = 0;

    // Stops playback and forgets every folder and track.
    virtual void resetLibrary() = 0;

    // Scans the folders, reusing unchanged files from `knownTracks`.
    // `progress` is called from the scan's background work, several times
    // per scan. Never fails: problems leave a text in `lastError`.
    virtual QCoro::Task<LocalLibraryScan> loadLibrary(QList<LibraryTrack> knownTracks,
                                                      std::function<void(LocalScanProgress)> progress) = 0;

    // Stops every running scan early; their callers get empty results and
    // the tracks of the previous scan stay.
    virtual void cancelScan() = 0;

    // Plays the track's file; a missing file sets `lastError`.
    virtual void play(const LibraryTrack& track) = 0;
    virtual void pause() = 0;
    virtual void togglePlayPause() = 0;
    virtual void seek(double seconds) = 0;

    virtual bool isPlaying() const = 0;
    // The chosen folders in the order chosen: file addresses whose paths
    // keep every byte of the names (NativePath::fromFileUrl reads them).
    virtual QList<QUrl> folderURLs() const = 0;
    virtual int skippedUnsupportedCount() const = 0;
    virtual std::optional<QString> lastError() const = 0;
    // The playing file's clock (0 before a file has played) and title.
    virtual double currentTime() const = 0;
    virtual double currentDuration() const = 0;
    virtual QString currentSongTitle() const = 0;

Q_SIGNALS:
    void isPlayingChanged();
    void folderURLsChanged();
    void skippedUnsupportedCountChanged();
    void lastErrorChanged();
    void currentTimeChanged();
    void currentDurationChanged();
    void nowPlayingChanged();
};

} // namespace halvane
