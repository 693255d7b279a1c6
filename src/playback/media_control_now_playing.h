#pragma once

#include "library/system_now_playing.h"

namespace halvane {

// The system now-playing centre through `media-control`.
class MediaControlNowPlaying final : public SystemNowPlaying {
public:
    bool isAvailable() const override;
    void send(const QStringList& arguments) override;
    std::optional<LiveTrack> fetchNowPlaying() override;
};

} // namespace halvane
