/*
 * Drives the stage shown in place of an empty shelf: a preview, then a guide or a platform
 * chooser, plus the syncing and no-match pages. Tests change the fixture's library, settings and
 * step, then read which page is up and click its buttons; the clicks come back as a changed step,
 * a backend switch, a sync or a recorded request. Library and settings changes are expected to
 * reach the view by themselves, while a changed step or hover flag is followed by refresh(). Other
 * tests grab pictures and measure geometry, so events are processed first to settle the layout.
 */
#include "onboarding/apple_music_guide_view.h"
#include "onboarding/empty_stage_view.h"
#include "onboarding/onboarding_style.h"
#include "onboarding/platform_chooser_view.h"
#include "onboarding/preview_cards_view.h"
#include "onboarding/preview_carousel.h"
#include "onboarding/preview_mode_view.h"
#include "onboarding/status_pages.h"
#include "sources/apple_music/apple_music_library_provider.h"
#include "onboarding_fixture.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/light_palette.h"
#include "ui_kit/painted_button.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

using namespace halvane;
using namespace halvane::test;

namespace {

class EmptyStageViewTest : public OnboardingFixture {
protected:
    // The switch is static and outlives the test, so the destructor turns animations on again for
    // whatever runs next in the process.
    EmptyStageViewTest() { AnimationTicker::setAnimationsEnabled(false); }
    ~EmptyStageViewTest() override { AnimationTicker::setAnimationsEnabled(true); }

    void show()
    {
        // A size and one round of events give the children their final geometry; click() aims at a
        // widget's centre and needs it.
        view.resize(1100, 700);
        view.show();
        QCoreApplication::processEvents();
    }
    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Built together with the fixture, before a test body runs. Tests whose starting state has to
    // be in place at construction make a local stage instead.
    EmptyStageView view{host, QImage(), QUrl()};
};

// Every shown word-wrapped label of `page` is as tall as its text needs at
// the width it was given.
void expectWrappedLabelsWhole(QWidget* page, const char* name)
{
    int checked = 0;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        // isVisibleTo() asks whether the label would show if the page did, so labels hidden inside
        // the page are left out even when the page itself is not on screen.
        if (!label->wordWrap() || !label->isVisibleTo(page) || label->text().isEmpty())
            continue;
        ++checked;
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << name << ": \"" << label->text().toStdString() << "\" at width " << label->width();
    }
    // Without this, a page with no wrapped labels would pass without a single height having been
    // compared.
    EXPECT_GT(checked, 0) << name;
}

// A backdrop of one colour behind the stage, as the shop paints its own,
// in a window with the shop's light palette.
class Backdrop final : public QWidget {
public:
    static inline const QColor kColor = QColor(0x12, 0xC4, 0x5A);
    // The backdrop becomes the child's parent and deletes it, so the child must come from new.
    // There is no layout here, hence the explicit resize to the full area.
    explicit Backdrop(QWidget* child)
    {
        setPalette(lightPalette(QColor(0xF4, 0xF8, 0xFE)));
        child->setParent(this);
        resize(1120, 670);
        child->resize(size());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kColor); }
};

