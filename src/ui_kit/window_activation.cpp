/*
 * Matches each newly focused window to its top-level widget and keeps that widget in a guarded
 * pointer, which reads as null once the widget is deleted; bringForward then does nothing.
 */
#include "ui_kit/window_activation.h"

#include <QApplication>
#include <QWindow>

namespace halvane {

WindowActivation::WindowActivation(QObject* parent)
    : QObject(parent)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &WindowActivation::remember);
    // The signal reports only later changes, so a window already focused is taken in here.
    remember(QGuiApplication::focusWindow());
}

void WindowActivation::remember(QWindow* window)
{
    if (!window)
        return;   // another program took the focus: the last window stays
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) {
            m_last = widget;
            return;
        }
    }
}

void WindowActivation::bringForward(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    // Clears the minimized bit alone, so a maximized window comes back maximized.
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void WindowActivation::bringLastActiveForward()
{
    bringForward(m_last);
}

} // namespace halvane
