#pragma once

namespace halvane {

// The flip and settle sounds of stepping through records.
class FlipSounds {
public:
    virtual ~FlipSounds() = default;

    // One flip sound; `volume` nominally 0 ... 1.
    virtual void playFlip(bool rapid, float volume) = 0;
    // The sound that ends a fast flip.
    virtual void playSettle(float volume) = 0;
};

} // namespace halvane
