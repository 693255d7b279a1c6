#include "shop/shop_stage_pieces.h"

#include "fake_transport_services.h"
#include "shop/album_track_rows_view.h"
#include "shop/album_tracks_list_view.h"
#include "shop/cross_fade.h"
#include "shop/lyric_list_view.h"
#include "shop/now_playing_page_view.h"
#include "shop/now_playing_record_view.h"
#include "shop/now_playing_tabs_view.h"
#include "shop/progress_row_view.h"
#include "shop/record_shop_view.h"
#include "shop/record_stage_view.h"
#include "shop/stage_caption_view.h"
#include "shop/transport_bar_view.h"
#include "shop_fixture.h"
#include "support/ui/faint_text.h"
#include "support/ui/image_difference.h"
#include "support/ui/textless_render.h"
#include "support/ui/paint_log.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/popover.h"

#include <QDir>
#include <QGraphicsEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace halvane::test {
namespace {

// The shop view with the caption, the transport bar and the now-playing
// page installed over fake services: six records of twelve tracks.
// Animated, the views run on a ticker in the fixture's virtual time.
class ShopStagePiecesTest : public ::testing::Test, public ShopFixture {
protected:
    explicit ShopStagePiecesTest(bool animated = false)
    {
        if (animated) {
            ticker = std::make_unique<AnimationTicker>(scheduler, &scheduler);
            AnimationTicker::setShared(ticker.get());
        }
        AnimationTicker::setAnimationsEnabled(animated);
        services.setShelf(6, 12);
        services.backendValue = LibraryBackend::localFiles;
        services.readings.player = {.position = 65, .duration = 210, .title = QStringLiteral("Song 3.2")};
        view = std::make_unique<RecordShopView>(services, settings, selection, RecordShopView::Actions{},
                                                RecordShopView::Timing{scheduler, scheduler, monotonic});
        ShopStagePieces::install(*view, ShopStagePieces::Parts{services, transport, selection, settings, scheduler, scheduler});
        view->resize(1120, 670);
        view->show();
        scheduler.advance(ShopViewState::kEntranceSettleDelayMs);
        turn();
    }
    ~ShopStagePiecesTest() override
    {
        view.reset();
        AnimationTicker::setShared(nullptr);
        AnimationTicker::setAnimationsEnabled(true);
    }

    StageCaptionView& caption() { return *qobject_cast<StageCaptionView*>(view->slotView(RecordShopView::Slot::stageCaption)); }
    TransportBarView& bar() { return *qobject_cast<TransportBarView*>(view->slotView(RecordShopView::Slot::transportBar)); }
    NowPlayingPageView& page() { return *qobject_cast<NowPlayingPageView*>(view->slotView(RecordShopView::Slot::nowPlayingPage)); }

