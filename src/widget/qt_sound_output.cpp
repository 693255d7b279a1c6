#include "widget/qt_sound_output.h"

#include "widget/flip_sound_mixer.h"
#include "widget/qt_audio_sink.h"

#include <QIODevice>

#include <array>
#include <cstring>
#include <limits>
#include <optional>

namespace halvane {

namespace {

constexpr int kChunkFrames = 512;

// An endless read-only device whose bytes are the mixer's frames.
class MixerDevice final : public QIODevice {
public:
    MixerDevice(FlipSoundMixer& mixer, QAudioFormat format, QObject* parent)
        : QIODevice(parent)
        , m_mixer(mixer)
        , m_format(format)
    {
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return std::numeric_limits<int>::max() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const int channels = m_format.channelCount();
        const int sampleBytes = m_format.bytesPerSample();
        const qint64 frameBytes = qint64(channels) * sampleBytes;
        const qint64 frames = maxSize / frameBytes;
        qint64 done = 0;
        while (done < frames) {
            const int chunk = int(std::min<qint64>(kChunkFrames, frames - done));
            m_mixer.render(m_scratch.data(), chunk);
            char* out = data + done * frameBytes;
            for (int i = 0; i < chunk; ++i) {
                for (int c = 0; c < channels; ++c) {
                    char* slot = out + (qint64(i) * channels + c) * sampleBytes;
                    if (m_format.sampleFormat() == QAudioFormat::Float) {
                        std::memcpy(slot, &m_scratch[size_t(i)], sizeof(float));
                    } else {
                        const qint16 value = qint16(m_scratch[size_t(i)] * 32767.0f);
                        std::memcpy(slot, &value, sizeof value);
                    }
                }
            }
            done += chunk;
        }
        return frames * frameBytes;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    FlipSoundMixer& m_mixer;
    QAudioFormat m_format;
    std::array<float, kChunkFrames> m_scratch{};
};

using SharedState = std::shared_ptr<std::atomic<QtSoundOutput::State>>;

// Lives on the audio thread; owns the sink.
class SinkWorker final : public QObject {
public:
    SinkWorker(SharedState state, SoundSinkFactory factory)
        : m_state(std::move(state))
        , m_factory(std::move(factory))
    {
    }

    void open(FlipSoundMixer* mixer, const SoundSinkChoice& choice)
    {
        close();
        m_sink = m_factory.open(choice);
        m_io = new MixerDevice(*mixer, choice.format, this);
        m_io->open(QIODevice::ReadOnly);
        m_sink->start(m_io);
        const bool ok = m_sink->error() == QAudio::NoError && m_sink->state() != QAudio::StoppedState;
        if (!ok) {
            close();
        } else {
            m_sink->setStateHandler([this] {
                if (m_sink->state() == QAudio::StoppedState && m_sink->error() != QAudio::NoError)
                    m_state->store(QtSoundOutput::State::Failed);
            });
        }
        m_state->store(ok ? QtSoundOutput::State::Running : QtSoundOutput::State::Failed);
    }

    void suspend()
    {
        if (m_sink)
            m_sink->suspend();
    }

    void resume()
    {
        if (m_sink)
            m_sink->resume();
    }

    void close()
    {
        if (m_sink) {
            m_sink->setStateHandler({});
            m_sink->stop();
        }
        m_sink.reset();
        delete m_io;
        m_io = nullptr;
    }

private:
    SharedState m_state;
    SoundSinkFactory m_factory;
    std::unique_ptr<SoundSink> m_sink;
    MixerDevice* m_io = nullptr;
};

} // namespace

QtSoundOutput::QtSoundOutput()
    : QtSoundOutput(QtAudioSink::factory(kSampleRate, kBufferMs))
{
}

QtSoundOutput::QtSoundOutput(SoundSinkFactory factory)
    : m_state(std::make_shared<std::atomic<State>>(State::Closed))
    , m_choose(factory.choose)
{
    m_thread.setObjectName(QStringLiteral("halvane-flip-sounds"));
    auto* worker = new SinkWorker(m_state, std::move(factory));
    worker->moveToThread(&m_thread);
    m_worker = worker;
    m_thread.start(QThread::TimeCriticalPriority);
}

QtSoundOutput::~QtSoundOutput()
{
    auto* worker = static_cast<SinkWorker*>(m_worker);
    QMetaObject::invokeMethod(worker, [worker] {
        worker->close();
        delete worker;
    }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool QtSoundOutput::start(FlipSoundMixer& mixer)
{
    auto* worker = static_cast<SinkWorker*>(m_worker);
    switch (m_state->load()) {
    case State::Opening:
    case State::Running:
        return true;
    case State::Suspended:
        m_state->store(State::Running);
        QMetaObject::invokeMethod(worker, [worker] { worker->resume(); }, Qt::QueuedConnection);
        return true;
    case State::Failed:
        // Report the failed open once; the next call opens again.
        m_state->store(State::Closed);
        return false;
    case State::Closed:
        break;
    }
    const std::optional<SoundSinkChoice> choice = m_choose();
    if (!choice)
        return false;
    m_state->store(State::Opening);
    FlipSoundMixer* target = &mixer;
    QMetaObject::invokeMethod(worker, [worker, target, chosen = *choice] { worker->open(target, chosen); },
                              Qt::QueuedConnection);
    return true;
}

void QtSoundOutput::suspend()
{
    State expected = State::Running;
    if (!m_state->compare_exchange_strong(expected, State::Suspended))
        return;
    auto* worker = static_cast<SinkWorker*>(m_worker);
    QMetaObject::invokeMethod(worker, [worker] { worker->suspend(); }, Qt::QueuedConnection);
}

} // namespace halvane
