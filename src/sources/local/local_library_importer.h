#pragma once

#include "sources/local/local_cover_enrichment.h"
#include "sources/local/local_scan_gate.h"
#include "platform/scheduler.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

class LibrarySyncRun;
class LocalImportHost;
class LocalMusicSource;
struct LibraryTrack;
struct LocalLibraryScan;
struct LocalScanProgress;
struct RecordAlbumItem;

// The local source's sync: the folder choice, the scan with its progress
// reports and cancel (one scan at a time: a new import waits for a
// cancelled one to wind down), and the background covers of the albums that
// came without one. It works on its host's shelf: the host publishes the
// shelf and the sync status, and decides which sync is current; the
// importer only ever applies results of a current sync. GUI thread.
class LocalLibraryImporter final : public QObject {
public:
    LocalLibraryImporter(LocalImportHost& host, LocalMusicSource& localMusic, Scheduler& scheduler,
                         QObject* parent = nullptr);

    // Lets the user choose folders, switches to the local source and imports.
    void chooseFolderAndSync(bool replace);
    // Starts the import of the chosen folders (the local source's sync).
    void startImport(const std::optional<QString>& requestedPlaylistId);
    // Stops the running import while the local source is active; the shelf
    // stays as it was.
    void cancelImport();
    // Asks a scan that still runs to stop (its sync was abandoned).
    void stopRunningScan();

    // Finds covers for the local albums without one, in the background.
    void startCoverEnrichment();
    bool isCoverEnrichmentRunning() const { return m_covers.isRunning(); }
    // Puts each cover on its album's cover-less tracks (local source only),
    // in one change of the shelf; true when any track changed.
    bool applyCovers(const QList<LocalCoverEnrichment::FoundCover>& covers);
    // Where covers come from (the standard lookups unless set).
    void setCoverLookups(LocalCoverEnrichment::Lookups lookups) { m_coverLookups = std::move(lookups); }

private:
    QCoro::Task<> syncLocalLibrary(LibrarySyncRun run, QList<LibraryTrack> earlierTracks,
                                   std::optional<QString> requestedPlaylistId);
    // Waits for a previous scan to end, then scans once; none when the
    // import ended meanwhile.
    QCoro::Task<std::optional<LocalLibraryScan>> scanLocalFolders(LibrarySyncRun run, QList<LibraryTrack> earlierTracks);
    void applyLocalScan(const LibrarySyncRun& run, const LocalLibraryScan& scan,
                        const std::optional<QString>& requestedPlaylistId);
    static void showScanProgress(const LibrarySyncRun& run, const LocalScanProgress& progress);

    LocalImportHost& m_host;
    LocalMusicSource& m_localMusic;
    LocalScanGate m_scans;
    LocalCoverEnrichment::Lookups m_coverLookups = LocalCoverEnrichment::Lookups::standard();
    LocalCoverEnrichment m_covers;
};

} // namespace halvane
