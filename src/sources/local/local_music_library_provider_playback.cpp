// Local playback: one file at a time through the platform media player, its
// position mirrored four times a second, the next track at the end of a file.
#include "sources/local/local_music_library_provider.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

#include "platform/logging.h"
#include "sources/local/local_playback_host.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace halvane {

namespace {

const QString kMissingFileText = QStringLiteral("找不到本地音频文件：");
const QString kUnplayableFileText = QStringLiteral("无法播放本地音频文件：");
// Lower bound for the shown length and for the seek range, so a track of unknown length (0) still
// has a range of 0 to 1 second.
constexpr double kMinimumDuration = 1.0;   // seconds

} // namespace

void LocalMusicLibraryProvider::play(const LibraryTrack& track)
{
    const std::optional<QString> path = filePath(track.id);
    // The new file is opened before the old player is touched, so one test below covers both an id
    // without a path and a file that does not open.
    LocalPlaybackFile file = path ? LocalPlaybackFile(*path) : LocalPlaybackFile();
    if (!file.isOpen()) {
        const bool missing = !path || file.failure() == LocalPlaybackFile::Failure::missing;
        qCWarning(lcLocalMusic, "Local file %s for track %s", missing ? "missing" : "unreadable",
                  qUtf8Printable(track.title));
        failToPlay(track, (missing ? kMissingFileText : kUnplayableFileText) + track.title);
        return;
    }
    if (!m_deps.makePlayer)
        return;

    // The file before stops, and goes, before the next one starts.
    removePlayerObservers();
    if (m_player)
        m_player->pause();
    // The player goes before m_playingFile is overwritten, because it reads from that file; the
    // other order would pull the file away under a live player.
    m_player.reset();
    m_playingFile = std::move(file);
    m_player = m_deps.makePlayer();
    m_player->setSource(m_playingFile.playerUrl());

    showCurrentTrack(track);
    // Taken from the track's own data, at least 1 second, before the player can report a length;
    // the lyrics reader gets this value.
    const double duration = m_currentDuration;
    // Set ahead of the player's start, so the interface shows playing at once; the progress tick
    // later replaces it with the player's real state.
    setIsPlaying(true);

    followProgress();
    // The position is followed while the player plays: paused, nothing ticks.
    connect(m_player.get(), &MediaPlayer::stateChanged, this, [this](MediaPlayer::State state) {
        if (state == MediaPlayer::State::playing && !m_progressTimer.isActive())
            followProgress();
    });
    // Queued, so the handlers never run inside the player's own signal and
    // may replace the player.
    connect(m_player.get(), &MediaPlayer::endOfMedia, this, &LocalMusicLibraryProvider::handleEndOfFile,
            Qt::QueuedConnection);
    connect(m_player.get(), &MediaPlayer::errorOccurred, this, &LocalMusicLibraryProvider::handlePlayerError,
            Qt::QueuedConnection);
    m_player->play();

    // A QCoro task starts at once and runs on after its Task object is dropped, so playback does
    // not wait for the lyrics.
    attachLyrics(track.id, duration);
}

void LocalMusicLibraryProvider::showCurrentTrack(const LibraryTrack& track)
{
    m_currentTrackId = track.id;
    m_currentSongTitle = track.title;
    m_currentArtistName = track.artist;
    m_currentAlbumTitle = track.albumName;
    m_currentArtworkURL = track.coverURL;
    // One signal serves all five fields, so it is sent only once they all belong to the new track.
    Q_EMIT nowPlayingChanged();
    // A length of 0 becomes 1.0, and so does a NaN: std::max returns its first argument when the
    // comparison is false.
    setCurrentDuration(std::max(kMinimumDuration, track.duration));
    setCurrentTime(0);
}

