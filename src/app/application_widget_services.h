#pragma once

#include "model/track_info.h"
#include "widget/widget_services.h"

namespace halvane {

class ArtworkStore;
class FlipSounds;
class LibrarySources;
class MusicController;
class RecordLibraryStore;

// The widget's services over the application's now-playing controller,
// record store, library sources (the active one's player reading), cover
// store and flip sounds. A new position of the same track is announced as a position
// change only, so the views repaint their time rows and nothing else.
class ApplicationWidgetServices final : public WidgetServices {
    Q_OBJECT
public:
    struct Parts {
        MusicController& music;
        RecordLibraryStore& store;
        LibrarySources& sources;
        ArtworkStore& artwork;
        FlipSounds& sounds;
    };

    explicit ApplicationWidgetServices(Parts parts, QObject* parent = nullptr);

    void step(int delta, bool rapid, bool playSound) override;
    void beginHoldFlip(int delta) override;
    void endHoldFlip() override;
    void togglePlayPause() override;

    TrackInfo currentTrack() const override;
    TrackInfo previousTrack() const override;
    TrackInfo nextTrack() const override;
    bool isPlaying() const override;
    bool isRapidFlipping() const override;
    int lastFlipDirection() const override;
    int flipTrigger() const override;
    QColor ambientColor() const override;
    QString hudMessage() const override;
    void showHUD(const QString& message) override;
    LibraryBackend libraryBackend() const override;
    PlayerReading playerReading() const override;
    bool sourceIsPlaying(LibraryBackend backend) const override;
    void seek(LibraryBackend backend, double seconds) override;
    QImage coverImage(const TrackInfo& track) override;
    int artworkRevision() const override;
    FlipSounds& flipSounds() override;
    Scheduler& scheduler() override;

private:
    void onTracksMaybeChanged();

    Parts m_parts;
    TrackInfo m_shown;   // the current track as last announced, position 0
};

} // namespace halvane
