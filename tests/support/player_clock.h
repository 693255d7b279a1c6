#pragma once

#include "model/player_reading.h"

namespace halvane::test {

// A player's clock alone: position and duration, nothing playing.
inline PlayerReading clockAt(double position, double duration = 0)
{
    PlayerReading player;
    player.position = position;
    player.duration = duration;
    return player;
}

} // namespace halvane::test
