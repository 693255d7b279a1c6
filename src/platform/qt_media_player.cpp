#include "platform/qt_media_player.h"

#include "platform/resource_file_copy.h"

#include <cmath>

namespace halvane {

std::unique_ptr<MediaPlayer> MediaPlayer::create()
{
    return std::make_unique<QtMediaPlayer>();
}

QtMediaPlayer::QtMediaPlayer(QObject* parent) : MediaPlayer(parent)
{
    m_player.setAudioOutput(&m_output);
    connect(&m_player, &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) { Q_EMIT positionChanged(ms / 1000.0); });
    connect(&m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { Q_EMIT durationChanged(ms / 1000.0); });
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { Q_EMIT stateChanged(stateOf(state)); });
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            Q_EMIT endOfMedia();
    });
    connect(&m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) { Q_EMIT errorOccurred(message); });
}

void QtMediaPlayer::setSource(const QUrl& source)
{
    m_source = source;
    const QUrl playable = ResourceFileCopy::playable(source);
    if (!source.isEmpty() && playable.isEmpty()) {
        m_player.setSource(QUrl());
        // Queued, as the player's own errors arrive after setSource returns.
        QMetaObject::invokeMethod(
            this, [this, source] { Q_EMIT errorOccurred(QStringLiteral("No packaged media at ") + source.toString()); },
            Qt::QueuedConnection);
        return;
    }
    m_player.setSource(playable);
}

QUrl QtMediaPlayer::source() const { return m_source; }
void QtMediaPlayer::play() { m_player.play(); }
void QtMediaPlayer::pause() { m_player.pause(); }

void QtMediaPlayer::seek(double seconds)
{
    if (std::isfinite(seconds))
        m_player.setPosition(qMax<qint64>(0, std::llround(seconds * 1000.0)));
}

double QtMediaPlayer::position() const { return m_player.position() / 1000.0; }
double QtMediaPlayer::duration() const { return m_player.duration() / 1000.0; }
MediaPlayer::State QtMediaPlayer::state() const { return stateOf(m_player.playbackState()); }

MediaPlayer::State QtMediaPlayer::stateOf(QMediaPlayer::PlaybackState state)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        return State::playing;
    case QMediaPlayer::PausedState:
        return State::paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return State::stopped;
}

} // namespace halvane
