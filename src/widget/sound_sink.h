#pragma once

#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace halvane {

// One audio stream that frames are written into: QAudioSink's operations in
// push mode, so the flip sounds' output can be driven through every state a
// stream reaches (a fake one in tests). Lives on the audio thread.
class SoundSink {
public:
    virtual ~SoundSink() = default;

    // The device to write frames into; none when the stream cannot open.
    virtual QIODevice* start() = 0;
    // Bytes the stream takes now (0 while it is suspended or stopped).
    virtual qint64 bytesFree() const = 0;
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

// How the output finds and opens its sink, both on the audio thread: `choose`
// gives none without a usable device.
struct SoundSinkFactory {
    std::function<std::optional<SoundSinkChoice>()> choose;
    std::function<std::unique_ptr<SoundSink>(const SoundSinkChoice&)> open;
};

} // namespace halvane
