/*
 * Drives registered step functions from one repeating timer. Adding a step starts the timer if it
 * is idle, each timeout turns the elapsed clock time into a bounded dt for tick, and steps that
 * return false are dropped; the timer stops when none remain.
 */
#include "ui_kit/animation_ticker.h"

#include "platform/clock.h"

#include <QElapsedTimer>

#include <vector>

namespace halvane {

namespace {

AnimationTicker* g_installed = nullptr;
bool g_enabled = qEnvironmentVariableIntValue("HALVANE_NO_ANIMATIONS") == 0;

QElapsedTimer& monotonic()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

} // namespace

AnimationTicker::AnimationTicker(Scheduler& scheduler, const Clock* clock)
    : m_scheduler(scheduler)
    , m_clock(clock)
    , m_timer(scheduler)
{
}

AnimationTicker::~AnimationTicker()
{
    if (g_installed == this)
        g_installed = nullptr;
}

AnimationTicker& AnimationTicker::shared()
{
    if (g_installed)
        return *g_installed;
    // Never destroyed: views may outlive static destruction order.
    static auto* fallback = new AnimationTicker(Scheduler::system());
    return *fallback;
}

void AnimationTicker::setShared(AnimationTicker* ticker)
{
    g_installed = ticker;
}

bool AnimationTicker::animationsEnabled()
{
    return g_enabled;
}

void AnimationTicker::setAnimationsEnabled(bool enabled)
{
    g_enabled = enabled;
}

qint64 AnimationTicker::nowMs() const
{
    return m_clock ? m_clock->nowMs() : monotonic().elapsed();
}

AnimationTicker::Id AnimationTicker::add(std::function<bool(double)> step)
{
    // Ids start at 1, which lets AnimatedValue use 0 for not registered.
    const Id id = ++m_nextId;
    m_steps.emplace(id, std::move(step));
    if (!m_timer.isActive()) {
        // Restarts the measure after an idle spell; otherwise the first dt would include the time
        // nothing ran.
        m_lastMs = nowMs();
        m_timer.startRepeating(kFrameIntervalMs, [this] { onTimer(); });
    }
    return id;
}

void AnimationTicker::remove(Id id)
{
    m_steps.erase(id);
    if (m_steps.empty())
        m_timer.stop();
}

void AnimationTicker::onTimer()
{
    const qint64 now = nowMs();
    // A stall of 250 ms counts as 0.1 s, and a clock that steps back gives 0.
    const double dt = qBound(0.0, double(now - m_lastMs) / 1000.0, kMaxFrameSeconds);
    m_lastMs = now;
    tick(dt);
}

void AnimationTicker::tick(double dt)
{
    // Steps may add or remove animations; walk a copy of the ids.
    std::vector<Id> ids;
    ids.reserve(m_steps.size());
    for (const auto& entry : m_steps)
        ids.push_back(entry.first);
    // A step added during this frame waits for the next; one removed earlier in the frame is
    // skipped.
    for (Id id : ids) {
        auto it = m_steps.find(id);
        if (it == m_steps.end())
            continue;
        // Copied because a step may remove its own entry, which would destroy the function while
        // it runs. Erasing by id rather than by iterator is needed for the same reason.
        std::function<bool(double)> step = it->second;
        if (!step(dt))
            m_steps.erase(id);
    }
    if (m_steps.empty())
        m_timer.stop();
}

} // namespace halvane
