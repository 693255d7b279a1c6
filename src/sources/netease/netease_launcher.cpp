#include "sources/netease/netease_launcher.h"

#include "library/system_now_playing.h"
#include "model/library_track.h"

#include <QProcess>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <coroutine>

#include <qcoro/qcorofuture.h>

namespace halvane {

namespace {

// Watches one play run for its end: the run finished, failed to start or
// was freed, or the time limit passed first. Kept as a named local of the
// waiting coroutine, which awaits ended(). The wake-up is posted to an object
// of the watch itself, never to the run: a run is freed as soon as it ends,
// and a wake-up posted to it would be dropped with it, leaving the waiting
// coroutine suspended for good.
class RunEndWatch final {
public:
    RunEndWatch(QPointer<QProcess> process, int timeLimitMs)
        : m_process(std::move(process))
        , m_timeLimitMs(timeLimitMs)
    {
    }
    RunEndWatch(const RunEndWatch&) = delete;
    RunEndWatch& operator=(const RunEndWatch&) = delete;

    struct Awaiter {
        RunEndWatch* watch;
        bool await_ready() const noexcept { return watch->hasEnded(); }
        void await_suspend(std::coroutine_handle<> waiting) { watch->arm(waiting); }
        // True when the run ended, false when the time limit passed first.
        bool await_resume() const noexcept { return watch->m_ended || watch->hasEnded(); }
    };
    Awaiter ended() { return Awaiter{this}; }

private:
    bool hasEnded() const { return !m_process || m_process->state() == QProcess::NotRunning; }

    void arm(std::coroutine_handle<> waiting)
    {
        m_waiting = waiting;
        QObject::connect(m_process.data(), &QProcess::stateChanged, &m_context, [this](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning)
                wake(true);
        });
        QObject::connect(m_process.data(), &QObject::destroyed, &m_context, [this] { wake(true); });
        m_limit.setSingleShot(true);
        QObject::connect(&m_limit, &QTimer::timeout, &m_context, [this] { wake(false); });
        m_limit.start(std::max(0, m_timeLimitMs));
    }

    // Resumes once, from the event loop, so the run's own signal has
    // returned before the waiting coroutine goes on.
    void wake(bool ended)
    {
        if (m_woken)
            return;
        m_woken = true;
        m_ended = ended;
        m_limit.stop();
        if (m_process)
            QObject::disconnect(m_process.data(), nullptr, &m_context, nullptr);
        QTimer::singleShot(0, &m_context, [waiting = m_waiting] { waiting.resume(); });
    }

    QPointer<QProcess> m_process;
    int m_timeLimitMs;
    QObject m_context;
    QTimer m_limit;
    std::coroutine_handle<> m_waiting;
    bool m_woken = false;
    bool m_ended = false;
};

// Waits for a play run to end; a hung one is killed at the time limit.
QCoro::Task<> waitForRun(QPointer<QProcess> process, int timeLimitMs)
{
    RunEndWatch watch(process, timeLimitMs);
    const bool ended = co_await watch.ended();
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
    QTimer::singleShot(kReplacedRunGraceMs, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
}

void NetEaseLauncher::start(const LibraryTrack& track, bool launching, const PlayCommand& command)
{
    const quint64 generation = startFocusGuard(m_host.workspace().frontmostApplication());
    endReplacedPlayProcess();
    const QString toolPath = m_host.locateTool ? m_host.locateTool() : QString();
    const std::optional<QStringList>& arguments = command.arguments;
    if (toolPath.isEmpty() || !arguments)
        return;
    if (launching) {
        if (m_host.showHUD)
            m_host.showHUD(QString::fromUtf8("正在启动网易云并定位曲目..."));
    }
    const QStringList playCommand = QStringList{toolPath} + *arguments;
    confirmPlayback(startPlayProcess(playCommand, command.environment), launching, track.id, generation, playCommand,
                    command);
}

quint64 NetEaseLauncher::startFocusGuard(const std::optional<RunningApplication>& front)
{
    return m_focusGuard.start(m_host.workspace(), front);
}

QCoro::Task<bool> NetEaseLauncher::isPlayingNow()
{
    SystemNowPlaying* centre = m_host.nowPlaying ? m_host.nowPlaying() : nullptr;
    if (!centre)
        co_return false;
    const std::optional<LiveTrack> live = co_await QtConcurrent::run([centre] { return centre->fetchNowPlaying(); });
    co_return live && live->isPlaying;
}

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
