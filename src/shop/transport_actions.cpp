/*
 * Routes each transport click to the view services, the transport services or the selection. It
 * holds only references, so those three must outlive it. The backend is read afresh for each
 * toggle or seek, and its traits pick the controller or the source's own player.
 */
#include "shop/transport_actions.h"

#include "model/library_backend_traits.h"

#include "shop/record_shop_selection_state.h"
#include "shop/shop_playback_readers.h"
#include "shop/shop_transport_services.h"
#include "shop/shop_view_services.h"
#include "shop/transport_rules.h"

namespace halvane {

TransportActions::TransportActions(ShopViewServices& view, ShopTransportServices& transport,
                                   RecordShopSelectionState& selection)
    : m_view(view)
    , m_transport(transport)
    , m_selection(selection)
{
}

void TransportActions::togglePlayPause(bool isCurrentRecord, const std::optional<RecordAlbumItem>& item)
{
    const PlaybackReadings readings = m_view.playbackReadings();
    // With another record centred while music plays, this test fails and the press reaches the
    // toggle below; once the source reads as silent, the next press starts the centred record.
    if (item && !isCurrentRecord && !isBackendPlaying(readings)) {
        m_view.playTrack(*item, 0);
        return;
    }
    // NetEase and Spotify follow the controller's own toggle; Apple Music and
    // local files toggle their player.
    const LibraryBackend backend = readings.backend;
    if (traitsOf(backend).shopPlayKeyUsesNowPlaying)
        m_transport.toggleController();
    else
        m_transport.toggleProvider(backend);
}

void TransportActions::stepNext()
{
    select(m_view.playNext(m_view.filteredItems(), m_selection.selectedIndex()));
}

void TransportActions::stepPrevious()
{
    select(m_transport.playPrevious(m_view.filteredItems(), m_selection.selectedIndex()));
}

void TransportActions::select(std::optional<int> index)
{
    // No index means no record to follow, and the selection stays where it is.
    if (index)
        m_selection.setSelectedIndex(*index);
}

void TransportActions::toggleRepeatOne()
{
    // Repeat-one and shuffle are both worked out from the one playback order, so each toggle
    // replaces that value.
    m_transport.setPlaybackOrder(TransportRules::toggledRepeatOne(m_transport.playbackOrder()));
}

void TransportActions::toggleShuffle()
{
    m_transport.setPlaybackOrder(TransportRules::toggledShuffle(m_transport.playbackOrder()));
}

void TransportActions::seek(double seconds)
{
    const LibraryBackend backend = m_view.backend();
    // This is not the trait the play toggle uses: a source can be toggled through the controller
    // and still seek in its own player.
    if (!traitsOf(backend).hasOwnPlayer)
        m_transport.seekController(seconds);
    else
        m_transport.seekProvider(backend, seconds);
}

void TransportActions::seekFromProgressBar(double x, double width)
{
    const auto target = TransportRules::seekTarget(x, width, currentPlaybackDuration(m_view.playbackReadings()));
    if (target)
        seek(*target);
}

bool TransportActions::playAlbumTrack(const RecordAlbumItem& item, int index)
{
    // Checked before anything is written, so a refused index leaves the playing record alone.
    if (index < 0 || index >= item.tracks.size())
        return false;
    // The dispatch below receives only the track, so its record and position are stored
    // separately, and first.
    m_transport.setPlayingAlbumId(item.id);
    m_transport.setPlayingTrackIndexInAlbum(index);
    m_transport.dispatchPlayback(item.tracks.at(index));
    return true;
}

} // namespace halvane
