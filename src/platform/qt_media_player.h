#pragma once

#include "platform/media_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace halvane {

// MediaPlayer over QMediaPlayer and QAudioOutput (GStreamer on Linux). A
// packaged resource ("qrc:") plays from a file copy, as GStreamer cannot
// read the application's resources; a missing one reports an error.
class QtMediaPlayer final : public MediaPlayer {
    Q_OBJECT

public:
    explicit QtMediaPlayer(QObject* parent = nullptr);

    void setSource(const QUrl& source) override;
    QUrl source() const override;
    void play() override;
    void pause() override;
    void seek(double seconds) override;
    double position() const override;
    double duration() const override;
    State state() const override;

private:
    static State stateOf(QMediaPlayer::PlaybackState state);

    QUrl m_source;
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

} // namespace halvane
