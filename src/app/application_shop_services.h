/*
 * Declares the adapter that joins the record shop's service interface to the application's library
 * and players. It holds references and owns nothing, so the objects given to the constructor must
 * outlive it.
 */
#pragma once

#include "shop/record_shop_services.h"

namespace halvane {

class DemoPreviewPlayer;
class LibrarySources;
class MusicController;
class RecordLibraryStore;

// The record shop's services over the application's store, now-playing
// controller, demo preview player and library sources.
class ApplicationShopServices final : public RecordShopServices {
public:
    ApplicationShopServices(RecordLibraryStore& store, MusicController& music, DemoPreviewPlayer& demo,
                            LibrarySources& sources);

    bool libraryHasTracks() const override;
    QList<RecordAlbumItem> filteredItems() const override;
    LibraryBackend backend() const override;
    std::optional<int> playNext(const QList<RecordAlbumItem>& items, int fallbackIndex) override;
    std::optional<int> playPrevious(const QList<RecordAlbumItem>& items, int fallbackIndex) override;
    void playTrack(const RecordAlbumItem& item, int trackIndex) override;
    void refreshSessionIfNeeded() override;
    void stepDemo(int delta) override;
    void toggleDemoPlayback() override;
    QString nowPlayingTitle() const override;
    bool nowPlayingIsPlaying() const override;
    MusicSource nowPlayingSource() const override;
    void toggleNowPlaying() override;
    // The backend is the caller's choice and need not be the one that backend() reports, which is
    // the store's active one.
    bool providerIsPlaying(LibraryBackend backend) const override;
    void toggleProvider(LibraryBackend backend) override;

private:
    RecordLibraryStore& m_store;
    MusicController& m_music;
    DemoPreviewPlayer& m_demo;
    LibrarySources& m_sources;
};

} // namespace halvane
