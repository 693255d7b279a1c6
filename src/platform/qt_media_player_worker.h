#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QAudioOutput;
class QMediaPlayer;

namespace halvane {

// The QMediaPlayer and QAudioOutput behind one QtMediaPlayer, on the media
// thread: it makes them on its first command and carries out the commands
// in the order they were sent. Every report says how many commands it had
// carried out by then, so the GUI side can tell a report that still
// predates its latest command. Times are milliseconds.
class QtMediaPlayerWorker final : public QObject {
    Q_OBJECT

public:
    QtMediaPlayerWorker() = default;
    ~QtMediaPlayerWorker() override;

    void setSource(const QUrl& source);
    void play();
    void pause();
    void seek(qint64 ms);

Q_SIGNALS:
    // `state` is a QMediaPlayer::PlaybackState.
    void reported(int handled, int state, qint64 positionMs, qint64 durationMs);
    void ended();
    void failed(const QString& message);

private:
    QMediaPlayer& player();
    void handled();
    void report();

    QAudioOutput* m_output = nullptr;
    QMediaPlayer* m_player = nullptr;
    int m_handled = 0;
};

} // namespace halvane
