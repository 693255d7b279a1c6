#pragma once

#include "model/favorite_artist_shelf.h"
#include "model/genre_shelf.h"
#include "model/library_backend.h"
#include "model/browse_grouping_mode.h"
#include "platform/scheduler.h"
#include "shop/shop_tabs.h"
#include "model/shop_theme.h"

#include <QDateTime>
#include <QObject>

#include <cmath>
#include <optional>

namespace halvane {

class Clock;
class MonotonicClock;
class RecordShopSelectionState;
class ShopViewServices;
class WidgetSettings;

// The record shop view's own state (tabs, open detail shelves, popover and
// sheet flags, hover, the stage entrance), the values derived from it and
// the services, the page choice, the centring of the stage, and the change
// handlers that tie the view to the store and the players.
//
// Change handlers run after the change that caused them, once per
// event-loop turn: every change of a watched value (from the services or
// from this object) queues one pass, which compares the watched values with
// those of the previous pass, in a fixed order, and runs the handler of each
// one that differs with its old and new value. Values never fire for their
// initial reading, and nothing fires before the view first appears. So a
// source switch that empties and refills the shelf within one turn looks
// like one change of the track count. Handlers that change watched values
// themselves are seen by the next pass.
class ShopViewState final : public QObject {
    Q_OBJECT
public:
    // The stage entrance settles this long after a re-centring.
    static constexpr int kEntranceSettleDelayMs = 40;
    // A shelf opens on its fourth record (or its last when it is shorter).
    static constexpr int kOpeningIndexCap = 3;

    enum class Page { stage, genreGrid, nowPlaying };

    struct Dependencies {
        ShopViewServices& services;
        WidgetSettings& settings;
        RecordShopSelectionState& selection;
        Scheduler& scheduler;
        Clock& clock;                 // wall clock, only to age a dispatch made before this object
        MonotonicClock& monotonic;    // measures the end-of-track guard
    };

    explicit ShopViewState(const Dependencies& dependencies, QObject* parent = nullptr);
    ~ShopViewState() override;

    // --- view state
    ShopMainTab activeTab() const { return m_activeTab; }
    void setActiveTab(ShopMainTab tab);
    NowPlayingRightTab nowPlayingTab() const { return m_nowPlayingTab; }
    void setNowPlayingTab(NowPlayingRightTab tab);
    std::optional<GenreShelf> viewingGenreDetail() const { return m_viewingGenreDetail; }
    void setViewingGenreDetail(std::optional<GenreShelf> genre);
    std::optional<FavoriteArtistShelf> viewingArtistDetail() const { return m_viewingArtistDetail; }
    void setViewingArtistDetail(const std::optional<FavoriteArtistShelf>& artist);
    bool isSearchExpanded() const { return m_isSearchExpanded; }
    void setSearchExpanded(bool expanded);
    bool showTracklistPopover() const { return m_showTracklistPopover; }
    void setShowTracklistPopover(bool show);
    bool showFilterPopover() const { return m_showFilterPopover; }
    void setShowFilterPopover(bool show);
    bool showSourceGuideSheet() const { return m_showSourceGuideSheet; }
    void setShowSourceGuideSheet(bool show);
    bool showSpotifySheet() const { return m_showSpotifySheet; }
    void setShowSpotifySheet(bool show);
    int onboardingStep() const { return m_onboardingStep; }
    void setOnboardingStep(int step);
    bool isWindowHovered() const { return m_isWindowHovered; }
    void setWindowHovered(bool hovered);
    bool didApplyInitialCenterIndex() const { return m_didApplyInitialCenterIndex; }
    bool entranceSettled() const { return m_entranceSettled; }
    bool isSettlePending() const { return m_settle.isActive(); }

