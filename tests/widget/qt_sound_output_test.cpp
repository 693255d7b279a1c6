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
    std::atomic<int> loudPulls{0};
    std::atomic<int> refusedOpens{0};   // the next opens that fail
    // The stream underruns while it is being corked: the sink ends up Idle
    // with its stream still corked (a later resume() then does nothing).
    std::atomic<bool> underrunDuringSuspend{false};
    std::atomic<bool> loseStream{false};        // the server drops the stream
    std::atomic<bool> corkFromOutside{false};   // the stream stops taking data
    std::atomic<QAudio::State> state{QAudio::StoppedState};
};

// A stream on the fake device: pulls 10 ms of frames every 5 ms while it is
// Active or Idle and not corked, as a pull-mode stream does.
class FakeSoundSink final : public SoundSink {
public:
    FakeSoundSink(FakeAudioDevice& device, QAudioFormat format) : m_device(device), m_format(format)
    {
        ++m_device.sinksOpened;
        QObject::connect(&m_pump, &QTimer::timeout, [this] { tick(); });
    }

    void start(QIODevice* source) override
    {
        m_source = source;
        if (m_device.refusedOpens > 0) {
            --m_device.refusedOpens;
            m_error = QAudio::OpenError;
            setState(QAudio::StoppedState);
            return;
        }
        m_corked = false;
        m_pump.start(5);
        setState(QAudio::ActiveState);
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
        m_pump.stop();
        m_error = QAudio::NoError;
        setState(QAudio::StoppedState);
    }
    QAudio::State state() const override { return m_state; }
    QAudio::Error error() const override { return m_error; }
    void setStateHandler(std::function<void()> handler) override { m_onState = std::move(handler); }

private:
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
            m_pump.stop();
            m_error = QAudio::FatalError;
            setState(QAudio::StoppedState);
            return;
        }
        if (m_device.corkFromOutside.exchange(false))
            m_corked = true;
        if (m_corked || (m_state != QAudio::ActiveState && m_state != QAudio::IdleState))
            return;
        QByteArray bytes(m_format.bytesForDuration(10'000), Qt::Uninitialized);
        const qint64 read = m_source->read(bytes.data(), bytes.size());
        const qint64 samples = read / qint64(sizeof(float));
        for (qint64 i = 0; i < samples; ++i) {
            float sample = 0;
            std::memcpy(&sample, bytes.constData() + i * qint64(sizeof(float)), sizeof sample);
            if (std::abs(sample) > 0.01f) {
                ++m_device.loudPulls;
                break;
            }
        }
    }

    FakeAudioDevice& m_device;
    QAudioFormat m_format;
    QTimer m_pump;
    QIODevice* m_source = nullptr;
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
        const int before = device.loudPulls;
        engine.playFlip(false, 1.0f);
        return QTest::qWaitFor([&] { return device.loudPulls > before; }, kSoundWaitMs);
    }

    // Quiet long enough for the engine to put the stream to sleep.
    bool sleeps()
    {
        if (!QTest::qWaitFor([&] { return engine.mixer().isSilent(); }, kSoundWaitMs))
            return false;
        const int before = device.suspends;
        scheduler.advance(FlipSoundEngine::kIdleSuspendMs + 100);
        return QTest::qWaitFor([&] { return device.suspends > before; }, kSoundWaitMs);
    }

    test::ManualScheduler scheduler;
    FakeAudioDevice device;
    FlipSoundEngine engine{std::make_unique<QtSoundOutput>(fakeSinks(device)), scheduler, scheduler, {}};
};

// Whatever state the stream was left in, the next flip is heard.
TEST_F(QtSoundOutputTest, NextFlipIsHeardFromEveryStateTheStreamReaches)
{
    struct Case {
        const char* name;
        bool sleepFirst;
        std::function<void(FakeAudioDevice&)> disturb;
        std::function<bool(FakeAudioDevice&)> disturbed;
    };
    const Case cases[] = {
        {"woken from its sleep (suspended)", true, [](FakeAudioDevice&) {},
         [](FakeAudioDevice& d) { return d.state == QAudio::SuspendedState; }},
        {"an underrun while it went to sleep left it idle and corked", true,
         [](FakeAudioDevice& d) { d.underrunDuringSuspend = true; },
         [](FakeAudioDevice& d) { return d.state == QAudio::IdleState; }},
        {"the sound server dropped it while it played (stopped, error)", false,
         [](FakeAudioDevice& d) { d.loseStream = true; },
         [](FakeAudioDevice& d) { return d.state == QAudio::StoppedState; }},
        {"corked from outside while active", false, [](FakeAudioDevice& d) { d.corkFromOutside = true; },
         [](FakeAudioDevice& d) { return !d.corkFromOutside; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.underrunDuringSuspend = false;
        ASSERT_TRUE(flipIsHeard());
        c.disturb(device);
        if (c.sleepFirst) {
            ASSERT_TRUE(sleeps());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.disturbed(device); }, kSoundWaitMs));
        EXPECT_TRUE(flipIsHeard());
        // And it stays heard across a further sleep.
        device.underrunDuringSuspend = false;
        ASSERT_TRUE(sleeps());
        EXPECT_TRUE(flipIsHeard());
    }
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
