#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

// What the rest of the application uses of the Apple Music provider: playback
// and the engine's now-playing state. Main thread only.
class AppleMusicSource {
public:
    virtual ~AppleMusicSource() = default;

    // Starts the song; each call supersedes the previous one.
    virtual QCoro::Task<> playTrack(QString trackId) = 0;
    virtual void pause() = 0;
    // Inverts the play state; read isPlaying() afterwards.
    virtual QCoro::Task<> togglePlayPause() = 0;
    virtual void seek(double seconds) = 0;

    virtual bool isPlaying() const = 0;
    virtual QString currentSongTitle() const = 0;
    virtual QString currentArtistName() const = 0;
    virtual QString currentAlbumTitle() const = 0;
    virtual std::optional<QString> currentArtworkURL() const = 0;
    virtual double currentDuration() const = 0;
    virtual double currentTime() const = 0;
};

} // namespace halvane
