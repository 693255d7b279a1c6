/*
 * Checks how ShopViewState follows the library: which record is centred, when the entrance
 * settles, which page, tab and bars show. A test changes the fake services' plain fields, calls
 * touch() to announce it and turn() to let the event loop run the coalesced handlers, so an
 * expectation placed before turn() still sees the old state. Getters such as page() or
 * openingIndex() read the current values directly and need neither call. Handlers start with
 * appear(), and the entrance delay passes when the test advances the scheduler.
 */
#include "shop_fixture.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

class ShopViewStateTest : public ::testing::Test, public test::ShopFixture {
protected:
    // A shown shop over `count` one-track records, the entrance settled.
    ShopViewState& shown(int count)
    {
        // Filled before the state is made and appears, so `count` is a starting value and not a
        // change that the handlers would react to.
        services.setShelf(count);
        ShopViewState& s = makeState();
        s.appear();
        scheduler.advance(ShopViewState::kEntranceSettleDelayMs);
        return s;
    }
    QList<QString> sentTypes() const
    {
        QList<QString> types;
        for (const auto& [type, pairs] : services.signalsSent)
            types.append(type);
        return types;
    }
};

TEST_F(ShopViewStateTest, OpeningIndexIsTheFourthRecordOrTheLast)
{
    makeState();
    // The index is 3, held to the last record and never below 0: two records give 1, forty give 3,
    // an empty shelf gives 0.
    for (const auto& [count, expected] : {std::pair{0, 0}, {1, 0}, {2, 1}, {4, 3}, {40, 3}}) {
        services.setShelf(count);
        EXPECT_EQ(state->openingIndex(), expected) << count;
    }
}

TEST_F(ShopViewStateTest, FirstAppearCentresTheOpeningRecordAndSettlesTheEntrance)
{
    services.setShelf(40);
    ShopViewState& s = makeState();
    int resets = 0;
    QObject::connect(&s, &ShopViewState::entranceReset, [&] { ++resets; });
    s.appear();
    EXPECT_EQ(selection.selectedIndex(), 3);
    EXPECT_TRUE(s.didApplyInitialCenterIndex());
    EXPECT_FALSE(s.entranceSettled());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(services.refreshCalls, 1);
    // One millisecond short of the delay and then the last one, which pins the settling to the
    // exact delay.
    scheduler.advance(ShopViewState::kEntranceSettleDelayMs - 1);
    EXPECT_FALSE(s.entranceSettled());
    scheduler.advance(1);
    EXPECT_TRUE(s.entranceSettled());
    // Appearing again does not replay the entrance.
    s.appear();
    EXPECT_TRUE(s.entranceSettled());
    EXPECT_EQ(resets, 1);
}

TEST_F(ShopViewStateTest, PlayingRecordIsCentredWithoutReplayAndTheBlankStageGuardSettlesIt)
{
    services.setShelf(20);
    // Record ids are r plus the index, so r12 sits at 12 and wins over the opening index 3.
    services.playingAlbum = QStringLiteral("r12");
    ShopViewState& s = makeState();
    s.appear();
    EXPECT_EQ(selection.selectedIndex(), 12);
    // Centring on the playing record leaves the one-time flag unset and schedules no settling; the
    // two steps below depend on both.
    EXPECT_FALSE(s.didApplyInitialCenterIndex());
    EXPECT_FALSE(s.isSettlePending());
    // The stage shows unsettled with nothing pending: it must settle anyway.
    s.stageShown();
    EXPECT_TRUE(s.isSettlePending());
    scheduler.advance(ShopViewState::kEntranceSettleDelayMs);
    EXPECT_TRUE(s.entranceSettled());

    // A later count change still performs the one-time initial centring.
    services.setShelf(21);
    // r12 is still the playing album, yet the index goes from 12 to 3: the count changed from 20
    // to 21 while the flag was unset.
    services.touch();
    turn();
    EXPECT_TRUE(s.didApplyInitialCenterIndex());
    EXPECT_EQ(selection.selectedIndex(), 3);
}

TEST_F(ShopViewStateTest, InitialValuesNeverFireAndNothingFiresBeforeTheFirstAppear)
{
    services.setShelf(0);
    ShopViewState& s = makeState();
    services.setShelf(30);   // before appearing: no handler
    services.touch();
    turn();
    EXPECT_TRUE(services.signalsSent.isEmpty());
    // appear() takes the 30 records as its starting point. If the step from 0 to 30 were carried
    // over, the next pass would stop the demo and report a connection.
    s.appear();
    services.touch();
    turn();
    EXPECT_TRUE(services.signalsSent.isEmpty());
    EXPECT_EQ(services.demoStops, 0);
}

