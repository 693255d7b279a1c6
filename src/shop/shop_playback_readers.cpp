#include "shop/shop_playback_readers.h"

namespace halvane {

namespace {

// A provider's duration when it knows one, else the current track's.
double knownOrTrackDuration(double providerDuration, const PlaybackReadings& r)
{
    return providerDuration > 0 ? providerDuration : r.trackDuration;
}

} // namespace

double currentPlaybackTime(const PlaybackReadings& r)
{
    switch (r.backend) {
    case LibraryBackend::appleMusic: return r.appleMusic.time;
    case LibraryBackend::localFiles: return r.localFiles.time;
    case LibraryBackend::netease: return r.trackPosition;
    case LibraryBackend::spotify: return r.spotify.time;
    }
    return 0;
}

double currentPlaybackDuration(const PlaybackReadings& r)
{
    switch (r.backend) {
    case LibraryBackend::appleMusic: return r.appleMusic.duration;
    case LibraryBackend::localFiles: return knownOrTrackDuration(r.localFiles.duration, r);
    case LibraryBackend::netease: return r.trackDuration;
    case LibraryBackend::spotify: return knownOrTrackDuration(r.spotify.duration, r);
    }
    return 0;
}

QString currentPlaybackTitle(const PlaybackReadings& r)
{
    switch (r.backend) {
    case LibraryBackend::appleMusic: return r.appleMusic.title;
    case LibraryBackend::localFiles: return r.localFiles.title;
    case LibraryBackend::netease:
    case LibraryBackend::spotify: return r.trackTitle;
    }
    return {};
}

bool isExternalPlayerStopped(const PlaybackReadings& r)
{
    return r.backend == LibraryBackend::appleMusic && r.appleMusicStopped;
}

bool isBackendPlaying(const PlaybackReadings& r)
{
    switch (r.backend) {
    case LibraryBackend::appleMusic: return r.appleMusic.isPlaying;
    case LibraryBackend::localFiles: return r.localFiles.isPlaying;
    case LibraryBackend::netease: return r.controllerPlaying;
    case LibraryBackend::spotify: return r.spotify.isPlaying;
    }
    return false;
}

} // namespace halvane
