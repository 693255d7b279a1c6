/*
 * Checks the path from samples to output: synthesized buffers, WAV parsing and resampling, mixing,
 * and the engine that picks a buffer and a voice for each flip or settle. A fake output stands in
 * for the audio device, counting calls and reporting whether a device is available. Two clocks are
 * moved by hand and independently: render() takes voices forward by frames, while advancing the
 * scheduler drives the retry pause and the sleep delay. Tests that need a sound to finish
 * therefore render past its end first.
 */
#include "widget/flip_sound_engine.h"
#include "widget/flip_sound_mixer.h"
#include "widget/flip_sound_synth.h"
#include "widget/wav_reader.h"

#include "support/manual_scheduler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace halvane {
namespace {

class FakeSoundOutput final : public SoundOutput {
public:
    // The engine owns the output, so the counters live outside it, where a test can read them and
    // change `available` between calls.
    struct Log {
        int starts = 0;
        int suspends = 0;
        bool available = true;
    };
    explicit FakeSoundOutput(Log& log) : m_log(log) {}
    bool start(FlipSoundMixer&) override
    {
        // Failed attempts count too, so `starts` is the number of calls, not of devices opened.
        ++m_log.starts;
        return m_log.available;
    }
    void play() override {}
    void suspend() override { ++m_log.suspends; }

private:
    Log& m_log;
};

// A WAV file of `frames` frames of 16-bit PCM; channel c of frame i holds `sample(i, c)`.
QByteArray pcm16Wav(int sampleRate, int channels, int frames, const std::function<qint16(int, int)>& sample)
{
    QByteArray bytes;
    auto put32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); bytes.append(b, 4); };
    auto put16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); bytes.append(b, 2); };
    const quint32 dataBytes = quint32(frames * channels * 2);
    bytes.append("RIFF");
    // The RIFF size covers what follows it: 4 bytes of "WAVE", 24 of fmt chunk, 8 of data header,
    // then the samples, which begin at byte 44.
    put32(36 + dataBytes);
    bytes.append("WAVE");
    bytes.append("fmt ");
    put32(16);
    put16(1);
    put16(quint16(channels));
    put32(quint32(sampleRate));
    put32(quint32(sampleRate * channels * 2));
    put16(quint16(channels * 2));
    put16(16);
    bytes.append("data");
    put32(dataBytes);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            put16(quint16(sample(i, c)));
    return bytes;
}

class FlipSoundEngineTest : public testing::Test {
protected:
    std::unique_ptr<FlipSoundEngine> makeEngine(QString folder = {}, std::function<int(int)> random = {})
    {
        // One scheduler fills both parameters, so a single advance() moves everything the engine
        // times. Tests keep the engine in a local, which is destroyed before the fixture's
        // scheduler and log that it refers to.
        return std::make_unique<FlipSoundEngine>(std::make_unique<FakeSoundOutput>(log), scheduler, scheduler,
                                                 FlipSoundEngine::Options{std::move(folder), std::move(random)});
    }

    test::ManualScheduler scheduler;
    FakeSoundOutput::Log log;
};

TEST(FlipSoundSynthTest, BuffersMatchTheStoredSamples)
{
    const std::vector<float> flip = synthesizeFlip(48000);
    const std::vector<float> settle = synthesizeSettle(48000);
    // These lengths are 44 ms and 48 ms. At 44100 Hz, 48 ms is 2116.8 frames, and the last check
    // below expects the fraction to be dropped.
    ASSERT_EQ(flip.size(), 2112u);
    ASSERT_EQ(settle.size(), 2304u);
    // Stored values; a tolerance because libm versions may differ in the last bits.
    const std::pair<int, float> flipTable[] = {{0, 0.0f}, {1, 0.00265583233f}, {100, -0.0170504488f},
                                               {464, 0.0411396846f}, {465, 0.240217596f}, {1000, -0.0819163769f},
                                               {2111, 6.32642477e-05f}};
    // Frames 464 and 465 straddle a jump from about 0.04 to 0.24, so a shift of one frame fails.
    for (const auto& [i, value] : flipTable)
        EXPECT_NEAR(flip[size_t(i)], value, 1e-6) << "flip frame " << i;
    const std::pair<int, float> settleTable[] = {{0, 0.0219300296f}, {1, -0.00710080145f}, {100, 0.296149492f},
                                                 {500, 0.134162709f}, {2303, -0.000598943792f}};
    for (const auto& [i, value] : settleTable)
        EXPECT_NEAR(settle[size_t(i)], value, 1e-6) << "settle frame " << i;
    for (float v : flip)
        ASSERT_LE(std::abs(v), 0.9f);
    for (float v : settle)
        ASSERT_LE(std::abs(v), 0.85f);
    EXPECT_EQ(synthesizeFlip(48000), flip);
    EXPECT_EQ(synthesizeSettle(44100).size(), 2116u);
}

