// The flip sound engine's hot paths: the cost of one playFlip call (no
// allocation, decoding or file access; target well under 50 µs) and mixing
// 10 ms of audio with all six voices sounding.
#include "bench_support.h"
#include "platform/clock.h"
#include "platform/scheduler.h"
#include "widget/flip_sound_engine.h"
#include "widget/flip_sound_mixer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <vector>

using namespace halvane;

namespace {

// An output that is always open and never pulls.
class SilentOutput final : public SoundOutput {
public:
    bool start(FlipSoundMixer&) override { return true; }
    void play() override {}
    void suspend() override {}
};

// Time stands still: the idle timer never fires during a run.
class StillScheduler final : public Scheduler {
public:
    TimerId singleShot(int, QObject*, std::function<void()>) override { return ++m_next; }
    TimerId repeating(int, QObject*, std::function<void()>) override { return ++m_next; }
    void cancel(TimerId) override {}
    bool isActive(TimerId id) const override { return id == m_next; }

private:
    TimerId m_next = 0;
};

void PlayFlip(benchmark::State& state)
{
    StillScheduler scheduler;
    FlipSoundEngine engine(std::make_unique<SilentOutput>(), scheduler, Clock::system(), {});
    bool rapid = false;
    for (auto _ : state) {
        engine.playFlip(rapid, 0.8f);
        rapid = !rapid;
    }
}
BENCHMARK(PlayFlip)->Unit(benchmark::kMicrosecond);

void MixSixVoices10ms(benchmark::State& state)
{
    constexpr int kFrames = 480;   // 10 ms at 48 kHz
    StillScheduler scheduler;
    FlipSoundEngine engine(std::make_unique<SilentOutput>(), scheduler, Clock::system(), {});
    FlipSoundMixer& mixer = engine.mixer();
    std::vector<float> out(kFrames);
    for (auto _ : state) {
        state.PauseTiming();
        for (int v = 0; v < FlipSoundMixer::kVoiceCount; ++v)
            engine.playFlip(true, 1.0f);
        state.ResumeTiming();
        mixer.render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(MixSixVoices10ms)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return halvane::bench::runWithCoreApplication(argc, argv);
}
