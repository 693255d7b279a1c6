#include "widget/qt_sound_output.h"

#include "widget/flip_sound_mixer.h"
#include "widget/qt_audio_sink.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace halvane {

namespace {

constexpr int kChunkFrames = 512;

using SharedState = std::shared_ptr<std::atomic<QtSoundOutput::State>>;

bool isPlaying(const SoundSink& sink)
{
    const QAudio::State state = sink.state();
    const QAudio::Error error = sink.error();
    return (state == QAudio::ActiveState || state == QAudio::IdleState)
        && (error == QAudio::NoError || error == QAudio::UnderrunError);
}

// Lives on the audio thread; owns the stream, writes the mix into it as
// sounds start and puts it to sleep once they have played. A stream that
// comes back from its sleep in any state but suspended, stops with an
// error or does not play what it was given is replaced by a new one.
class SinkWorker final : public QObject {
public:
    SinkWorker(SharedState state, SoundSinkFactory factory)
        : m_state(std::move(state))
        , m_factory(std::move(factory))
        , m_timer(new QTimer(this))
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] {
            if (m_next == Next::write)
                write();
            else
                drain();
        });
        m_clock.start();
    }

    void open(FlipSoundMixer* mixer)
    {
        m_mixer = mixer;
        const std::optional<SoundSinkChoice> choice = m_factory.choose();
        if (!choice) {
            m_state->store(QtSoundOutput::State::Failed);
            return;
        }
        m_choice = choice;
        reopen();
        if (m_sink)
            write();
    }

    void wake()
    {
        // A failed open is left for the next start to report; a lost stream
        // for it to open again.
        if (!m_mixer || !m_choice || m_state->load() != QtSoundOutput::State::Running)
            return;
        if (!m_sink) {
            reopen();
        } else if (std::exchange(m_asleep, false)) {
            if (m_sink->state() == QAudio::SuspendedState)
                m_sink->resume();
            else
                reopen();   // it left its sleep without us: an underrun while it
                            // was being corked ends Idle and still corked
        }
        if (m_sink && !isPlaying(*m_sink))
            reopen();
        if (m_sink)
            write();
    }

    // The engine finds the sounds over: the stream sleeps unless frames are
    // still on their way.
    void suspend()
    {
        if (m_sink && !m_asleep && !m_timer->isActive())
            sleep();
    }

    void close()
    {
        m_timer->stop();
        if (m_sink) {
            m_sink->setStateHandler({});
            m_sink->stop();
        }
        m_sink.reset();
        m_io = nullptr;
        m_asleep = false;
        m_playedAtMs = 0;
    }

private:
    enum class Next { write, drain };

    void reopen()
    {
        close();
        m_sink = m_factory.open(*m_choice);
        m_io = m_sink->start();
        if (!m_io || m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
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
    }

    // Writes as much of the mix as the stream takes, then waits for it to
    // take more, or for what it has to play.
    void write()
    {
        m_timer->stop();
        const QAudioFormat& format = m_choice->format;
        const qint64 frameBytes = format.bytesPerFrame();
        const int frames = int(std::min<qint64>(m_sink->bytesFree() / frameBytes, m_mixer->framesLeft()));
        if (frames > 0) {
            QByteArray bytes(qsizetype(frames * frameBytes), Qt::Uninitialized);
            for (int done = 0; done < frames; done += kChunkFrames)
                convert(std::min(kChunkFrames, frames - done), bytes.data() + done * frameBytes);
            m_io->write(bytes);
            m_playedAtMs = std::max(m_playedAtMs, now()) + frames * 1000.0 / format.sampleRate();
        }
        const double left = std::max(0.0, m_playedAtMs - now());
        if (m_mixer->framesLeft() > 0) {
            m_next = Next::write;
            m_timer->start(std::max(5, int(left / 2)));
        } else {
            m_next = Next::drain;
            m_timer->start(int(left) + QtSoundOutput::kDrainCheckMs);
        }
    }

    // The next `frames` mixed frames into `out`, in the stream's format.
    void convert(int frames, char* out)
    {
        m_mixer->render(m_scratch.data(), frames);
        const QAudioFormat& format = m_choice->format;
        const int channels = format.channelCount();
        const int sampleBytes = format.bytesPerSample();
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                char* slot = out + (qint64(i) * channels + c) * sampleBytes;
                if (format.sampleFormat() == QAudioFormat::Float) {
                    std::memcpy(slot, &m_scratch[size_t(i)], sizeof(float));
                } else {
                    const qint16 value = qint16(m_scratch[size_t(i)] * 32767.0f);
                    std::memcpy(slot, &value, sizeof value);
                }
            }
        }
    }

    // Everything written should have played by now: a stream that has run
    // dry sleeps; one that still holds frames long after is stuck.
    void drain()
    {
        if (m_mixer->framesLeft() > 0) {
            write();
            return;
        }
        if (!isPlaying(*m_sink)) {
            close();
            return;
        }
        if (m_sink->state() == QAudio::IdleState) {
            sleep();
            return;
        }
        if (now() - m_playedAtMs < QtSoundOutput::kStallCheckMs) {
            m_timer->start(QtSoundOutput::kDrainCheckMs);
            return;
        }
        // A fresh stream in its place, asleep until the next sound.
        reopen();
        if (m_sink)
            sleep();
    }

    void sleep()
    {
        if (!isPlaying(*m_sink)) {
            close();
            return;
        }
        m_sink->suspend();
        m_asleep = true;
    }

    double now() const { return m_clock.nsecsElapsed() / 1e6; }

    SharedState m_state;
    SoundSinkFactory m_factory;
    QTimer* m_timer;
    Next m_next = Next::drain;
    QElapsedTimer m_clock;
    FlipSoundMixer* m_mixer = nullptr;
    std::optional<SoundSinkChoice> m_choice;
    std::unique_ptr<SoundSink> m_sink;
    QIODevice* m_io = nullptr;   // the sink's
    bool m_asleep = false;
    double m_playedAtMs = 0;     // when the frames written so far will have played
    std::array<float, kChunkFrames> m_scratch{};
};

} // namespace

QtSoundOutput::QtSoundOutput()
    : QtSoundOutput(QtAudioSink::factory(kSampleRate, kBufferMs))
{
}

QtSoundOutput::QtSoundOutput(SoundSinkFactory factory)
    : m_state(std::make_shared<std::atomic<State>>(State::Closed))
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
        return true;
    case State::Failed:
        // Report the failed open once; the next call opens again.
        m_state->store(State::Closed);
        return false;
    case State::Closed:
        break;
    }
    m_state->store(State::Opening);
    FlipSoundMixer* target = &mixer;
    QMetaObject::invokeMethod(worker, [worker, target] { worker->open(target); }, Qt::QueuedConnection);
    return true;
}

void QtSoundOutput::play()
{
    const State state = m_state->load();
    if (state != State::Running && state != State::Opening)
        return;
    // Every sound is written as it starts; a stream asleep, lost or stuck
    // is woken or replaced.
    auto* worker = static_cast<SinkWorker*>(m_worker);
    QMetaObject::invokeMethod(worker, [worker] { worker->wake(); }, Qt::QueuedConnection);
}

void QtSoundOutput::suspend()
{
    if (m_state->load() != State::Running)
        return;
    auto* worker = static_cast<SinkWorker*>(m_worker);
    QMetaObject::invokeMethod(worker, [worker] { worker->suspend(); }, Qt::QueuedConnection);
}

} // namespace halvane
