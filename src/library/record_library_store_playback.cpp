// The store's playback side: which track plays next or before under the
// user's playback order, and handing one shelf track to the active source.
#include "library/record_library_store.h"

#include "app/services/telemetry.h"
#include "library/library_source.h"
#include "platform/clock.h"
#include "library/now_playing_target.h"
#include "library/system_now_playing.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoroprocess.h>

namespace halvane {

namespace {

// The current record: the playing album when it is listed, else the
// fallback index clamped into the list.
int currentRecordIndex(const QList<RecordAlbumItem>& items, const std::optional<QString>& playingAlbumId,
                       int fallbackIndex)
{
    if (playingAlbumId) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i].id == *playingAlbumId)
                return int(i);
        }
    }
    return qBound(0, fallbackIndex, int(items.size()) - 1);
}

} // namespace

void RecordLibraryStore::setPlaybackServices(PlaybackServices services)
{
    m_playback = std::move(services);
}

Workspace& RecordLibraryStore::playbackWorkspace() const
{
    return m_playback.workspace ? *m_playback.workspace : Workspace::shared();
}

std::optional<int> RecordLibraryStore::playNext(const QList<RecordAlbumItem>& items, int fallbackIndex)
{
    if (items.isEmpty())
        return std::nullopt;
    const int count = int(items.size());
    const int i = currentRecordIndex(items, m_playingAlbumId, fallbackIndex);
    const int trackCount = int(items[i].tracks.size());
    const int t = m_playingTrackIndexInAlbum;
    switch (m_playbackOrder) {
    case PlaybackOrderMode::sequential:
        if (t + 1 < trackCount) {
            playTrack(items[i], t + 1);
            return i;
        }
        playTrack(items[(i + 1) % count], 0);
        return (i + 1) % count;
    case PlaybackOrderMode::repeatOne:
        playTrack(items[i], qBound(0, t, qMax(0, trackCount - 1)));
        return i;
    case PlaybackOrderMode::shuffle: {
        if (count == 1) {
            playTrack(items[0], 0);
            return 0;
        }
        int r = int(QRandomGenerator::system()->bounded(count));
        if (r == i)
            r = (i + 1) % count;
        playTrack(items[r], 0);
        return r;
    }
    }
    return std::nullopt;
}

std::optional<int> RecordLibraryStore::playPrevious(const QList<RecordAlbumItem>& items, int fallbackIndex)
{
    if (items.isEmpty())
        return std::nullopt;
    const int count = int(items.size());
    const int i = currentRecordIndex(items, m_playingAlbumId, fallbackIndex);
    // The remembered index may lie past a record that a search has shrunk.
    const int t = qMin(m_playingTrackIndexInAlbum, int(items[i].tracks.size()));
    if (m_playbackOrder == PlaybackOrderMode::sequential && t > 0) {
        playTrack(items[i], t - 1);
        return i;
    }
    const int previous = (i - 1 + count) % count;
    playTrack(items[previous], 0);
    return previous;
}

void RecordLibraryStore::playTrack(const RecordAlbumItem& record, int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= record.tracks.size())
        return;
    setPlayingAlbumId(record.id);
    setPlayingTrackIndexInAlbum(trackIndex);
    dispatchPlayback(record.tracks[trackIndex]);
}

void RecordLibraryStore::dispatchPlayback(const LibraryTrack& track)
{
    const QDateTime now = m_clock.now();
    if (m_playingTrackId == track.id && m_lastDispatchedAt.isValid()
        && m_lastDispatchedAt.msecsTo(now) < kDispatchDebounceMs)
        return;

    LibrarySource& source = this->source();
    const bool launching = source.needsLaunch(playbackWorkspace());
    if (m_playback.stopDemoPreview)
        m_playback.stopDemoPreview();

    setPlayingTrackId(track.id);
    m_lastDispatchedAt = now;
    m_lastDispatchedTitle = track.title;
    m_peakPositionForCurrentTrack = 0;
    m_telemetry.send(QStringLiteral("trackPlayed"), {{QStringLiteral("backend"), rawValue(m_backend)}});
    if (NowPlayingTarget* target = NowPlayingTarget::current())
        target->showLibraryTrack(track, m_backend, !launching);

    source.play(*this, track, launching);
}

// ---------------------------------------------------------------- NetEase

