#include "shop/record_shop_view.h"

#include "shop/record_stage_view.h"
#include "shop_fixture.h"
#include "ui_kit/animation_ticker.h"

#include <QEnterEvent>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

class RecordShopViewTest : public ::testing::Test, public test::ShopFixture {
protected:
    RecordShopViewTest() { AnimationTicker::setAnimationsEnabled(false); }
    ~RecordShopViewTest() override { AnimationTicker::setAnimationsEnabled(true); }

    // A slot view with a fixed height.
    static QWidget* slotOf(int height)
    {
        auto* w = new QWidget;
        w->setMinimumHeight(height);
        return w;
    }
};

TEST_F(RecordShopViewTest, SlotsShowWithTheirPagesAndLayOutAroundTheStage)
{
    services.setShelf(10);
    RecordShopView view(services, settings, selection, {}, {scheduler, scheduler, monotonic});
    using Slot = RecordShopView::Slot;
    QWidget* top = slotOf(40);
    QWidget* caption = slotOf(74);
    QWidget* transport = slotOf(60);
    QWidget* grid = slotOf(10);
    QWidget* nowPlaying = slotOf(10);
    QWidget* overlay = slotOf(10);
    for (const auto& [slot, w] : {std::pair{Slot::topBar, top}, {Slot::stageCaption, caption},
                                  {Slot::transportBar, transport}, {Slot::genreGrid, grid},
                                  {Slot::nowPlayingPage, nowPlaying}, {Slot::importOverlay, overlay}})
        view.setSlotView(slot, w);
    view.resize(1120, 670);
    view.show();
    turn();

    // The stage page: top bar, stage, caption, transport bar, top to bottom.
    EXPECT_TRUE(top->isVisible() && caption->isVisible() && transport->isVisible());
    EXPECT_FALSE(grid->isVisible() || nowPlaying->isVisible() || overlay->isVisible());
    EXPECT_EQ(top->geometry(), QRect(24, 16, 1120 - 48, 40));
    EXPECT_EQ(view.stage().geometry().top(), 16 + 40 + 12);
    EXPECT_EQ(transport->geometry().bottom() + 1, 670 - 18);
    EXPECT_EQ(caption->geometry().bottom() + 1, transport->geometry().top() - 4 - 2);
    EXPECT_EQ(view.stage().geometry().bottom() + 1, caption->geometry().top());

    // The genre grid: no caption, no transport bar.
    view.state().setActiveTab(ShopMainTab::genres);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(view.stage().isVisible() || caption->isVisible() || transport->isVisible());

    // The now-playing page keeps the transport bar.
    view.state().setActiveTab(ShopMainTab::all);
    view.state().setShowingNowPlaying(true);
    EXPECT_TRUE(nowPlaying->isVisible() && transport->isVisible());
    EXPECT_FALSE(caption->isVisible() || view.stage().isVisible());

    // A local import covers everything.
    services.backendValue = LibraryBackend::localFiles;
    services.syncing = true;
    services.touch();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), view.rect());

    // An empty shelf: no top bar, caption or transport bar.
    services.syncing = false;
    services.setShelf(0);
    services.touch();
    EXPECT_FALSE(top->isVisible() || caption->isVisible() || transport->isVisible());
    EXPECT_TRUE(view.stage().isVisible());
}

