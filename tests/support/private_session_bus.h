#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>

#include <sys/types.h>

namespace halvane::test {

// A D-Bus session bus of the test's own: a `dbus-daemon --session` started
// by the object and ended with it, so no test ever touches the user's bus.
// A missing or failing daemon fails the test that made it.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

    // A new connection to the bus under a connection name of its own; it is
    // closed with the bus.
    QDBusConnection connect(const QString& connectionName);
    // Closes one connection made by connect(): its names leave the bus.
    void disconnect(const QString& connectionName);

    // Stops the daemon (SIGSTOP): its socket still takes connections, and
    // nothing is answered until resume() (SIGCONT). A paused bus is resumed
    // before it is ended. resume() may be called from any thread.
    void pause();
    void resume();

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
    std::atomic<bool> m_paused = false;
    pid_t m_pid = 0;
};

} // namespace halvane::test
