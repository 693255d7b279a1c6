#pragma once

#include "model/library_backend.h"
#include "model/live_track.h"
#include "model/track_info.h"
#include "model/widget_settings_enums.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace halvane {

class Executor;
class LibraryShelf;
class LibrarySources;
class LiveCoverSearch;
class LiveTrackPoll;
class NowPlayingArtwork;
class SystemNowPlaying;
struct OwnPlayerTrack;

// What the poller needs of the now-playing state it feeds: the records it
// replaces or completes and the announcements a new track makes.
class NowPlayingPollerHost {
public:
    virtual ~NowPlayingPollerHost() = default;

    virtual bool isRapidFlipping() const = 0;
    virtual SourcePreference storedSourcePreference() const = 0;
    virtual bool hasCurrentTrack() const = 0;
    // The record at the current index, else the first demo record.
    virtual TrackInfo currentTrack() const = 0;
    // The first record with this id, if one is shown.
    virtual std::optional<TrackInfo> record(const QString& trackId) const = 0;
    // The NetEase list last loaded.
    virtual const QList<TrackInfo>& neteaseTracks() const = 0;

    // Puts `track` in place of the current record (same id), keeping the index.
    virtual void replaceCurrentRecord(const TrackInfo& track) = 0;
    // Makes `track` the only record, and current.
    virtual void showOnlyRecord(const TrackInfo& track) = 0;
    // Puts `track` in place of the first record with its id.
    virtual void replaceRecord(const TrackInfo& track) = 0;
    virtual void setIsPlaying(bool playing) = 0;
    virtual void setActiveSource(MusicSource source) = 0;
    virtual void bumpFlipTrigger() = 0;
    virtual void updateAmbientColor() = 0;
    virtual void fetchLyricsIfNeeded() = 0;
    virtual void syncNetEase() = 0;
    // The cover bytes at `address`, through the cover cache under `cacheKey`.
    virtual std::optional<QByteArray> coverBytes(const std::optional<QString>& address, const QString& cacheKey) = 0;
};

// The players and services the poller asks, none owned; all must be given.
struct NowPlayingPollerServices {
    LibraryShelf* shelf = nullptr;
    LibrarySources* sources = nullptr;   // the shelf's active one asked, the app polls found
    SystemNowPlaying* systemMedia = nullptr;
    LiveCoverSearch* coverSearch = nullptr;
    NowPlayingArtwork* artwork = nullptr;
    Executor* background = nullptr;   // polls and cover lookups
};

// Follows the players outside the application for the now-playing state:
// polls the player the user's source preference names (off the GUI thread,
// one poll at a time, a stale answer dropped) unless the shelf's active
// source follows none, mirrors what that source's own player plays when it
// plays something, and looks up covers and NetEase ids for live tracks (NetEase
// first, then the online store), remembering what it found per track. What
// it sees goes onto its host's records. Lives on the GUI thread; an answer
// that arrives after it is gone is dropped.
class NowPlayingPoller final : public QObject {
public:
    static constexpr int kMinimumCoverWidth = 400;

    NowPlayingPoller(NowPlayingPollerHost& host, NowPlayingPollerServices services);

    void pollNowPlaying();
    // Whether polls are worth repeating: false while the shelf's active source
    // reports everything itself (a start shows through the shelf).
    bool needsRepeatedPolls() const;
    void applyPollResult(const std::optional<LiveTrack>& live, SourcePreference preference);
    void resolveLiveCover();
    static bool needsCoverLookup(const TrackInfo& track);
    void applyCoverLookup(const std::optional<QUrl>& coverURL, const std::optional<QString>& neteaseId,
                          const QString& trackId);
    void deliverITunesCover(const std::optional<QUrl>& coverURL, const QString& trackId);
    void endCoverLookup(const QString& trackId);
    // A track the host showed itself counts as the last live track.
    void rememberLiveTrack(const QString& trackId) { m_lastLiveTrackId = trackId; }

    std::optional<QString> lastLiveTrackId() const { return m_lastLiveTrackId; }
    bool isPolling() const { return m_isPolling; }
    bool hasAutoLoadedNetEase() const { return m_hasAutoLoadedNetEase; }
    QHash<QString, QUrl> resolvedCoverURLs() const { return m_resolvedCoverURLs; }
    QHash<QString, QString> resolvedNetEaseIds() const { return m_resolvedNetEaseIds; }
    QSet<QString> inFlightCoverLookups() const { return m_inFlightCoverLookups; }

private:
    void mirrorOwnPlayer(const OwnPlayerTrack& playing);
    std::optional<QByteArray> ownPlayerArtworkData(const std::optional<QString>& address, bool isNew);
    static std::optional<LiveTrack> pollSelectedSource(LiveTrackPoll* musicApp, LiveTrackPoll* spotifyApp,
                                                       SystemNowPlaying& system, SourcePreference preference);
    void lookUpCover(const QString& title, const QString& artist, const QString& album, const QString& trackId,
                     bool needsCover);

    NowPlayingPollerHost& m_host;
    NowPlayingPollerServices m_services;
    std::optional<QString> m_lastLiveTrackId;
    QHash<QString, QUrl> m_resolvedCoverURLs;
    QHash<QString, QString> m_resolvedNetEaseIds;
    QSet<QString> m_inFlightCoverLookups;
    bool m_hasAutoLoadedNetEase = false;
    bool m_isPolling = false;
};

} // namespace halvane
