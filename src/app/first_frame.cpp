#include "app/first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace halvane {

FirstFrame::FirstFrame(QObject* context, std::function<void()> action) : QObject(context), m_action(std::move(action))
{
}

void FirstFrame::then(QObject* context, std::function<void()> action)
{
    if (s_painted || !QCoreApplication::instance()) {
        QTimer::singleShot(0, context, std::move(action));
        return;
    }
    QCoreApplication::instance()->installEventFilter(new FirstFrame(context, std::move(action)));
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    // A window covered by its children gets no paint event of its own.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->window()->isVisible())
        return false;
    s_painted = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // Queued: the frame is finished and shown first.
    QTimer::singleShot(0, parent(), std::move(m_action));
    deleteLater();
    return false;
}

} // namespace halvane
