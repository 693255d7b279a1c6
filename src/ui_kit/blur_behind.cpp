#include "ui_kit/blur_behind.h"

#include "ui_kit/compositor_monitor.h"
#include "ui_kit/x11_blur_behind.h"
#include "ui_kit/x11_window_shape.h"

#include <QEvent>
#include <QWidget>

namespace halvane {

namespace {

bool s_offered = false;

} // namespace

BlurBehind::BlurBehind(QWidget& window, std::function<std::optional<QRegion>()> region)
    : QObject(&window)
    , m_window(window)
    , m_region(std::move(region))
{
    window.installEventFilter(this);
}

bool blurOverCompositedDesktop()
{
    // A window manager that lists blur but composites nothing (suspended)
    // would leave a see-through window black.
    return CompositorMonitor::shared().isActive() && blurBehindOffered(x11Connection());
}

bool BlurBehind::isOffered()
{
    return s_offered;
}

void BlurBehind::refresh()
{
    if (!m_offered || !m_window.isVisible())
        return;
    const std::optional<QRegion> region = m_region ? m_region() : std::nullopt;
    // A window's outline may be told on every frame of an animation.
    if (m_applied && *m_applied == region)
        return;
    m_applied = region;
    requestBlurBehind(m_window, region);
}

bool BlurBehind::eventFilter(QObject* watched, QEvent* event)
{
    // The widget's show comes once its native window exists and before it
    // is mapped: a new native window (a change of flags) has no property.
    if (watched == &m_window && event->type() == QEvent::Show) {
        const bool offered = blurOverCompositedDesktop();
        m_offered = offered;
        m_applied.reset();
        if (offered)
            refresh();
        else
            requestBlurBehind(m_window, QRegion());   // nothing: takes an earlier request away
        if (offered != s_offered) {
            s_offered = offered;
            Q_EMIT offeredChanged(offered);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace halvane
