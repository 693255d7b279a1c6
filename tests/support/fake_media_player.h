#pragma once

#include "platform/media_player.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace halvane::test {

// A media player that plays nothing: the test sets its position and length
// and ends or fails the media by hand.
class FakeMediaPlayer final : public MediaPlayer {
    Q_OBJECT

public:
    using MediaPlayer::MediaPlayer;

    void setSource(const QUrl& source) override { m_source = source; }
    QUrl source() const override { return m_source; }
    void play() override { setState(State::playing); ++playCalls; }
    void pause() override { setState(State::paused); }
    void seek(double seconds) override
    {
        seeks.append(seconds);
        m_position = seconds;
        Q_EMIT positionChanged(seconds);
    }
    double position() const override { return m_position; }
    double duration() const override { return m_duration; }
    State state() const override { return m_state; }

    // What the media "reports".
    void setPosition(double seconds)
    {
        m_position = seconds;
        Q_EMIT positionChanged(seconds);
    }
    void setDuration(double seconds)
    {
        m_duration = seconds;
        Q_EMIT durationChanged(seconds);
    }
    void finish()
    {
        setState(State::stopped);
        Q_EMIT endOfMedia();
    }
    void fail(const QString& message) { Q_EMIT errorOccurred(message); }

    QList<double> seeks;
    int playCalls = 0;

private:
    void setState(State state)
    {
        if (m_state == state)
            return;
        m_state = state;
        Q_EMIT stateChanged(state);
    }

    QUrl m_source;
    State m_state = State::stopped;
    double m_position = 0;
    double m_duration = 0;
};

// Hands out fake players and keeps track of every one it made.
class FakeMediaPlayerFactory {
public:
    MediaPlayerFactory factory()
    {
        return [this]() -> std::unique_ptr<MediaPlayer> {
            auto player = std::make_unique<FakeMediaPlayer>();
            made.append(player.get());
            return player;
        };
    }

    // The newest player, while it lives.
    FakeMediaPlayer* last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    QList<QPointer<FakeMediaPlayer>> made;
};

} // namespace halvane::test
