/*
 * Holds the shown records, the current index and the play state, and turns flips, toggles and
 * seeks into commands for the player behind the shown track. That player is looked up anew for
 * each command from the current record, the active source and the shelf, so this state has to be
 * set before the command that depends on it. Timers drive the clock, the repeated polls, the held
 * flip and the removal of messages. A step handed to the shelf or to a player is followed by a
 * delayed poll, because the new track is known only there.
 */
#include "playback/music_controller.h"

#include "library/library_sources.h"
#include "library/system_now_playing.h"
#include "library/widget_settings.h"
#include "model/color_hex.h"
#include "model/library_backend_traits.h"
#include "playback/flip_sounds.h"
#include "playback/library_shelf.h"
#include "playback/now_playing_artwork.h"
#include "playback/player_commands_by_source.h"
#include "playback/system_media_bridge.h"

#include <cmath>

namespace halvane {

namespace {

// Wraps in both directions. The count is added because the remainder of a negative number is
// negative in C++: for index -1 of 5, -1 % 5 is -1, plus 5 is 4, the last record. The count must
// not be 0.
int wrapIndex(int index, int count)
{
    return ((index % count) + count) % count;
}

} // namespace

// The poller is the last member declared, so the records and timers already exist when it receives
// this object, and it is destroyed before them.
MusicController::MusicController(WidgetSettings& settings, Scheduler& scheduler, MusicControllerServices services,
                                 QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_scheduler(scheduler)
    , m_services(services)
    , m_ambientColor(colorFromHex(QStringLiteral("#FF5E7E")))
    , m_playbackTimer(scheduler)
    , m_pollTimer(scheduler)
    , m_rapidFlipTimer(scheduler)
    , m_hudDismissTimer(scheduler)
    , m_followUpPoll(scheduler)
    , m_demoTracks(makeDemoTracks())
    , m_poller(*this, {services.shelf, services.sources, services.systemMedia, services.coverSearch, services.artwork,
                       services.background})
{
    Q_ASSERT(services.shelf && services.artwork && services.lyrics && services.coverSearch && services.systemMedia
             && services.players && services.background
             && services.sources && services.sources->of(LibraryBackend::netease).nowPlayingList());
    m_tracks = m_demoTracks;
    m_lastHandledSourcePref = storedSourcePreference();
    netEaseList().setHost(this);

    updateAmbientColor();

    followActiveSource();
    pollNowPlaying();

    connect(m_services.artwork, &NowPlayingArtwork::revisionChanged, this, &MusicController::updateAmbientColor,
            Qt::QueuedConnection);
    // The handler runs after the change has been stored, and reads it back.
    connect(&m_settings, &WidgetSettings::sourcePrefRawChanged, this, &MusicController::handleSourcePreferenceChange,
            Qt::QueuedConnection);
    connect(&m_settings, &WidgetSettings::changed, this, &MusicController::handleSourcePreferenceChange,
            Qt::QueuedConnection);
}

MusicController::~MusicController()
{
    // The list belongs to its source, not to the controller, and would otherwise keep a pointer to
    // a destroyed host.
    netEaseList().setHost(nullptr);
}

NowPlayingList& MusicController::netEaseList() const
{
    return *m_services.sources->of(LibraryBackend::netease).nowPlayingList();
}

// Can be called again at any time: a poll timer already running is left alone, so its interval
// does not start over.
void MusicController::followActiveSource()
{
    if (!m_poller.needsRepeatedPolls())
        m_pollTimer.stop();
    else if (!m_pollTimer.isActive())
        m_pollTimer.startRepeating(kPollIntervalMs, [this] { pollNowPlaying(); });
}

// ---------------------------------------------------------------- state

void MusicController::setTracks(const QList<TrackInfo>& tracks)
{
    m_tracks = tracks;
    Q_EMIT tracksChanged();
}

void MusicController::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void MusicController::setIsPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    // The playback tick only moves a playing track on: paused, nothing ticks.
    if (playing)
        m_playbackTimer.startRepeating(kPlaybackTickMs, [this] { playbackTick(); });
    else
        m_playbackTimer.stop();
    Q_EMIT isPlayingChanged();
}

void MusicController::setRapidFlipping(bool flipping)
{
    if (m_isRapidFlipping == flipping)
        return;
    m_isRapidFlipping = flipping;
    Q_EMIT isRapidFlippingChanged();
}

void MusicController::setLastFlipDirection(int direction)
{
    if (m_lastFlipDirection == direction)
        return;
    m_lastFlipDirection = direction;
    Q_EMIT lastFlipDirectionChanged();
}

// A counter rather than a flag, so that every flip is a new value to react to, even when the index
// stays the same.
void MusicController::bumpFlipTrigger()
{
    ++m_flipTrigger;
    Q_EMIT flipTriggerChanged();
}

void MusicController::setHudMessage(const std::optional<QString>& message)
{
    if (m_hudMessage == message)
        return;
    m_hudMessage = message;
    Q_EMIT hudMessageChanged();
}

void MusicController::setActiveSource(MusicSource source)
{
    if (m_activeSource == source)
        return;
    m_activeSource = source;
    Q_EMIT activeSourceChanged();
}

void MusicController::setSyncingNetEase(bool syncing)
{
    if (m_isSyncingNetEase == syncing)
        return;
    m_isSyncingNetEase = syncing;
    Q_EMIT isSyncingNetEaseChanged();
}

TrackInfo MusicController::currentTrack() const
{
    // The fallback needs at least one demo record, since first() must not be called on an empty
    // list.
    return hasCurrentIndex() ? m_tracks[m_currentIndex] : m_demoTracks.first();
}

std::optional<TrackInfo> MusicController::record(const QString& trackId) const
{
    for (const TrackInfo& track : m_tracks) {
        if (track.id == trackId)
            return track;
    }
    return std::nullopt;
}

void MusicController::replaceCurrentRecord(const TrackInfo& track)
{
    if (!hasCurrentIndex())
        return;
    m_tracks[m_currentIndex] = track;
    Q_EMIT tracksChanged();
}

void MusicController::showRecords(const QList<TrackInfo>& tracks)
{
    // Both announce even when the index stays 0: the records are other ones.
    m_tracks = tracks;
    m_currentIndex = 0;
    Q_EMIT tracksChanged();
    Q_EMIT currentIndexChanged();
}

void MusicController::showOnlyRecord(const TrackInfo& track)
{
    showRecords({track});
}

// Replaces the first record with the same id, wherever it stands in the list; when the id is no
// longer shown, nothing changes and nothing is announced.
void MusicController::replaceRecord(const TrackInfo& track)
{
    for (TrackInfo& record : m_tracks) {
        if (record.id == track.id) {
            record = track;
            Q_EMIT tracksChanged();
            return;
        }
    }
}

// The records and the source are set first because activePlayer() looks at both; called earlier,
// it could pick the player of the track shown before.
void MusicController::showNetEaseTracks(const QList<TrackInfo>& tracks)
{
    showRecords(tracks);
    setActiveSource(MusicSource::netease);
    activePlayer().forgetStarted();
    bumpFlipTrigger();
    updateAmbientColor();
    fetchLyricsIfNeeded();
}

TrackInfo MusicController::previousTrack() const
{
    if (m_tracks.isEmpty())
        return m_demoTracks.first();
    // With a single record this wraps round to that same record.
    return m_tracks[wrapIndex(m_currentIndex - 1, int(m_tracks.size()))];
}

TrackInfo MusicController::nextTrack() const
{
    if (m_tracks.isEmpty())
        return m_demoTracks.first();
    return m_tracks[wrapIndex(m_currentIndex + 1, int(m_tracks.size()))];
}

// ---------------------------------------------------------------- flipping

void MusicController::playFlipSound(bool rapid, bool requested)
{
    if (requested && m_settings.enableFlipSound() && m_services.flipSounds)
        m_services.flipSounds->playFlip(rapid, float(m_settings.flipSoundVolume()));
}

void MusicController::pollAfter(int delayMs)
{
    // One pending follow-up poll at a time: a newer step replaces it.
    QPointer<MusicController> self(this);
    m_followUpPoll.startSingleShot(delayMs, [self] {
        if (self)
            self->pollNowPlaying();
    });
}

// Tries three routes in order. A shelf with items does the step itself; otherwise the index moves
// within the shown records; otherwise, with at most one record from a real source, the player is
// asked to change its own track. The first and last routes leave the shown record alone and rely
// on the later poll to bring in the new one.
void MusicController::step(int delta, bool rapid, bool playSound)
{
    setLastFlipDirection(delta < 0 ? -1 : 1);

    const QList<RecordAlbumItem> shelf = m_services.shelf->filteredItems();
    if (!shelf.isEmpty()) {
        if (delta < 0)
            m_services.shelf->playPrevious(shelf, 0);
        else
            m_services.shelf->playNext(shelf, 0);
        // Read by endHoldFlip(), which must not start a record the shelf has already started.
        if (m_isRapidFlipping)
            m_holdFlipWentThroughShelf = true;
        playFlipSound(rapid, playSound);
        pollAfter(kShelfStepPollDelayMs);
        return;
    }

    if (rapid || m_tracks.size() > 1 || m_activeSource == MusicSource::demo) {
        // A rapid step or the demo source can get here without records, and wrapIndex() would then
        // divide by zero.
        if (m_tracks.isEmpty())
            return;
        const int index = wrapIndex(m_currentIndex + delta, int(m_tracks.size()));
        // Rewound before the index is announced, so that listeners find the new record at its
        // beginning.
        m_tracks[index].position = 0;
        setCurrentIndex(index);
        Q_EMIT tracksChanged();
        bumpFlipTrigger();
        updateAmbientColor();
        // Records passed during a held flip are not started; endHoldFlip() starts the one it stops
        // at.
        if (!rapid && activePlayer().startsShownTracks())
            startShownTrack(m_tracks[index]);
        playFlipSound(rapid, playSound);
        return;
    }

    activePlayer().step(delta);
    playFlipSound(false, playSound);
    pollAfter(kPlayerStepPollDelayMs);
}

PlayerCommands& MusicController::activePlayer() const
{
    // A record read from the system's now-playing centre is driven through
    // the centre, whichever application it names.
    if (SystemMediaBridge::isCentreTrackId(currentTrack().id))
        return m_services.players->of(MusicSource::systemMedia);
    return m_services.players->of(m_activeSource);
}

void MusicController::startShownTrack(const TrackInfo& track)
{
    activePlayer().start(track);
    fetchLyricsIfNeeded();
}

// The gap shrinks by 8 ms a step down to a floor: 145 for count 0, 137 for 1, 97 for 6. Count 7
// would give 89, so from there on it stays at 90.
int MusicController::rapidFlipGapMs(int stepCount)
{
    return qMax(kRapidFlipShortestGapMs, kRapidFlipFirstGapMs - kRapidFlipGapDecreaseMs * stepCount);
}

void MusicController::beginHoldFlip(int delta)
{
    if (m_isRapidFlipping)
        return;
    // With several records the first step is taken at once and the next follows after 145 ms. With
    // one or none there is nothing to run through, so holding acts as a single ordinary step.
    if (m_tracks.size() > 1) {
        setRapidFlipping(true);
        m_rapidStepCount = 0;
        m_holdFlipWentThroughShelf = false;
        step(delta, true, true);
        scheduleRapidFlipTick(delta);
    } else {
        step(delta, false, true);
    }
}

void MusicController::scheduleRapidFlipTick(int delta)
{
    QPointer<MusicController> self(this);
    m_rapidFlipTimer.startSingleShot(rapidFlipGapMs(m_rapidStepCount), [self, delta] {
        if (self)
            self->rapidFlipTick(delta);
    });
}

void MusicController::rapidFlipTick(int delta)
{
    // The timer is single-shot and set again after each step, because every gap may differ.
    // Returning here without setting it ends the chain once the hold is over.
    if (!m_isRapidFlipping)
        return;
    ++m_rapidStepCount;
    step(delta, true, true);
    scheduleRapidFlipTick(delta);
}

// Does nothing unless a hold is running, so a release after a single step is harmless. The flag is
// cleared first because playbackTick() stands still while it is set.
void MusicController::endHoldFlip()
{
    if (!m_isRapidFlipping)
        return;
    setRapidFlipping(false);
    m_rapidFlipTimer.stop();
    if (m_settings.enableFlipSound() && m_services.flipSounds)
        m_services.flipSounds->playSettle(float(m_settings.flipSoundVolume()));
    setIsPlaying(true);
    PlayerCommands& player = activePlayer();
    if (player.startsShownTracks()) {
        const TrackInfo track = currentTrack();
        // The shelf has already started this record, so the player is only told of it; starting it
        // again would issue a second start for the same track.
        if (m_holdFlipWentThroughShelf)
            player.noteStarted(track);
        else
            startShownTrack(track);
        showHUD(QString::fromUtf8("正在播放：") + track.title);
    }
}

// ---------------------------------------------------------------- play, pause, seek

namespace {

QString toggleHudText(bool playing)
{
    return playing ? QString::fromUtf8("继续播放") : QString::fromUtf8("已暂停");
}

} // namespace

// A source's own player is toggled first and its state read back afterwards. For other players the
// shown state flips at once, and toggle() receives the new state, not the old one.
void MusicController::togglePlayPause()
{
    if (LibrarySource* source = servingSourcePlayer()) {
        toggleSourcePlayer(*source);
        return;
    }
    setIsPlaying(!m_isPlaying);
    activePlayer().toggle(m_isPlaying, currentTrack());
    showHUD(toggleHudText(m_isPlaying));
}

QCoro::Task<> MusicController::toggleSourcePlayer(LibrarySource& source)
{
    QPointer<MusicController> self(this);
    co_await source.togglePlayPause();
    // The controller may be destroyed while the toggle is awaited, so no member is touched before
    // this check.
    if (!self)
        co_return;
    // Takes the state the source reports instead of assuming that the toggle worked.
    self->setIsPlaying(source.isPlaying());
    if (source.announcesToggle())
        self->showHUD(toggleHudText(self->m_isPlaying));
}

// A negative time or one that is no number shows as 0, and a track without a length counts as one
// second long. In a track of 200 seconds, 75.9 shows as 75.9 and is sent to the system's player as
// "75", while 250 shows and is sent as 200.
void MusicController::seek(double seconds)
{
    const double time = (std::isnan(seconds) || seconds < 0) ? 0 : seconds;
    const double length = qMax(1.0, currentTrack().duration);
    if (hasCurrentIndex()) {
        m_tracks[m_currentIndex].position = qMin(length, time);
        Q_EMIT positionChanged();
    }
    if (LibrarySource* source = servingSourcePlayer()) {
        source->seek(time);
        return;
    }
    // Whole seconds within the track; a time that is no number sends nothing.
    // The demo records over another source's idle shelf have no player to seek.
    const bool demoOverOwnPlayer = m_activeSource == MusicSource::demo && activeLibrarySource().hasOwnPlayer();
    if (std::isfinite(seconds) && !demoOverOwnPlayer)
        m_services.systemMedia->send({QStringLiteral("seek"), QString::number(qint64(qMin(length, time)))});
}

LibrarySource& MusicController::activeLibrarySource() const
{
    return m_services.sources->of(m_services.shelf->backend());
}

bool MusicController::showsCentreTrackOverIdleSource() const
{
    // servingSourcePlayer() gives null both for a source without a player and for an idle one;
    // asking for hasOwnPlayer() as well leaves only the idle case.
    return SystemMediaBridge::isCentreTrackId(currentTrack().id) && activeLibrarySource().hasOwnPlayer()
           && !servingSourcePlayer();
}

LibrarySource* MusicController::servingSourcePlayer() const
{
    LibrarySource& source = activeLibrarySource();
    if (!source.hasOwnPlayer())
        return nullptr;
    // With nothing on the shelf and nothing in its player, the source's player
    // could only claim to play: a record shown from elsewhere (the demo list,
    // a player followed outside the application) answers for itself.
    const bool shownFromElsewhere =
        m_activeSource == MusicSource::demo || SystemMediaBridge::isCentreTrackId(currentTrack().id);
    // All three conditions must hold. Demo records over a source that is playing, or over a paused
    // one with items on its shelf, still leave that source in charge.
    const bool otherRecordOverIdleShelf =
        shownFromElsewhere && !source.isPlaying() && m_services.shelf->filteredItems().isEmpty();
    return otherRecordOverIdleShelf ? nullptr : &source;
}

// ---------------------------------------------------------------- HUD and tick

void MusicController::showHUD(const QString& message)
{
    setHudMessage(message);
    // Restarting the timer drops the older removal, so a newer message always
    // stays its full time.
    QPointer<MusicController> self(this);
    m_hudDismissTimer.startSingleShot(kHudDurationMs, [self] {
        if (self)
            self->setHudMessage(std::nullopt);
    });
}

void MusicController::playbackTick()
{
    // Only a source without a player of its own leaves the clock to the controller.
    if (!m_isPlaying || m_isRapidFlipping || traitsOf(m_services.shelf->backend()).hasOwnPlayer
        || !hasCurrentIndex())
        return;
    TrackInfo& track = m_tracks[m_currentIndex];
    // The step must match the timer's interval: 500 ms a tick, 0.5 seconds added.
    track.position += kPlaybackTickSeconds;
    // Kept in a variable because the position may be set back to 0 before the end is needed again
    // below. A demo track of 200 seconds at 199.5 reaches 200, returns to 0 and then gives way to
    // the next record; a track from another source stops at its end.
    const bool ended = track.position >= track.duration;
    if (ended)
        track.position = m_activeSource == MusicSource::demo ? 0 : track.duration;
    Q_EMIT positionChanged();
    // Moves on without a flip sound, since nobody asked for this step.
    if (ended && m_activeSource == MusicSource::demo)
        step(1, false, false);
}

} // namespace halvane
