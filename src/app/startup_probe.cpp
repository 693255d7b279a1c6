#include "app/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace halvane {

namespace {

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in KiB.
qint64 statusKiB(const QByteArray& status, const QByteArray& field)
{
    const qsizetype at = status.indexOf(field);
    if (at < 0)
        return -1;
    const qsizetype end = status.indexOf('\n', at);
    return status.mid(at + field.size(), end - at - field.size()).trimmed().split(' ').value(0).toLongLong();
}

} // namespace

void StartupProbe::installIfAsked(std::chrono::steady_clock::time_point mainEntered)
{
    const QByteArray mode = qgetenv(kVariable);
    if (mode.isEmpty() || !QCoreApplication::instance())
        return;
    auto* probe = new StartupProbe(mainEntered, mode == "idle", mode == "records");
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
    s_installed = probe;
}

bool StartupProbe::waitsForRecords()
{
    return s_installed && s_installed->m_waitForRecords;
}

void StartupProbe::recordsShelved()
{
    if (s_installed)
        s_installed->m_armed = true;
}

void StartupProbe::requireShown(QWidget* view, std::function<bool()> shows)
{
    if (!s_installed)
        return;
    s_installed->m_requiredView = view;
    s_installed->m_requiredShown = std::move(shows);
}

bool StartupProbe::countsPaintOf(QWidget* window) const
{
    if (!window->isVisible())
        return false;
    if (!m_requiredShown)
        return true;
    return m_requiredView && window == m_requiredView->window() && m_requiredShown();
}

StartupProbe::StartupProbe(std::chrono::steady_clock::time_point mainEntered, bool waitForIdle, bool waitForRecords)
    : m_mainEntered(mainEntered)
    , m_waitForIdle(waitForIdle)
    , m_waitForRecords(waitForRecords)
    , m_armed(!waitForRecords)
{
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (m_painted || !m_armed || event->type() != QEvent::Paint)
        return false;
    // Any widget's paint belongs to the first frame of its window (a window
    // covered by its children gets no paint event of its own).
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !countsPaintOf(widget->window()))
        return false;
    m_painted = true;
    // Stamped once the paint event (and what it draws) has been handled.
    QTimer::singleShot(0, this, [this] {
        m_paintEpochNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
        m_mainToPaintMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_mainEntered).count();
        QTimer::singleShot(m_waitForIdle ? kIdleWaitMs : 0, this, [this] { report(); });
    });
    return false;
}

void StartupProbe::report()
{
    QFile statusFile(QStringLiteral("/proc/self/status"));
    const QByteArray status = statusFile.open(QIODevice::ReadOnly) ? statusFile.readAll() : QByteArray();
    std::printf("first-paint-epoch-ns=%lld main-to-paint-ms=%.3f rss-kib=%lld peak-rss-kib=%lld\n",
                static_cast<long long>(m_paintEpochNs), m_mainToPaintMs,
                static_cast<long long>(statusKiB(status, "VmRSS:")), static_cast<long long>(statusKiB(status, "VmHWM:")));
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace halvane
