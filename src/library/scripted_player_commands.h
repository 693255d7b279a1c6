#pragma once

#include "library/player_commands.h"

namespace halvane {

class ScriptedAppCommands;

// The player commands of a scripted player application (the Music app, the
// Spotify app): its own track steps and play/pause toggle.
class ScriptedPlayerCommands final : public PlayerCommands {
public:
    explicit ScriptedPlayerCommands(ScriptedAppCommands& app) : m_app(app) {}

    void step(int delta) override;
    void toggle(bool play, const TrackInfo& shown) override;

private:
    ScriptedAppCommands& m_app;
};

} // namespace halvane
