#include "widget/widget_hover_state.h"
#include "platform/app_notifications.h"
#include "support/manual_scheduler.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/color_scheme.h"
#include "widget/card_back_view.h"
#include "widget/compact_theme_view.h"
#include "widget/gallery_theme_view.h"
#include "widget/hud_capsule_view.h"
#include "widget/notch_island_state.h"
#include "widget/notch_island_view.h"
#include "widget/widget_notifications.h"
#include "widget/widget_quick_menu_button.h"
#include "widget/lyric_rows_view.h"
#include <QScrollArea>
#include <QScrollBar>
#include "widget/widget_root_view.h"
#include "widget/vinyl_theme_view.h"
#include "widget/widget_metrics.h"
#include "widget_screenshots.h"
#include "widget_test_fixture.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace halvane;

namespace {

class WidgetRootViewTest : public test::WidgetFixture {
protected:
    WidgetRootViewTest()
    {
        AnimationTicker::setAnimationsEnabled(false);
        ColorScheme::setOverride(true);
    }
    ~WidgetRootViewTest() override
    {
        AnimationTicker::setAnimationsEnabled(true);
        ColorScheme::setOverride(std::nullopt);
    }

    std::unique_ptr<WidgetRootView> makeRoot()
    {
        auto root = std::make_unique<WidgetRootView>(services, settings, hover, island);
        root->resize(root->sizeHint());
        root->show();
        return root;
    }

    WidgetHoverState hover;
    NotchIslandState island;
};

} // namespace

TEST_F(WidgetRootViewTest, FlipThroughTheHubTwiceTurnsBackAndForthWithTwoSounds)
{
    settings.setFlipSoundVolume(1.0);
    auto root = makeRoot();
    ASSERT_TRUE(root->frontFace()->isVisible());
    ASSERT_FALSE(root->backFace()->isVisible());

    AppNotifications::shared().post(WidgetNotifications::toggleCardFlip);
    EXPECT_TRUE(root->isCardFlipped());
    EXPECT_DOUBLE_EQ(root->flipProgress(), 1);
    EXPECT_FALSE(root->frontFace()->isVisible());   // only the back takes clicks now
    EXPECT_TRUE(root->backFace()->isVisible());

    AppNotifications::shared().post(WidgetNotifications::toggleCardFlip);
    EXPECT_FALSE(root->isCardFlipped());
    EXPECT_TRUE(root->frontFace()->isVisible());
    EXPECT_FALSE(root->backFace()->isVisible());
    EXPECT_EQ(services.sounds.played, (QStringList{QStringLiteral("flip 0.7"), QStringLiteral("flip 0.7")}));
}

TEST_F(WidgetRootViewTest, SoundFollowsTheSettings)
{
    auto root = makeRoot();
    settings.setFlipSoundVolume(0);
    root->flipCard();
    settings.setEnableFlipSound(false);
    root->flipCard();
    // Volume 0 asks for 0; the engine plays it at its floor.
    EXPECT_EQ(services.sounds.played, QStringList{QStringLiteral("flip 0")});
}

TEST_F(WidgetRootViewTest, IslandStyleKeepsTheFlippedStateForTheCard)
{
    settings.setThemeRaw(QStringLiteral("灵动岛"));
    auto root = makeRoot();
    EXPECT_EQ(root->frontFace(), nullptr);
    EXPECT_EQ(root->hud(), nullptr);
    EXPECT_EQ(root->sizeHint(), QSize(420, 176));
    root->flipCard();
    EXPECT_EQ(services.sounds.played.size(), 1);

    settings.setThemeRaw(QStringLiteral("专辑卡"));
    QCoreApplication::processEvents();
    ASSERT_NE(root->backFace(), nullptr);
    EXPECT_TRUE(root->isCardFlipped());
    EXPECT_TRUE(root->backFace()->isVisible());
    EXPECT_FALSE(root->frontFace()->isVisible());
}

