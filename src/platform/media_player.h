#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace halvane {

// One media player for one clip or file at a time. Times are seconds.
class MediaPlayer : public QObject {
    Q_OBJECT

public:
    enum class State { stopped, playing, paused };
    Q_ENUM(State)

    using QObject::QObject;
    ~MediaPlayer() override = default;

    virtual void setSource(const QUrl& source) = 0;
    virtual QUrl source() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(double seconds) = 0;

    virtual double position() const = 0;
    // The length of the loaded media; 0 while unknown.
    virtual double duration() const = 0;
    virtual State state() const = 0;

    // The platform's player (QMediaPlayer with an audio output).
    static std::unique_ptr<MediaPlayer> create();

Q_SIGNALS:
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void stateChanged(halvane::MediaPlayer::State state);
    // The media played to its end.
    void endOfMedia();
    // The media could not be loaded or played.
    void errorOccurred(const QString& message);
};

// Makes a fresh player for each clip.
using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;

} // namespace halvane