TEST_F(EmptyStageViewTest, FollowsTheStoreTheStepAndTheLabsOption)
{
    show();
    EXPECT_EQ(view.page(), EmptyStagePage::preview);
    EXPECT_TRUE(view.preview()->isVisible());

    // No refresh() follows: the change in the library alone has to move the view to the syncing
    // page.
    library.set(true, 0, QString());
    EXPECT_EQ(view.page(), EmptyStagePage::syncing);
    EXPECT_EQ(view.syncingPage()->text(), QString());   // an empty line under the spinner
    // The angle brackets must come back unchanged, as part of the message.
    library.set(true, 0, QStringLiteral("正在同步 <b>1/3</b>"));
    EXPECT_EQ(view.syncingPage()->text(), QStringLiteral("正在同步 <b>1/3</b>"));

    library.set(false, 5);
    // Step 2 would lead to the guide, but with five records in the library the no-match page wins.
    step = 2;
    view.refresh();
    EXPECT_EQ(view.page(), EmptyStagePage::noMatch);

    library.set(false, 0);
    EXPECT_EQ(view.page(), EmptyStagePage::appleMusicGuide);
    // Switching the option swaps the guide for the chooser at once and leaves the step at 2; only
    // the back button lowers it to 1.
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
    // Made after the library has its records, so the search for children shows what this stage
    // builds for itself; the fixture's own view is not among its children.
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
    // Stops the test when nothing was sent, as the next line reads the first entry.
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
    // The caption counts from one: selected index 0 reads as record 1 of 8.
    EXPECT_EQ(view.preview()->captionLine(),
              track.artist + QStringLiteral(" · 试听专辑 第 %1 / 8 张").arg(selected + 1));
    // The clips are short pieces of our own, not licensed previews.
    QStringList shown;
    for (const QLabel* label : view.preview()->findChildren<QLabel*>())
        shown.append(label->text());
    EXPECT_TRUE(shown.contains(QStringLiteral("✨ 试听模式 · 30 秒示例试听"))) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.join(u'\n').contains(QStringLiteral("正版")));

    PreviewCardsView* cards = view.preview()->cards();
    EXPECT_EQ(cards->cardAt(QPointF(cards->width() / 2.0, cards->height() / 2.0)), selected);
    // A point 235 pixels right of the centre falls on the next card. The modulo closes the ring,
    // so after index 7 comes 0.
    const int right = cards->cardAt(QPointF(cards->width() / 2.0 + 175 + 60, cards->height() / 2.0));
    EXPECT_EQ(right, (selected + 1) % 8);

    // The same point as a real click: tapping a side card selects it, and the caption follows.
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
    // With this attribute Qt passes mouse events by the arrow to what lies beneath it, so it
    // cannot be pressed while the window is not hovered.
    EXPECT_TRUE(cards->nextArrow()->testAttribute(Qt::WA_TransparentForMouseEvents));

    hovered = true;
    view.refresh();
    EXPECT_TRUE(cards->arrowsInteractive());
    click(cards->nextArrow());
    EXPECT_EQ(demo.selectedIndex(), (start + 1) % 8);
}

TEST_F(EmptyStageViewTest, GuidePrivacyHintAfterASyncEndsWithAMessage)
{
    // The rule on its own: the hint needs a message and no running sync. The steps below repeat it
    // through the library.
    EXPECT_FALSE(AppleMusicGuideView::showsPrivacyHint(false, QString()));
    EXPECT_FALSE(AppleMusicGuideView::showsPrivacyHint(true, QStringLiteral("x")));
    EXPECT_TRUE(AppleMusicGuideView::showsPrivacyHint(false, QStringLiteral("x")));

    step = 2;
    show();
    AppleMusicGuideView* guide = view.appleMusicGuide();
    view.refresh();
    EXPECT_FALSE(guide->isPrivacyHintShown());
    // While the sync runs, this text is progress and not a reason for failure; the same text after
    // the end brings up the hint.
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
    // Starting from local files makes the connect button's switch visible: exactly one switch is
    // recorded, then one sync.
    library.setBackend(LibraryBackend::localFiles);
    show();
    view.refresh();
    AppleMusicGuideView* guide = view.appleMusicGuide();
    click(guide->connectButton());
    EXPECT_EQ(library.switches, QList<LibraryBackend>{LibraryBackend::appleMusic});
    EXPECT_EQ(library.syncs.size(), 1);

    // Puts the library back to idle and empties the record of syncs, so that the count below
    // belongs to the folder button alone.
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
    // Both guide links open the labs page, which makes two. The connect button of the second
    // platform opens it as well, so the counter reaches three further down, while the first one
    // asks for its sign-in sheet.
    click(chooser->guideLink(PlatformChooserView::Card::spotify));
    click(chooser->guideLink(PlatformChooserView::Card::netease));
    EXPECT_EQ(labsPageOpens, 2);

    click(chooser->connectButton(PlatformChooserView::Card::spotify));
    EXPECT_EQ(spotifySheetRequests, 1);
    click(chooser->connectButton(PlatformChooserView::Card::netease));
    EXPECT_EQ(labsPageOpens, 3);
    // Up to here the clicks have only led elsewhere; the Apple Music card is the one that starts a
    // sync directly.
    EXPECT_TRUE(library.syncs.isEmpty());

    click(chooser->connectButton(PlatformChooserView::Card::appleMusic));
    EXPECT_EQ(library.syncs.size(), 1);
}

