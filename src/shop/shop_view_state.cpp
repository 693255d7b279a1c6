/*
 * Holds the shop view's state, derives what to show from it, and reacts to changes in a deferred
 * pass. Setters and service signals queue at most one pass at a time; runPass() compares a fresh
 * snapshot of the watched values with the last one and runs a handler for each difference.
 * Handlers move the selection, close shelves or check whether the track has ended and the next
 * record should start. No pass runs until appear() has taken the first snapshot.
 */
#include "shop/shop_view_state.h"

#include "shop/record_shop_selection_state.h"
#include "library/widget_settings.h"
#include "platform/clock.h"
#include "shop/end_of_track_rule.h"
#include "shop/local_import_texts.h"
#include "shop/monotonic_clock.h"
#include "shop/shop_page_state.h"
#include "shop/shop_playback_readers.h"
#include "shop/shop_view_services.h"

#include <QMetaObject>

#include <algorithm>

namespace halvane {

namespace {

const QString kLibraryConnectedSignal = QStringLiteral("libraryConnected");

// Tells whether the value really changed. The setters stay silent when it did not, so a handler
// that sets what is already set does not queue another pass.
template <typename T>
bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

ShopViewState::ShopViewState(const Dependencies& d, QObject* parent)
    : QObject(parent)
    , m_services(d.services)
    , m_settings(d.settings)
    , m_selection(d.selection)
    , m_clock(d.clock)
    , m_monotonic(d.monotonic)
    , m_settle(d.scheduler)
{
    // A dispatch made before this object existed is aged by the wall clock once.
    m_seenDispatchAt = m_services.lastDispatchedAt();
    // With the monotonic clock at 20000 ms, a dispatch 5000 ms old is stamped 15000. A dispatch
    // time in the future counts as age 0. The stamp may be negative when the dispatch is older
    // than the monotonic clock's zero; the later subtraction still gives the right age.
    if (m_seenDispatchAt.isValid()) {
        const qint64 age = std::max<qint64>(0, m_seenDispatchAt.msecsTo(m_clock.now()));
        m_dispatchMonotonicMs = m_monotonic.elapsedMs() - age;
    }
    // The dispatch is stamped here rather than in the queued pass, so its age does not lose the
    // time spent waiting for the event loop.
    connect(&m_services, &ShopViewServices::changed, this, [this] {
        noteDispatch();
        schedulePass();
        Q_EMIT changed();
    });
    // The clock still feeds the end-of-track rule.
    connect(&m_services, &ShopViewServices::clockChanged, this, [this] {
        schedulePass();
        Q_EMIT clockChanged();
    });
    // These three redraw without a pass, because the snapshot holds neither the theme nor the
    // selection.
    connect(&m_settings, &WidgetSettings::shopThemeRawChanged, this, &ShopViewState::changed);
    connect(&m_selection, &RecordShopSelectionState::selectedIndexChanged, this, &ShopViewState::changed);
    connect(&m_selection, &RecordShopSelectionState::isShowingNowPlayingChanged, this, &ShopViewState::changed);
}

ShopViewState::~ShopViewState() = default;

// --- view state setters: each change redraws; watched ones queue a pass

void ShopViewState::touch()
{
    schedulePass();
    Q_EMIT changed();
}

void ShopViewState::setActiveTab(ShopMainTab tab)
{
    if (assign(m_activeTab, tab))
        touch();
}

void ShopViewState::setNowPlayingTab(NowPlayingRightTab tab)
{
    if (assign(m_nowPlayingTab, tab))
        touch();
}

void ShopViewState::setViewingGenreDetail(std::optional<GenreShelf> genre)
{
    if (assign(m_viewingGenreDetail, genre))
        touch();
}

void ShopViewState::setViewingArtistDetail(const std::optional<FavoriteArtistShelf>& artist)
{
    if (assign(m_viewingArtistDetail, artist))
        touch();
}

void ShopViewState::setSearchExpanded(bool expanded)
{
    if (assign(m_isSearchExpanded, expanded))
        touch();
}

void ShopViewState::setShowTracklistPopover(bool show)
{
    if (assign(m_showTracklistPopover, show))
        touch();
}

void ShopViewState::setShowFilterPopover(bool show)
{
    if (assign(m_showFilterPopover, show))
        touch();
}

void ShopViewState::setShowSourceGuideSheet(bool show)
{
    if (assign(m_showSourceGuideSheet, show))
        touch();
}

void ShopViewState::setShowSpotifySheet(bool show)
{
    if (assign(m_showSpotifySheet, show))
        touch();
}

void ShopViewState::setOnboardingStep(int step)
{
    if (assign(m_onboardingStep, step))
        touch();
}

void ShopViewState::setWindowHovered(bool hovered)
{
    if (assign(m_isWindowHovered, hovered))
        touch();
}

// --- derived

int ShopViewState::selectedIndex() const
{
    return m_selection.selectedIndex();
}

bool ShopViewState::isShowingNowPlaying() const
{
    return m_selection.isShowingNowPlaying();
}

bool ShopViewState::isSeasonalTheme() const
{
    return backdropTheme() != ShopTheme::classic;
}

ShopTheme ShopViewState::backdropTheme() const
{
    // A stored text that matches no theme falls back to classic.
    return enumFromRaw<ShopTheme>(m_settings.shopThemeRaw()).value_or(ShopTheme::classic);
}

QString ShopViewState::backdropAccentHex() const
{
    return genreAccentHex(m_viewingGenreDetail.value_or(GenreShelf::cityPop));
}

std::optional<RecordAlbumItem> ShopViewState::currentItem() const
{
    const QList<RecordAlbumItem> items = m_services.filteredItems();
    if (items.isEmpty())
        return std::nullopt;
    // The selection can lie outside a list that has just shrunk: index 7 of 5 records gives the
    // last one, 4. The empty check above must come first, as there would be no valid index to
    // clamp to.
    return items.at(qBound(0, m_selection.selectedIndex(), int(items.size()) - 1));
}

bool ShopViewState::isShowingGenreGridContent() const
{
    return m_activeTab == ShopMainTab::genres && !m_viewingGenreDetail && !m_viewingArtistDetail;
}

int ShopViewState::openingIndex() const
{
    return openingCenterIndex(m_services.filteredItems().size());
}

ShopViewState::Page ShopViewState::page() const
{
    // The flag alone is not enough: with no tracks the view falls through to the grid or the
    // stage.
    if (m_selection.isShowingNowPlaying() && m_services.trackCount() > 0)
        return Page::nowPlaying;
    if (isShowingGenreGridContent())
        return Page::genreGrid;
    return Page::stage;
}

bool ShopViewState::showsTopBar() const
{
    return m_services.trackCount() > 0 || m_services.isLoadingShelf();
}

bool ShopViewState::showsStageCaption() const
{
    return page() == Page::stage && showsTopBar();
}

bool ShopViewState::showsTransportBar() const
{
    return page() == Page::nowPlaying || showsStageCaption();
}

bool ShopViewState::showsImportOverlay() const
{
    return LocalImportTexts::overlayVisible(m_services.isSyncing(), m_services.backend());
}

// --- centring and the entrance

void ShopViewState::applyCenterIndex(int index)
{
    // The index is set before entranceReset(), so listeners that restart the entrance already see
    // the new record.
    m_selection.setSelectedIndex(index);
    m_entranceSettled = false;
    Q_EMIT entranceReset();
    m_settle.startSingleShot(kEntranceSettleDelayMs, [this] { settleEntrance(); });
    Q_EMIT changed();
}

void ShopViewState::settleEntrance()
{
    if (assign(m_entranceSettled, true))
        Q_EMIT changed();
}

void ShopViewState::applyInitialCenterIndexIfNeeded()
{
    if (m_didApplyInitialCenterIndex || m_services.filteredItems().isEmpty())
        return;
    // Set before the call, which emits signals at once, so a slot that comes back here does not
    // centre twice.
    m_didApplyInitialCenterIndex = true;
    applyCenterIndex(openingIndex());
}

void ShopViewState::stageShown()
{
    // Covers a stage shown with no countdown started, as when appear() just selects the playing
    // record. A countdown already running is left alone.
    if (!m_entranceSettled && !m_settle.isActive())
        m_settle.startSingleShot(kEntranceSettleDelayMs, [this] { settleEntrance(); });
}

void ShopViewState::setShowingNowPlaying(bool showing)
{
    m_selection.setShowingNowPlaying(showing);
}

void ShopViewState::syncGenreGridBinding()
{
    // The flag in the selection state is a copy of a derived value, so this must run after the tab
    // or either open shelf changes; runHandlers() sees to that.
    m_selection.setShowingGenreGrid(isShowingGenreGridContent());
}

void ShopViewState::appear()
{
    m_settings.reportThemeSessionOnce();
    m_services.refreshSessionIfNeeded();
    syncGenreGridBinding();
    const std::optional<QString> playing = m_services.playingAlbumId();
    const QList<RecordAlbumItem> items = m_services.filteredItems();
    const auto found = playing ? std::find_if(items.cbegin(), items.cend(),
                                              [&](const RecordAlbumItem& item) { return item.id == *playing; })
                               : items.cend();
    // The playing record takes precedence over the opening position: if it is third in the
    // filtered list, index 2 is selected, without replaying the entrance.
    if (found != items.cend())
        m_selection.setSelectedIndex(int(found - items.cbegin()));
    else
        applyInitialCenterIndexIfNeeded();
    // The first snapshot is the baseline, so what was already there, such as a loaded library, is
    // not reported as a change. Later calls keep the existing baseline.
    if (!m_appeared) {
        m_appeared = true;
        m_last = readWatched();
    }
}

// --- the change pass

ShopViewState::Watched ShopViewState::readWatched() const
{
    // Read once, so that the time, track, stop flag and title all come from the same reading.
    const PlaybackReadings readings = m_services.playbackReadings();
    Watched w;
    w.backend = m_services.backend();
    w.playlistId = m_services.selectedPlaylistId();
    w.playingAlbumId = m_services.playingAlbumId();
    w.trackCount = m_services.trackCount();
    w.activeTab = m_activeTab;
    w.genreDetail = m_viewingGenreDetail;
    // Compared by name alone: new albums on the same artist's shelf do not count as a change.
    if (m_viewingArtistDetail)
        w.artistDetail = m_viewingArtistDetail->name;
    w.grouping = m_services.groupingMode();
    w.searchQuery = m_services.searchQuery();
    w.playbackTime = currentPlaybackTime(readings);
    w.trackId = readings.trackId;
    w.playerStopped = isExternalPlayerStopped(readings);
    w.playerTitle = currentPlaybackTitle(readings);
    return w;
}

void ShopViewState::schedulePass()
{
    if (!m_appeared || m_passPending)
        return;
    m_passPending = true;
    // Queued, so that several changes in one event-loop turn share a pass. Qt drops the call if
    // this object is destroyed first.
    QMetaObject::invokeMethod(this, &ShopViewState::runPass, Qt::QueuedConnection);
}

void ShopViewState::flushChanges()
{
    if (m_passPending)
        runPass();
}

void ShopViewState::runPass()
{
    // After flushChanges() has run the pass early, the queued call still arrives and ends here.
    if (!m_passPending)
        return;
    // Both the flag and the snapshot are updated before the handlers run, so that what a handler
    // changes is caught by another pass. A new backend on the genres tab sets the tab to `all` in
    // this pass; the next one sees the tab differ and syncs the grid flag.
    m_passPending = false;
    const Watched old = m_last;
    m_last = readWatched();
    runHandlers(old, m_last);
}

// The order decides which selection wins. When the backend and the playing album change together,
// the opening index is set first and then replaced by the playing record's.
void ShopViewState::runHandlers(const Watched& old, const Watched& now)
{
    if (old.backend != now.backend)
        onBackendChanged();
    if (old.playlistId != now.playlistId)
        onPlaylistChanged();
    if (old.playingAlbumId != now.playingAlbumId)
        onPlayingAlbumChanged(now.playingAlbumId);
    if (old.trackCount != now.trackCount)
        onTrackCountChanged(old.trackCount, now.trackCount);
    if (old.activeTab != now.activeTab)
        syncGenreGridBinding();
    if (old.genreDetail != now.genreDetail)
        syncGenreGridBinding();
    if (old.artistDetail != now.artistDetail)
        syncGenreGridBinding();
    if (old.grouping != now.grouping) {
        m_selection.setSelectedIndex(openingIndex());
        setShowTracklistPopover(false);
    }
    if (old.searchQuery != now.searchQuery)
        onSearchQueryChanged(now.searchQuery);
    // Several of these may differ in one pass; each check then reads the services afresh instead
    // of using this snapshot.
    if (!sameTime(old.playbackTime, now.playbackTime))
        checkAutoAdvance();
    if (old.trackId != now.trackId)
        checkAutoAdvance();
    if (old.playerStopped != now.playerStopped)
        checkAutoAdvance();
    if (old.playerTitle != now.playerTitle)
        checkAutoAdvance();
}

void ShopViewState::onBackendChanged()
{
    setShowingNowPlaying(false);
    setViewingGenreDetail(std::nullopt);
    setViewingArtistDetail(std::nullopt);
    setActiveTab(ShopMainTab::all);
    m_selection.setSelectedIndex(openingIndex());
}

void ShopViewState::onPlaylistChanged()
{
    setShowingNowPlaying(false);
    m_selection.setSelectedIndex(openingIndex());
}

void ShopViewState::onPlayingAlbumChanged(const std::optional<QString>& album)
{
    // When playback has no album, or its album is filtered out of the list, the selection stays
    // where it is.
    if (!album)
        return;
    const QList<RecordAlbumItem> items = m_services.filteredItems();
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).id == *album) {
            if (i != m_selection.selectedIndex())
                m_selection.setSelectedIndex(i);
            return;
        }
    }
}

