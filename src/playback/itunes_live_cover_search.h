#pragma once

#include "playback/live_cover_search.h"

namespace halvane {

// The live-track cover search through the iTunes Search API.
class ITunesLiveCoverSearch final : public LiveCoverSearch {
public:
    void coverForLiveTrack(const QString& title, const QString& artist, const QString& album,
                           std::function<void(std::optional<QUrl>)> completion) override;
};

} // namespace halvane
