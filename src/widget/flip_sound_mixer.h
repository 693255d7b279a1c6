#pragma once

#include <array>
#include <mutex>
#include <vector>

namespace halvane {

// The six voices of the flip sounds, mixed in software into mono float
// frames (48 kHz). The audio side calls `render` on its own thread; the
// GUI thread calls `play`; a short mutex guards the voices.
//
// `play(voice, buffer, gain)` starts `buffer` on that voice from its first
// frame, cutting off whatever the voice played (interrupt). The buffer must
// outlive its playing (the engine's buffers live as long as the engine);
// playing allocates nothing. `render` sums the voices and clips to ±1.
class FlipSoundMixer final {
public:
    static constexpr int kVoiceCount = 6;

    void play(int voice, const std::vector<float>& buffer, float gain);
    void stopAll();

    // Writes `frames` mixed frames to `out`; silence when no voice plays.
    void render(float* out, int frames);

    bool isPlaying(int voice) const;
    float gain(int voice) const;
    const std::vector<float>* buffer(int voice) const;
    bool isSilent() const;
    // Frames until every voice has played to its end; 0 when silent.
    int framesLeft() const;

private:
    struct Voice {
        const std::vector<float>* buffer = nullptr;
        size_t position = 0;
        float gain = 0.0f;
    };

    mutable std::mutex m_mutex;
    std::array<Voice, kVoiceCount> m_voices{};
};

} // namespace halvane
