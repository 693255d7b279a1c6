/*
 * Measures the time from entering main to the first window frame that qualifies, then prints the
 * result and ends the application. An event filter on the application notices a paint and posts
 * the probe an event; when that event arrives the frame is judged. A frame that falls short is
 * dropped and the next paint starts another check, while an accepted one sets m_timed, which ends
 * all judging, and schedules the report. The static calls only adjust the conditions held by the
 * installed probe.
 */
#include "app/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace halvane {

namespace {

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in KiB.
qint64 statusKiB(const QByteArray& status, const QByteArray& field)
{
    // Gives -1 when the field is missing, which includes an empty status.
    const qsizetype at = status.indexOf(field);
    if (at < 0)
        return -1;
    const qsizetype end = status.indexOf('\n', at);
    // For "VmRSS:\t  5120 kB" the text after the field trims to "5120 kB", and its first word
    // gives 5120.
    return status.mid(at + field.size(), end - at - field.size()).trimmed().split(' ').value(0).toLongLong();
}

// The event that judges a frame once it has been painted and flushed.
const QEvent::Type kFrameDone = static_cast<QEvent::Type>(QEvent::registerEventType());

// Returns once the X server has handled every request sent so far (nothing
// to wait for on other platforms).
void waitForTheDisplayServer()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // The reply's content is not used, only its arrival. xcb allocates it with malloc, so it is
    // released with free.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

void StartupProbe::installIfAsked(std::chrono::steady_clock::time_point mainEntered)
{
    const QByteArray mode = qgetenv(kVariable);
    // The application object must exist already, as it becomes the probe's parent and the object
    // filtered; without it nothing is installed.
    if (mode.isEmpty() || !QCoreApplication::instance())
        return;
    // Any other non-empty value, "records" included, reports with a delay of 0.
    const int reportDelayMs = mode == "idle" ? kIdleWaitMs : mode == "settled" ? kSettledWaitMs : 0;
    auto* probe = new StartupProbe(mainEntered, reportDelayMs, mode == "records");
    probe->setParent(QCoreApplication::instance());
    // A filter on the application object sees the events of all widgets, so no window has to
    // register itself.
    QCoreApplication::instance()->installEventFilter(probe);
    s_installed = probe;
}

// Has no effect before installIfAsked(): there is no probe yet to keep the mark.
void StartupProbe::recordsShelved()
{
    if (s_installed)
        s_installed->m_recordsShelved = true;
}

void StartupProbe::requireRecordsDrawn(std::function<bool()> drawn)
{
    if (s_installed)
        s_installed->m_recordsDrawn = std::move(drawn);
}

void StartupProbe::requireShown(QWidget* view, std::function<bool()> shows)
{
    if (!s_installed)
        return;
    // Held by a QPointer: if the view is destroyed while the requirement stands, no later frame
    // counts.
    s_installed->m_requiredView = view;
    s_installed->m_requiredShown = std::move(shows);
}

StartupProbe::StartupProbe(std::chrono::steady_clock::time_point mainEntered, int reportDelayMs, bool waitForRecords)
    : m_mainEntered(mainEntered)
    , m_reportDelayMs(reportDelayMs)
    , m_waitForRecords(waitForRecords)
{
}

bool StartupProbe::watchesFramesOf(QWidget* window) const
{
    if (!window->isVisible())
        return false;
    // The view's window is looked up at each paint, so a view moved to another window is still
    // followed.
    return !m_requiredShown || (m_requiredView && window == m_requiredView->window());
}

bool StartupProbe::frameShowsWhatIsAsked() const
{
    if (m_requiredShown && !(m_requiredView && m_requiredView->isVisible() && m_requiredShown()))
        return false;
    if (!m_waitForRecords)
        return true;
    // Either signal is enough, and the drawn test is asked only if the records were not shelved
    // before the frame.
    return m_shelvedBeforeFrame || (m_recordsDrawn && m_recordsDrawn());
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (m_timed || event->type() != QEvent::Paint)
        return false;
    // Any widget's paint belongs to a frame of its window (a window covered
    // by its children gets no paint event of its own).
    auto* widget = qobject_cast<QWidget*>(watched);
    // One check serves a whole frame: thirty widgets painting in one pass post a single event.
    if (!widget || !watchesFramesOf(widget->window()) || m_frameCheckPosted)
        return false;
    // Judged once the whole frame has been painted and flushed, before any
    // other work queued meanwhile.
    m_frameCheckPosted = true;
    // Copied at paint time, because recordsShelved() may run between this paint and its check, and
    // this frame was painted without those records.
    m_shelvedBeforeFrame = m_recordsShelved;
    QCoreApplication::postEvent(this, new QEvent(kFrameDone), Qt::HighEventPriority);
    // False lets the paint go on to its widget; the probe only watches.
    return false;
}

void StartupProbe::customEvent(QEvent* event)
{
    if (event->type() == kFrameDone)
        frameDone();
}

void StartupProbe::frameDone()
{
    // Cleared before the judgement, so that after a rejected frame the next paint can post a new
    // check.
    m_frameCheckPosted = false;
    if (m_timed || !frameShowsWhatIsAsked())
        return;
    m_timed = true;
    waitForTheDisplayServer();
    // Both clocks are read after the wait. The system clock gives a time other processes can
    // compare with; the steady clock gives an interval that clock adjustments cannot distort.
    m_paintEpochNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    m_mainToPaintMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_mainEntered).count();
    // Even a delay of 0 goes through the event loop, so the report runs after this handler has
    // returned.
    QTimer::singleShot(m_reportDelayMs, this, [this] { report(); });
}

void StartupProbe::report()
{
    QFile statusFile(QStringLiteral("/proc/self/status"));
    // If the file cannot be opened, both memory figures are printed as -1.
    const QByteArray status = statusFile.open(QIODevice::ReadOnly) ? statusFile.readAll() : QByteArray();
    std::printf("first-paint-epoch-ns=%lld main-to-paint-ms=%.3f rss-kib=%lld peak-rss-kib=%lld\n",
                static_cast<long long>(m_paintEpochNs), m_mainToPaintMs,
                static_cast<long long>(statusKiB(status, "VmRSS:")), static_cast<long long>(statusKiB(status, "VmHWM:")));
    // Standard output is usually block-buffered when it is a pipe; flushing passes the line on
    // before quitting begins.
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace halvane
