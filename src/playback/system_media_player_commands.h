#pragma once

#include "library/player_commands.h"

namespace halvane {

class SystemNowPlaying;

// The commands for what the system now-playing centre shows (QQ Music and
// any other player it reports).
class SystemMediaPlayerCommands final : public PlayerCommands {
public:
    explicit SystemMediaPlayerCommands(SystemNowPlaying& centre) : m_centre(centre) {}

    void step(int delta) override;
    void toggle(bool play, const TrackInfo& shown) override;

private:
    SystemNowPlaying& m_centre;
};

} // namespace halvane
