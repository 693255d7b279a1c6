// The local-files branch of the library sync: folder choice, the scan with
// its progress reports and cancel, and the background covers of the albums
// that came without one.
#include "library/record_library_store.h"

#include "library/library_sync_texts.h"
#include "library/local_music_source.h"

#include <QPointer>

namespace halvane {

void RecordLibraryStore::chooseLocalFolderAndSync(bool replace)
{
    if (!m_localMusic.chooseFolders(replace))
        return;
    if (m_backend != LibraryBackend::localFiles)
        switchBackend(LibraryBackend::localFiles);
    // A sync the switch may have started reads the selection after its scan.
    setSelectedPlaylistId(LocalMusicSource::kAllTracksPlaylistId);
    syncLibrary(LocalMusicSource::kAllTracksPlaylistId);
}

void RecordLibraryStore::startLocalImport(const std::optional<QString>& requestedPlaylistId)
{
    if (m_localMusic.folderURLs().isEmpty()) {
        setSyncProgressText(LibrarySyncTexts::localNoFolders);
        return;
    }
    const SyncTicket ticket = beginSync();
    if (m_localScans.isBusy())
        m_localMusic.cancelScan();
    m_localCovers.cancel();
    setSyncPhaseTitle(LibrarySyncTexts::localDiscoveringPhase);
    setSyncProgressText(LibrarySyncTexts::localScanning);
    setSyncProgressFraction(0);
    setSyncProcessedCount(0);
    setSyncTotalCount(0);
    setSyncCurrentItemName({});
    syncLocalLibrary(ticket, m_tracks, requestedPlaylistId);
}

QCoro::Task<> RecordLibraryStore::syncLocalLibrary(SyncTicket ticket, QList<LibraryTrack> earlierTracks,
                                                   std::optional<QString> requestedPlaylistId)
{
    const QPointer<RecordLibraryStore> self(this);
    const QCoro::Task<std::optional<LocalLibraryScan>> scanning = scanLocalFolders(ticket, std::move(earlierTracks));
    const std::optional<LocalLibraryScan> scan = co_await scanning;
    // A cancelled import has already reset the status; a source switch has
    // ended the sync. Either way the result is dropped.
    if (!goesOn(self, ticket))
        co_return;
    applyLocalScan(scan.value_or(LocalLibraryScan{}), requestedPlaylistId);
    setSyncProgressFraction(1);
    finishSync(ticket);
}

QCoro::Task<std::optional<LocalLibraryScan>> RecordLibraryStore::scanLocalFolders(SyncTicket ticket,
                                                                                  QList<LibraryTrack> earlierTracks)
{
    const QPointer<RecordLibraryStore> self(this);
    // Never two scans at once: a cancelled one may still be winding down.
    co_await m_localScans.waitUntilIdle();
    if (!self || !isCurrentSync(ticket))
        co_return std::nullopt;

    // Reports of a scan that has been cancelled or has ended are not shown.
    auto progress = [self, ticket](LocalScanProgress report) {
        postWhileSyncing(self, ticket, [report](RecordLibraryStore& store) { store.showScanProgress(report); });
    };
    m_localScans.enter();
    const QCoro::Task<LocalLibraryScan> loading = m_localMusic.loadLibrary(std::move(earlierTracks), progress);
    LocalLibraryScan scan = co_await loading;
    if (!self)
        co_return std::nullopt;
    m_localScans.leave();
    co_return scan;
}

void RecordLibraryStore::showScanProgress(const LocalScanProgress& progress)
{
    setSyncPhaseTitle(progress.phase);
    setSyncProcessedCount(progress.completed);
    setSyncTotalCount(progress.total);
    setSyncProgressFraction(progress.total >= 1 ? qBound(0.0, double(progress.completed) / progress.total, 1.0) : 0.0);
    setSyncCurrentItemName(progress.currentFileName);
    setSyncProgressText(LibrarySyncTexts::scanProgress(progress.phase, progress.completed, progress.total));
}

void RecordLibraryStore::applyLocalScan(const LocalLibraryScan& scan, const std::optional<QString>& requestedPlaylistId)
{
    const QString& all = LocalMusicSource::kAllTracksPlaylistId;
    if (!scan.playlists.isEmpty())
        setPlaylists(scan.playlists);
    // A folder that is gone (or an id of another kind) falls back to all tracks.
    QString chosen = choosePlaylist(requestedPlaylistId, m_selectedPlaylistId, all);
    if (!scan.tracksByPlaylist.contains(chosen))
        chosen = all;
    setSelectedPlaylistId(chosen);

    const QList<LibraryTrack> tracks = scan.tracksByPlaylist.value(chosen);
    if (tracks.isEmpty()) {
        setSyncProgressText(m_localMusic.lastError().value_or(LibrarySyncTexts::localNothingFound));
        return;
    }
    const QString skipped = LibrarySyncTexts::skippedNote(m_localMusic.skippedUnsupportedCount());
    // The genre lookup also starts the lyrics prefetch over the new tracks.
    shelveTracks(tracks, [skipped](qsizetype trackCount, qsizetype recordCount) {
        QString text = LibrarySyncTexts::shelved(LibrarySyncTexts::localShelvedPrefix, trackCount, recordCount);
        text.append(skipped);
        return text;
    });
    startLocalCoverEnrichment();
}

void RecordLibraryStore::cancelLocalImport()
{
    // Only a local import can be cancelled: another source's sync runs on.
    if (m_backend != LibraryBackend::localFiles)
        return;
    abandonRunningSync();
    setIsSyncing(false);
    setSyncProgressFraction(0);
    setSyncProcessedCount(0);
    setSyncTotalCount(0);
    setSyncCurrentItemName({});
    setSyncPhaseTitle({});
    setSyncProgressText(LibrarySyncTexts::localImportCancelled);
}

// --- covers for albums without one

void RecordLibraryStore::startLocalCoverEnrichment()
{
    const QPointer<RecordLibraryStore> self(this);
    const quint64 session = m_session;
    LocalCoverEnrichment::Shelf shelf{
        [self](const RecordAlbumItem& album, const QString& address, bool writeCache) {
            return self && self->applyLocalCover(album, address, writeCache);
        },
        [self] {
            if (self)
                self->saveCache();
        },
        [self, session] { return self && self->m_session == session && self->m_backend == LibraryBackend::localFiles; },
    };
    m_localCovers.start(LocalCoverEnrichment::candidates(m_tracks), m_localCoverLookups, std::move(shelf));
}

bool RecordLibraryStore::applyLocalCover(const RecordAlbumItem& album, const QString& address, bool writeCache)
{
    if (m_backend != LibraryBackend::localFiles)
        return false;
    QList<LibraryTrack> updated = m_tracks;
    bool changed = false;
    for (LibraryTrack& track : updated) {
        if (albumKey(track) == album.id && (!track.coverURL || track.coverURL->isEmpty())) {
            track.coverURL = address;
            changed = true;
        }
    }
    if (!changed)
        return false;
    setTracks(updated);
    if (writeCache)
        saveCache();
    if (m_localCoverLookups.preload)
        m_localCoverLookups.preload(address, album.id);
    return true;
}

} // namespace halvane
