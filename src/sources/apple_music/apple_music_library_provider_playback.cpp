// Playback of the Apple Music provider: the built-in player, the Music app,
// the fall-backs between them and the checks after a dispatch.
#include "sources/apple_music/apple_music_library_provider.h"

#include "platform/clock.h"
#include "platform/logging.h"
#include "sources/apple_music/apple_music_song_mapping.h"
#include "sources/apple_music/apple_music_store_access.h"
#include "sources/apple_music/music_app_bridge.h"
#include "sources/apple_music/music_app_scripts.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvane {

QCoro::Task<> AppleMusicLibraryProvider::playTrack(QString trackId)
{
    const QPointer<AppleMusicLibraryProvider> self(this);
    // The number is taken before the first wait, so an older play that is still suspended finds
    // itself outdated when it resumes. If play A holds 5 and play B then takes 6, A's lookup
    // returns, 5 is not 6, and A ends without publishing anything.
    const quint64 generation = ++m_playGeneration;   // wraps at the top
    const QCoro::Task<std::optional<MusicLibrarySong>> lookup = lookUpSong(trackId);
    const std::optional<MusicLibrarySong> song = co_await lookup;
    if (!self || !isCurrent(generation))
        co_return;

    const PlayMetadata metadata = playMetadata(song, trackId);
    // An empty title means that neither the library nor the shelf could name the song. The fields
    // of the previous song and the active engine stay as they are, but the raised generation has
    // already called off that song's pending checks.
    if (metadata.title.isEmpty()) {
        setLastError(kSongNotFound);
        qCWarning(lcAppleMusic, "playTrack failed: song not found for id=%s", qUtf8Printable(trackId));
        co_return;
    }
    // The new song is shown before an engine has accepted it. The failure paths further on take
    // the playing state back.
    publishDispatch(metadata);
    // The built-in player needs a library song to queue. A track known only from the shelf has
    // just its texts, which is enough for the Music app's lookup. A constrained path has no say
    // here, only an expensive one.
    const Engine engine = (m_lastPathIsExpensive || !song) ? Engine::musicApp : Engine::builtIn;
    switchEngine(engine);
    if (engine == Engine::builtIn) {
        const QCoro::Task<> play = playOnBuiltIn(*song, metadata, generation);
        co_await play;
        co_return;
    }
    qCDebug(lcAppleMusic, "Smart Dual-Engine [musicApp] playTrack: %s (isExpensive=%d)", qUtf8Printable(metadata.title),
            int(m_lastPathIsExpensive));
    const QCoro::Task<> handOver = playInMusicApp(metadata, generation);
    co_await handOver;
}

QCoro::Task<std::optional<MusicLibrarySong>> AppleMusicLibraryProvider::lookUpSong(QString trackId)
{
    const auto known = m_songMap.constFind(trackId);
    if (known != m_songMap.cend()) {
        // The song is copied out of the map, so the result does not depend on the map, which the
        // next library read replaces.
        const MusicLibrarySong song = *known;
        co_return song;
    }
    const auto request = m_library.fetchSong(trackId);
    const MusicLibraryResult<std::optional<MusicLibrarySong>> response = co_await request;
    // A failed request and an unknown id both end as none. playTrack can still go on with the
    // shelf's texts. Only locals are used after the wait, so no guarded pointer is needed.
    if (!response.succeeded())
        co_return std::nullopt;
    const std::optional<MusicLibrarySong> song = *response.value;
    co_return song;
}

