#include "sources/apple_music/apple_music_library_provider.h"

#include "platform/logging.h"

#include <QPointer>

namespace halvane {

AppleMusicSource& AppleMusicSource::shared()
{
    static AppleMusicLibraryProvider* provider = new AppleMusicLibraryProvider(MusicLibraryFramework::shared());
    return *provider;
}

AppleMusicLibraryProvider::AppleMusicLibraryProvider(MusicLibraryFramework& framework, QObject* parent)
    : AppleMusicSource(parent)
    , m_framework(framework)
    , m_isAuthorized(framework.authorizationStatus() == MusicLibraryFramework::Authorization::authorized)
{
}

QCoro::Task<bool> AppleMusicLibraryProvider::ensureAuthorized()
{
    QPointer<AppleMusicLibraryProvider> self(this);
    MusicLibraryFramework::Authorization status = m_framework.authorizationStatus();
    if (status == MusicLibraryFramework::Authorization::notDetermined)
        status = co_await m_framework.requestAuthorization();
    if (!self)
        co_return false;
    const bool granted = status == MusicLibraryFramework::Authorization::authorized;
    setAuthorized(granted);
    setLastError(granted ? std::nullopt : std::optional<QString>(kPermissionHint));
    co_return granted;
}

QCoro::Task<QList<NetEasePlaylistSummary>> AppleMusicLibraryProvider::fetchPlaylists()
{
    if (!co_await ensureAuthorized()) {
        qCInfo(lcAppleMusic, "music library access denied");
        co_return {};
    }
    // A platform whose framework grants access lists its playlists here;
    // this one never does.
    co_return {};
}

QCoro::Task<QList<LibraryTrack>> AppleMusicLibraryProvider::fetchTracks(std::optional<QString>)
{
    co_await ensureAuthorized();
    co_return {};
}

QCoro::Task<> AppleMusicLibraryProvider::playTrack(QString trackId)
{
    qCWarning(lcAppleMusic, "playTrack failed: song not found for id=%s", qUtf8Printable(trackId));
    setLastError(kSongNotFound);
    co_return;
}

void AppleMusicLibraryProvider::pause()
{
    setPlaying(false);
}

QCoro::Task<> AppleMusicLibraryProvider::togglePlayPause()
{
    // No engine plays here: a resume has nothing to resume.
    setPlaying(false);
    co_return;
}

void AppleMusicLibraryProvider::seek(double seconds)
{
    const double time = qMax(0.0, seconds);
    if (time == m_currentTime)
        return;
    m_currentTime = time;
    Q_EMIT currentTimeChanged();
}

void AppleMusicLibraryProvider::setAuthorized(bool authorized)
{
    if (m_isAuthorized == authorized)
        return;
    m_isAuthorized = authorized;
    Q_EMIT isAuthorizedChanged();
}

void AppleMusicLibraryProvider::setLastError(const std::optional<QString>& error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void AppleMusicLibraryProvider::setPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

} // namespace halvane
