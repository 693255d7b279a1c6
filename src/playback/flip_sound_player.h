#pragma once

namespace halvane {

// The flip and settle sounds of the record flip, played by the widget's
// sound engine. Volumes are nominally 0 to 1.
class FlipSoundPlayer {
public:
    virtual ~FlipSoundPlayer() = default;
    virtual void playFlip(bool rapid, float volume) = 0;
    virtual void playSettle(float volume) = 0;
};

} // namespace halvane
