/*
 * Connects the record library to an Apple Music provider: it fills the shelf from the provider and
 * passes playback commands on to it. A sync reads the playlists, settles on one, reads its tracks
 * and shelves them, and may then ask the store for later retries, which get this object to read
 * from. The sync run decides after each read whether the work still counts. Playing state,
 * position and errors are not kept here but read from the provider when asked for.
 */
#include "sources/apple_music/apple_music_library_source.h"

#include "library/library_sync_run.h"
#include "library/library_sync_texts.h"
#include "library/record_library_store.h"
#include "sources/apple_music/apple_music_source.h"

namespace halvane {

AppleMusicLibrarySource::AppleMusicLibrarySource(AppleMusicSource& provider, ScriptRunner& runner,
                                                 Workspace& workspace)
    : m_provider(provider)
    , m_reader(provider)
    , m_appPoll(runner, workspace)
{
}

void AppleMusicLibrarySource::setActive(bool active)
{
    m_provider.setFollowingEngine(active);
}

std::optional<OwnPlayerTrack> AppleMusicLibrarySource::ownPlayerTrack() const
{
    const AppleMusicSource& engine = m_provider;
    // An empty title stands for no song, so there is no track to describe.
    if (engine.currentSongTitle().isEmpty())
        return std::nullopt;
    TrackInfo track;
    // The id is made from the texts: title "Song" by "Band" gives "am-Song-Band". Two recordings
    // with the same title and artist share it.
    track.id = QStringLiteral("am-") + engine.currentSongTitle() + u'-' + engine.currentArtistName();
    track.title = engine.currentSongTitle();
    track.artist = engine.currentArtistName();
    track.album = engine.currentAlbumTitle();
    track.genre = QStringLiteral("Apple Music");
    if (const auto address = engine.currentArtworkURL()) {
        const QUrl url(*address, QUrl::StrictMode);
        // An address without a scheme, such as "covers/a.jpg", is not taken into the track. The
        // unparsed text is still returned beside it.
        if (url.isValid() && !url.scheme().isEmpty())
            track.artworkURL = url;
    }
    track.accentHex = QStringLiteral("#FF4B5C");
    track.secondaryHex = QStringLiteral("#12151E");
    // A duration of 0 becomes 1, so the track's length stays positive.
    track.duration = qMax(1.0, engine.currentDuration());
    track.position = engine.currentTime();
    track.isLiked = true;
    track.hotCommentAuthor = QStringLiteral("Apple Music");
    track.source = MusicSource::appleMusic;
    return OwnPlayerTrack{track, engine.currentArtworkURL(), engine.isPlaying()};
}

void AppleMusicLibrarySource::startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId)
{
    sync(LibrarySyncRun::begin(store, LibrarySyncTexts::appleConnecting), requestedPlaylistId);
}

// The run and the id are taken by value, because the task goes on after startSync has returned.
QCoro::Task<> AppleMusicLibrarySource::sync(LibrarySyncRun run, std::optional<QString> requestedPlaylistId)
{
    AppleMusicSource& provider = m_provider;
    const QList<NetEasePlaylistSummary> playlists = co_await provider.fetchPlaylists();
    // Tested after each read, before the run is used again, so that a sync that no longer counts
    // does not change the shelf.
    if (!run.goesOn())
        co_return;
    const QString chosen = run.adoptPlaylists(playlists, requestedPlaylistId, AppleMusicSource::kAllLibraryPlaylistId);

    const QCoro::Task<QList<LibraryTrack>> fetch = provider.fetchTracks(chosen);
    const QList<LibraryTrack> tracks = co_await fetch;
    if (!run.goesOn())
        co_return;
    if (!tracks.isEmpty()) {
        run.shelve(tracks, [](qsizetype trackCount, qsizetype recordCount) {
            return LibrarySyncTexts::shelved(LibrarySyncTexts::appleShelvedPrefix, trackCount, recordCount);
        });
    } else {
        // An empty result has two readings: a read that failed left an error to show, while one
        // that succeeded without songs left none and gets the waiting text.
        run.setProgressText(provider.lastError().value_or(LibrarySyncTexts::appleWaitingForCloud));
    }
    run.finish();

    RecordLibraryStore* store = run.store();
    // Retrying makes sense only with access and a small result; the limit itself still counts as
    // small. The store pointer can be null, so it is tested first. The retry gets the same
    // playlist and the present track count.
    if (store && tracks.size() <= kCloudRetryMaxTracks && provider.isAuthorized())
        store->startCloudRetry(*this, int(tracks.size()), chosen, LibrarySyncTexts::appleRetryShelvedPrefix);
}

QCoro::Task<QList<NetEasePlaylistSummary>> AppleMusicLibrarySource::fetchPlaylists()
{
    return m_provider.fetchPlaylists();
}

QCoro::Task<QList<LibraryTrack>> AppleMusicLibrarySource::fetchTracks(QString playlistId)
{
    return m_provider.fetchTracks(playlistId);
}

void AppleMusicLibrarySource::play(RecordLibraryStore&, const LibraryTrack& track, bool)
{
    m_provider.playTrack(track.id);   // runs on by itself; each start supersedes the last
}

void AppleMusicLibrarySource::pauseWhenLeft()
{
    // The provider's pause also records a request by the user and sends a command to the engine,
    // so it is called only when something plays.
    if (m_provider.isPlaying())
        m_provider.pause();
}

void AppleMusicLibrarySource::stopWhenDisconnected()
{
    if (m_provider.isPlaying()) {
        // The provider is passed as an argument and not captured: the lambda object is gone at the
        // end of this statement, while its coroutine may still be waiting. As something is
        // playing, the toggle pauses.
        [](AppleMusicSource& provider) -> QCoro::Task<> { co_await provider.togglePlayPause(); }(m_provider);
    }
}

bool AppleMusicLibrarySource::isPlaying() const
{
    return m_provider.isPlaying();
}

QCoro::Task<> AppleMusicLibrarySource::togglePlayPause()
{
    return m_provider.togglePlayPause();
}

void AppleMusicLibrarySource::seek(double seconds)
{
    m_provider.seek(seconds);
}

std::optional<QString> AppleMusicLibrarySource::lastError() const
{
    return m_provider.lastError();
}

void AppleMusicLibrarySource::pauseAtQuit(const QuitPauseTools& tools)
{
    // Unlike the two stops above, this does not ask whether something plays. The provider may send
    // its pause without waiting for the outcome, so a script also goes through the quit tools when
    // they have a runner.
    m_provider.pause();
    if (tools.runScript)
        tools.runScript(kQuitPauseScript);
}

} // namespace halvane