AppleMusicLibraryProvider::PlayMetadata
AppleMusicLibraryProvider::playMetadata(const std::optional<MusicLibrarySong>& song, const QString& trackId) const
{
    // Each field falls back by itself: first the library song, then the shelf track, then a
    // default. A song without an album title thus takes the shelf's album, or its own title when
    // the shelf has no such track.
    const std::optional<LibraryTrack> track = m_store ? m_store->shelfTrack(trackId) : std::nullopt;
    PlayMetadata metadata;
    metadata.title = song ? song->title : track ? track->title : QString();
    metadata.artist = song ? song->artistName : track ? track->artist : QString();
    if (song && song->albumTitle)
        metadata.album = *song->albumTitle;
    else
        metadata.album = track ? track->albumName : metadata.title;
    if (song && song->duration)
        metadata.duration = *song->duration;
    else
        metadata.duration = track ? track->duration : AppleMusicSongMapping::kFallbackDuration;
    std::optional<QUrl> artwork;
    if (song && song->artwork)
        artwork = song->artwork->url(kPlayArtworkSize, kPlayArtworkSize);
    // The song's artwork comes first, then the shelf's cover, else none.
    metadata.artworkURL = artwork ? std::optional<QString>(artwork->toString(QUrl::FullyEncoded))
                                  : track ? track->coverURL : std::nullopt;
    return metadata;
}

void AppleMusicLibraryProvider::publishDispatch(const PlayMetadata& metadata)
{
    m_currentSongTitle = metadata.title;
    m_currentArtistName = metadata.artist;
    m_currentAlbumTitle = metadata.album;
    m_currentDuration = metadata.duration;
    m_currentArtworkURL = metadata.artworkURL;
    // Sent after the five fields are set, so that a listener reading them sees one song and not a
    // mix of two.
    Q_EMIT nowPlayingChanged();
    setCurrentTime(0);
    setExternalTrackTitle(metadata.title);
    setExternalPlayerStopped(false);
    // A pause asked for during the previous song must not count for this one: it would make both
    // checks after the dispatch give up and end the grace periods of the state tick.
    m_userRequestedPause = false;
    // Starts the grace period. Until it is over, the state tick does not take an engine that has
    // yet to start for a stopped one.
    m_lastPlayDispatchedAtMs = m_clock.nowMs();
    setPlaying(true);
    setLastError(std::nullopt);
}

void AppleMusicLibraryProvider::switchEngine(Engine engine)
{
    // The engine being left is silenced so that two songs do not sound at once. This compares with
    // the old engine, so it has to come before setActiveEngine. The Music app's pause is sent
    // without waiting for it.
    if (engine != m_activeEngine) {
        if (m_activeEngine == Engine::musicApp)
            runDetached(MusicAppScripts::pause());
        else
            m_library.applicationPlayer().pause();
    }
    setActiveEngine(engine);
}

QCoro::Task<> AppleMusicLibraryProvider::playOnBuiltIn(MusicLibrarySong song, PlayMetadata metadata,
                                                       quint64 generation)
{
    const QPointer<AppleMusicLibraryProvider> self(this);
    qCDebug(lcAppleMusic, "Smart Dual-Engine [builtIn] playTrack: %s (isExpensive=%d)", qUtf8Printable(metadata.title),
            int(m_lastPathIsExpensive));
    ApplicationMusicPlayer& player = m_library.applicationPlayer();
    player.setQueue(song);
    const QCoro::Task<std::optional<QString>> prepare = player.prepareToPlay();
    std::optional<QString> error = co_await prepare;
    if (!self)
        co_return;
    // Only the success path checks the generation here, because the fall-back makes the same check
    // itself. An outdated play therefore neither starts the player nor hands over.
    if (!error) {
        if (!isCurrent(generation))
            co_return;
        const QCoro::Task<std::optional<QString>> play = player.play();
        error = co_await play;
        if (!self)
            co_return;
    }
    // Errors from preparing and from playing meet here and take the same way to the Music app.
    if (error) {
        const QCoro::Task<> fallBack = fallBackAfterBuiltInError(*error, metadata, generation);
        co_await fallBack;
        co_return;
    }
    qCDebug(lcAppleMusic, "Smart Dual-Engine [builtIn] play() succeeded: %s", qUtf8Printable(metadata.title));
    // Not awaited, so playTrack ends once the player has accepted the song.
    builtInSilentStopWatchdog(generation, metadata);   // runs on by itself
}

