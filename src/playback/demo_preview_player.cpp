#include "playback/demo_preview_player.h"

#include "platform/telemetry.h"
#include "platform/installed.h"
#include "platform/logging.h"

#include <cmath>

namespace halvane {

DemoPreviewPlayer::DemoPreviewPlayer(Scheduler& scheduler, Telemetry& telemetry, MediaPlayerFactory makePlayer,
                                     QObject* parent)
    : QObject(parent),
      m_telemetry(telemetry),
      m_makePlayer(std::move(makePlayer)),
      m_tracks(DemoTrack::builtIn()),
      m_progressTimer(scheduler)
{
}

DemoPreviewPlayer::~DemoPreviewPlayer()
{
    stop();
}

DemoPreviewPlayer& DemoPreviewPlayer::shared()
{
    return Installed<DemoPreviewPlayer>::require("DemoPreviewPlayer");
}

int DemoPreviewPlayer::wrapIndex(qint64 index, int count)
{
    return int((index % count + count) % count);
}

const DemoTrack& DemoPreviewPlayer::currentTrack() const
{
    return m_tracks.at(qBound(0, m_selectedIndex, int(m_tracks.size()) - 1));
}

template <typename T>
void DemoPreviewPlayer::assign(T& field, T value, void (DemoPreviewPlayer::*changed)(T))
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)(value);
}

void DemoPreviewPlayer::setSelectedIndex(int index) { assign(m_selectedIndex, index, &DemoPreviewPlayer::selectedIndexChanged); }
void DemoPreviewPlayer::setPlaying(bool playing) { assign(m_isPlaying, playing, &DemoPreviewPlayer::isPlayingChanged); }
void DemoPreviewPlayer::setCurrentTime(double seconds) { assign(m_currentTime, seconds, &DemoPreviewPlayer::currentTimeChanged); }
void DemoPreviewPlayer::setDuration(double seconds) { assign(m_duration, seconds, &DemoPreviewPlayer::durationChanged); }

void DemoPreviewPlayer::play(int index)
{
    const int wrapped = wrapIndex(index, int(m_tracks.size()));
    setSelectedIndex(wrapped);
    const DemoTrack& row = m_tracks.at(wrapped);
    if (m_player && m_loadedTrackId == row.id) {
        m_player->play();
        setPlaying(true);
        return;
    }
    stop();
    const QUrl url(row.previewURL, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        setPlaying(false);
        return;
    }

    m_player.reset(m_makePlayer().release());
    if (!m_player) {
        setPlaying(false);
        return;
    }
    m_player->setSource(url);
    m_loadedTrackId = row.id;
    setCurrentTime(0);
    setDuration(kClipSeconds);
    m_progressTimer.startRepeating(kProgressIntervalMs, [this] { updateProgress(); });
    // Queued: the next clip replaces the player that sent the notice. A
    // notice of a player that is no longer ours is ignored.
    MediaPlayer* const source = m_player.get();
    m_endConnection = connect(
        source, &MediaPlayer::endOfMedia, this,
        [this, source] {
            if (m_player.get() == source)
                advanceAfterEnd();
        },
        Qt::QueuedConnection);
    // A clip that cannot load or play ends the playing state.
    m_errorConnection = connect(
        source, &MediaPlayer::errorOccurred, this,
        [this, source](const QString& message) {
            if (m_player.get() != source)
                return;
            qCWarning(lcPlayback, "Demo clip failed: %s", qUtf8Printable(message));
            stop();
            setPlaying(false);
        },
        Qt::QueuedConnection);
    m_player->play();
    setPlaying(true);
    m_telemetry.send(QStringLiteral("demoPlayed"), {{QStringLiteral("track"), row.title}});
}

void DemoPreviewPlayer::togglePlayback()
{
    if (m_isPlaying) {
        if (m_player)
            m_player->pause();
        setPlaying(false);
        return;
    }
    play(m_selectedIndex);
}

void DemoPreviewPlayer::step(int delta)
{
    const int count = int(m_tracks.size());
    const int index = wrapIndex(qint64(m_selectedIndex) + delta % count, count);
    setSelectedIndex(index);
    if (m_isPlaying) {
        play(index);
        return;
    }
    m_loadedTrackId.reset();
    setCurrentTime(0);
}

void DemoPreviewPlayer::seek(double seconds)
{
    if (std::isnan(seconds))
        return;
    const double target = qBound(0.0, seconds, m_duration);
    setCurrentTime(target);
    if (m_player)
        m_player->seek(target);
}

void DemoPreviewPlayer::stop()
{
    m_progressTimer.stop();
    disconnect(m_endConnection);
    disconnect(m_errorConnection);
    if (m_player) {
        m_player->pause();
        m_player.reset();
    }
    m_loadedTrackId.reset();
}

void DemoPreviewPlayer::endPreview()
{
    stop();
    setPlaying(false);
    setCurrentTime(0);
}

void DemoPreviewPlayer::updateProgress()
{
    if (!m_player)
        return;
    const double position = m_player->position();
    if (std::isfinite(position))
        setCurrentTime(position);
    const double length = m_player->duration();
    if (std::isfinite(length) && length > 0)
        setDuration(length);
}

void DemoPreviewPlayer::advanceAfterEnd()
{
    play(m_selectedIndex + 1);
}

} // namespace halvane
