#pragma once

#include "widget/sound_output.h"
#include "widget/sound_sink.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace halvane {

// The flip sounds' output on the default audio device: one QAudioSink in
// push mode, kept open on its own thread (so a busy GUI does not starve it),
// with a buffer that holds a whole flip sound. Mono 48 kHz, float samples
// when the device takes them, else 16-bit.
//
// A sound is written as it starts, as much of the mix as the stream takes
// (a lone flip sound in one write; a longer mix is topped up as the stream
// drains). Once the written frames have played, the stream is suspended:
// while nothing plays, no timer runs and no thread wakes. The next sound
// wakes it.
//
// `start` never blocks on the device: the first call asks the audio thread
// to choose the device and open the stream, and answers true; when that
// fails, the next call answers false once (the engine then waits before
// trying again).
//
// The stream is kept working whatever state it reaches: one that left its
// sleep by itself (an underrun while it was being corked leaves it Idle and
// still corked), stopped with an error, or has not played what was written
// `kStallCheckMs` after it should have, is closed and opened again.
class QtSoundOutput final : public SoundOutput {
public:
    // Room for a whole flip sound (44–48 ms) and some to spare.
    static constexpr int kBufferMs = 80;
    // Written frames not played this long after they should have been
    // mean a stream that is stuck: it is replaced.
    static constexpr int kStallCheckMs = 500;
    // How long after the written frames should have played the stream is
    // looked at again, to put it to sleep.
    static constexpr int kDrainCheckMs = 30;
    static constexpr int kSampleRate = 48000;

    // On the default audio device.
    QtSoundOutput();
    explicit QtSoundOutput(SoundSinkFactory factory);
    ~QtSoundOutput() override;

    bool start(FlipSoundMixer& mixer) override;
    void play() override;
    void suspend() override;

    enum class State { Closed, Opening, Running, Failed };

private:
    QThread m_thread;
    QObject* m_worker = nullptr;
    std::shared_ptr<std::atomic<State>> m_state;
};

} // namespace halvane
