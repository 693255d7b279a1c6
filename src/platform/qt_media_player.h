#pragma once

#include "platform/media_player.h"

namespace halvane {

class QtMediaPlayerWorker;

// MediaPlayer over QMediaPlayer and QAudioOutput (GStreamer on Linux), which
// live on the media thread: the GUI thread only posts commands and reads the
// latest report, so neither the framework's first set-up nor a pipeline's
// change of state holds it up. What a command changes (playing, paused, the
// position after a seek, a new source's empty times) reads back at once;
// the player's reports take over again once it has carried out every
// command sent. A packaged resource ("qrc:") plays from a file copy, as
// GStreamer cannot read the application's resources; a missing one reports
// an error.
class QtMediaPlayer final : public MediaPlayer {
    Q_OBJECT

public:
    explicit QtMediaPlayer(QObject* parent = nullptr);
    ~QtMediaPlayer() override;

    void setSource(const QUrl& source) override;
    QUrl source() const override;
    void play() override;
    void pause() override;
    void seek(double seconds) override;
    double position() const override;
    double duration() const override;
    State state() const override;

private:
    void send(std::function<void(QtMediaPlayerWorker&)> command);
    void apply(int handled, int state, qint64 positionMs, qint64 durationMs);
    void setState(State state);
    void setPosition(double seconds);
    void setDuration(double seconds);

    QtMediaPlayerWorker* m_worker;
    QUrl m_source;
    int m_sent = 0;
    State m_state = State::stopped;
    double m_position = 0;
    double m_duration = 0;
};

} // namespace halvane
