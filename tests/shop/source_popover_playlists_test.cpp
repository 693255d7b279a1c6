// The source popover over a Spotify library read from the fake servers.
#include "sources/spotify/spotify_store_fixture.h"

#include "library/widget_settings.h"
#include "shop/fake_shop_page_state.h"
#include "shop/source_popover.h"

#include <QScrollArea>
#include <QScrollBar>

namespace halvane::test {
namespace {

// Runs a SourcePopover over a store that has synced its playlists from the fixture's server. Each
// test calls syncPlaylists() before its first popover(), so the widget takes its size from the
// finished list.
class SourcePopoverPlaylistsTest : public SpotifyStoreFixture {
protected:
    SourcePopoverPlaylistsTest()
    {
        // Registered in the constructor so that the answer is in place before any sync asks for
        // saved tracks.
        server.on(QStringLiteral("/v1/me/tracks"), FakeResponse::json(R"({"items":[]})"));
    }

    // `total` own playlists, 50 a page, each page linking to the next; then one sync.
    void syncPlaylists(int total)
    {
        // `total` is captured by value because the handler stays registered after this function
        // has returned.
        server.on(QStringLiteral("/v1/me/playlists"), [this, total](const RecordedRequest& request) {
            // A request without an offset gives an empty string, which toInt() turns into 0, the
            // first page.
            const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
            QJsonArray items;
            // qMin trims the last page: a total of 120 gives 50, 50 and 20 items at offsets 0, 50
            // and 100.
            for (int i = offset; i < qMin(total, offset + 50); ++i)
                items.append(QJsonObject{{"id", QStringLiteral("p%1").arg(i)}, {"name", QStringLiteral("List %1").arg(i)},
                                         {"owner", QJsonObject{{"id", "me"}}}});
            QJsonObject page{{"items", items}};
            // The last page carries no link, which ends the paging: with 1,100 lists, offset 1050
            // is the 22nd page and 1050 + 50 is no longer below the total.
            if (offset + 50 < total)
                page.insert("next", QString(server.baseUrl() + QStringLiteral("/v1/me/playlists?offset=%1").arg(offset + 50)));
            return FakeResponse::json(json(page));
        });
        store->syncLibrary();
        // qWaitFor keeps the event loop running while it polls. A timeout fails the test but
        // leaves only this helper, not the test body that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store->isSyncing(); }, 10000));
    }

    // Builds the widget on the first call and returns the same one afterwards, so scrolling done
    // in a test stays in effect.
    SourcePopover& popover()
    {
        if (!m_popover) {
            m_popover = std::make_unique<SourcePopover>(SourcePopoverServices{
                *store, settings, state, services.localMusic, [] { return true; }, [](const QString&) {}});
            m_popover->resize(m_popover->sizeHint());
            // Laid out as on screen (a hidden scroll area does not place its viewport).
            m_popover->setAttribute(Qt::WA_DontShowOnScreen);
            m_popover->show();
            QCoreApplication::processEvents();
        }
        return *m_popover;
    }

    WidgetSettings settings{*services.preferences, services.telemetry};
    FakeShopPageState state;

private:
    // Declared last, so it is destroyed before the settings and state it was built with.
    std::unique_ptr<SourcePopover> m_popover;
};

TEST_F(SourcePopoverPlaylistsTest, PlaylistsPastTheCapAreNoticedUnderTheList)
{
    // 22 pages of 50, two more than are kept: p0 to p999 stay and p1000 to p1099 are left out.
    syncPlaylists(1'100);
    SourcePopover& content = popover();
    EXPECT_EQ(content.model().playlists.size(), 1 + 1'000);   // liked songs and the first 20 pages
    EXPECT_EQ(content.model().playlistNotice, SpotifyLibrarySource::kPlaylistsLeftOutNotice);
    const QRect notice = content.rowRect(SpotifyLibrarySource::kPlaylistsLeftOutNotice);
    ASSERT_TRUE(notice.isValid());
    const QRect list = content.findChild<QScrollArea*>()->geometry();
    const QRect refresh = content.rowRect(QStringLiteral("刷新唱片"));
    EXPECT_GE(notice.top(), list.bottom());
    EXPECT_LE(notice.bottom(), refresh.top());
    // A rectangle can be valid and still be squashed to a pixel; half a text line is the least
    // that counts as visible.
    EXPECT_GE(notice.height(), QFontMetrics(content.font()).height() / 2);
    EXPECT_FALSE(content.rowAt(notice.center()).has_value());   // a notice, not a row
    // Writes a picture only when the variable names a folder; an ordinary run leaves no file
    // behind.
    if (const QString folder = qEnvironmentVariable("HALVANE_SHOP_SHOTS"); !folder.isEmpty())
        content.grab().save(folder + QStringLiteral("/source_popover_playlists_left_out.png"));

    // The whole list is there: its last row answers a click where it is drawn.
    auto* scroll = content.findChild<QScrollArea*>();
    // The last row lies below the visible part of the list, so its rectangle is read only after
    // scrolling to the end.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const QRect last = content.rowRect(QStringLiteral("List 999"));
    EXPECT_TRUE(scroll->geometry().contains(last.center()));
    const std::optional<SourcePopoverModel::Row> row = content.rowAt(last.center());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->playlistId, QStringLiteral("p999"));
}

TEST_F(SourcePopoverPlaylistsTest, AListReadWholeHasNoNotice)
{
    // Three pages, well below the cap: 120 lists plus the liked songs row make 121.
    syncPlaylists(120);
    EXPECT_EQ(popover().model().playlists.size(), 121);
    EXPECT_TRUE(popover().model().playlistNotice.isEmpty());
    EXPECT_FALSE(popover().rowRect(SpotifyLibrarySource::kPlaylistsLeftOutNotice).isValid());
}

} // namespace
} // namespace halvane::test
