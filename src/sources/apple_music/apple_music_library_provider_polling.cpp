// The state tick of the Apple Music provider: it follows the active engine
// and feeds play state, position and the engine's own title back.
#include "sources/apple_music/apple_music_library_provider.h"

#include "model/genre_classifier.h"
#include "sources/apple_music/music_app_bridge.h"
#include "sources/apple_music/music_app_poll_reply.h"
#include "sources/apple_music/music_app_scripts.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace halvane {

void AppleMusicLibraryProvider::pollPlaybackState()
{
    if (!isAppleMusicActive())
        return;
    if (m_activeEngine == Engine::builtIn) {
        pollBuiltInPlayer();
        return;
    }
    if (m_isPollingMusicApp)
        return;   // one poll at a time
    if (!m_musicApp.isMusicAppRunning()) {
        setPlaying(false);
        return;
    }
    m_isPollingMusicApp = true;
    pollMusicApp();   // runs on by itself
}

QCoro::Task<> AppleMusicLibraryProvider::pollMusicApp()
{
    const QPointer<AppleMusicLibraryProvider> self(this);
    const QCoro::Task<std::optional<QString>> poll = m_musicApp.run(MusicAppScripts::poll());
    const std::optional<QString> output = co_await poll;
    if (self)
        applyMusicAppPoll(output);
}

void AppleMusicLibraryProvider::pollBuiltInPlayer()
{
    const ApplicationMusicPlayer& player = m_library.applicationPlayer();
    const ApplicationMusicPlayer::Status status = player.playbackStatus();
    const bool playingNow = status == ApplicationMusicPlayer::Status::playing;
    // A player that has not started yet right after a dispatch is given time.
    if (!m_userRequestedPause && sinceLastDispatchMs() < kBuiltInGraceMs && !playingNow)
        return;
    setPlaying(playingNow);
    const double time = player.playbackTime();
    if (std::isfinite(time) && time >= 0)
        setCurrentTime(time);
    setExternalPlayerStopped(status == ApplicationMusicPlayer::Status::stopped);
}

void AppleMusicLibraryProvider::applyMusicAppPoll(const std::optional<QString>& output)
{
    m_isPollingMusicApp = false;
    const std::optional<MusicAppPollReply> reply = MusicAppPollReply::parse(output);
    if (!reply)
        return;
    if (reply->state == QStringLiteral("stopped")) {
        // Right after a dispatch the Music app may not have started yet.
        if (m_userRequestedPause || sinceLastDispatchMs() >= kMusicAppStoppedGraceMs) {
            setPlaying(false);
            setExternalPlayerStopped(true);
        }
        return;
    }
    setExternalPlayerStopped(false);
    setExternalTrackTitle(reply->name);
    // A reply about another track says nothing about the dispatched one.
    if (!m_currentSongTitle.isEmpty() && !reply->name.isEmpty() && !fuzzyTitleMatch(reply->name, m_currentSongTitle))
        return;
    setPlaying(reply->state == QStringLiteral("playing"));
    if (reply->position)
        setCurrentTime(std::max(0.0, *reply->position));
    if (reply->duration && *reply->duration > 0)
        setCurrentDuration(*reply->duration);
}

} // namespace halvane
