/*
 * Checks what choosing a row of the source popover does and in which order. The fixture gathers
 * the fake page state's entries, the store's signals and the posted names in one list, state.log,
 * so that a test can read the sequence from it. Most tests hand perform() a row made by hand; the
 * last two click a shown SourcePopover and answer its request for Apple Music access themselves.
 * Source rows close the popover before they switch, while the grouping row closes it afterwards.
 */
#include "shop/source_popover_actions.h"

#include "shop/shop_store_fixture.h"
#include "support/ui/textless_render.h"
#include "shop/source_popover.h"
#include "sources/apple_music/apple_music_library_provider.h"

#include <QTest>

namespace halvane::test {
namespace {

using SourcePopoverModel::Action;
using SourcePopoverModel::Row;

// Rows act on a real store over fake sources; the state's log and the
// store's signals show what happened in which order.
class SourcePopoverActionsTest : public ShopStoreFixture {
protected:
    SourcePopoverActionsTest()
    {
        // Set as a plain field, which writes no log entry: tests read the log from position 0 and
        // expect the closing there.
        state.filterPopover = true;
        QObject::connect(store.get(), &RecordLibraryStore::backendChanged, [this] {
            state.log.append(QStringLiteral("backend=") + rawValue(store->backend()));
        });
        QObject::connect(store.get(), &RecordLibraryStore::groupingModeChanged, [this] {
            state.log.append(QStringLiteral("grouping=") + rawValue(store->groupingMode()));
        });
        QObject::connect(store.get(), &RecordLibraryStore::isSyncingChanged, [this] {
            state.log.append(store->isSyncing() ? QStringLiteral("sync") : QStringLiteral("syncEnd"));
        });
    }

    // Makes fresh actions on the fixture's live objects. Spotify's connection is asked through a
    // callback, so a test can flip spotifyConnected between two calls.
    SourcePopoverActions actions()
    {
        return SourcePopoverActions({*store, settings, state, services.localMusic, [this] { return spotifyConnected; },
                                     [this](const QString& name) { state.log.append(QStringLiteral("post ") + name); }});
    }

    // A row with just its action and playlist id set, which is enough for perform() here; the
    // other fields keep their defaults.
    static Row row(Action action, const QString& playlistId = {})
    {
        Row r;
        r.action = action;
        r.playlistId = playlistId;
        return r;
    }

