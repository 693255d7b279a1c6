#pragma once

#include "playback/synced_lyrics_source.h"

namespace halvane {

class LyricsFetcher;

// The controller's lyrics from the lyrics fetcher.
class LyricsFetcherSource final : public SyncedLyricsSource {
public:
    explicit LyricsFetcherSource(LyricsFetcher& fetcher) : m_fetcher(fetcher) {}
    void fetchLyrics(const TrackInfo& track, std::function<void(QList<LyricLine>)> completion) override;

private:
    LyricsFetcher& m_fetcher;
};

} // namespace halvane
