/*
 * Sends mouse clicks and a tooltip event to the top bar and genre grid of a whole shop view, then
 * reads back the view's state, the bar's texts and what is visible. The store holds the records
 * and the failure message, a fake service hands the view its items, and ShopBarPieces fills the
 * view's slots from both sides. Page and tab changes made through the bar or straight on the state
 * reach the widgets once turn() has run the event loop, so tests call it before they look.
 */
#include "shop/shop_bar_pieces.h"

#include "shop/record_shop_selection_state.h"
#include "media/cover_image_loader.h"
#include "shop/genre_grid.h"
#include "shop/local_import_overlay.h"
#include "shop/record_shop_view.h"
#include "shop/top_bar.h"
#include "shop/shop_store_fixture.h"
#include "support/ui/fake_shop_view_services.h"
#include "support/ui/faint_text.h"
#include "support/ui/textless_render.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/text_helpers.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace halvane::test {
namespace {

// The shop view with the top bar, genre grid and import card installed:
// the pieces act on the view's own state and the shell swaps its pages.
class ShopBarPiecesTest : public ShopStoreFixture {
protected:
    ShopBarPiecesTest()
    {
        // The switch is process-wide and is set before the view is built, so page and tab changes
        // can be read without waiting; the destructor turns it back on for later tests.
        AnimationTicker::setAnimationsEnabled(false);
        store->setTracks(albums(6, GenreShelf::rock, "r") + albums(2, GenreShelf::folk, "f"));
        // The count is kept by hand: 6 rock and 2 folk albums make 8. The items are taken from the
        // store once, so a test that changes the store's tracks must set both again.
        viewServices.tracks = 8;
        viewServices.items = store->filteredItems();
        view = std::make_unique<RecordShopView>(viewServices, settings, selection, actions(),
                                                RecordShopView::Timing{services.scheduler, services.scheduler, monotonic});
        // The pieces go in before the view is shown and before bar() or grid() is used, as both
        // dereference what they find in the slots without a null check.
        ShopBarPieces::install(*view, {*store, settings, services.localMusic, covers, {}, {}, QImage()});
        view->resize(1120, 670);
        view->show();
        turn();
    }
    ~ShopBarPiecesTest() override { AnimationTicker::setAnimationsEnabled(true); }

    RecordShopView::Actions actions()
    {
        RecordShopView::Actions a;
        a.onCollapseToWidget = [this] { ++collapses; };
        a.onStep = [](int, bool) {};
        a.onRapidStop = [] {};
        return a;
    }
    // The second pass picks up work that handlers queued during the first. Timers on
    // services.scheduler are not advanced here.
    void turn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    TopBar& bar() { return *qobject_cast<TopBar*>(view->slotView(RecordShopView::Slot::topBar)); }
    // Where `piece` lies in the view.
    QRect placeIn(QWidget& piece) { return QRect(piece.mapTo(view.get(), QPoint()), piece.size()); }
    GenreGrid& grid() { return *qobject_cast<GenreGrid*>(view->slotView(RecordShopView::Slot::genreGrid)); }
    // Writes a PNG when HALVANE_SHOP_SHOTS names a folder. The folder must already exist, since it
    // is not created here and the result of save() is not read.
    void keepPicture(const QString& name)
    {
        const QString folder = qEnvironmentVariable("HALVANE_SHOP_SHOTS");
        if (!folder.isEmpty())
            view->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }

    FakeShopViewServices viewServices;
    RecordShopSelectionState selection;
    FakeMonotonicClock monotonic;
    CoverImageLoader covers{services.scheduler, home.cacheHome() + QStringLiteral("/covers")};
    // Declared after the services, selection, clock and cover loader it is wired to, so it is
    // destroyed before them.
    std::unique_ptr<RecordShopView> view;
    int collapses = 0;
};

TEST_F(ShopBarPiecesTest, GenresTabShowsTheGridAndACardOpensItsShelf)
{
    ASSERT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().geometry().top(), 16);
    keepPicture(QStringLiteral("shop_all_tab"));
    QTest::mouseClick(bar().tabButton(ShopMainTab::genres), Qt::LeftButton);
    turn();
    EXPECT_EQ(view->state().activeTab(), ShopMainTab::genres);
    ASSERT_TRUE(grid().isVisible());
    EXPECT_TRUE(selection.isShowingGenreGrid());
    keepPicture(QStringLiteral("shop_genre_grid"));

    // Relies on the folk card being the last one; the shelf checked after the click shows whether
    // that holds.
    const int folk = int(grid().cards().size()) - 1;
    QTest::mouseClick(grid().widget(), Qt::LeftButton, {}, grid().cardRect(folk).center().toPoint());
    turn();
    EXPECT_EQ(view->state().viewingGenreDetail(), GenreShelf::folk);
    EXPECT_FALSE(grid().isVisible());
    EXPECT_EQ(bar().headerText(), QStringLiteral("民谣"));

    QTest::mouseClick(bar().backButton(), Qt::LeftButton, {}, bar().backButton()->rect().center());
    turn();
    // Back leaves the shelf but stays on the genres tab, so the grid returns rather than the
    // stage.
    EXPECT_EQ(view->state().viewingGenreDetail(), std::nullopt);
    EXPECT_TRUE(grid().isVisible());
}