TEST_F(EmptyStageViewTest, WithoutAppleMusicThePreviewLeadsToALocalFolderInTwoClicks)
{
    appleMusicAvailable = false;
    // The stage is made after the flag is cleared, so its guide is built for a system without
    // Apple Music.
    EmptyStageView stage{host, QImage(), QUrl()};
    stage.resize(1120, 670);   // the shop window's size; its bars are hidden on an empty shelf
    stage.show();
    QCoreApplication::processEvents();
    click(stage.preview()->connectButton());
    EXPECT_EQ(step, 2);
    stage.refresh();
    QCoreApplication::processEvents();
    ASSERT_EQ(stage.page(), EmptyStagePage::appleMusicGuide);
    AppleMusicGuideView* guide = stage.appleMusicGuide();
    savePicture(stage, QStringLiteral("guide_without_apple_music"));

    // No steps that cannot work here: the page says why, the folder is the action.
    EXPECT_FALSE(guide->isAppleMusicAvailable());
    // The buttons are absent, not merely hidden or disabled, so callers of these accessors must
    // expect null in this state.
    EXPECT_EQ(guide->connectButton(), nullptr);
    EXPECT_EQ(guide->openMusicAppButton(), nullptr);
    QStringList texts;
    for (const QLabel* label : guide->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(AppleMusicGuideView::kUnavailableNote));
    EXPECT_FALSE(texts.contains(QStringLiteral("登录「音乐」App")));

    PaintedButton* folder = guide->localFolderButton();
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isVisible());
    // The button's rectangle is moved into the guide's coordinates, because its own position is
    // relative to its direct parent. It must lie wholly inside the page at the shop's size.
    const QRect onPage(folder->mapTo(guide, QPoint(0, 0)), folder->size());
    EXPECT_TRUE(guide->rect().contains(onPage)) << "the folder button is below the fold";

    // The second click of the two: choosing a folder sets the backend to local files and starts a
    // sync.
    click(folder);
    EXPECT_EQ(library.folderChoices, 1);
    EXPECT_EQ(library.backend(), LibraryBackend::localFiles);
    EXPECT_EQ(library.syncs.size(), 1);
}

TEST_F(EmptyStageViewTest, TheChooserAlsoOffersTheLocalFolderAndSaysWhereToSwitch)
{
    step = 2;
    settings.setEnableLabsMultiPlatform(true);
    show();
    view.refresh();
    PlatformChooserView* chooser = view.platformChooser();
    QStringList texts;
    for (const QLabel* label : chooser->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(PlatformChooserView::kSwitchNote));
    // The old wording promised a platform switch at the top right; the shared note has to stand in
    // its place.
    EXPECT_FALSE(texts.contains(QStringLiteral("随时可在右上角切换平台")));
    ASSERT_NE(chooser->localFolderButton(), nullptr);
    EXPECT_TRUE(chooser->localFolderButton()->isVisible());
    click(chooser->localFolderButton());
    EXPECT_EQ(library.folderChoices, 1);
    EXPECT_EQ(library.backend(), LibraryBackend::localFiles);
}

// Where the system has no Apple Music library the chooser recommends it
// for nothing: its card says it cannot be had here and offers no connect.
TEST_F(EmptyStageViewTest, WithoutAppleMusicTheChooserSaysWhatIsTrueHere)
{
    appleMusicAvailable = false;
    accessDenial = AppleMusicLibraryProvider::kUnavailableHint;
    library.setBackend(LibraryBackend::localFiles);
    step = 2;
    settings.setEnableLabsMultiPlatform(true);
    EmptyStageView stage{host, QImage(), QUrl()};
    stage.resize(1120, 670);
    stage.show();
    stage.refresh();
    QCoreApplication::processEvents();
    PlatformChooserView* chooser = stage.platformChooser();
    ASSERT_NE(chooser, nullptr);
    savePicture(stage, QStringLiteral("platform_chooser_without_apple_music"));
    QStringList texts;
    for (const QLabel* label : chooser->findChildren<QLabel*>())
        texts.append(label->text());
    // One text for searching all labels at once. The line breaks keep a phrase from matching
    // across two neighbouring labels.
    const QString all = texts.join(u'\n');
    EXPECT_TRUE(texts.contains(QStringLiteral("此系统没有 Apple Music 资料库"))) << all.toStdString();
    for (const char16_t* untrue : {u"10 秒完成", u"推荐", u"一键直连", u"点击「允许」", u"系统设置"})
        EXPECT_FALSE(all.contains(QString::fromUtf16(untrue))) << QString::fromUtf16(untrue).toStdString();

    PaintedButton* connect = chooser->connectButton(PlatformChooserView::Card::appleMusic);
    EXPECT_FALSE(connect->isEnabled());
    // A denial is set above, and an enabled connect button would show it. An empty denial text
    // therefore tells that the click on the disabled button did nothing.
    click(connect);
    EXPECT_TRUE(chooser->denialText().isEmpty());
    EXPECT_EQ(library.backend(), LibraryBackend::localFiles);
    EXPECT_TRUE(library.switches.isEmpty());
    EXPECT_TRUE(library.syncs.isEmpty());
    for (const PlatformChooserView::Card other : {PlatformChooserView::Card::spotify, PlatformChooserView::Card::netease})
        EXPECT_TRUE(chooser->connectButton(other)->isEnabled());
}