TEST(WavReaderTest, StereoAt44kBecomesMonoAt48k)
{
    const int frames = 4410;
    // Left a ramp, right its negative plus a constant: the average is the constant.
    const QByteArray bytes = pcm16Wav(44100, 2, frames, [](int i, int c) {
        // The ramp runs from 0 to 19900, so the right channel stays between -11708 and 8192 and
        // both fit in qint16. In frame 50, 5000 and 3192 average to 4096, which is 0.125 of full
        // scale.
        const int ramp = (i % 200) * 100;
        return qint16(c == 0 ? ramp : 8192 - ramp);
    });
    const std::optional<WavAudio> audio = parseWav(bytes);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->sampleRate, 44100);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_EQ(audio->frames(), frames);
    const std::vector<float> mono = toMonoAt(*audio, 48000);
    EXPECT_EQ(mono.size(), size_t(std::floor(frames * 48000.0 / 44100.0)));
    for (float v : mono)
        ASSERT_NEAR(v, 4096.0f / 32768.0f, 1e-4);
    // A mono file at the engine rate is used as read.
    const QByteArray same = pcm16Wav(48000, 1, 10, [](int i, int) { return qint16(i * 1000); });
    const std::vector<float> read = toMonoAt(*parseWav(same), 48000);
    ASSERT_EQ(read.size(), 10u);
    EXPECT_FLOAT_EQ(read[3], 3000.0f / 32768.0f);
}

TEST(WavReaderTest, ResamplingInterpolatesLinearly)
{
    // Doubling the rate puts output frame n at source position n / 2. The eighth frame, at 3.5,
    // lies past the last sample but still has to be produced.
    const QByteArray bytes = pcm16Wav(24000, 1, 4, [](int i, int) { return qint16(i * 8192); });
    const std::vector<float> out = toMonoAt(*parseWav(bytes), 48000);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_FLOAT_EQ(out[1], 0.125f);   // halfway between 0 and 0.25
    EXPECT_FLOAT_EQ(out[2], 0.25f);
}

TEST(WavReaderTest, MalformedFilesAreRefused)
{
    // A valid file of 76 bytes, 44 of header and 32 of samples. The patches below use fixed
    // offsets (fmt size at 16, format tag at 20, channel count at 22), so they depend on the
    // layout pcm16Wav writes.
    const QByteArray good = pcm16Wav(48000, 1, 16, [](int, int) { return qint16(1); });
    QByteArray badFormat = good;
    qToLittleEndian<quint16>(3, badFormat.data() + 22);   // three channels
    QByteArray hugeFmt = good;
    qToLittleEndian<quint32>(0x7fffffff, hugeFmt.data() + 16);   // fmt chunk past the end
    QByteArray noFrames = pcm16Wav(48000, 1, 0, [](int, int) { return qint16(0); });
    QByteArray float24 = good;
    qToLittleEndian<quint16>(3, float24.data() + 20);   // float with 16 bits
    const QByteArray riffx = QByteArray("RIFX") + good.mid(4);
    const QList<QByteArray> bad = {QByteArray(), QByteArray("RIFF"), good.left(30), badFormat, hugeFmt, noFrames,
                                   float24, riffx};
    for (const QByteArray& bytes : bad)
        EXPECT_FALSE(parseWav(bytes));
    // A data chunk cut short keeps the whole frames that are there.
    const std::optional<WavAudio> cut = parseWav(good.left(good.size() - 5));
    // Of 32 sample bytes 27 remain: 13 frames and one odd byte, which is dropped although the
    // header still declares 32.
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->frames(), 13);
}

