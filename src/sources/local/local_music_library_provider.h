#pragma once

#include "model/library_track.h"
#include "model/lyric_line.h"
#include "model/netease_playlist_summary.h"
#include "platform/media_player.h"
#include "platform/scheduler.h"
#include "sources/local/local_folder_scan.h"
#include "sources/local/local_playback_file.h"
#include "sources/local/local_music_source.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QFuture>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

class QSettings;

namespace halvane {

class FolderPicker;
class LocalPlaybackHost;

// Reads a local file's own lyrics (tags, else a sidecar file); any thread.
using LocalLyricsSource = std::function<std::optional<QList<LyricLine>>(const QString& filePath, double duration)>;

// The library source that reads the user's own music folders in place. One
// shared object on the GUI thread: it keeps the chosen folders, scans them
// (off the GUI thread) and plays their files.
class LocalMusicLibraryProvider final : public LocalMusicSource {
    Q_OBJECT
    Q_PROPERTY(QString currentArtistName READ currentArtistName NOTIFY nowPlayingChanged)
    Q_PROPERTY(QString currentAlbumTitle READ currentAlbumTitle NOTIFY nowPlayingChanged)
    Q_PROPERTY(std::optional<QString> currentArtworkURL READ currentArtworkURL NOTIFY nowPlayingChanged)
    Q_PROPERTY(std::optional<QString> currentTrackId READ currentTrackId NOTIFY nowPlayingChanged)

public:
    // The preference that keeps the chosen folders between runs.
    static constexpr QLatin1StringView kFolderBookmarksKey{"sd.localMusicFolderBookmarks"};

    // How often the position of a playing file is taken.
    static constexpr int kProgressIntervalMs = 250;

    // Every collaborator the provider reaches; tests give their own.
    struct Dependencies {
        LocalTrackReader readTrack;             // the tag reader
        LocalLyricsSource readLyrics;           // a file's own lyrics
        MediaPlayerFactory makePlayer;          // one player per file
        LocalPlaybackHost* host = nullptr;      // the store and the now-playing controller
        FolderPicker* folderPicker = nullptr;   // none: choosing folders does nothing
        QString coverCacheDir;                  // empty: "Halvane/local_covers" in the caches folder
    };

    // The one provider of the application, the one the composition root built.
    static LocalMusicLibraryProvider& shared();

    LocalMusicLibraryProvider(QSettings& preferences, Scheduler& scheduler, Dependencies dependencies,
                              QObject* parent = nullptr);
    ~LocalMusicLibraryProvider() override;

    // The application's folder dialog (it lives with the widgets).
    void setFolderPicker(FolderPicker* picker) { m_deps.folderPicker = picker; }
    void setPlaybackHost(LocalPlaybackHost* host) { m_deps.host = host; }

    // Covers for albums without artwork (no provider state): an online
    // lookup, and a drawn placeholder in the local covers folder.
    static QCoro::Task<std::optional<QUrl>> fetchOnlineCoverURL(QString title, QString artist);
    static std::optional<QUrl> generatePlaceholderCover(const QString& key, const QString& title,
                                                        const QString& subtitle);

    static const QSet<QString>& supportedExtensions();
    static const QSet<QString>& losslessExtensions();

    QString coverCacheDir() const override { return m_coverCacheDir; }
    QList<QUrl> folderURLs() const override { return m_folderURLs; }
    std::optional<QString> lastError() const override { return m_lastError; }
    int skippedUnsupportedCount() const override { return m_skippedUnsupportedCount; }
    bool isPlaying() const override { return m_isPlaying; }
    double currentTime() const override { return m_currentTime; }
    double currentDuration() const override { return m_currentDuration; }
    QString currentSongTitle() const override { return m_currentSongTitle; }
    QString currentArtistName() const { return m_currentArtistName; }
    QString currentAlbumTitle() const { return m_currentAlbumTitle; }
    std::optional<QString> currentArtworkURL() const { return m_currentArtworkURL; }
    std::optional<QString> currentTrackId() const { return m_currentTrackId; }

