#include "widget/playback_times.h"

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
    switch (backend) {
    case LibraryBackend::appleMusic:
        return providerOrTrack(providers.appleMusic, track);
    case LibraryBackend::localFiles:
        return providerOrTrack(providers.localFiles, track);
    case LibraryBackend::netease:
    case LibraryBackend::spotify:
        break;
    }
    return {track.position, track.duration};
}

} // namespace halvane::PlaybackTimes
