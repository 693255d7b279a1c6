/*
 * Shows playback state on the caller's side while a worker on the media thread drives the real
 * player. Each command is counted and queued through send(), and the local state, position or
 * duration is set at once to what the command should lead to. The worker's reports return to
 * apply(), which accepts one only when its count of handled commands equals the number sent. End
 * of media and errors are passed straight on as signals.
 */
#include "platform/qt_media_player.h"

#include "platform/media_thread.h"
#include "platform/qt_media_player_worker.h"
#include "platform/resource_file_copy.h"

#include <QMediaPlayer>

#include <cmath>

namespace halvane {

std::unique_ptr<MediaPlayer> MediaPlayer::create()
{
    return std::make_unique<QtMediaPlayer>();
}

namespace {

MediaPlayer::State stateOf(int state)
{
    switch (QMediaPlayer::PlaybackState(state)) {
    case QMediaPlayer::PlayingState:
        return MediaPlayer::State::playing;
    case QMediaPlayer::PausedState:
        return MediaPlayer::State::paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return MediaPlayer::State::stopped;
}

} // namespace

QtMediaPlayer::QtMediaPlayer(QObject* parent)
    : MediaPlayer(parent)
    , m_worker(new QtMediaPlayerWorker)
{
    // The worker is made without a parent because Qt refuses to move an object that has one to
    // another thread.
    m_worker->moveToThread(MediaThread::get());
    connect(m_worker, &QtMediaPlayerWorker::reported, this, &QtMediaPlayer::apply);
    connect(m_worker, &QtMediaPlayerWorker::ended, this, &MediaPlayer::endOfMedia);
    connect(m_worker, &QtMediaPlayerWorker::failed, this, &MediaPlayer::errorOccurred);
}

QtMediaPlayer::~QtMediaPlayer()
{
    // The worker's player is stopped and dropped on its own thread.
    disconnect(m_worker, nullptr, this, nullptr);
    m_worker->deleteLater();
}

void QtMediaPlayer::send(std::function<void(QtMediaPlayerWorker&)> command)
{
    // Counted before posting, so a report made for earlier commands no longer matches: after
    // play() and pause() the count is 2, and the report that carries 1 is dropped in apply().
    ++m_sent;
    QtMediaPlayerWorker* worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, command = std::move(command)] { command(*worker); },
                              Qt::QueuedConnection);
}

void QtMediaPlayer::setSource(const QUrl& source)
{
    m_source = source;
    setState(State::stopped);
    setPosition(0);
    setDuration(0);
    const QUrl playable = ResourceFileCopy::playable(source);
    // An empty source is no error: playable() returns it unchanged and it goes to the worker
    // below, which unloads the media.
    if (!source.isEmpty() && playable.isEmpty()) {
        send([](QtMediaPlayerWorker& worker) { worker.setSource(QUrl()); });
        // Queued, as the player's own errors arrive after setSource returns.
        QMetaObject::invokeMethod(
            this, [this, source] { Q_EMIT errorOccurred(QStringLiteral("No packaged media at ") + source.toString()); },
            Qt::QueuedConnection);
        return;
    }
    send([playable](QtMediaPlayerWorker& worker) { worker.setSource(playable); });
}

QUrl QtMediaPlayer::source() const { return m_source; }

void QtMediaPlayer::play()
{
    send([](QtMediaPlayerWorker& worker) { worker.play(); });
    setState(State::playing);
}

void QtMediaPlayer::pause()
{
    send([](QtMediaPlayerWorker& worker) { worker.pause(); });
    setState(State::paused);
}

void QtMediaPlayer::seek(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    // Rounded to whole milliseconds, the unit of the reports: 12.3456 becomes 12346 and reads back
    // as 12.346, and -2 becomes 0.
    const qint64 ms = qMax<qint64>(0, std::llround(seconds * 1000.0));
    send([ms](QtMediaPlayerWorker& worker) { worker.seek(ms); });
    setPosition(ms / 1000.0);
}

double QtMediaPlayer::position() const { return m_position; }
double QtMediaPlayer::duration() const { return m_duration; }
MediaPlayer::State QtMediaPlayer::state() const { return m_state; }

void QtMediaPlayer::apply(int handled, int state, qint64 positionMs, qint64 durationMs)
{
    if (handled != m_sent)
        return;   // the player has yet to catch up with a later command
    setDuration(durationMs / 1000.0);
    setPosition(positionMs / 1000.0);
    setState(stateOf(state));
}

void QtMediaPlayer::setState(State state)
{
    // Equal values emit nothing, so a report that confirms what a command already set stays
    // silent.
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void QtMediaPlayer::setPosition(double seconds)
{
    if (seconds == m_position)
        return;
    m_position = seconds;
    Q_EMIT positionChanged(seconds);
}

void QtMediaPlayer::setDuration(double seconds)
{
    if (seconds == m_duration)
        return;
    m_duration = seconds;
    Q_EMIT durationChanged(seconds);
}

} // namespace halvane
