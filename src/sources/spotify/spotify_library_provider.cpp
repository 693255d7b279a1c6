#include "sources/spotify/spotify_library_provider.h"

#include "platform/logging.h"
#include "platform/preferences.h"

#include <QSettings>

namespace halvane {

SpotifySource& SpotifySource::shared()
{
    static SpotifyLibraryProvider* provider = [] {
        static const std::unique_ptr<QSettings> preferences = Preferences::open();
        return new SpotifyLibraryProvider(*preferences);
    }();
    return *provider;
}

SpotifyLibraryProvider::SpotifyLibraryProvider(QSettings& preferences, QObject* parent)
    : SpotifySource(parent)
    , m_preferences(preferences)
{
}

QCoro::Task<QList<NetEasePlaylistSummary>> SpotifyLibraryProvider::fetchPlaylists()
{
    co_return {};
}

QCoro::Task<QList<LibraryTrack>> SpotifyLibraryProvider::fetchTracks(std::optional<QString>,
                                                                     std::function<void(QString)>)
{
    setLastError(kLoginExpired);
    co_return {};
}

QCoro::Task<> SpotifyLibraryProvider::playTrack(QString trackId)
{
    qCInfo(lcSpotify, "not signed in; track %s not played", qUtf8Printable(trackId));
    co_return;
}

QCoro::Task<> SpotifyLibraryProvider::togglePlayPause()
{
    co_return;
}

void SpotifyLibraryProvider::seek(double seconds)
{
    m_currentTime = qMax(0.0, seconds);
}

void SpotifyLibraryProvider::disconnect()
{
    setIsPlaying(false);
    m_currentTime = 0;
    m_preferences.remove(QString::fromLatin1(kExpiresAtKey));
    m_preferences.remove(QString::fromLatin1(kDisplayNameKey));
}

void SpotifyLibraryProvider::setIsPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged();
}

void SpotifyLibraryProvider::setLastError(const std::optional<QString>& error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

} // namespace halvane
