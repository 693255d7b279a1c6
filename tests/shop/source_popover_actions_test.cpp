#include "shop/source_popover_actions.h"

#include "shop/shop_store_fixture.h"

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

    SourcePopoverActions actions()
    {
        return SourcePopoverActions({*store, settings, state, services.localMusic, [this] { return spotifyConnected; },
                                     [this](const QString& name) { state.log.append(QStringLiteral("post ") + name); }});
    }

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
    EXPECT_EQ(state.log.value(0), QStringLiteral("popover=false"));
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

} // namespace
} // namespace halvane::test
