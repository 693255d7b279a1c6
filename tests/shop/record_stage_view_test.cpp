#include "shop/record_stage_view.h"

#include "media/cover_image_loader.h"
#include "shop/stage_arrow_button.h"
#include "shop/stage_layout.h"
#include "shop_fixture.h"
#include "support/fake_store_services.h"
#include "support/ui/installed_ticker.h"
#include "ui_kit/animation_ticker.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <sys/resource.h>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace halvane;

namespace {

class RecordStageViewTest : public ::testing::Test, public test::ShopFixture {
protected:
    RecordStageViewTest() { AnimationTicker::setAnimationsEnabled(false); }
    ~RecordStageViewTest() override { AnimationTicker::setAnimationsEnabled(true); }

    RecordStageView& stageOver(int count, int tracksPer = 1)
    {
        services.setShelf(count, tracksPer);
        makeState().appear();
        stage = std::make_unique<RecordStageView>(
            *state, services, scheduler,
            RecordStageView::Actions{.onStep = [this](int d, bool rapid) { steps.append({d, rapid}); },
                                     .onRapidStop = [this] { ++rapidStops; }});
        stage->resize(1120, 520);
        scheduler.advance(ShopViewState::kEntranceSettleDelayMs);
        return *stage;
    }
    QPointF centreOf(int index) const
    {
        for (const auto& f : stage->cardFrames()) {
            if (f.index == index)
                return f.transform.map(QPointF(0, 0));
        }
        return {};
    }

    std::unique_ptr<RecordStageView> stage;
    QList<std::pair<int, bool>> steps;
    int rapidStops = 0;
};

TEST_F(RecordStageViewTest, ShowsAtMostElevenCardsFrontmostInTheMiddle)
{
    RecordStageView& s = stageOver(40);
    const QList<RecordStageView::CardFrame> frames = s.cardFrames();
    ASSERT_EQ(frames.size(), 9);   // centre 3: records 0 ... 8
    EXPECT_EQ(frames.last().index, 3);   // drawn last, in front
    selection.setSelectedIndex(20);
    EXPECT_EQ(s.cardFrames().size(), 11);
    EXPECT_EQ(s.cardAt(QPointF(560, 260)), 20);
    EXPECT_EQ(s.cardAt(QPointF(5, 5)), std::nullopt);
}

TEST_F(RecordStageViewTest, TapsPlayOpenOrStep)
{
    RecordStageView& s = stageOver(10, 3);
    // A side card three to the left steps by -3 through the window.
    s.handleRecordTap(0);
    EXPECT_EQ(steps, (QList<std::pair<int, bool>>{{-3, false}}));

    // The centre record, not playing: played from its first track, page opened.
    s.handleRecordTap(3);
    EXPECT_EQ(services.playTrackCalls, (QList<std::pair<QString, int>>{{QStringLiteral("r3"), 0}}));
    EXPECT_TRUE(selection.isShowingNowPlaying());

    // Playing and the source reports playing: only the page opens.
    selection.setShowingNowPlaying(false);
    services.playingAlbum = QStringLiteral("r3");
    services.readings.player.playing = true;
    s.handleRecordTap(3);
    EXPECT_EQ(services.playTrackCalls.size(), 1);
    EXPECT_TRUE(selection.isShowingNowPlaying());
}

TEST_F(RecordStageViewTest, GenreOverrideReachesTheStore)
{
    test::FakeStoreServices storeServices;
    std::unique_ptr<RecordLibraryStore> store = storeServices.makeStore();
    LibraryTrack track;
    track.id = QStringLiteral("t1");
    track.title = QStringLiteral("Song");
    track.artist = QStringLiteral("Band");
    track.albumName = QStringLiteral("Album");
    track.genre = GenreShelf::rock;
    store->setTracks({track});
    services.onCustomGenre = [&](GenreShelf genre, const QString& key) { store->setCustomGenre(genre, key); };

    RecordStageView& s = stageOver(0);
    services.items = store->filteredItems();
    services.tracks = 1;
    services.touch();
    ASSERT_EQ(services.items.size(), 1);

    std::unique_ptr<QMenu> menu(s.makeContextMenu(0, nullptr));
    const QList<QAction*> top = menu->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QString::fromUtf8("播放此唱片"));
    QMenu* genres = top[1]->menu();
    ASSERT_NE(genres, nullptr);
    EXPECT_EQ(top[1]->text(), QString::fromUtf8("调整音乐风格..."));
    const QList<QAction*> rows = genres->actions();
    ASSERT_EQ(rows.size(), 10);
    EXPECT_TRUE(rows[0]->isChecked());                           // rock, the record's own
    EXPECT_EQ(rows[8]->text(), QString::fromUtf8("嘻哈"));
    rows[5]->trigger();                                           // jazz
    ASSERT_EQ(store->filteredItems().size(), 1);
    EXPECT_EQ(store->filteredItems().first().genre, GenreShelf::jazzSoul);
    EXPECT_EQ(store->customGenres().value(services.items.first().id), GenreShelf::jazzSoul);

