#pragma once

#include "library/system_now_playing.h"

namespace halvane {

// The system's now-playing centre of this desktop: the `media-control` tool
// where it is installed (looked for on every use), else the MPRIS players.
// Thread as the two it joins.
class DesktopNowPlaying final : public SystemNowPlaying {
public:
    // Both must outlive this object.
    DesktopNowPlaying(SystemNowPlaying& tool, SystemNowPlaying& mpris) : m_tool(tool), m_mpris(mpris) {}

    bool isAvailable() const override { return current().isAvailable(); }
    void send(const QStringList& arguments) override { current().send(arguments); }
    std::optional<LiveTrack> fetchNowPlaying() override { return current().fetchNowPlaying(); }

private:
    SystemNowPlaying& current() const { return m_tool.isAvailable() ? m_tool : m_mpris; }

    SystemNowPlaying& m_tool;
    SystemNowPlaying& m_mpris;
};

} // namespace halvane
