#include "platform/workspace.h"

#include "platform/ewmh_desktop.h"
#include "platform/installed.h"
#include "platform/process_table.h"

#include <QDesktopServices>
#include <QHash>
#include <QProcess>

#include <algorithm>

#include <cerrno>

#include <signal.h>

namespace halvane {

namespace {

// Application identifiers and the process names their Linux clients run as.
const QHash<QString, QStringList>& linuxClients()
{
    static const QHash<QString, QStringList> clients{
        {QStringLiteral("com.netease.163music"), {QStringLiteral("netease-cloud-music")}},
        {QStringLiteral("com.spotify.client"), {QStringLiteral("spotify")}},
    };
    return clients;
}

} // namespace

Workspace& Workspace::shared()
{
    return Installed<Workspace>::require("Workspace");
}

LinuxWorkspace::LinuxWorkspace(QObject* parent)
    : Workspace(parent)
    , m_ownTable(std::make_unique<ProcProcessTable>())
    , m_ownDesktop(std::make_unique<EwmhDesktop>())
    , m_processes(*m_ownTable)
    , m_desktop(m_ownDesktop.get())
{
}

LinuxWorkspace::LinuxWorkspace(const ProcessTable& processes, EwmhDesktop* desktop, QObject* parent)
    : Workspace(parent)
    , m_processes(processes)
    , m_desktop(desktop)
{
}

LinuxWorkspace::~LinuxWorkspace() = default;

QStringList LinuxWorkspace::processNamesOf(const QString& bundleIdentifier)
{
    return linuxClients().value(bundleIdentifier);
}

bool LinuxWorkspace::isRunning(const QString& bundleIdentifier) const
{
    const QStringList wanted = processNamesOf(bundleIdentifier);
    if (wanted.isEmpty())
        return false;
    const QSet<QString> running = m_processes.runningProcessNames();
    return std::any_of(wanted.cbegin(), wanted.cend(), [&running](const QString& name) { return running.contains(name); });
}

QString LinuxWorkspace::bundleIdentifierOf(const QSet<QString>& processNames)
{
    const QHash<QString, QStringList>& clients = linuxClients();
    for (auto client = clients.cbegin(); client != clients.cend(); ++client) {
        const QStringList& names = client.value();
        if (std::any_of(names.cbegin(), names.cend(), [&](const QString& name) { return processNames.contains(name); }))
            return client.key();
    }
    return {};
}

std::optional<RunningApplication> LinuxWorkspace::frontmostApplication() const
{
    const std::optional<qint64> processId = m_desktop ? m_desktop->activeProcessId() : std::nullopt;
    if (!processId)
        return std::nullopt;
    return RunningApplication{*processId, bundleIdentifierOf(m_processes.namesOf(*processId))};
}

bool LinuxWorkspace::isTerminated(const RunningApplication& application) const
{
    return application.processId <= 0 || (::kill(pid_t(application.processId), 0) != 0 && errno == ESRCH);
}

void LinuxWorkspace::hide(const RunningApplication& application)
{
    if (m_desktop && application.processId > 0)
        m_desktop->iconifyProcess(application.processId);
}

void LinuxWorkspace::activate(const RunningApplication& application)
{
    if (m_desktop && application.processId > 0)
        m_desktop->activateProcess(application.processId);
}

bool LinuxWorkspace::openURL(const QUrl& url)
{
    // Only web and local addresses are handed to the desktop.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file"))
        return false;
    // A browser of the user's (or a test's) choosing: the executable gets
    // the address as its one argument.
    const QString opener = qEnvironmentVariable(kUrlOpenerVariable);
    if (!opener.isEmpty())
        return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
    return QDesktopServices::openUrl(url);
}

} // namespace halvane
