/*
 * Shows real source guide sheets on top of the fake library and Apple Music source, then checks
 * their texts, buttons and links and what a click does to the library. The sheet works on the
 * fixture's own library object, so a backend set there after opening appears in the sheet, and the
 * effect of a click can be read back from backend(), switches and syncs. The ncm-cli path is
 * different: the sheet reads it through a closure and nothing signals a change, so a test that
 * alters it has to call refresh().
 */
#include "onboarding/music_source_guide_sheet.h"
#include "onboarding_fixture.h"
#include "support/fake_apple_music_source.h"
#include "ui_kit/painted_button.h"

#include <QTest>

using namespace halvane;
using namespace halvane::test;

namespace {

class MusicSourceGuideSheetTest : public OnboardingFixture {
protected:
    // Builds a shown sheet whose closures capture the fixture, so it must not outlive the test.
    // The two link addresses can be replaced to test how they are filtered. The access request and
    // the availability flag are left out and keep their defaults.
    std::unique_ptr<MusicSourceGuideSheet> open(QString soundiiz = QStringLiteral("https://soundiiz.com/"),
                                                QString tuneMyMusic = QStringLiteral("https://www.tunemymusic.com/zh-CN/transfer"))
    {
        auto sheet = std::make_unique<MusicSourceGuideSheet>(MusicSourceGuideSheet::Services{
            library, apple, [this] { return ncmCli; }, [this](const QUrl& url) { openedUrls.append(url); }, soundiiz,
            tuneMyMusic});
        sheet->show();
        // Lets the pending show and layout events run, so visibility checks, clicks and pictures
        // meet a finished sheet.
        QCoreApplication::processEvents();
        return sheet;
    }

