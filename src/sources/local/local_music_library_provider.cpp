/*
 * Keeps the user's music folders, scans them on a worker thread and maps track ids to file paths.
 * The folder list is restored from the preferences at construction and written back after each
 * choice or removal, while a parallel list records which folders had their access started and must
 * be released. A scan runs as a coroutine: it gathers a self-contained request, waits for the
 * worker, then publishes the outcome if the provider is still there and the scan was not
 * cancelled. State changes go through setters that signal only real changes.
 */
#include "sources/local/local_music_library_provider.h"

#include "media/online_cover_lookup.h"
#include "platform/app_paths.h"
#include "platform/folder_bookmarks.h"
#include "platform/installed.h"
#include "platform/native_path.h"
#include "platform/logging.h"
#include "sources/local/folder_picker.h"
#include "sources/local/local_audio_extensions.h"
#include "sources/local/local_lyrics_reader.h"
#include "sources/local/local_tag_reader.h"
#include "sources/local/local_track_builder.h"

#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <sys/stat.h>

namespace halvane {

namespace {

const QString kNoFoldersText = QStringLiteral("尚未选择本地音乐文件夹");
const QString kNothingFoundText = QStringLiteral("所选文件夹中未找到支持的音频文件（MP3 / FLAC / M4A / WAV / AIFF）");

const QString kPickerTitle = QStringLiteral("选择本地音乐文件夹");
const QString kPickerMessage = QStringLiteral(
    "Halvane 将直接读取文件夹内的音频（MP3 / FLAC / M4A / WAV / AIFF），不会复制文件，也不依赖系统「音乐」App。");
const QString kPickerConfirm = QStringLiteral("选择文件夹");

// A folder's path text: its address keeps every byte of its path.
QString pathOf(const QUrl& folder)
{
    return NativePath::fromFileUrl(folder);
}

// The form in which folders are compared. The access list holds paths of this form too, so one
// text serves for finding duplicates and for releasing access.
QString standardized(const QUrl& folder)
{
    return FolderBookmarks::standardizedPath(pathOf(folder));
}

// Starts the scan on a worker thread. Kept out of the coroutine: g++ 12
// mishandles lambda init-captures inside coroutine bodies.
QFuture<LocalScanResult> startScan(LocalFolderScan::Request request, std::shared_ptr<std::atomic_bool> cancelled)
{
    // The worker owns the request and shares the flag, so it touches no member of the provider and
    // may outlast it.
    return QtConcurrent::run([request = std::move(request), cancelled = std::move(cancelled)] {
        return LocalFolderScan::run(request, *cancelled);
    });
}

} // namespace

LocalMusicLibraryProvider& LocalMusicLibraryProvider::shared()
{
    return Installed<LocalMusicLibraryProvider>::require("LocalMusicLibraryProvider");
}

LocalMusicSource& LocalMusicSource::shared()
{
    return LocalMusicLibraryProvider::shared();
}

// The cover folder is computed from m_deps, and members are initialised in the order the class
// declares them, so m_deps has to stay declared before m_coverCacheDir.
LocalMusicLibraryProvider::LocalMusicLibraryProvider(QSettings& preferences, Scheduler& scheduler,
                                                     Dependencies dependencies, QObject* parent)
    : LocalMusicSource(parent)
    , m_preferences(preferences)
    , m_scheduler(scheduler)
    , m_deps(std::move(dependencies))
    , m_coverCacheDir(m_deps.coverCacheDir.isEmpty() ? AppPaths::cachesSubdir(QString::fromUtf16(OnlineCoverLookup::kLocalCoversFolder)) : m_deps.coverCacheDir)
    , m_progressTimer(scheduler)
{
    restoreFolderBookmarks();
}

LocalMusicLibraryProvider::~LocalMusicLibraryProvider()
{
    // The flags are only raised here, the workers are not waited for; a waiting loadLibrary sees
    // through its QPointer that the provider is gone.
    cancelScan();
}

QCoro::Task<std::optional<QUrl>> LocalMusicLibraryProvider::fetchOnlineCoverURL(QString title, QString artist)
{
    return OnlineCoverLookup::fetchOnlineCoverURL(std::move(title), std::move(artist));
}

std::optional<QUrl> LocalMusicLibraryProvider::generatePlaceholderCover(const QString& key, const QString& title,
                                                                       const QString& subtitle)
{
    return OnlineCoverLookup::generatePlaceholderCover(key, title, subtitle);
}

const QSet<QString>& LocalMusicLibraryProvider::supportedExtensions()
{
    return LocalAudioExtensions::supported();
}

const QSet<QString>& LocalMusicLibraryProvider::losslessExtensions()
{
    return LocalAudioExtensions::lossless();
}

// MARK: - Folders

void LocalMusicLibraryProvider::restoreFolderBookmarks()
{
    const QVariant stored = m_preferences.value(kFolderBookmarksKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return;
    const QVariantList bookmarks = stored.toList();
    // The whole list is checked before any folder is touched, so a foreign value cannot leave a
    // half-restored list.
    for (const QVariant& bookmark : bookmarks) {
        if (bookmark.typeId() != QMetaType::QByteArray)
            return;   // not ours: restore nothing and leave it stored as it is
    }
    QList<QUrl> restored;
    QSet<QString> taken;
    for (const QVariant& bookmark : bookmarks) {
        const std::optional<QString> resolved = FolderBookmarks::resolve(bookmark.toByteArray());
        // A bookmark that does not resolve, or whose folder is absent now, is skipped without
        // rewriting the preference. It can come back on a later start, until a save writes just
        // the listed folders.
        if (!resolved)
            continue;
        const QString path = FolderBookmarks::standardizedPath(*resolved);
        if (!FolderBookmarks::exists(path) || taken.contains(path))
            continue;
        // Only a successful start is recorded, so that each stop later answers one start.
        if (FolderBookmarks::startAccessing(path))
            m_activeAccessPaths.append(path);
        taken.insert(path);
        restored.append(NativePath::fileUrl(path));
    }
    setFolderURLs(restored);
}

void LocalMusicLibraryProvider::saveFolderBookmarks()
{
    QVariantList bookmarks;
    for (const QUrl& folder : std::as_const(m_folderURLs)) {
        // A folder for which no bookmark can be made stays listed for this run but is not stored.
        if (std::optional<QByteArray> bookmark = FolderBookmarks::create(pathOf(folder)))
            bookmarks.append(*bookmark);
    }
    m_preferences.setValue(kFolderBookmarksKey, bookmarks);
}

void LocalMusicLibraryProvider::stopAccessingFolders()
{
    for (const QString& path : std::as_const(m_activeAccessPaths))
        FolderBookmarks::stopAccessing(path);
    m_activeAccessPaths.clear();
}

bool LocalMusicLibraryProvider::chooseFolders(bool replacing)
{
    if (!m_deps.folderPicker)
        return false;
    const QList<QString> chosen = m_deps.folderPicker->pickFolders({kPickerTitle, kPickerMessage, kPickerConfirm});
    if (chosen.isEmpty())
        return false;

    // The work is done on a copy, so listeners get one change signal for the finished list and not
    // one for each folder.
    QList<QUrl> folders = m_folderURLs;
    // The old folders are released only after the user has confirmed a choice; a cancelled dialog
    // returned above and changed nothing.
    if (replacing) {
        stopAccessingFolders();
        folders.clear();
    }
    // Filled after the replacing step: when replacing, the set starts empty, so a folder that was
    // listed before can be chosen again and gets its access started anew.
    QSet<QString> known;
    for (const QUrl& folder : std::as_const(folders))
        known.insert(standardized(folder));
    for (const QString& choice : chosen) {
        const QString path = FolderBookmarks::standardizedPath(choice);
        if (path.isEmpty() || known.contains(path))
            continue;
        if (FolderBookmarks::startAccessing(path))
            m_activeAccessPaths.append(path);
        folders.append(NativePath::fileUrl(path));
        known.insert(path);
    }
    setFolderURLs(folders);
    saveFolderBookmarks();
    return true;
}

void LocalMusicLibraryProvider::removeFolder(const QUrl& folder)
{
    const QString path = standardized(folder);
    QList<QUrl> kept;
    for (const QUrl& listed : std::as_const(m_folderURLs)) {
        if (standardized(listed) != path)
            kept.append(listed);
    }
    setFolderURLs(kept);
    // The index is -1 for a folder whose access was never started, and then there is nothing to
    // release.
    const qsizetype accessIndex = m_activeAccessPaths.indexOf(path);
    if (accessIndex >= 0) {
        FolderBookmarks::stopAccessing(path);
        m_activeAccessPaths.removeAt(accessIndex);
    }
    saveFolderBookmarks();
}

void LocalMusicLibraryProvider::resetLibrary()
{
    // Playback ends first, so the player and its open file are gone before access to the folders
    // is given up.
    stopPlayback();
    stopAccessingFolders();
    setFolderURLs({});
    m_trackFilePaths.clear();
    m_preferences.remove(kFolderBookmarksKey);
}

// MARK: - Scan

QCoro::Task<LocalLibraryScan> LocalMusicLibraryProvider::loadLibrary(QList<LibraryTrack> knownTracks,
                                                                     std::function<void(LocalScanProgress)> progress)
{
    if (m_folderURLs.isEmpty()) {
        setLastError(kNoFoldersText);
        co_return LocalLibraryScan{};
    }
    // Clears what the previous scan reported, so an old message does not stand beside the new
    // results.
    setLastError(std::nullopt);
    setSkippedUnsupportedCount(0);

    LocalFolderScan::Request request;
    for (const QUrl& folder : std::as_const(m_folderURLs))
        request.folders.append(pathOf(folder));
    request.coverCacheDir = m_coverCacheDir;
    for (const LibraryTrack& track : std::as_const(knownTracks)) {
        // Known tracks may come from other sources; only ids with the local prefix can match a
        // scanned file.
        if (track.id.startsWith(LocalTrackBuilder::kTrackIdPrefix))
            request.reusable.insert(track.id, track);
    }
    request.readTrack = m_deps.readTrack;
    request.progress = std::move(progress);

    // One flag with three holders: the worker polls it, m_runningScans lets cancelScan() reach it,
    // and this coroutine reads it after the wait.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_runningScans.append(cancelled);
    QPointer<LocalMusicLibraryProvider> self(this);
    const LocalScanResult result = co_await startScan(std::move(request), cancelled);
    // The provider may have been destroyed during the wait, so `self` is tested before any member
    // is used. A cancelled scan needs no removal from m_runningScans, since cancelScan() has
    // already emptied the list.
    if (!self || cancelled->load())
        co_return LocalLibraryScan{};
    m_runningScans.removeOne(cancelled);

    applyScanResult(result);
    co_return LocalLibraryScan{result.playlists, result.tracksByPlaylist};
}

void LocalMusicLibraryProvider::cancelScan()
{
    for (const auto& cancelled : std::as_const(m_runningScans))
        cancelled->store(true);
    // Dropping the list does not free a flag in use: the worker and the waiting coroutine hold
    // their own shares.
    m_runningScans.clear();
}

void LocalMusicLibraryProvider::applyScanResult(const LocalScanResult& result)
{
    // Cached paths are dropped after a scan, so the next lookup checks the disk again and notices
    // files that have gone.
    m_trackFilePaths.clear();
    setSkippedUnsupportedCount(result.unsupportedCount);
    // value() gives an empty list for an absent playlist too, so a missing "all tracks" entry
    // counts as nothing found.
    if (result.tracksByPlaylist.value(kAllTracksPlaylistId).isEmpty())
        setLastError(kNothingFoundText);
}

std::optional<QString> LocalMusicLibraryProvider::filePath(const QString& trackId)
{
    // A cached path is returned without a new look at the disk; a file deleted since shows up when
    // it is opened.
    const auto known = m_trackFilePaths.constFind(trackId);
    if (known != m_trackFilePaths.cend())
        return *known;
    if (!trackId.startsWith(LocalTrackBuilder::kTrackIdPrefix))
        return std::nullopt;
    // A local track id is the prefix followed by the path, so the path comes from the id alone and
    // needs no scan in this run.
    const QString path = trackId.mid(LocalTrackBuilder::kTrackIdPrefix.size());
    // Something there, though maybe no file it can play (that shows on playing).
    const bool absolute = path.startsWith(u'/') || path.startsWith(NativePath::kAddressPrefix);
    struct stat status {};
    // A relative path would be resolved against the process's working directory, so it is refused
    // before stat() is asked.
    if (!absolute || ::stat(NativePath::encode(path).constData(), &status) != 0)
        return std::nullopt;
    // Only hits are remembered; a file that is absent now is looked for again on the next call.
    m_trackFilePaths.insert(trackId, path);
    return path;
}

std::optional<QUrl> LocalMusicLibraryProvider::fileURL(const QString& trackId)
{
    const std::optional<QString> path = filePath(trackId);
    if (!path)
        return std::nullopt;
    return NativePath::fileUrl(*path);
}

// MARK: - Published state

void LocalMusicLibraryProvider::setFolderURLs(QList<QUrl> folders)
{
    // The setters return early on an equal value and store a new one before they signal, so a
    // handler that reads the property already gets the new state.
    if (folders == m_folderURLs)
        return;
    m_folderURLs = std::move(folders);
    Q_EMIT folderURLsChanged();
}

void LocalMusicLibraryProvider::setLastError(std::optional<QString> error)
{
    if (error == m_lastError)
        return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}

void LocalMusicLibraryProvider::setSkippedUnsupportedCount(int count)
{
    if (count == m_skippedUnsupportedCount)
        return;
    m_skippedUnsupportedCount = count;
    Q_EMIT skippedUnsupportedCountChanged();
}

} // namespace halvane
