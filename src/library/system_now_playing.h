#pragma once

#include "model/live_track.h"

#include <QStringList>

#include <optional>

namespace halvane {

// The system now-playing centre as the controller and the shelf dispatch use
// it (through `media-control`, or the MPRIS players on the session bus).
class SystemNowPlaying {
public:
    virtual ~SystemNowPlaying() = default;
    // Whether commands can reach a player (the tool is installed, or a
    // player was found at the last reading).
    virtual bool isAvailable() const = 0;
    // A fire-and-forget command; nothing when no player can be reached.
    virtual void send(const QStringList& arguments) = 0;
    // What plays now; blocks, so it is called off the GUI thread.
    virtual std::optional<LiveTrack> fetchNowPlaying() = 0;
};

} // namespace halvane
