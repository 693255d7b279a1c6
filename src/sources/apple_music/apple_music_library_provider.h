#pragma once

#include "platform/music_library_framework.h"
#include "platform/scheduler.h"
#include "sources/apple_music/apple_music_source.h"

#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

class AppleMusicStoreAccess;
class Clock;
class MusicAppBridge;
class NetworkCostMonitor;

// The engine that plays Apple Music: the library's player inside this
// application, or the Music app driven by scripts.
enum class AppleMusicPlaybackEngine { builtIn, musicApp };

// The Apple Music library source. One object on the GUI thread for the
// whole run: it reads the user's playlists and songs through the music
// library framework (asking for access when it has none), plays a song on
// the built-in player on an inexpensive network path and through the Music
// app otherwise or when the built-in player fails, and follows the active
// engine with a state tick every 0.6 s (acting only while the store's source
// is Apple Music). Failures become a Chinese text in `lastError`; nothing
// throws. Every asynchronous step of a play checks that no newer play has
// started since.
class AppleMusicLibraryProvider final : public AppleMusicSource {
    Q_OBJECT

public:
    using Authorization = MusicLibraryFramework::Authorization;
    using Engine = AppleMusicPlaybackEngine;

    static inline const QString kPermissionHint =
        QStringLiteral("请在系统弹窗或「系统设置 → 隐私与安全性 → 媒体与 Apple Music」中允许 Halvane 访问。");
    // Where the system has no Apple Music library at all (Linux): no
    // setting can grant access, so none is named.
    static inline const QString kUnavailableHint =
        QStringLiteral("此系统没有 Apple Music 资料库，无法连接 Apple Music，请改用本地音乐文件夹。");
    static inline const QString kLibraryReadFailedPrefix = QStringLiteral("读取 Apple Music 资料库失败：");
    static inline const QString kSongNotFound = QStringLiteral("未找到对应曲目，请点右上角刷新唱片。");
    static inline const QString kMusicAppNoMatch =
        QStringLiteral("未在「音乐」资料库中匹配到该曲目，请检查自动化权限或点右上角刷新唱片。");

    // Library request sizes.
    static constexpr int kPlaylistLimit = 200;
    static constexpr int kSongLimit = 1000;
    // Cover sizes in pixels: playlists, and the song being played.
    static constexpr int kPlaylistArtworkSize = 400;
    static constexpr int kPlayArtworkSize = 800;

    // The state tick, and how long after a dispatch the engines' silence is
    // not yet believed.
    static constexpr int kStateTickMs = 600;
    static constexpr qint64 kBuiltInGraceMs = 2200;
    static constexpr qint64 kMusicAppStoppedGraceMs = 2800;
    // The checks after a dispatch: a built-in play that stopped at once, and
    // a Music app play that dropped to stopped.
    static constexpr int kSilentStopCheckMs = 1200;
    static constexpr double kSilentStopMaxPlayedSeconds = 0.5;
    static constexpr int kMusicAppRetryCheckMs = 1300;

    struct Dependencies {
        MusicLibraryFramework& library;
        NetworkCostMonitor& network;
        MusicAppBridge& musicApp;
        Scheduler& scheduler;
        Clock& clock;
    };

    // Reads the access status without asking, follows the network path and
    // starts the state tick.
    explicit AppleMusicLibraryProvider(const Dependencies& dependencies, QObject* parent = nullptr);
    ~AppleMusicLibraryProvider() override;

    // The application's provider, the one the composition root built.
    static AppleMusicLibraryProvider& shared();

    // The record store it reads (its source and shelf tracks); none: the
    // source counts as inactive and the shelf as empty.
    void setStoreAccess(const AppleMusicStoreAccess* store) { m_store = store; }

