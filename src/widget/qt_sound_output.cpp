#include "widget/qt_sound_output.h"

#include "widget/flip_sound_mixer.h"
#include "widget/qt_audio_sink.h"

#include <QIODevice>
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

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
        m_pulled += frames * frameBytes;
        return frames * frameBytes;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

public:
    // Bytes read so far.
    qint64 pulled() const { return m_pulled; }

private:
    FlipSoundMixer& m_mixer;
    QAudioFormat m_format;
    std::array<float, kChunkFrames> m_scratch{};
    qint64 m_pulled = 0;
};

using SharedState = std::shared_ptr<std::atomic<QtSoundOutput::State>>;

bool isPlaying(const SoundSink& sink)
{
    const QAudio::State state = sink.state();
    const QAudio::Error error = sink.error();
    return (state == QAudio::ActiveState || state == QAudio::IdleState)
        && (error == QAudio::NoError || error == QAudio::UnderrunError);
}

// Lives on the audio thread; owns the sink and keeps it playing: a stream
// that comes back from its sleep in any state but suspended, stops with an
// error or takes no frames once woken is replaced by a new one.
class SinkWorker final : public QObject {
public:
    SinkWorker(SharedState state, SoundSinkFactory factory)
        : m_state(std::move(state))
        , m_factory(std::move(factory))
        , m_stallCheck(new QTimer(this))
    {
        m_stallCheck->setSingleShot(true);
        QObject::connect(m_stallCheck, &QTimer::timeout, this, [this] {
            if (!m_sink || m_asleep || m_io->pulled() != m_pulledAtWake)
                return;
            // Woken again since the check began: that wake gets its own
            // full wait.
            const qint64 sinceWake = m_wokenAt.elapsed();
            if (sinceWake < QtSoundOutput::kStallCheckMs) {
                m_stallCheck->start(int(QtSoundOutput::kStallCheckMs - sinceWake));
                return;
            }
            reopen();
        });
    }

    void open(FlipSoundMixer* mixer, const SoundSinkChoice& choice)
    {
        m_mixer = mixer;
        m_choice = choice;
        reopen();
    }

    void wake()
    {
        if (!m_sink) {
            if (m_mixer)
                reopen();
            return;
        }
        const bool slept = std::exchange(m_asleep, false);
        if (m_sink->state() == QAudio::SuspendedState) {
            m_sink->resume();
        } else if (slept) {
            // It left its sleep without us: a stream that underruns while
            // it is being corked ends Idle and still corked, and resume()
            // no longer uncorks it.
            reopen();
            return;
        }
        if (!isPlaying(*m_sink)) {
            reopen();
            return;
        }
        watchForStall();
    }

    void suspend()
    {
        if (!m_sink || !isPlaying(*m_sink))
            return;
        m_stallCheck->stop();
        m_sink->suspend();
        m_asleep = true;
    }

    void close()
    {
        m_stallCheck->stop();
        if (m_sink) {
            m_sink->setStateHandler({});
            m_sink->stop();
        }
        m_sink.reset();
        delete m_io;
        m_io = nullptr;
        m_asleep = false;
    }

private:
    void reopen()
    {
        close();
        m_sink = m_factory.open(m_choice);
        m_io = new MixerDevice(*m_mixer, m_choice.format, this);
        m_io->open(QIODevice::ReadOnly);
        m_sink->start(m_io);
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
            close();
            m_state->store(QtSoundOutput::State::Failed);
            return;
        }
        SoundSink* sink = m_sink.get();
        m_sink->setStateHandler([this, sink] {
            if (sink->state() != QAudio::StoppedState || sink->error() == QAudio::NoError)
                return;
            // The stream is gone (the sound server went away): the next
            // sound opens a new one. Not from within the sink's own signal.
            m_state->store(QtSoundOutput::State::Closed);
            QMetaObject::invokeMethod(this, [this, sink] {
                if (m_sink.get() == sink)
                    close();
            }, Qt::QueuedConnection);
        });
        m_state->store(QtSoundOutput::State::Running);
        watchForStall();
    }

    // A stream that takes no frames soon after it was woken is corked or
    // stuck where its state does not tell. A check already running goes on,
    // but counts from this wake: a stream that stops taking frames just
    // after an earlier wake is caught too.
    void watchForStall()
    {
        m_pulledAtWake = m_io->pulled();
        m_wokenAt.start();
        if (!m_stallCheck->isActive())
            m_stallCheck->start(QtSoundOutput::kStallCheckMs);
    }

    SharedState m_state;
    SoundSinkFactory m_factory;
    QTimer* m_stallCheck;
    FlipSoundMixer* m_mixer = nullptr;
    SoundSinkChoice m_choice;
    std::unique_ptr<SoundSink> m_sink;
    MixerDevice* m_io = nullptr;
    bool m_asleep = false;
    qint64 m_pulledAtWake = 0;
    QElapsedTimer m_wokenAt;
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
        return true;
    case State::Running:
        // Every sound checks the stream: asleep, lost or stalled, it is
        // woken or replaced.
        QMetaObject::invokeMethod(worker, [worker] { worker->wake(); }, Qt::QueuedConnection);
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
    if (m_state->load() != State::Running)
        return;
    auto* worker = static_cast<SinkWorker*>(m_worker);
    QMetaObject::invokeMethod(worker, [worker] { worker->suspend(); }, Qt::QueuedConnection);
}

} // namespace halvane
