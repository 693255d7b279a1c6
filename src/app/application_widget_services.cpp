/*
 * Answers the widget's reads and commands from the application's objects and folds their many
 * signals into the few the widget listens to. Reads go to the owning object at call time; the one
 * value kept is the last announced track, which tells a new track from a mere move in time.
 * Playing state, readings and seeks go either to a library source or to the now-playing
 * controller, depending on whose track is being shown.
 */
#include "app/application_widget_services.h"

#include "library/library_sources.h"
#include "library/record_library_store.h"
#include "media/artwork_store.h"
#include "platform/scheduler.h"
#include "playback/music_controller.h"

#include <utility>

namespace halvane {

namespace {

// Zeroing the position makes tracks comparable by what is shown: the same track at 12 s and at 13
// s both become 0 and compare equal.
TrackInfo withoutPosition(TrackInfo track)
{
    track.position = 0;
    return track;
}

} // namespace

// Seeds m_shown with the current track, so a first signal that brings the same track counts as a
// position change.
ApplicationWidgetServices::ApplicationWidgetServices(Parts parts, QObject* parent)
    : WidgetServices(parent)
    , m_parts(parts)
    , m_shown(withoutPosition(parts.music.currentTrack()))
{
    MusicController& music = m_parts.music;
    // Both signals go through the comparison, since either may arrive with the shown track
    // unchanged.
    connect(&music, &MusicController::tracksChanged, this, &ApplicationWidgetServices::onTracksMaybeChanged);
    connect(&music, &MusicController::currentIndexChanged, this, &ApplicationWidgetServices::onTracksMaybeChanged);
    connect(&music, &MusicController::positionChanged, this, &WidgetServices::positionChanged);
    for (const auto signal : {&MusicController::isPlayingChanged, &MusicController::ambientColorChanged,
                              &MusicController::activeSourceChanged})
        connect(&music, signal, this, &WidgetServices::nowPlayingChanged);
    connect(&music, &MusicController::isRapidFlippingChanged, this, &WidgetServices::rapidFlippingChanged);
    connect(&music, &MusicController::flipTriggerChanged, this, &WidgetServices::flipTriggered);
    connect(&music, &MusicController::lastFlipDirectionChanged, this, &WidgetServices::flipTriggered);
    connect(&music, &MusicController::hudMessageChanged, this, &WidgetServices::hudMessageChanged);
    // playerReading() picks its reader by the store's backend, so a switch changes the reading
    // even when no player has reported anything.
    connect(&m_parts.store, &RecordLibraryStore::backendChanged, this, &WidgetServices::positionChanged);
    connect(&m_parts.artwork, &ArtworkStore::revisionChanged, this, &WidgetServices::artworkRevisionChanged);
    // A player's play flag is a now-playing change; its clock and title only
    // a position change.
    for (const LibraryBackendTraits& row : kLibraryBackendTraits) {
        const PlayerReader& reader = m_parts.sources.of(row.backend).reader();
        // Every backend's reader is followed, not just the active one's. Each connection keeps its
        // own last play flag, which is why the lambda is mutable.
        connect(&reader, &PlayerReader::changed, this, [this, &reader, playing = reader.reading().playing]() mutable {
            const bool now = reader.reading().playing;
            // Stores the new flag and compares the old one in a single step: with false stored, a
            // reading of true announces now-playing, and the next reading of true announces only a
            // position change.
            if (now != std::exchange(playing, now))
                Q_EMIT nowPlayingChanged();
            else
                Q_EMIT positionChanged();
        });
    }
}

void ApplicationWidgetServices::onTracksMaybeChanged()
{
    TrackInfo shown = withoutPosition(m_parts.music.currentTrack());
    if (shown == m_shown) {
        // Equal apart from the position, so the time may still have moved and has to be announced.
        Q_EMIT positionChanged();
        return;
    }
    // Updated before the signal, so a listener that leads back here is compared with the new
    // track.
    m_shown = std::move(shown);
    Q_EMIT nowPlayingChanged();
}

void ApplicationWidgetServices::step(int delta, bool rapid, bool playSound) { m_parts.music.step(delta, rapid, playSound); }
void ApplicationWidgetServices::beginHoldFlip(int delta) { m_parts.music.beginHoldFlip(delta); }
void ApplicationWidgetServices::endHoldFlip() { m_parts.music.endHoldFlip(); }
void ApplicationWidgetServices::togglePlayPause() { m_parts.music.togglePlayPause(); }

TrackInfo ApplicationWidgetServices::currentTrack() const { return m_parts.music.currentTrack(); }
TrackInfo ApplicationWidgetServices::previousTrack() const { return m_parts.music.previousTrack(); }
TrackInfo ApplicationWidgetServices::nextTrack() const { return m_parts.music.nextTrack(); }
bool ApplicationWidgetServices::isPlaying() const { return m_parts.music.isPlaying(); }
bool ApplicationWidgetServices::isRapidFlipping() const { return m_parts.music.isRapidFlipping(); }
int ApplicationWidgetServices::lastFlipDirection() const { return m_parts.music.lastFlipDirection(); }
int ApplicationWidgetServices::flipTrigger() const { return m_parts.music.flipTrigger(); }
QColor ApplicationWidgetServices::ambientColor() const { return m_parts.music.ambientColor(); }
QString ApplicationWidgetServices::hudMessage() const { return m_parts.music.hudMessage(); }
void ApplicationWidgetServices::showHUD(const QString& message) { m_parts.music.showHUD(message); }
LibraryBackend ApplicationWidgetServices::libraryBackend() const { return m_parts.store.backend(); }

// A track of the system's now-playing centre over the source's idle player
// reads and seeks as the controller's.
PlayerReading ApplicationWidgetServices::playerReading() const
{
    if (m_parts.music.showsCentreTrackOverIdleSource()) {
        const TrackInfo track = m_parts.music.currentTrack();
        return {m_parts.music.isPlaying(), false, track.position, track.duration, track.title};
    }
    // The backend is looked up on each call, so the reading follows a switch without any
    // reconnecting.
    return m_parts.sources.of(m_parts.store.backend()).reader().reading();
}

bool ApplicationWidgetServices::sourceIsPlaying(LibraryBackend backend) const
{
    // The source's own player answers only if it has one and no centre track is shown over it;
    // otherwise the controller does.
    const LibrarySource& source = m_parts.sources.of(backend);
    const bool ownPlayer = source.hasOwnPlayer() && !m_parts.music.showsCentreTrackOverIdleSource();
    return ownPlayer ? source.isPlaying() : m_parts.music.isPlaying();
}

void ApplicationWidgetServices::seek(LibraryBackend backend, double seconds)
{
    LibrarySource& source = m_parts.sources.of(backend);
    // Same test as in sourceIsPlaying(); keep the two in step, or a seek would reach a different
    // player from the one whose state is displayed.
    if (source.hasOwnPlayer() && !m_parts.music.showsCentreTrackOverIdleSource())
        source.seek(seconds);
    else
        m_parts.music.seek(seconds);
}

QImage ApplicationWidgetServices::coverImage(const TrackInfo& track) { return m_parts.artwork.image(track); }
int ApplicationWidgetServices::artworkRevision() const { return m_parts.artwork.revision(); }
FlipSounds& ApplicationWidgetServices::flipSounds() { return m_parts.sounds; }
Scheduler& ApplicationWidgetServices::scheduler() { return Scheduler::system(); }

} // namespace halvane