TEST_F(WidgetRootViewTest, UnknownStyleShowsTheAlbumCardWithFlipAndHud)
{
    settings.setThemeRaw(QStringLiteral("nonsense"));
    auto root = makeRoot();
    EXPECT_NE(qobject_cast<GalleryThemeView*>(root->frontFace()), nullptr);
    EXPECT_EQ(root->sizeHint(), QSize(270, 360));
    ASSERT_NE(root->hud(), nullptr);
    EXPECT_TRUE(root->hud()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(WidgetRootViewTest, HudFloatsAtTheTopOverBothFaces)
{
    auto root = makeRoot();
    services.showHUD(QStringLiteral("已暂停"));
    const QRectF capsule = root->hud()->capsuleRect();
    ASSERT_FALSE(capsule.isEmpty());
    EXPECT_DOUBLE_EQ(capsule.top(), 20);
    EXPECT_NEAR(capsule.center().x(), root->width() / 2.0, 0.5);
    root->flipCard();
    EXPECT_DOUBLE_EQ(root->hud()->capsuleRect().top(), 20);
    // Clicks under the capsule reach the card.
    const QPoint underCapsule = capsule.center().toPoint();
    EXPECT_NE(root->childAt(underCapsule), root->hud());
    EXPECT_TRUE(root->backFace()->isAncestorOf(root->childAt(underCapsule)) || root->childAt(underCapsule) == root->backFace());
    services.hud.clear();
    Q_EMIT services.hudMessageChanged();
    EXPECT_EQ(root->hud()->presence(), 0);
}

// A message long enough to reach the card's top corner steps down below
// the button there (the quick menu's on the front, the one that turns the
// card back on the back) instead of covering it; a short one stays on top.
TEST_F(WidgetRootViewTest, HudNeverCoversTheButtonInTheCardsCorner)
{
    auto root = makeRoot();
    const auto inRoot = [&](const QWidget* button) { return QRectF(QRect(button->mapTo(root.get(), QPoint(0, 0)), button->size())); };
    const auto capsule = [&] { return root->hud()->capsuleRect().translated(root->hud()->pos()); };
    auto* front = qobject_cast<GalleryThemeView*>(root->frontFace());
    ASSERT_NE(front, nullptr);
    hover.setHovered(true);   // the quick menu shows

    services.showHUD(QStringLiteral("已暂停"));
    EXPECT_DOUBLE_EQ(capsule().top(), HudCapsuleView::kTopInset);
    EXPECT_FALSE(capsule().intersects(inRoot(front->quickMenuButton())));

    services.showHUD(QStringLiteral("网易云暂无数据，请确认已 ncm-cli login"));
    const QRectF menu = inRoot(front->quickMenuButton());
    ASSERT_GT(capsule().right(), menu.left());   // it reaches the corner
    EXPECT_FALSE(capsule().intersects(menu)) << "front";
    EXPECT_GE(capsule().top(), menu.bottom());
    EXPECT_NEAR(capsule().center().x(), root->width() / 2.0, 0.5);

    root->flipCard();
    QCoreApplication::processEvents();
    auto* back = qobject_cast<CardBackView*>(root->backFace());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isVisible());
    EXPECT_FALSE(capsule().intersects(inRoot(back->flipBackButton()))) << "back";
}

TEST_F(WidgetRootViewTest, InputRegionFollowsTheFaceTowardsTheViewer)
{
    settings.setThemeRaw(QStringLiteral("歌词条"));
    auto root = makeRoot();
    ASSERT_EQ(root->sizeHint(), QSize(344, 248));
    // The strip's padded card, not the transparent band above and below it.
    const QRegion front = root->inputRegion();
    EXPECT_TRUE(front.contains(QPoint(172, 124)));
    EXPECT_FALSE(front.contains(QPoint(172, 20)));
    root->flipCard();
    EXPECT_TRUE(root->inputRegion().contains(QPoint(172, 20)));
    EXPECT_FALSE(root->inputRegion().contains(QPoint(1, 1)));   // round corners
}

TEST_F(WidgetRootViewTest, HudCapsuleTakesPartInTheInputRegionWhileItShows)
{
    settings.setThemeRaw(QStringLiteral("歌词条"));
    auto root = makeRoot();
    QSignalSpy shapeChanges(root.get(), &WidgetRootView::shapeChanged);
    const QPoint capsuleTop(root->width() / 2, int(HudCapsuleView::kTopInset) + 2);
    ASSERT_FALSE(root->inputRegion().contains(capsuleTop));   // above the strip's padded card

    services.showHUD(QStringLiteral("正在播放：Song"));
    EXPECT_GE(shapeChanges.count(), 1);
    EXPECT_TRUE(root->inputRegion().contains(capsuleTop));
    EXPECT_TRUE(root->inputRegion().contains(root->hud()->capsuleRect().toAlignedRect().translated(root->hud()->pos())));

    services.hud.clear();
    Q_EMIT services.hudMessageChanged();
    EXPECT_FALSE(root->inputRegion().contains(capsuleTop));
}

// A style chosen in the album card's own quick menu (also the vinyl's
// sleeve) replaces the card, and the button running that menu, only once the
// menu has closed; entries may run while it is open or after it hid.
TEST_F(WidgetRootViewTest, StyleChosenInTheCardsQuickMenuRebuildsOnceTheMenuHasClosed)
{
    struct Case {
        QString from;
        QString to;
        bool hideBeforeChoosing;
    };
    const Case cases[] = {{QStringLiteral("专辑卡"), QStringLiteral("歌词条"), false},
                          {QStringLiteral("专辑卡"), QStringLiteral("灵动岛"), true},
                          {QStringLiteral("怀旧黑胶"), QStringLiteral("歌词条"), false},
                          {QStringLiteral("怀旧黑胶"), QStringLiteral("灵动岛"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.from + QStringLiteral(" → ") + c.to).toStdString());
        settings.setThemeRaw(c.from);
        hover.setHovered(true);
        auto root = makeRoot();
        auto* button = root->frontFace()->findChild<WidgetQuickMenuButton*>();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());

        bool chosen = false;
        bool rebuiltWhileOpen = false;
        // The button opens its menu from a queued call: wait for the menu.
        QTimer waitForMenu;
        waitForMenu.setInterval(5);
        QObject::connect(&waitForMenu, &QTimer::timeout, root.get(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            waitForMenu.stop();
            QMenu* styles = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->menu() && action->text() == QStringLiteral("组件样式"))
                    styles = action->menu();
            }
            ASSERT_NE(styles, nullptr);
            for (QAction* action : styles->actions()) {
                if (action->text() != c.to)
                    continue;
                if (c.hideBeforeChoosing)
                    menu->hide();   // as a click does: the menus close, then the entry runs
                action->trigger();
                chosen = true;
            }
            // A closed menu may still be inside its loop: the card may go now.
            QCoreApplication::processEvents();
            rebuiltWhileOpen = menu->isVisible() && root->theme() != WidgetMetrics::themeFromRaw(c.from);
            menu->hide();
        });
        waitForMenu.start();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();   // the menu runs and closes
        QCoreApplication::processEvents();   // the new style is built
        waitForMenu.stop();

        EXPECT_TRUE(chosen);
        EXPECT_FALSE(rebuiltWhileOpen);
        EXPECT_EQ(root->theme(), WidgetMetrics::themeFromRaw(c.to));
        EXPECT_EQ(settings.themeRaw(), c.to);
        hover.setHovered(false);
    }
}

