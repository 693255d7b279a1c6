#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <memory>
#include <optional>

struct xcb_connection_t;

namespace halvane {

// The windows of the X11 desktop as an EWMH window manager keeps them: the
// active window's process, the windows of a process, activating a window and
// iconifying one. Holds its own connection to the X display. Without a
// display, or without an EWMH window manager (no valid
// `_NET_SUPPORTING_WM_CHECK`), queries give nothing and commands do nothing.
// Any thread (one request at a time).
class EwmhDesktop final {
public:
    using WindowId = quint32;

    // `display`: the X display to open; empty for $DISPLAY.
    explicit EwmhDesktop(const QByteArray& display = {});
    ~EwmhDesktop();
    EwmhDesktop(const EwmhDesktop&) = delete;
    EwmhDesktop& operator=(const EwmhDesktop&) = delete;

    // An EWMH window manager runs on the display.
    bool isManaged() const;
    // The process of `_NET_ACTIVE_WINDOW` (its `_NET_WM_PID`, when the window
    // belongs to this machine).
    std::optional<qint64> activeProcessId() const;
    std::optional<WindowId> activeWindow() const;
    // The managed windows of a process, bottom of the stack first.
    QList<WindowId> windowsOf(qint64 processId) const;
    // Asks the window manager to activate the top window of the process.
    void activateProcess(qint64 processId);
    // Asks the window manager to iconify every window of the process.
    void iconifyProcess(qint64 processId);
    void activateWindow(WindowId window);

private:
    struct Atoms;
    QList<quint32> property(WindowId window, quint32 atom, quint32 type, quint32 maxItems) const;
    std::optional<qint64> processOf(WindowId window) const;
    void sendToRoot(WindowId window, quint32 type, const quint32 (&data)[5]);

    mutable QMutex m_mutex;
    xcb_connection_t* m_connection = nullptr;
    WindowId m_root = 0;
    std::unique_ptr<Atoms> m_atoms;
    QByteArray m_hostName;
};

} // namespace halvane