TEST_F(ShopViewStateTest, FirstTracksStopTheDemoAndReportTheConnectionOnce)
{
    services.setShelf(0);
    ShopViewState& s = makeState();
    s.appear();
    // Backend and shelf change before one touch(), so the single pass reports the new backend
    // together with the new count.
    services.backendValue = LibraryBackend::localFiles;
    services.setShelf(120);
    services.touch();
    // Coalesced: nothing runs until the event loop turns.
    EXPECT_EQ(services.demoStops, 0);
    turn();
    EXPECT_EQ(services.demoStops, 1);
    ASSERT_EQ(services.signalsSent.size(), 1);
    EXPECT_EQ(services.signalsSent[0].first, QStringLiteral("libraryConnected"));
    const QList<QPair<QString, QString>> expected{{QStringLiteral("backend"), QString::fromUtf8("本地音乐")},
                                                  {QStringLiteral("trackCount"), QStringLiteral("120")}};
    EXPECT_EQ(services.signalsSent[0].second, expected);
    EXPECT_EQ(selection.selectedIndex(), 3);   // the initial centring on the first shelf

    // From 120 to 121 the shelf was not empty before, so no second report goes out.
    services.setShelf(121);
    services.touch();
    turn();
    EXPECT_EQ(services.signalsSent.size(), 1);
}

TEST_F(ShopViewStateTest, SourceSwitchThatEmptiesAndRefillsTheShelfIsOneChange)
{
    ShopViewState& s = shown(40);
    s.setActiveTab(ShopMainTab::genres);
    s.setViewingGenreDetail(GenreShelf::jazzSoul);
    selection.setShowingNowPlaying(true);
    selection.setSelectedIndex(30);
    // Uses up the tab and selection changes made above, so that the next pass holds just the
    // source switch.
    turn();

    // One synchronous switch: backend set, shelf emptied (with its signals),
    // then refilled from the new source's cache.
    services.backendValue = LibraryBackend::spotify;
    services.setShelf(0);
    services.touch();
    services.setShelf(2);
    services.touch();
    // This pass compares 40 with 2 and does not see the 0 between them. Handled separately, the
    // refill from 0 would count as first tracks, stop the demo and send libraryConnected.
    turn();
    EXPECT_FALSE(selection.isShowingNowPlaying());
    EXPECT_EQ(s.viewingGenreDetail(), std::nullopt);
    EXPECT_EQ(s.activeTab(), ShopMainTab::all);
    EXPECT_EQ(selection.selectedIndex(), 1);   // the opening index of the new shelf
    EXPECT_TRUE(services.signalsSent.isEmpty());
    EXPECT_EQ(services.demoStops, 0);
    turn();   // the tab change of the handler runs in the next pass
    EXPECT_FALSE(selection.isShowingGenreGrid());
}

TEST_F(ShopViewStateTest, HandlersRunInTableOrderWithinOnePass)
{
    // A playlist change and a playing album change in one turn: the album
    // handler runs after the playlist handler and has the last word.
    ShopViewState& s = shown(10);
    selection.setShowingNowPlaying(true);
    services.playlistId = QStringLiteral("p2");
    services.playingAlbum = QStringLiteral("r7");
    services.touch();
    turn();
    EXPECT_FALSE(selection.isShowingNowPlaying());
    EXPECT_EQ(selection.selectedIndex(), 7);
    (void)s;
}

TEST_F(ShopViewStateTest, PlayingAlbumHandlerIgnoresUnknownAndClearedAlbums)
{
    shown(10);
    selection.setSelectedIndex(5);
    for (const std::optional<QString>& album : {std::optional<QString>(QStringLiteral("elsewhere")),
                                                std::optional<QString>()}) {
        // The second round clears the album that the first one set, so it too is a real change for
        // the handler.
        services.playingAlbum = album;
        services.touch();
        turn();
        EXPECT_EQ(selection.selectedIndex(), 5);
    }
}

