#pragma once

#include "platform/scheduler.h"
#include "platform/workspace.h"

#include <QObject>
#include <QString>

#include <optional>

namespace halvane {

// Keeps the user's application in front while another one launches: each
// time the launching application comes to the front (on its activation,
// and on every check), it is hidden and the remembered application is
// brought back. Each start replaces the running guard and bumps the
// generation; the guard ends after kChecks checks or on stop(). GUI thread.
class AppFocusGuard final : public QObject {
public:
    static constexpr int kPeriodMs = 300;
    static constexpr int kChecks = 50;

    // Guards against the application of `launchingBundleId`.
    AppFocusGuard(Scheduler& scheduler, QString launchingBundleId, QObject* parent = nullptr);
    ~AppFocusGuard() override;

    // Starts guarding `front` (nothing to guard when there is none or it is
    // the launching application itself); returns the new generation.
    quint64 start(Workspace& workspace, const std::optional<RunningApplication>& front);
    void stop();

    quint64 generation() const { return m_generation; }
    bool isActive() const { return m_timer != 0; }

    // Hides the application of `launchingBundleId` when it is in front and
    // brings back `remembered` unless it has ended.
    static void restoreFrontApp(Workspace& workspace, const RunningApplication& remembered,
                                const QString& launchingBundleId);

private:
    Scheduler& m_scheduler;
    const QString m_launchingBundleId;
    QMetaObject::Connection m_observer;
    Scheduler::TimerId m_timer = 0;
    quint64 m_generation = 0;
};

} // namespace halvane