TEST_F(EmptyStageViewTest, ADeniedAppleMusicConnectSaysWhyWhereClickedAndKeepsTheSource)
{
    const QString denial = QStringLiteral("请在系统弹窗或「系统设置 → 隐私与安全性 → 媒体与 Apple Music」中允许 Halvane 访问。");
    struct Case {
        const char* name;
        bool labs;
    };
    // Both pages run on the same view, so each round first clears the recorded calls and restores
    // the backend, the denial and the step that the round before has changed.
    for (const Case& c : {Case{"guide", false}, Case{"chooser", true}}) {
        SCOPED_TRACE(c.name);
        library.switches.clear();
        library.syncs.clear();
        library.set(false, 0);
        library.setBackend(LibraryBackend::localFiles);
        accessDenial = denial;
        step = 2;
        settings.setEnableLabsMultiPlatform(c.labs);
        show();
        view.refresh();
        PaintedButton* connect = c.labs ? view.platformChooser()->connectButton(PlatformChooserView::Card::appleMusic)
                                        : view.appleMusicGuide()->connectButton();
        // A function and not a stored string, because the text is read twice: after the refused
        // click and after the granted one.
        auto shownDenial = [&] {
            return c.labs ? view.platformChooser()->denialText() : view.appleMusicGuide()->denialText();
        };
        click(connect);
        EXPECT_EQ(shownDenial(), denial);
        // Access is asked before anything is changed: on a refusal there is neither a switch nor a
        // sync, and local files stay the source.
        EXPECT_TRUE(library.switches.isEmpty());
        EXPECT_TRUE(library.syncs.isEmpty());
        EXPECT_EQ(library.backend(), LibraryBackend::localFiles);
        savePicture(view, QStringLiteral("denied_") + QString::fromLatin1(c.name));

        // With the denial gone, the same button goes through, and the old message has to disappear
        // with it.
        accessDenial.reset();
        click(connect);
        EXPECT_TRUE(shownDenial().isEmpty());
        EXPECT_EQ(library.switches, QList<LibraryBackend>{LibraryBackend::appleMusic});
        EXPECT_EQ(library.syncs.size(), 1);
    }
}

TEST_F(EmptyStageViewTest, WrappedTextsTakeTheirFullHeight)
{
    const QString hint = QStringLiteral("请在系统弹窗或「系统设置 → 隐私与安全性 → 媒体与 Apple Music」中允许 Halvane 访问。");
    step = 2;
    // A message with no sync running is what makes the guide show its hint, the long text to be
    // wrapped here.
    library.set(false, 0, hint);
    // The narrower width needs more lines for the same text, so a height fixed for the wide window
    // would cut it.
    for (const int width : {1120, 760}) {
        view.resize(width, 670);
        view.show();
        // The round before ended with the chooser, so the option is turned off again to return to
        // the guide.
        settings.setEnableLabsMultiPlatform(false);
        view.refresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(view.appleMusicGuide()->privacyHintText(), hint);
        expectWrappedLabelsWhole(view.appleMusicGuide(), "guide");
        settings.setEnableLabsMultiPlatform(true);
        view.refresh();
        QCoreApplication::processEvents();
        expectWrappedLabelsWhole(view.platformChooser(), "chooser");
    }
}

