#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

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

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace halvane::test
