#pragma once

#include "library/player_commands.h"

namespace halvane {

// The demo records play nowhere: the controller's own clock moves them and
// no command goes out.
class DemoPlayerCommands final : public PlayerCommands {
public:
    void step(int) override {}
    void toggle(bool, const TrackInfo&) override {}
};

} // namespace halvane