    top[0]->trigger();   // play from the menu: restarts and opens the page
    EXPECT_EQ(services.playTrackCalls.size(), 1);
    EXPECT_TRUE(selection.isShowingNowPlaying());
}

TEST_F(RecordStageViewTest, ArrowsFollowTheEndsAndTheWindowHover)
{
    RecordStageView& s = stageOver(1);
    EXPECT_TRUE(s.previousArrow()->isArrowDisabled());
    EXPECT_TRUE(s.nextArrow()->isArrowDisabled());
    services.setShelf(20);
    services.touch();
    selection.setSelectedIndex(0);
    EXPECT_TRUE(s.previousArrow()->isArrowDisabled());
    EXPECT_FALSE(s.nextArrow()->isArrowDisabled());
    selection.setSelectedIndex(19);
    EXPECT_FALSE(s.previousArrow()->isArrowDisabled());
    EXPECT_TRUE(s.nextArrow()->isArrowDisabled());

    // Outside the window the arrows are hidden and untouchable.
    EXPECT_TRUE(s.nextArrow()->testAttribute(Qt::WA_TransparentForMouseEvents));
    state->setWindowHovered(true);
    EXPECT_FALSE(s.nextArrow()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(RecordStageViewTest, ArrowHiddenMidHoldStopsFlippingAndSendsTheRapidStop)
{
    RecordStageView& s = stageOver(30);
    selection.setSelectedIndex(10);
    state->setWindowHovered(true);
    s.show();
    StageArrowButton* next = s.nextArrow();
    const QPoint centre = next->rect().center();
    QTest::mousePress(next, Qt::LeftButton, {}, centre);
    scheduler.advance(700);
    ASSERT_TRUE(next->hold().didRapid());
    s.hide();   // Return opened the now-playing page; the release never comes
    EXPECT_EQ(rapidStops, 1);
    const qsizetype stepsBefore = steps.size();
    scheduler.advance(2000);
    EXPECT_EQ(steps.size(), stepsBefore);
    EXPECT_EQ(steps.first(), (std::pair<int, bool>{1, false}));
}

// A cover of four coloured quadrants: red, green / blue, yellow.
QImage quadrantCover()
{
    QImage cover(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&cover);
    p.fillRect(0, 0, 100, 100, Qt::red);
    p.fillRect(100, 0, 100, 100, Qt::green);
    p.fillRect(0, 100, 100, 100, Qt::blue);
    p.fillRect(100, 100, 100, 100, Qt::yellow);
    return cover;
}

// Which quadrant colour the pixel shows, by its strongest channels.
char quadrantAt(const QImage& frame, QPointF at)
{
    const QColor c = frame.pixelColor(at.toPoint());
    if (c.alphaF() < 0.05)
        return '-';
    const bool r = c.red() > 128, g = c.green() > 128, b = c.blue() > 128;
    return r && g && !b ? 'Y' : r && !g && !b ? 'R' : g && !r && !b ? 'G' : b && !r && !g ? 'B' : '?';
}

// The stage as it paints now, on a transparent picture; kept as
// $HALVANE_SHOP_SHOTS/<name>.png when that folder is set and a name is given.
QImage paintedStage(RecordStageView& stage, const QString& name = {})
{
    QImage frame(stage.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        QPainter p(&frame);
        stage.paintStage(p);
    }
    const QString folder = qEnvironmentVariable("HALVANE_SHOP_SHOTS");
    if (!folder.isEmpty() && !name.isEmpty())
        frame.save(folder + u'/' + name + QStringLiteral(".png"));
    return frame;
}

// The four quadrants' colours sampled well inside each, where card
// `index`'s frame puts them on screen.
QString quadrantsOnScreen(RecordStageView& stage, int index, const QString& name = {})
{
    const QImage frame = paintedStage(stage, name);
    for (const auto& f : stage.cardFrames()) {
        if (f.index != index)
            continue;
        const double q = stage::kCardSide * 0.3;
        QString seen;
        for (const QPointF corner : {QPointF(-q, -q), QPointF(q, -q), QPointF(-q, q), QPointF(q, q)})
            seen += QLatin1Char(quadrantAt(frame, f.transform.map(corner)));
        return seen;
    }
    return {};
}

// Some card is in mid-turn. (One list of frames: those of two calls are two
// lists, whose iterators do not meet.)
bool anyCardTurning(const RecordStageView& stage)
{
    const QList<RecordStageView::CardFrame> frames = stage.cardFrames();
    return std::any_of(frames.cbegin(), frames.cend(), [](const RecordStageView::CardFrame& f) { return f.turning; });
}

TEST_F(RecordStageViewTest, TurningCardShowsItsWholeCover)
{
    test::ManualScheduler frames;
    const test::InstalledTicker animated(frames, frames);
    const auto dropStage = qScopeGuard([this] { stage.reset(); });   // before the ticker its motions run on
    services.cover = quadrantCover();
    RecordStageView& s = stageOver(1);
    frames.advance(120);   // the entrance swings the card in
    ASSERT_EQ(s.cardFrames().size(), 1);
    const RecordStageView::CardFrame midTurn = s.cardFrames().first();
    ASSERT_TRUE(midTurn.turning);
    ASSERT_LT(std::abs(midTurn.angle), 50);
    ASSERT_GT(std::abs(midTurn.angle), 5);
    EXPECT_EQ(quadrantsOnScreen(s, 0, QStringLiteral("stage_card_mid_turn")), QStringLiteral("RGBY"));
    frames.advance(3000);
    ASSERT_FALSE(s.cardFrames().first().turning);
    EXPECT_EQ(quadrantsOnScreen(s, 0), QStringLiteral("RGBY"));

    // A step on a full shelf: the cards changing sides turn, whole.
    services.setShelf(9);
    selection.setSelectedIndex(0);
    services.touch();
    frames.advance(3000);
    selection.setSelectedIndex(4);
    frames.advance(90);
    ASSERT_TRUE(anyCardTurning(s));
    EXPECT_EQ(quadrantsOnScreen(s, 4, QStringLiteral("stage_step_mid_turn")), QStringLiteral("RGBY"));
    frames.advance(3000);
    paintedStage(s, QStringLiteral("stage_settled"));
}

TEST_F(RecordStageViewTest, SideCardsTurnTowardsTheCentre)
{
    RecordStageView& s = stageOver(3);
    selection.setSelectedIndex(1);
    const double half = stage::kCardSide / 2;
    const auto frameOf = [&](int index) {
        for (const auto& f : s.cardFrames()) {
            if (f.index == index)
                return f.transform;
        }
        return QTransform();
    };
    // The drawn heights of a card's left and right edges.
    const auto edges = [&](int index) {
        const QTransform t = frameOf(index);
        return std::pair{t.map(QPointF(-half, half)).y() - t.map(QPointF(-half, -half)).y(),
                         t.map(QPointF(half, half)).y() - t.map(QPointF(half, -half)).y()};
    };
    const auto [rightInner, rightOuter] = edges(2);
    EXPECT_GT(rightOuter, rightInner * 1.1);
    const auto [leftOuter, leftInner] = edges(0);
    EXPECT_GT(leftOuter, leftInner * 1.1);
    // Taps follow the drawn shape: the tall outer edge is a hit near its top.
    EXPECT_EQ(s.cardAt(frameOf(2).map(QPointF(half - 4, -half + 4))), 2);
    EXPECT_EQ(s.cardAt(frameOf(0).map(QPointF(-half + 4, -half + 4))), 0);
}

TEST_F(RecordStageViewTest, EntranceResetHidesTheCardsUntilTheSettle)
{
    RecordStageView& s = stageOver(20);
    state->applyCenterIndex(5);
    for (const auto& f : s.cardFrames())
        EXPECT_EQ(f.opacity, 0) << f.index;
    scheduler.advance(ShopViewState::kEntranceSettleDelayMs);
    EXPECT_TRUE(state->entranceSettled());
    for (const auto& f : s.cardFrames())
        EXPECT_GT(f.opacity, 0.2) << f.index;
}

// Covers written after the import (generated ones) reach every card the
// stage shows, its side cards included, without the selection moving: the
// cards are drawn again with the picture read from its file.
TEST_F(RecordStageViewTest, CoversThatArriveLaterShowOnEveryCardInPlace)
{
    test::ManualScheduler frames;
    const test::InstalledTicker animated(frames, frames);
    const auto dropStage = qScopeGuard([this] { stage.reset(); });
    CoverImageLoader loader(scheduler, home.path() + QStringLiteral("/covers"));
    services.coverOf = [&loader](const std::optional<QString>& url, const QString& key) {
        return loader.image(url.value_or(QString()), key);
    };
    RecordStageView& s = stageOver(5);
    selection.setSelectedIndex(2);
    services.touch();
    frames.advance(3000);
    const QImage withoutCovers = paintedStage(s);

    const QString file = home.path() + QStringLiteral("/generated.png");
    ASSERT_TRUE(quadrantCover().save(file));
    for (RecordAlbumItem& item : services.items)
        item.coverURL = QUrl::fromLocalFile(file).toString();
    services.touch();
    frames.advance(3000);
    const QImage withCovers = paintedStage(s, QStringLiteral("stage_late_covers"));
    EXPECT_EQ(quadrantsOnScreen(s, 2), QStringLiteral("RGBY"));
    RecordStageView fresh(*state, services, scheduler, {});
    fresh.resize(s.size());
    frames.advance(3000);
    EXPECT_NE(withCovers, withoutCovers);
    EXPECT_EQ(withCovers, paintedStage(fresh));
}

// At rest the stage is painted from its turned pictures alone: it keeps no
// card sprite or shadow, those of a turn go a while after the last paint, the
// frame stays the same, and a step draws the cards it moves as a fresh stage
// would.
TEST_F(RecordStageViewTest, AtRestNoCardSpriteIsKeptAndTheFramesStayTheSame)
{
    test::ManualScheduler frames;
    const test::InstalledTicker animated(frames, frames);
    const auto dropStage = qScopeGuard([this] { stage.reset(); });
    RecordStageView& s = stageOver(40);
    frames.advance(3000);
    selection.setSelectedIndex(7);
    frames.advance(90);
    ASSERT_TRUE(anyCardTurning(s));
    paintedStage(s);
    ASSERT_GT(s.keptSpriteCount(), 0);   // the turning cards'
    ASSERT_GT(s.keptShadowCount(), 0);
    frames.advance(3000);
    const QImage atRest = paintedStage(s);
    scheduler.advance(RecordStageView::kSpritesKeptMs - 1);
    EXPECT_GT(s.keptSpriteCount(), 0);
    scheduler.advance(1);
    EXPECT_EQ(s.keptSpriteCount(), 0);
    EXPECT_EQ(s.keptShadowCount(), 0);
    EXPECT_EQ(paintedStage(s), atRest);
    EXPECT_EQ(s.keptSpriteCount(), 0);

    selection.setSelectedIndex(10);
    frames.advance(3000);
    const QImage stepped = paintedStage(s);
    EXPECT_EQ(s.keptSpriteCount(), 0);
    RecordStageView fresh(*state, services, scheduler, {});
    fresh.resize(s.size());
    frames.advance(3000);
    EXPECT_EQ(paintedStage(fresh), stepped);
}

} // namespace

namespace {

// Times the calling thread gave up the processor on its own (waits).
long waitsOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

} // namespace

// The raster engine hands a fill of many spans to its thread pool and waits
// for it; a stage frame draws its cards in pieces, so the painting thread
// never waits on a helper: neither with the cards at rest nor in a step,
// where the cards changing sides are drawn turned on every frame. (Before,
// every card of every frame did, and then every turning card.)
TEST_F(RecordStageViewTest, StageFramesDrawWithoutWaitingOnHelperThreads)
{
    test::ManualScheduler frames;
    const test::InstalledTicker animated(frames, frames);
    const auto dropStage = qScopeGuard([this] { stage.reset(); });   // before the ticker its motions run on
    RecordStageView& s = stageOver(40);
    selection.setSelectedIndex(20);
    frames.advance(3000);
    ASSERT_EQ(s.cardFrames().size(), 11);
    paintedStage(s);   // the cards' pictures made once
    long before = waitsOfThisThread();
    for (int frame = 0; frame < 10; ++frame)
        paintedStage(s);
    EXPECT_LT(waitsOfThisThread() - before, 5);

    // One step there and back makes the pictures a step needs.
    for (const int index : {21, 20}) {
        selection.setSelectedIndex(index);
        for (int frame = 0; frame < 60; ++frame) {
            frames.advance(16);
            paintedStage(s);
        }
    }
    selection.setSelectedIndex(21);
    int turning = 0;
    before = waitsOfThisThread();
    for (int frame = 0; frame < 60; ++frame) {
        frames.advance(16);
        const QList<RecordStageView::CardFrame> cards = s.cardFrames();
        turning += int(std::count_if(cards.cbegin(), cards.cend(), [](const auto& f) { return f.turning; }));
        paintedStage(s, QStringLiteral("stage_step_frame_%1").arg(frame, 2, 10, QLatin1Char('0')));
    }
    EXPECT_GT(turning, 20);   // two cards change sides, each turning visibly for about 0.2 s
    EXPECT_LT(waitsOfThisThread() - before, 5);
}

namespace {

// The stage with its arrows, as the window draws it.
QImage renderedStage(RecordStageView& stage)
{
    QImage frame(stage.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    stage.render(&frame);
    return frame;
}

} // namespace

// On a window the arrows repaint with every frame of the stage under them,
// and a step after a pause draws again the card pictures that the pause
// dropped: none of it waits on helper threads, and an arrow whose look does
// not change is drawn from its one picture. (Before, each arrow's disc and
// each fresh card picture went to Qt's thread pool on every frame.)
TEST_F(RecordStageViewTest, StepAfterAPauseDrawsStageAndArrowsWithoutWaitingOnHelperThreads)
{
    test::ManualScheduler frames;
    const test::InstalledTicker animated(frames, frames);
    const auto dropStage = qScopeGuard([this] { stage.reset(); });
    RecordStageView& s = stageOver(40);
    selection.setSelectedIndex(20);
    state->setWindowHovered(true);
    frames.advance(3000);
    for (const int index : {21, 20}) {
        selection.setSelectedIndex(index);
        for (int frame = 0; frame < 60; ++frame) {
            frames.advance(16);
            renderedStage(s);
        }
    }
    scheduler.advance(RecordStageView::kSpritesKeptMs + 1);   // the user pauses
    ASSERT_EQ(s.keptSpriteCount(), 0);
    const int arrowPictures = s.previousArrow()->picturesDrawn() + s.nextArrow()->picturesDrawn();

    selection.setSelectedIndex(21);
    const long before = waitsOfThisThread();
    for (int frame = 0; frame < 60; ++frame) {
        frames.advance(16);
        renderedStage(s);
    }
    EXPECT_LT(waitsOfThisThread() - before, 5);
    EXPECT_EQ(s.previousArrow()->picturesDrawn() + s.nextArrow()->picturesDrawn(), arrowPictures);
}
