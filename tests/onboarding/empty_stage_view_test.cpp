#include "onboarding/apple_music_guide_view.h"
#include "onboarding/empty_stage_view.h"
#include "onboarding/platform_chooser_view.h"
#include "onboarding/preview_cards_view.h"
#include "onboarding/preview_mode_view.h"
#include "onboarding/status_pages.h"
#include "onboarding_fixture.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/painted_button.h"

#include <QMouseEvent>
#include <QTest>

using namespace halvane;
using namespace halvane::test;

namespace {

class EmptyStageViewTest : public OnboardingFixture {
protected:
    EmptyStageViewTest() { AnimationTicker::setAnimationsEnabled(false); }
    ~EmptyStageViewTest() override { AnimationTicker::setAnimationsEnabled(true); }

    void show()
    {
        view.resize(1100, 700);
        view.show();
        QCoreApplication::processEvents();
    }
    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    EmptyStageView view{host, QImage(), QUrl()};
};

TEST_F(EmptyStageViewTest, FollowsTheStoreTheStepAndTheLabsOption)
{
    show();
    EXPECT_EQ(view.page(), EmptyStagePage::preview);
    EXPECT_TRUE(view.preview()->isVisible());

    library.set(true, 0, QString());
    EXPECT_EQ(view.page(), EmptyStagePage::syncing);
    EXPECT_EQ(view.syncingPage()->text(), QString());   // an empty line under the spinner
    library.set(true, 0, QStringLiteral("正在同步 <b>1/3</b>"));
    EXPECT_EQ(view.syncingPage()->text(), QStringLiteral("正在同步 <b>1/3</b>"));

    library.set(false, 5);
    step = 2;
    view.refresh();
    EXPECT_EQ(view.page(), EmptyStagePage::noMatch);

    library.set(false, 0);
    EXPECT_EQ(view.page(), EmptyStagePage::appleMusicGuide);
    settings.setEnableLabsMultiPlatform(true);
    EXPECT_EQ(view.page(), EmptyStagePage::platformChooser);
    EXPECT_EQ(step, 2);

    click(view.platformChooser()->backButton());
    EXPECT_EQ(step, 1);
    view.refresh();
    EXPECT_EQ(view.page(), EmptyStagePage::preview);
}

TEST_F(EmptyStageViewTest, ALibraryWithRecordsBuildsNoOnboardingPage)
{
    library.set(false, 5);
    EmptyStageView stage{host, QImage(), QUrl()};
    EXPECT_EQ(stage.page(), EmptyStagePage::noMatch);
    EXPECT_EQ(stage.findChild<PreviewModeView*>(), nullptr);
    EXPECT_EQ(stage.findChild<AppleMusicGuideView*>(), nullptr);
    EXPECT_EQ(stage.findChild<PlatformChooserView*>(), nullptr);

    library.set(false, 0);   // the records are gone: the onboarding is built when chosen
    EXPECT_EQ(stage.page(), EmptyStagePage::preview);
    EXPECT_NE(stage.findChild<PreviewModeView*>(), nullptr);
}

TEST_F(EmptyStageViewTest, PreviewConnectButtonLeadsToTheGuide)
{
    show();
    click(view.preview()->connectButton());
    EXPECT_EQ(step, 2);
    ASSERT_EQ(telemetry.sent.size(), 1);
    EXPECT_EQ(telemetry.sent[0].type, QStringLiteral("connectClicked"));
    view.refresh();
    EXPECT_EQ(view.page(), EmptyStagePage::appleMusicGuide);
    savePicture(view, QStringLiteral("apple_music_guide"));
    click(view.appleMusicGuide()->backButton());
    EXPECT_EQ(step, 1);
}

TEST_F(EmptyStageViewTest, PreviewCaptionAndCardTaps)
{
    show();
    savePicture(view, QStringLiteral("preview"));
    const int selected = demo.selectedIndex();
    const DemoTrack& track = demo.tracks().at(selected);
    EXPECT_EQ(view.preview()->captionTitle(), track.title);
    EXPECT_EQ(view.preview()->captionLine(),
              track.artist + QStringLiteral(" · 试听专辑 第 %1 / 8 张").arg(selected + 1));

    PreviewCardsView* cards = view.preview()->cards();
    EXPECT_EQ(cards->cardAt(QPointF(cards->width() / 2.0, cards->height() / 2.0)), selected);
    const int right = cards->cardAt(QPointF(cards->width() / 2.0 + 175 + 60, cards->height() / 2.0));
    EXPECT_EQ(right, (selected + 1) % 8);

    QTest::mouseClick(cards, Qt::LeftButton, {}, QPoint(cards->width() / 2 + 175 + 60, cards->height() / 2));
    EXPECT_EQ(demo.selectedIndex(), (selected + 1) % 8);
    EXPECT_EQ(view.preview()->captionTitle(), demo.tracks().at((selected + 1) % 8).title);
}

TEST_F(EmptyStageViewTest, ArrowsReactOnlyWhileTheWindowIsHovered)
{
    show();
    PreviewCardsView* cards = view.preview()->cards();
    const int start = demo.selectedIndex();
    EXPECT_FALSE(cards->arrowsInteractive());
    EXPECT_TRUE(cards->nextArrow()->testAttribute(Qt::WA_TransparentForMouseEvents));

    hovered = true;
    view.refresh();
    EXPECT_TRUE(cards->arrowsInteractive());
    click(cards->nextArrow());
    EXPECT_EQ(demo.selectedIndex(), (start + 1) % 8);
}

TEST_F(EmptyStageViewTest, GuidePrivacyHintAfterASyncEndsWithAMessage)
{
    EXPECT_FALSE(AppleMusicGuideView::showsPrivacyHint(false, QString()));
    EXPECT_FALSE(AppleMusicGuideView::showsPrivacyHint(true, QStringLiteral("x")));
    EXPECT_TRUE(AppleMusicGuideView::showsPrivacyHint(false, QStringLiteral("x")));

    step = 2;
    show();
    AppleMusicGuideView* guide = view.appleMusicGuide();
    view.refresh();
    EXPECT_FALSE(guide->isPrivacyHintShown());
    library.set(true, 0, QStringLiteral("请在系统设置中允许访问"));
    EXPECT_FALSE(guide->isPrivacyHintShown());
    library.set(false, 0, QStringLiteral("请在系统设置中允许访问"));
    EXPECT_TRUE(guide->isPrivacyHintShown());
    EXPECT_EQ(guide->privacyHintText(), QStringLiteral("请在系统设置中允许访问"));
    savePicture(view, QStringLiteral("apple_music_guide_hint"));
}

TEST_F(EmptyStageViewTest, GuideButtonsConnectThroughTheSwitch)
{
    step = 2;
    library.setBackend(LibraryBackend::localFiles);
    show();
    view.refresh();
    AppleMusicGuideView* guide = view.appleMusicGuide();
    click(guide->connectButton());
    EXPECT_EQ(library.switches, QList<LibraryBackend>{LibraryBackend::appleMusic});
    EXPECT_EQ(library.syncs.size(), 1);

    library.set(false, 0);
    library.syncs.clear();
    click(guide->localFolderButton());
    EXPECT_EQ(library.folderChoices, 1);
    EXPECT_EQ(library.backend(), LibraryBackend::localFiles);
    EXPECT_EQ(library.syncs.size(), 1);
}

TEST_F(EmptyStageViewTest, ChooserCardsAndLinks)
{
    step = 2;
    settings.setEnableLabsMultiPlatform(true);
    show();
    view.refresh();
    savePicture(view, QStringLiteral("platform_chooser"));
    PlatformChooserView* chooser = view.platformChooser();
    EXPECT_EQ(chooser->guideLink(PlatformChooserView::Card::appleMusic), nullptr);
    click(chooser->guideLink(PlatformChooserView::Card::spotify));
    click(chooser->guideLink(PlatformChooserView::Card::netease));
    EXPECT_EQ(labsPageOpens, 2);

    click(chooser->connectButton(PlatformChooserView::Card::spotify));
    EXPECT_EQ(spotifySheetRequests, 1);
    click(chooser->connectButton(PlatformChooserView::Card::netease));
    EXPECT_EQ(labsPageOpens, 3);
    EXPECT_TRUE(library.syncs.isEmpty());

    click(chooser->connectButton(PlatformChooserView::Card::appleMusic));
    EXPECT_EQ(library.syncs.size(), 1);
}

TEST_F(EmptyStageViewTest, NoMatchNoticePicture)
{
    library.set(false, 3);
    show();
    EXPECT_EQ(view.page(), EmptyStagePage::noMatch);
    savePicture(view, QStringLiteral("no_match"));
    const QImage picture = view.grab().toImage();
    // The disc symbol is drawn above the centre.
    const QColor background = picture.pixelColor(2, 2);
    bool inked = false;
    for (int y = 0; y < picture.height() / 2 && !inked; ++y)
        inked = picture.pixelColor(picture.width() / 2, y) != background;
    EXPECT_TRUE(inked);
}

} // namespace