    FakeAppleMusicSource apple;
};

TEST_F(MusicSourceGuideSheetTest, ActiveCardsFollowTheBackend)
{
    apple.authorized = true;
    auto sheet = open();
    EXPECT_TRUE(sheet->isAppleMusicActive());
    EXPECT_EQ(sheet->shownAppleMusicButtonText(), QStringLiteral("重新同步 Apple Music 资料库"));
    // ncmCli is empty here, yet the button offers the switch: its text follows the backend, not
    // the tool.
    EXPECT_EQ(sheet->shownNetEaseButtonText(), QStringLiteral("切换到网易云 (ncm-cli)"));
    EXPECT_TRUE(sheet->isAuthorizedLabelShown());
    savePicture(*sheet, QStringLiteral("source_guide"));

    // setBackend() emits changed() but records no switch and starts no sync. There is no refresh()
    // in this loop, so the sheet has to update itself from that signal.
    for (LibraryBackend backend : {LibraryBackend::localFiles, LibraryBackend::spotify}) {
        library.setBackend(backend);
        EXPECT_FALSE(sheet->isAppleMusicActive());
        EXPECT_FALSE(sheet->isNetEaseActive());
        EXPECT_EQ(sheet->shownAppleMusicButtonText(), QStringLiteral("一键连接 Apple Music"));
    }
    library.setBackend(LibraryBackend::netease);
    EXPECT_EQ(sheet->shownNetEaseButtonText(), QStringLiteral("当前已连接网易云"));
}

TEST_F(MusicSourceGuideSheetTest, AppleMusicButtonResyncsTheActiveSourceOnce)
{
    auto sheet = open();
    // The fake starts on Apple Music with no tracks, so the click is a resync of the active
    // source. The fake's sync keeps running until set() or fail() ends it, and a second request
    // meanwhile would be dropped.
    QTest::mouseClick(sheet->appleMusicButton(), Qt::LeftButton);
    EXPECT_EQ(library.syncs.size(), 1);
    EXPECT_EQ(library.backend(), LibraryBackend::appleMusic);
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(MusicSourceGuideSheetTest, ErrorLineAndMissingTool)
{
    apple.authorized = false;
    apple.error = QStringLiteral("请在「系统设置 → 隐私与安全性 → 媒体与 Apple Music」中允许访问");
    // The missing tool, the Apple Music error and a third backend are all in place before opening,
    // so the first look of the sheet must already show them.
    ncmCli.reset();
    library.setBackend(LibraryBackend::localFiles);
    auto sheet = open();
    EXPECT_TRUE(sheet->isAppleMusicErrorShown());
    EXPECT_FALSE(sheet->isAuthorizedLabelShown());
    EXPECT_EQ(sheet->netEaseStatusText(), QStringLiteral("未安装 ncm-cli"));
    savePicture(*sheet, QStringLiteral("source_guide_error"));

    // The switch works without the tool, and the sheet stays open.
    QTest::mouseClick(sheet->netEaseButton(), Qt::LeftButton);
    EXPECT_EQ(library.backend(), LibraryBackend::netease);
    // No NetEase shelf is cached, so the switch leaves zero tracks and the fake starts the sync as
    // part of it.
    EXPECT_EQ(library.syncs.size(), 1);
    EXPECT_TRUE(sheet->isVisible());

    // Changing the path emits nothing; refresh() makes the sheet ask the closure again.
    ncmCli = QStringLiteral("/usr/local/bin/ncm-cli");
    sheet->refresh();
    EXPECT_EQ(sheet->netEaseStatusText(), QStringLiteral("已检测到 ncm-cli"));
}

TEST_F(MusicSourceGuideSheetTest, LinksNeedAWebAddress)
{
    // linkUrl() returns a URL for the https address and nothing for a file address, plain text or
    // a missing address.
    EXPECT_TRUE(MusicSourceGuideSheet::linkUrl(QStringLiteral("https://soundiiz.com/")).has_value());
    EXPECT_FALSE(MusicSourceGuideSheet::linkUrl(QStringLiteral("file:///etc/passwd")).has_value());
    EXPECT_FALSE(MusicSourceGuideSheet::linkUrl(QStringLiteral("not a url")).has_value());
    EXPECT_FALSE(MusicSourceGuideSheet::linkUrl(QString()).has_value());
    auto both = open();
    EXPECT_EQ(both->linkCount(), 2);
    // The script address is dropped while the default second one stays, so one bad address costs
    // one link and not both.
    auto one = open(QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(one->linkCount(), 1);
}

} // namespace

TEST_F(MusicSourceGuideSheetTest, ADeniedAppleMusicConnectShowsWhyAndKeepsTheWorkingShelf)
{
    apple.authorized = false;
    library.setBackend(LibraryBackend::localFiles);
    // Must follow nothing in particular, but the 12 tracks matter: setBackend() leaves the count
    // alone, while a real switch would replace it with the cached count, here 0.
    library.set(false, 12);   // a working shelf of local records
    const QString denial = QStringLiteral("请在系统弹窗或「系统设置 → 隐私与安全性 → 媒体与 Apple Music」中允许 Halvane 访问。");
    accessDenial = denial;
    // The tool, link and address services are left empty; this test needs just the access request,
    // which counts its calls and answers with accessDenial.
    auto sheet = std::make_unique<MusicSourceGuideSheet>(MusicSourceGuideSheet::Services{
        library, apple, {}, {}, {}, {}, accessRequest()});
    sheet->show();
    QCoreApplication::processEvents();
    // Lacking authorization is not an error by itself; the line appears once a connect attempt has
    // been denied.
    EXPECT_FALSE(sheet->isAppleMusicErrorShown());

    QTest::mouseClick(sheet->appleMusicButton(), Qt::LeftButton);
    // The fixture answers inside the click, so the results can be checked without running the
    // event loop.
    EXPECT_EQ(accessRequests, 1);
    EXPECT_TRUE(sheet->isAppleMusicErrorShown());
    EXPECT_EQ(sheet->appleMusicErrorText(), denial);
    EXPECT_EQ(library.backend(), LibraryBackend::localFiles);
    EXPECT_EQ(library.trackCount(), 12);
    // A denial has to arrive before anything is switched. Switching first and going back would
    // leave entries here and lose the 12 tracks.
    EXPECT_TRUE(library.switches.isEmpty());
    EXPECT_TRUE(library.syncs.isEmpty());

    // An empty denial means access is granted, so the same button now clears the old error and
    // goes on to switch.
    accessDenial.reset();
    QTest::mouseClick(sheet->appleMusicButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isAppleMusicErrorShown());
    EXPECT_EQ(library.backend(), LibraryBackend::appleMusic);
}

TEST_F(MusicSourceGuideSheetTest, KeepsItsLightLookOnADarkDesktopPalette)
{
    // The lambda limits the dark palette to the time the sheet is built, shown and grabbed. The
    // image is a copy, so it can be examined after the sheet is gone and the palette restored.
    const QImage picture = [this] {
        // This palette's window colour is 0x20 in each channel, a lightness of about 0.13, so a
        // sheet that picked it up would fall far below the 0.9 asked for.
        const DarkDesktopPalette dark;
        return open()->grab().toImage();
    }();
    // The top corner, the gap between header and cards and the bottom corner.
    for (const QPoint at : {QPoint(4, 4), QPoint(270, 74), QPoint(4, 515)})
        EXPECT_GT(picture.pixelColor(at).lightnessF(), 0.9) << at.x() << "," << at.y();
}

// Where the system has no Apple Music library, the sheet says so and
// offers nothing that needs one: no recommendation, no migration into it.
TEST_F(MusicSourceGuideSheetTest, WithoutAppleMusicTheSheetSaysWhatIsTrueHere)
{
    // The final false says that Apple Music is not available here. Both link addresses are valid,
    // so a link count of 0 comes from that flag and not from the address check.
    MusicSourceGuideSheet sheet(MusicSourceGuideSheet::Services{
        library, apple, [this] { return ncmCli; }, [this](const QUrl& url) { openedUrls.append(url); },
        QStringLiteral("https://soundiiz.com/"), QStringLiteral("https://www.tunemymusic.com/zh-CN/transfer"), {},
        false});
    sheet.show();
    QCoreApplication::processEvents();
    savePicture(sheet, QStringLiteral("source_guide_without_apple_music"));
    QStringList texts;
    for (const QLabel* label : sheet.findChildren<QLabel*>())
        texts.append(label->text());
    // Joining every label's text lets one search find a forbidden word wherever in the sheet it
    // stands.
    const QString all = texts.join(u'\n');
    EXPECT_TRUE(texts.contains(QStringLiteral("Apple Music（此系统不可用）"))) << all.toStdString();
    for (const char16_t* untrue : {u"推荐", u"迁移", u"一键系统授权", u"系统设置"})
        EXPECT_FALSE(all.contains(QString::fromUtf16(untrue))) << QString::fromUtf16(untrue).toStdString();
    EXPECT_EQ(sheet.linkCount(), 0);

    // The card that says Apple Music cannot be had connects nothing; the
    // folder it sends the user to is one click away.
    EXPECT_FALSE(sheet.appleMusicButton()->isEnabled());
    // A disabled widget ignores the mouse, so the library must see neither a switch nor a sync.
    QTest::mouseClick(sheet.appleMusicButton(), Qt::LeftButton);
    EXPECT_TRUE(library.switches.isEmpty());
    EXPECT_TRUE(library.syncs.isEmpty());
    PaintedButton* folder = sheet.localFolderButton();
    // Stops the test here if the button is missing, since the next lines dereference it.
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isVisible());
    QTest::mouseClick(folder, Qt::LeftButton, {}, folder->rect().center());
    EXPECT_EQ(library.folderChoices, 1);
    // The fake started on Apple Music and folderChosen is true by default, so ending on local
    // files shows that the choice went through.
    EXPECT_EQ(library.backend(), LibraryBackend::localFiles);
    EXPECT_TRUE(sheet.isVisible());
}

// With an Apple Music library the card connects it, and the sheet offers
// no folder of its own (the settings window and the shop's menu do).
TEST_F(MusicSourceGuideSheetTest, WithAppleMusicTheCardConnectsIt)
{
    auto sheet = open();
    EXPECT_TRUE(sheet->appleMusicButton()->isEnabled());
    // Without the unavailable flag the button is not created at all, so callers must expect a null
    // pointer rather than a hidden button.
    EXPECT_EQ(sheet->localFolderButton(), nullptr);
}
