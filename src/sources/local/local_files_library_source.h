#pragma once

#include "library/library_source.h"
#include "sources/local/local_player_reader.h"

namespace halvane {

class LocalMusicSource;

// The local music provider as a library source: its sync is the store's
// folder import; it plays files through its own player.
class LocalFilesLibrarySource final : public LibrarySource {
public:
    explicit LocalFilesLibrarySource(LocalMusicSource& provider);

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

private:
    LocalMusicSource& m_provider;
    LocalPlayerReader m_reader;
};

} // namespace halvane
