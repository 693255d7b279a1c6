/*
 * Drives SettingsView through its methods and buttons and checks the stored settings, the view's
 * own state and the requests logged by the fakes. The fixture builds views over one shared
 * settings object, so a change made on either side can be observed on the other. Scheduled time
 * moves only when a test advances the manual scheduler, which makes tap gaps and toast timers
 * exact. One test puts a real record store behind the view to follow a folder removal through to
 * the saved cache.
 */
#include "app/settings_view.h"

#include "app/store_settings_library.h"
#include "library/record_library_store.h"
#include "library/widget_settings.h"
#include "shop/labs_page.h"
#include "support/fake_store_services.h"
#include "support/fake_workspace.h"
#include "support/temp_home.h"

#include "settings_fakes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// The home, fakes and settings are a base class, not members, so they are built before the view
// and destroyed after it.
class SettingsViewTest : public ::testing::Test, protected test::SettingsHome {
protected:
    // Can be called repeatedly in one test. The new view is constructed before the old one is
    // destroyed, and references to the old one are then dead. Settings, fakes and scheduler time
    // carry over.
    SettingsView& build(SettingsLibrary* library = nullptr)
    {
        view = std::make_unique<SettingsView>(deps.dependencies(settings, library));
        return *view;
    }

    // Taps the version label after each gap (milliseconds).
    void tapAfter(const QList<int>& gaps)
    {
        for (const int gap : gaps) {
            // Time moves before the tap, so the first gap counts from whatever happened earlier.
            // Lists that begin with 5000 thereby start a fresh run of taps.
            deps.scheduler.advance(gap);
            view->handleVersionTap();
        }
    }

    std::unique_ptr<SettingsView> view;
};

} // namespace

