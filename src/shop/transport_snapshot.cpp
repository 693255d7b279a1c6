/*
 * Gathers the shop's state, playback readings and settings into one value that can be compared and
 * turned into caption text. read() fills it, sameButClock() tells a mere tick of the clock from a
 * real change, and the line builders work from the stored fields without going back to the
 * services.
 */
#include "shop/transport_snapshot.h"

#include "library/widget_settings.h"
#include "shop/shop_playback_readers.h"
#include "shop/shop_stage_context.h"
#include "shop/shop_transport_services.h"
#include "shop/shop_view_services.h"
#include "shop/shop_view_state.h"
#include "shop/stage_layout.h"
#include "shop/transport_rules.h"

namespace halvane {

TransportSnapshot TransportSnapshot::read(const ShopStageContext& context)
{
    TransportSnapshot s;
    // Taken once, so the playing flags, time and duration below come from the same readings.
    const PlaybackReadings readings = context.view.playbackReadings();
    s.item = context.state.currentItem();
    // The test of s.item must come first: without a centred record there is nothing to
    // dereference, and isCurrent is false.
    s.isCurrent = s.item && stage::recordCountsAsPlaying(*s.item, context.view.playingAlbumId(),
                                                         context.view.playingTrackId());
    s.selectedIndex = context.state.selectedIndex();
    s.recordCount = int(context.view.filteredItems().size());
    s.playingTrackIndexInAlbum = context.transport.playingTrackIndexInAlbum();
    s.track = context.transport.currentTrack();
    s.controllerPlaying = readings.controllerPlaying;
    s.backendPlaying = isBackendPlaying(readings);
    s.time = currentPlaybackTime(readings);
    s.duration = currentPlaybackDuration(readings);
    s.order = context.transport.playbackOrder();
    s.seasonal = context.state.isSeasonalTheme();
    s.showingNowPlaying = context.state.isShowingNowPlaying();
    s.eqStyle = TransportRules::equalizerStyle(context.settings.eqStyleRaw());
    return s;
}

bool TransportSnapshot::sameButClock(const TransportSnapshot& other) const
{
    // Levels the two clock fields on a copy and leaves the rest to the defaulted comparison, so a
    // field added to the struct is compared without a change here.
    TransportSnapshot mine = *this;
    mine.time = other.time;
    mine.track.position = other.track.position;
    return mine == other;
}

bool TransportSnapshot::playingWithLyrics() const
{
    return TransportRules::isPlayingWithLyrics(controllerPlaying, track);
}

QString TransportSnapshot::detailLine(const QString& lead) const
{
    // No record counts as 0 tracks, which makes the track progress text empty.
    const int trackCount = item ? int(item->tracks.size()) : 0;
    return lead + TransportRules::shelfPositionText(selectedIndex, recordCount)
        + TransportRules::trackProgressText(isCurrent, trackCount, playingTrackIndexInAlbum);
}

QString TransportSnapshot::playingDetailLine() const
{
    return isCurrent ? detailLine(track.artist) : track.artist;
}

} // namespace halvane
