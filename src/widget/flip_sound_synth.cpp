/*
 * Builds each sound sample by sample as filtered noise plus a decaying sine, scaled and clamped
 * below full scale. The noise generator is made anew in each call, so the result depends on the
 * sample rate alone. The filter coefficients apply per sample, so another rate changes the timbre
 * as well as the timing.
 */
#include "widget/flip_sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halvane {

namespace {

// The white-noise source: a 32-bit linear congruential generator.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed) {}

    // The next value in [-1, 1).
    float next()
    {
        // Unsigned overflow wraps modulo 2^32, which the generator relies on.
        m_state = m_state * 1664525u + 1013904223u;
        return float(m_state % 65536u) * (1.0f / 32768.0f) - 1.0f;
    }

private:
    std::uint32_t m_state;
};

constexpr std::uint32_t kFlipSeed = 0x9E3779B9u;
constexpr std::uint32_t kSettleSeed = 0x13579BDFu;
constexpr double kFlipSeconds = 0.044;
constexpr double kSettleSeconds = 0.048;

int frameCount(double seconds, double sampleRate)
{
    // A NaN, negative or huge product gives 0, and with it an empty buffer.
    const double frames = std::floor(seconds * sampleRate);
    return frames > 0.0 && frames < 1e8 ? int(frames) : 0;
}

} // namespace

std::vector<float> synthesizeFlip(double sampleRate)
{
    const int n = frameCount(kFlipSeconds, sampleRate);
    std::vector<float> samples(size_t(n), 0.0f);
    const float sr = float(sampleRate);
    const float attack = 0.22f * float(n);
    const float attackDivisor = std::max(1.0f, attack);
    const float decayLength = std::max(1.0f, float(n) - attack);
    Noise noise(kFlipSeed);
    float hp = 0.0f;
    float lp = 0.0f;
    float previous = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float w = noise.next();
        // High-pass first, to remove any steady offset, then low-pass to dull the hiss.
        hp = 0.85f * (hp + w - previous);
        lp = lp + 0.3f * (hp - lp);
        const float fi = float(i);
        // Peaks at 1 where the two curves meet, near frame 465 of 2112 at 48 kHz. The max()
        // matters because a negative base raised to 2.5 is NaN.
        const float envelope = fi < attack ? std::pow(fi / attackDivisor, 1.35f)
                                           : std::pow(std::max(0.0f, 1.0f - (fi - attack) / decayLength), 2.5f);
        const float t = fi / sr;
        const float tone = std::sin(1288.053f * t) * std::exp(-115.0f * t);
        samples[size_t(i)] = std::clamp(0.72f * (1.48f * lp * envelope + 0.14f * tone), -0.9f, 0.9f);
        previous = w;
    }
    return samples;
}

std::vector<float> synthesizeSettle(double sampleRate)
{
    const int n = frameCount(kSettleSeconds, sampleRate);
    std::vector<float> samples(size_t(n), 0.0f);
    const float sr = float(sampleRate);
    Noise noise(kSettleSeed);
    float lp = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float w = noise.next();
        const float t = float(i) / sr;
        lp = lp + 0.14f * (w - lp);
        // The pitch is the derivative of the phase, 125 - 840t, so it falls from 125 Hz to about
        // 85 Hz at 48 ms.
        const float chirp = std::sin(6.283185f * (125.0f - 420.0f * t) * t);
        const float sample = 0.8f * (0.32f * chirp * std::exp(-80.0f * t) + 0.45f * lp * std::exp(-65.0f * t));
        samples[size_t(i)] = std::clamp(sample, -0.85f, 0.85f);
    }
    return samples;
}

} // namespace halvane
