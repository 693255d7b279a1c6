/*
 * Plays a library track by running the tool the host locates, one process per play. start() puts
 * up the focus guard, ends the run being replaced, starts the new one and hands over to
 * confirmPlayback(), a coroutine that waits for the run and later takes the guard down. When the
 * player had to launch, confirmLaunch() comes in between: it repeats the command if nothing plays
 * and reports the track to the host once something does. Coroutines can outlive the launcher, so
 * those that go on using it hold it weakly and check it after waiting.
 */
#include "library/netease_launcher.h"

#include "library/now_playing_target.h"
#include "library/system_now_playing.h"
#include "model/library_track.h"

#include <QProcess>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoroprocess.h>

namespace halvane {

namespace {

// Waits for a play run to end; a hung one is killed at the time limit.
QCoro::Task<> waitForRun(QPointer<QProcess> process, int timeLimitMs)
{
    if (!process || process->state() == QProcess::NotRunning)
        co_return;
    const bool ended = co_await qCoro(process.data()).waitForFinished(std::chrono::milliseconds(timeLimitMs));
    // The wait can outlast the process object, which is deleted once its run ends, so the weak
    // pointer is tested again before the kill.
    if (!ended && process)
        process->kill();
}

} // namespace

NetEaseLauncher::NetEaseLauncher(Scheduler& scheduler, Host host, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_host(std::move(host))
{
}

NetEaseLauncher::~NetEaseLauncher() = default;

std::unique_ptr<QProcess> NetEaseLauncher::makePlayProcess(const QStringList& playCommand,
                                                           const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(playCommand.value(0));
    process->setArguments(playCommand.mid(1));
    process->setProcessEnvironment(environment);
    // The output is never used: discarding it keeps a chatty tool from stalling.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    return process;
}

QProcess* NetEaseLauncher::startPlayProcess(const QStringList& playCommand, const QProcessEnvironment& environment)
{
    QProcess* process = makePlayProcess(playCommand, environment).release();
    process->setParent(this);
    // Each run is freed once it has ended, or failed to start.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // finished is not emitted for a program that never started, so that case needs its own
    // cleanup; other errors are left to the finished connection.
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    m_activePlayProcess = process;
    process->start();   // a failure to start counts as a run that ended
    return process;
}

void NetEaseLauncher::endReplacedPlayProcess()
{
    QProcess* process = m_activePlayProcess.data();
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    // The process is the timer's context object, so a run that ended and was deleted within the
    // grace time cancels the kill.
    QTimer::singleShot(kReplacedRunGraceMs, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
}

void NetEaseLauncher::start(const LibraryTrack& track, bool launching, const PlayCommand& command)
{
    // The front application is read before the tool runs, since a launching player may take its
    // place.
    const quint64 generation = startFocusGuard(m_host.workspace().frontmostApplication());
    endReplacedPlayProcess();
    const QString toolPath = m_host.locateTool ? m_host.locateTool() : QString();
    const std::optional<QStringList>& arguments = command.arguments;
    if (toolPath.isEmpty() || !arguments)
        return;
    if (launching) {
        if (NowPlayingTarget* target = NowPlayingTarget::current())
            target->showHUD(QString::fromUtf8("正在启动网易云并定位曲目..."));
    }
    const QStringList playCommand = QStringList{toolPath} + *arguments;
    confirmPlayback(startPlayProcess(playCommand, command.environment), launching, track.id, generation, playCommand,
                    command);
}

quint64 NetEaseLauncher::startFocusGuard(const std::optional<RunningApplication>& front)
{
    return m_focusGuard.start(m_host.workspace(), front);
}

// Tells whether anything plays, not which track. The query runs on a pool thread to keep the GUI
// thread free, and no member is touched after it. No reader or no reading counts as not playing.
QCoro::Task<bool> NetEaseLauncher::isPlayingNow()
{
    SystemNowPlaying* centre = m_host.nowPlaying ? m_host.nowPlaying() : nullptr;
    if (!centre)
        co_return false;
    const std::optional<LiveTrack> live = co_await QtConcurrent::run([centre] { return centre->fetchNowPlaying(); });
    co_return live && live->isPlaying;
}

// Parameters are taken by value because the coroutine goes on after start() has returned and its
// references may have ended.
QCoro::Task<> NetEaseLauncher::confirmPlayback(QPointer<QProcess> process, bool launching, QString trackId,
                                               quint64 generation, QStringList playCommand, PlayCommand command)
{
    QPointer<NetEaseLauncher> self(this);
    Scheduler& scheduler = m_scheduler;
    co_await waitForRun(process, command.timeLimitMs);
    if (!self)
        co_return;
    if (launching) {
        const QCoro::Task<> confirming = confirmLaunch(trackId, playCommand, command);
        co_await confirming;
        if (!self)
            co_return;
    }
    co_await scheduler.sleep(kFocusGuardLateStopMs);
    // A later play may have restarted the guard under another generation; it is then that play's
    // to stop.
    if (self && self->m_focusGuard.generation() == generation)
        self->stopFocusGuard();
}

QCoro::Task<> NetEaseLauncher::confirmLaunch(QString trackId, QStringList playCommand, PlayCommand command)
{
    QPointer<NetEaseLauncher> self(this);
    Scheduler& scheduler = m_scheduler;
    co_await scheduler.sleep(kLaunchWaitMs);
    if (!self || !m_host.isPending(trackId))
        co_return;
    const bool playing = co_await isPlayingNow();
    if (!self)
        co_return;
    if (!playing) {
        const QPointer<QProcess> again = startPlayProcess(playCommand, command.environment);
        co_await waitForRun(again, command.timeLimitMs);
        if (!self)
            co_return;
    }
    // The first reading comes at once, each further one after a pause, for at most kConfirmPolls
    // readings. When none finds playback the loop just ends and the host is not told.
    for (int poll = 0; poll < kConfirmPolls; ++poll) {
        const bool confirmed = co_await isPlayingNow();
        if (!self)
            co_return;
        if (confirmed) {
            m_host.confirmed(trackId);
            co_return;
        }
        co_await scheduler.sleep(kConfirmPollPeriodMs);
        if (!self)
            co_return;
    }
}

} // namespace halvane
