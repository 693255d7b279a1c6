#pragma once

#include "library/library_source.h"
#include "library/local_folder_import.h"
#include "sources/local/local_library_importer.h"
#include "sources/local/local_player_reader.h"
#include "sources/local/store_local_import_host.h"

namespace halvane {

class LocalMusicSource;
class Scheduler;

// The local music provider as a library source: its sync is the folder
// import (with the covers of albums that came without one) it owns; it
// plays files through its own player.
class LocalFilesLibrarySource final : public LibrarySource, public LocalFolderImport {
public:
    // The import works for the record store that last called on the source.
    LocalFilesLibrarySource(LocalMusicSource& provider, Scheduler& scheduler);

    LibraryBackend backend() const override { return LibraryBackend::localFiles; }
    void startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId) override;
    void play(RecordLibraryStore& store, const LibraryTrack& track, bool launching) override;
    void pauseWhenLeft() override;
    void stopWhenDisconnected() override;
    bool isPlaying() const override;
    QCoro::Task<> togglePlayPause() override;
    void seek(double seconds) override;
    std::optional<QString> lastError() const override;
    const PlayerReader& reader() const override { return m_reader; }
    // The local player reports to the now-playing state itself: nothing to poll.
    bool followsOutsidePlayers() const override { return false; }
    void pauseAtQuit(const QuitPauseTools& tools) override;

    void chooseFolderAndSync(RecordLibraryStore& store, bool replace) override;
    void cancelImport(RecordLibraryStore& store) override;

    LocalLibraryImporter& importer() { return m_importer; }

private:
    LocalMusicSource& m_provider;
    LocalPlayerReader m_reader;
    StoreLocalImportHost m_store;
    LocalLibraryImporter m_importer;
};

} // namespace halvane
