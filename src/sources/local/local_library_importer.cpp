#include "library/local_library_importer.h"

#include "library/record_library_store.h"

#include "library/library_sync_texts.h"
#include "library/local_music_source.h"

#include <QPointer>

namespace halvane {

LocalLibraryImporter::LocalLibraryImporter(RecordLibraryStore& store, LocalMusicSource& localMusic,
                                           Scheduler& scheduler)
    : m_store(store)
    , m_localMusic(localMusic)
    , m_covers(scheduler)
{
}

void LocalLibraryImporter::chooseFolderAndSync(bool replace)
{
    if (!m_localMusic.chooseFolders(replace))
        return;
    if (m_store.m_backend != LibraryBackend::localFiles)
        m_store.switchBackend(LibraryBackend::localFiles);
    // A sync the switch may have started reads the selection after its scan.
    m_store.setSelectedPlaylistId(LocalMusicSource::kAllTracksPlaylistId);
    m_store.syncLibrary(LocalMusicSource::kAllTracksPlaylistId);
}

void LocalLibraryImporter::startImport(const std::optional<QString>& requestedPlaylistId)
{
    if (m_localMusic.folderURLs().isEmpty()) {
        m_store.setSyncProgressText(LibrarySyncTexts::localNoFolders);
        return;
    }
    const SyncTicket ticket = m_store.beginSync();
    if (m_scans.isBusy())
        m_localMusic.cancelScan();
    m_covers.cancel();
    m_store.setSyncPhaseTitle(LibrarySyncTexts::localDiscoveringPhase);
    m_store.setSyncProgressText(LibrarySyncTexts::localScanning);
    m_store.setSyncProgressFraction(0);
    m_store.setSyncProcessedCount(0);
    m_store.setSyncTotalCount(0);
    m_store.setSyncCurrentItemName({});
    syncLocalLibrary(ticket, m_store.m_tracks, requestedPlaylistId);
}

void LocalLibraryImporter::stopRunningScan()
{
    if (m_scans.isBusy())
        m_localMusic.cancelScan();
}

// The importer lives as long as its store: once the store is known to be
// there after an await, so is the importer.
QCoro::Task<> LocalLibraryImporter::syncLocalLibrary(SyncTicket ticket, QList<LibraryTrack> earlierTracks,
                                                     std::optional<QString> requestedPlaylistId)
{
    const QPointer<RecordLibraryStore> self(&m_store);
    const QCoro::Task<std::optional<LocalLibraryScan>> scanning = scanLocalFolders(ticket, std::move(earlierTracks));
    const std::optional<LocalLibraryScan> scan = co_await scanning;
    // A cancelled import has already reset the status; a source switch has
    // ended the sync. Either way the result is dropped.
    if (!RecordLibraryStore::goesOn(self, ticket))
        co_return;
    applyLocalScan(scan.value_or(LocalLibraryScan{}), requestedPlaylistId);
    m_store.setSyncProgressFraction(1);
    m_store.finishSync(ticket);
}

QCoro::Task<std::optional<LocalLibraryScan>> LocalLibraryImporter::scanLocalFolders(SyncTicket ticket,
                                                                                    QList<LibraryTrack> earlierTracks)
{
    const QPointer<RecordLibraryStore> self(&m_store);
    // Never two scans at once: a cancelled one may still be winding down.
    co_await m_scans.waitUntilIdle();
    if (!self || !m_store.isCurrentSync(ticket))
        co_return std::nullopt;

    // Reports of a scan that has been cancelled or has ended are not shown.
    auto progress = [self, ticket](LocalScanProgress report) {
        RecordLibraryStore::postWhileSyncing(self, ticket,
                                             [report](RecordLibraryStore& store) { showScanProgress(store, report); });
    };
    m_scans.enter();
    const QCoro::Task<LocalLibraryScan> loading = m_localMusic.loadLibrary(std::move(earlierTracks), progress);
    LocalLibraryScan scan = co_await loading;
    if (!self)
        co_return std::nullopt;
    m_scans.leave();
    co_return scan;
}

void LocalLibraryImporter::showScanProgress(RecordLibraryStore& store, const LocalScanProgress& progress)
{
    store.setSyncPhaseTitle(progress.phase);
    store.setSyncProcessedCount(progress.completed);
    store.setSyncTotalCount(progress.total);
    store.setSyncProgressFraction(progress.total >= 1 ? qBound(0.0, double(progress.completed) / progress.total, 1.0)
                                                      : 0.0);
    store.setSyncCurrentItemName(progress.currentFileName);
    store.setSyncProgressText(LibrarySyncTexts::scanProgress(progress.phase, progress.completed, progress.total));
}

void LocalLibraryImporter::applyLocalScan(const LocalLibraryScan& scan, const std::optional<QString>& requestedPlaylistId)
{
    const QString& all = LocalMusicSource::kAllTracksPlaylistId;
    if (!scan.playlists.isEmpty())
        m_store.setPlaylists(scan.playlists);
    // A folder that is gone (or an id of another kind) falls back to all tracks.
    QString chosen = RecordLibraryStore::choosePlaylist(requestedPlaylistId, m_store.m_selectedPlaylistId, all);
    if (!scan.tracksByPlaylist.contains(chosen))
        chosen = all;
    m_store.setSelectedPlaylistId(chosen);

    const QList<LibraryTrack> tracks = scan.tracksByPlaylist.value(chosen);
    if (tracks.isEmpty()) {
        m_store.setSyncProgressText(m_localMusic.lastError().value_or(LibrarySyncTexts::localNothingFound));
        return;
    }
    const QString skipped = LibrarySyncTexts::skippedNote(m_localMusic.skippedUnsupportedCount());
    // The genre lookup also starts the lyrics prefetch over the new tracks.
    m_store.shelveTracks(tracks, [skipped](qsizetype trackCount, qsizetype recordCount) {
        QString text = LibrarySyncTexts::shelved(LibrarySyncTexts::localShelvedPrefix, trackCount, recordCount);
        text.append(skipped);
        return text;
    });
    startCoverEnrichment();
}

void LocalLibraryImporter::cancelImport()
{
    // Only a local import can be cancelled: another source's sync runs on.
    if (m_store.m_backend != LibraryBackend::localFiles)
        return;
    m_store.abandonRunningSync();
    m_store.setIsSyncing(false);
    m_store.setSyncProgressFraction(0);
    m_store.setSyncProcessedCount(0);
    m_store.setSyncTotalCount(0);
    m_store.setSyncCurrentItemName({});
    m_store.setSyncPhaseTitle({});
    m_store.setSyncProgressText(LibrarySyncTexts::localImportCancelled);
}

// --- covers for albums without one

void LocalLibraryImporter::startCoverEnrichment()
{
    const QPointer<RecordLibraryStore> self(&m_store);
    const quint64 session = m_store.m_session;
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
    m_covers.start(LocalCoverEnrichment::candidates(m_store.m_tracks), m_coverLookups, std::move(shelf));
}

bool LocalLibraryImporter::applyCover(const RecordAlbumItem& album, const QString& address, bool writeCache)
{
    if (m_store.m_backend != LibraryBackend::localFiles)
        return false;
    QList<LibraryTrack> updated = m_store.m_tracks;
    bool changed = false;
    for (LibraryTrack& track : updated) {
        if (albumKey(track) == album.id && (!track.coverURL || track.coverURL->isEmpty())) {
            track.coverURL = address;
            changed = true;
        }
    }
    if (!changed)
        return false;
    m_store.setTracks(updated);
    if (writeCache)
        m_store.saveCache();
    if (m_coverLookups.preload)
        m_coverLookups.preload(address, album.id);
    return true;
}

} // namespace halvane
