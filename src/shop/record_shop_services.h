#pragma once

#include "model/library_backend.h"
#include "model/music_source.h"
#include "model/record_album_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace halvane {

// What the record shop window, its controller and its view need of the
// record store, the now-playing controller, the demo preview player and the
// library providers. The application implements it over the shared objects;
// tests give a fake.
class RecordShopServices {
public:
    virtual ~RecordShopServices() = default;

    // The record store.
    virtual bool libraryHasTracks() const = 0;
    virtual QList<RecordAlbumItem> filteredItems() const = 0;
    virtual LibraryBackend backend() const = 0;
    // Start the next or previous record by the playback order; the index in
    // `items` of the record now started, nothing for an empty list.
    virtual std::optional<int> playNext(const QList<RecordAlbumItem>& items, int fallbackIndex) = 0;
    virtual std::optional<int> playPrevious(const QList<RecordAlbumItem>& items, int fallbackIndex) = 0;
    virtual void playTrack(const RecordAlbumItem& item, int trackIndex) = 0;
    virtual void refreshSessionIfNeeded() = 0;

    // The demo preview player, which the empty shelf drives.
    virtual void stepDemo(int delta) = 0;
    virtual void toggleDemoPlayback() = 0;

    // The now-playing controller.
    virtual QString nowPlayingTitle() const = 0;
    virtual bool nowPlayingIsPlaying() const = 0;
    virtual MusicSource nowPlayingSource() const = 0;
    virtual void toggleNowPlaying() = 0;

    // A library provider's own player (local files, Spotify, Apple Music);
    // the Apple Music toggle runs on by itself after this returns.
    virtual bool providerIsPlaying(LibraryBackend backend) const = 0;
    virtual void toggleProvider(LibraryBackend backend) = 0;
};

} // namespace halvane
