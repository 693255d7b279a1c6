#pragma once

#include "model/library_track.h"

#include <QList>

namespace halvane {

// What the record store needs of the lyrics fetcher: warm the lyrics cache
// for a list of library tracks in the background. Returns at once; each call
// replaces the previous prefetch.
class LyricsPrefetcher {
public:
    virtual ~LyricsPrefetcher() = default;
    virtual void prefetchLyrics(const QList<LibraryTrack>& tracks) = 0;
};

} // namespace halvane
