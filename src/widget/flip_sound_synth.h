#pragma once

#include <vector>

namespace halvane {

// The two sounds the flip sound engine makes itself: a short paper-rub
// "flip" (44 ms of filtered noise with a soft 205 Hz knock) and a lower
// "settle" (48 ms, a falling chirp over low-passed noise). Mono float
// samples at `sampleRate`, computed in single precision from fixed noise
// seeds, so every run gives the same buffers.
std::vector<float> synthesizeFlip(double sampleRate);
std::vector<float> synthesizeSettle(double sampleRate);

} // namespace halvane