// A strip that replaces the card shows its controls row whole while the
// pointer is over the widget and not at all otherwise, never half faded over
// the line under it.
TEST_F(WidgetRootViewTest, StripReplacingTheCardShowsItsControlsRowWholeOrNotAtAll)
{
    for (const bool hovered : {false, true}) {
        SCOPED_TRACE(hovered ? "hovered" : "not hovered");
        settings.setThemeRaw(QStringLiteral("专辑卡"));
        hover.setHovered(hovered);
        auto root = makeRoot();
        settings.setThemeRaw(QStringLiteral("歌词条"));
        QCoreApplication::processEvents();
        auto* strip = qobject_cast<CompactThemeView*>(root->frontFace());
        ASSERT_NE(strip, nullptr);
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(strip->controls()->graphicsEffect());
        ASSERT_NE(fade, nullptr);
        const auto expectRow = [&](bool shown) {
            EXPECT_EQ(strip->controls()->isVisible(), shown);
            if (shown) {
                EXPECT_FALSE(fade->isEnabled());   // drawn at full opacity
            }
            EXPECT_EQ(strip->controlsShown(), shown);
        };
        expectRow(hovered);
        hover.setHovered(!hovered);
        expectRow(!hovered);
        hover.setHovered(false);
    }
}

// The island built in the strip's place stands in a panel of another size:
// its collapsed equalizer follows to the island's right end.
TEST_F(WidgetRootViewTest, IslandTakingTheStripsPlaceEndsWithItsEqualizer)
{
    settings.setThemeRaw(QStringLiteral("歌词条"));
    auto root = makeRoot();
    settings.setThemeRaw(QStringLiteral("灵动岛"));
    QCoreApplication::processEvents();
    root->resize(root->sizeHint());
    auto* island = root->findChild<NotchIslandView*>();
    ASSERT_NE(island, nullptr);
    ASSERT_EQ(island->size(), root->size());
    const QRectF pill = island->islandRect();
    EXPECT_NEAR(island->collapsedBars()->geometry().center().x(), pill.right() - 14 - 11, 1.5);
}

