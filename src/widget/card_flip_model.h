#pragma once

namespace halvane {

// The card flip's poses. The flip spring runs from 0 (front towards the
// viewer) to 1 (back towards the viewer) and may overshoot a little either
// way; the front turns from 0 to 180 degrees about the vertical axis, the
// back from -180 to 0, and their opacities cross over. A face turned away
// from the viewer is not drawn.
namespace CardFlipModel {

// Spring of the flip: response and damping fraction.
constexpr double kSpringResponse = 0.5;
constexpr double kSpringDamping = 0.78;
// Perspective of the turn (0 flat ... 1 strong).
constexpr double kPerspective = 0.6;
// The flip plays at this share of the stored flip volume.
constexpr double kFlipVolumeShare = 0.7;

struct FacePose {
    double angleDegrees = 0;
    double opacity = 0;
    bool visible = false;   // turned towards the viewer and not transparent
};

struct FlipPoses {
    FacePose front;
    FacePose back;
};

FlipPoses posesAt(double progress);

// The flip sound's volume for the stored flip volume (the sound engine
// clamps it to its own range).
float flipSoundVolume(double storedVolume);

} // namespace CardFlipModel

} // namespace halvane
