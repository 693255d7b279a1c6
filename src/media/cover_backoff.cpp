/*
 * Holds one retry deadline per address, checked against the injected clock.
 */
#include "media/cover_backoff.h"

#include "platform/clock.h"

#include <algorithm>

namespace halvane {

bool CoverBackoff::isWaiting(const QString& address) const
{
    const auto it = m_entries.constFind(address);
    return it != m_entries.cend() && m_clock.nowMs() < it->retryAtMs;
}

void CoverBackoff::recordFailure(const QString& address)
{
    // A new address gets a zeroed entry, and a zero delay marks the first failure.
    Entry& entry = m_entries[address];
    // The sixth failure waits 1,920,000 ms; the seventh would double to 3,840,000 and is cut to
    // 3,600,000.
    entry.delayMs = entry.delayMs == 0 ? kFirstDelayMs : std::min(entry.delayMs * 2, kMaxDelayMs);
    entry.retryAtMs = m_clock.nowMs() + entry.delayMs;
}

} // namespace halvane
