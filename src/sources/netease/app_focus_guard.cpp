/*
 * Puts a remembered application back in front when a launching one takes over, for a limited time.
 * start() sets up two triggers, the workspace's activation signal and a repeating timer, and both
 * end in restoreFrontApp(). Both carry the generation of their start(), so a callback left from an
 * earlier one does nothing. The Workspace is captured by reference and must outlive the guarding.
 */
#include "sources/netease/app_focus_guard.h"

#include <QPointer>

#include <memory>

namespace halvane {

AppFocusGuard::AppFocusGuard(Scheduler& scheduler, QString launchingBundleId, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_launchingBundleId(std::move(launchingBundleId))
{
}

AppFocusGuard::~AppFocusGuard()
{
    stop();
}

quint64 AppFocusGuard::start(Workspace& workspace, const std::optional<RunningApplication>& front)
{
    stop();
    // The number goes up even when there is nothing to guard, so callbacks of an earlier guard
    // turn stale either way.
    const quint64 generation = ++m_generation;
    if (!front || front->bundleIdentifier == m_launchingBundleId)
        return generation;
    const RunningApplication remembered = *front;
    const QString launching = m_launchingBundleId;
    QPointer<AppFocusGuard> self(this);

    m_observer = connect(
        &workspace, &Workspace::applicationActivated, this,
        [self, generation, remembered, launching, &workspace](const RunningApplication& activated) {
            if (activated.bundleIdentifier != launching)
                return;
            // A queued activation can arrive after a newer start(); its generation then differs
            // and it is dropped.
            if (self && self->m_generation == generation)
                restoreFrontApp(workspace, remembered, launching);
        },
        Qt::QueuedConnection);

    auto checks = std::make_shared<int>(0);
    m_timer = m_scheduler.repeating(kPeriodMs, this, [self, generation, remembered, launching, &workspace, checks] {
        if (!self || self->m_generation != generation)
            return;
        restoreFrontApp(workspace, remembered, launching);
        // 50 checks at 300 ms end the guard after about 15 seconds; stop() drops the observer as
        // well.
        if (++*checks >= kChecks)
            self->stop();
    });
    return generation;
}

void AppFocusGuard::stop()
{
    disconnect(m_observer);
    m_observer = {};
    if (m_timer) {
        m_scheduler.cancel(m_timer);
        m_timer = 0;
    }
}

void AppFocusGuard::restoreFrontApp(Workspace& workspace, const RunningApplication& remembered,
                                    const QString& launchingBundleId)
{
    const std::optional<RunningApplication> front = workspace.frontmostApplication();
    if (!front || front->bundleIdentifier != launchingBundleId)
        return;
    workspace.hide(*front);
    if (!workspace.isTerminated(remembered))
        workspace.activate(remembered);
}

} // namespace halvane
