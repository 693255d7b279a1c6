/*
 * Drives the import overlay, the genre grid and the top bar over a RecordLibraryStore on fake
 * sources. Clicks and keys go in as Qt test events; results are read back from the store, the fake
 * page state and the widgets' own geometry, text and visibility. Animations are switched off for
 * the tests, so widgets take their end state at once, except in the one that installs its own
 * ticker. Work that the store or a widget puts off needs QCoreApplication::processEvents() before
 * it can be checked.
 */
#include "shop/genre_grid.h"
#include "shop/local_import_overlay.h"
#include "shop/source_popover.h"
#include "shop/top_bar.h"

#include "shop/shop_store_fixture.h"
#include "support/manual_scheduler.h"
#include "support/ui/installed_ticker.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/popover.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace halvane::test {
namespace {

// Writes a grab to $HALVANE_SHOP_SHOTS/<name>.png when that folder is set.
void saveShot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("HALVANE_SHOP_SHOTS");
    if (!folder.isEmpty())
        widget.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

// Clicks `widget` at `at`, or at its centre when `at` is null. QPoint(0, 0) is null as well, so it
// also means the centre; name another point to hit a corner. The ASSERT leaves just this helper,
// and the calling test runs on.
void click(QWidget* widget, QPoint at = {})
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// The animation switch is static and so shared by the whole process. It goes off before a derived
// fixture builds its widget members and on again after they are destroyed; the destructor sets it
// to on, whatever it was before.
class ShopWidgetsTest : public ShopStoreFixture {
protected:
    ShopWidgetsTest() { AnimationTicker::setAnimationsEnabled(false); }
    ~ShopWidgetsTest() override { AnimationTicker::setAnimationsEnabled(true); }

    // Spotify counts as not connected here, and posted names land in `posted`. The posting
    // callback holds the fixture's address, so a widget given it must not outlive the fixture.
    SourcePopoverServices popoverServices()
    {
        return {*store, settings, state, services.localMusic, [] { return false; },
                [this](const QString& name) { posted.append(name); }};
    }

