#pragma once

#include "platform/scheduler.h"

#include <QPointF>
#include <QRectF>

#include <functional>

namespace halvane {

class NotchIslandState;

// The island's hover delays: a pointer that stays in the hot zone for 0.16 s
// expands the collapsed island; one that stays out of the expanded zone for
// 0.25 s collapses it. Passing through faster changes nothing.
class NotchHoverTracker final {
public:
    static constexpr int kExpandDelayMs = 160;
    static constexpr int kCollapseDelayMs = 250;

    NotchHoverTracker(Scheduler& scheduler, std::function<void()> expand, std::function<void()> collapse);

    // One pointer position (global coordinates) against the island panel.
    void update(const QPointF& pointer, const QRectF& panelFrame, const NotchIslandState& island);

    // Drops both pending changes.
    void cancel();

    bool isExpandPending() const { return m_expandWork.isActive(); }
    bool isCollapsePending() const { return m_collapseWork.isActive(); }

private:
    std::function<void()> m_expand;
    std::function<void()> m_collapse;
    TimerHandle m_expandWork;
    TimerHandle m_collapseWork;
};

} // namespace halvane
