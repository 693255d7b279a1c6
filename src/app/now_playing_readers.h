#pragma once

#include "playback/now_playing_reader.h"

namespace halvane {

class NetEaseLibrarySource;
class SpotifyLibrarySource;

// The now-playing controller's readings of NetEase and Spotify tracks,
// handed to those sources' adapters for as long as the controller lives.
class NowPlayingReaders final {
public:
    NowPlayingReaders(MusicController& controller, NetEaseLibrarySource& netEase, SpotifyLibrarySource& spotify);
    ~NowPlayingReaders();
    NowPlayingReaders(const NowPlayingReaders&) = delete;
    NowPlayingReaders& operator=(const NowPlayingReaders&) = delete;

private:
    NetEaseLibrarySource& m_netEaseSource;
    SpotifyLibrarySource& m_spotifySource;
    NowPlayingReader m_netEase;
    NowPlayingReader m_spotify;
};

} // namespace halvane