QCoro::Task<> AppleMusicLibraryProvider::fallBackAfterBuiltInError(QString error, PlayMetadata metadata,
                                                                   quint64 generation)
{
    if (!isCurrent(generation))
        co_return;
    qCWarning(lcAppleMusic, "Smart Dual-Engine [builtIn] error (%s) — falling back to [musicApp]", qUtf8Printable(error));
    setActiveEngine(Engine::musicApp);
    // The Music app gets a grace period of its own. If the dispatch was at 0 ms and the hand-over
    // at 2500 ms, a "stopped" reply at 3000 ms is 500 ms old by this clock and is ignored; counted
    // from 0 it would pass the 2800 ms limit and clear the playing state.
    m_lastPlayDispatchedAtMs = m_clock.nowMs();
    const QCoro::Task<> handOver = playInMusicApp(metadata, generation);
    co_await handOver;
}

// Catches a player that reported success and then stopped without an error. It looks after 1200
// ms, inside the 2200 ms grace period, so the state tick has not yet reported the stop. The
// metadata comes by value because this task outlives its caller.
QCoro::Task<> AppleMusicLibraryProvider::builtInSilentStopWatchdog(quint64 generation, PlayMetadata metadata)
{
    const QPointer<AppleMusicLibraryProvider> self(this);
    const QCoro::Task<> sleep = m_scheduler.sleep(kSilentStopCheckMs);
    co_await sleep;
    if (!self || !isCurrent(generation) || m_userRequestedPause || m_activeEngine != Engine::builtIn
        || !isAppleMusicActive())
        co_return;
    ApplicationMusicPlayer& player = m_library.applicationPlayer();
    // Both signs are needed: stopped at 0.2 s hands over, stopped at 0.9 s is left alone. The
    // negated comparison also leaves the song alone when the time is not a number.
    if (player.playbackStatus() != ApplicationMusicPlayer::Status::stopped
        || !(player.playbackTime() < kSilentStopMaxPlayedSeconds))
        co_return;
    qCWarning(lcAppleMusic, "Smart Dual-Engine [builtIn] silently dropped to stopped — auto-falling back to [musicApp]");
    player.pause();
    setActiveEngine(Engine::musicApp);
    m_lastPlayDispatchedAtMs = m_clock.nowMs();
    const QCoro::Task<> handOver = playInMusicApp(metadata, generation);
    co_await handOver;
}

QCoro::Task<> AppleMusicLibraryProvider::playInMusicApp(PlayMetadata metadata, quint64 generation)
{
    const QPointer<AppleMusicLibraryProvider> self(this);
    // A text that cannot travel in a script finds nothing.
    const std::optional<QString> script =
        MusicAppScripts::playByLookup(metadata.title, metadata.artist, metadata.album);
    std::optional<QString> output;
    if (script) {
        const QCoro::Task<std::optional<QString>> run = m_musicApp.run(*script);
        output = co_await run;
        if (!self)
            co_return;
    }
    // The script may answer after a newer play has begun. Its result is dropped then, so it cannot
    // overwrite that play's error or playing state.
    if (!isCurrent(generation))
        co_return;
    // An output of none, from a script that could not be built or a run without a result, does not
    // equal "ok" and is treated as a failure. On success the script is therefore known to exist
    // when it is handed on below.
    if (output == QStringLiteral("ok")) {
        qCDebug(lcAppleMusic, "Music.app playTrack succeeded: %s", qUtf8Printable(metadata.title));
        setLastError(std::nullopt);
        musicAppRetryWatchdog(generation, *script);   // runs on by itself
        co_return;
    }
    qCWarning(lcAppleMusic, "Music.app playTrack failed (result=%s)", output ? qUtf8Printable(*output) : "nil");
    setLastError(kMusicAppNoMatch);
    // Takes back the playing state that publishDispatch set in advance.
    setPlaying(false);
}

