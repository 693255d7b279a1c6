#include "shop/shop_playback_readers.h"

#include "model/library_backend_traits.h"

namespace halvane {

namespace {

// A provider's duration when it knows one, else the current track's.
double knownOrTrackDuration(double providerDuration, const PlaybackReadings& r)
{
    return providerDuration > 0 ? providerDuration : r.trackDuration;
}

// The active source's own player, none for a source without one.
const ProviderPlayback* ownPlayback(const PlaybackReadings& r)
{
    return ownPlayerValue(r.backend, r.appleMusic, r.localFiles, r.spotify);
}

} // namespace

double currentPlaybackTime(const PlaybackReadings& r)
{
    const ProviderPlayback* own = ownPlayback(r);
    return own ? own->time : r.trackPosition;
}

double currentPlaybackDuration(const PlaybackReadings& r)
{
    const ProviderPlayback* own = ownPlayback(r);
    if (!own)
        return r.trackDuration;
    return traitsOf(r.backend).shopTakesLengthAsPublished ? own->duration : knownOrTrackDuration(own->duration, r);
}

QString currentPlaybackTitle(const PlaybackReadings& r)
{
    const ProviderPlayback* own = ownPlayback(r);
    return own && traitsOf(r.backend).shopReadsSourceTitle ? own->title : r.trackTitle;
}

bool isExternalPlayerStopped(const PlaybackReadings& r)
{
    return traitsOf(r.backend).reportsStop && r.appleMusicStopped;
}

bool isBackendPlaying(const PlaybackReadings& r)
{
    const ProviderPlayback* own = ownPlayback(r);
    return own ? own->isPlaying : r.controllerPlaying;
}

} // namespace halvane
