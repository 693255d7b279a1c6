#pragma once

#include "model/live_track.h"
#include "model/track_info.h"
#include "model/widget_settings_enums.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace halvane {

class MusicController;
class ScriptedPlayerPolls;
class SystemNowPlaying;

// Follows the players outside the application for the now-playing
// controller: polls the player the user's source preference names (off the
// GUI thread, one poll at a time, a stale answer dropped), mirrors the
// in-app Apple Music engine, and looks up covers and NetEase ids for live
// tracks (NetEase first, then the online store), remembering what it found
// per track. What it sees goes onto the controller's published records.
// Lives as long as its controller, on the GUI thread.
class NowPlayingPoller final {
public:
    explicit NowPlayingPoller(MusicController& controller);
    NowPlayingPoller(const NowPlayingPoller&) = delete;
    NowPlayingPoller& operator=(const NowPlayingPoller&) = delete;

    void pollNowPlaying();
    void applyPollResult(const std::optional<LiveTrack>& live, SourcePreference preference);
    void resolveLiveCover();
    static bool needsCoverLookup(const TrackInfo& track);
    void applyCoverLookup(const std::optional<QUrl>& coverURL, const std::optional<QString>& neteaseId,
                          const QString& trackId);
    void deliverITunesCover(const std::optional<QUrl>& coverURL, const QString& trackId);
    void endCoverLookup(const QString& trackId);
    // A track the controller showed itself counts as the last live track.
    void rememberLiveTrack(const QString& trackId) { m_lastLiveTrackId = trackId; }

    std::optional<QString> lastLiveTrackId() const { return m_lastLiveTrackId; }
    bool isPolling() const { return m_isPolling; }
    bool hasAutoLoadedNetEase() const { return m_hasAutoLoadedNetEase; }
    QHash<QString, QUrl> resolvedCoverURLs() const { return m_resolvedCoverURLs; }
    QHash<QString, QString> resolvedNetEaseIds() const { return m_resolvedNetEaseIds; }
    QSet<QString> inFlightCoverLookups() const { return m_inFlightCoverLookups; }

private:
    void mirrorAppleMusicEngine();
    std::optional<QByteArray> engineArtworkData(bool isNew);
    static std::optional<LiveTrack> pollSelectedSource(ScriptedPlayerPolls& apps, SystemNowPlaying& system,
                                                       SourcePreference preference);
    void lookUpCover(const QString& title, const QString& artist, const QString& album, const QString& trackId,
                     bool needsCover);

    MusicController& m_controller;
    std::optional<QString> m_lastLiveTrackId;
    QHash<QString, QUrl> m_resolvedCoverURLs;
    QHash<QString, QString> m_resolvedNetEaseIds;
    QSet<QString> m_inFlightCoverLookups;
    bool m_hasAutoLoadedNetEase = false;
    bool m_isPolling = false;
};

} // namespace halvane
