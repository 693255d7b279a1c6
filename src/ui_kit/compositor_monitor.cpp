/*
 * Tracks whether a compositing manager owns the screen's selection and signals when the answer
 * changes. watchX11() reads the owner once, then subscribes to XFixes notices, which arrive
 * through nativeEventFilter() and end in setOwned(). An override masks the tracked state without
 * stopping the tracking, so clearing it brings back the latest known owner.
 */
#include "ui_kit/compositor_monitor.h"

#include "platform/x11_root_messages.h"
#include "ui_kit/x11_selection_owner.h"
#include "ui_kit/x11_window_shape.h"

#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace halvane {

namespace {

// Steps through the screen list, since XCB iterates over screens rather than indexing them; null
// when the number is past the end.
xcb_screen_t* screenNumber(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
        if (i == number)
            return it.data;
    }
    return nullptr;
}

} // namespace

CompositorMonitor& CompositorMonitor::shared()
{
    // Never deleted, so no destructor runs at exit, when the application object may already be
    // gone.
    static CompositorMonitor* monitor = new CompositorMonitor;
    return *monitor;
}

CompositorMonitor::CompositorMonitor()
{
    watchX11();
}

void CompositorMonitor::setOverride(std::optional<bool> active)
{
    CompositorMonitor& monitor = shared();
    const bool before = monitor.isActive();
    monitor.m_override = active;
    // Compares effective answers: forcing true while a compositor is already known emits nothing.
    if (monitor.isActive() != before)
        Q_EMIT monitor.activeChanged(monitor.isActive());
}

bool CompositorMonitor::isActive() const
{
    return m_override.value_or(m_owned);
}

void CompositorMonitor::watchX11()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const int number = x11ScreenNumber();
    xcb_screen_t* screen = screenNumber(connection, number);
    if (!screen)
        return;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(number);
    m_selection = internX11Atom(connection, name.constData());
    if (m_selection == XCB_ATOM_NONE)
        return;
    m_owned = x11SelectionOwner(connection, m_selection) != XCB_NONE;

    // Follow the compositor starting and stopping.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    // Without XFixes the owner read above stands and later changes go unnoticed.
    if (!xfixes || !xfixes->present)
        return;
    // XFixes requires the version exchange before its other requests; the reply is freed unread.
    free(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    // The server assigns extension event codes at run time, so the filter needs this base to
    // recognise the notices.
    m_xfixesFirstEvent = xfixes->first_event;
    xcb_xfixes_select_selection_input(connection, screen->root, m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool CompositorMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_xfixesFirstEvent == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client and is masked off before comparing.
    if ((event->response_type & ~0x80) != m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection == m_selection)
        setOwned(notify->owner != XCB_NONE);
    // Returning false leaves the event for Qt and other filters.
    return false;
}

void CompositorMonitor::setOwned(bool owned)
{
    // Under an override both answers are equal, so the new owner is stored silently.
    const bool before = isActive();
    m_owned = owned;
    if (isActive() != before)
        Q_EMIT activeChanged(isActive());
}

} // namespace halvane
