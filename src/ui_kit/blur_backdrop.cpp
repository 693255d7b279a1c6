#include "ui_kit/blur_backdrop.h"

#include "ui_kit/blur_behind.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace halvane {

BlurBackdrop::BlurBackdrop(QWidget& window, const QList<QWidget*>& surfaces)
    : QObject(&window)
    , m_window(window)
    , m_seeThrough(blurOverCompositedDesktop())
{
    new BlurBehind(window);
    if (!m_seeThrough)
        return;
    // Takes effect with the native window the first show makes.
    window.setAttribute(Qt::WA_TranslucentBackground);
    for (QWidget* surface : surfaces)
        surface->setAutoFillBackground(false);
    window.installEventFilter(this);
}

bool BlurBackdrop::eventFilter(QObject* watched, QEvent* event)
{
    // Painted under whatever the window's own paint draws.
    if (watched == &m_window && event->type() == QEvent::Paint) {
        QColor fill = m_window.palette().color(QPalette::Window);
        fill.setAlphaF(float(kFillOpacity));
        QPainter(&m_window).fillRect(m_window.rect(), fill);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace halvane
