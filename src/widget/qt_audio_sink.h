#pragma once

#include "widget/sound_sink.h"

class QAudioSink;

namespace halvane {

// SoundSink on a QAudioSink of the system's audio device.
class QtAudioSink final : public SoundSink {
public:
    QtAudioSink(const SoundSinkChoice& choice, int bufferMs);
    ~QtAudioSink() override;

    // The default output device in mono 48 kHz float when it takes it, else
    // mono 16-bit, else the same in stereo; none without such a device.
    static std::optional<SoundSinkChoice> chooseDefault(int sampleRate);
    // Chooses the default device and opens sinks with `bufferMs` of buffer.
    static SoundSinkFactory factory(int sampleRate, int bufferMs);

    QIODevice* start() override;
    qint64 bytesFree() const override;
    void suspend() override;
    void resume() override;
    void stop() override;
    QAudio::State state() const override;
    QAudio::Error error() const override;
    void setStateHandler(std::function<void()> handler) override;

private:
    std::unique_ptr<QAudioSink> m_sink;
    std::function<void()> m_onState;
};

} // namespace halvane
