#pragma once

#include "widget/widget_playback_controls.h"
#include "model/library_backend.h"
#include "model/track_info.h"
#include "widget/playback_times.h"

#include <QColor>
#include <QImage>
#include <QObject>

namespace halvane {

class FlipSounds;
class Scheduler;

// What the widget's views read and call of the now-playing controller, the
// record store, the library providers, the cover store and the flip sounds.
// The application implements it over its shared objects; tests give a fake.
// Signals are emitted after the state they announce has changed.
class WidgetServices : public QObject, public WidgetPlaybackControls {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WidgetServices() override = default;

    // --- the now-playing controller
    virtual TrackInfo currentTrack() const = 0;
    virtual TrackInfo previousTrack() const = 0;
    virtual TrackInfo nextTrack() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isRapidFlipping() const = 0;
    // -1 after a step backwards, +1 after a step forwards.
    virtual int lastFlipDirection() const = 0;
    // Changes with every record step.
    virtual int flipTrigger() const = 0;
    virtual QColor ambientColor() const = 0;
    // Empty while no message is up.
    virtual QString hudMessage() const = 0;
    virtual void showHUD(const QString& message) = 0;

    // --- the record store and the providers
    virtual LibraryBackend libraryBackend() const = 0;
    // The active library source's player reading.
    virtual PlayerReading playerReading() const = 0;
    // Whether a library source's own player plays (NetEase: the controller).
    virtual bool sourceIsPlaying(LibraryBackend backend) const = 0;
    // Moves the player of a library source (NetEase: through the controller).
    virtual void seek(LibraryBackend backend, double seconds) = 0;

    // --- covers and sounds
    // Never a null image for a real track: a placeholder at worst.
    virtual QImage coverImage(const TrackInfo& track) = 0;
    // Rises whenever a downloaded cover was stored.
    virtual int artworkRevision() const = 0;
    virtual FlipSounds& flipSounds() = 0;

    // --- the views' clock
    // The timers of the views' own motion (the record's turn, the meter's
    // bars, a held button) run on it.
    virtual Scheduler& scheduler() = 0;

    QString nowPlayingTitle() const override { return currentTrack().title; }

Q_SIGNALS:
    // The shown track (other than its position), the track list or the play state.
    void nowPlayingChanged();
    // Only the playing position or a provider's clock moved.
    void positionChanged();
    void rapidFlippingChanged();
    // A record step: flipTrigger and lastFlipDirection.
    void flipTriggered();
    void hudMessageChanged();
    void artworkRevisionChanged();
};

} // namespace halvane
