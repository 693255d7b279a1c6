/*
 * Stands in for the widget's services in UI tests: state is read from plain fields, and commands
 * are written as text to one list, in the order they came. Apart from showHUD(), commands change
 * no state, so a test that wants a flip or a pause to take effect sets the fields and emits the
 * signal itself. The sounds and timers are members handed out by reference, so this object must
 * outlive the views that use them.
 */
#pragma once

#include "support/manual_scheduler.h"
#include "support/recording_flip_sounds.h"
#include "widget/widget_services.h"

#include <QHash>
#include <QStringList>

namespace halvane::test {

// The widget's services with plain fields: a test sets them, then emits the
// matching signal. Commands are recorded in `calls`.
class FakeWidgetServices : public WidgetServices {
public:
    FakeWidgetServices()
    {
        // One track from the start, so currentTrack() has something to show; with a single track
        // the previous and next ones are the same track.
        TrackInfo track;
        track.id = QStringLiteral("t1");
        track.title = QStringLiteral("Plastic Love");
        track.artist = QStringLiteral("Mariya");
        track.album = QStringLiteral("Variety");
        track.duration = 240;
        tracks = {track};
    }

    TrackInfo currentTrack() const override { return trackAt(current); }
    TrackInfo previousTrack() const override { return trackAt(current - 1); }
    TrackInfo nextTrack() const override { return trackAt(current + 1); }
    bool isPlaying() const override { return playing; }
    bool isRapidFlipping() const override { return rapid; }
    int lastFlipDirection() const override { return direction; }
    int flipTrigger() const override { return trigger; }
    QColor ambientColor() const override { return ambient; }
    QString hudMessage() const override { return hud; }
    void showHUD(const QString& message) override
    {
        // The message is stored before the signal goes out, so a listener that calls hudMessage()
        // reads the new text.
        calls.append(QStringLiteral("showHUD ") + message);
        hud = message;
        Q_EMIT hudMessageChanged();
    }
    LibraryBackend libraryBackend() const override { return backend; }
    PlayerReading playerReading() const override { return player; }
    bool sourceIsPlaying(LibraryBackend source) const override
    {
        // `playing` speaks for netease, whichever `backend` is chosen; other sources count as
        // playing if listed in `playingSources`.
        return source == LibraryBackend::netease ? playing : playingSources.contains(source);
    }
    void seek(LibraryBackend source, double seconds) override
    {
        // Seconds are written with up to six significant digits, so 12.5 stays 12.5 but 1234.567
        // is logged as 1234.57.
        calls.append(QStringLiteral("seek %1 %2").arg(rawValue(source)).arg(seconds));
    }
    QImage coverImage(const TrackInfo& track) override
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        // A flat colour looked up by track id, with a default for ids not listed, so a test can
        // tell from one pixel whose cover is drawn.
        image.fill(coverColors.value(track.id, QColor(200, 60, 90)));
        return image;
    }
    int artworkRevision() const override { return revision; }
    FlipSounds& flipSounds() override { return sounds; }
    Scheduler& scheduler() override { return timers; }

    void step(int delta, bool rapidStep, bool playSound) override
    {
        // The flags are logged as 0 or 1: step(-1, false, true) gives "step -1 0 1". `current`
        // stays where it is.
        calls.append(QStringLiteral("step %1 %2 %3").arg(delta).arg(rapidStep).arg(playSound));
    }
    void beginHoldFlip(int delta) override { calls.append(QStringLiteral("beginHoldFlip %1").arg(delta)); }
    void endHoldFlip() override { calls.append(QStringLiteral("endHoldFlip")); }
    void togglePlayPause() override { calls.append(QStringLiteral("togglePlayPause")); }

    TrackInfo trackAt(int index) const
    {
        if (tracks.isEmpty())
            return {};
        const int count = int(tracks.size());
        // Wraps around at both ends. The remainder of a negative number is negative in C++, hence
        // the added count: with 3 tracks, index -1 gives (-1 + 3) % 3 = 2, the last track, and
        // index 3 gives 0.
        return tracks.at(((index % count) + count) % count);
    }

    QList<TrackInfo> tracks;
    int current = 0;
    bool playing = false;
    bool rapid = false;
    int direction = 1;
    int trigger = 0;
    QColor ambient = QColor(0xFF, 0x5E, 0x7E);
    QString hud;
    LibraryBackend backend = LibraryBackend::netease;
    PlayerReading player;   // the active source's
    QList<LibraryBackend> playingSources;
    QHash<QString, QColor> coverColors;
    int revision = 0;
    RecordingFlipSounds sounds;
    // The views' timers: they fire only when a test advances it.
    ManualScheduler timers;
    QStringList calls;
};

} // namespace halvane::test
