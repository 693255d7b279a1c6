/*
 * Counts taps by the gap between neighbours, not by the gesture's total length.
 */
#include "app/version_tap_counter.h"

namespace halvane {

bool VersionTapCounter::tap(const QDateTime& now)
{
    // A gap of exactly 1200 ms still counts; at 1201 ms this tap becomes the first of a new count.
    const bool quick = m_lastTapAt.isValid() && m_lastTapAt.msecsTo(now) <= kQuickTapGapMs;
    m_count = quick ? m_count + 1 : 1;
    m_lastTapAt = now;
    if (m_count < kTapsToComplete)
        return false;
    m_count = 0;
    return true;
}

} // namespace halvane