TEST_F(FlipSoundEngineTest, WithoutFilesOneSynthesizedBufferServesBoth)
{
    auto engine = makeEngine();
    ASSERT_EQ(engine->flipBufferCount(), 1);
    EXPECT_EQ(engine->flipBuffer(0), synthesizeFlip(48000));
    EXPECT_EQ(engine->settleBuffer(), &engine->flipBuffer(0));
    EXPECT_FALSE(engine->isStarted());   // lazy
    EXPECT_EQ(log.starts, 0);
}

TEST_F(FlipSoundEngineTest, PackagedFilesInTheSecondFolderAreUsedAndChosenAtRandom)
{
    QTemporaryDir dir;
    for (const char* name : {"ShelfSwish", "ShelfSwishLeft"}) {
        QFile file(QDir(dir.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".wav")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // "ShelfSwish" has ten characters, so index 10 is its terminating null, and 'L' in the
        // longer name. The two levels show which file became which buffer.
        const qint16 level = name[10] == 'L' ? 2000 : 1000;
        file.write(pcm16Wav(44100, 2, 441, [level](int, int) { return level; }));
    }
    int next = 0;
    // Replaces chance with 0, 1, 0, ... and so relies on the engine drawing once per flip and not
    // while it loads.
    auto engine = makeEngine(dir.path(), [&next](int bound) { return next++ % bound; });
    ASSERT_EQ(engine->flipBufferCount(), 2);
    EXPECT_EQ(engine->flipBuffer(0).size(), 480u);
    EXPECT_NEAR(engine->flipBuffer(1)[0], 2000.0f / 32768.0f, 1e-6);
    EXPECT_EQ(engine->settleBuffer(), &engine->flipBuffer(0));
    engine->playFlip(false, 1);
    engine->playFlip(false, 1);
    EXPECT_EQ(engine->mixer().buffer(0), &engine->flipBuffer(0));
    EXPECT_EQ(engine->mixer().buffer(1), &engine->flipBuffer(1));
}

TEST_F(FlipSoundEngineTest, VolumesAreScaledAndClamped)
{
    struct Case {
        bool settle;
        bool rapid;
        float volume;
        float expected;
    };
    auto engine = makeEngine();
    // The limits apply after scaling: a rapid flip at 1.2 gives 1.056 and is cut to 1, where
    // clamping first would give 0.88. A settle at 0.01 gives 0.0075 and is raised to 0.05.
    for (const Case& c : {Case{false, true, 1.0f, 0.88f}, Case{false, false, 0.5f, 0.5f}, Case{true, false, 1.0f, 0.75f},
                          Case{false, false, 0.0f, 0.05f}, Case{false, false, 2.0f, 1.0f}, Case{true, false, 0.01f, 0.05f},
                          Case{false, true, 1.2f, 1.0f}}) {
        // Read before playing, because the call advances the index. The index itself does not
        // wrap, hence the modulo.
        const int voice = int(engine->poolIndex() % FlipSoundEngine::kPoolSize);
        if (c.settle)
            engine->playSettle(c.volume);
        else
            engine->playFlip(c.rapid, c.volume);
        EXPECT_FLOAT_EQ(engine->mixer().gain(voice), c.expected);
    }
}

TEST_F(FlipSoundEngineTest, SeventhQuickFlipReusesAndCutsTheFirstVoice)
{
    auto engine = makeEngine();
    FlipSoundMixer& mixer = engine->mixer();
    std::vector<float> out(240);
    // Six renders bring voice 0 to frame 1440 of 2112, so it is still sounding when the seventh
    // flip takes it over.
    for (int i = 0; i < 6; ++i) {
        engine->playFlip(true, 1);
        mixer.render(out.data(), 240);   // 5 ms apart
    }
    for (int v = 0; v < 6; ++v)
        EXPECT_TRUE(mixer.isPlaying(v));
    // The seventh restarts voice 0 from its first frame: the mix now starts with
    // the flip's frame 0 on that voice.
    engine->playFlip(false, 1);
    std::vector<float> withRestart(1);
    mixer.render(withRestart.data(), 1);
    const std::vector<float>& flip = engine->flipBuffer(0);
    // Voice v has been rendered 6 - v times and stands at frame 240 * (6 - v): 1200 for voice 1,
    // 240 for voice 5. Those flips were rapid, hence 0.88; the restarted one has full gain.
    float expected = flip[0];
    for (int v = 1; v < 6; ++v)
        expected += flip[size_t(240 * (6 - v))] * 0.88f;
    EXPECT_NEAR(withRestart[0], std::clamp(expected, -1.0f, 1.0f), 1e-6);
    EXPECT_EQ(engine->poolIndex(), 7);
    EXPECT_EQ(log.starts, 7);
}

TEST(FlipSoundMixerTest, MixesClipsAndEnds)
{
    FlipSoundMixer mixer;
    const std::vector<float> loud(100, 0.8f);
    const std::vector<float> quiet(50, -0.25f);
    mixer.play(0, loud, 1.0f);
    mixer.play(1, loud, 0.5f);
    mixer.play(2, quiet, 1.0f);
    // The 9.0 fill proves that render() overwrites the buffer rather than adding to it, and writes
    // zeros once the voices end.
    std::vector<float> out(120, 9.0f);
    mixer.render(out.data(), 120);
    EXPECT_FLOAT_EQ(out[0], 0.95f);     // 0.8 + 0.4 - 0.25
    EXPECT_FLOAT_EQ(out[60], 1.0f);     // 1.2 clipped
    EXPECT_FLOAT_EQ(out[110], 0.0f);    // all ended
    EXPECT_TRUE(mixer.isSilent());
}

TEST_F(FlipSoundEngineTest, NoDeviceDropsTheSoundAndRetriesOnlyAfterAPause)
{
    log.available = false;
    auto engine = makeEngine();
    engine->playFlip(false, 1);
    EXPECT_EQ(log.starts, 1);
    EXPECT_FALSE(engine->isStarted());
    EXPECT_TRUE(engine->mixer().isSilent());
    // These flips span 2000 ms, which must stay within the retry pause; a kStartRetryMs well below
    // that would fail the count after the loop.
    for (int i = 0; i < 20; ++i) {
        scheduler.advance(100);
        engine->playFlip(true, 1);
    }
    EXPECT_EQ(log.starts, 1);   // not once per flip
    scheduler.advance(FlipSoundEngine::kStartRetryMs);
    log.available = true;
    engine->playSettle(1);
    EXPECT_EQ(log.starts, 2);
    EXPECT_TRUE(engine->isStarted());
    EXPECT_FALSE(engine->mixer().isSilent());
}

TEST_F(FlipSoundEngineTest, OutputSleepsAfterTwoSecondsOfSilence)
{
    auto engine = makeEngine();
    engine->playFlip(false, 1);
    std::vector<float> out(4800);
    // 4800 frames exceed the flip's 2112, so the mixer is silent before time moves on.
    engine->mixer().render(out.data(), 4800);
    scheduler.advance(1500);
    engine->playFlip(false, 1);   // keeps it awake
    engine->mixer().render(out.data(), 4800);
    // This is 1900 ms after the second flip but 3400 ms after the first, so a delay not renewed by
    // the second flip would already have suspended the output.
    scheduler.advance(1900);
    EXPECT_EQ(log.suspends, 0);
    scheduler.advance(200);
    EXPECT_EQ(log.suspends, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    engine->playFlip(false, 1);   // wakes it
    EXPECT_EQ(log.starts, 3);
}

} // namespace
} // namespace halvane