TEST_F(ShopBarPiecesTest, PopoverFlagAndCollapseGoThroughTheView)
{
    QTest::mouseClick(bar().settingsButton(), Qt::LeftButton, {}, bar().settingsButton()->rect().center());
    turn();
    EXPECT_TRUE(view->state().showFilterPopover());
    EXPECT_TRUE(bar().popover()->isVisible());
    bar().popover()->hide();   // a click outside
    // Read without a turn(), so the flag has to be cleared during hide() itself, not in a queued
    // pass.
    EXPECT_FALSE(view->state().showFilterPopover());

    QTest::mouseClick(bar().collapseButton(), Qt::LeftButton, {}, bar().collapseButton()->rect().center());
    EXPECT_EQ(collapses, 1);
}

// A play that failed (no Spotify device, a file gone) says why on the
// now-playing page too, where Return and the next button take the user; a
// text cut to fit shows whole, as plain text, on hover.
TEST_F(ShopBarPiecesTest, PlayFailureShowsOnTheNowPlayingPageAndWholeOnHover)
{
    // The tags and the ampersand are there on purpose: a tooltip that took the text as rich text
    // would swallow them.
    const QString failure =
        QStringLiteral("没有可用的 Spotify 播放设备：请先在手机或电脑上打开 Spotify 再播放 <b>R&B</b>");
    // Narrower than the fixture's 1120, which leaves the failure line less room; statusText() must
    // still give the whole message.
    view->resize(760, 670);
    turn();
    store->showSourceFailure(failure);
    turn();
    // The failure is reported once, before the loop, so it also has to survive the switch from the
    // stage to the page.
    for (const bool onPage : {false, true}) {
        SCOPED_TRACE(onPage ? "now-playing page" : "stage");
        view->state().setShowingNowPlaying(onPage);
        turn();
        ASSERT_EQ(bar().headerState() == TopBarModel::HeaderState::nowPlaying, onPage);
        EXPECT_EQ(bar().statusText(), failure);
        const QRectF line = bar().statusRect();
        ASSERT_FALSE(line.isEmpty());
        EXPECT_TRUE(QRectF(bar().rect()).contains(line));
        // On the page the line shares the bar with the back and settings buttons and has to fit
        // between them.
        if (onPage) {
            EXPECT_GE(line.left(), bar().backButton()->geometry().right());
            EXPECT_LE(line.right(), bar().settingsButton()->geometry().left());
        }

        QToolTip::hideText();
        // Sent directly, so neither a real pointer nor the hover delay is involved; the local and
        // global positions must name the same point.
        QHelpEvent hover(QEvent::ToolTip, line.center().toPoint(), bar().mapToGlobal(line.center().toPoint()));
        QCoreApplication::sendEvent(&bar(), &hover);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), plainToolTip(failure));
    }
    QToolTip::hideText();
}

// Every text of the top bar, the failure line, the source popover and the
// genre grid (genre and "私藏歌手" cards) reads at 4.5:1 on what the shop
// really paints behind it, on the light and both dark desktop palettes:
// each run of text is measured by its strongest ink pixel against the
// picture drawn without text, row by row.
TEST_F(ShopBarPiecesTest, EveryTextReadsOnWhatLiesBehindIt)
{
    for (const auto& [name, desktopPalette] : measuredDesktopPalettes()) {
        SCOPED_TRACE(name);
        ScopedAppPalette palette(desktopPalette);
        // The previous palette's pass ended on the genres tab, so the bar is brought back to the
        // same start.
        view->state().setActiveTab(ShopMainTab::all);
        store->showSourceFailure(QStringLiteral("没有可用的 Spotify 播放设备：请先在手机或电脑上打开 Spotify 再播放"));
        turn();
        for (const bool onPage : {false, true}) {
            view->state().setShowingNowPlaying(onPage);
            turn();
            // The whole view is passed with the bar's rectangle, so the text is judged against the
            // stage or page behind it and texts elsewhere do not count.
            const QList<PaintedText> faint = faintTextsOf(*view, kReadableContrast, placeIn(bar()));
            EXPECT_TRUE(faint.isEmpty()) << (onPage ? "the bar over the page" : "the bar") << describe(faint);
        }
        // The loop above ends on the now-playing page; the popover and grid are measured from the
        // shelf.
        view->state().setShowingNowPlaying(false);
        turn();

        QTest::mouseClick(bar().settingsButton(), Qt::LeftButton, {}, bar().settingsButton()->rect().center());
        turn();
        ASSERT_NE(bar().popoverContent(), nullptr);
        const QList<PaintedText> menu = faintTextsOf(*bar().popover(), kReadableContrast);
        EXPECT_TRUE(menu.isEmpty()) << "the source popover" << describe(menu);
        // Closed so that the next palette's click on the settings button opens it afresh.
        bar().popover()->hide();
        turn();

        QTest::mouseClick(bar().tabButton(ShopMainTab::genres), Qt::LeftButton);
        turn();
        ASSERT_TRUE(grid().isVisible());
        // Without an artist card, an empty list of faint texts would prove nothing about that kind
        // of card.
        ASSERT_TRUE(std::any_of(grid().cards().begin(), grid().cards().end(), [](const GenreGridModel::Card& card) {
            return card.kind == GenreGridModel::Card::Kind::artist;
        }));
        const QList<PaintedText> cards = faintTextsOf(*view, kReadableContrast, placeIn(grid()));
        EXPECT_TRUE(cards.isEmpty()) << "the genre grid" << describe(cards);
    }
}

} // namespace
} // namespace halvane::test