TEST_F(EmptyStageViewTest, PagesShowTheShopBehindThemOnADarkDesktopPalette)
{
    // Declared first, so the dark palette is in place before any widget is created and goes away
    // only after the backdrop is destroyed.
    const DarkDesktopPalette dark;
    step = 2;
    // Allocated with new because the backdrop takes ownership and deletes it.
    auto* stage = new EmptyStageView(host, QImage(), QUrl());
    Backdrop backdrop(stage);
    backdrop.show();
    for (const bool labs : {false, true}) {
        settings.setEnableLabsMultiPlatform(labs);
        stage->refresh();
        QCoreApplication::processEvents();
        // grab() renders the backdrop with its children, so a page that filled its own background
        // would cover the colour at the sampled points.
        const QImage picture = backdrop.grab().toImage();
        // Beside the page's column and between its rows: the backdrop.
        for (const QPoint at : {QPoint(10, 335), QPoint(60, 640), QPoint(1050, 120)})
            EXPECT_EQ(picture.pixelColor(at), Backdrop::kColor) << (labs ? "chooser " : "guide ") << at.x() << "," << at.y();
    }
}

TEST_F(EmptyStageViewTest, EachPreviewCardShowsItsOwnCover)
{
    QList<QImage> covers;
    for (const DemoTrack& track : demo.tracks()) {
        QImage cover(160, 160, QImage::Format_ARGB32_Premultiplied);
        // A new image holds undefined pixels. Starting from full transparency makes the opaque
        // centre below proof that the cover was painted.
        cover.fill(Qt::transparent);
        QPainter painter(&cover);
        PreviewCardsView::paintCover(painter, QRectF(0, 0, 160, 160),
                                     {track.id, track.coverResourceIndex, track.title, track.artist});
        painter.end();
        EXPECT_EQ(qAlpha(cover.pixel(80, 80)), 255) << track.id.toStdString();
        covers.append(cover);
    }
    ASSERT_EQ(covers.size(), 8);
    // No packaged cover is there to load: no image plugin was loaded to look
    // for one under other names.
    QFile maps(QStringLiteral("/proc/self/maps"));
    // On Linux this file lists what is mapped into the process, shared libraries included, so a
    // loaded image plugin would appear with its path.
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("/imageformats/"));
    // Compares each pair once: 28 comparisons for eight covers.
    for (int i = 0; i < covers.size(); ++i)
        for (int j = i + 1; j < covers.size(); ++j)
            EXPECT_NE(covers[i], covers[j]) << "demo records " << i + 1 << " and " << j + 1 << " look the same";
}

// The window's first frame may leave the card faces for the next turn, but a
// picture taken with grab() (a page slide's snapshot) always has them.
TEST_F(EmptyStageViewTest, APreviewGrabbedBeforeItWasEverPaintedShowsItsCards)
{
    QList<PreviewCardsView::Card> cards;
    for (const DemoTrack& track : demo.tracks())
        cards.append({track.id, track.coverResourceIndex, track.title, track.artist});
    PreviewCardsView cardsView;
    cardsView.setCards(cards);
    cardsView.refresh(0, false, false);
    cardsView.resize(880, 310);
    // The widget is never shown, so this grab is its first paint; it has to draw the card faces at
    // once.
    const QImage picture = cardsView.grab().toImage();
    EXPECT_NE(picture.pixelColor(440, 155), picture.pixelColor(2, 2));   // the centre card over the background
}

TEST_F(EmptyStageViewTest, NoMatchNoticePicture)
{
    // Records exist and no sync is running, so an empty stage can only mean that nothing matched.
    library.set(false, 3);
    show();
    EXPECT_EQ(view.page(), EmptyStagePage::noMatch);
    savePicture(view, QStringLiteral("no_match"));
    const QImage picture = view.grab().toImage();
    // The disc symbol is drawn above the centre.
    const QColor background = picture.pixelColor(2, 2);
    // Walks down the middle column from the top edge to half the height and stops at the first
    // pixel that differs from the corner's background.
    bool inked = false;
    for (int y = 0; y < picture.height() / 2 && !inked; ++y)
        inked = picture.pixelColor(picture.width() / 2, y) != background;
    EXPECT_TRUE(inked);
}

} // namespace

