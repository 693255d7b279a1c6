/*
 * Wraps a QAudioSink behind the SoundSink interface, forwarding its calls and passing state
 * changes to one replaceable handler. The factory pairs choosing a device and format with opening
 * a sink for that choice.
 */
#include "widget/qt_audio_sink.h"

#include <QAudioSink>
#include <QMediaDevices>

namespace halvane {

QtAudioSink::QtAudioSink(const SoundSinkChoice& choice, int bufferMs)
    : m_sink(std::make_unique<QAudioSink>(choice.device, choice.format))
{
    // Divides to whole frames before turning them into bytes: 48000 Hz, 100 ms and 4-byte frames
    // give 4800 frames, 19200 bytes. Qt takes the size only before start().
    m_sink->setBufferSize(qsizetype(choice.format.sampleRate()) * bufferMs / 1000 * choice.format.bytesPerFrame());
    QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(), [this](QAudio::State) {
        if (m_onState)
            m_onState();
    });
}

QtAudioSink::~QtAudioSink()
{
    // Stopping can emit stateChanged, so the handler goes first and the owner is not called during
    // destruction.
    m_onState = nullptr;
    m_sink->stop();
}

std::optional<SoundSinkChoice> QtAudioSink::chooseDefault(int sampleRate)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return std::nullopt;
    for (int channels : {1, 2}) {
        for (QAudioFormat::SampleFormat sample : {QAudioFormat::Float, QAudioFormat::Int16}) {
            QAudioFormat format;
            format.setSampleRate(sampleRate);
            format.setChannelCount(channels);
            format.setSampleFormat(sample);
            if (device.isFormatSupported(format))
                return SoundSinkChoice{device, format};
        }
    }
    return std::nullopt;
}

SoundSinkFactory QtAudioSink::factory(int sampleRate, int bufferMs)
{
    // The default device is looked up at each choice, not when the factory is made.
    return {[sampleRate] { return chooseDefault(sampleRate); },
            [bufferMs](const SoundSinkChoice& choice) -> std::unique_ptr<SoundSink> {
                return std::make_unique<QtAudioSink>(choice, bufferMs);
            }};
}

// The returned device belongs to the QAudioSink; callers must not delete it.
QIODevice* QtAudioSink::start() { return m_sink->start(); }
qint64 QtAudioSink::bytesFree() const { return m_sink->bytesFree(); }
void QtAudioSink::suspend() { m_sink->suspend(); }
void QtAudioSink::resume() { m_sink->resume(); }
void QtAudioSink::stop() { m_sink->stop(); }
QAudio::State QtAudioSink::state() const { return m_sink->state(); }
QAudio::Error QtAudioSink::error() const { return m_sink->error(); }
void QtAudioSink::setStateHandler(std::function<void()> handler) { m_onState = std::move(handler); }

} // namespace halvane
