#pragma once

#include "platform/scheduler.h"
#include "widget/flip_sound_mixer.h"
#include "playback/flip_sounds.h"
#include "widget/sound_output.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvane {

class Clock;

// The paper-rub sound of a record being flipped, and the "settle" sound that
// ends a rapid run, mixed on six voices into one audio output.
//
// Every sound is a ready buffer in one format (48 kHz, mono, float), made
// when the engine is built: the packaged "ShelfSwish" and "ShelfSwishLeft"
// WAV files when present (in the resources under :/sounds, else in the
// second folder given), otherwise a flip sound synthesized here. With the
// files the settle sound is "ShelfSwish"; without them it is the same
// synthesized flip buffer; only when no flip buffer exists is the settle
// sound synthesized. Playing takes the next of the six voices in turn
// (the seventh quick sound cuts off the first), picks a random flip buffer,
// and never allocates, decodes or reads a file.
//
// The output starts on the first sound. When it cannot start, that sound is
// dropped and a new start is tried at most once every `kStartRetryMs`, so a
// machine without audio does not stall each flip; after `kIdleSuspendMs`
// of silence the output is suspended and the next sound wakes it.
// Callers decide whether sound is wanted (the flip sound setting).
class FlipSoundEngine final : public FlipSounds {
public:
    static constexpr int kPoolSize = FlipSoundMixer::kVoiceCount;
    static constexpr int kSampleRate = 48000;
    static constexpr float kRapidVolumeFactor = 0.88f;
    static constexpr float kSettleVolumeFactor = 0.75f;
    static constexpr float kMinVolume = 0.05f;
    static constexpr float kMaxVolume = 1.0f;
    static constexpr int kStartRetryMs = 3000;
    static constexpr int kIdleSuspendMs = 2000;
    static constexpr int kIdleRecheckMs = 100;

    struct Options {
        // The folder searched for "<name>.wav" when the resources have none.
        QString secondFolder;
        // A uniform pick in [0, bound); the system generator when empty.
        std::function<int(int bound)> random;
    };

    FlipSoundEngine(std::unique_ptr<SoundOutput> output, Scheduler& scheduler, const Clock& clock, Options options);
    ~FlipSoundEngine() override;

    // The application's engine on the default audio device, the one the
    // composition root built.
    static FlipSoundEngine& shared();

    void playFlip(bool rapid, float volume) override;
    void playSettle(float volume) override;

    // The volume a flip or settle sound plays at.
    static float flipVolume(bool rapid, float volume);
    static float settleVolume(float volume);

    bool hasFlipSounds() const { return !m_flipBuffers.empty(); }
    int flipBufferCount() const { return int(m_flipBuffers.size()); }
    const std::vector<float>& flipBuffer(int index) const { return m_flipBuffers.at(size_t(index)); }
    const std::vector<float>* settleBuffer() const { return m_settleBuffer; }
    bool isStarted() const { return m_isStarted; }
    long long poolIndex() const { return m_poolIndex; }
    FlipSoundMixer& mixer() { return m_mixer; }

    // One packaged sound in the engine format, or nothing when it is absent
    // or unreadable.
    static std::optional<std::vector<float>> loadSound(const QString& name, const QString& secondFolder);

private:
    bool ensureStarted();
    void play(const std::vector<float>& buffer, float volume);
    void armIdleSuspend();
    void scheduleIdleCheck(int delayMs);

    FlipSoundMixer m_mixer;
    std::unique_ptr<SoundOutput> m_output;
    const Clock& m_clock;
    std::function<int(int)> m_random;
    TimerHandle m_idleTimer;
    std::vector<std::vector<float>> m_flipBuffers;
    std::vector<float> m_synthesizedSettle;
    const std::vector<float>* m_settleBuffer = nullptr;
    long long m_poolIndex = 0;
    bool m_isStarted = false;
    std::optional<qint64> m_lastFailedStartMs;
    qint64 m_lastPlayMs = 0;
};

} // namespace halvane