std::unique_ptr<QProcess> RecordLibraryStore::makeNcmPlayProcess(const QStringList& playCommand,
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

QProcess* RecordLibraryStore::startPlayProcess(const QStringList& playCommand, const QProcessEnvironment& environment)
{
    QProcess* process = makeNcmPlayProcess(playCommand, environment).release();
    process->setParent(this);
    // Each run is freed once it has ended, or failed to start.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    m_activeNetEasePlayProcess = process;
    process->start();   // a failure to start counts as a run that ended
    return process;
}

void RecordLibraryStore::endReplacedPlayProcess()
{
    QProcess* process = m_activeNetEasePlayProcess.data();
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    QTimer::singleShot(kReplacedRunGraceMs, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
}

void RecordLibraryStore::startNetEase(const LibraryTrack& track, bool launching, const NetEasePlayCommand& command)
{
    const quint64 generation = startNetEaseFocusGuard(playbackWorkspace().frontmostApplication());
    endReplacedPlayProcess();
    const QString toolPath = m_playback.locateNcmCli ? m_playback.locateNcmCli() : QString();
    const std::optional<QStringList>& arguments = command.arguments;
    if (toolPath.isEmpty() || !arguments)
        return;
    if (launching) {
        if (NowPlayingTarget* target = NowPlayingTarget::current())
            target->showHUD(QString::fromUtf8("正在启动网易云并定位曲目..."));
    }
    const QStringList playCommand = QStringList{toolPath} + *arguments;
    confirmNetEasePlayback(startPlayProcess(playCommand, command.environment), launching, track.id, generation,
                           playCommand, command);
}

QCoro::Task<bool> RecordLibraryStore::isNetEasePlayingNow()
{
    SystemNowPlaying* centre = m_playback.nowPlaying;
    if (!centre)
        co_return false;
    const std::optional<LiveTrack> live = co_await QtConcurrent::run([centre] { return centre->fetchNowPlaying(); });
    co_return live && live->isPlaying;
}

namespace {

// Waits for a play run to end; a hung one is killed at the time limit.
QCoro::Task<> waitForRun(QPointer<QProcess> process, int timeLimitMs)
{
    if (!process || process->state() == QProcess::NotRunning)
        co_return;
    const bool ended = co_await qCoro(process.data()).waitForFinished(std::chrono::milliseconds(timeLimitMs));
    if (!ended && process)
        process->kill();
}

} // namespace

QCoro::Task<> RecordLibraryStore::confirmNetEasePlayback(QPointer<QProcess> process, bool launching, QString trackId,
                                                         quint64 generation, QStringList playCommand,
                                                         NetEasePlayCommand command)
{
    QPointer<RecordLibraryStore> self(this);
    Scheduler& scheduler = m_scheduler;
    co_await waitForRun(process, command.timeLimitMs);
    if (!self)
        co_return;

    if (launching) {
        co_await scheduler.sleep(kNetEaseLaunchWaitMs);
        if (!self)
            co_return;
        if (isPendingNetEaseTrack(trackId)) {
            const bool playing = co_await isNetEasePlayingNow();
            if (!self)
                co_return;
            if (!playing) {
                const QPointer<QProcess> again = startPlayProcess(playCommand, command.environment);
                co_await waitForRun(again, command.timeLimitMs);
                if (!self)
                    co_return;
            }
            for (int poll = 0; poll < kConfirmPolls; ++poll) {
                const bool confirmed = co_await isNetEasePlayingNow();
                if (!self)
                    co_return;
                if (confirmed) {
                    markNetEasePlaying(trackId);
                    break;
                }
                co_await scheduler.sleep(kConfirmPollPeriodMs);
                if (!self)
                    co_return;
            }
        }
    }

    co_await scheduler.sleep(kFocusGuardLateStopMs);
    if (self && self->m_focusGuard.generation() == generation)
        self->stopNetEaseFocusGuard();
}

bool RecordLibraryStore::isPendingNetEaseTrack(const QString& trackId) const
{
    return m_backend == LibraryBackend::netease && m_playingTrackId == trackId;
}

void RecordLibraryStore::markNetEasePlaying(const QString& trackId)
{
    if (m_playingTrackId != trackId)
        return;
    if (NowPlayingTarget* target = NowPlayingTarget::current())
        target->setIsPlaying(true);
}

// ---------------------------------------------------------------- focus guard

quint64 RecordLibraryStore::startNetEaseFocusGuard(const std::optional<RunningApplication>& front)
{
    return m_focusGuard.start(playbackWorkspace(), front);
}

void RecordLibraryStore::stopNetEaseFocusGuard()
{
    m_focusGuard.stop();
}

} // namespace halvane
