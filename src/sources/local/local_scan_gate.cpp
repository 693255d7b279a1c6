#include "sources/local/local_scan_gate.h"

#include <utility>

namespace halvane {

QCoro::Task<> LocalScanGate::waitUntilIdle()
{
    // A waiter resumed first may have started the next scan already.
    while (m_busy)
        co_await IdleAwaiter{*this};
}

void LocalScanGate::leave()
{
    m_busy = false;
    for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
        waiter.resume();
}

} // namespace halvane