    bool spotifyConnected = false;
};

TEST_F(SourcePopoverActionsTest, SourceRowsCloseFirstThenSwitch)
{
    actions().perform(row(Action::selectNetEase));
    ASSERT_GE(state.log.size(), 2);
    EXPECT_EQ(state.log[0], QStringLiteral("popover=false"));
    EXPECT_EQ(state.log[1], QStringLiteral("backend=网易云音乐 (ncm-cli)"));
    EXPECT_EQ(store->backend(), LibraryBackend::netease);
}

TEST_F(SourcePopoverActionsTest, LocalRowWithoutFoldersOpensTheChooserAndKeepsTheSource)
{
    services.localMusic.chooseFoldersResult = false;   // the user cancels
    actions().perform(row(Action::selectLocal));
    EXPECT_EQ(services.localMusic.chooseFoldersCalls, 1);
    EXPECT_EQ(store->backend(), LibraryBackend::appleMusic);
    // The whole log: a cancelled chooser leaves no backend change and no sync behind.
    EXPECT_EQ(state.log, QStringList{QStringLiteral("popover=false")});

    // With a folder known the row switches without asking.
    services.localMusic.folders = {QUrl::fromLocalFile(home.path())};
    actions().perform(row(Action::selectLocal));
    EXPECT_EQ(services.localMusic.chooseFoldersCalls, 1);
    EXPECT_EQ(store->backend(), LibraryBackend::localFiles);
}

TEST_F(SourcePopoverActionsTest, AddFolderRowImportsTheChosenFolder)
{
    services.localMusic.chooseFoldersResult = true;
    services.localMusic.folders = {QUrl::fromLocalFile(home.path())};
    actions().perform(row(Action::addFolder));
    EXPECT_EQ(services.localMusic.chooseFoldersCalls, 1);
    EXPECT_EQ(store->backend(), LibraryBackend::localFiles);
    // value() gives an empty string when the log is shorter, so a missing entry fails the check
    // instead of ending the run.
    EXPECT_EQ(state.log.value(0), QStringLiteral("popover=false"));
    // contains() matches whole entries, so syncEnd alone would not do.
    EXPECT_TRUE(state.log.contains(QStringLiteral("sync")));
}

TEST_F(SourcePopoverActionsTest, SpotifyRowOpensTheSheetUntilConnected)
{
    actions().perform(row(Action::selectSpotify));
    EXPECT_EQ(state.log, (QStringList{"popover=false", "spotifySheet=true"}));
    EXPECT_EQ(store->backend(), LibraryBackend::appleMusic);

    spotifyConnected = true;
    state.log.clear();
    actions().perform(row(Action::selectSpotify));
    EXPECT_EQ(state.log.value(1), QStringLiteral("backend=Spotify"));
    // The sheet flag may still be true from the first half; the emptied log shows whether the
    // sheet was opened again.
    EXPECT_FALSE(state.spotifySheet && state.log.contains(QStringLiteral("spotifySheet=true")));
}

TEST_F(SourcePopoverActionsTest, DisplayRowsActFirstThenClose)
{
    actions().perform(row(Action::groupByTrack));
    EXPECT_EQ(state.log, (QStringList{"grouping=单曲平铺", "popover=false"}));
    EXPECT_EQ(store->groupingMode(), BrowseGroupingMode::byTrack);
}

TEST_F(SourcePopoverActionsTest, SettingsRowPostsAfterClosing)
{
    actions().perform(row(Action::openSettings));
    EXPECT_EQ(state.log, (QStringList{"popover=false", "post Spindara.openSettingsWindow"}));
}

TEST_F(SourcePopoverActionsTest, ModelReadsTheLiveState)
{
    // With this setting on the model lists four sources; the last test leaves it alone and gets
    // two.
    settings.setEnableLabsMultiPlatform(true);
    store->setPlaylists({{"p1", 0, "Mine & Yours", 4, 0, std::nullopt}});
    store->setSelectedPlaylistId("p1");
    const SourcePopoverModel::Model model = actions().model();
    EXPECT_EQ(model.sources.size(), 4);
    ASSERT_EQ(model.playlists.size(), 1);
    EXPECT_EQ(model.playlists[0].title, QStringLiteral("Mine & Yours (4)"));
    EXPECT_TRUE(model.playlists[0].selected);
    EXPECT_EQ(model.playlistSectionTitle, QStringLiteral("Apple Music 歌单"));
}

// A click at `point` of `popover`, on the row list that is there.
void clickPopoverAt(SourcePopover& popover, QPoint point)
{
    // The rows are in a child list, and mouseClick() takes the target's own coordinates, so the
    // point is mapped from the popover to the list.
    QWidget* list = popover.childAt(point);
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->mapFrom(&popover, point));
}

// Choosing Apple Music asks for access first, through a real click on the
// popover's row: a denial (as on a system without an Apple Music library)
// shows its reason there, the popover stays open and the source stays; a
// grant closes the popover and switches.
TEST_F(SourcePopoverActionsTest, AppleMusicAsksFirstAndADenialShowsWhereItWasClicked)
{
    services.localMusic.folders = {QUrl::fromLocalFile(home.path())};
    // Starts from the local source so that a switch to Apple Music would be visible; the log is
    // emptied afterwards to drop the entries of this switch.
    store->switchBackend(LibraryBackend::localFiles);
    state.log.clear();
    // A text is the reason for a denial, an empty optional is a grant.
    std::optional<QString> answer = AppleMusicLibraryProvider::kUnavailableHint;
    int asked = 0;
    // The callbacks for the Spotify connection and for posting are left empty. The last one
    // answers at once, from inside the click. It refers to `asked` and `answer`, so both are
    // declared before the popover and outlive it.
    SourcePopoverServices popoverServices{*store, settings, state, services.localMusic, {}, {},
                                          [&](std::function<void(const std::optional<QString>&)> done) {
                                              ++asked;
                                              done(answer);
                                          }};
    SourcePopover popover(popoverServices);
    popover.show();
    const int closedHeight = popover.sizeHint().height();
    const int displayTop = popover.rowRect(QStringLiteral("按专辑展示")).top();
    const QRect appleRow = popover.rowRect(QStringLiteral("Apple Music"));
    ASSERT_FALSE(appleRow.isEmpty());

    clickPopoverAt(popover, appleRow.center());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(store->backend(), LibraryBackend::localFiles);
    EXPECT_TRUE(state.filterPopover);
    EXPECT_FALSE(state.log.contains(QStringLiteral("popover=false")));
    EXPECT_EQ(popover.denialText(), AppleMusicLibraryProvider::kUnavailableHint);
    EXPECT_GT(popover.sizeHint().height(), closedHeight) << "the reason takes room below the source rows";
    // Below the source rows, above the display modes, which move down.
    EXPECT_LE(popover.rowRect(QStringLiteral("本地音乐")).top() - appleRow.bottom(), 6);
    EXPECT_GT(popover.rowRect(QStringLiteral("按专辑展示")).top() - displayTop, 20);

    answer.reset();
    clickPopoverAt(popover, popover.rowRect(QStringLiteral("Apple Music")).center());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(store->backend(), LibraryBackend::appleMusic);
    EXPECT_FALSE(state.filterPopover);
    // The grant also clears the reason left by the denial.
    EXPECT_TRUE(popover.denialText().isEmpty());
}

// Without an Apple Music library its row is still listed, marked
// "此系统不可用" at its end, and chooses nothing: a click neither asks for
// access nor closes the popover nor switches, whichever source is current.
TEST_F(SourcePopoverActionsTest, WithoutAnAppleMusicLibraryItsRowIsMarkedAndNotChosen)
{
    services.localMusic.folders = {QUrl::fromLocalFile(home.path())};
    store->switchBackend(LibraryBackend::localFiles);
    state.log.clear();
    int asked = 0;
    // The closing false says that there is no Apple Music library. The access callback would grant
    // at once, so a request that slipped through would raise `asked` and show up in the checks
    // below.
    SourcePopoverServices popoverServices{*store, settings, state, services.localMusic, {}, {},
                                          [&](std::function<void(const std::optional<QString>&)> done) {
                                              ++asked;
                                              done(std::nullopt);
                                          },
                                          false};
    SourcePopover popover(popoverServices);
    popover.resize(popover.sizeHint());
    popover.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(popover.model().sources.size(), 2);
    EXPECT_TRUE(popover.model().sources[0].unavailable);
    EXPECT_FALSE(popover.model().sources[1].unavailable);
    const QRect appleRow = popover.rowRect(QStringLiteral("Apple Music"));
    ASSERT_FALSE(appleRow.isEmpty());
    // rowRect() still finds the row by its title, while rowAt() yields no row to choose at the
    // same place.
    EXPECT_FALSE(popover.rowAt(appleRow.center()).has_value());
    EXPECT_TRUE(popover.rowAt(popover.rowRect(QStringLiteral("本地音乐")).center()).has_value());

    // The title at the row's start and the note at its end are both drawn.
    const QList<PaintedText> texts = paintedTexts(popover.grab().toImage(), grabWithoutText(popover));
    const auto inRow = [&](const PaintedText& t) { return appleRow.contains(t.box.center()); };
    QList<QRect> runs;
    for (const PaintedText& t : texts) {
        if (inRow(t))
            runs.append(t.box);
    }
    ASSERT_EQ(runs.size(), 2);
    // The order of the two runs is left open, so the larger right edge counts. It has to lie past
    // three quarters of the row: for a row 200 wide starting at 0, past about 150.
    EXPECT_GT(std::max(runs[0].right(), runs[1].right()), appleRow.center().x() + appleRow.width() / 4);

    clickPopoverAt(popover, appleRow.center());
    // Goes past the hit test and hands the row to perform() directly, so the actions themselves
    // have to refuse it too.
    popover.actions().perform(popover.model().sources[0]);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(store->backend(), LibraryBackend::localFiles);
    EXPECT_TRUE(state.filterPopover);
    EXPECT_TRUE(state.log.isEmpty());
    EXPECT_TRUE(popover.denialText().isEmpty());
}

} // namespace
} // namespace halvane::test
