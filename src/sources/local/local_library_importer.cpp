#include "sources/local/local_library_importer.h"

#include "library/library_sync_run.h"
#include "library/library_sync_texts.h"
#include "library/record_library_store.h"
#include "sources/local/local_import_host.h"
#include "sources/local/local_music_source.h"

#include <QHash>
#include <QPointer>
#include <QSet>

namespace halvane {

LocalLibraryImporter::LocalLibraryImporter(LocalImportHost& host, LocalMusicSource& localMusic, Scheduler& scheduler,
                                           QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_localMusic(localMusic)
    , m_covers(scheduler)
{
}

void LocalLibraryImporter::chooseFolderAndSync(bool replace)
{
    if (!m_localMusic.chooseFolders(replace))
        return;
    // The local source becomes the chosen one, also when it is active
    // already (a disconnect forgets the choice but not the active source).
    m_host.switchToLocal();
    // A sync the switch may have started reads the selection after its scan.
    m_host.sync().setSelectedPlaylistId(LocalMusicSource::kAllTracksPlaylistId);
    m_host.syncLibrary(LocalMusicSource::kAllTracksPlaylistId);
}

void LocalLibraryImporter::startImport(const std::optional<QString>& requestedPlaylistId)
{
    if (m_localMusic.folderURLs().isEmpty()) {
        m_host.sync().setSyncProgressText(LibrarySyncTexts::localNoFolders);
        return;
    }
    const QPointer<LocalLibraryImporter> self(this);
    const LibrarySyncRun run = LibrarySyncRun::begin(m_host.sync(), LibrarySyncTexts::localScanning, [self] {
        if (self)
            self->stopRunningScan();
    });
    if (m_scans.isBusy())
        m_localMusic.cancelScan();
    m_covers.cancel();
    run.setProgress({LibrarySyncTexts::localDiscoveringPhase, 0, 0, 0, {}});
    syncLocalLibrary(run, m_host.tracks(), requestedPlaylistId);
}

void LocalLibraryImporter::stopRunningScan()
{
    if (m_scans.isBusy())
        m_localMusic.cancelScan();
}

QCoro::Task<> LocalLibraryImporter::syncLocalLibrary(LibrarySyncRun run, QList<LibraryTrack> earlierTracks,
                                                     std::optional<QString> requestedPlaylistId)
{
    const QPointer<LocalLibraryImporter> self(this);
    const QCoro::Task<std::optional<LocalLibraryScan>> scanning = scanLocalFolders(run, std::move(earlierTracks));
    const std::optional<LocalLibraryScan> scan = co_await scanning;
    // A cancelled import has already reset the status; a source switch has
    // ended the sync. Either way the result is dropped.
    if (!self || !run.goesOn())
        co_return;
    applyLocalScan(run, scan.value_or(LocalLibraryScan{}), requestedPlaylistId);
    run.setProgressFraction(1);
    run.finish();
}

QCoro::Task<std::optional<LocalLibraryScan>> LocalLibraryImporter::scanLocalFolders(LibrarySyncRun run,
                                                                                    QList<LibraryTrack> earlierTracks)
{
    const QPointer<LocalLibraryImporter> self(this);
    // Never two scans at once: a cancelled one may still be winding down.
    co_await m_scans.waitUntilIdle();
    if (!self || !run.isCurrent())
        co_return std::nullopt;

    // Reports of a scan that has been cancelled or has ended are not shown.
    auto progress = [run](LocalScanProgress report) { showScanProgress(run, report); };
    m_scans.enter();
    const QCoro::Task<LocalLibraryScan> loading = m_localMusic.loadLibrary(std::move(earlierTracks), progress);
    LocalLibraryScan scan = co_await loading;
    if (!self)
        co_return std::nullopt;
    m_scans.leave();
    co_return scan;
}

void LocalLibraryImporter::showScanProgress(const LibrarySyncRun& run, const LocalScanProgress& progress)
{
    const double fraction =
        progress.total >= 1 ? qBound(0.0, double(progress.completed) / progress.total, 1.0) : 0.0;
    run.postProgress({progress.phase, progress.completed, progress.total, fraction, progress.currentFileName},
                     LibrarySyncTexts::scanProgress(progress.phase, progress.completed, progress.total));
}

void LocalLibraryImporter::applyLocalScan(const LibrarySyncRun& run, const LocalLibraryScan& scan,
                                          const std::optional<QString>& requestedPlaylistId)
{
    const QString& all = LocalMusicSource::kAllTracksPlaylistId;
    if (!scan.playlists.isEmpty())
        run.setPlaylists(scan.playlists);
    // A folder that is gone (or an id of another kind) falls back to all tracks.
    QString chosen = RecordLibraryStore::choosePlaylist(requestedPlaylistId, m_host.selectedPlaylistId(), all);
    if (!scan.tracksByPlaylist.contains(chosen))
        chosen = all;
    run.setSelectedPlaylistId(chosen);

    const QList<LibraryTrack> tracks = scan.tracksByPlaylist.value(chosen);
    if (tracks.isEmpty()) {
        run.setProgressText(m_localMusic.lastError().value_or(LibrarySyncTexts::localNothingFound));
        return;
    }
    const QString skipped = LibrarySyncTexts::skippedNote(m_localMusic.skippedUnsupportedCount());
    // The genre lookup also starts the lyrics prefetch over the new tracks.
    run.shelve(tracks, [skipped](qsizetype trackCount, qsizetype recordCount) {
        QString text = LibrarySyncTexts::shelved(LibrarySyncTexts::localShelvedPrefix, trackCount, recordCount);
        text.append(skipped);
        return text;
    });
    startCoverEnrichment();
}

void LocalLibraryImporter::cancelImport()
{
    // Only a local import can be cancelled: another source's sync runs on.
    if (!m_host.isLocalActive())
        return;
    LibrarySyncHost& sync = m_host.sync();
    sync.abandonRunningSync();
    sync.setSyncProgress({});
    sync.setSyncProgressText(LibrarySyncTexts::localImportCancelled);
}

// --- covers for albums without one

void LocalLibraryImporter::startCoverEnrichment()
{
    const QPointer<LocalLibraryImporter> self(this);
    const std::function<bool()> isCurrent = m_host.localShelfGuard();
    LocalCoverEnrichment::Shelf shelf{
        [self, isCurrent](const QList<LocalCoverEnrichment::FoundCover>& covers) {
            return self && isCurrent() && self->applyCovers(covers);
        },
        [self, isCurrent] {
            if (self && isCurrent())
                self->m_host.saveCache();
        },
        [self, isCurrent] { return self && isCurrent(); },
    };
    m_covers.start(LocalCoverEnrichment::candidates(m_host.tracks()), m_coverLookups, std::move(shelf));
}

bool LocalLibraryImporter::applyCovers(const QList<LocalCoverEnrichment::FoundCover>& covers)
{
    if (!m_host.isLocalActive() || covers.isEmpty())
        return false;
    // One pass over the shelf for all of them: it is a whole library's worth.
    QHash<QString, QString> addresses;   // by album key
    addresses.reserve(covers.size());
    for (const LocalCoverEnrichment::FoundCover& cover : covers)
        addresses.insert(cover.albumId, cover.address);
    QList<LibraryTrack> updated = m_host.tracks();
    QSet<QString> changed;
    for (LibraryTrack& track : updated) {
        if (track.coverURL && !track.coverURL->isEmpty())
            continue;
        QString key = albumKey(track);
        const auto address = addresses.constFind(key);
        if (address != addresses.cend()) {
            track.coverURL = *address;
            changed.insert(std::move(key));
        }
    }
    if (changed.isEmpty())
        return false;
    m_host.setTracks(updated);
    if (m_coverLookups.preload) {
        for (const QString& album : std::as_const(changed))
            m_coverLookups.preload(addresses.value(album), album);
    }
    return true;
}

} // namespace halvane
