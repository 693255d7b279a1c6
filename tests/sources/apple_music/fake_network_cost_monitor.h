#pragma once

#include "platform/network_cost_monitor.h"

namespace halvane::test {

// A network path the test sets; `report` announces it as the system would.
class FakeNetworkCostMonitor final : public NetworkCostMonitor {
    Q_OBJECT
public:
    bool expensive = false;
    bool constrained = false;

    bool isExpensive() const override { return expensive; }
    bool isConstrained() const override { return constrained; }

    void report(bool isExpensive, bool isConstrained)
    {
        expensive = isExpensive;
        constrained = isConstrained;
        Q_EMIT pathChanged(expensive, constrained);
    }
};

} // namespace halvane::test
