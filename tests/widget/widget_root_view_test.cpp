#include "widget/widget_hover_state.h"
#include "platform/app_notifications.h"
#include "support/manual_scheduler.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/color_scheme.h"
#include "widget/card_back_view.h"
#include "widget/gallery_theme_view.h"
#include "widget/hud_capsule_view.h"
#include "widget/widget_notifications.h"
#include "widget/widget_root_view.h"
#include "widget_screenshots.h"
#include "widget_test_fixture.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>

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
        auto root = std::make_unique<WidgetRootView>(services, settings, hover);
        root->resize(root->sizeHint());
        root->show();
        return root;
    }

    WidgetHoverState hover;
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
    EXPECT_EQ(root->sizeHint(), QSize(270, 356));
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