void ShopViewState::onTrackCountChanged(int oldCount, int newCount)
{
    // Catches a shelf that was still empty at appear(): when ten records arrive, the stage opens
    // on index 3, once.
    if (!m_didApplyInitialCenterIndex && !m_services.filteredItems().isEmpty()) {
        m_didApplyInitialCenterIndex = true;
        applyCenterIndex(openingIndex());
    }
    // Only a step up from zero counts as connecting: 0 to 12 sends the signal with "12", 12 to 40
    // sends nothing.
    if (oldCount == 0 && newCount >= 1) {
        m_services.stopDemoPreview();
        m_services.sendUsageSignal(kLibraryConnectedSignal,
                                   {{QStringLiteral("backend"), rawValue(m_services.backend())},
                                    {QStringLiteral("trackCount"), QString::number(newCount)}});
    }
}

void ShopViewState::onSearchQueryChanged(const QString& query)
{
    m_selection.setSelectedIndex(0);
    // The grid has no record list to show results in, so a typed query leaves it for the `all`
    // shelf. Clearing the query does not bring the grid back.
    if (!query.isEmpty() && isShowingGenreGridContent()) {
        setActiveTab(ShopMainTab::all);
        m_services.showAllGenres();
    }
}

// --- the end-of-track rule

void ShopViewState::noteDispatch()
{
    const QDateTime at = m_services.lastDispatchedAt();
    // The wall-clock time just identifies the dispatch; its age is measured on the monotonic
    // clock, so adjusting the system clock does not alter it.
    if (at == m_seenDispatchAt)
        return;
    m_seenDispatchAt = at;
    if (at.isValid())
        m_dispatchMonotonicMs = m_monotonic.elapsedMs();
    else
        m_dispatchMonotonicMs.reset();
}