// With no records the shop hides its status bar: a failed sync's text (an
// expired Spotify login) shows above the onboarding instead, and goes when
// a new sync starts.
TEST_F(EmptyStageViewTest, AFailedSyncShowsItsTextAboveTheOnboarding)
{
    show();
    // The line may not have been created yet, or be there but hidden; both count as not shown.
    EXPECT_TRUE(view.failureLine() == nullptr || view.failureLine()->isHidden());

    const QString expired = QStringLiteral("Spotify 登录已过期，请重新授权");
    // A failure leaves the page as it was and only adds the line above it.
    library.fail(expired);
    EXPECT_EQ(view.page(), EmptyStagePage::preview);
    ASSERT_NE(view.failureLine(), nullptr);
    EXPECT_TRUE(view.failureLine()->isVisible());
    EXPECT_EQ(view.failureLine()->text(), expired);
    // Plain text keeps any markup in a service's message from being interpreted.
    EXPECT_EQ(view.failureLine()->textFormat(), Qt::PlainText);
    // Above the page, and the page still whole below it.
    EXPECT_LE(view.failureLine()->geometry().bottom(), view.preview()->mapTo(&view, QPoint(0, 0)).y());
    savePicture(view, QStringLiteral("empty_stage_failed_sync"));

    // The second step keeps it in view too.
    step = 2;
    settings.setEnableLabsMultiPlatform(true);
    view.refresh();
    EXPECT_EQ(view.page(), EmptyStagePage::platformChooser);
    EXPECT_TRUE(view.failureLine()->isVisible());

    // A new sync makes the old failure out of date, so the line goes as soon as the sync starts.
    library.set(true, 0, QStringLiteral("正在连接 Spotify 曲库..."));
    EXPECT_FALSE(view.failureLine()->isVisible());
}

// The failure line takes its room from the space around the preview, never
// from the ring of cards: at the shop's own size the centre card (at its
// playing size) stays whole, and so does everything below it.
TEST_F(EmptyStageViewTest, TheFailureLineLeavesThePreviewsCentreCardWhole)
{
    view.resize(1120, 670);
    view.show();
    QCoreApplication::processEvents();
    PreviewModeView* preview = view.preview();
    const auto expectWhole = [&](const char* when) {
        const PreviewCardsView* cards = preview->cards();
        // The centre card grows while playing, so the row must be at least the card's side times
        // the playing scale, even when nothing plays.
        EXPECT_GE(cards->height(), PreviewCarousel::kCardSide * PreviewCarousel::kPlayingScale) << when;
        const QRect page(preview->mapTo(&view, QPoint(0, 0)), preview->size());
        EXPECT_TRUE(view.rect().contains(page)) << when;
        // The play button sits below the cards and would be the first to be pushed out of the
        // window if the line took too much height.
        const QRect playRow(preview->playButton()->mapTo(&view, QPoint(0, 0)), preview->playButton()->size());
        EXPECT_TRUE(view.rect().contains(playRow)) << when;
    };
    expectWhole("without a failure");
    library.fail(QStringLiteral("Spotify 登录已过期，请重新授权"));
    QCoreApplication::processEvents();
    // Ends the test when the line is not there, as its geometry is read below.
    ASSERT_TRUE(view.failureLine() && view.failureLine()->isVisible());
    expectWhole("under the failure line");
    EXPECT_LE(view.failureLine()->geometry().bottom(), preview->cards()->mapTo(&view, QPoint(0, 0)).y());
    savePicture(view, QStringLiteral("empty_stage_failed_sync_shop_size"));
}

// The guide's and the chooser's footers promise only what holds here: the
// library stays on this machine (a usage signal does leave it, so nothing
// says that no data does).
TEST_F(EmptyStageViewTest, FootersSayTheLibraryStaysOnThisMachine)
{
    for (const bool labs : {false, true}) {
        SCOPED_TRACE(labs ? "chooser" : "guide");
        step = 2;
        settings.setEnableLabsMultiPlatform(labs);
        // A fresh stage in each round starts with the option already set, so the labels come from
        // the page under test.
        EmptyStageView stage{host, QImage(), QUrl()};
        stage.resize(1120, 670);
        stage.show();
        stage.refresh();
        QCoreApplication::processEvents();
        ASSERT_EQ(stage.page(), labs ? EmptyStagePage::platformChooser : EmptyStagePage::appleMusicGuide);
        QStringList texts;
        for (const QLabel* label : stage.findChildren<QLabel*>()) {
            // Labels of pages that are built but not on display are left out, so the note must be
            // on the current page.
            if (label->isVisibleTo(&stage))
                texts.append(label->text());
        }
        EXPECT_TRUE(texts.contains(OnboardingStyle::kLocalLibraryNote));
        // Pins the exact wording, since the check above would also pass with a changed constant.
        EXPECT_EQ(OnboardingStyle::kLocalLibraryNote, QStringLiteral("曲库仅保存在本机"));
        // as_const keeps the range-for from detaching Qt's implicitly shared list.
        for (const QString& text : std::as_const(texts))
            EXPECT_FALSE(text.contains(QStringLiteral("数据仅保存"))) << text.toStdString();
    }
}