void LocalMusicLibraryProvider::failToPlay(const LibraryTrack& track, const QString& message)
{
    // Stopping leaves the old track's title and id in place; the next call replaces them with
    // those of the track that failed.
    stopPlayback();
    showCurrentTrack(track);
    setLastError(message);
    // Another source may be the one on show, so the now-playing display and the message are left
    // alone unless the local one is active.
    if (LocalPlaybackHost* host = m_deps.host; host && host->isLocalBackendActive()) {
        host->setNowPlayingIsPlaying(false);
        host->setNowPlayingPosition(0);
        host->showMessage(message);
    }
}

void LocalMusicLibraryProvider::followProgress()
{
    m_progressTimer.startRepeating(kProgressIntervalMs, [this] { updateProgress(); });
}

void LocalMusicLibraryProvider::updateProgress()
{
    if (!m_player)
        return;
    const double position = m_player->position();
    // A position or length the player cannot give yet is ignored. With a length of 0 just after
    // the start, the value from the track's tags stays in place.
    if (std::isfinite(position) && position >= 0)
        setCurrentTime(position);
    const double duration = m_player->duration();
    if (std::isfinite(duration) && duration > 0)
        setCurrentDuration(duration);
    // After a pause, one more tick sees the state, records it and ends the timer; the stateChanged
    // handler in play() starts it again on resume.
    setIsPlaying(m_player->state() == MediaPlayer::State::playing);
    if (!m_isPlaying)
        m_progressTimer.stop();   // the player's next start follows it again

    LocalPlaybackHost* host = m_deps.host;
    if (host && host->isLocalBackendActive() && host->hasNowPlayingTrack()) {
        host->setNowPlayingPosition(m_currentTime);
        // The position is sent on each tick, the playing flag only when it differs, so the host is
        // not told the same state four times a second.
        if (host->nowPlayingIsPlaying() != m_isPlaying)
            host->setNowPlayingIsPlaying(m_isPlaying);
    }
}

void LocalMusicLibraryProvider::handleEndOfFile()
{
    LocalPlaybackHost* host = m_deps.host;
    if (!host || !host->isLocalBackendActive())
        return;
    // Cleared before the host picks the next track; with nothing in the filtered list, this is the
    // state that remains.
    setIsPlaying(false);
    const QList<RecordAlbumItem> items = host->filteredItems();
    if (!items.isEmpty())
        host->playNext(items, 0);
}

void LocalMusicLibraryProvider::handlePlayerError(const QString& message)
{
    // Reported by the player of the current file only: a replaced player's
    // signals were disconnected.
    const QString text = kUnplayableFileText + m_currentSongTitle;
    setLastError(text);
    qCWarning(lcLocalMusic, "A local file failed to play (%s)", qUtf8Printable(message));
    // Observers go before the pause, so the state change it causes does not come back into this
    // provider. The user sees the track's title, while the player's own message goes only to the
    // log.
    removePlayerObservers();
    if (m_player)
        m_player->pause();
    setIsPlaying(false);
    if (m_deps.host && m_deps.host->isLocalBackendActive()) {
        m_deps.host->setNowPlayingIsPlaying(false);
        m_deps.host->showMessage(text);
    }
}

void LocalMusicLibraryProvider::togglePlayPause()
{
    LocalPlaybackHost* host = m_deps.host;
    if (m_player) {
        if (m_isPlaying)
            m_player->pause();
        else
            m_player->play();
        // The stateChanged handler restarts the timer but does not write m_isPlaying, so the flag
        // still has the value the branch above tested and the flip agrees with it.
        setIsPlaying(!m_isPlaying);
        if (host)
            host->setNowPlayingIsPlaying(m_isPlaying);
        return;
    }
    if (!host)
        return;
    // Without a player, the track the host calls playing is looked up on the shelf and started
    // from its file; an id that is not there falls through to the first record shown.
    if (const std::optional<QString> playingId = host->playingTrackId()) {
        const QList<LibraryTrack> shelf = host->shelfTracks();
        const auto found = std::find_if(shelf.cbegin(), shelf.cend(),
                                        [&](const LibraryTrack& track) { return track.id == *playingId; });
        if (found != shelf.cend()) {
            play(*found);
            return;
        }
    }
    const QList<RecordAlbumItem> items = host->filteredItems();
    if (!items.isEmpty())
        host->playTrack(items.first(), 0);
}

