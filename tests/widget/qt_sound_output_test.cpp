#include "widget/flip_sound_engine.h"
#include "widget/qt_sound_output.h"

#include "support/manual_scheduler.h"

#include <QIODevice>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

namespace halvane {
namespace {

// What the fake audio device saw and what the test asks it to do next; read
// and written from the test and the audio thread.
struct FakeAudioDevice {
    std::atomic<int> sinksOpened{0};
    std::atomic<int> suspends{0};
    std::atomic<int> writes{0};
    std::atomic<int> loudPlays{0};
    std::atomic<int> refusedOpens{0};   // the next opens that fail
    // The stream underruns while it is being corked: the sink ends up Idle
    // with its stream still corked (a later resume() then does nothing).
    std::atomic<bool> underrunDuringSuspend{false};
    std::atomic<bool> loseStream{false};        // the server drops the stream
    std::atomic<bool> corkFromOutside{false};   // the next frames written never play
    std::atomic<QAudio::State> state{QAudio::StoppedState};
};

// A push-mode stream on the fake device: holds 80 ms of frames and plays
// 10 ms of what it holds every 5 ms while it is not corked, going Idle (an
// underrun) once it runs dry, as a QAudioSink in push mode does.
class FakeSoundSink final : public SoundSink {
public:
    FakeSoundSink(FakeAudioDevice& device, QAudioFormat format) : m_device(device), m_format(format)
    {
        ++m_device.sinksOpened;
        QObject::connect(&m_clock, &QTimer::timeout, [this] { tick(); });
    }

