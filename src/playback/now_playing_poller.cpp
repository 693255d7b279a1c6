/*
 * Keeps the host's now-playing record in step with the players outside the application. A poll
 * either mirrors the active source's own player at once or asks the preferred player on the
 * background executor and posts the answer to the main thread, where applyPollResult hands it to
 * the host. A newly polled track then starts a cover lookup, which goes out and back the same way
 * and ends in applyCoverLookup or endCoverLookup. Worker tasks carry copies and a guarded pointer;
 * member state is used back on the main thread, so it has no lock.
 */
#include "playback/now_playing_poller.h"

#include "playback/library_shelf.h"
#include "playback/live_cover_search.h"
#include "playback/now_playing_artwork.h"
#include "library/library_sources.h"
#include "library/live_track_poll.h"
#include "library/system_now_playing.h"
#include "media/image_completeness.h"
#include "platform/executor.h"
#include "sources/netease/netease_cli.h"

#include <QImage>

namespace halvane {

namespace {

// A source without an app poll hands over null, which counts here as an app that reports nothing.
std::optional<LiveTrack> pollOf(LiveTrackPoll* poll)
{
    return poll ? poll->poll() : std::nullopt;
}

} // namespace

NowPlayingPoller::NowPlayingPoller(NowPlayingPollerHost& host, NowPlayingPollerServices services)
    : m_host(host)
    , m_services(services)
{
}

bool NowPlayingPoller::needsRepeatedPolls() const
{
    return m_services.sources->of(m_services.shelf->backend()).followsOutsidePlayers();
}

void NowPlayingPoller::pollNowPlaying()
{
    // m_isPolling holds the next poll back until the running one has answered, so slow answers
    // can't pile up or arrive out of order.
    if (m_host.isRapidFlipping() || m_isPolling)
        return;
    const LibraryBackend backend = m_services.shelf->backend();
    const LibrarySource& active = m_services.sources->of(backend);
    if (!active.followsOutsidePlayers())
        return;
    // The active source's own player is asked before the preference is read, so what it plays is
    // shown even when the preference is demo.
    if (const std::optional<OwnPlayerTrack> playing = active.ownPlayerTrack()) {
        mirrorOwnPlayer(*playing);
        return;
    }
    const SourcePreference preference = m_host.storedSourcePreference();
    if (preference == SourcePreference::demo)
        return;

    // Set before posting and cleared on the main thread, either by the stale branch below or by
    // applyPollResult. A new exit from the callback must clear it too, or polling stops for good.
    m_isPolling = true;
    QPointer<NowPlayingPoller> self(this);
    // The app polls are looked up here, on the calling thread, so the worker task needs neither
    // the sources nor this object.
    LiveTrackPoll* musicApp = m_services.sources->of(LibraryBackend::appleMusic).appPoll();
    LiveTrackPoll* spotifyApp = m_services.sources->of(LibraryBackend::spotify).appPoll();
    SystemNowPlaying* system = m_services.systemMedia;
    m_services.background->post([self, musicApp, spotifyApp, system, preference, backend] {
        // Off the GUI thread: only the app polls and the system's player,
        // which outlive the poller, are touched here.
        const std::optional<LiveTrack> live = pollSelectedSource(musicApp, spotifyApp, *system, preference);
        postToMainThread([self, live, preference, backend] {
            if (!self)
                return;
            // A switch while the poll ran (to local files, another source or
            // preference) makes its answer stale: it never replaces the shown track.
            if (self->m_services.shelf->backend() != backend || self->m_host.storedSourcePreference() != preference) {
                self->m_isPolling = false;
                return;
            }
            self->applyPollResult(live, preference);
        });
    });
}

std::optional<LiveTrack> NowPlayingPoller::pollSelectedSource(LiveTrackPoll* musicApp, LiveTrackPoll* spotifyApp,
                                                             SystemNowPlaying& system, SourcePreference preference)
{
    switch (preference) {
    // With Music paused and Spotify playing, Spotify is returned. With both paused, the system's
    // player goes first, and Music's paused track is returned only if that player has nothing.
    case SourcePreference::autoDetect: {
        // Each app is asked once per poll: a playing app first, then the
        // system's player, then an app that is paused.
        const std::optional<LiveTrack> music = pollOf(musicApp);
        if (music && music->isPlaying)
            return music;
        const std::optional<LiveTrack> spotify = pollOf(spotifyApp);
        if (spotify && spotify->isPlaying)
            return spotify;
        if (auto live = system.fetchNowPlaying())
            return live;
        return music ? music : spotify;
    }
    // NetEase has no app poll of its own here, so both preferences read the system's player.
    case SourcePreference::netease:
    case SourcePreference::systemMedia:
        return system.fetchNowPlaying();
    case SourcePreference::appleMusic:
        return pollOf(musicApp);
    case SourcePreference::spotify:
        return pollOf(spotifyApp);
    case SourcePreference::demo:
        break;
    }
    return std::nullopt;
}

void NowPlayingPoller::applyPollResult(const std::optional<LiveTrack>& live, SourcePreference preference)
{
    m_isPolling = false;
    // No answer leaves the shown record and its play state alone. Under autoDetect, if no live
    // track was ever remembered and the tool is found, the NetEase list is loaded instead; the
    // flag allows that once per poller.
    if (!live) {
        if (preference == SourcePreference::autoDetect && !m_lastLiveTrackId && !m_hasAutoLoadedNetEase
            && NetEaseCLI::executablePath()) {
            m_hasAutoLoadedNetEase = true;
            m_host.syncNetEase();
        }
        return;
    }

    TrackInfo track = live->track;
    // An empty m_lastLiveTrackId differs from every id, so the first live track counts as new.
    const bool isNew = m_lastLiveTrackId != track.id;
    // The same track reported again updates the play state alone; going on could replace the
    // loaded NetEase list with a single record.
    if (preference == SourcePreference::netease && !m_host.neteaseTracks().isEmpty() && !isNew) {
        m_host.setIsPlaying(live->isPlaying);
        return;
    }

    m_lastLiveTrackId = track.id;
    // Compares with the shown record, not the last live id: the two differ once the host shows
    // something else between polls.
    const bool same = m_host.currentTrack().id == track.id;
    // Each poll builds its record afresh, without what earlier lookups found. The remembered
    // address and NetEase id are put back so that a repeated poll doesn't wipe them.
    if (!track.artworkData && !track.artworkURL && m_resolvedCoverURLs.contains(track.id))
        track.artworkURL = m_resolvedCoverURLs.value(track.id);
    if (!track.neteaseOriginalId && m_resolvedNetEaseIds.contains(track.id))
        track.neteaseOriginalId = m_resolvedNetEaseIds.value(track.id);
    // currentTrack falls back to a demo record when none is shown, so a matching id alone doesn't
    // prove there is a record to replace. Lyrics already fetched are carried over, as the
    // replacement would drop them.
    if (same && m_host.hasCurrentTrack()) {
        track.syncedLyrics = m_host.currentTrack().syncedLyrics;
        m_host.replaceCurrentRecord(track);
    } else {
        m_host.showOnlyRecord(track);
    }
    m_host.setIsPlaying(live->isPlaying);
    m_host.setActiveSource(track.source);
    // These steps read the host's current track, so they follow the record's replacement, and they
    // run on a change of track rather than on each poll.
    if (!same) {
        m_host.bumpFlipTrigger();
        m_host.updateAmbientColor();
        resolveLiveCover();
        m_host.fetchLyricsIfNeeded();
    }
}

// ---------------------------------------------------------------- the active source's own player

std::optional<QByteArray> NowPlayingPoller::ownPlayerArtworkData(const std::optional<QString>& address, bool isNew)
{
    // While the track stays the same its shown bytes are reused, which spares a coverBytes call on
    // every poll. A new track, or one still without bytes, is asked for under the playing album's
    // id.
    if (m_host.hasCurrentTrack() && !isNew) {
        if (const std::optional<QByteArray> shown = m_host.currentTrack().artworkData)
            return shown;
    }
    if (const std::optional<QString> album = m_services.shelf->playingAlbumId())
        return m_host.coverBytes(address, *album);
    return std::nullopt;
}

void NowPlayingPoller::mirrorOwnPlayer(const OwnPlayerTrack& playing)
{
    TrackInfo track = playing.track;
    const bool same = m_host.currentTrack().id == track.id;
    track.artworkData = ownPlayerArtworkData(playing.artworkAddress, !same);
    if (same && m_host.hasCurrentTrack())
        track.syncedLyrics = m_host.currentTrack().syncedLyrics;

    // Runs on every poll, even for an unchanged track, so lyrics and artwork have to be copied
    // into the new record first. Neither m_lastLiveTrackId nor the polling flag is touched on this
    // path.
    m_host.showOnlyRecord(track);
    m_host.setIsPlaying(playing.isPlaying);
    m_host.setActiveSource(track.source);
    if (!same) {
        m_host.bumpFlipTrigger();
        m_host.updateAmbientColor();
        m_host.fetchLyricsIfNeeded();
    }
}

// ---------------------------------------------------------------- live covers

bool NowPlayingPoller::needsCoverLookup(const TrackInfo& track)
{
    // Missing or incomplete bytes settle the matter without decoding. A complete image must also
    // decode and be wide enough: 399 pixels asks for a lookup, 400 does not.
    if (!track.artworkData || !ImageCompleteness::isComplete(*track.artworkData))
        return true;
    const QImage image = QImage::fromData(*track.artworkData);
    return image.isNull() || image.width() < kMinimumCoverWidth;
}

void NowPlayingPoller::resolveLiveCover()
{
    const TrackInfo track = m_host.currentTrack();
    if (track.source == MusicSource::demo)
        return;
    // A lookup also runs for the NetEase id alone: a track with a good cover but no id is searched
    // with needsCover false. An address already known counts as a cover, even beside small image
    // bytes.
    const bool needsCover = needsCoverLookup(track) && !track.artworkURL;
    if ((!track.neteaseOriginalId || needsCover) && !m_inFlightCoverLookups.contains(track.id)) {
        m_inFlightCoverLookups.insert(track.id);
        lookUpCover(track.title, track.artist, track.album, track.id, needsCover);
    }
}

void NowPlayingPoller::lookUpCover(const QString& title, const QString& artist, const QString& album,
                                  const QString& trackId, bool needsCover)
{
    QPointer<NowPlayingPoller> self(this);
    m_services.background->post([self, title, artist, album, trackId, needsCover] {
        const NetEaseCoverMatch match = NetEaseCLI::searchCover(title, artist, album);
        postToMainThread([self, match, title, artist, album, trackId, needsCover] {
            if (!self)
                return;
            // An id found without a cover is applied at once. The online store is then asked only
            // if a cover is still needed.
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

void NowPlayingPoller::deliverITunesCover(const std::optional<QUrl>& coverURL, const QString& trackId)
{
    // Finding nothing still clears the in-flight mark, so a later resolveLiveCover can try this
    // track again.
    if (coverURL)
        applyCoverLookup(coverURL, std::nullopt, trackId);
    else
        endCoverLookup(trackId);
}

void NowPlayingPoller::endCoverLookup(const QString& trackId)
{
    m_inFlightCoverLookups.remove(trackId);
}

void NowPlayingPoller::applyCoverLookup(const std::optional<QUrl>& coverURL, const std::optional<QString>& neteaseId,
                                       const QString& trackId)
{
    m_inFlightCoverLookups.remove(trackId);
    // Remembered before the record is looked up: the track may have left the screen meanwhile, and
    // the result then serves its next poll.
    if (coverURL)
        m_resolvedCoverURLs.insert(trackId, *coverURL);
    if (neteaseId)
        m_resolvedNetEaseIds.insert(trackId, *neteaseId);

    std::optional<TrackInfo> record = m_host.record(trackId);
    if (!record)
        return;
    // A record that already has an address keeps it. The image returned by coverImage is dropped,
    // since the call is made for the download it may start.
    if (coverURL && !record->artworkURL) {
        record->artworkURL = coverURL;
        m_services.artwork->coverImage(*record);
        m_host.replaceRecord(*record);
    }
    // `record` is a local copy that may already hold the new address, so this second replacement
    // keeps both. Lyrics are asked for after the id is in the host's record.
    if (neteaseId && !record->neteaseOriginalId) {
        record->neteaseOriginalId = neteaseId;
        m_host.replaceRecord(*record);
        if (record->syncedLyrics.isEmpty())
            m_host.fetchLyricsIfNeeded();
    }
}

} // namespace halvane
