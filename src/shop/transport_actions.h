#pragma once

#include "model/record_album_item.h"

#include <optional>

namespace halvane {

class RecordShopSelectionState;
class ShopTransportServices;
class ShopViewServices;

// What the shop's transport bar, lyric lines and track lists do when
// clicked: play/pause, stepping records, the order toggles, seeking the
// active source and starting one track of a record. Each call goes straight
// to the services; nothing here waits for a result.
class TransportActions final {
public:
    TransportActions(ShopViewServices& view, ShopTransportServices& transport, RecordShopSelectionState& selection);

    // A record that is not the playing one starts from its first track, but
    // only while the active source is silent; otherwise the active source's
    // play state flips (so the music that plays is paused).
    void togglePlayPause(bool isCurrentRecord, const std::optional<RecordAlbumItem>& item);
    // The next or previous record by the play order; the selection follows
    // the record started.
    void stepNext();
    void stepPrevious();
    void toggleRepeatOne();
    void toggleShuffle();
    // Seeks the active source (NetEase through the controller).
    void seek(double seconds);
    // A click at `x` on a progress track `width` wide.
    void seekFromProgressBar(double x, double width);
    // Makes `item` the playing record at track `index` and starts that
    // track; false (and nothing done) for an index outside its tracks.
    bool playAlbumTrack(const RecordAlbumItem& item, int index);

private:
    void select(std::optional<int> index);

    ShopViewServices& m_view;
    ShopTransportServices& m_transport;
    RecordShopSelectionState& m_selection;
};

} // namespace halvane
