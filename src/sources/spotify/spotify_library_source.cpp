/*
 * Connects the Spotify provider to the record library and the now-playing state. A sync reads the
 * playlists, then the tracks of the chosen one, and passes both to a LibrarySyncRun, which is
 * asked after each wait whether it still goes on. Playback, seeking and toggling go to the
 * provider, whose last error supplies the text when a sync or a play fails. Pausing on leaving or
 * at quit goes to the Spotify app instead of the Web API.
 */
#include "sources/spotify/spotify_library_source.h"

#include "library/library_sync_run.h"
#include "library/library_sync_texts.h"
#include "library/record_library_store.h"
#include "library/now_playing_target.h"
#include "platform/scripted_app_commands.h"
#include "sources/spotify/spotify_source.h"

#include <algorithm>

namespace halvane {

SpotifyLibrarySource::SpotifyLibrarySource(SpotifySource& provider, NowPlayingTarget& nowPlaying,
                                           ScriptedAppCommands& app, ScriptRunner& runner, Workspace& workspace)
    : m_provider(provider)
    , m_nowPlaying(nowPlaying)
    , m_app(app)
    , m_reader(provider)
    , m_appPoll(runner, workspace)
{
}

// The task is dropped on purpose: it starts at once and owns its copy of the run and of the
// requested id.
void SpotifyLibrarySource::startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId)
{
    sync(LibrarySyncRun::begin(store, LibrarySyncTexts::spotifyConnecting), requestedPlaylistId);
}

QCoro::Task<> SpotifyLibrarySource::sync(LibrarySyncRun run, std::optional<QString> requestedPlaylistId)
{
    SpotifySource& provider = m_provider;
    const QList<NetEasePlaylistSummary> playlists = co_await provider.fetchPlaylists();
    // Checked after every await that precedes a change to the run, so a sync that no longer goes
    // on stops without shelving tracks or setting texts.
    if (!run.goesOn())
        co_return;
    const QString chosen = run.adoptPlaylists(playlists, requestedPlaylistId, SpotifySource::kLikedPlaylistId);

    QList<LibraryTrack> tracks = co_await fetchTracksShowingPages(run, chosen);
    if (!run.goesOn())
        co_return;
    // Only the liked songs are replaced; another playlist that turns out empty stays selected.
    // With no liked songs, playlist A at 0 tracks and B at 12, B is taken. The id test skips the
    // liked entry, which fetchPlaylists puts first.
    if (tracks.isEmpty() && chosen == SpotifySource::kLikedPlaylistId) {
        // Empty liked songs: the first playlist that has tracks instead.
        const auto fallback = std::find_if(playlists.cbegin(), playlists.cend(), [](const NetEasePlaylistSummary& p) {
            return p.id != SpotifySource::kLikedPlaylistId && p.trackCount > 0;
        });
        if (fallback != playlists.cend()) {
            // Selected before its tracks are read, so the selection already matches while the page
            // texts appear.
            run.setSelectedPlaylistId(fallback->id);
            tracks = co_await fetchTracksShowingPages(run, fallback->id);
            if (!run.goesOn())
                co_return;
        }
    }
    // Tracks come before errors: if a later page fails, those already read are still shelved. The
    // error is consulted only when there are none.
    if (!tracks.isEmpty()) {
        run.shelve(tracks, [](qsizetype trackCount, qsizetype recordCount) {
            return LibrarySyncTexts::shelved(LibrarySyncTexts::spotifyShelvedPrefix, trackCount, recordCount);
        });
    } else if (const std::optional<QString> error = provider.lastError()) {
        // The text stays in view after the sync (an expired login, a refused listing).
        run.fail(*error);
    } else {
        run.setProgressText(LibrarySyncTexts::spotifyEmpty);
    }
    run.finish();
}

// The progress callback holds its own copy of the run, so it does not depend on the caller's
// variable.
QCoro::Task<QList<LibraryTrack>> SpotifyLibrarySource::fetchTracksShowingPages(LibrarySyncRun run, QString playlistId)
{
    // A page text arriving after the closing text is not shown.
    auto progress = [run](QString text) { run.postProgressText(text); };
    const QCoro::Task<QList<LibraryTrack>> fetch = m_provider.fetchTracks(playlistId, progress);
    co_return co_await fetch;
}

void SpotifyLibrarySource::play(RecordLibraryStore&, const LibraryTrack& track, bool)
{
    // The id is copied into the coroutine, because the track reference need not outlive this call.
    playShowingFailure(track.id);
}

QCoro::Task<> SpotifyLibrarySource::playShowingFailure(QString trackId)
{
    const QCoro::Task<bool> playing = m_provider.playTrack(trackId);
    // Also true when the play was handed to the app, so the HUD appears only after both routes are
    // ruled out.
    const bool started = co_await playing;
    if (started)
        co_return;
    // The provider told the shop's status; the now-playing state stops too.
    m_nowPlaying.setIsPlaying(false);
    if (const std::optional<QString> error = m_provider.lastError())
        m_nowPlaying.showHUD(*error);
}

// Acts on the provider's own flag. The flag is cleared by hand, because the command goes to the
// app and not through the provider.
void SpotifyLibrarySource::pauseWhenLeft()
{
    if (!m_provider.isPlaying())
        return;
    m_app.send(QStringLiteral("pause"));
    m_provider.setIsPlaying(false);
}

void SpotifyLibrarySource::stopWhenDisconnected()
{
    // Toggled only while playing, as a toggle would otherwise start playback. It comes before the
    // disconnect so that the provider is still connected when the pause goes out.
    if (m_nowPlaying.isPlaying())
        m_nowPlaying.togglePlayPause();
    m_provider.disconnect();
}

bool SpotifyLibrarySource::isPlaying() const
{
    return m_provider.isPlaying();
}

QCoro::Task<> SpotifyLibrarySource::togglePlayPause()
{
    // Hands on the provider's task without awaiting it; the caller decides whether to wait.
    return m_provider.togglePlayPause();
}

void SpotifyLibrarySource::seek(double seconds)
{
    m_provider.seek(seconds);
}

std::optional<QString> SpotifyLibrarySource::lastError() const
{
    return m_provider.lastError();
}

std::optional<QString> SpotifyLibrarySource::playlistNotice() const
{
    if (!m_provider.playlistsLeftOut())
        return std::nullopt;
    return kPlaylistsLeftOutNotice;
}

// Either tool may be unset, and then nothing runs. The script itself tests whether the app is
// running, so quitting does not launch it.
void SpotifyLibrarySource::pauseAtQuit(const QuitPauseTools& tools)
{
    // The now-playing controller's flag, not the provider's.
    if (tools.musicIsPlaying && tools.musicIsPlaying() && tools.runScript)
        tools.runScript(kQuitPauseScript);
}

} // namespace halvane
