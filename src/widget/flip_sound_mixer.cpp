/*
 * Mixes borrowed sample buffers into one output block, each voice being a pointer, a read position
 * and a gain. A voice runs from play() until render() has consumed its last frame and resets it,
 * so a null buffer pointer is the sign of an idle voice that the queries rely on. Each method
 * holds the same mutex while it touches the voices.
 */
#include "widget/flip_sound_mixer.h"

#include <algorithm>
#include <cstring>

namespace halvane {

void FlipSoundMixer::play(int voice, const std::vector<float>& buffer, float gain)
{
    if (voice < 0 || voice >= kVoiceCount)
        return;
    std::lock_guard lock(m_mutex);
    m_voices[size_t(voice)] = Voice{&buffer, 0, gain};
}

void FlipSoundMixer::stopAll()
{
    std::lock_guard lock(m_mutex);
    m_voices.fill(Voice{});
}

void FlipSoundMixer::render(float* out, int frames)
{
    if (frames <= 0)
        return;
    std::memset(out, 0, size_t(frames) * sizeof(float));
    std::lock_guard lock(m_mutex);
    for (Voice& voice : m_voices) {
        if (!voice.buffer)
            continue;
        const std::vector<float>& samples = *voice.buffer;
        // The inner min keeps the unsigned subtraction from wrapping. With 512 frames asked and
        // 2112 samples at position 2048, count is 64 and the voice adds nothing to the rest of the
        // block.
        const size_t count = std::min(size_t(frames), samples.size() - std::min(samples.size(), voice.position));
        const float* source = samples.data() + voice.position;
        for (size_t i = 0; i < count; ++i)
            out[i] += source[i] * voice.gain;
        voice.position += count;
        // An empty buffer also ends here, on its first render, having added nothing.
        if (voice.position >= samples.size())
            voice = Voice{};
    }
    for (int i = 0; i < frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

bool FlipSoundMixer::isPlaying(int voice) const
{
    std::lock_guard lock(m_mutex);
    return voice >= 0 && voice < kVoiceCount && m_voices[size_t(voice)].buffer != nullptr;
}

float FlipSoundMixer::gain(int voice) const
{
    std::lock_guard lock(m_mutex);
    return voice >= 0 && voice < kVoiceCount ? m_voices[size_t(voice)].gain : 0.0f;
}

const std::vector<float>* FlipSoundMixer::buffer(int voice) const
{
    std::lock_guard lock(m_mutex);
    return voice >= 0 && voice < kVoiceCount ? m_voices[size_t(voice)].buffer : nullptr;
}

bool FlipSoundMixer::isSilent() const
{
    std::lock_guard lock(m_mutex);
    return std::all_of(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.buffer == nullptr; });
}

int FlipSoundMixer::framesLeft() const
{
    std::lock_guard lock(m_mutex);
    size_t left = 0;
    for (const Voice& voice : m_voices) {
        if (voice.buffer)
            left = std::max(left, voice.buffer->size() - std::min(voice.buffer->size(), voice.position));
    }
    return int(left);
}

} // namespace halvane
