/*
 * Gives the NetEase and Spotify sources a reader each on one shared controller, registered on
 * construction and withdrawn on destruction.
 */
#include "app/now_playing_readers.h"

#include "sources/netease/netease_library_source.h"
#include "sources/spotify/spotify_library_source.h"

namespace halvane {

NowPlayingReaders::NowPlayingReaders(MusicController& controller, NetEaseLibrarySource& netEase,
                                     SpotifyLibrarySource& spotify)
    : m_netEaseSource(netEase)
    , m_spotifySource(spotify)
    , m_netEase(controller, MusicSource::netease, NowPlayingReader::FollowedTracks::read)
    , m_spotify(controller, MusicSource::spotify)
{
    netEase.setNowPlaying(&m_netEase);
    spotify.setNowPlaying(&m_spotify);
}

NowPlayingReaders::~NowPlayingReaders()
{
    // This runs before the members go, so neither source keeps a pointer to a destroyed reader.
    m_netEaseSource.setNowPlaying(nullptr);
    m_spotifySource.setNowPlaying(nullptr);
}

} // namespace halvane
