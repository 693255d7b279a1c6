/*
 * Runs one QMediaPlayer for commands queued from another thread. Each command gets the player
 * through player(), acts on it and ends in handled(), which counts it and reports. The player's
 * own changes of position, duration and state report too, with the count as it then stands.
 */
#include "platform/qt_media_player_worker.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace halvane {

QtMediaPlayerWorker::~QtMediaPlayerWorker()
{
    // The player is a child, deleted only after this destructor body, so its last signals must not
    // reach a half-destroyed worker.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
}

QMediaPlayer& QtMediaPlayerWorker::player()
{
    if (m_player)
        return *m_player;
    m_output = new QAudioOutput(this);
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::positionChanged, this, &QtMediaPlayerWorker::report);
    connect(m_player, &QMediaPlayer::durationChanged, this, &QtMediaPlayerWorker::report);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &QtMediaPlayerWorker::report);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            Q_EMIT ended();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) { Q_EMIT failed(message); });
    return *m_player;
}

void QtMediaPlayerWorker::setSource(const QUrl& source)
{
    player().setSource(source);
    handled();
}

void QtMediaPlayerWorker::play()
{
    player().play();
    handled();
}

void QtMediaPlayerWorker::pause()
{
    player().pause();
    handled();
}

void QtMediaPlayerWorker::seek(qint64 ms)
{
    player().setPosition(ms);
    handled();
}

void QtMediaPlayerWorker::handled()
{
    // Raised first, so the report includes this command; report() needs the player, which player()
    // has made by then.
    ++m_handled;
    report();
}

void QtMediaPlayerWorker::report()
{
    Q_EMIT reported(m_handled, int(m_player->playbackState()), m_player->position(), m_player->duration());
}

} // namespace halvane
