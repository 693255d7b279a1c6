/*
 * Turns the flip's progress into a pose for each face, and scales the stored flip volume.
 */
#include "widget/card_flip_model.h"

#include <algorithm>
#include <cmath>

namespace halvane::CardFlipModel {

namespace {

FacePose pose(double angleDegrees, double opacity)
{
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    // At progress 0.5 the faces stand at 90 and -90 degrees, where the computed cosine is a tiny
    // positive number; the tolerance hides both.
    const bool facing = std::cos(angleDegrees * M_PI / 180.0) > 1e-6;
    return {angleDegrees, clamped, facing && clamped > 0};
}

} // namespace

FlipPoses posesAt(double progress)
{
    return {pose(180.0 * progress, 1.0 - progress), pose(-180.0 + 180.0 * progress, progress)};
}

float flipSoundVolume(double storedVolume)
{
    return float(storedVolume * kFlipVolumeShare);
}

} // namespace halvane::CardFlipModel
