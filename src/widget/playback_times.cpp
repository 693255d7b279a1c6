#include "widget/playback_times.h"

#include "model/library_backend_traits.h"
#include "model/track_info.h"

#include <algorithm>
#include <cmath>

namespace halvane::PlaybackTimes {

namespace {

Clock providerOrTrack(const Clock& provider, const TrackInfo& track)
{
    return {provider.time, provider.duration > 0 ? provider.duration : track.duration};
}

} // namespace

Clock widgetTimes(LibraryBackend backend, const ProviderClocks& providers, const TrackInfo& track)
{
    const Clock* own = ownPlayerValue(backend, providers.appleMusic, providers.localFiles, providers.spotify);
    if (own && traitsOf(backend).widgetReadsSourceClock)
        return providerOrTrack(*own, track);
    return {track.position, track.duration};
}

} // namespace halvane::PlaybackTimes