// The record turns on from where it stood after the card was turned to its
// back and front again; a new choice of the style starts it at 0.
TEST_F(WidgetRootViewTest, VinylKeepsItsAngleAcrossFlips)
{
    settings.setThemeRaw(QStringLiteral("怀旧黑胶"));
    services.playing = true;
    auto root = makeRoot();
    auto* vinyl = qobject_cast<VinylThemeView*>(root->frontFace());
    ASSERT_NE(vinyl, nullptr);
    for (int i = 0; i < 10; ++i)
        vinyl->spinTick();
    const double angle = vinyl->angle();
    ASSERT_GT(angle, 0);
    root->flipCard();
    ASSERT_FALSE(vinyl->isVisible());
    root->flipCard();
    ASSERT_TRUE(vinyl->isVisible());
    EXPECT_DOUBLE_EQ(vinyl->angle(), angle);

    settings.setThemeRaw(QStringLiteral("专辑卡"));
    QCoreApplication::processEvents();
    settings.setThemeRaw(QStringLiteral("怀旧黑胶"));
    QCoreApplication::processEvents();
    auto* fresh = qobject_cast<VinylThemeView*>(root->frontFace());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->angle(), 0);
}

TEST_F(WidgetRootViewTest, RightClickMenuIsTheWidgetMenu)
{
    auto root = makeRoot();
    const auto entries = root->contextMenuEntries();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first().text, QStringLiteral("回到主界面"));
    QSignalSpy flipped(root.get(), &WidgetRootView::cardFlipped);
    for (const WidgetMenuEntry& entry : entries) {
        if (entry.command == WidgetMenuCommand::flipCard)
            root->menuCommands().run(entry);
    }
    EXPECT_EQ(flipped.count(), 1);
    EXPECT_TRUE(root->isCardFlipped());
    // No tray on this display: the menu offers no way into one.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    for (const WidgetMenuEntry& entry : entries)
        EXPECT_NE(entry.command, WidgetMenuCommand::hideWidget) << entry.text.toStdString();
}

TEST_F(WidgetRootViewTest, ScreenshotsOfFrontBackAndMidFlip)
{
    test::ManualScheduler clock;
    AnimationTicker ticker(clock, &clock);
    AnimationTicker::setShared(&ticker);
    AnimationTicker::setAnimationsEnabled(true);
    services.tracks[0].syncedLyrics = {{0, 0, QStringLiteral("第一行歌词")}, {1, 8, QStringLiteral("第二行 <b>R&B</b>")},
                                       {2, 16, QStringLiteral("第三行")}};
    services.tracks[0].position = 9;
    services.tracks[0].hotComment = QStringLiteral("这首歌真好听");
    services.tracks[0].year = QStringLiteral("1984");
    services.tracks[0].genre = QStringLiteral("日系");
    auto root = makeRoot();
    test::saveScreenshot(*root, QStringLiteral("widget_front"));
    root->flipCard();
    ticker.tick(0.07);
    test::saveScreenshot(*root, QStringLiteral("widget_mid_flip"));
    EXPECT_TRUE(root->isTurning());
    for (int i = 0; i < 120 && root->isTurning(); ++i)
        ticker.tick(1.0 / 60);
    EXPECT_FALSE(root->isTurning());
    EXPECT_TRUE(root->backFace()->isVisible());
    test::saveScreenshot(*root, QStringLiteral("widget_back"));
    hover.setHovered(true);
    root->flipCard();
    for (int i = 0; i < 120 && root->isTurning(); ++i)
        ticker.tick(1.0 / 60);
    test::saveScreenshot(*root, QStringLiteral("widget_front_hovered"));
    AnimationTicker::setShared(nullptr);
}