std::optional<double> ShopViewState::secondsSinceDispatch() const
{
    // No value means no dispatch is known. Otherwise a stamp of 15000 read at 17500 gives 2.5
    // seconds.
    if (!m_dispatchMonotonicMs)
        return std::nullopt;
    return double(m_monotonic.elapsedMs() - *m_dispatchMonotonicMs) / 1000.0;
}

void ShopViewState::checkAutoAdvance()
{
    // Repeated here because the clock signal queues a pass without noting a dispatch, and the rule
    // needs the current age.
    noteDispatch();
    const PlaybackReadings r = m_services.playbackReadings();
    const QList<RecordAlbumItem> items = m_services.filteredItems();
    EndOfTrackInput in;
    in.backend = r.backend;
    in.playing = r.controllerPlaying;
    in.title = currentPlaybackTitle(r);
    in.time = currentPlaybackTime(r);
    in.duration = currentPlaybackDuration(r);
    in.stopped = isExternalPlayerStopped(r);
    in.hasPlayingTrack = m_services.playingTrackId().has_value();
    in.hasItems = !items.isEmpty();
    in.lastDispatchedTitle = m_services.lastDispatchedTitle();
    in.peak = m_services.peakPosition();
    in.secondsSinceDispatch = secondsSinceDispatch();
    const EndOfTrackDecision decision = EndOfTrackRule::evaluate(in);
    // Stored before the early return, so the peak is also kept from readings that do not advance.
    if (decision.newPeak)
        m_services.setPeakPosition(*decision.newPeak);
    if (!decision.advance)
        return;
    // The index returned refers to the `items` passed in, read once above. Without a next record
    // the selection stays.
    if (const std::optional<int> next = m_services.playNext(items, m_selection.selectedIndex()))
        m_selection.setSelectedIndex(*next);
}

} // namespace halvane
