#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace halvane::test {

// How long a test waits for the window manager to act.
inline constexpr int kWindowManagerWaitMs = 5000;

// A top-level window on its own connection, claiming to belong to a process.
class ProcessWindow {
public:
    ProcessWindow(const QByteArray& display, qint64 processId)
    {
        int screenNumber = 0;
        m_connection = xcb_connect(display.constData(), &screenNumber);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 10, 10, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const quint32 pid = quint32(processId);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                            1, &pid);
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING,
                            8, quint32(host.size()), host.constData());
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~ProcessWindow() { xcb_disconnect(m_connection); }

    quint32 id() const { return m_window; }

    // The ICCCM state the window manager gave the window (3: iconic).
    quint32 wmState()
    {
        const xcb_atom_t state = atom("WM_STATE");
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, m_window, state, state, 0, 2), nullptr);
        quint32 value = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&value, xcb_get_property_value(reply), 4);
        std::free(reply);
        return value;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_connection;
    quint32 m_window;
};

// Waits for the window manager to have done what was asked.
inline bool eventually(const std::function<bool()>& condition, int limitMs = kWindowManagerWaitMs)
{
    const QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// A process that runs under a program name of the test's choosing.
class NamedProcess {
public:
    explicit NamedProcess(const QString& name)
    {
        const QString program = m_dir.path() + u'/' + name;
        QFile::copy(QStringLiteral("/bin/sleep"), program);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.start(program, {QStringLiteral("60")});
        m_process.waitForStarted();
    }
    ~NamedProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 id() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace halvane::test