QCoro::Task<> AppleMusicLibraryProvider::musicAppRetryWatchdog(quint64 generation, QString script)
{
    const QPointer<AppleMusicLibraryProvider> self(this);
    const QCoro::Task<> sleep = m_scheduler.sleep(kMusicAppRetryCheckMs);
    co_await sleep;
    if (!self || !isCurrent(generation) || m_userRequestedPause || !isAppleMusicActive())
        co_return;
    const QCoro::Task<std::optional<QString>> ask = m_musicApp.run(MusicAppScripts::playerState());
    const std::optional<QString> state = co_await ask;
    // Asked again because the state query was a second wait, during which the user may have paused
    // or chosen another song.
    if (!self || !isCurrent(generation) || m_userRequestedPause)
        co_return;
    if (!state || state->toLower() != QStringLiteral("stopped"))
        co_return;
    qCWarning(lcAppleMusic, "Music.app dropped to stopped right after playTrack (network reset), retrying once");
    // Renewed so that the retry gets the full 2800 ms before a "stopped" reply is believed. No new
    // check is started after it, which keeps this to one retry.
    m_lastPlayDispatchedAtMs = m_clock.nowMs();
    const QCoro::Task<std::optional<QString>> retry = m_musicApp.run(script);
    co_await retry;   // the output is not looked at
}

QCoro::Task<> AppleMusicLibraryProvider::togglePlayPause()
{
    const QPointer<AppleMusicLibraryProvider> self(this);
    // Read before setPlaying changes it, since the engine command below depends on the old value.
    // The display flips at once and does not wait for the engine.
    const bool wasPlaying = m_isPlaying;
    // Pausing sets the flag, so the checks after a dispatch do not start the song again; resuming
    // clears it.
    m_userRequestedPause = wasPlaying;
    setPlaying(!wasPlaying);
    if (m_activeEngine == Engine::musicApp) {
        const QCoro::Task<std::optional<QString>> command =
            m_musicApp.run(MusicAppScripts::command(wasPlaying ? QStringLiteral("pause") : QStringLiteral("play")));
        co_await command;
        co_return;
    }
    ApplicationMusicPlayer& player = m_library.applicationPlayer();
    if (wasPlaying) {
        player.pause();
        co_return;
    }
    const QCoro::Task<std::optional<QString>> play = player.play();
    co_await play;   // an error is left for the state tick to show
}

void AppleMusicLibraryProvider::pause()
{
    // Besides stopping those checks, the flag lets the state tick believe a stopped engine at
    // once, even within the grace period.
    m_userRequestedPause = true;
    setPlaying(false);
    if (m_activeEngine == Engine::musicApp)
        runDetached(MusicAppScripts::pause());
    else
        m_library.applicationPlayer().pause();
}

void AppleMusicLibraryProvider::seek(double seconds)
{
    // Not a number, negative or endless: the start.
    const double time = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    // Shown before the engine has moved. There is no upper limit here: a time beyond the song's
    // end is passed on as it is.
    setCurrentTime(time);
    if (m_activeEngine == Engine::musicApp)
        runDetached(MusicAppScripts::setPosition(time));
    else
        m_library.applicationPlayer().setPlaybackTime(time);
}

void AppleMusicLibraryProvider::runDetached(const QString& script)
{
    m_musicApp.run(script);   // the task runs on after it is dropped
}

qint64 AppleMusicLibraryProvider::sinceLastDispatchMs() const
{
    // The largest value lies beyond both grace periods, so with no dispatch yet the engines' state
    // is believed at once.
    if (!m_lastPlayDispatchedAtMs)
        return std::numeric_limits<qint64>::max();
    return m_clock.nowMs() - *m_lastPlayDispatchedAtMs;
}

} // namespace halvane
