#pragma once

#include "library/library_track.h"
#include "library/netease_playlist_summary.h"
#include "sources/local/local_folder_scan.h"
#include "sources/local/local_scan_progress.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

class QSettings;

namespace halvane {

class FolderPicker;

// The local playlists and the tracks of each playlist id.
using LocalLibraryContent = std::pair<QList<NetEasePlaylistSummary>, QHash<QString, QList<LibraryTrack>>>;

// The library source that reads the user's own music folders in place. One
// shared object on the GUI thread: it keeps the chosen folders, scans them
// (off the GUI thread) and plays their files.
class LocalMusicLibraryProvider final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> folderURLs READ folderURLs NOTIFY folderURLsChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(int skippedUnsupportedCount READ skippedUnsupportedCount NOTIFY skippedUnsupportedCountChanged)

public:
    // The preference that keeps the chosen folders between runs.
    static constexpr QLatin1StringView kFolderBookmarksKey{"sd.localMusicFolderBookmarks"};

    // Every collaborator the provider reaches; tests give their own.
    struct Dependencies {
        LocalTrackReader readTrack;             // the tag reader
        FolderPicker* folderPicker = nullptr;   // none: choosing folders does nothing
        QString coverCacheDir;                  // empty: "Halvane/local_covers" in the caches folder
    };

    // The one provider of the application, on the user's preferences.
    static LocalMusicLibraryProvider& shared();

    LocalMusicLibraryProvider(QSettings& preferences, Dependencies dependencies, QObject* parent = nullptr);
    ~LocalMusicLibraryProvider() override;

    // The application's folder dialog (it lives with the widgets).
    void setFolderPicker(FolderPicker* picker) { m_deps.folderPicker = picker; }

    static const QSet<QString>& supportedExtensions();
    static const QSet<QString>& losslessExtensions();

    QString coverCacheDir() const { return m_coverCacheDir; }
    QList<QUrl> folderURLs() const { return m_folderURLs; }
    std::optional<QString> lastError() const { return m_lastError; }
    int skippedUnsupportedCount() const { return m_skippedUnsupportedCount; }

    // Shows the folder dialog. Returns true when the user confirmed at least
    // one folder; each chosen folder not yet listed is added (after the old
    // ones are dropped when `replacing`) and the folders are stored.
    bool chooseFolders(bool replacing);
    void removeFolder(const QUrl& folder);
    // Stops playback, forgets the folders, the scanned tracks and the stored
    // folders.
    void resetLibrary();

    // Scans the folders off the GUI thread, reusing unchanged files from
    // `knownTracks`. `progress` is called on the scan's thread. Gives the
    // playlists and the tracks by playlist id; empty when there are no
    // folders, nothing was found or the scan was cancelled.
    QCoro::Task<LocalLibraryContent> loadLibrary(QList<LibraryTrack> knownTracks, LocalScanProgressHandler progress = {});
    // Stops every running scan; their callers get empty results and the
    // tracks of the previous scan stay.
    void cancelScan();

    // Where the last scan (or a lookup) found a track's file.
    std::optional<QUrl> fileURL(const QString& trackId);
    // The tracks of the last scan's all-tracks list, by id.
    const QHash<QString, LibraryTrack>& trackCatalog() const { return m_trackCatalog; }
    // The track ids of every playlist of the last scan.
    const QHash<QString, QStringList>& playlistTrackIds() const { return m_playlistTrackIds; }

    void stopPlayback();

Q_SIGNALS:
    void folderURLsChanged();
    void lastErrorChanged();
    void skippedUnsupportedCountChanged();

private:
    void restoreFolderBookmarks();
    void saveFolderBookmarks();
    void stopAccessingFolders();
    void setFolderURLs(QList<QUrl> folders);
    void setLastError(std::optional<QString> error);
    void setSkippedUnsupportedCount(int count);
    void applyScanResult(const LocalScanResult& result);

    QSettings& m_preferences;
    Dependencies m_deps;
    QString m_coverCacheDir;

    QList<QUrl> m_folderURLs;
    std::optional<QString> m_lastError;
    int m_skippedUnsupportedCount = 0;

    QHash<QString, QString> m_trackFilePaths;      // track id -> file path
    QHash<QString, LibraryTrack> m_trackCatalog;
    QHash<QString, QStringList> m_playlistTrackIds;
    QStringList m_activeAccessPaths;               // folders whose access we started

    QList<std::shared_ptr<std::atomic_bool>> m_runningScans;
};

} // namespace halvane
