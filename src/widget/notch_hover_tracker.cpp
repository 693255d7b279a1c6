/*
 * Turns pointer positions into delayed expand and collapse calls. The island's state picks the
 * zone to test, and the result starts a timer, leaves it running or stops it.
 */
#include "widget/notch_hover_tracker.h"

#include "widget/notch_island_geometry.h"
#include "widget/notch_island_state.h"

namespace halvane {

NotchHoverTracker::NotchHoverTracker(Scheduler& scheduler, std::function<void()> expand,
                                     std::function<void()> collapse)
    : m_expand(std::move(expand))
    , m_collapse(std::move(collapse))
    , m_expandWork(scheduler)
    , m_collapseWork(scheduler)
{
}

void NotchHoverTracker::update(const QPointF& pointer, const QRectF& panelFrame, const NotchIslandState& island)
{
    if (island.isExpanded()) {
        if (notchZoneContains(notchExpandedZone(panelFrame), pointer))
            m_collapseWork.stop();
        else if (!m_collapseWork.isActive())
            m_collapseWork.startSingleShot(kCollapseDelayMs, [this] { m_collapse(); });
        return;
    }
    if (!notchZoneContains(notchHotZone(panelFrame, island), pointer)) {
        m_expandWork.stop();
        return;
    }
    m_collapseWork.stop();
    // A running timer is left alone, so further moves in the zone do not restart the delay:
    // entering at 0 ms and moving at 100 ms still expands at 160 ms.
    if (!m_expandWork.isActive())
        m_expandWork.startSingleShot(kExpandDelayMs, [this] { m_expand(); });
}

void NotchHoverTracker::cancel()
{
    m_expandWork.stop();
    m_collapseWork.stop();
}

} // namespace halvane
