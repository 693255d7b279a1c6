// The library reads of the Apple Music provider: playlists, and the tracks of
// one playlist or of the whole library.
#include "sources/apple_music/apple_music_library_provider.h"

#include "sources/apple_music/apple_music_playlist_order.h"
#include "sources/apple_music/apple_music_song_mapping.h"

#include <QPointer>
#include <QSet>

namespace halvane {

namespace {

// The cover stays none both when the playlist has no artwork and when the artwork yields no
// address at the asked size.
NetEasePlaylistSummary playlistSummary(const MusicLibraryPlaylist& playlist, int artworkSize)
{
    std::optional<QString> cover;
    if (playlist.artwork) {
        if (const std::optional<QUrl> url = playlist.artwork->url(artworkSize, artworkSize))
            cover = url->toString(QUrl::FullyEncoded);
    }
    return {playlist.id, 0, playlist.name, 0, 0, cover};
}

// Songs collected once each, by id, in the order first met.
class SongCollector {
public:
    void addSongsOf(const QList<MusicPlaylistEntry>& entries)
    {
        // Entries of another kind, and song entries that carry no song, are passed over without an
        // error.
        for (const MusicPlaylistEntry& entry : entries) {
            if (entry.kind == MusicPlaylistEntry::Kind::song && entry.song)
                add(*entry.song);
        }
    }
    void add(const MusicLibrarySong& song)
    {
        // The first copy of a song wins and keeps its place: ids A, B, A give A, B. The set makes
        // this test cheap, while the list keeps the order.
        if (m_seen.contains(song.id))
            return;
        m_seen.insert(song.id);
        m_songs.append(song);
    }
    QList<MusicLibrarySong> songs() const { return m_songs; }

private:
    QSet<QString> m_seen;
    QList<MusicLibrarySong> m_songs;
};

// No id, an empty id and the all-library id mean the same thing, so a caller without a chosen
// playlist gets the whole library.
bool readsWholeLibrary(const std::optional<QString>& playlistId)
{
    return !playlistId || playlistId->isEmpty() || *playlistId == AppleMusicSource::kAllLibraryPlaylistId;
}

} // namespace

QCoro::Task<bool> AppleMusicLibraryProvider::ensureAuthorized()
{
    if (m_isAuthorized)
        co_return true;
    // No member is touched after the wait, so this step needs no check that the provider still
    // exists. Its callers do need one before they go on.
    const QCoro::Task<bool> authorization = requestAuthorization();
    const bool granted = co_await authorization;
    co_return granted;
}

QCoro::Task<QList<NetEasePlaylistSummary>> AppleMusicLibraryProvider::fetchPlaylists()
{
    // The provider may be destroyed while a request is pending. The guarded pointer turns null
    // then, and it has to be tested after a wait before a member is used again.
    const QPointer<AppleMusicLibraryProvider> self(this);
    const QCoro::Task<bool> access = ensureAuthorized();
    const bool granted = co_await access;
    if (!self || !granted)
        co_return {};
    const auto request = m_library.fetchPlaylists(kPlaylistLimit);
    const MusicLibraryResult<QList<MusicLibraryPlaylist>> response = co_await request;
    if (!self)
        co_return {};
    // A failed request still offers the whole library.
    QList<NetEasePlaylistSummary> summaries;
    // A failure here leaves `lastError` as it was, unlike a failed read of the recent songs.
    if (response.succeeded()) {
        for (const MusicLibraryPlaylist& playlist : *response.value)
            summaries.append(playlistSummary(playlist, kPlaylistArtworkSize));
    }
    co_return AppleMusicPlaylistOrder::arrange(summaries);
}

QCoro::Task<QList<LibraryTrack>> AppleMusicLibraryProvider::fetchTracks(std::optional<QString> playlistId)
{
    const QPointer<AppleMusicLibraryProvider> self(this);
    const QCoro::Task<bool> access = ensureAuthorized();
    const bool granted = co_await access;
    if (!self || !granted)
        co_return {};
    QList<MusicLibrarySong> songs;
    if (readsWholeLibrary(playlistId)) {
        const QCoro::Task<std::optional<QList<MusicLibrarySong>>> collect = collectLibrarySongs();
        const std::optional<QList<MusicLibrarySong>> collected = co_await collect;
        // Leaving here skips makeLibraryTracks, which would clear the error that
        // collectLibrarySongs has just set and replace the song map.
        if (!self || !collected)
            co_return {};
        songs = *collected;
    } else {
        // The dereference holds because a missing id has already gone to the whole-library branch.
        const QCoro::Task<QList<MusicLibrarySong>> collect = collectPlaylistSongs(*playlistId);
        songs = co_await collect;
        if (!self)
            co_return {};
    }
    co_return makeLibraryTracks(songs);
}

QCoro::Task<QList<MusicLibrarySong>> AppleMusicLibraryProvider::collectPlaylistSongs(QString playlistId)
{
    const QPointer<AppleMusicLibraryProvider> self(this);
    const auto request = m_library.fetchPlaylist(playlistId);
    const MusicLibraryResult<std::optional<MusicLibraryPlaylist>> response = co_await request;
    // There are two layers to unwrap: the request may fail, or it may succeed and carry no
    // playlist. The success test has to come first, since the inner value is read through the
    // outer one.
    if (!self || !response.succeeded() || !response.value->has_value())
        co_return {};
    const auto load = m_library.loadEntries(**response.value);
    const MusicLibraryResult<QList<MusicPlaylistEntry>> entries = co_await load;
    if (!self || !entries.succeeded())
        co_return {};
    SongCollector collector;
    collector.addSongsOf(*entries.value);
    co_return collector.songs();
}

// Merges the recent songs with those of the playlists, recent ones first. The song limit bounds
// just the first request, so the result can be longer: 1000 recent songs and a playlist of 30, of
// which 10 are already there, give 1020. None means that the recent songs could not be read or the
// provider is gone.
QCoro::Task<std::optional<QList<MusicLibrarySong>>> AppleMusicLibraryProvider::collectLibrarySongs()
{
    const QPointer<AppleMusicLibraryProvider> self(this);
    const auto songRequest = m_library.fetchRecentSongs(kSongLimit);
    const MusicLibraryResult<QList<MusicLibrarySong>> recent = co_await songRequest;
    if (!self)
        co_return std::nullopt;
    if (!recent.succeeded()) {
        setLastError(kLibraryReadFailedPrefix + recent.errorDescription);
        co_return std::nullopt;
    }
    SongCollector collector;
    for (const MusicLibrarySong& song : *recent.value)
        collector.add(song);

    const auto playlistRequest = m_library.fetchPlaylists(kPlaylistLimit);
    const MusicLibraryResult<QList<MusicLibraryPlaylist>> playlists = co_await playlistRequest;
    if (!self)
        co_return std::nullopt;
    // From here on failures only make the result smaller. Without the playlists the recent songs
    // still count, and a playlist whose entries fail to load is left out while the loop goes on.
    if (playlists.succeeded()) {
        for (const MusicLibraryPlaylist& playlist : *playlists.value) {
            // Playlists are loaded one after another, so the time taken grows with their number.
            const auto load = m_library.loadEntries(playlist);
            const MusicLibraryResult<QList<MusicPlaylistEntry>> entries = co_await load;
            if (!self)
                co_return std::nullopt;
            if (entries.succeeded())
                collector.addSongsOf(*entries.value);
        }
    }
    co_return collector.songs();
}

QList<LibraryTrack> AppleMusicLibraryProvider::makeLibraryTracks(const QList<MusicLibrarySong>& songs)
{
    AppleMusicSongMapping::MappedSongs mapped = AppleMusicSongMapping::map(songs);
    // The map is replaced, not merged, so it matches the last read. An id known only from an
    // earlier read is then fetched singly by lookUpSong. Moving the map out leaves the tracks of
    // the result intact for the return below.
    m_songMap = std::move(mapped.songsById);
    setLastError(std::nullopt);
    return mapped.tracks;
}

} // namespace halvane
