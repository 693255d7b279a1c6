/*
 * Debounces a release with two single-shot timers: changed() restarts one each time but starts the
 * other only when idle.
 */
#include "platform/heap_settle.h"

namespace halvane {

HeapSettle::HeapSettle(Scheduler& scheduler, int settleMs, int longestMs, std::function<void()> release)
    : m_settleMs(settleMs)
    , m_longestMs(longestMs)
    , m_release(std::move(release))
    , m_settle(scheduler)
    , m_longest(scheduler)
{
}

void HeapSettle::changed()
{
    if (!m_longest.isActive())
        m_longest.startSingleShot(m_longestMs, [this] { release(); });
    m_settle.startSingleShot(m_settleMs, [this] { release(); });
}

void HeapSettle::release()
{
    // Stopping both keeps the other timer from releasing again.
    m_settle.stop();
    m_longest.stop();
    m_release();
}

} // namespace halvane