void LocalMusicLibraryProvider::pause()
{
    if (m_player)
        m_player->pause();
    setIsPlaying(false);
    if (m_deps.host)
        m_deps.host->setNowPlayingIsPlaying(false);
}

void LocalMusicLibraryProvider::seek(double seconds)
{
    const double upper = std::max(kMinimumDuration, m_currentDuration);
    // With a length of 200, 250 gives 200, -5 gives 0 and NaN gives 0. NaN is taken out first
    // because comparisons with it are false and std::min would not clamp it reliably.
    double value = std::isnan(seconds) ? 0 : std::min(upper, seconds);
    if (!(value >= 0))
        value = 0;
    // Set at once and not left to the tick, since a paused player has no timer running to bring
    // the new position in.
    setCurrentTime(value);
    if (m_deps.host && m_deps.host->hasNowPlayingTrack())
        m_deps.host->setNowPlayingPosition(value);
    if (m_player)
        m_player->seek(value);
}

void LocalMusicLibraryProvider::stopPlayback()
{
    removePlayerObservers();
    if (m_player) {
        m_player->pause();
        m_player.reset();
    }
    // Releases the file only after the player that reads it is gone. The current track's id and
    // title are kept; only the playing state and the position are cleared.
    m_playingFile = LocalPlaybackFile();
    setIsPlaying(false);
    setCurrentTime(0);
}

void LocalMusicLibraryProvider::removePlayerObservers()
{
    m_progressTimer.stop();
    // Cuts just the connections that end in this object; other listeners of the player keep
    // theirs.
    if (m_player)
        disconnect(m_player.get(), nullptr, this, nullptr);
}

QFuture<std::optional<QList<LyricLine>>> LocalMusicLibraryProvider::loadLyrics(const QString& trackId, double duration)
{
    const std::optional<QString> path = filePath(trackId);
    if (!path || !m_deps.readLyrics)
        return QtFuture::makeReadyFuture(std::optional<QList<LyricLine>>());
    // The path is looked up before the worker starts, because filePath() writes to the cache,
    // which has no lock. The worker gets copies of the reader and the path and no access to the
    // provider.
    return QtConcurrent::run(m_deps.readLyrics, *path, duration);
}

// The id is taken by value because the coroutine outlives the call in play(); a reference to the
// caller's track could dangle after the wait.
QCoro::Task<> LocalMusicLibraryProvider::attachLyrics(QString trackId, double duration)
{
    // Awaited on the GUI thread; a provider gone meanwhile, or a track no
    // longer current, drops the result. (A QFuture continuation with this
    // provider as its context would post to a destroyed object.)
    QPointer<LocalMusicLibraryProvider> self(this);
    const std::optional<QList<LyricLine>> lines = co_await loadLyrics(trackId, duration);
    // `self` has to be tested first, since the tests after it read members. Comparing the ids
    // drops lyrics that arrive after the user has moved on to another track.
    if (!self || !lines || m_currentTrackId != trackId || !m_deps.host || !m_deps.host->hasNowPlayingTrack())
        co_return;
    m_deps.host->setNowPlayingLyrics(*lines);
}

void LocalMusicLibraryProvider::setIsPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

void LocalMusicLibraryProvider::setCurrentTime(double seconds)
{
    // Exact comparison is enough here: it only suppresses repeats. A NaN would never compare equal
    // and would signal each time, but seek() and updateProgress() filter it out before calling.
    if (seconds == m_currentTime)
        return;
    m_currentTime = seconds;
    Q_EMIT currentTimeChanged();
}

void LocalMusicLibraryProvider::setCurrentDuration(double seconds)
{
    if (seconds == m_currentDuration)
        return;
    m_currentDuration = seconds;
    Q_EMIT currentDurationChanged();
}

} // namespace halvane
