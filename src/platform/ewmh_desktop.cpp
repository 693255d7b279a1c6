/*
 * Queries and steers an X11 window manager over one xcb connection. Queries read properties of the
 * root window and then of single windows; commands are client messages sent to the root. Public
 * methods go through isManaged first, directly or by way of another public method, which also
 * keeps a null connection from being used. isManaged takes m_mutex itself and the mutex is not
 * recursive, so it must be called before locking. The private helpers property, processOf and
 * sendToRoot do not lock and expect the caller to hold the mutex.
 */
#include "platform/ewmh_desktop.h"

#include "platform/x11_root_messages.h"

#include <QSysInfo>

#include <xcb/xcb.h>

#include <cstdlib>

namespace halvane {

namespace {

constexpr quint32 kSourcePager = 2;     // _NET_ACTIVE_WINDOW: a request from a pager, which managers honour
constexpr quint32 kIconicState = 3;     // WM_CHANGE_STATE
// The most entries read from the stacking list; windows past it are not found.
constexpr quint32 kMaximumWindows = 4096;

} // namespace

// Atom numbers are given out by the X server at run time, so they are looked up once per
// connection and kept.
struct EwmhDesktop::Atoms {
    xcb_atom_t supportingWmCheck;
    xcb_atom_t activeWindow;
    xcb_atom_t clientListStacking;
    xcb_atom_t wmPid;
    xcb_atom_t changeState;
};

EwmhDesktop::EwmhDesktop(const QByteArray& display)
    : m_hostName(QSysInfo::machineHostName().toUtf8())
{
    int screenNumber = 0;
    m_connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must still be released.
    // The null pointer set afterwards is what the other methods take as "no display".
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps to the screen the display name chose: screen 0 takes no step, screen 1 takes one. If
    // the list runs out first, the root becomes 0.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_root = screens.rem ? screens.data->root : 0;
    m_atoms = std::make_unique<Atoms>(Atoms{internX11Atom(m_connection, "_NET_SUPPORTING_WM_CHECK"),
                                            internX11Atom(m_connection, "_NET_ACTIVE_WINDOW"),
                                            internX11Atom(m_connection, "_NET_CLIENT_LIST_STACKING"),
                                            internX11Atom(m_connection, "_NET_WM_PID"), internX11Atom(m_connection, "WM_CHANGE_STATE")});
}

EwmhDesktop::~EwmhDesktop()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

QList<quint32> EwmhDesktop::property(WindowId window, quint32 atom, quint32 type, quint32 maxItems) const
{
    return x11Property32(m_connection, window, atom, type, maxItems);
}

bool EwmhDesktop::isManaged() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection)
        return false;
    // The manager's check window names itself: a stale property from a
    // manager that has gone names a window without it.
    const QList<quint32> check = property(m_root, m_atoms->supportingWmCheck, XCB_ATOM_WINDOW, 1);
    // 0 is X11's "no window", so it is treated like a missing property.
    if (check.isEmpty() || check.constFirst() == 0)
        return false;
    return property(check.constFirst(), m_atoms->supportingWmCheck, XCB_ATOM_WINDOW, 1) == check;
}

std::optional<EwmhDesktop::WindowId> EwmhDesktop::activeWindow() const
{
    // Called before the lock below, since isManaged locks the same mutex and would deadlock if it
    // were already held.
    if (!isManaged())
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    const QList<quint32> active = property(m_root, m_atoms->activeWindow, XCB_ATOM_WINDOW, 1);
    if (active.isEmpty() || active.constFirst() == 0)
        return std::nullopt;
    return active.constFirst();
}

std::optional<qint64> EwmhDesktop::processOf(WindowId window) const
{
    // A window of another machine (a remote client) names a process there.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    bool elsewhere = false;
    if (reply && reply->type == XCB_ATOM_STRING && reply->format == 8) {
        const QByteArray machine(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
        // A window that names no machine is taken as local; one that names another machine is
        // refused, because its process number could match an unrelated process here.
        elsewhere = !machine.isEmpty() && machine != m_hostName;
    }
    // The reply belongs to the caller and is null on an error, which free accepts.
    std::free(reply);
    const QList<quint32> pid = property(window, m_atoms->wmPid, XCB_ATOM_CARDINAL, 1);
    if (elsewhere || pid.isEmpty() || pid.constFirst() == 0)
        return std::nullopt;
    return qint64(pid.constFirst());
}

std::optional<qint64> EwmhDesktop::activeProcessId() const
{
    const std::optional<WindowId> window = activeWindow();
    if (!window)
        return std::nullopt;
    // The lock was released after activeWindow, so the window may have closed by now; its process
    // is then simply not found.
    QMutexLocker lock(&m_mutex);
    return processOf(*window);
}

QList<EwmhDesktop::WindowId> EwmhDesktop::windowsOf(qint64 processId) const
{
    if (!isManaged())
        return {};
    QMutexLocker lock(&m_mutex);
    QList<WindowId> windows;
    for (const quint32 window : property(m_root, m_atoms->clientListStacking, XCB_ATOM_WINDOW, kMaximumWindows)) {
        // A window without a usable process gives an empty optional, which equals no process
        // number and is left out.
        if (processOf(window) == processId)
            windows.append(window);
    }
    return windows;
}

void EwmhDesktop::sendToRoot(WindowId window, quint32 type, const quint32 (&data)[5])
{
    sendClientMessageToRoot(m_connection, m_root, window, type, data);
    // xcb buffers requests; without the flush the message could stay unsent until a later request.
    xcb_flush(m_connection);
}

void EwmhDesktop::activateWindow(WindowId window)
{
    if (!isManaged())
        return;
    QMutexLocker lock(&m_mutex);
    // Names a pager as the source, with the current time in place of a user event's time stamp.
    sendToRoot(window, m_atoms->activeWindow, {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
}

void EwmhDesktop::activateProcess(qint64 processId)
{
    const QList<WindowId> windows = windowsOf(processId);
    // The list runs from bottom to top, so the last entry is the topmost window.
    if (!windows.isEmpty())
        activateWindow(windows.constLast());
}

void EwmhDesktop::iconifyProcess(qint64 processId)
{
    const QList<WindowId> windows = windowsOf(processId);
    // Locked after windowsOf, which locks for itself. Without a display the list is empty, so the
    // loop never reaches the null connection.
    QMutexLocker lock(&m_mutex);
    for (const WindowId window : windows)
        sendToRoot(window, m_atoms->changeState, {kIconicState, 0, 0, 0, 0});
}

} // namespace halvane
