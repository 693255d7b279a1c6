#pragma once

#include "model/library_backend.h"
#include "model/library_track.h"
#include "model/music_source.h"
#include "model/playback_order_mode.h"
#include "model/record_album_item.h"
#include "model/track_info.h"

#include <QList>
#include <QObject>

#include <optional>

namespace halvane {

// What the shop's transport bar, stage caption, album tracks popover and
// now-playing page need beyond the shop view's services: the play order,
// the playing track's place in its album, starting one album track, the
// previous record, the now-playing controller's track, and play/pause and
// seek of each player. The shop installs an implementation over the store,
// the controller and the providers; tests give a fake. GUI thread only.
//
// `changed()` is emitted whenever a value read here may have changed.
class ShopTransportServices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ShopTransportServices() override = default;

    // --- the record store
    virtual int playingTrackIndexInAlbum() const = 0;
    virtual PlaybackOrderMode playbackOrder() const = 0;
    virtual void setPlaybackOrder(PlaybackOrderMode order) = 0;
    virtual void setPlayingAlbumId(const QString& albumId) = 0;
    virtual void setPlayingTrackIndexInAlbum(int index) = 0;
    // Starts one shelf track on the active source.
    virtual void dispatchPlayback(const LibraryTrack& track) = 0;
    // The previous record by the playback order, started; its index in `items`.
    virtual std::optional<int> playPrevious(const QList<RecordAlbumItem>& items, int currentIndex) = 0;

    // --- the now-playing controller
    virtual TrackInfo currentTrack() const = 0;
    virtual MusicSource activeSource() const = 0;
    virtual void toggleController() = 0;
    virtual void seekController(double seconds) = 0;

    // --- a library source's own player (Apple Music, local files, Spotify);
    // the Apple Music toggle runs on by itself after this returns.
    virtual void toggleProvider(LibraryBackend backend) = 0;
    virtual void seekProvider(LibraryBackend backend, double seconds) = 0;

Q_SIGNALS:
    void changed();
};

} // namespace halvane
