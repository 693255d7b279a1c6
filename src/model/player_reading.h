#pragma once

#include <QString>

namespace halvane {

// What one player publishes of its playback, read at one moment. A player
// that has played nothing reads all zero and empty.
struct PlayerReading {
    bool playing = false;
    bool stopped = false;   // the player reported that it stopped by itself
    double position = 0;    // seconds
    double duration = 0;    // seconds, 0 while unknown
    QString title;          // what the player reports playing now

    bool operator==(const PlayerReading&) const = default;
};

} // namespace halvane
