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
    // The island takes the current track's length while the source's player
    // reports none (Apple Music reports 0 until it knows, and then the island
    // shows its own floor of one second).
    bool islandFallsBackToTrackLength;
    // The source's player goes on to the next shelf track by itself at the
    // end of a file (the shop's end-of-track rule stays out of it).
    bool playerAdvancesItself;
    // A sync reports its detailed progress (phase, counts, file), shown over
    // the shop while it runs.
    bool syncShowsImportProgress;
    // The shelf is read from the user's music folders: the source menu offers
    // to add one, and removing one syncs the shelf again.
    bool shelfFromFolders;
    // Offered only with the multi-platform labs on (or while in use).
    bool isLabsSource;
    // A shelf loaded from the cache is synced once more the first time it is
    // refreshed in a run (the library changes outside the application).
    bool resyncsCachedShelfOncePerRun;
};

inline constexpr LibraryBackendTraits kLibraryBackendTraits[] = {
    {LibraryBackend::appleMusic, MusicSource::appleMusic, "Apple Music 歌单", true, false, true, false,
     false, false, false, false, true},
    {LibraryBackend::localFiles, MusicSource::localFiles, "本地音乐文件夹", true, false, true, true,
     true, true, true, false, false},
    {LibraryBackend::netease, MusicSource::netease, "网易云歌单", false, true, false, true,
     false, false, false, true, false},
    {LibraryBackend::spotify, MusicSource::spotify, "Spotify 歌单", true, true, false, true,
     false, false, false, true, false},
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

} // namespace halvane