namespace {

// Pixels of the back's lyrics area bright enough to be text.
int lyricTextPixels(WidgetRootView& root)
{
    auto* back = qobject_cast<CardBackView*>(root.backFace());
    const QRect area = back->lyricsRect().toAlignedRect().translated(back->pos());
    const QImage image = root.grab(area).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 140;
    return count;
}

} // namespace

// The spring of a turn runs on after the card looks at rest: the back's
// lines are on it by then, also the first time, in every card style.
TEST_F(WidgetRootViewTest, FirstTurnToTheBackShowsTheLyricsAsItEnds)
{
    test::ManualScheduler clock;
    AnimationTicker ticker(clock, &clock);
    AnimationTicker::setShared(&ticker);
    AnimationTicker::setAnimationsEnabled(true);
    services.tracks[0].lyrics = {QStringLiteral("车窗外的海风吹乱了磁带"), QStringLiteral("我们一遍一遍地唱"),
                                 QStringLiteral("Sunset Drive"), QStringLiteral("副歌里藏着那年夏天")};
    services.tracks[0].duration = 240;
    for (const WidgetTheme theme : {WidgetTheme::halvane, WidgetTheme::compact, WidgetTheme::vinyl}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        settings.setThemeRaw(rawValue(theme));
        auto root = makeRoot();
        root->flipCard();
        for (int i = 0; i < 30; ++i)   // half a second
            ticker.tick(1.0 / 60);
        const int halfway = lyricTextPixels(*root);
        for (int i = 0; i < 600 && root->isTurning(); ++i)
            ticker.tick(1.0 / 60);
        ASSERT_FALSE(root->isTurning());
        const int atRest = lyricTextPixels(*root);
        EXPECT_GT(atRest, 50);
        EXPECT_GT(halfway, atRest * 8 / 10);
    }
    AnimationTicker::setShared(nullptr);
}

// Turned over mid-song, the back opens on the line being sung: the picture
// of the turn is taken with that line in the middle, so nothing jumps as the
// turn ends; on the first turn as on every later one, in every card style.
TEST_F(WidgetRootViewTest, EveryTurnToTheBackOpensOnTheLineBeingSung)
{
    test::ManualScheduler clock;
    AnimationTicker ticker(clock, &clock);
    AnimationTicker::setShared(&ticker);
    AnimationTicker::setAnimationsEnabled(true);
    TrackInfo& track = services.tracks[0];
    for (int i = 0; i < 40; ++i)
        track.syncedLyrics.append({i, i * 5.0, QStringLiteral("第 %1 行歌词").arg(i)});
    track.duration = 240;
    const auto turn = [&](WidgetRootView& root) {
        root.flipCard();
        for (int i = 0; i < 600 && root.isTurning(); ++i)
            ticker.tick(1.0 / 60);
    };
    for (const WidgetTheme theme : {WidgetTheme::halvane, WidgetTheme::compact, WidgetTheme::vinyl}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        settings.setThemeRaw(rawValue(theme));
        track.position = 0;
        auto root = makeRoot();
        auto* back = qobject_cast<CardBackView*>(root->backFace());
        ASSERT_NE(back, nullptr);
        QScrollBar* bar = back->scroller()->verticalScrollBar();
        for (const int line : {20, 31}) {
            SCOPED_TRACE(line);
            track.position = line * 5.0;
            Q_EMIT services.positionChanged();
            root->flipCard();
            ASSERT_TRUE(root->isTurning());
            // How far the line is from the middle of the list in the picture.
            const int offCentre =
                back->rows()->rowRect(line).center().y() - bar->value() - back->scroller()->height() / 2;
            EXPECT_LE(std::abs(offCentre), 2);
            const int pictured = bar->value();
            for (int i = 0; i < 600 && root->isTurning(); ++i)
                ticker.tick(1.0 / 60);
            ASSERT_FALSE(root->isTurning());
            EXPECT_EQ(bar->value(), pictured);
            turn(*root);   // back to the front
        }
    }
    AnimationTicker::setShared(nullptr);
}