TEST_F(SettingsViewTest, StylePickerShowsAnUnknownStyleAsTheAlbumCardAndReportsAChoice)
{
    settings.setThemeRaw(QStringLiteral("no such style"));
    build();
    EXPECT_EQ(view->shownWidgetTheme(), WidgetTheme::halvane);
    // The spy starts after the unknown style was stored, so the count of 1 below belongs to the
    // picker's choice alone.
    QSignalSpy changed(&settings, &WidgetSettings::changed);
    ASSERT_FALSE(settings.hasUserEnabledWidget());

    // The picker already shows this style, yet choosing it must still count as a change: the
    // stored text is the unknown one until this call replaces it.
    view->setWidgetTheme(WidgetTheme::halvane);
    EXPECT_EQ(settings.themeRaw(), QStringLiteral("专辑卡"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(settings.hasUserEnabledWidget());
    ASSERT_EQ(deps.telemetry.sent.size(), 1);
    EXPECT_EQ(deps.telemetry.sent[0].type, "widgetStyleChanged");
    EXPECT_EQ(deps.telemetry.sent[0].payload, TelemetryPayload({{"style", QStringLiteral("专辑卡")}}));

    // A change made elsewhere moves the picker.
    settings.setThemeRaw(QStringLiteral("灵动岛"));
    EXPECT_EQ(view->shownWidgetTheme(), WidgetTheme::notch);
}

TEST_F(SettingsViewTest, FiveQuickTapsToggleTheLabs)
{
    struct Case {
        const char* name;
        QList<int> gaps;   // before each tap, ms
        bool labsAfter;
    };
    // Five taps toggle when no gap between them exceeds 1200 ms, that value included. In the third
    // row the 1300 ms gap makes the third tap the first of a new run, which ends at three. Nine
    // taps toggle once and leave four over; ten toggle on and off again.
    const QList<Case> cases = {
        {"gaps of one second", {5000, 1000, 1000, 1000, 1000}, true},
        {"gaps of exactly 1.2 s", {5000, 1200, 1200, 1200, 1200}, true},
        {"one gap of 1.3 s restarts the count", {5000, 1000, 1300, 1000, 1000}, false},
        {"four taps", {5000, 100, 100, 100}, false},
        {"the sixth tap starts again", {5000, 100, 100, 100, 100, 100, 100, 100, 100}, true},
        {"ten quick taps toggle twice", {5000, 100, 100, 100, 100, 100, 100, 100, 100, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings outlive the views, so labs left on by the previous case would invert this
        // one's result.
        settings.setEnableLabsMultiPlatform(false);
        build();
        tapAfter(c.gaps);
        EXPECT_EQ(settings.enableLabsMultiPlatform(), c.labsAfter);
        EXPECT_EQ(view->isShowingLabs(), c.labsAfter);
    }
}

TEST_F(SettingsViewTest, EachToastTimerClearsOnlyItsOwnToast)
{
    build();
    tapAfter({5000, 100, 100, 100, 100});
    EXPECT_EQ(view->unlockToast(), SettingsView::kLabsOnToast);
    EXPECT_EQ(view->subtitleText(), QStringLiteral("Apple Music · 本地音乐 · Spotify · 网易云音乐"));

    // The fifth tap of the second run comes 2000 + 5 x 100 = 2500 ms after the first toast, while
    // that toast's timer is still pending.
    deps.scheduler.advance(2000);
    tapAfter({100, 100, 100, 100, 100});   // the second toast, 2.5 s after the first
    EXPECT_EQ(view->unlockToast(), SettingsView::kLabsOffToast);
    EXPECT_EQ(view->subtitleText(), QStringLiteral("For Apple Music & Local Music"));

    deps.scheduler.advance(100);   // the first timer fires
    EXPECT_EQ(view->unlockToast(), SettingsView::kLabsOffToast);
    // This reaches 100 + 2500 = 2600 ms after the second toast, the same age at which the first
    // timer had fired.
    deps.scheduler.advance(2500);   // the second one
    EXPECT_EQ(view->unlockToast(), std::nullopt);

    // The same text again before the first timer fires: the older timer
    // leaves the newer toast in place.
    tapAfter({5000, 100, 100, 100, 100});
    // Ten taps toggle off at 500 ms and on again at 1000 ms after the first toast, so three timers
    // are pending and the first and last toasts have equal text. Comparing texts would not tell
    // them apart.
    tapAfter({100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
    EXPECT_EQ(view->unlockToast(), SettingsView::kLabsOnToast);
    // Now 2700 ms after the first toast but only 1700 ms after the newest. The next advance brings
    // the newest to 2700 ms, past its own timer.
    deps.scheduler.advance(1700);   // past the first timer
    EXPECT_EQ(view->unlockToast(), SettingsView::kLabsOnToast);
    deps.scheduler.advance(1000);
    EXPECT_EQ(view->unlockToast(), std::nullopt);
}

TEST_F(SettingsViewTest, TurningLabsOffLeavesOnlyLabsSources)
{
    struct Case {
        LibraryBackend backend;
        QStringList expected;
    };
    // Only a source that needs the labs is left, and the switch goes to Apple Music. For the other
    // two, the empty list means that not even a redundant switch is requested.
    const QList<Case> cases = {
        {LibraryBackend::netease, {"switch Apple Music"}},
        {LibraryBackend::spotify, {"switch Apple Music"}},
        {LibraryBackend::localFiles, {}},
        {LibraryBackend::appleMusic, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.backend).toStdString());
        settings.setEnableLabsMultiPlatform(true);
        deps.library.currentBackend = c.backend;
        deps.library.calls.clear();
        build();
        view->setLabsEnabled(false);
        EXPECT_EQ(deps.library.calls, c.expected);
        EXPECT_FALSE(view->isShowingLabs());

        // The gesture turning them off does the same.
        settings.setEnableLabsMultiPlatform(true);
        // The fake really changes its backend on a switch, so after the first half it may stand on
        // Apple Music and has to be put back.
        deps.library.currentBackend = c.backend;
        deps.library.calls.clear();
        tapAfter({5000, 100, 100, 100, 100});
        EXPECT_EQ(deps.library.calls, c.expected);
    }
}

// The steps after the folder dialog (switch, select all, sync) are the
// store's and tested there.
TEST_F(SettingsViewTest, ChoosingFoldersGoesThroughTheStore)
{
    build();
    view->chooseLocalFolder();
    // The fake only logs the call, so no folder dialog opens here.
    EXPECT_EQ(deps.library.calls, QStringList({"chooseLocalFolderAndSync"}));
}

TEST_F(SettingsViewTest, RemovingAFolderResyncsOnlyTheLocalSource)
{
    // The ampersand and the tag are characters that Qt widgets can take for a mnemonic or rich
    // text; the names must come back unchanged.
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/music/A & B"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/music/<i>C"));
    deps.localMusic.folders = {a, b};
    deps.library.currentBackend = LibraryBackend::localFiles;
    build();
    EXPECT_EQ(view->shownFolderNames(), QStringList({"A & B", "<i>C"}));

    view->removeFolder(a);
    EXPECT_EQ(view->shownFolderNames(), QStringList({"<i>C"}));
    EXPECT_EQ(deps.library.calls, QStringList({"sync (none)"}));

    deps.library.currentBackend = LibraryBackend::appleMusic;
    view->removeFolder(b);
    // The log was not cleared, so the same single entry means that the second removal asked for no
    // sync, although the folder itself is gone.
    EXPECT_EQ(deps.library.calls, QStringList({"sync (none)"}));
    EXPECT_TRUE(view->shownFolderNames().isEmpty());
}

TEST_F(SettingsViewTest, RemovingTheLastLocalFolderSavesTheEmptiedShelf)
{
    test::FakeStoreServices storeServices;
    // Set before makeStore, so the store can find the local source as its backend when it is made.
    storeServices.preferences->setValue(QString::fromLatin1(RecordLibraryStore::kBackendPreferenceKey),
                                        QStringLiteral("本地音乐"));
    auto store = storeServices.makeStore();
    LibraryTrack track;
    track.id = QStringLiteral("t1");
    track.title = QStringLiteral("Song");
    track.albumName = QStringLiteral("Album");
    store->setTracks({track});
    NetEasePlaylistSummary all;
    all.id = QStringLiteral("__LOCAL_ALL__");
    all.name = QStringLiteral("全部本地音乐");
    store->setPlaylists({all});
    // Puts the track into the cache first. Without this, the restarted store at the end would be
    // empty even if the removal saved nothing.
    store->saveCache();

    StoreSettingsLibrary library(*store);
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/music/only"));
    deps.localMusic.folders = {folder};
    build(&library);
    view->removeFolder(folder);

    EXPECT_TRUE(store->tracks().isEmpty());
    EXPECT_TRUE(store->playlists().isEmpty());
    EXPECT_TRUE(store->allDisplayItems().isEmpty());
    // The next start finds the empty shelf, not the removed folder's records.
    auto restarted = storeServices.makeStore();
    EXPECT_TRUE(restarted->tracks().isEmpty());
}

TEST_F(SettingsViewTest, ButtonsReachTheStoreTheUpdaterAndTheWebPages)
{
    build();
    view->openLabsGuide(QStringLiteral("netease"));
    view->openHelp();
    EXPECT_EQ(deps.opened, QList<QUrl>({QUrl(QStringLiteral("http://127.0.0.1:9/labs/#netease")),
                                        QUrl(QStringLiteral("http://127.0.0.1:9/help"))}));

    view->showSpotifySheet();
    ASSERT_NE(view->spotifySheet(), nullptr);
    // Stands in for a successful connection. The sheet must have been made before, since the next
    // check dereferences it.
    view->onSpotifyConnected();
    EXPECT_FALSE(view->spotifySheet()->isVisible());
    EXPECT_EQ(deps.library.calls, QStringList({"switch Spotify"}));

    // The application version is global to the process, so it is emptied again at the end to keep
    // 2.3 from reaching later tests. An empty version is shown as 1.0.
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(SettingsView::versionString(), QStringLiteral("Halvane v1.0"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3"));
    EXPECT_EQ(SettingsView::versionString(), QStringLiteral("Halvane v2.3"));
    QCoreApplication::setApplicationVersion(QString());
}

TEST_F(SettingsViewTest, SourceGuideOpensFromTheSourceSectionOnce)
{
    int made = 0;
    // Works on its own copy of the dependencies because build() offers no way to supply a guide
    // factory.
    SettingsView::Dependencies dependencies = deps.dependencies(settings);
    dependencies.makeSourceGuide = [&made](QWidget* parent) {
        ++made;
        return new QDialog(parent);
    };
    view = std::make_unique<SettingsView>(dependencies);
    QPushButton* entry = nullptr;
    for (QPushButton* button : view->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("数据源指南"))
            entry = button;
    }
    ASSERT_NE(entry, nullptr);
    entry->click();
    entry->click();
    // The second click must reuse the first dialog instead of calling the factory again.
    EXPECT_EQ(made, 1);
    ASSERT_NE(view->sourceGuide(), nullptr);
    EXPECT_TRUE(view->sourceGuide()->isVisible());

    // Without a sheet to make, there is no entry.
    build();
    for (QPushButton* button : view->findChildren<QPushButton*>())
        EXPECT_NE(button->text(), QStringLiteral("数据源指南"));
}

// Where the system has no Apple Music library, nothing the window shows
// names it, with the labs on or off, after either toast: the header and
// the notes name the sources this system has.
TEST_F(SettingsViewTest, WithoutAppleMusicTheWindowNamesOnlyTheSourcesItHas)
{
    struct Case {
        bool labsAfterTaps;
        const char* subtitle;
        const QString& toast;
    };
    const Case cases[] = {
        {true, "本地音乐 · Spotify · 网易云音乐", SettingsView::kLabsOnToast},
        {false, "For Local Music", SettingsView::kLabsOffToastWithoutAppleMusic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitle);
        // Starts from the opposite state, so that the five taps below end in the state the case
        // names and raise the matching toast.
        settings.setEnableLabsMultiPlatform(!c.labsAfterTaps);
        SettingsView::Dependencies dependencies = deps.dependencies(settings);
        dependencies.makeSourceGuide = [](QWidget* parent) { return new QDialog(parent); };
        dependencies.appleMusicAvailable = false;
        view = std::make_unique<SettingsView>(dependencies);
        tapAfter({5000, 100, 100, 100, 100});
        ASSERT_EQ(settings.enableLabsMultiPlatform(), c.labsAfterTaps);
        EXPECT_EQ(view->subtitleText(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(view->unlockToast(), c.toast);
        QStringList shown;
        // The view itself is never shown here, so isVisible() would be false for its labels.
        // isVisibleTo() asks whether a label would appear once the view does.
        for (const QLabel* label : view->findChildren<QLabel*>())
            if (label->isVisibleTo(view.get()))
                shown.append(label->text());
        // Proves that the collected list holds real text; with an empty list the loop below would
        // pass without checking anything.
        EXPECT_TRUE(shown.contains(QStringLiteral("选择本地音乐文件夹或切换网易云"))) << shown.join(u'|').toStdString();
        for (const QString& text : shown)
            EXPECT_FALSE(text.contains(QStringLiteral("Apple Music"))) << text.toStdString();
    }
}

// The settings window's guide links, the chooser's "查看接入说明" and the
// NetEase fall-back (both LabsPage::open) and the releases page follow one
// rule: what opens in one opens in all, on an http site as on an https one.
TEST_F(SettingsViewTest, EveryWebsiteAddressFollowsOneRule)
{
    build();
    struct Case {
        const char* site;
        const char* labsPage;   // empty: nothing opens
    };
    // The third row keeps scheme, host and port but drops the user info, path, query and fragment
    // before the labs path is added. Other schemes, or none, open nothing.
    const Case cases[] = {
        {"http://127.0.0.1:9", "http://127.0.0.1:9/labs/#netease"},
        {"https://halvane.app/", "https://halvane.app/labs/#netease"},
        {"https://user:pw@halvane.test:8443/x?y#z", "https://halvane.test:8443/labs/#netease"},
        {"file:///etc", ""},
        {"ftp://halvane.app", ""},
        {"halvane.app", ""},
    };
    for (const Case& c : cases) {
        // The view was built before the loop, so the site has to be read when a page is opened,
        // not kept from construction.
        home.setEnv("HALVANE_ENDPOINT_WEBSITE", c.site);
        deps.opened.clear();
        test::FakeWorkspace workspace;
        view->openLabsGuide(QStringLiteral("netease"));
        LabsPage::open(workspace, QStringLiteral("netease"));
        // Tests the first character: an empty labsPage begins with the terminator and gives an
        // empty list, so both recorders must have stayed empty.
        const QList<QUrl> expected = *c.labsPage ? QList<QUrl>{QUrl(QString::fromLatin1(c.labsPage))} : QList<QUrl>{};
        EXPECT_EQ(deps.opened, expected) << c.site;
        EXPECT_EQ(workspace.opened, expected) << c.site;
    }
}
