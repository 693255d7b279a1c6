/*
 * Mirrors what is playing elsewhere into the controller's shown record and fills in missing
 * covers. A poll either copies the Apple Music engine directly or asks the selected players on the
 * background executor and applies the answer on the main thread. A track change triggers the flip,
 * the colour, the lyrics request and, for polled players, a cover lookup. Lookup results are
 * cached by track id, since each poll replaces the record. Flags and an in-flight set keep polls
 * and lookups from overlapping.
 */
#include "playback/music_controller.h"

#include "library/widget_settings.h"
#include "playback/library_shelf.h"
#include "playback/live_cover_search.h"
#include "playback/now_playing_artwork.h"
#include "playback/scripted_player_polls.h"
#include "library/system_now_playing.h"
#include "platform/executor.h"
#include "sources/apple_music/apple_music_source.h"

#include <QImage>

namespace halvane {

void MusicController::pollNowPlaying()
{
    // Polls are skipped while a flip is held, so they cannot replace the record being flipped, and
    // while an earlier one is unanswered.
    if (m_isRapidFlipping || m_isPolling)
        return;
    const LibraryBackend backend = m_services.shelf->backend();
    if (backend == LibraryBackend::localFiles)
        return;
    // The engine's state can be read at once, so this path needs no background job and leaves
    // m_isPolling alone.
    if (backend == LibraryBackend::appleMusic && !m_services.appleMusic->currentSongTitle().isEmpty()) {
        mirrorAppleMusicEngine();
        return;
    }
    const SourcePreference preference = storedSourcePreference();
    if (preference == SourcePreference::demo)
        return;

    // Stays set until the answer is handled, in applyPollResult or in the stale branch below. Any
    // new exit from the callback with a living controller must clear it too, or no further poll
    // would start.
    m_isPolling = true;
    QPointer<MusicController> self(this);
    // The bridge pointers are copied out here so that the job never has to dereference self, which
    // the main thread may destroy meanwhile.
    ScriptedPlayerPolls* apps = m_services.playerPolls;
    SystemNowPlaying* system = m_services.systemMedia;
    m_services.background->post([self, apps, system, preference, backend] {
        // Off the GUI thread: only the player bridges, which outlive the
        // controller, are touched here.
        const std::optional<LiveTrack> live = pollSelectedSource(*apps, *system, preference);
        postToMainThread([self, live, preference, backend] {
            if (!self)
                return;
            // A switch while the poll ran (to local files, another source or
            // preference) makes its answer stale: it never replaces the shown track.
            if (self->m_services.shelf->backend() != backend || self->storedSourcePreference() != preference) {
                self->m_isPolling = false;
                return;
            }
            self->applyPollResult(live, preference);
        });
    });
}

std::optional<LiveTrack> MusicController::pollSelectedSource(ScriptedPlayerPolls& apps, SystemNowPlaying& system,
                                                             SourcePreference preference)
{
    switch (preference) {
    case SourcePreference::autoDetect: {
        // The first pass accepts only a player that is playing; paused ones wait until the system
        // source has been asked. With Music paused and Spotify playing, Spotify wins. With both
        // paused and no system answer, Music wins because it is asked first.
        for (auto poll : {&ScriptedPlayerPolls::pollMusicApp, &ScriptedPlayerPolls::pollSpotifyApp}) {
            if (const auto live = (apps.*poll)(); live && live->isPlaying)
                return live;
        }
        if (auto live = system.fetchNowPlaying())
            return live;
        if (auto live = apps.pollMusicApp())
            return live;
        return apps.pollSpotifyApp();
    }
    case SourcePreference::netease:
    case SourcePreference::systemMedia:
        return system.fetchNowPlaying();
    case SourcePreference::appleMusic:
        return apps.pollMusicApp();
    case SourcePreference::spotify:
        return apps.pollSpotifyApp();
    // pollNowPlaying returns before posting a job for this preference, so the case merely
    // completes the switch.
    case SourcePreference::demo:
        break;
    }
    return std::nullopt;
}

void MusicController::applyPollResult(const std::optional<LiveTrack>& live, SourcePreference preference)
{
    m_isPolling = false;
    if (!live) {
        // With automatic detection and no live track remembered, an empty poll loads the NetEase
        // list instead. The flag is set before the sync so that the next empty poll does not start
        // it again.
        if (preference == SourcePreference::autoDetect && !m_lastLiveTrackId && !m_hasAutoLoadedNetEase
            && NetEaseCLI::executablePath()) {
            m_hasAutoLoadedNetEase = true;
            syncNetEase();
        }
        return;
    }

    TrackInfo track = live->track;
    // Compares with the last polled id, whereas "same" below compares with the shown record. The
    // two differ when a synced list has replaced the live track on show.
    const bool isNew = m_lastLiveTrackId != track.id;
    // While the system reports the same track as before, only the play state is taken over.
    // Without this exit each poll could replace the synced list with a single live record.
    if (preference == SourcePreference::netease && !m_neteaseTracks.isEmpty() && !isNew) {
        setIsPlaying(live->isPlaying);
        return;
    }

    m_lastLiveTrackId = track.id;
    const bool same = currentTrack().id == track.id;
    // The polled record may lack the cover address and NetEase id found by an earlier lookup, so
    // they are restored from the caches before it replaces the shown one.
    if (!track.artworkData && !track.artworkURL && m_resolvedCoverURLs.contains(track.id))
        track.artworkURL = m_resolvedCoverURLs.value(track.id);
    if (!track.neteaseOriginalId && m_resolvedNetEaseIds.contains(track.id))
        track.neteaseOriginalId = m_resolvedNetEaseIds.value(track.id);
    if (same && hasCurrentIndex()) {
        // The whole entry is overwritten next, so its fetched lyrics must be carried over first.
        // The rest of the list and the index stay as they are.
        track.syncedLyrics = m_tracks[m_currentIndex].syncedLyrics;
        m_tracks[m_currentIndex] = track;
        Q_EMIT tracksChanged();
    } else {
        m_tracks = {track};
        m_currentIndex = 0;
        Q_EMIT tracksChanged();
        Q_EMIT currentIndexChanged();
    }
    setIsPlaying(live->isPlaying);
    setActiveSource(track.source);
    // Only a change of track gets here; otherwise every poll would flip the record and start new
    // requests.
    if (!same) {
        bumpFlipTrigger();
        updateAmbientColor();
        resolveLiveCover();
        fetchLyricsIfNeeded();
    }
}

// ---------------------------------------------------------------- Apple Music engine

std::optional<QByteArray> MusicController::engineArtworkData(bool isNew)
{
    // Bytes already made for the same song are reused, which avoids encoding the cover as JPEG
    // again on each poll. A new song, or one still without bytes, asks for the playing album's
    // cover, and gets none if no album is known.
    if (hasCurrentIndex() && m_tracks[m_currentIndex].artworkData && !isNew)
        return m_tracks[m_currentIndex].artworkData;
    if (const std::optional<QString> album = m_services.shelf->playingAlbumId())
        return coverBytes(m_services.appleMusic->currentArtworkURL(), *album);
    return std::nullopt;
}

void MusicController::mirrorAppleMusicEngine()
{
    const AppleMusicSource& engine = *m_services.appleMusic;
    TrackInfo track;
    // Identity rests on title and artist alone: "Dawn" by "Ada" gives "am-Dawn-Ada". The
    // comparison on the next line must happen before m_tracks is replaced.
    track.id = QStringLiteral("am-") + engine.currentSongTitle() + u'-' + engine.currentArtistName();
    const bool same = currentTrack().id == track.id;
    track.title = engine.currentSongTitle();
    track.artist = engine.currentArtistName();
    track.album = engine.currentAlbumTitle();
    track.genre = QStringLiteral("Apple Music");
    if (const auto address = engine.currentArtworkURL()) {
        const QUrl url(*address, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            track.artworkURL = url;
    }
    track.artworkData = engineArtworkData(!same);
    track.accentHex = QStringLiteral("#FF4B5C");
    track.secondaryHex = QStringLiteral("#12151E");
    track.duration = qMax(1.0, engine.currentDuration());
    track.position = engine.currentTime();
    track.isLiked = true;
    track.hotCommentAuthor = QStringLiteral("Apple Music");
    track.source = MusicSource::appleMusic;
    // Read from the old list, so this has to come before the assignment below.
    if (same && hasCurrentIndex())
        track.syncedLyrics = m_tracks[m_currentIndex].syncedLyrics;

    m_tracks = {track};
    m_currentIndex = 0;
    Q_EMIT tracksChanged();
    Q_EMIT currentIndexChanged();
    setIsPlaying(engine.isPlaying());
    setActiveSource(MusicSource::appleMusic);
    if (!same) {
        bumpFlipTrigger();
        updateAmbientColor();
        fetchLyricsIfNeeded();
    }
}

// ---------------------------------------------------------------- live covers

bool MusicController::needsCoverLookup(const TrackInfo& track)
{
    if (!track.artworkData)
        return true;
    // Bytes that cannot be decoded, or an image narrower than the minimum, count as no cover.
    const QImage image = QImage::fromData(*track.artworkData);
    return image.isNull() || image.width() < kMinimumCoverWidth;
}

void MusicController::resolveLiveCover()
{
    const TrackInfo track = currentTrack();
    if (track.source == MusicSource::demo)
        return;
    const bool needsCover = needsCoverLookup(track) && !track.artworkURL;
    // A track with a good cover is still looked up when its NetEase id is missing. The in-flight
    // set stops a second lookup for the same track.
    if ((!track.neteaseOriginalId || needsCover) && !m_inFlightCoverLookups.contains(track.id)) {
        m_inFlightCoverLookups.insert(track.id);
        lookUpCover(track.title, track.artist, track.album, track.id, needsCover);
    }
}

// NetEase is searched first, on the background executor. A match may bring a cover, an id or both,
// and is applied at once. The second search runs only if the track needs a cover and the match
// brought none.
void MusicController::lookUpCover(const QString& title, const QString& artist, const QString& album,
                                  const QString& trackId, bool needsCover)
{
    QPointer<MusicController> self(this);
    m_services.background->post([self, title, artist, album, trackId, needsCover] {
        const NetEaseCoverMatch match = NetEaseCLI::searchCover(title, artist, album);
        postToMainThread([self, match, title, artist, album, trackId, needsCover] {
            if (!self)
                return;
            if (!match.isEmpty())
                self->applyCoverLookup(match.coverURL, match.originalId, trackId);
            if (match.coverURL)
                return;
            if (!needsCover) {
                self->endCoverLookup(trackId);
                return;
            }
            self->m_services.coverSearch->coverForLiveTrack(title, artist, album,
                                                            [self, trackId](const std::optional<QUrl>& url) {
                                                                if (self)
                                                                    self->deliverITunesCover(url, trackId);
                                                            });
        });
    });
}

void MusicController::deliverITunesCover(const std::optional<QUrl>& coverURL, const QString& trackId)
{
    // Passing no NetEase id leaves one found by the first search untouched. Both branches release
    // the in-flight mark, so the track can be looked up again later.
    if (coverURL)
        applyCoverLookup(coverURL, std::nullopt, trackId);
    else
        endCoverLookup(trackId);
}

void MusicController::endCoverLookup(const QString& trackId)
{
    m_inFlightCoverLookups.remove(trackId);
}

void MusicController::applyCoverLookup(const std::optional<QUrl>& coverURL, const std::optional<QString>& neteaseId,
                                       const QString& trackId)
{
    m_inFlightCoverLookups.remove(trackId);
    // The caches are filled before the record is sought, so a result for a track no longer shown
    // still serves when that track is polled again.
    if (coverURL)
        m_resolvedCoverURLs.insert(trackId, *coverURL);
    if (neteaseId)
        m_resolvedNetEaseIds.insert(trackId, *neteaseId);

    const auto record = std::find_if(m_tracks.begin(), m_tracks.end(),
                                     [&](const TrackInfo& track) { return track.id == trackId; });
    if (record == m_tracks.end())
        return;
    // A lookup only fills gaps; an address or id the record already has is kept.
    if (coverURL && !record->artworkURL) {
        record->artworkURL = coverURL;
        m_services.artwork->coverImage(*record);
        Q_EMIT tracksChanged();
    }
    if (neteaseId && !record->neteaseOriginalId) {
        record->neteaseOriginalId = neteaseId;
        Q_EMIT tracksChanged();
        if (record->syncedLyrics.isEmpty())
            fetchLyricsIfNeeded();
    }
}

} // namespace halvane
