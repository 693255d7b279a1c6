#pragma once

#include "platform/scheduler.h"

#include <QtGlobal>

#include <functional>
#include <map>

namespace halvane {

class Clock;

// The one frame clock of every view animation: a 60 Hz repeating timer of a
// `Scheduler` that runs only while some animation is running.
//
// Use: views rarely talk to it directly; `AnimatedValue` registers itself.
// A custom animation calls `add(step)`, where `step(dt)` advances by `dt`
// seconds and returns false once finished; keep the id and `remove` it when
// the owner goes away.
//
// Tests and screenshots: `setAnimationsEnabled(false)` makes every
// `AnimatedValue` jump to its target at once (the environment variable
// HALVANE_NO_ANIMATIONS=1 sets the same at start). To drive animations in
// virtual time, install a ticker made on a ManualScheduler with
// `setShared(&ticker)` (and `setShared(nullptr)` afterwards); the manual
// scheduler is also the ticker's clock, so dt follows virtual time.
class AnimationTicker final {
public:
    using Id = quint64;
    static constexpr int kFrameIntervalMs = 16;
    // The longest step one frame may take, so a stalled GUI does not jump.
    static constexpr double kMaxFrameSeconds = 0.1;

    // `clock` (when given) measures frame times; otherwise a monotonic timer.
    explicit AnimationTicker(Scheduler& scheduler, const Clock* clock = nullptr);
    ~AnimationTicker();
    AnimationTicker(const AnimationTicker&) = delete;
    AnimationTicker& operator=(const AnimationTicker&) = delete;

    // The ticker views use: the installed one, else one on Scheduler::system().
    static AnimationTicker& shared();
    static void setShared(AnimationTicker* ticker);

    static bool animationsEnabled();
    static void setAnimationsEnabled(bool enabled);

    Id add(std::function<bool(double dt)> step);
    void remove(Id id);
    bool contains(Id id) const { return m_steps.count(id) != 0; }
    bool isRunning() const { return m_timer.isActive(); }

    // Runs one frame of `dt` seconds now (the timer calls it; tests may too).
    void tick(double dt);

    // The time frames are measured by, in milliseconds.
    qint64 nowMs() const;

private:
    void onTimer();

    Scheduler& m_scheduler;
    const Clock* m_clock;
    TimerHandle m_timer;
    std::map<Id, std::function<bool(double)>> m_steps;
    Id m_nextId = 0;
    qint64 m_lastMs = 0;
    qint64 m_startMs = 0;
};

} // namespace halvane
