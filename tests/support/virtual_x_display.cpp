#include "support/virtual_x_display.h"

#include "platform/ewmh_desktop.h"
#include "support/x_process_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace halvane::test {

namespace {

constexpr int kStartLimitMs = 10'000;
constexpr int kProbeWaitMs = 500;

void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kStartLimitMs)) {
        process.kill();
        process.waitForFinished(kStartLimitMs);
    }
}

} // namespace

VirtualXDisplay::VirtualXDisplay()
{
    // The server picks a free display number and writes it to its output.
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start();
    QByteArray output;
    const QDeadlineTimer deadline(kStartLimitMs);
    while (m_server.waitForStarted(kStartLimitMs) && !output.contains('\n') && !deadline.hasExpired()
           && m_server.waitForReadyRead(int(deadline.remainingTime())))
        output += m_server.readAllStandardOutput();
    const QByteArray number = output.trimmed();
    if (number.isEmpty()) {
        ADD_FAILURE() << "Xvfb did not start (scripts/setup installs it)";
        return;
    }
    m_name = ':' + number;
}

VirtualXDisplay::~VirtualXDisplay()
{
    end(m_manager);
    end(m_server);
}

bool VirtualXDisplay::startWindowManager()
{
    if (m_name.isEmpty())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    m_manager.setProcessEnvironment(environment);
    m_manager.setProgram(QStringLiteral("openbox"));
    m_manager.setArguments({QStringLiteral("--sm-disable")});
    m_manager.setStandardOutputFile(QProcess::nullDevice());
    m_manager.setStandardErrorFile(QProcess::nullDevice());
    m_manager.start();
    if (!m_manager.waitForStarted(kStartLimitMs)) {
        ADD_FAILURE() << "openbox could not be started (scripts/setup installs it)";
        return false;
    }
    // The manager announces itself before it manages windows, and a window
    // mapped in between stays unmanaged: it is ready once a probe window,
    // mapped anew until one is taken, shows in its client list.
    const EwmhDesktop desktop(m_name);
    const QDeadlineTimer deadline(kStartLimitMs);
    const qint64 self = QCoreApplication::applicationPid();
    while (!deadline.hasExpired()) {
        const ProcessWindow probe(m_name, self);
        if (eventually([&] { return desktop.windowsOf(self).contains(probe.id()); }, kProbeWaitMs))
            return true;
    }
    return false;
}

} // namespace halvane::test
