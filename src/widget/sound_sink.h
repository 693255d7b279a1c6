#pragma once

#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace halvane {

// One audio stream that pulls its frames from a device: QAudioSink's
// operations, so the flip sounds' output can be driven through every state
// a stream reaches (a fake one in tests). Lives on the audio thread.
class SoundSink {
public:
    virtual ~SoundSink() = default;

    virtual void start(QIODevice* source) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual QAudio::State state() const = 0;
    virtual QAudio::Error error() const = 0;
    // Called on the audio thread after each change of `state`.
    virtual void setStateHandler(std::function<void()> handler) = 0;
};

// The device and format a sink is opened with.
struct SoundSinkChoice {
    QAudioDevice device;
    QAudioFormat format;
};

// How the output finds and opens its sink: `choose` runs on the caller's
// thread (none without a usable device), `open` on the audio thread.
struct SoundSinkFactory {
    std::function<std::optional<SoundSinkChoice>()> choose;
    std::function<std::unique_ptr<SoundSink>(const SoundSinkChoice&)> open;
};

} // namespace halvane