    // --- derived
    // The selection binding, raw (may lie outside the records).
    int selectedIndex() const;
    bool isShowingNowPlaying() const;
    bool isSeasonalTheme() const;
    ShopTheme backdropTheme() const;
    // The classic glow's colour: the open genre shelf's accent, else City Pop's.
    QString backdropAccentHex() const;
    std::optional<RecordAlbumItem> currentItem() const;
    bool isShowingGenreGridContent() const;
    // min(count - 1, 3) of the filtered records, 0 for none.
    int openingIndex() const;
    Page page() const;
    // The top bar shows while the shelf holds tracks, or while a cached
    // shelf is being read at start-up (the first frames show the shop's
    // frame around the stage that the records are coming to).
    bool showsTopBar() const;
    // The caption and the transport bar under the stage, on the same terms.
    bool showsStageCaption() const;
    bool showsTransportBar() const;
    bool showsImportOverlay() const;

    // --- operations
    // Centres record `index` and replays the stage entrance.
    void applyCenterIndex(int index);
    void applyInitialCenterIndexIfNeeded();
    void setShowingNowPlaying(bool showing);
    // The appear action; the first call also starts the change handlers.
    void appear();
    // The stage is on screen: a stage left unsettled with no settle pending
    // (every card would stay in its invisible entrance pose) settles now.
    void stageShown();
    // The end-of-track rule; run by the handlers, callable directly.
    void checkAutoAdvance();
    // Runs the queued change pass now (tests; the event loop does it otherwise).
    void flushChanges();
    bool hasAppeared() const { return m_appeared; }

Q_SIGNALS:
    // Any view-state or watched value may have changed; views redraw.
    void changed();
    // Only a player's clock moved on: views that show the time follow it.
    void clockChanged();
    // The stage entrance was reset: cards jump to their entrance pose at once.
    void entranceReset();

private:
    struct Watched {
        LibraryBackend backend = LibraryBackend::appleMusic;
        QString playlistId;
        std::optional<QString> playingAlbumId;
        int trackCount = 0;
        ShopMainTab activeTab = ShopMainTab::all;
        std::optional<GenreShelf> genreDetail;
        std::optional<QString> artistDetail;
        BrowseGroupingMode grouping = BrowseGroupingMode::byAlbum;
        QString searchQuery;
        double playbackTime = 0;
        QString trackId;
        bool playerStopped = false;   // the source's player reports a stop of its own
        QString playerTitle;
    };
    static bool sameTime(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

    Watched readWatched() const;
    void schedulePass();
    void runPass();
    void runHandlers(const Watched& old, const Watched& now);
    void onBackendChanged();
    void onPlaylistChanged();
    void onPlayingAlbumChanged(const std::optional<QString>& album);
    void onTrackCountChanged(int oldCount, int newCount);
    void onSearchQueryChanged(const QString& query);
    void syncGenreGridBinding();
    void settleEntrance();
    void noteDispatch();
    std::optional<double> secondsSinceDispatch() const;
    void touch();

    ShopViewServices& m_services;
    WidgetSettings& m_settings;
    RecordShopSelectionState& m_selection;
    Clock& m_clock;
    MonotonicClock& m_monotonic;
    TimerHandle m_settle;

    ShopMainTab m_activeTab = ShopMainTab::all;
    NowPlayingRightTab m_nowPlayingTab = NowPlayingRightTab::lyrics;
    std::optional<GenreShelf> m_viewingGenreDetail;
    std::optional<FavoriteArtistShelf> m_viewingArtistDetail;
    bool m_isSearchExpanded = false;
    bool m_showTracklistPopover = false;
    bool m_showFilterPopover = false;
    bool m_showSourceGuideSheet = false;
    bool m_showSpotifySheet = false;
    int m_onboardingStep = 1;
    bool m_isWindowHovered = false;
    bool m_didApplyInitialCenterIndex = false;
    bool m_entranceSettled = false;

    bool m_appeared = false;
    bool m_passPending = false;
    Watched m_last;
    QDateTime m_seenDispatchAt;
    std::optional<qint64> m_dispatchMonotonicMs;
};

} // namespace halvane