TEST_F(ShopViewStateTest, SearchWhileTheGenreGridShowsReturnsToAllRecords)
{
    ShopViewState& s = shown(10);
    s.setActiveTab(ShopMainTab::genres);
    turn();
    EXPECT_TRUE(selection.isShowingGenreGrid());
    selection.setSelectedIndex(6);

    services.query = QStringLiteral("jazz");
    services.touch();
    turn();
    EXPECT_EQ(selection.selectedIndex(), 0);
    EXPECT_EQ(s.activeTab(), ShopMainTab::all);
    EXPECT_EQ(services.showAllGenresCalls, 1);
    turn();
    EXPECT_FALSE(selection.isShowingGenreGrid());

    // Clearing the query only resets the index.
    s.setActiveTab(ShopMainTab::genres);
    selection.setSelectedIndex(4);
    services.query.clear();
    services.touch();
    // The tab change and the cleared query share this pass; the index goes from 4 to 0 and the tab
    // stays, since an empty query does not leave the grid.
    turn();
    EXPECT_EQ(selection.selectedIndex(), 0);
    EXPECT_EQ(s.activeTab(), ShopMainTab::genres);
    EXPECT_EQ(services.showAllGenresCalls, 1);
}

TEST_F(ShopViewStateTest, GroupingChangeReopensTheShelfAndClosesTheTrackList)
{
    ShopViewState& s = shown(10);
    s.setShowTracklistPopover(true);
    selection.setSelectedIndex(8);
    services.grouping = BrowseGroupingMode::byTrack;
    services.touch();
    turn();
    EXPECT_EQ(selection.selectedIndex(), 3);
    EXPECT_FALSE(s.showTracklistPopover());
}

TEST_F(ShopViewStateTest, PageChoiceAndGenreGridBinding)
{
    ShopViewState& s = shown(10);
    EXPECT_EQ(s.page(), ShopViewState::Page::stage);
    EXPECT_TRUE(s.showsTopBar());
    EXPECT_TRUE(s.showsStageCaption());

    s.setActiveTab(ShopMainTab::genres);
    turn();
    EXPECT_EQ(s.page(), ShopViewState::Page::genreGrid);
    EXPECT_TRUE(selection.isShowingGenreGrid());
    EXPECT_FALSE(s.showsTransportBar());

    // An open genre detail takes the page back to the stage although the genres tab stays active,
    // and it lends the backdrop its accent colour.
    s.setViewingGenreDetail(GenreShelf::folk);
    turn();
    EXPECT_EQ(s.page(), ShopViewState::Page::stage);
    EXPECT_FALSE(selection.isShowingGenreGrid());
    EXPECT_EQ(s.backdropAccentHex(), genreAccentHex(GenreShelf::folk));

    selection.setShowingNowPlaying(true);
    EXPECT_EQ(s.page(), ShopViewState::Page::nowPlaying);
    EXPECT_TRUE(s.showsTransportBar());

    // An empty shelf: no top bar, no caption, no now-playing page.
    services.setShelf(0);
    // Read without touch() or turn(). The selection was last set to now playing, but with no
    // records page() falls back to the stage.
    EXPECT_FALSE(s.showsTopBar());
    EXPECT_EQ(s.page(), ShopViewState::Page::stage);
    EXPECT_FALSE(s.showsStageCaption());
    EXPECT_FALSE(s.currentItem().has_value());
}

TEST_F(ShopViewStateTest, ImportOverlayOnlyForALocalSync)
{
    // No appear() is needed: the answer is worked out at each call, and takes both a running sync
    // and the local backend.
    ShopViewState& s = makeState();
    services.syncing = true;
    EXPECT_FALSE(s.showsImportOverlay());
    services.backendValue = LibraryBackend::localFiles;
    EXPECT_TRUE(s.showsImportOverlay());
}

TEST_F(ShopViewStateTest, ThemeTextsAndCurrentItem)
{
    ShopViewState& s = shown(5);
    const std::pair<const char*, ShopTheme> cases[] = {
        {"classic", ShopTheme::classic}, {"nordicSnow", ShopTheme::nordicSnow},
        {"cozyFireplace", ShopTheme::cozyFireplace}};
    for (const auto& [raw, theme] : cases) {
        settings.setShopTheme(enumFromRaw<ShopTheme>(QString::fromUtf8(raw)).value_or(ShopTheme::classic));
        EXPECT_EQ(s.backdropTheme(), theme) << raw;
        EXPECT_EQ(s.isSeasonalTheme(), theme != ShopTheme::classic) << raw;
    }
    selection.setSelectedIndex(99);   // past the end: the last record
    // Index 99 on five records is held to 4, hence r4 below.
    ASSERT_TRUE(s.currentItem());
    EXPECT_EQ(s.currentItem()->id, QStringLiteral("r4"));
}

} // namespace
