#pragma once

#include "media/lyrics_prefetcher.h"

namespace halvane::test {

// Keeps every track list it was asked to prefetch.
class FakeLyricsPrefetcher final : public LyricsPrefetcher {
public:
    void prefetchLyrics(const QList<LibraryTrack>& tracks) override { calls.append(tracks); }

    QList<QList<LibraryTrack>> calls;
};

} // namespace halvane::test
