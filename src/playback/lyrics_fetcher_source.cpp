/*
 * Passes each lyrics request straight on to the borrowed fetcher, which must outlive this object.
 */
#include "playback/lyrics_fetcher_source.h"

#include "media/lyrics_fetcher.h"

namespace halvane {

void LyricsFetcherSource::fetchLyrics(const TrackInfo& track, std::function<void(QList<LyricLine>)> completion)
{
    m_fetcher.fetchLyrics(track, std::move(completion));
}

} // namespace halvane
