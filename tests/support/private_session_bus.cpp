/*
 * Runs dbus-daemon as a child process, reads the address it prints on standard output and opens
 * connections to that address. The address stays empty when the daemon does not start. Connection
 * names are kept in a list so that the destructor can close them before it ends the daemon.
 */
#include "support/private_session_bus.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace halvane::test {

namespace {

constexpr int kStartLimitMs = 10'000;

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // Without a fork the daemon remains the process QProcess started, so m_pid and terminate()
    // reach the right one.
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                           QStringLiteral("--print-address=1")});
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    m_daemon.start();
    if (!m_daemon.waitForStarted(kStartLimitMs)) {
        ADD_FAILURE() << "dbus-daemon could not be started (scripts/setup installs it)";
        return;
    }
    m_pid = pid_t(m_daemon.processId());
    QByteArray output;
    // One deadline spans all the reads, so an address that arrives in pieces cannot stretch the
    // wait.
    const QDeadlineTimer deadline(kStartLimitMs);
    while (!output.contains('\n') && !deadline.hasExpired() && m_daemon.waitForReadyRead(int(deadline.remainingTime())))
        output += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(output.left(output.indexOf('\n'))).trimmed();
    if (m_address.isEmpty())
        ADD_FAILURE() << "dbus-daemon printed no address";
}

PrivateSessionBus::~PrivateSessionBus()
{
    // A stopped process does not act on SIGTERM until it is continued; terminate() would otherwise
    // wait out its limit.
    resume();
    for (const QString& name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(kStartLimitMs)) {
            m_daemon.kill();
            m_daemon.waitForFinished(kStartLimitMs);
        }
    }
}

void PrivateSessionBus::pause()
{
    if (m_daemon.state() == QProcess::Running && !m_paused)
        m_paused = ::kill(m_pid, SIGSTOP) == 0;
}

void PrivateSessionBus::resume()
{
    // The exchange lets just one of several concurrent callers send SIGCONT.
    if (m_paused.exchange(false))
        ::kill(m_pid, SIGCONT);
}

// Connection names are process-wide: each bus keeps its own apart.
QDBusConnection PrivateSessionBus::connect(const QString& connectionName)
{
    const QString name = connectionName + u'@' + m_address;
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

void PrivateSessionBus::disconnect(const QString& connectionName)
{
    const QString name = connectionName + u'@' + m_address;
    m_connections.removeAll(name);
    QDBusConnection::disconnectFromBus(name);
}

} // namespace halvane::test