    // Shows the folder dialog. Returns true when the user confirmed at least
    // one folder; each chosen folder not yet listed is added (after the old
    // ones are dropped when `replacing`) and the folders are stored.
    bool chooseFolders(bool replacing) override;
    void removeFolder(const QUrl& folder) override;
    // Stops playback, forgets the folders, the scanned tracks and the stored
    // folders.
    void resetLibrary() override;

    // Scans the folders off the GUI thread, reusing unchanged files from
    // `knownTracks`. `progress` is called on the scan's thread. Gives the
    // playlists and the tracks by playlist id; empty when there are no
    // folders, nothing was found or the scan was cancelled.
    QCoro::Task<LocalLibraryScan> loadLibrary(QList<LibraryTrack> knownTracks,
                                              std::function<void(LocalScanProgress)> progress) override;
    // Stops every running scan; their callers get empty results and the
    // tracks of the previous scan stay.
    void cancelScan() override;

    // Where a track's file is: its path text (see NativePath), read from
    // the track's id, and its address; none when nothing is there. The
    // shelf holds the tracks: a scan keeps no copy of them, nor of their
    // paths, so a first import holds no more than a start from the cache.
    std::optional<QString> filePath(const QString& trackId);
    std::optional<QUrl> fileURL(const QString& trackId);

    // Plays the track's file. A file that is gone or cannot be opened, or
    // that the player cannot play, stops what played before, shows the track
    // as not playing, sets `lastError` and tells the user through the host.
    void play(const LibraryTrack& track) override;
    void pause() override;
    // With a player: pauses or resumes it. Without: plays the store's
    // playing track, else the first track of the first record shown.
    void togglePlayPause() override;
    // Clamped into 0 ... max(1, currentDuration); not a number gives 0.
    void seek(double seconds) override;
    // Drops the player: nothing plays, the position is 0.
    void stopPlayback();

    // Reads the lyrics of a track's file off the GUI thread; none when the
    // file is unknown or has none.
    QFuture<std::optional<QList<LyricLine>>> loadLyrics(const QString& trackId, double duration);

private:
    void restoreFolderBookmarks();
    void saveFolderBookmarks();
    void stopAccessingFolders();
    void setFolderURLs(QList<QUrl> folders);
    void setLastError(std::optional<QString> error);
    void setSkippedUnsupportedCount(int count);
    void applyScanResult(const LocalScanResult& result);

    void removePlayerObservers();
    void updateProgress();
    // Mirrors the player's position four times a second until it stops playing.
    void followProgress();
    void handleEndOfFile();
    void handlePlayerError(const QString& message);
    // The track is current but does not play; `message` says why.
    void failToPlay(const LibraryTrack& track, const QString& message);
    void showCurrentTrack(const LibraryTrack& track);
    QCoro::Task<> attachLyrics(QString trackId, double duration);
    void setIsPlaying(bool playing);
    void setCurrentTime(double seconds);
    void setCurrentDuration(double seconds);

    QSettings& m_preferences;
    Scheduler& m_scheduler;
    Dependencies m_deps;
    QString m_coverCacheDir;

    QList<QUrl> m_folderURLs;
    std::optional<QString> m_lastError;
    int m_skippedUnsupportedCount = 0;

    QHash<QString, QString> m_trackFilePaths;      // track id -> file path, of the tracks looked up
    QStringList m_activeAccessPaths;               // folders whose access we started

    QList<std::shared_ptr<std::atomic_bool>> m_runningScans;

    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_currentDuration = 0;
    QString m_currentSongTitle;
    QString m_currentArtistName;
    QString m_currentAlbumTitle;
    std::optional<QString> m_currentArtworkURL;
    std::optional<QString> m_currentTrackId;

    LocalPlaybackFile m_playingFile;               // outlives m_player, which reads it
    std::unique_ptr<MediaPlayer> m_player;
    TimerHandle m_progressTimer;                   // the 4 Hz position tick
};

} // namespace halvane
