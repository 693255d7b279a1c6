#include "ui_kit/blur_behind.h"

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

bool BlurBehind::isOffered()
{
    return s_offered;
}

void BlurBehind::refresh()
{
    if (s_offered && m_window.isVisible())
        requestBlurBehind(m_window, m_region ? m_region() : std::nullopt);
}

bool BlurBehind::eventFilter(QObject* watched, QEvent* event)
{
    // The widget's show comes once its native window exists and before it
    // is mapped: a new native window (a change of flags) has no property.
    if (watched == &m_window && event->type() == QEvent::Show) {
        const bool offered = blurBehindOffered(x11Connection());
        requestBlurBehind(m_window, offered && m_region ? m_region() : std::nullopt);
        if (offered != s_offered) {
            s_offered = offered;
            Q_EMIT offeredChanged(offered);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace halvane
