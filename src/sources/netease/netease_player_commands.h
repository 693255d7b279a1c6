#pragma once

#include "library/player_commands.h"

#include <QString>

#include <optional>

namespace halvane {

class NetEaseCLI;
class SystemNowPlaying;

// The NetEase player's commands, through `ncm-cli`: the controller's NetEase
// list is handed to the player record by record, and the record last started
// is kept so a toggle starts a newly shown record once and only pauses or
// resumes after that (through the system now-playing centre when its tool is
// installed, else through `ncm-cli`).
class NetEasePlayerCommands final : public PlayerCommands {
public:
    NetEasePlayerCommands(NetEaseCLI& cli, SystemNowPlaying& centre) : m_cli(cli), m_centre(centre) {}

    void step(int delta) override;
    void toggle(bool play, const TrackInfo& shown) override;
    bool startsShownTracks() const override { return true; }
    void start(const TrackInfo& track) override;
    void noteStarted(const TrackInfo& track) override { m_lastStartedId = track.id; }
    void forgetStarted() override { m_lastStartedId.reset(); }

    // The id of the record started last, if any since the list was shown.
    std::optional<QString> lastStartedId() const { return m_lastStartedId; }

private:
    NetEaseCLI& m_cli;
    SystemNowPlaying& m_centre;
    std::optional<QString> m_lastStartedId;
};

} // namespace halvane
