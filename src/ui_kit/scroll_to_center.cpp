#include "ui_kit/scroll_to_center.h"

#include "ui_kit/animated_value.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace halvane {

namespace {

// Owned by the scroll bar: animates its value towards a target.
class ScrollAnimator final : public QObject {
public:
    explicit ScrollAnimator(QScrollBar* bar)
        : QObject(bar)
        , m_bar(bar)
        , m_value(bar->value())
    {
        setObjectName(QStringLiteral("halvane_scroll_animator"));
        m_value.setOnChange([this] {
            if (m_bar)
                m_bar->setValue(int(std::lround(m_value.value())));
        });
    }

    void scrollTo(int target, double seconds)
    {
        if (!m_value.isAnimating())
            m_value.setImmediately(m_bar->value());
        m_value.animateTo(target, EaseCurve::easeInOut(seconds));
    }

private:
    QPointer<QScrollBar> m_bar;
    AnimatedValue m_value;
};

} // namespace

int centeredScrollValue(int viewportExtent, int itemCenter, int minimum, int maximum)
{
    return qBound(minimum, itemCenter - viewportExtent / 2, qMax(minimum, maximum));
}

void scrollToCenter(QScrollArea& area, const QRect& itemRect, bool animated, Qt::Orientation orientation,
                    double seconds)
{
    const bool vertical = orientation == Qt::Vertical;
    QScrollBar* bar = vertical ? area.verticalScrollBar() : area.horizontalScrollBar();
    int extent = vertical ? area.viewport()->height() : area.viewport()->width();
    if (!area.isVisible() && area.widget()) {
        // A hidden area lays its viewport out and sets its range only once
        // shown; until then they are those of its last showing, or none.
        // Both follow from the sizes as they are now.
        const QSize viewport = area.maximumViewportSize();
        extent = vertical ? viewport.height() : viewport.width();
        const int content = vertical ? area.widget()->height() : area.widget()->width();
        bar->setRange(0, qMax(0, content - extent));
    }
    const int centre = vertical ? itemRect.center().y() : itemRect.center().x();
    const int target = centeredScrollValue(extent, centre, bar->minimum(), bar->maximum());
    // The animator has no meta-object of its own: find it by name.
    auto* animator = static_cast<ScrollAnimator*>(
        bar->findChild<QObject*>(QStringLiteral("halvane_scroll_animator"), Qt::FindDirectChildrenOnly));
    if (!animated || !AnimationTicker::animationsEnabled()) {
        delete animator;
        bar->setValue(target);
        return;
    }
    if (!animator)
        animator = new ScrollAnimator(bar);
    animator->scrollTo(target, seconds);
}

} // namespace halvane
