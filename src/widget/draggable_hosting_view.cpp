#include "widget/draggable_hosting_view.h"

#include "widget/widget_hover_state.h"
#include "platform/app_notifications.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace halvane {

DraggableHostingView::DraggableHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent)
    , m_rootView(rootView)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rootView);
}

QSize DraggableHostingView::sizeHint() const
{
    return m_rootView->sizeHint();
}

void DraggableHostingView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_hoverState)
        m_hoverState->setHovered(true);
}

void DraggableHostingView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_hoverState)
        m_hoverState->setHovered(false);
}

void DraggableHostingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = false;
    m_pressed = true;
    m_pressAt = event->globalPosition().toPoint();
    m_pressOffset = m_pressAt - window()->pos();
    event->accept();
}

void DraggableHostingView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_movable || !m_pressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // A hand's tremble between the clicks of a double click is no drag: a
    // move starts only past the platform's drag distance (a started system
    // move takes the pointer, and the second click would never arrive).
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging && (global - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // The window manager moves the panel where it can; elsewhere the panel
    // follows the pointer itself.
    if (!m_dragging) {
        m_dragging = true;
        QWindow* handle = window()->windowHandle();
        m_systemMove = handle && handle->startSystemMove();
    }
    if (!m_systemMove)
        window()->move(global - m_pressOffset);
}

void DraggableHostingView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void DraggableHostingView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        AppNotifications::shared().post(QStringLiteral("Spindara.toggleCardFlip"));
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace halvane
