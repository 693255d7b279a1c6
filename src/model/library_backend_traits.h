#pragma once

#include "model/library_backend.h"
#include "model/music_source.h"

#include <QString>

namespace halvane {

// What the views and the now-playing controller know of one library source
// without asking it: plain facts, one row per source.
struct LibraryBackendTraits {
    LibraryBackend backend;
    // What a shelf track of this source plays as.
    MusicSource musicSource;
    // The heading of the source menu's playlist section.
    const char* playlistSectionTitle;
    // The source plays through a player of its own; without one (NetEase)
    // the now-playing controller drives the source's application.
    bool hasOwnPlayer;
    // The shop's play key on the now-playing page toggles through the
    // now-playing controller rather than the source's own player.
    bool shopPlayKeyUsesNowPlaying;
    // The widget's card reads the source's own clock (else the now-playing track's).
    bool widgetReadsSourceClock;
    // The shop reads the title the source reports (else the now-playing track's).
    bool shopReadsSourceTitle;
    // The shop takes the source's length as published, also while it is 0
    // (else the track's length stands in until the source knows one).
    bool shopTakesLengthAsPublished;
    // The source reports when its player has stopped.
    bool reportsStop;
};

inline constexpr LibraryBackendTraits kLibraryBackendTraits[] = {
    {LibraryBackend::appleMusic, MusicSource::appleMusic, "Apple Music 歌单", true, false, true, true, true, true},
    {LibraryBackend::localFiles, MusicSource::localFiles, "本地音乐文件夹", true, false, true, true, false, false},
    {LibraryBackend::netease, MusicSource::netease, "网易云歌单", false, true, false, false, false, false},
    {LibraryBackend::spotify, MusicSource::spotify, "Spotify 歌单", true, true, false, false, false, false},
};

// The row of `backend`.
constexpr const LibraryBackendTraits& traitsOf(LibraryBackend backend)
{
    for (const LibraryBackendTraits& row : kLibraryBackendTraits) {
        if (row.backend == backend)
            return row;
    }
    return kLibraryBackendTraits[0];
}

// Of one value per source that has its own player, the one of `backend`;
// null for a source without one.
template <typename T>
const T* ownPlayerValue(LibraryBackend backend, const T& appleMusic, const T& localFiles, const T& spotify)
{
    switch (backend) {
    case LibraryBackend::appleMusic:
        return &appleMusic;
    case LibraryBackend::localFiles:
        return &localFiles;
    case LibraryBackend::spotify:
        return &spotify;
    case LibraryBackend::netease:
        break;
    }
    return nullptr;
}

} // namespace halvane
