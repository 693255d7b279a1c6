#pragma once

#include "model/library_track.h"
#include "model/netease_playlist_summary.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvane {

// What the record store, the now-playing controller and the windows use of
// the Spotify provider. Everything runs on the GUI thread; failures are
// reported in `lastError`.
class SpotifySource : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double currentDuration READ currentDuration NOTIFY currentDurationChanged)

public:
    // The liked-songs entry of the playlist list.
    static inline const QString kLikedPlaylistId = QStringLiteral("liked");

    using QObject::QObject;
    ~SpotifySource() override = default;

    // The application's provider, the one the composition root built
    // (defined next to the real provider).
    static SpotifySource& shared();

    // The liked-songs entry, then the user's own playlists; empty without a
    // usable login.
    virtual QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() = 0;
    // The last fetchPlaylists stopped at its page cap with more playlists
    // still listed: the user has more than were fetched.
    virtual bool playlistsLeftOut() const = 0;

    // The tracks of a playlist (none or kLikedPlaylistId: the liked songs);
    // `progress` receives one text per page.
    virtual QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString> playlistId,
                                                         std::function<void(QString)> progress) = 0;

    // Starts the track on the account's active device, else through the
    // Spotify app. False when nothing could start it: `isPlaying` is then
    // false and `lastError` says why.
    virtual QCoro::Task<bool> playTrack(QString trackId) = 0;
    // Pauses or resumes at once; a resume that nothing could take ends not
    // playing, with `lastError` saying why.
    virtual QCoro::Task<> togglePlayPause() = 0;
    virtual void seek(double seconds) = 0;

    // Signs the account out, keeping only the client and user ids.
    virtual void disconnect() = 0;

    virtual bool isPlaying() const = 0;
    virtual void setIsPlaying(bool playing) = 0;
    virtual std::optional<QString> lastError() const = 0;
    // The player's clock as last reported (0 before anything has played);
    // a length of 0 is not yet known.
    virtual double currentTime() const = 0;
    virtual double currentDuration() const = 0;

Q_SIGNALS:
    void isPlayingChanged();
    void lastErrorChanged();
    void currentTimeChanged();
    void currentDurationChanged();
};

} // namespace halvane
