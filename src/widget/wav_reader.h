#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace halvane {

// A small, bounds-checked RIFF/WAVE reader for the flip sounds.
//
// `parseWav` reads PCM 8/16/24/32-bit integer and 32/64-bit float files (also
// in the extensible header) with one or two channels; anything else, a
// truncated header, a chunk that runs past the end or a file of 0 frames
// gives nothing. Samples come back as interleaved floats in [-1, 1].
// `toMonoAt` downmixes by averaging the channels and resamples linearly; a
// mono file already at the rate is returned as read.
struct WavAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;   // interleaved
    int frames() const { return channels > 0 ? int(samples.size()) / channels : 0; }
};

std::optional<WavAudio> parseWav(const QByteArray& bytes);

// Output frames: ⌊frames × rate / source rate⌋ (capacity that + 64).
std::vector<float> toMonoAt(const WavAudio& audio, int sampleRate);

} // namespace halvane
