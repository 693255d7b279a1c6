#pragma once

#include "sources/netease/app_focus_guard.h"
#include "platform/scheduler.h"
#include "platform/workspace.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace halvane {

struct LibraryTrack;
class SystemNowPlaying;

// Starts shelf tracks in the NetEase application through the NetEase tool's
// `play` runs: one run at a time (a replaced run is asked to end, then
// killed), the user's application kept in front while NetEase launches, and
// on a launch a wait, a probe of the now-playing centre, one more run when
// nothing plays and a few polls that confirm the start. Each run is a child
// of the launcher and is freed once it has ended. GUI thread.
class NetEaseLauncher final : public QObject {
public:
    static constexpr const char* kBundleId = "com.netease.163music";
    static constexpr int kLaunchWaitMs = 2400;
    static constexpr int kConfirmPollPeriodMs = 300;
    static constexpr int kConfirmPolls = 15;
    static constexpr int kFocusGuardLateStopMs = 2200;
    // A replaced play run is asked to end, then killed after this grace.
    static constexpr int kReplacedRunGraceMs = 1000;

    // How the tool plays one track: its arguments after the tool's path
    // (none: the track cannot be played), the environment it runs in and
    // the time limit of one run.
    struct PlayCommand {
        std::optional<QStringList> arguments;
        QProcessEnvironment environment;
        int timeLimitMs = 0;
    };

    // What the launcher asks of its owner, each time it needs it.
    struct Host {
        std::function<Workspace&()> workspace;
        std::function<SystemNowPlaying*()> nowPlaying;   // none: starts are never confirmed
        std::function<QString()> locateTool;             // the tool's path; empty when it is missing
        std::function<bool(const QString& trackId)> isPending;   // still the track the user wants
        std::function<void(const QString& trackId)> confirmed;   // the track was seen playing
        std::function<void(const QString& message)> showHUD;     // a short message to the user
    };

    NetEaseLauncher(Scheduler& scheduler, Host host, QObject* parent = nullptr);
    ~NetEaseLauncher() override;

    // Starts `track` (`launching`: NetEase is not running yet), guarding the
    // front application; without the tool or arguments only the guard runs.
    void start(const LibraryTrack& track, bool launching, const PlayCommand& command);

    // Keeps `front` in front while NetEase launches; the new guard generation.
    quint64 startFocusGuard(const std::optional<RunningApplication>& front);
    void stopFocusGuard() { m_focusGuard.stop(); }
    quint64 focusGuardGeneration() const { return m_focusGuard.generation(); }
    bool isFocusGuardActive() const { return m_focusGuard.isActive(); }

    // A `play` process, configured but not started: the tool's path, then
    // its arguments; its output is discarded.
    static std::unique_ptr<QProcess> makePlayProcess(const QStringList& playCommand,
                                                     const QProcessEnvironment& environment);

private:
    QProcess* startPlayProcess(const QStringList& playCommand, const QProcessEnvironment& environment);
    void endReplacedPlayProcess();
    QCoro::Task<> confirmPlayback(QPointer<QProcess> process, bool launching, QString trackId, quint64 generation,
                                  QStringList playCommand, PlayCommand command);
    QCoro::Task<> confirmLaunch(QString trackId, QStringList playCommand, PlayCommand command);
    QCoro::Task<bool> isPlayingNow();

    Scheduler& m_scheduler;
    Host m_host;
    QPointer<QProcess> m_activePlayProcess;
    AppFocusGuard m_focusGuard{m_scheduler, QString::fromLatin1(kBundleId)};
};

} // namespace halvane
