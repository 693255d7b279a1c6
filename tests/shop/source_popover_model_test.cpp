/*
 * Pins down two pieces of shop logic that need no widget: the rows the source popover offers for
 * given inputs, and the address of the labs page. The popover tests fill an Inputs value, pass it
 * to build() and compare the Model that comes back. The address tests pass a base and an optional
 * anchor to LabsPage::url and check either the text or the parts after parsing it again. The tests
 * share only the two helpers below and keep no state between them.
 */
#include "shop/labs_page.h"
#include "shop/source_popover_model.h"

#include <gtest/gtest.h>

namespace halvane::test {
namespace {

using namespace SourcePopoverModel;

// Folds title and selection into one string, so a single list comparison checks order, text and
// the check mark together: a selected "Spotify" row becomes "Spotify ✓".
QStringList titles(const QList<Row>& rows)
{
    QStringList list;
    for (const Row& row : rows)
        list.append(row.title + (row.selected ? QStringLiteral(" ✓") : QString()));
    return list;
}

NetEasePlaylistSummary playlist(const QString& id, const QString& name, int trackCount)
{
    return {id, 0, name, trackCount, 0, std::nullopt};
}

// Read together, the cases say when the Spotify and NetEase rows appear: labs is on, or Spotify is
// connected, or the active backend is one of those two. With none of these true, only the Apple
// Music and local rows remain.
TEST(SourcePopoverModelTest, SourceRowsFollowTheLabsRuleAndTheFolders)
{
    struct Case {
        LibraryBackend backend;
        bool labs;
        // Changes only the label of the local row: the folder-choosing text while false, the plain
        // name once true. The row itself is present either way.
        bool folders;
        bool spotifyConnected;
        QStringList expected;
    };
    const QString apple = QStringLiteral("Apple Music");
    const QString chooseLocal = QStringLiteral("本地音乐（选择文件夹…）");
    const Case cases[] = {
        {LibraryBackend::appleMusic, false, false, false, {apple + " ✓", chooseLocal}},
        {LibraryBackend::localFiles, false, true, false, {apple, QStringLiteral("本地音乐 ✓")}},
        {LibraryBackend::appleMusic, false, false, true, {apple + " ✓", chooseLocal, "Spotify", "网易云音乐"}},
        {LibraryBackend::appleMusic, true, false, false, {apple + " ✓", chooseLocal, "Spotify", "网易云音乐"}},
        // Labs turned off while one of its sources is active keeps both rows.
        {LibraryBackend::netease, false, false, false, {apple, chooseLocal, "Spotify", "网易云音乐 ✓"}},
        {LibraryBackend::spotify, false, true, false, {apple, "本地音乐", "Spotify ✓", "网易云音乐"}},
    };
    for (const Case& c : cases) {
        // A fresh Inputs for each case, so no flag carries over from the one before.
        Inputs in;
        in.backend = c.backend;
        in.labsEnabled = c.labs;
        in.hasLocalFolders = c.folders;
        in.spotifyConnected = c.spotifyConnected;
        EXPECT_EQ(titles(build(in).sources), c.expected) << rawValue(c.backend).toStdString();
    }
}

TEST(SourcePopoverModelTest, PlaylistSectionRowsAndAddFolder)
{
    Inputs in;
    in.backend = LibraryBackend::localFiles;
    in.grouping = BrowseGroupingMode::byTrack;
    // The counts 12, 0 and 1 bracket the suffix rule. "b" is also the selected one, so its
    // expected string has the mark but no number.
    in.playlists = {playlist("a", "全部本地", 12), playlist("b", "R&B <i>mix</i>", 0), playlist("c", "One", 1)};
    in.selectedPlaylistId = "b";
    const Model model = build(in);

    EXPECT_EQ(titles(model.displayModes), (QStringList{"按专辑展示", "按单曲展示 ✓"}));
    EXPECT_EQ(model.playlistSectionTitle, QStringLiteral("本地音乐文件夹"));
    // Names stay exactly as given: no escaping in the model, no count below 1.
    EXPECT_EQ(titles(model.playlists), (QStringList{"全部本地 (12)", "R&B <i>mix</i> ✓", "One (1)"}));
    EXPECT_EQ(model.playlists[1].playlistId, QStringLiteral("b"));
    EXPECT_EQ(model.playlists[1].action, Action::selectPlaylist);
    EXPECT_TRUE(model.showsAddFolder);
    // Has to stop the test on a mismatch, because the lines below index both footer entries.
    ASSERT_EQ(model.footer.size(), 2);
    EXPECT_EQ(model.footer[0].title, QStringLiteral("刷新唱片"));
    EXPECT_EQ(model.footer[0].symbol, QStringLiteral("arrow.clockwise"));
    EXPECT_EQ(model.footer[1].title, QStringLiteral("系统设置"));
    EXPECT_EQ(model.footer[1].symbol, QStringLiteral("gearshape"));

    // Without playlists there is no section; the add-folder button is local only.
    in.playlists.clear();
    // The selected id "b" is left in place on purpose of the check: it now matches no playlist,
    // and the section must still be empty.
    in.backend = LibraryBackend::appleMusic;
    const Model bare = build(in);
    EXPECT_TRUE(bare.playlistSectionTitle.isEmpty());
    EXPECT_TRUE(bare.playlists.isEmpty());
    EXPECT_FALSE(bare.showsAddFolder);
}

TEST(SourcePopoverModelTest, SectionTitleAndCloseOrderPerBackendAndRow)
{
    EXPECT_EQ(playlistSectionTitle(LibraryBackend::appleMusic), QStringLiteral("Apple Music 歌单"));
    EXPECT_EQ(playlistSectionTitle(LibraryBackend::localFiles), QStringLiteral("本地音乐文件夹"));
    EXPECT_EQ(playlistSectionTitle(LibraryBackend::netease), QStringLiteral("网易云歌单"));
    EXPECT_EQ(playlistSectionTitle(LibraryBackend::spotify), QStringLiteral("Spotify 歌单"));
    EXPECT_FALSE(closesBeforeActing(Action::groupByAlbum));
    EXPECT_FALSE(closesBeforeActing(Action::groupByTrack));
    EXPECT_TRUE(closesBeforeActing(Action::selectPlaylist));
    EXPECT_TRUE(closesBeforeActing(Action::openSettings));
}

TEST(LabsPageTest, BuildsTheAddressOnTheConfiguredHost)
{
    struct Case {
        const char* base;
        std::optional<QString> anchor;
        const char* expected;   // empty: no address
    };
    // Scheme, host and port of the base survive, while user info, path, query and fragment are
    // dropped. Only http and https bases give an address; "halvane.app" alone has no scheme, so it
    // parses as a relative path and gives none.
    const Case cases[] = {
        {"https://halvane.app", std::nullopt, "https://halvane.app/labs/"},
        {"https://halvane.app", QStringLiteral("netease"), "https://halvane.app/labs/#netease"},
        {"https://halvane.test:8443/ignored/path?q=1#frag", QStringLiteral("a"), "https://halvane.test:8443/labs/#a"},
        {"https://user:pw@halvane.app", std::nullopt, "https://halvane.app/labs/"},
        {"http://halvane.app", std::nullopt, "http://halvane.app/labs/"},
        {"ftp://halvane.app", std::nullopt, ""},
        {"file:///etc/passwd", std::nullopt, ""},
        {"halvane.app", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = LabsPage::url(QString::fromLatin1(c.base), c.anchor);
        // Looks at the first character rather than the pointer, so an empty expected string means
        // that url() must return nullopt.
        if (*c.expected == '\0')
            EXPECT_FALSE(url) << c.base;
        else
            EXPECT_EQ(url.value_or(QUrl()).toString(), QString::fromLatin1(c.expected)) << c.base;
    }
}

TEST(LabsPageTest, AnchorCannotChangeHostOrPath)
{
    // Each string holds characters with a meaning of their own in a URL: "@" and "/" for host and
    // path, "?" and "#" for query and fragment, "%2F" for a second decoding, and blanks or
    // brackets that need encoding.
    const QString hostile[] = {
        QStringLiteral("@evil.test/x"), QStringLiteral("/../../admin"), QStringLiteral("x?y=1#z"),
        QStringLiteral("%2F%2Fevil.test"), QStringLiteral("a b\n<c>"),
    };
    for (const QString& anchor : hostile) {
        const std::optional<QUrl> url = LabsPage::url(QStringLiteral("https://halvane.app"), anchor);
        ASSERT_TRUE(url) << anchor.toStdString();
        // Goes through the encoded text and back, so the checks see what a receiver of the address
        // would parse, not the fields the QUrl was built from.
        const QUrl reparsed(url->toString(QUrl::FullyEncoded));
        EXPECT_EQ(reparsed.host(), QStringLiteral("halvane.app"));
        EXPECT_EQ(reparsed.path(), QStringLiteral("/labs/"));
        EXPECT_TRUE(reparsed.query().isEmpty());
        // The anchor must come back unchanged. For "%2F%2Fevil.test" that works only if its
        // percent signs were themselves encoded as %25; otherwise decoding would yield
        // "//evil.test".
        EXPECT_EQ(reparsed.fragment(QUrl::FullyDecoded), anchor) << anchor.toStdString();
    }
}

} // namespace
} // namespace halvane::test