    // Record 3 (the centred one) plays its third track.
    void playRecord3(bool playing, QList<LyricLine> lyrics = {})
    {
        services.playingAlbum = QStringLiteral("r3");
        services.playingTrack = QStringLiteral("r3-t2");
        transport.indexInAlbum = 2;
        transport.track.id = QStringLiteral("r3-t2");
        transport.track.title = QStringLiteral("Song 3.2");
        transport.track.artist = QStringLiteral("Singer");
        transport.track.position = 12;
        transport.track.syncedLyrics = lyrics;
        services.readings.controllerPlaying = playing;
        services.readings.player.playing = playing;
        services.touch();
        transport.touch();
        turn();
    }
    void turn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static void click(QWidget& widget, QPoint at = {})
    {
        QTest::mouseClick(&widget, Qt::LeftButton, {}, at.isNull() ? widget.rect().center() : at);
    }
    void keepPicture(const QString& name, QWidget* widget = nullptr)
    {
        const QString folder = qEnvironmentVariable("HALVANE_SHOP_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        (widget ? widget : view.get())->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }

    // Taps lyric lines through the window, as real pointer events: each tap
    // on a line seeks to that line, while the source reports the new time
    // between taps.
    void expectEveryLyricTapSeeks()
    {
        services.readings.player.position = 21;
        playRecord3(true, lyricLines({0, 10, 20, 30, 40, 50, 60}));
        selection.setShowingNowPlaying(true);
        turn();
        scheduler.advance(1000);
        LyricListView& lyrics = page().tabs().lyrics();
        ASSERT_TRUE(lyrics.isVisible());
        QWindow* window = view->windowHandle();
        ASSERT_NE(window, nullptr);
        int seeks = 0;
        for (int line : {3, 1, 4, 2, 5, 3}) {
            const QRect shown = lyrics.lineRect(line);
            // A point on the line's text, where a user aims, inside the column.
            const QPoint inContent(shown.left() + 20, shown.center().y());
            ASSERT_TRUE(lyrics.viewport()->rect().contains(lyrics.widget()->mapTo(lyrics.viewport(), inContent)))
                << "line " << line;
            QTest::mouseClick(window, Qt::LeftButton, {}, lyrics.widget()->mapTo(view.get(), inContent));
            turn();
            ASSERT_EQ(transport.calls.filter(QStringLiteral("seek provider")).size(), ++seeks) << "line " << line;
            EXPECT_EQ(transport.calls.last(), QStringLiteral("seek provider 本地音乐 %1").arg(line * 10));
            // The source reports the new time a moment later.
            services.readings.player.position = line * 10 + 0.5;
            services.touch();
            scheduler.advance(1000);
            turn();
        }
    }

    // `count` tracks "Song r.i" of record `record` (ids "r<record>-t<i>").
    static QList<LibraryTrack> tracksOf(int record, int count)
    {
        QList<LibraryTrack> tracks;
        for (int i = 0; i < count; ++i) {
            LibraryTrack track;
            track.id = QStringLiteral("r%1-t%2").arg(record).arg(i);
            track.title = QStringLiteral("Song %1.%2").arg(record).arg(i);
            track.duration = 200;
            tracks.append(track);
        }
        return tracks;
    }
    void setTracks(int record, const QList<LibraryTrack>& tracks)
    {
        services.items[record].tracks = tracks;
        services.touch();
        turn();
    }
    void setTrackCount(int record, int count) { setTracks(record, tracksOf(record, count)); }
    // The album tracks popover, opened by its button.
    AlbumTracksListView& openPopover()
    {
        click(bar().albumTracksButton());
        turn();
        EXPECT_TRUE(bar().popover() && bar().popover()->isVisible());
        return *bar().popoverList();
    }
    // The now-playing page's tracks tab, chosen by its tab.
    AlbumTrackRowsView& openTracksTab()
    {
        selection.setShowingNowPlaying(true);
        turn();
        NowPlayingTabsView& tabs = page().tabs();
        click(tabs, tabs.tabRect(1).center().toPoint());
        turn();
        EXPECT_EQ(tabs.content(), NowPlayingTabsView::Content::tracks);
        return tabs.tracks();
    }
    static QScrollArea& scrollerOf(AlbumTrackRowsView& rows)
    {
        return *qobject_cast<QScrollArea*>(rows.parentWidget()->parentWidget());
    }
    // Whether row `index` lies wholly inside the tab's viewport.
    static bool rowInView(AlbumTrackRowsView& rows, int index)
    {
        const QWidget& viewport = *scrollerOf(rows).viewport();
        const QRect shown(rows.mapFrom(&viewport, QPoint(0, 0)), viewport.size());
        return shown.contains(rows.rowRect(index));
    }

    FakeTransportServices transport;
    std::unique_ptr<AnimationTicker> ticker;
    std::unique_ptr<RecordShopView> view;
};

class ShopStageAnimationTest : public ShopStagePiecesTest {
protected:
    ShopStageAnimationTest() : ShopStagePiecesTest(true) {}

    // Runs `fade` `ms` into its motion and says where it stands.
    double progressAfter(const CrossFade& fade, int ms)
    {
        scheduler.advance(ms);
        return fade.progress();
    }
};

TEST_F(ShopStagePiecesTest, CaptionShowsTheCentredRecordThenTheLyricStrip)
{
    ASSERT_EQ(selection.selectedIndex(), 3);
    ASSERT_TRUE(caption().isVisible());
    EXPECT_EQ(caption().form(), TransportRules::CaptionForm::record);
    EXPECT_EQ(caption().titleText(), QStringLiteral("Record 3"));
    EXPECT_EQ(caption().detailText(), QStringLiteral("Artist 3 · 第 4 / 6 张"));
    EXPECT_FALSE(caption().showsEqualizer());
    keepPicture(QStringLiteral("transport_stage"));

    playRecord3(true);
    EXPECT_EQ(caption().detailText(), QStringLiteral("Artist 3 · 第 4 / 6 张 · 曲目 3/12"));
    EXPECT_TRUE(caption().showsEqualizer());
    // Until lyrics play the caption holds no lyric strip.
    EXPECT_EQ(caption().findChild<LyricListView*>(), nullptr);

    playRecord3(true, lyricLines({0, 10, 20, 30}));
    EXPECT_EQ(caption().form(), TransportRules::CaptionForm::lyricStrip);
    EXPECT_EQ(caption().findChild<LyricListView*>(), &caption().strip());
    EXPECT_EQ(caption().strip().geometry(),
              QRect((caption().width() - StageCaptionView::kStripWidth) / 2, 0, StageCaptionView::kStripWidth,
                    StageCaptionView::kHeight));
    EXPECT_TRUE(caption().strip().isVisible());
    EXPECT_EQ(caption().strip().current(), 1);   // position 12
    EXPECT_EQ(caption().strip().lines().size(), 4);
    keepPicture(QStringLiteral("transport_lyric_strip"));

    playRecord3(false, lyricLines({0, 10, 20, 30}));   // paused: the record caption again
    EXPECT_EQ(caption().form(), TransportRules::CaptionForm::record);
    EXPECT_FALSE(caption().strip().isVisible());

    // No centred record (the filters leave none) while lyrics play: the strip stays, the controls go.
    services.items.clear();
    playRecord3(true, lyricLines({0, 10}));
    EXPECT_EQ(caption().form(), TransportRules::CaptionForm::lyricStrip);
    EXPECT_FALSE(bar().showsControls());
    EXPECT_FALSE(bar().button(TransportBarView::Button::playPause).isVisible());
    EXPECT_TRUE(bar().progressRow().isVisible());
}

TEST_F(ShopStagePiecesTest, ProgressRowShowsTimesAndSeeksWhereClicked)
{
    ProgressRowView& row = bar().progressRow();
    EXPECT_EQ(row.elapsedText(), QStringLiteral("1:05"));
    EXPECT_EQ(row.totalText(), QStringLiteral("3:30"));
    const QRectF track = row.trackRect();
    click(row, QPoint(int(track.left()), row.height() / 2));
    click(row, QPoint(int(track.right()), row.height() / 2));
    ASSERT_EQ(transport.calls.size(), 2);
    EXPECT_EQ(transport.calls.at(0), QStringLiteral("seek provider 本地音乐 0"));
    EXPECT_EQ(transport.calls.at(1), QStringLiteral("seek provider 本地音乐 210"));
}

TEST_F(ShopStagePiecesTest, ButtonsToggleOrderPlayAndStep)
{
    PaintedButton& repeat = bar().button(TransportBarView::Button::repeatOne);
    EXPECT_EQ(repeat.toolTipText(), QStringLiteral("当前：按唱片架顺序连播（点击切换单曲循环）"));
    click(repeat);
    turn();
    EXPECT_EQ(transport.order, PlaybackOrderMode::repeatOne);
    transport.touch();
    EXPECT_EQ(repeat.toolTipText(), QStringLiteral("当前：单曲循环（点击切回顺序连播）"));
    click(bar().button(TransportBarView::Button::shuffle));
    EXPECT_EQ(transport.order, PlaybackOrderMode::shuffle);

    // Nothing plays: the centred record starts from its first track.
    click(bar().button(TransportBarView::Button::playPause));
    ASSERT_EQ(services.playTrackCalls.size(), 1);
    EXPECT_EQ(services.playTrackCalls.first(), std::pair(QStringLiteral("r3"), 0));

    services.playNextResult = 4;
    click(bar().button(TransportBarView::Button::next));
    EXPECT_EQ(services.playNextIndices, QList<int>{3});
    EXPECT_EQ(selection.selectedIndex(), 4);
}

TEST_F(ShopStagePiecesTest, InfoBlockOpensTheNowPlayingPageWhereTheHintShows)
{
    EXPECT_FALSE(bar().infoBlock().isVisible());
    EXPECT_EQ(bar().rightLayer(), TransportRules::RightLayer::albumTracksButton);
    playRecord3(true, lyricLines({0, 10, 20}));
    ASSERT_TRUE(bar().infoBlock().isVisible());
    EXPECT_EQ(bar().infoBlock().toolTipText(), QStringLiteral("进入独立播放页"));
    click(bar().infoBlock());
    turn();
    EXPECT_TRUE(selection.isShowingNowPlaying());
    EXPECT_TRUE(page().isVisible());
    EXPECT_FALSE(bar().infoBlock().isVisible());
    EXPECT_EQ(bar().rightLayer(), TransportRules::RightLayer::backHint);
    EXPECT_FALSE(bar().albumTracksButton().isVisible());
}

// Every text of the shelf's caption and transport bar (the times, the
// record's title and artist) and of the now-playing page (its tabs, the
// hint "Esc 返回唱片架", the empty lists' notes) reads at 4.5:1 on what the
// shop really paints behind it, on the light and both dark desktop
// palettes: each run of text by its strongest ink pixel against the picture
// drawn without text, row by row.
TEST_F(ShopStagePiecesTest, EveryTextReadsOnWhatLiesBehindIt)
{
    for (const auto& [name, desktopPalette] : measuredDesktopPalettes()) {
        SCOPED_TRACE(name);
        ScopedAppPalette palette(desktopPalette);
        playRecord3(true);
        selection.setShowingNowPlaying(false);
        turn();
        const QList<PaintedText> shelf = faintTextsOf(*view, kReadableContrast);
        EXPECT_TRUE(shelf.isEmpty()) << "the shelf" << describe(shelf);

        selection.setShowingNowPlaying(true);
        turn();
        ASSERT_EQ(bar().rightLayer(), TransportRules::RightLayer::backHint);
        for (const int tab : {0, 1}) {
            click(page().tabs(), page().tabs().tabRect(tab).center().toPoint());
            turn();
            const QList<PaintedText> shown = faintTextsOf(*view, kReadableContrast);
            EXPECT_TRUE(shown.isEmpty()) << "the now-playing page, tab " << tab << describe(shown);
        }
        selection.setShowingNowPlaying(false);
        turn();

        // The white play and pause symbols stand out at 3:1 from the red
        // really behind them.
        for (const bool playing : {false, true}) {
            playRecord3(playing);
            const PaintedButton& play = bar().button(TransportBarView::Button::playPause);
            const std::optional<double> symbol =
                inkOnColouredFill(view->grab(QRect(play.mapTo(view.get(), QPoint()), play.size())).toImage());
            ASSERT_TRUE(symbol.has_value());
            EXPECT_GE(*symbol, 3.0) << (playing ? "pause" : "play");
            if (qEnvironmentVariableIsSet("HALVANE_CONTRAST_LOG"))
                qInfo("%s on red: %.2f", playing ? "pause" : "play", *symbol);
        }
    }
}

TEST_F(ShopStagePiecesTest, PopoverListsTheTracksAndPlaysOne)
{
    ASSERT_TRUE(bar().albumTracksButton().isVisible());
    click(bar().albumTracksButton());
    turn();
    ASSERT_TRUE(view->state().showTracklistPopover());
    ASSERT_NE(bar().popover(), nullptr);
    ASSERT_TRUE(bar().popover()->isVisible());
    AlbumTracksListView& list = *bar().popoverList();
    EXPECT_EQ(list.item().id, QStringLiteral("r3"));
    EXPECT_EQ(list.rowCount(), 12);
    EXPECT_EQ(list.list().height(), AlbumTracksListView::kListMaxHeight);   // twelve rows scroll
    keepPicture(QStringLiteral("transport_popover"), bar().popover());

    click(*list.row(1));
    turn();
    EXPECT_EQ(transport.calls, (QStringList{QStringLiteral("album r3"), QStringLiteral("index 1"),
                                            QStringLiteral("dispatch r3-t1")}));
    EXPECT_FALSE(view->state().showTracklistPopover());
    EXPECT_FALSE(bar().popover()->isVisible());
}

TEST_F(ShopStagePiecesTest, NowPlayingPageFollowsLyricsAndPlaysTracks)
{
    services.readings.player.position = 21;
    playRecord3(true, lyricLines({0, 10, 20, 30}));
    selection.setShowingNowPlaying(true);
    turn();
    ASSERT_TRUE(page().isVisible());
    NowPlayingRecordView& record = page().recordSide();
    EXPECT_EQ(record.item()->id, QStringLiteral("r3"));
    EXPECT_EQ(record.title(), QStringLiteral("Song 3.2"));
    EXPECT_EQ(record.positionPill(), QStringLiteral("第 4 / 6 张"));
    EXPECT_TRUE(record.isDiscTurning());

    NowPlayingTabsView& tabs = page().tabs();
    EXPECT_EQ(tabs.tabTitle(1), QStringLiteral("专辑曲目 (12)"));
    ASSERT_EQ(tabs.content(), NowPlayingTabsView::Content::lyrics);
    EXPECT_EQ(tabs.lyrics().current(), 2);   // the source's own time, 21 s, without a lead
    keepPicture(QStringLiteral("transport_now_playing"));
    QWidget* lines = tabs.lyrics().widget();
    click(*lines, tabs.lyrics().lineRect(3).center());
    EXPECT_EQ(transport.calls.last(), QStringLiteral("seek provider 本地音乐 30"));

    click(tabs, tabs.tabRect(1).center().toPoint());
    turn();
    ASSERT_EQ(tabs.content(), NowPlayingTabsView::Content::tracks);
    EXPECT_EQ(tabs.tracks().playingRow(), 2);
    EXPECT_TRUE(tabs.tracks().showsEqualizer());
    keepPicture(QStringLiteral("transport_now_playing_tracks"));
    click(tabs.tracks(), tabs.tracks().rowRect(5).center());
    EXPECT_EQ(transport.calls.mid(transport.calls.size() - 3),
              (QStringList{QStringLiteral("album r3"), QStringLiteral("index 5"), QStringLiteral("dispatch r3-t5")}));

    // Paused: the disc stops and the playing row shows its number again.
    playRecord3(false, {});
    EXPECT_FALSE(record.isDiscTurning());
    EXPECT_FALSE(tabs.tracks().showsEqualizer());
    click(tabs, tabs.tabRect(0).center().toPoint());
    turn();
    EXPECT_EQ(tabs.content(), NowPlayingTabsView::Content::noLyrics);
    keepPicture(QStringLiteral("transport_now_playing_no_lyrics"));
}

// A track plays that the shelf (a genre shelf, say) does not hold: neither
// the info block under its title nor the now-playing page lends it the place
// (or, on the page, the genre) of the record that happens to be centred; the
// record that holds it does show its place.
TEST_F(ShopStagePiecesTest, APlayingTrackOffTheShelfIsGivenNoPlaceOnIt)
{
    playRecord3(true, lyricLines({0, 10, 20}));
    ASSERT_TRUE(bar().infoBlock().isVisible());
    EXPECT_EQ(bar().snapshot().playingDetailLine(), QStringLiteral("Singer · 第 4 / 6 张 · 曲目 3/12"));

    services.setShelf(1, 1);   // the shelf now holds one record, not the playing one
    services.playingAlbum = QStringLiteral("elsewhere");
    services.playingTrack = QStringLiteral("elsewhere-t0");
    transport.track.title = QStringLiteral("Elsewhere");
    services.touch();
    transport.touch();
    turn();
    ASSERT_TRUE(bar().infoBlock().isVisible());
    EXPECT_EQ(bar().snapshot().playingDetailLine(), QStringLiteral("Singer"));

    selection.setShowingNowPlaying(true);
    turn();
    NowPlayingRecordView& record = page().recordSide();
    EXPECT_EQ(record.title(), QStringLiteral("Elsewhere"));
    EXPECT_EQ(record.positionPill(), QString());
    EXPECT_EQ(record.genrePill(), QString());
    keepPicture(QStringLiteral("now_playing_off_the_shelf"));

    // Nothing of this source names a track (the demo): the page shows the
    // centred record and its place.
    transport.source = MusicSource::demo;
    transport.touch();
    turn();
    EXPECT_EQ(record.title(), QStringLiteral("Record 0"));
    EXPECT_EQ(record.positionPill(), QStringLiteral("第 1 / 1 张"));
    EXPECT_FALSE(record.genrePill().isEmpty());
}

TEST_F(ShopStagePiecesTest, TheNowPlayingSleeveShowsTheFollowedPlayersCoverOverTheRecords)
{
    playRecord3(true);
    selection.setShowingNowPlaying(true);
    turn();
    NowPlayingRecordView& record = page().recordSide();
    const QPoint sleeve(NowPlayingRecordView::kShadowMargin + NowPlayingRecordView::kLeadingPadding
                            + NowPlayingRecordView::kCoverSide / 2,
                        NowPlayingRecordView::kShadowMargin + NowPlayingRecordView::kStackHeight / 2);
    auto sleeveColour = [&] { return record.grab().toImage().pixelColor(sleeve * record.devicePixelRatioF()); };
    const QColor placeholder = sleeveColour();

    // A track followed from a system player brings its cover: the sleeve shows it.
    services.followedCover = QImage(64, 64, QImage::Format_RGB32);
    services.followedCover.fill(QColor(20, 160, 90));
    services.touch();
    turn();
    EXPECT_EQ(sleeveColour(), QColor(20, 160, 90));

    // Without one, the record's own cover (here the placeholder) again.
    services.followedCover = QImage();
    services.touch();
    turn();
    EXPECT_EQ(sleeveColour(), placeholder);
}

// A record without a cover shows the placeholder sleeve, which hides the
// disc behind it wherever the disc stands (paused or playing).
TEST_F(ShopStagePiecesTest, ThePlaceholderSleeveHidesTheDiscBehindIt)
{
    playRecord3(false);
    selection.setShowingNowPlaying(true);
    turn();
    NowPlayingRecordView& record = page().recordSide();
    const int m = NowPlayingRecordView::kShadowMargin;
    const QRect sleeve = QRect(m + NowPlayingRecordView::kLeadingPadding,
                               m + (NowPlayingRecordView::kStackHeight - NowPlayingRecordView::kCoverSide) / 2,
                               NowPlayingRecordView::kCoverSide, NowPlayingRecordView::kCoverSide)
                             .adjusted(20, 20, -20, -20);   // inside the rim and the round corners
    const auto sleevePicture = [&] {
        const qreal dpr = record.devicePixelRatioF();
        return record.grab().toImage().copy(QRectF(QPointF(sleeve.topLeft()) * dpr, QSizeF(sleeve.size()) * dpr).toRect());
    };
    const QImage paused = sleevePicture();
    ASSERT_EQ(record.discOffset(), NowPlayingRecordView::kDiscOffsetPaused);

    playRecord3(true);
    scheduler.advance(1250);   // the disc slides out and turns
    ASSERT_EQ(record.discOffset(), NowPlayingRecordView::kDiscOffsetPlaying);
    EXPECT_LE(largestChannelDifference(sleevePicture(), paused), 2);
}

TEST_F(ShopStagePiecesTest, TheClockRepaintsOnlyTheProgressRow)
{
    playRecord3(true);
    turn();
    test::PaintLog log({&view->stage(), &caption(), &bar(), &bar().progressRow()});
    // A second on: the player's clock announces itself through the services.
    services.readings.player.position = 66;
    transport.track.position = 13;
    services.touch();
    transport.touch();
    turn();
    EXPECT_FALSE(log.painted.contains(&view->stage()));
    EXPECT_FALSE(log.painted.contains(&caption()));
    EXPECT_TRUE(log.painted.contains(&bar().progressRow()));
    // The bar itself only beneath the row, which is drawn over it.
    EXPECT_TRUE((log.painted.value(&bar()) - bar().progressRow().geometry()).isEmpty());

    // What the stage shows changes: it repaints.
    log.painted.clear();
    playRecord3(false);
    EXPECT_TRUE(log.painted.contains(&view->stage()));
}

TEST_F(ShopStagePiecesTest, TheTurningDiscRepaintsOnlyItsVisiblePart)
{
    playRecord3(true);
    selection.setShowingNowPlaying(true);
    turn();
    NowPlayingRecordView& record = page().recordSide();
    ASSERT_TRUE(record.isDiscTurning());
    const QRect turning = record.turningRect();
    EXPECT_LT(turning.width() * turning.height(), record.width() * record.height() / 4);

    // The lyrics column overlaps the record side's shadow margin: what it
    // repaints there is not the record side's doing.
    const QRect tabs(record.mapFrom(&page(), page().tabs().geometry().topLeft()), page().tabs().size());
    test::PaintLog log({&record});
    services.readings.player.position = 66;
    services.touch();
    transport.touch();
    turn();
    EXPECT_TRUE((log.painted.value(&record) - tabs).isEmpty()) << "the clock alone";

    scheduler.advance(NowPlayingRecordView::kDiscFrameMs);
    turn();
    ASSERT_TRUE(log.painted.contains(&record));
    QRegion allowed = QRegion(turning) + tabs;
    for (QWidget* child : record.findChildren<QWidget*>())
        allowed += child->geometry();   // the equalizer beside the title repaints itself
    EXPECT_TRUE((log.painted[&record] - allowed).isEmpty()) << "painted beyond the disc";

    // Paused, the disc stands and nothing more is painted.
    playRecord3(false);
    log.painted.clear();
    scheduler.advance(10 * NowPlayingRecordView::kDiscFrameMs);
    turn();
    EXPECT_TRUE((log.painted.value(&record) - tabs).isEmpty());
}

TEST_F(ShopStagePiecesTest, TheClockAloneMovesTheLyricLineAndTheTime)
{
    services.readings.player.position = 11;
    playRecord3(true, lyricLines({0, 10, 20, 30}));
    selection.setShowingNowPlaying(true);
    turn();
    NowPlayingTabsView& tabs = page().tabs();
    ASSERT_EQ(tabs.lyrics().current(), 1);
    QSignalSpy stateChanges(&view->state(), &ShopViewState::changed);
    test::PaintLog log({&view->stage(), &tabs});
    // The source's clock moves on and says nothing else changed.
    services.readings.player.position = 21;
    Q_EMIT services.clockChanged();
    turn();
    EXPECT_EQ(tabs.lyrics().current(), 2);
    EXPECT_EQ(bar().progressRow().elapsedText(), QStringLiteral("0:21"));
    EXPECT_TRUE(stateChanges.isEmpty()) << "nothing but the clock looks again";
    // Only beneath the moving lines: the tab bar stays as it is.
    EXPECT_TRUE((log.painted.value(&tabs) - tabs.lyrics().geometry()).isEmpty());
}

TEST_F(ShopStagePiecesTest, TheDiscTurnsOnceInTenSecondsAtTwentyFramesASecond)
{
    playRecord3(true);
    selection.setShowingNowPlaying(true);
    turn();
    NowPlayingRecordView& record = page().recordSide();
    test::PaintLog log({&record});
    const double before = record.discAngle();
    for (int ms = 0; ms < 1000; ms += 10) {
        scheduler.advance(10);
        turn();
    }
    // Fewer frames, the same angular speed: 36° a second.
    EXPECT_NEAR(std::fmod(record.discAngle() - before + 360, 360), 36, 1e-6);
    const QList<QRegion> frames = log.frames.value(&record);
    const auto turning = std::count_if(frames.cbegin(), frames.cend(),
                                       [&](const QRegion& r) { return r.intersects(record.turningRect()); });
    EXPECT_NEAR(turning, 20, 1);
}

TEST_F(ShopStagePiecesTest, EveryTapOnALyricLineSeeks) { expectEveryLyricTapSeeks(); }

TEST_F(ShopStageAnimationTest, EveryTapOnALyricLineSeeksWhileTheLinesScroll) { expectEveryLyricTapSeeks(); }

// What painting a widget records (its size grows with every row drawn,
// whether or not it ends up on screen).
qint64 recordedPaint(QWidget& widget)
{
    QPicture picture;
    {
        QPainter p(&picture);
        widget.render(&p);
    }
    return picture.size();
}

TEST_F(ShopStagePiecesTest, LongRecordsTracksTabPaintsAndFindsOnlyWhatItShows)
{
    playRecord3(true);
    selection.setShowingNowPlaying(true);
    turn();
    NowPlayingTabsView& tabs = page().tabs();
    click(tabs, tabs.tabRect(1).center().toPoint());
    turn();
    ASSERT_EQ(tabs.content(), NowPlayingTabsView::Content::tracks);
    const qint64 twelveRows = recordedPaint(tabs);

    // The same record with 20,000 tracks, every other one by a guest (two-line rows).
    RecordAlbumItem& record = services.items[3];
    record.tracks.clear();
    for (int i = 0; i < 20'000; ++i) {
        LibraryTrack track;
        track.id = QStringLiteral("r3-t%1").arg(i);
        track.title = QStringLiteral("Song 3.%1").arg(i);
        track.artist = i % 2 ? QStringLiteral("Guest") : QString();
        track.duration = 200;
        record.tracks.append(track);
    }
    services.touch();
    turn();
    AlbumTrackRowsView& rows = tabs.tracks();
    ASSERT_EQ(rows.item().tracks.size(), 20'000);
    EXPECT_EQ(tabs.tabTitle(1), QStringLiteral("专辑曲目 (20000)"));
    EXPECT_EQ(rows.playingRow(), 2);
    EXPECT_EQ(rows.height(), rows.rowRect(19'999).bottom() + 1);
    EXPECT_LT(recordedPaint(tabs), 2 * twelveRows);

    // Deep in the record: rows follow each other, a click finds its row,
    // the gap between two rows belongs to neither.
    auto* scroller = qobject_cast<QScrollArea*>(rows.parentWidget()->parentWidget());
    ASSERT_NE(scroller, nullptr);
    scroller->verticalScrollBar()->setValue(rows.rowRect(15'000).top());
    EXPECT_LT(recordedPaint(tabs), 2 * twelveRows);
    const QRect one = rows.rowRect(15'000);
    const QRect two = rows.rowRect(15'001);
    EXPECT_EQ(two.top(), one.bottom() + 1 + AlbumTrackRowsView::kRowSpacing);
    EXPECT_GT(two.height(), one.height());   // the guest's line
    EXPECT_EQ(rows.rowAt(QPointF(20, one.bottom() + 2)), std::nullopt);
    EXPECT_EQ(rows.rowAt(QPointF(20, two.top())), 15'001);
    EXPECT_EQ(rows.rowAt(QPointF(20, rows.rowRect(19'999).bottom())), 19'999);
    EXPECT_EQ(rows.rowAt(QPointF(20, rows.height() + 5)), std::nullopt);
    click(rows, one.center());
    EXPECT_EQ(transport.calls.mid(transport.calls.size() - 3),
              (QStringList{QStringLiteral("album r3"), QStringLiteral("index 15000"),
                           QStringLiteral("dispatch r3-t15000")}));
    keepPicture(QStringLiteral("transport_now_playing_20000_tracks"));
}

// The first stretch of inked columns of a row's picture (pixels unlike the
// row's background at its left edge), ended by six blank columns: with
// nothing between them, a row's number and what follows it stand apart.
std::optional<std::pair<int, int>> firstInk(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(1, image.height() / 2);
    const auto inked = [&](int x) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background))
                    + std::abs(qBlue(p) - qBlue(background)) + std::abs(qAlpha(p) - qAlpha(background))
                > 60)
                return true;
        }
        return false;
    };
    std::optional<std::pair<int, int>> span;
    for (int x = 0; x < image.width(); ++x) {
        if (inked(x))
            span = std::pair(span ? span->first : x, x);
        else if (span && x - span->second >= 6)
            break;
    }
    return span;
}

// The first column where two pictures of one row differ.
int firstDifference(const QImage& a, const QImage& b)
{
    const QImage one = a.convertToFormat(QImage::Format_ARGB32);
    const QImage two = b.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < one.width(); ++x) {
        for (int y = 0; y < one.height(); ++y) {
            if (one.pixel(x, y) != two.pixel(x, y))
                return x;
        }
    }
    return -1;
}

// Where a row's number and its title stand: the number's ink drawn without
// a title, and the title's first column (what a title adds to the picture).
struct NumberAndTitle {
    std::pair<int, int> number;
    int titleLeft;
};

// A list scrolled to the end of a long record opens the next record at its
// top, and opens at its top again after it was closed.
TEST_F(ShopStagePiecesTest, TracksPopoverOpensAtItsTop)
{
    setTrackCount(3, 20'000);
    AlbumTracksListView& list = openPopover();
    QScrollBar& scroll = *list.list().verticalScrollBar();
    scroll.setValue(scroll.maximum());
    ASSERT_NE(list.row(19'999), nullptr);
    const auto expectTopRowFirst = [&](const char* when) {
        EXPECT_EQ(scroll.value(), 0) << when;
        QWidget* first = list.row(0);
        ASSERT_NE(first, nullptr) << when;
        EXPECT_EQ(first->mapTo(list.list().viewport(), QPoint(0, 0)).y(), 0) << when;
    };

    bar().popover()->hide();   // a click outside
    selection.setSelectedIndex(4);   // the next record, twelve tracks
    turn();
    ASSERT_EQ(&openPopover(), &list);
    ASSERT_EQ(list.item().id, QStringLiteral("r4"));
    expectTopRowFirst("another record");

    scroll.setValue(scroll.maximum());
    bar().popover()->hide();
    openPopover();
    expectTopRowFirst("opened again");
}

// The tracks tab opens with the playing row in view, or at its top when the
// top shows it: when the tab is chosen, when the playing record changes and
// when the page opens again.
TEST_F(ShopStagePiecesTest, TracksTabOpensWithThePlayingRowInView)
{
    setTrackCount(3, 20'000);
    playRecord3(true);
    services.playingTrack = QStringLiteral("r3-t15000");
    services.touch();
    AlbumTrackRowsView& rows = openTracksTab();
    ASSERT_EQ(rows.playingRow(), 15'000);
    EXPECT_TRUE(rowInView(rows, 15'000));
    keepPicture(QStringLiteral("transport_tracks_tab_playing_row"));

    // Scrolled to the end, then the next record plays from its first track.
    QScrollBar& scroll = *scrollerOf(rows).verticalScrollBar();
    scroll.setValue(scroll.maximum());
    services.playingAlbum = QStringLiteral("r4");
    services.playingTrack = QStringLiteral("r4-t0");
    services.touch();
    turn();
    ASSERT_EQ(rows.item().id, QStringLiteral("r4"));
    EXPECT_EQ(scroll.value(), 0);
    EXPECT_TRUE(rowInView(rows, 0));

    // The long record again, its page closed and opened.
    services.playingAlbum = QStringLiteral("r3");
    services.playingTrack = QStringLiteral("r3-t19000");
    services.touch();
    turn();
    scroll.setValue(0);
    selection.setShowingNowPlaying(false);
    turn();
    selection.setShowingNowPlaying(true);
    turn();
    ASSERT_EQ(rows.playingRow(), 19'000);
    EXPECT_TRUE(rowInView(rows, 19'000));

    // The lyrics tab and back.
    NowPlayingTabsView& tabs = page().tabs();
    scroll.setValue(0);
    click(tabs, tabs.tabRect(0).center().toPoint());
    turn();
    click(tabs, tabs.tabRect(1).center().toPoint());
    turn();
    EXPECT_TRUE(rowInView(rows, 19'000));
}

// Row numbers up to 99,999 keep to their column, clear of the title, in the
// tracks tab (centred in the column) and in the popover (from its left).
TEST_F(ShopStagePiecesTest, FiveDigitRowNumbersFitTheirColumn)
{
    QList<LibraryTrack> tracks = tracksOf(3, 99'999);
    setTracks(3, tracks);
    const auto numberAndTitle = [&](int index, const std::function<QImage()>& picture) {
        tracks[index].title.clear();
        setTracks(3, tracks);
        const QImage untitled = picture();
        tracks[index].title = QStringLiteral("Wide title");
        setTracks(3, tracks);
        const QImage titled = picture();
        const auto number = firstInk(untitled);
        EXPECT_TRUE(number.has_value()) << index;
        return NumberAndTitle{number.value_or(std::pair(0, 0)), firstDifference(untitled, titled)};
    };

    AlbumTrackRowsView& rows = openTracksTab();
    for (int index : {999, 9'999, 99'998}) {
        const NumberAndTitle row = numberAndTitle(index, [&] { return rows.grab(rows.rowRect(index)).toImage(); });
        EXPECT_GE(row.number.first, AlbumTrackRowsView::kPaddingX - 1) << "number " << index + 1;
        EXPECT_GE(row.titleLeft - row.number.second, AlbumTrackRowsView::kCellSpacing - 4) << "number " << index + 1;
    }
    keepPicture(QStringLiteral("transport_tracks_tab_99999"));

    selection.setShowingNowPlaying(false);
    turn();
    AlbumTracksListView& list = openPopover();
    QScrollBar& scroll = *list.list().verticalScrollBar();
    scroll.setValue(scroll.maximum());
    constexpr int kPopoverPadding = 8;   // a row's left padding
    constexpr int kPopoverSpacing = 8;   // between the number and the title
    const NumberAndTitle row = numberAndTitle(99'998, [&] { return list.row(99'998)->grab().toImage(); });
    EXPECT_GE(row.number.first, kPopoverPadding - 1);
    EXPECT_GE(row.titleLeft - row.number.second, kPopoverSpacing - 4);
    keepPicture(QStringLiteral("transport_popover_99999"), bar().popover());
}

// Where the lyric strip stands in each picture it paints: its current
// line's centre's distance from the strip's middle, and the strip's own
// centre's distance from the middle of the shop window.
class StripCentring final : public QObject {
public:
    StripCentring(LyricListView& strip, QWidget& window) : m_strip(strip), m_window(window)
    {
        strip.widget()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const int centre = m_strip.lineRect(m_strip.current()).center().y() - m_strip.verticalScrollBar()->value();
            offsets.append(centre - m_strip.viewport()->height() / 2);
            const int across = m_strip.mapTo(&m_window, QPoint(m_strip.width() / 2, 0)).x();
            sideways.append(across - m_window.width() / 2);
        }
        return false;
    }
    QList<int> offsets;
    QList<int> sideways;

private:
    LyricListView& m_strip;
    QWidget& m_window;
};

// The strip comes back with the genre shelf the user opens: its first
// picture already holds the current line in the middle and stands in the
// middle of the window, after the lines moved on, the track changed and
// the window took another size while the genre grid showed.
TEST_F(ShopStageAnimationTest, LyricStripIsCentredFromTheFirstFrameAGenreShelfShows)
{
    const QList<LyricLine> lines = lyricLines({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110});
    playRecord3(true, lines);
    scheduler.advance(1000);
    for (const QSize size : {QSize(1366, 768), QSize(1440, 900), QSize(1120, 670)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        view->state().setViewingGenreDetail(std::nullopt);
        view->state().setActiveTab(ShopMainTab::genres);
        turn();
        ASSERT_FALSE(caption().isVisible());
        view->resize(size);
        for (double position : {25.0, 45.0, 65.0}) {
            transport.track.position = position;
            transport.touch();
            scheduler.advance(400);
            turn();
        }
        transport.track.id = transport.track.id == QStringLiteral("r3-t3") ? QStringLiteral("r3-t2")
                                                                           : QStringLiteral("r3-t3");
        transport.track.syncedLyrics = lines.mid(0, 9);
        transport.track.position = 52;   // line 5 of the next track
        transport.touch();
        scheduler.advance(100);
        turn();

        StripCentring centring(caption().strip(), *view);
        view->state().setViewingGenreDetail(GenreShelf::folk);
        view->state().applyCenterIndex(2);
        ASSERT_TRUE(caption().strip().isVisible());
        QTest::qWait(20);
        scheduler.advance(16);
        view->repaint();
        ASSERT_FALSE(centring.offsets.isEmpty());
        EXPECT_EQ(caption().strip().current(), 5);
        EXPECT_LE(std::abs(centring.offsets.first()), 1) << "the first picture";
        EXPECT_LE(std::abs(centring.offsets.last()), 1);
        EXPECT_LE(std::abs(centring.sideways.first()), 1) << "the first picture";
        EXPECT_LE(std::abs(centring.sideways.last()), 1);
    }
}

// The caption's two forms cross-fade in 0.25 s; the track info block fades
// in with them and fades out when it opens the now-playing page.
TEST_F(ShopStageAnimationTest, CaptionAndInfoBlockFadeBetweenForms)
{
    EXPECT_FALSE(caption().formFade().isRunning());
    playRecord3(true, lyricLines({0, 10, 20}));
    ASSERT_EQ(caption().form(), TransportRules::CaptionForm::lyricStrip);
    const CrossFade& form = caption().formFade();
    const CrossFade& info = bar().infoFade();
    ASSERT_TRUE(form.isRunning());
    ASSERT_TRUE(info.isRunning());
    ASSERT_NE(caption().graphicsEffect(), nullptr);
    EXPECT_TRUE(caption().graphicsEffect()->isEnabled());
    const double midway = progressAfter(form, 120);
    EXPECT_GT(midway, 0.2);
    EXPECT_LT(midway, 0.8);
    EXPECT_NEAR(info.progress(), midway, 1e-9);
    keepPicture(QStringLiteral("transport_caption_cross_fade"));
    EXPECT_DOUBLE_EQ(progressAfter(form, 150), 1.0);
    EXPECT_FALSE(form.isRunning());
    EXPECT_FALSE(info.isRunning());
    EXPECT_FALSE(caption().graphicsEffect()->isEnabled());   // no offscreen pass once settled

    // Refreshes that keep the form start nothing.
    playRecord3(true, lyricLines({0, 10, 20, 30}));
    EXPECT_FALSE(form.isRunning());

    click(bar().infoBlock());
    turn();
    ASSERT_TRUE(page().isVisible());
    EXPECT_TRUE(info.isRunning());
    ASSERT_NE(page().graphicsEffect(), nullptr);
    EXPECT_TRUE(page().graphicsEffect()->isEnabled());
    scheduler.advance(100);
    EXPECT_TRUE(page().graphicsEffect()->isEnabled());
    keepPicture(QStringLiteral("transport_page_opening"));
    scheduler.advance(1500);
    EXPECT_FALSE(info.isRunning());
    EXPECT_FALSE(page().graphicsEffect()->isEnabled());
}

TEST_F(ShopStageAnimationTest, NowPlayingTabsCrossFadeInAFifthOfASecond)
{
    playRecord3(true, lyricLines({0, 10, 20}));
    selection.setShowingNowPlaying(true);
    turn();
    scheduler.advance(2000);
    NowPlayingTabsView& tabs = page().tabs();
    ASSERT_FALSE(tabs.tabFade().isRunning());
    click(tabs, tabs.tabRect(1).center().toPoint());
    turn();
    ASSERT_EQ(tabs.content(), NowPlayingTabsView::Content::tracks);
    ASSERT_TRUE(tabs.tabFade().isRunning());
    const double midway = progressAfter(tabs.tabFade(), 96);
    EXPECT_GT(midway, 0.2);
    EXPECT_LT(midway, 0.8);
    EXPECT_DOUBLE_EQ(progressAfter(tabs.tabFade(), 120), 1.0);
    EXPECT_FALSE(tabs.tabFade().isRunning());
}

} // namespace
} // namespace halvane::test

namespace halvane::test {
namespace {

int cardsDrawnBy(RecordStageView& stage)
{
    QImage frame(stage.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    stage.paintStage(painter);
    return stage.cardsLastDrawn();
}

// What the start-up probe waits for: the shop's frame counts once the
// transport's buttons are there (not while the shelf is still being read),
// and records once the stage draws a card that is not wholly transparent
// (not the entrance's first frames).
TEST_F(ShopStageAnimationTest, TheShellCountsWithTheTransportButtonsAndRecordsOnceACardShows)
{
    view->setSlotFactory(RecordShopView::Slot::topBar, [] { return new QWidget; });
    services.setShelf(0, 0);
    services.loadingShelf = true;
    services.touch();
    turn();
    view->slotView(RecordShopView::Slot::topBar)->show();
    ASSERT_TRUE(bar().isVisible() && caption().isVisible());
    EXPECT_FALSE(bar().button(TransportBarView::Button::playPause).isVisible());
    EXPECT_FALSE(view->showsShell());

    services.loadingShelf = false;
    services.setShelf(6, 12);
    services.touch();
    turn();
    view->state().applyCenterIndex(0);
    turn();
    EXPECT_TRUE(view->showsShell());
    EXPECT_EQ(cardsDrawnBy(view->stage()), 0);   // the entrance starts transparent

    scheduler.advance(ShopViewState::kEntranceSettleDelayMs + 40);
    turn();
    EXPECT_GT(cardsDrawnBy(view->stage()), 0);
}

} // namespace
} // namespace halvane::test
