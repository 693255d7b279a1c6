#pragma once

#include "widget/sound_output.h"
#include "widget/sound_sink.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace halvane {

// The flip sounds' output on the default audio device: one QAudioSink in
// pull mode with a short buffer (so rapid flips every 90 ms are heard on
// time), on its own thread so a busy GUI does not starve it. Mono 48 kHz,
// float samples when the device takes them, else 16-bit.
//
// `start` never blocks on the device: the first call asks the audio thread
// to open the sink and answers true; when that open fails, the next call
// answers false once (the engine then waits before trying again).
//
// The stream is kept playing whatever state it reaches: each `start` wakes
// a suspended stream, and one that left its sleep by itself (an underrun
// while it was being corked leaves it Idle and still corked), stopped with
// an error, or takes no frames within `kStallCheckMs` of being woken is
// closed and opened again.
class QtSoundOutput final : public SoundOutput {
public:
    static constexpr int kBufferMs = 30;
    // A woken stream that has taken no frames after this long is replaced.
    static constexpr int kStallCheckMs = 500;
    static constexpr int kSampleRate = 48000;

    // On the default audio device.
    QtSoundOutput();
    explicit QtSoundOutput(SoundSinkFactory factory);
    ~QtSoundOutput() override;

    bool start(FlipSoundMixer& mixer) override;
    void suspend() override;

    enum class State { Closed, Opening, Running, Failed };

private:
    QThread m_thread;
    QObject* m_worker = nullptr;
    std::shared_ptr<std::atomic<State>> m_state;
    std::function<std::optional<SoundSinkChoice>()> m_choose;
};

} // namespace halvane