    // A local import held open by the fake scan, with `reports` delivered.
    void startLocalImport(QList<LocalScanProgress> reports)
    {
        services.localMusic.folders = {QUrl::fromLocalFile(home.path())};
        services.localMusic.chooseFoldersResult = true;
        services.localMusic.progressToReport = std::move(reports);
        // Set before the import starts. The gate sleeps 60 seconds on the fake scheduler, which
        // these tests do not advance, so the import stays open until it is cancelled.
        services.localMusic.scanGate = [this] { return services.scheduler.sleep(60'000); };
        store->chooseLocalFolderAndSync(false);
        // Two passes: the store takes the reports in the first, and the overlay reads the store in
        // the second.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QStringList posted;
};

TEST_F(ShopWidgetsTest, ImportOverlayFollowsTheImportAndCancels)
{
    // Declared before the overlay, so that the overlay is destroyed first. A parent window that
    // went first would delete its child, which lives on the stack here.
    QWidget window;
    window.resize(960, 620);
    LocalImportOverlay overlay(*store, settings, &window);
    window.show();
    EXPECT_FALSE(overlay.isVisible());

    startLocalImport({{QStringLiteral("正在读取封面与音频标签..."), 3, 8, QStringLiteral("01 A Very Long Track Name That Will Not Fit In One Line Of The Card.flac")}});
    ASSERT_TRUE(store->isSyncing());
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.geometry(), window.rect());
    EXPECT_DOUBLE_EQ(overlay.targetFraction(), 0.375);
    EXPECT_FALSE(overlay.layout().fileLine.isEmpty());
    saveShot(window, QStringLiteral("import_overlay"));

    click(&overlay, overlay.layout().cancelButton.center().toPoint());
    EXPECT_FALSE(store->isSyncing());
    EXPECT_EQ(store->syncProgressText(), QStringLiteral("已取消导入"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(overlay.isVisible());

    // A click outside the button does nothing, even while importing.
    startLocalImport({});
    ASSERT_TRUE(overlay.isVisible());
    click(&overlay, QPoint(5, 5));
    EXPECT_TRUE(store->isSyncing());
    EXPECT_DOUBLE_EQ(overlay.targetFraction(), 0);   // the next import starts from the stub
}

TEST_F(ShopWidgetsTest, ImportOverlayCoalescesPerFileProgress)
{
    QWidget window;
    window.resize(960, 620);
    LocalImportOverlay overlay(*store, settings, &window);
    window.show();
    QList<LocalScanProgress> reports;
    for (int i = 1; i <= 400; ++i)
        reports.append({QStringLiteral("正在读取封面与音频标签..."), i, 400, QStringLiteral("f%1.mp3").arg(i)});
    const int before = overlay.progressReads();
    startLocalImport(reports);
    // 400 reports may cause at most 4 reads. Merging must still keep the last report: 400 of 400
    // gives the 1.0 below.
    EXPECT_LE(overlay.progressReads() - before, 4);
    EXPECT_EQ(store->syncProcessedCount(), 400);
    EXPECT_DOUBLE_EQ(overlay.targetFraction(), 1.0);
}

TEST_F(ShopWidgetsTest, ImportFillKeepsThePercentagesPaceWhenFramesComeSlowly)
{
    // Frames on one timer, measured by a clock that runs ahead of them, as
    // on a busy machine where a frame may come a quarter second late.
    ManualScheduler frames;
    ManualScheduler wall;
    const InstalledTicker animated(frames, wall);
    {
        QWidget window;
        window.resize(960, 620);
        LocalImportOverlay overlay(*store, settings, &window);
        window.show();
        const QString phase = QStringLiteral("正在读取封面与音频标签...");
        startLocalImport({{phase, 2, 8, QStringLiteral("a.mp3")}});
        // 300 ms is longer than the 180 ms curve, so the one frame that follows lands on 2 / 8 =
        // 0.25.
        wall.advance(300);
        frames.advance(AnimationTicker::kFrameIntervalMs);
        ASSERT_DOUBLE_EQ(overlay.drawnFraction(), 0.25);

        // The scan's callback can still be used because the gate holds the import open. 6 of 8
        // makes the new target 0.75.
        services.localMusic.lastProgress({phase, 6, 8, QStringLiteral("b.mp3")});
        QCoreApplication::processEvents();   // the store takes the report
        QCoreApplication::processEvents();   // the overlay reads it
        ASSERT_DOUBLE_EQ(overlay.targetFraction(), 0.75);
        wall.advance(60);
        frames.advance(AnimationTicker::kFrameIntervalMs);
        EXPECT_GT(overlay.drawnFraction(), 0.25);
        EXPECT_LT(overlay.drawnFraction(), 0.75);
        // The curve's 0.18 s are up: the fill shows what the percentage says.
        wall.advance(250);
        // 60 + 250 = 310 ms have passed but this is just the second frame since the report, so the
        // fill has to follow the clock and not the number of frames.
        frames.advance(AnimationTicker::kFrameIntervalMs);
        EXPECT_DOUBLE_EQ(overlay.drawnFraction(), 0.75);
    }
}

TEST_F(ShopWidgetsTest, ImportOverlayIgnoresOtherSources)
{
    QWidget window;
    window.resize(960, 620);
    LocalImportOverlay overlay(*store, settings, &window);
    window.show();
    services.appleMusic.fetchGate = [this] { return services.scheduler.sleep(60'000); };
    store->syncLibrary();
    ASSERT_TRUE(store->isSyncing());
    QCoreApplication::processEvents();
    EXPECT_FALSE(overlay.isVisible());
}

class GenreGridWidgetTest : public ShopWidgetsTest {
protected:
    // The members, and so the grid, are built before this body runs: the grid exists first and has
    // to pick up setTracks(). The five rock and two folk albums share the artist Ann and give
    // three cards, with Ann at 0, rock at 1 and folk at 2.
    GenreGridWidgetTest()
    {
        QList<LibraryTrack> tracks = albums(5, GenreShelf::rock, "r") + albums(2, GenreShelf::folk, "f");
        store->setTracks(tracks);
        grid.resize(1200, 700);
        grid.show();
    }

    // A plain 40 x 40 cover, red when the record id ends in 0 and blue otherwise, so a pixel tells
    // which record was drawn.
    QImage coverFor(const QString& recordId)
    {
        ++lookups;
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(recordId.endsWith(u'0') ? Qt::red : Qt::blue);
        return image;
    }

    // Stays above `grid`: members are initialised in order, and the grid's callback counts here.
    int lookups = 0;
    GenreGrid grid{*store, state, [this](const QString&, const QString& id) { return coverFor(id); }};
};

TEST_F(GenreGridWidgetTest, CardsAreBuiltOncePerShelfChange)
{
    // The favourite artist Ann, then rock and folk.
    ASSERT_EQ(grid.cards().size(), 3);
    const int builds = grid.buildCount();
    grid.grab();
    grid.refreshCovers();
    grid.grab();
    EXPECT_EQ(grid.buildCount(), builds);

    // A genre override moves both folk records to rock: the folk card goes.
    store->setCustomGenre(GenreShelf::rock, QStringLiteral("f-alb0"));
    store->setCustomGenre(GenreShelf::rock, QStringLiteral("f-alb1"));
    ASSERT_EQ(grid.cards().size(), 2);
    EXPECT_EQ(grid.cards()[1].badge(), QStringLiteral("7 张"));
    EXPECT_GT(grid.buildCount(), builds);
    saveShot(grid, QStringLiteral("genre_grid"));
}

TEST_F(GenreGridWidgetTest, MosaicDrawsCoversInTheirCells)
{
    // rock: covers of r0 (red), r1, r2, r3 (blue) in a 2 x 2 mosaic.
    const QImage shot = grid.widget()->grab().toImage();
    const QRectF card = grid.cardRect(1);
    const double side = grid.mosaicSide();
    const QPointF origin = card.topLeft() + QPointF(GenreGrid::kCardPadding, GenreGrid::kCardPadding);
    // A quarter and three quarters of the side are the middles of the cells in a 2 x 2 mosaic, so
    // the samples keep clear of the edges between them.
    const QColor topLeft = shot.pixelColor((origin + QPointF(side * 0.25, side * 0.25)).toPoint());
    const QColor topRight = shot.pixelColor((origin + QPointF(side * 0.75, side * 0.25)).toPoint());
    EXPECT_GT(topLeft.red(), 200);
    EXPECT_LT(topLeft.blue(), 60);
    EXPECT_GT(topRight.blue(), 200);
    EXPECT_LT(topRight.red(), 60);
}

TEST_F(GenreGridWidgetTest, ScrollingDownAndBackLeavesNoCopiesOnScreen)
{
    // Nine genre cards and the artist card: three rows in a short window,
    // over an opaque page as in the shop.
    QList<LibraryTrack> tracks;
    // Numbers the prefixes g0 to g8. Each call makes one album with index 0, so a shared prefix
    // would give nine tracks the same id.
    int n = 0;
    for (GenreShelf genre : {GenreShelf::rock, GenreShelf::indie, GenreShelf::pop, GenreShelf::electronic,
                             GenreShelf::folk, GenreShelf::jazzSoul, GenreShelf::cityPop, GenreShelf::ost,
                             GenreShelf::hiphopRnb})
        tracks += albums(1, genre, QStringLiteral("g%1").arg(n++));
    store->setTracks(tracks);
    QWidget page;
    page.setAutoFillBackground(true);
    page.resize(1000, 420);
    grid.setParent(&page);
    // The grid belongs to the fixture, the page to this test. Without the guard the page would
    // delete the grid as its child, and the fixture would destroy it a second time. It is declared
    // after the page and so runs before the page goes, also when an ASSERT returns early.
    const auto giveBack = qScopeGuard([this] { grid.setParent(nullptr); });
    grid.setGeometry(page.rect());
    page.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = grid.verticalScrollBar();
    // Six steps of 37 reach 222, so with more than 300 to go none is cut short and the way back
    // ends at 0.
    ASSERT_GT(bar->maximum(), 300);

    // Wheel-sized steps down and back up, each shown before the next.
    const QList<int> steps{37, 37, 37, 37, 37, 37, -37, -37, -37, -37, -37, -37};
    for (int step : steps) {
        bar->setValue(bar->value() + step);
        // Without a pass per step the moves would add up to 0 and nothing would be scrolled on
        // screen.
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(bar->value(), 0);
    // What the window shows (its backing store) is what a fresh paint gives.
    const QImage shown = page.screen()->grabWindow(page.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != fresh.pixel(x, y);
    }
    EXPECT_LT(differing, shown.width());   // a left-over footer alone is thousands of pixels
    saveShot(page, QStringLiteral("genre_grid_after_scrolling"));
}

TEST_F(GenreGridWidgetTest, ClickOpensTheGenreShelf)
{
    const QPoint inside = (grid.cardRect(2).center()).toPoint();
    click(grid.widget(), inside);
    EXPECT_EQ(state.genreDetail, GenreShelf::folk);
    EXPECT_EQ(store->selectedGenre(), GenreShelf::folk);
    // Two folk records, so the opening index is the last one, 1, and not 3.
    EXPECT_EQ(state.centred, QList<int>{1});
}

class TopBarWidgetTest : public ShopWidgetsTest {
protected:
    TopBarWidgetTest()
    {
        store->setTracks(albums(6, GenreShelf::rock, "r"));
        // Refreshes the bar whenever the fake state reports a change; without it the checks could
        // read the bar as it was before.
        state.onChange = [this] { bar.refresh(); };
        bar.resize(1072, TopBar::kHeight);
        bar.show();
    }
    TopBar bar{popoverServices(), QImage()};
};

TEST_F(TopBarWidgetTest, TabsSwitchAndRecentre)
{
    click(bar.tabButton(ShopMainTab::genres));
    EXPECT_EQ(state.tab, ShopMainTab::genres);
    EXPECT_TRUE(state.centred.isEmpty());
    click(bar.tabButton(ShopMainTab::all));
    EXPECT_EQ(state.tab, ShopMainTab::all);
    EXPECT_EQ(state.centred, QList<int>{3});
    // The tabs stay centred in the bar.
    const QRect all = bar.tabButton(ShopMainTab::all)->geometry();
    const QRect genres = bar.tabButton(ShopMainTab::genres)->geometry();
    EXPECT_NEAR((all.left() + genres.right()) / 2.0, bar.width() / 2.0, 6);
    saveShot(bar, QStringLiteral("top_bar_brand"));
}

TEST_F(TopBarWidgetTest, SearchOpensTypesAndClears)
{
    EXPECT_TRUE(bar.searchButton()->isVisible());
    click(bar.searchButton());
    EXPECT_TRUE(state.searchExpanded);
    EXPECT_TRUE(bar.searchField()->isVisible());
    EXPECT_FALSE(bar.searchButton()->isVisible());
    QTest::keyClicks(bar.searchEdit(), QStringLiteral("r3"));
    EXPECT_EQ(store->searchQuery(), QStringLiteral("r3"));
    // Deleting the text keeps the field open.
    bar.searchEdit()->clear();
    QTest::keyClick(bar.searchEdit(), Qt::Key_Backspace);
    store->setSearchQuery(QString());
    EXPECT_TRUE(bar.searchField()->isVisible());

    // The clear button does two things, emptying the query and closing the field, where an empty
    // query alone left it open.
    store->setSearchQuery(QStringLiteral("x"));
    click(bar.clearSearchButton());
    EXPECT_TRUE(store->searchQuery().isEmpty());
    EXPECT_FALSE(state.searchExpanded);
    EXPECT_TRUE(bar.searchButton()->isVisible());
}

TEST_F(TopBarWidgetTest, ThemeButtonOnlyWithTheShortcutAndCycles)
{
    settings.setSeasonalThemeShortcut(false);
    EXPECT_FALSE(bar.themeButton()->isVisible());
    settings.setSeasonalThemeShortcut(true);
    ASSERT_TRUE(bar.themeButton()->isVisible());
    EXPECT_EQ(bar.themeButton()->toolTipText(), QStringLiteral("切换界面皮肤（当前：默认浅色）"));
    click(bar.themeButton());
    EXPECT_EQ(settings.shopThemeRaw(), QStringLiteral("nordicSnow"));
    EXPECT_EQ(bar.themeButton()->toolTipText(), QStringLiteral("切换界面皮肤（当前：静谧冬雪）"));
}

TEST_F(TopBarWidgetTest, HeaderStatesAndBackButtons)
{
    EXPECT_FALSE(bar.backButton()->isVisible());
    state.setActiveTab(ShopMainTab::genres);
    // The tags and the ampersand in the name have to come out as plain text. Going back drops the
    // artist detail but keeps the genres tab.
    state.setViewingArtistDetail(FavoriteArtistShelf{"<b>Ann & Bo</b>", 3, {}});
    EXPECT_EQ(bar.headerState(), TopBarModel::HeaderState::shelfDetail);
    EXPECT_EQ(bar.headerText(), QStringLiteral("<b>Ann & Bo</b>"));
    EXPECT_TRUE(bar.backButton()->isVisible());
    saveShot(bar, QStringLiteral("top_bar_shelf"));
    click(bar.backButton());
    EXPECT_EQ(state.artistDetail, std::nullopt);
    EXPECT_EQ(state.tab, ShopMainTab::genres);

    state.setShowingNowPlaying(true);
    EXPECT_EQ(bar.headerText(), QStringLiteral("全部唱片 · 正在播放"));
    EXPECT_FALSE(bar.tabButton(ShopMainTab::all)->isVisible());
    EXPECT_FALSE(bar.searchButton()->isVisible());
    saveShot(bar, QStringLiteral("top_bar_now_playing"));
    click(bar.backButton());
    EXPECT_FALSE(state.nowPlaying);
}

TEST_F(TopBarWidgetTest, CollapseButtonAsksOnce)
{
    QSignalSpy spy(&bar, &TopBar::collapseRequested);
    click(bar.collapseButton());
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TopBarWidgetTest, PopoverOpensFromTheButtonAndItsRowsAct)
{
    store->setPlaylists({{"p1", 0, "R&B <i>night</i>", 12, 0, std::nullopt}, {"p2", 0, "Empty", 0, 0, std::nullopt}});
    click(bar.settingsButton());
    ASSERT_TRUE(state.filterPopover);
    ASSERT_TRUE(bar.popover()->isVisible());
    SourcePopover* content = bar.popoverContent();
    saveShot(*bar.popover(), QStringLiteral("source_popover"));
    const QRect row = content->rowRect(QStringLiteral("R&B <i>night</i> (12)"));
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(content->rowAt(row.center())->playlistId, QStringLiteral("p1"));

    // mouseClick() goes straight to the widget it is given, in that widget's coordinates, so the
    // child under the row is looked up and the point mapped into it.
    click(content->findChildren<QWidget*>().isEmpty() ? content : content->childAt(row.center()),
          content->childAt(row.center())->mapFrom(content, row.center()));
    EXPECT_FALSE(state.filterPopover);
    EXPECT_FALSE(bar.popover()->isVisible());
    EXPECT_EQ(state.log.filter(QStringLiteral("popover=")).last(), QStringLiteral("popover=false"));

    // The settings row posts the notification.
    click(bar.settingsButton());
    const QRect settingsRow = content->rowRect(QStringLiteral("系统设置"));
    QWidget* list = content->childAt(settingsRow.center());
    click(list, list->mapFrom(content, settingsRow.center()));
    // One name in all: choosing the playlist row posted nothing.
    EXPECT_EQ(posted, QStringList{QStringLiteral("Spindara.openSettingsWindow")});
}

} // namespace
} // namespace halvane::test
