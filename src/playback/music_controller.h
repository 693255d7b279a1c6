#pragma once

#include "model/library_backend.h"
#include "model/library_track.h"
#include "model/track_info.h"
#include "model/widget_settings_enums.h"
#include "model/live_track.h"
#include "library/now_playing_list.h"
#include "library/now_playing_target.h"
#include "playback/now_playing_poller.h"
#include "platform/scheduler.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <optional>

namespace halvane {

class FlipSounds;
class Executor;
class LibraryShelf;
class LibrarySource;
class LibrarySources;
class LiveCoverSearch;
class NowPlayingArtwork;
class PlayerCommands;
class PlayerCommandsBySource;
class SyncedLyricsSource;
class SystemNowPlaying;
class WidgetSettings;

// The collaborators of the now-playing controller, none owned. Every entry
// must be given (the application's composition root builds them) but the
// flip sounds: none means silence.
struct MusicControllerServices {
    LibraryShelf* shelf = nullptr;
    NowPlayingArtwork* artwork = nullptr;
    SyncedLyricsSource* lyrics = nullptr;
    LiveCoverSearch* coverSearch = nullptr;
    SystemNowPlaying* systemMedia = nullptr;
    // The commands of the player each record plays in.
    PlayerCommandsBySource* players = nullptr;
    FlipSounds* flipSounds = nullptr;   // the widget's FlipSoundEngine
    Executor* background = nullptr;   // polls and cover searches
    // The library sources: the shelf's active one asked, the app polls and
    // the NetEase list found.
    LibrarySources* sources = nullptr;
};

// The one now-playing state every view shows: the records the widget flips
// through, the current one, play state, rapid flipping, the HUD message and
// where the shown track plays. Turns user commands into commands for the
// player that owns the shown track and follows the external players.
class MusicController final : public QObject,
                              public NowPlayingTarget,
                              private NowPlayingPollerHost,
                              private NowPlayingListHost {
    Q_OBJECT
    Q_PROPERTY(QList<halvane::TrackInfo> tracks READ tracks NOTIFY tracksChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isRapidFlipping READ isRapidFlipping NOTIFY isRapidFlippingChanged)
    Q_PROPERTY(int lastFlipDirection READ lastFlipDirection NOTIFY lastFlipDirectionChanged)
    Q_PROPERTY(int flipTrigger READ flipTrigger NOTIFY flipTriggerChanged)
    Q_PROPERTY(QColor ambientColor READ ambientColor NOTIFY ambientColorChanged)
    Q_PROPERTY(QString hudMessage READ hudMessage NOTIFY hudMessageChanged)
    Q_PROPERTY(bool isSyncingNetEase READ isSyncingNetEase NOTIFY isSyncingNetEaseChanged)

public:
    static constexpr int kPlaybackTickMs = 500;
    static constexpr double kPlaybackTickSeconds = 0.5;
    static constexpr int kPollIntervalMs = 1200;
    static constexpr int kShelfStepPollDelayMs = 350;
    static constexpr int kPlayerStepPollDelayMs = 450;
    static constexpr int kHudDurationMs = 1300;
    static constexpr int kRapidFlipFirstGapMs = 145;
    static constexpr int kRapidFlipGapDecreaseMs = 8;
    static constexpr int kRapidFlipShortestGapMs = 90;

    MusicController(WidgetSettings& settings, Scheduler& scheduler, MusicControllerServices services = {},
                    QObject* parent = nullptr);
    ~MusicController() override;

    // --- published state
    QList<TrackInfo> tracks() const { return m_tracks; }
    int currentIndex() const { return m_currentIndex; }
    bool isPlaying() const override { return m_isPlaying; }
    void setIsPlaying(bool playing) override;
    bool isRapidFlipping() const override { return m_isRapidFlipping; }
    // Whether a track read from the system's now-playing centre shows in
    // place of the shelf source's idle player (nothing on its shelf, nothing
    // playing): its commands, clock and play state are then this controller's.
    bool showsCentreTrackOverIdleSource() const;
    int lastFlipDirection() const { return m_lastFlipDirection; }
    int flipTrigger() const { return m_flipTrigger; }
    // Worked out the first time it is asked for (a view showing it), then
    // kept up to date: the first window does not wait for a cover to decode.
    QColor ambientColor() const;
    QString hudMessage() const { return m_hudMessage.value_or(QString()); }
    std::optional<QString> hudMessageValue() const { return m_hudMessage; }
    MusicSource activeSource() const { return m_activeSource; }
    bool isSyncingNetEase() const { return m_isSyncingNetEase; }

    // The record at currentIndex, else the first demo record.
    TrackInfo currentTrack() const override;
    TrackInfo previousTrack() const;
    TrackInfo nextTrack() const;
    const QList<TrackInfo>& demoTracks() const { return m_demoTracks; }
    const QList<TrackInfo>& neteaseTracks() const override { return netEaseList().tracks(); }
    std::optional<QString> lastLiveTrackId() const { return m_poller.lastLiveTrackId(); }
    bool isPolling() const { return m_poller.isPolling(); }
    bool hasAutoLoadedNetEase() const { return m_poller.hasAutoLoadedNetEase(); }
    QHash<QString, QUrl> resolvedCoverURLs() const { return m_poller.resolvedCoverURLs(); }
    QHash<QString, QString> resolvedNetEaseIds() const { return m_poller.resolvedNetEaseIds(); }
    QSet<QString> inFlightCoverLookups() const { return m_poller.inFlightCoverLookups(); }

    // --- commands
    void step(int delta, bool rapid = false, bool playSound = true);
    void beginHoldFlip(int delta);
    void endHoldFlip();
    void togglePlayPause() override;
    void seek(double seconds);
    void showHUD(const QString& message) override;
    // Shows a track started from the shelf as the only record.
    void showLibraryTrack(const LibraryTrack& track, LibraryBackend backend, bool playing) override;

    void updateAmbientColor() override;
    void fetchLyricsIfNeeded() override;
    void applySyncedLyrics(const QList<LyricLine>& lines, const QString& trackId);

    // Players that run inside the application (local files) write the
    // position and lyrics of the track at the current index; nothing happens
    // while there is no current track.
    bool hasCurrentTrack() const override { return hasCurrentIndex(); }
    void setCurrentTrackPosition(double seconds) override;
    void setCurrentTrackLyrics(const QList<LyricLine>& lines) override;

    // --- following other players (the poller's work)
    void pollNowPlaying() { m_poller.pollNowPlaying(); }
    void applyPollResult(const std::optional<LiveTrack>& live, SourcePreference preference)
    {
        m_poller.applyPollResult(live, preference);
    }
    void resolveLiveCover() { m_poller.resolveLiveCover(); }
    static bool needsCoverLookup(const TrackInfo& track) { return NowPlayingPoller::needsCoverLookup(track); }
    void applyCoverLookup(const std::optional<QUrl>& coverURL, const std::optional<QString>& neteaseId,
                          const QString& trackId)
    {
        m_poller.applyCoverLookup(coverURL, neteaseId, trackId);
    }
    void deliverITunesCover(const std::optional<QUrl>& coverURL, const QString& trackId)
    {
        m_poller.deliverITunesCover(coverURL, trackId);
    }
    void endCoverLookup(const QString& trackId) { m_poller.endCoverLookup(trackId); }

    // --- the NetEase list (the NetEase source's, filled here)
    void syncNetEase() override { netEaseList().sync(); }
    void applyNetEaseTracks(const QList<TrackInfo>& tracks) { netEaseList().apply(tracks); }

    // The shelf's active source changed: the repeating poll runs only while
    // that source follows players outside the application.
    void followActiveSource();

    NowPlayingPoller& poller() { return m_poller; }

    static QList<TrackInfo> makeDemoTracks();
    static int rapidFlipGapMs(int stepCount);

Q_SIGNALS:
    void tracksChanged();
    // Only the current track's position moved on (the clock of a playing
    // track, a seek); tracks() holds the new value and nothing else changed.
    void positionChanged();
    void currentIndexChanged();
    void isPlayingChanged();
    void isRapidFlippingChanged();
    void lastFlipDirectionChanged();
    void flipTriggerChanged();
    void ambientColorChanged();
    void hudMessageChanged();
    void activeSourceChanged();
    void isSyncingNetEaseChanged();

private:
    QColor currentAmbientColor() const;
    // state setters that announce only real changes
    void setTracks(const QList<TrackInfo>& tracks);
    void setCurrentIndex(int index);
    void setRapidFlipping(bool flipping);
    void setLastFlipDirection(int direction);
    void bumpFlipTrigger() override;
    void setHudMessage(const std::optional<QString>& message);
    void setActiveSource(MusicSource source) override;
    void setSyncingNetEase(bool syncing) override;
    bool hasCurrentIndex() const { return m_currentIndex >= 0 && m_currentIndex < m_tracks.size(); }

    // the records as the poller and the NetEase queue change them
    void showRecords(const QList<TrackInfo>& tracks);
    std::optional<TrackInfo> record(const QString& trackId) const override;
    void replaceCurrentRecord(const TrackInfo& track) override;
    void showOnlyRecord(const TrackInfo& track) override;
    void replaceRecord(const TrackInfo& track) override;
    void showNetEaseTracks(const QList<TrackInfo>& tracks) override;

    SourcePreference storedSourcePreference() const override;
    void handleSourcePreferenceChange();
    void playbackTick();
    void scheduleRapidFlipTick(int delta);
    void rapidFlipTick(int delta);
    void playFlipSound(bool rapid, bool requested);
    void pollAfter(int delayMs);
    // The commands of the player the shown record plays in.
    PlayerCommands& activePlayer() const;
    // Hands `track` to the active player, which starts the records it is shown.
    void startShownTrack(const TrackInfo& track);
    // The shelf's active library source.
    LibrarySource& activeLibrarySource() const;
    // The shelf source's player when it has something to play; nothing while
    // the demo records, or a track of the system's now-playing centre, show
    // over an empty shelf and an idle player.
    LibrarySource* servingSourcePlayer() const;
    // The NetEase source's list.
    NowPlayingList& netEaseList() const;
    // Toggles a source's own player and follows its new state.
    QCoro::Task<> toggleSourcePlayer(LibrarySource& source);
    std::optional<QByteArray> coverBytes(const std::optional<QString>& address, const QString& cacheKey) override;

    WidgetSettings& m_settings;
    Scheduler& m_scheduler;
    MusicControllerServices m_services;

    QList<TrackInfo> m_tracks;
    int m_currentIndex = 0;
    bool m_isPlaying = false;
    bool m_isRapidFlipping = false;
    int m_lastFlipDirection = 1;
    int m_flipTrigger = 0;
    mutable QColor m_ambientColor;
    mutable bool m_ambientColorAsked = false;
    std::optional<QString> m_hudMessage;
    MusicSource m_activeSource = MusicSource::demo;
    bool m_isSyncingNetEase = false;

    TimerHandle m_playbackTimer;
    TimerHandle m_pollTimer;
    TimerHandle m_rapidFlipTimer;
    TimerHandle m_hudDismissTimer;
    TimerHandle m_followUpPoll;
    int m_rapidStepCount = 0;
    // The held flip stepped through the shelf, whose dispatch already
    // started each record: the release starts nothing more.
    bool m_holdFlipWentThroughShelf = false;
    const QList<TrackInfo> m_demoTracks;
    SourcePreference m_lastHandledSourcePref = SourcePreference::autoDetect;
    NowPlayingPoller m_poller;
};

} // namespace halvane
