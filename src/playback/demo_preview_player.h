#pragma once

#include "platform/media_player.h"
#include "platform/scheduler.h"
#include "playback/demo_track.h"

#include <QObject>

#include <memory>
#include <optional>

namespace halvane {

class Telemetry;

// Plays the 30-second preview clips of the demo list, one at a time: stepping
// through the rows, play and pause, seeking in the clip, and the next row when
// a clip ends (after the last row, the first). A clip that cannot be loaded
// or played ends the playing state. Lives on the GUI thread.
class DemoPreviewPlayer final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double currentTime READ currentTime WRITE setCurrentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)

public:
    static constexpr int kInitialIndex = 3;               // the row "demo-4"
    static constexpr double kClipSeconds = 30.0;          // until the player knows better
    static constexpr int kProgressIntervalMs = 250;

    DemoPreviewPlayer(Scheduler& scheduler, Telemetry& telemetry, MediaPlayerFactory makePlayer,
                      QObject* parent = nullptr);
    ~DemoPreviewPlayer() override;

    // The application's player, the one the composition root built.
    static DemoPreviewPlayer& shared();

    const QList<DemoTrack>& tracks() const { return m_tracks; }
    // The selected row, the index clamped into the list.
    const DemoTrack& currentTrack() const;

    int selectedIndex() const { return m_selectedIndex; }
    bool isPlaying() const { return m_isPlaying; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    // The row whose clip the player holds.
    std::optional<QString> loadedTrackId() const { return m_loadedTrackId; }
    bool hasPlayer() const { return m_player != nullptr; }

    // Picks a row without loading or playing anything (the preview stage).
    void setSelectedIndex(int index);
    void setPlaying(bool playing);
    void setCurrentTime(double seconds);

    // Selects the row (any index, wrapped into the list) and plays its clip;
    // the clip already loaded for that row resumes where it was.
    void play(int index);
    void togglePlayback();
    // Moves the selection cyclically; while playing, plays the new row.
    void step(int delta);
    // Moves the loaded clip's position, clamped to 0 ... duration.
    void seek(double seconds);
    // Takes the player down; isPlaying and currentTime stay.
    void stop();
    // Ends the preview for good: stop, not playing, position 0.
    void endPreview();

    static int wrapIndex(qint64 index, int count);

Q_SIGNALS:
    void selectedIndexChanged(int index);
    void isPlayingChanged(bool playing);
    void currentTimeChanged(double seconds);
    void durationChanged(double seconds);

private:
    struct DeleteLater {
        void operator()(MediaPlayer* player) const { player->deleteLater(); }
    };

    void updateProgress();
    void advanceAfterEnd();
    void setDuration(double seconds);
    // Stores a published value and announces it when it changed.
    template <typename T>
    void assign(T& field, T value, void (DemoPreviewPlayer::*changed)(T));

    Telemetry& m_telemetry;
    MediaPlayerFactory m_makePlayer;
    const QList<DemoTrack> m_tracks;
    int m_selectedIndex = kInitialIndex;
    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_duration = kClipSeconds;
    std::unique_ptr<MediaPlayer, DeleteLater> m_player;
    TimerHandle m_progressTimer;
    QMetaObject::Connection m_endConnection;
    QMetaObject::Connection m_errorConnection;
    std::optional<QString> m_loadedTrackId;
};

} // namespace halvane
