#include "widget/widget_window.h"

#include "ui_kit/shop_key_routing.h"
#include "widget/widget_playback_controls.h"
#include "platform/app_notifications.h"
#include "ui_kit/blur_behind.h"
#include "ui_kit/translucent_window_shaper.h"
#include "ui_kit/x11_window_desktops.h"
#include "ui_kit/x11_window_shape.h"

#include <QKeyEvent>
#include <QWindow>

namespace halvane {

WidgetWindow::WidgetWindow(Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , m_hold(scheduler, 0,
             {.step = [this](int direction) { if (m_music) m_music->step(direction, false, true); },
              .beginFast = [this](int direction) { if (m_music) m_music->beginHoldFlip(direction); },
              .fastRepeat = {},
              .endFast = [this] { if (m_music) m_music->endHoldFlip(); }})
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_shaper = new TranslucentWindowShaper(*this);
    m_blur = new BlurBehind(*this, [this] { return std::optional(blurRegion ? blurRegion() : QRegion()); });
    // Whether blur is offered decides how see-through the faces paint.
    connect(m_blur, &BlurBehind::offeredChanged, this, [this] { update(); });
}

void WidgetWindow::setIgnoresMouseEvents(bool ignores)
{
    if (ignores == m_ignoresMouse)
        return;
    m_ignoresMouse = ignores;
    updateShape();
}

void WidgetWindow::updateShape()
{
    // The window's own shape is only for a desktop without a compositor:
    // with one, it would cut off everything drawn outside the input region.
    // Without one, X clips the input to it.
    m_shaper->refresh();
    m_blur->refresh();
    const QRegion input = m_ignoresMouse ? QRegion() : inputRegion ? inputRegion() : QRegion(rect());
    if (input == m_inputShape && m_inputShapeSent)
        return;
    m_inputShape = input;
    m_inputShapeSent = isVisible();
    if (m_inputShapeSent)
        setWindowShape(*this, WindowShapeKind::input, m_inputShape);
}

std::optional<QRegion> WidgetWindow::windowShape() const
{
    return m_shaper->shape();
}

void WidgetWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (const int direction = arrowDirection(key)) {
        m_hold.press(key, direction, event->isAutoRepeat());
        return;
    }
    if (key == Qt::Key_F && !event->isAutoRepeat()) {
        AppNotifications::shared().post(QStringLiteral("Spindara.toggleCardFlip"));
        return;
    }
    if (key == Qt::Key_Space && !event->isAutoRepeat()) {
        if (m_music)
            m_music->togglePlayPause();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WidgetWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (m_hold.release(event->key(), event->isAutoRepeat()))
        return;
    if (event->isAutoRepeat() && arrowDirection(event->key()))
        return;
    QWidget::keyReleaseEvent(event);
}

void WidgetWindow::focusOutEvent(QFocusEvent* event)
{
    // The release of a held arrow never comes once focus has gone.
    m_hold.cancel();
    QWidget::focusOutEvent(event);
}

void WidgetWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        m_hold.cancel();
    QWidget::changeEvent(event);
}

void WidgetWindow::setLayerFlags(Qt::WindowFlags flags)
{
    const bool created = testAttribute(Qt::WA_WState_Created);
    setWindowFlags(flags);
    // Left to itself, the window system would make the new native window
    // while mapping it, after the show event.
    if (created)
        destroy();
}

void WidgetWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A change of layer makes a new native window, with no shapes.
    m_inputShapeSent = false;
    updateShape();
    // The widget's own show comes before the window is mapped; a window
    // system's (after the window was restored) comes once it is.
    if (QWindow* handle = windowHandle()) {
        if (event->spontaneous()) {
            requestAllDesktopsWhileMapped(*handle);
        } else {
            setAllDesktopsBeforeMapping(*handle);
            // Said once more when the window shows: a window manager that
            // was still withdrawing the window may have dropped the
            // properties.
            m_awaitsMappedHints = true;
            handle->installEventFilter(this);
        }
    }
}

void WidgetWindow::hideEvent(QHideEvent* event)
{
    m_hold.cancel();
    m_awaitsMappedHints = false;
    QWidget::hideEvent(event);
}

bool WidgetWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && m_awaitsMappedHints && watched == windowHandle()
        && windowHandle()->isExposed()) {
        m_awaitsMappedHints = false;
        requestAllDesktopsWhileMapped(*windowHandle());
    }
    return QWidget::eventFilter(watched, event);
}

void WidgetWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (onMoved)
        onMoved(pos());
}

void WidgetWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateShape();
}

} // namespace halvane