    QIODevice* start() override
    {
        if (m_device.refusedOpens > 0) {
            --m_device.refusedOpens;
            m_error = QAudio::OpenError;
            setState(QAudio::StoppedState);
            return nullptr;
        }
        m_input.open(QIODevice::WriteOnly);
        m_corked = false;
        m_clock.start(5);
        setState(QAudio::IdleState);
        return &m_input;
    }
    qint64 bytesFree() const override
    {
        if (m_state != QAudio::ActiveState && m_state != QAudio::IdleState)
            return 0;
        return std::max<qint64>(0, m_format.bytesForDuration(80'000) - m_queued.size());
    }
    void suspend() override
    {
        if (m_state != QAudio::ActiveState && m_state != QAudio::IdleState)
            return;
        ++m_device.suspends;
        m_corked = true;
        setState(QAudio::SuspendedState);
        if (m_device.underrunDuringSuspend) {
            m_error = QAudio::UnderrunError;
            setState(QAudio::IdleState);
        }
    }
    void resume() override
    {
        if (m_state != QAudio::SuspendedState)
            return;
        m_corked = false;
        m_error = QAudio::NoError;
        setState(QAudio::ActiveState);
    }
    void stop() override
    {
        m_clock.stop();
        m_error = QAudio::NoError;
        setState(QAudio::StoppedState);
    }
    QAudio::State state() const override { return m_state; }
    QAudio::Error error() const override { return m_error; }
    void setStateHandler(std::function<void()> handler) override { m_onState = std::move(handler); }

private:
    // Where the output writes: frames join the stream's queue.
    class Input final : public QIODevice {
    public:
        explicit Input(FakeSoundSink& sink) : m_sink(sink) {}

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char* data, qint64 size) override
        {
            ++m_sink.m_device.writes;
            if (m_sink.m_device.corkFromOutside.exchange(false))
                m_sink.m_corked = true;
            m_sink.m_queued.append(data, size);
            m_sink.m_error = QAudio::NoError;
            m_sink.setState(QAudio::ActiveState);
            return size;
        }

    private:
        FakeSoundSink& m_sink;
    };

    void setState(QAudio::State state)
    {
        m_state = state;
        m_device.state = state;
        if (m_onState)
            m_onState();
    }

    void tick()
    {
        if (m_device.loseStream.exchange(false)) {
            m_clock.stop();
            m_error = QAudio::FatalError;
            setState(QAudio::StoppedState);
            return;
        }
        if (m_corked || m_state != QAudio::ActiveState)
            return;
        const QByteArray played = m_queued.left(m_format.bytesForDuration(10'000));
        m_queued.remove(0, played.size());
        for (qsizetype i = 0; i + qsizetype(sizeof(float)) <= played.size(); i += qsizetype(sizeof(float))) {
            float sample = 0;
            std::memcpy(&sample, played.constData() + i, sizeof sample);
            if (std::abs(sample) > 0.01f) {
                ++m_device.loudPlays;
                break;
            }
        }
        if (m_queued.isEmpty()) {
            m_error = QAudio::UnderrunError;
            setState(QAudio::IdleState);
        }
    }

    FakeAudioDevice& m_device;
    QAudioFormat m_format;
    QTimer m_clock;
    Input m_input{*this};
    QByteArray m_queued;
    bool m_corked = false;
    QAudio::State m_state = QAudio::StoppedState;
    QAudio::Error m_error = QAudio::NoError;
    std::function<void()> m_onState;
};

SoundSinkFactory fakeSinks(FakeAudioDevice& device)
{
    QAudioFormat format;
    format.setSampleRate(FlipSoundEngine::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    return {[format] { return SoundSinkChoice{QAudioDevice(), format}; },
            [&device](const SoundSinkChoice& choice) -> std::unique_ptr<SoundSink> {
                return std::make_unique<FakeSoundSink>(device, choice.format);
            }};
}

constexpr int kSoundWaitMs = 5000;

class QtSoundOutputTest : public testing::Test {
protected:
    // One flip, heard.
    bool flipIsHeard()
    {
        const int before = device.loudPlays;
        m_suspendsBeforeFlip = device.suspends;
        engine.playFlip(false, 1.0f);
        return QTest::qWaitFor([&] { return device.loudPlays > before; }, kSoundWaitMs);
    }

    // The stream goes to sleep by itself once the last flip has played (the
    // engine's own idle timer never fires here).
    bool sleeps()
    {
        return QTest::qWaitFor([&] { return device.suspends > m_suspendsBeforeFlip; }, kSoundWaitMs);
    }

    test::ManualScheduler scheduler;
    FakeAudioDevice device;
    FlipSoundEngine engine{std::make_unique<QtSoundOutput>(fakeSinks(device)), scheduler, scheduler, {}};

private:
    int m_suspendsBeforeFlip = 0;
};

// Whatever state the stream was left in, the next flip is heard (a flip
// written into a stream corked from outside is lost, and that stream
// replaced).
TEST_F(QtSoundOutputTest, NextFlipIsHeardFromEveryStateTheStreamReaches)
{
    struct Case {
        const char* name;
        std::function<void(FakeAudioDevice&)> disturb;
        // A flip after the disturbance brings the stream to the state.
        bool flip;
        std::function<bool(FakeAudioDevice&, int suspendsBefore, int opensBefore)> disturbed;
    };
    const Case cases[] = {
        {"woken from its sleep (suspended)", [](FakeAudioDevice&) {}, false,
         [](FakeAudioDevice& d, int, int) { return d.state == QAudio::SuspendedState; }},
        {"an underrun while it went to sleep left it idle and corked",
         [](FakeAudioDevice& d) { d.underrunDuringSuspend = true; }, true,
         [](FakeAudioDevice& d, int suspends, int) { return d.suspends > suspends && d.state == QAudio::IdleState; }},
        {"the sound server dropped it (stopped, error)", [](FakeAudioDevice& d) { d.loseStream = true; }, false,
         [](FakeAudioDevice& d, int, int) { return d.state == QAudio::StoppedState; }},
        {"corked from outside as it took a flip", [](FakeAudioDevice& d) { d.corkFromOutside = true; }, true,
         [](FakeAudioDevice& d, int, int opens) { return d.sinksOpened > opens; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(flipIsHeard());
        ASSERT_TRUE(sleeps());
        const int suspends = device.suspends;
        const int opens = device.sinksOpened;
        c.disturb(device);
        if (c.flip)
            engine.playFlip(false, 1.0f);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.disturbed(device, suspends, opens); }, kSoundWaitMs));
        device.underrunDuringSuspend = false;
        EXPECT_TRUE(flipIsHeard());
        // And it stays heard across a further sleep.
        ASSERT_TRUE(sleeps());
        EXPECT_TRUE(flipIsHeard());
        ASSERT_TRUE(sleeps());
    }
}

// The stream is written to once per lone flip (its buffer holds the whole
// sound) and sleeps once the sound has played, so nothing runs between
// flips; it is the same stream from flip to flip.
TEST_F(QtSoundOutputTest, ALoneFlipIsOneWriteAndTheStreamSleepsAfterIt)
{
    for (int flip = 0; flip < 3; ++flip) {
        const int writes = device.writes;
        ASSERT_TRUE(flipIsHeard());
        ASSERT_TRUE(sleeps());
        EXPECT_EQ(device.writes, writes + 1);
        EXPECT_EQ(device.state, QAudio::SuspendedState);
    }
    EXPECT_EQ(device.sinksOpened, 1);
}

TEST_F(QtSoundOutputTest, DeviceThatCannotOpenIsTriedAgainLater)
{
    device.refusedOpens = 1;
    engine.playFlip(false, 1.0f);   // opens the device, in vain
    // The failed open is reported to a later sound, which is dropped; the
    // engine waits before it tries again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        engine.playFlip(false, 1.0f);
        return !engine.isStarted();
    }, kSoundWaitMs));
    scheduler.advance(FlipSoundEngine::kStartRetryMs);
    engine.mixer().stopAll();
    EXPECT_TRUE(flipIsHeard());
    EXPECT_EQ(device.sinksOpened, 2);
}

} // namespace
} // namespace halvane