// A page given as a factory is built when its page first shows, once, and
// then shows, hides and lays out like a page given as a view.
TEST_F(RecordShopViewTest, PagesGivenAsFactoriesAreBuiltOnceWhenFirstShown)
{
    services.setShelf(10);
    RecordShopView view(services, settings, selection, {}, {scheduler, scheduler, monotonic});
    using Slot = RecordShopView::Slot;
    int gridsBuilt = 0;
    int pagesBuilt = 0;
    QWidget* grid = nullptr;
    QWidget* nowPlaying = nullptr;
    view.setSlotFactory(Slot::genreGrid, [&] {
        ++gridsBuilt;
        return grid = slotOf(10);
    });
    view.setSlotFactory(Slot::nowPlayingPage, [&] {
        ++pagesBuilt;
        return nowPlaying = slotOf(10);
    });
    view.resize(1120, 670);
    view.show();
    turn();
    EXPECT_EQ(gridsBuilt + pagesBuilt, 0);

    view.state().setActiveTab(ShopMainTab::genres);
    ASSERT_EQ(gridsBuilt, 1);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->geometry(), view.stage().geometry());
    EXPECT_EQ(pagesBuilt, 0);

    view.state().setActiveTab(ShopMainTab::all);
    EXPECT_FALSE(grid->isVisible());
    view.state().setShowingNowPlaying(true);
    ASSERT_EQ(pagesBuilt, 1);
    EXPECT_TRUE(nowPlaying->isVisible());
    view.state().setShowingNowPlaying(false);
    view.state().setActiveTab(ShopMainTab::genres);
    view.state().setShowingNowPlaying(true);
    EXPECT_EQ(gridsBuilt, 1);
    EXPECT_EQ(pagesBuilt, 1);
    EXPECT_EQ(view.slotView(Slot::genreGrid), grid);

    // Asked for before it shows, a page is built then, hidden until its turn.
    RecordShopView other(services, settings, selection, {}, {scheduler, scheduler, monotonic});
    other.setSlotFactory(Slot::genreGrid, [&] {
        ++gridsBuilt;
        return slotOf(10);
    });
    other.show();
    other.state().setShowingNowPlaying(false);
    other.state().setActiveTab(ShopMainTab::all);
    QWidget* early = other.slotView(Slot::genreGrid);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(gridsBuilt, 2);
    EXPECT_FALSE(early->isVisible());
    other.state().setActiveTab(ShopMainTab::genres);
    EXPECT_TRUE(early->isVisible());
    EXPECT_EQ(gridsBuilt, 2);
}

// While a cached shelf is read at start-up the frame around the stage is
// already there; the view reports its frame shown only when every piece of
// it is on screen.
TEST_F(RecordShopViewTest, TheFrameShowsWhileACachedShelfIsReadAndIsReportedOnlyWhole)
{
    struct Case {
        const char* name;
        int tracks;
        bool loadingShelf;
        bool withTransport;    // the transport bar's slot is filled
        bool withEmptyState;   // the stage's empty-state slot is filled
        bool bars;             // top bar, caption and transport bar shown
        bool shell;            // showsShell()
    };
    const Case cases[] = {
        {"a cached shelf being read", 0, true, true, true, true, true},
        {"the shelf in place", 10, false, true, true, true, true},
        {"the read found nothing: the onboarding", 0, false, true, true, false, true},
        {"an empty shelf with no empty-state view", 0, false, true, false, false, false},
        {"a bar missing while the shelf is read", 0, true, false, true, true, false},
    };
    using Slot = RecordShopView::Slot;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.setShelf(c.tracks);
        services.loadingShelf = c.loadingShelf;
        RecordShopView view(services, settings, selection, {}, {scheduler, scheduler, monotonic});
        QWidget* top = slotOf(40);
        QWidget* caption = slotOf(74);
        view.setSlotView(Slot::topBar, top);
        view.setSlotView(Slot::stageCaption, caption);
        QWidget* transport = c.withTransport ? slotOf(60) : nullptr;
        if (transport)
            view.setSlotView(Slot::transportBar, transport);
        if (c.withEmptyState)
            view.setSlotView(Slot::stageEmptyState, slotOf(10));
        EXPECT_FALSE(view.showsShell());   // not on screen yet
        view.resize(1120, 670);
        view.show();
        turn();
        EXPECT_EQ(top->isVisible(), c.bars);
        EXPECT_EQ(caption->isVisible(), c.bars);
        if (transport) {
            EXPECT_EQ(transport->isVisible(), c.bars);
        }
        EXPECT_EQ(view.showsShell(), c.shell);
    }
}

TEST_F(RecordShopViewTest, PointerInsideTheViewShowsTheStageArrows)
{
    services.setShelf(10);
    RecordShopView view(services, settings, selection, {}, {scheduler, scheduler, monotonic});
    view.resize(1120, 670);
    view.show();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.state().isWindowHovered());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.state().isWindowHovered());
}

} // namespace
