#pragma once

#include "model/library_track.h"
#include "model/netease_playlist_summary.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

// What the record store, the now-playing controller and the windows use of the
// Apple Music provider. Everything runs on the GUI thread; the asynchronous
// operations are awaited there. The provider reports its failures in
// `lastError`, never by throwing.
class AppleMusicSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isAuthorized READ isAuthorized NOTIFY isAuthorizedChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString currentSongTitle READ currentSongTitle NOTIFY nowPlayingChanged)
    Q_PROPERTY(QString currentArtistName READ currentArtistName NOTIFY nowPlayingChanged)
    Q_PROPERTY(QString currentAlbumTitle READ currentAlbumTitle NOTIFY nowPlayingChanged)
    Q_PROPERTY(std::optional<QString> currentArtworkURL READ currentArtworkURL NOTIFY nowPlayingChanged)
    Q_PROPERTY(double currentDuration READ currentDuration NOTIFY nowPlayingChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(QString externalTrackTitle READ externalTrackTitle NOTIFY externalPlaybackChanged)
    Q_PROPERTY(bool externalPlayerStopped READ externalPlayerStopped NOTIFY externalPlaybackChanged)

public:
    // The playlist entry standing for the whole library.
    static inline const QString kAllLibraryPlaylistId = QStringLiteral("__APPLE_ALL__");

    using QObject::QObject;
    ~AppleMusicSource() override = default;

    // The application's provider, the one the composition root built
    // (defined next to the real provider).
    static AppleMusicSource& shared();

    // Favourite-like playlists, then the whole-library entry, then the rest.
    // Asks for library access first when needed; a denied access gives an
    // empty list and a hint in `lastError`.
    virtual QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() = 0;

    // The songs of one playlist, or of the whole library for
    // kAllLibraryPlaylistId or none; no duplicates. Failures give an empty list.
    virtual QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString> playlistId) = 0;

    // Starts one of the store's tracks on the active engine; each call
    // supersedes the previous one.
    virtual QCoro::Task<> playTrack(QString trackId) = 0;

    // The user's pause: `isPlaying` becomes false at once.
    virtual void pause() = 0;

    // Inverts `isPlaying`, then pauses or resumes the active engine.
    virtual QCoro::Task<> togglePlayPause() = 0;

    // Moves the active engine to `seconds` (0 when negative).
    virtual void seek(double seconds) = 0;

    virtual bool isPlaying() const = 0;
    virtual bool isAuthorized() const = 0;
    virtual std::optional<QString> lastError() const = 0;

    // The engine's now-playing fields; the title is empty when nothing plays.
    virtual QString currentSongTitle() const = 0;
    virtual QString currentArtistName() const = 0;
    virtual QString currentAlbumTitle() const = 0;
    virtual std::optional<QString> currentArtworkURL() const = 0;
    virtual double currentDuration() const = 0;
    virtual double currentTime() const = 0;

    // The title the engine is believed to play (the Music app's own track
    // name once it has been asked), and whether the engine reported a stop.
    virtual QString externalTrackTitle() const { return {}; }
    virtual bool externalPlayerStopped() const { return false; }

    // Whether the provider follows its engine's state (the source is the
    // active one); a provider that follows nothing ignores it.
    virtual void setFollowingEngine(bool following) { (void)following; }

Q_SIGNALS:
    void isPlayingChanged();
    void isAuthorizedChanged();
    void lastErrorChanged();
    void nowPlayingChanged();
    void currentTimeChanged();
    void externalPlaybackChanged();
};

} // namespace halvane