    // Asks for library access; true when granted. Clears `lastError` when
    // granted, else puts the permission hint there.
    QCoro::Task<bool> requestAuthorization();

    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override;
    QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString> playlistId) override;
    QCoro::Task<> playTrack(QString trackId) override;
    void pause() override;
    QCoro::Task<> togglePlayPause() override;
    void seek(double seconds) override;

    // The state tick runs every kStateTickMs while following; none otherwise.
    void setFollowingEngine(bool following) override;
    // One state tick: follows the active engine while Apple Music is the
    // store's source (the timer calls it every kStateTickMs).
    void pollPlaybackState();
    // Takes in one reply of the Music app's state poll.
    void applyMusicAppPoll(const std::optional<QString>& output);

    Authorization authStatus() const { return m_authStatus; }
    bool isAuthorized() const override { return m_isAuthorized; }
    bool isPlaying() const override { return m_isPlaying; }
    std::optional<QString> lastError() const override { return m_lastError; }
    // What a denied access tells the user: where to allow it, or, where the
    // system has no Apple Music library, that it cannot be had here.
    QString permissionHint() const;
    QString currentSongTitle() const override { return m_currentSongTitle; }
    QString currentArtistName() const override { return m_currentArtistName; }
    QString currentAlbumTitle() const override { return m_currentAlbumTitle; }
    std::optional<QString> currentArtworkURL() const override { return m_currentArtworkURL; }
    double currentDuration() const override { return m_currentDuration; }
    double currentTime() const override { return m_currentTime; }
    QString externalTrackTitle() const override { return m_externalTrackTitle; }
    bool externalPlayerStopped() const override { return m_externalPlayerStopped; }
    Engine activeEngine() const { return m_activeEngine; }

    bool lastPathIsExpensive() const { return m_lastPathIsExpensive; }
    bool lastPathIsConstrained() const { return m_lastPathIsConstrained; }
    // The songs behind the tracks of the last library read, by id.
    const QHash<QString, MusicLibrarySong>& songMap() const { return m_songMap; }
    quint64 playGeneration() const { return m_playGeneration; }

Q_SIGNALS:
    void authStatusChanged();
    void activeEngineChanged();

private:
    // What a play shows and hands to the engine.
    struct PlayMetadata {
        QString title;
        QString artist;
        QString album;
        double duration = 0;
        std::optional<QString> artworkURL;
    };

    void handlePathUpdate(bool expensive, bool constrained);

    // --- library reads
    // True when the library may be read, asking for access first when not.
    QCoro::Task<bool> ensureAuthorized();
    QCoro::Task<QList<MusicLibrarySong>> collectPlaylistSongs(QString playlistId);
    QCoro::Task<std::optional<QList<MusicLibrarySong>>> collectLibrarySongs();
    QList<LibraryTrack> makeLibraryTracks(const QList<MusicLibrarySong>& songs);

    // --- playback
    QCoro::Task<std::optional<MusicLibrarySong>> lookUpSong(QString trackId);
    PlayMetadata playMetadata(const std::optional<MusicLibrarySong>& song, const QString& trackId) const;
    void publishDispatch(const PlayMetadata& metadata);
    void switchEngine(Engine engine);
    QCoro::Task<> playOnBuiltIn(MusicLibrarySong song, PlayMetadata metadata, quint64 generation);
    QCoro::Task<> fallBackAfterBuiltInError(QString error, PlayMetadata metadata, quint64 generation);
    QCoro::Task<> builtInSilentStopWatchdog(quint64 generation, PlayMetadata metadata);
    QCoro::Task<> playInMusicApp(PlayMetadata metadata, quint64 generation);
    QCoro::Task<> musicAppRetryWatchdog(quint64 generation, QString script);
    void runDetached(const QString& script);
    bool isCurrent(quint64 generation) const { return generation == m_playGeneration; }
    bool isAppleMusicActive() const;
    // Milliseconds since the last hand-over to an engine; very large before the first.
    qint64 sinceLastDispatchMs() const;

    // --- state poll
    QCoro::Task<> pollMusicApp();
    void pollBuiltInPlayer();

    // --- published fields
    void setAuthStatus(Authorization status);
    void setAuthorized(bool authorized);
    void setLastError(const std::optional<QString>& error);
    void setPlaying(bool playing);
    void setCurrentTime(double seconds);
    void setCurrentDuration(double seconds);
    void setExternalTrackTitle(const QString& title);
    void setExternalPlayerStopped(bool stopped);
    void setActiveEngine(Engine engine);

    MusicLibraryFramework& m_library;
    NetworkCostMonitor& m_network;
    MusicAppBridge& m_musicApp;
    Scheduler& m_scheduler;
    Clock& m_clock;
    const AppleMusicStoreAccess* m_store = nullptr;

    Authorization m_authStatus;
    bool m_isAuthorized;
    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_currentDuration = 0;
    QString m_currentSongTitle;
    QString m_currentArtistName;
    QString m_currentAlbumTitle;
    std::optional<QString> m_currentArtworkURL;
    QString m_externalTrackTitle;
    bool m_externalPlayerStopped = false;
    std::optional<QString> m_lastError;
    Engine m_activeEngine = Engine::builtIn;

    bool m_lastPathIsExpensive = false;
    bool m_lastPathIsConstrained = false;
    bool m_hasPathReading = false;
    QHash<QString, MusicLibrarySong> m_songMap;
    TimerHandle m_stateTimer;
    quint64 m_playGeneration = 0;
    bool m_isPollingMusicApp = false;
    bool m_userRequestedPause = false;
    std::optional<qint64> m_lastPlayDispatchedAtMs;   // none: never (the distant past)
};

} // namespace halvane
