/*
 * Runs the library sync against a scripted tool that prints JSON files written by each test. A
 * sync reads the playlist list, falls back to the known lists if that fails, picks one, reads its
 * tracks in pages of 500 and returns an outcome with the tracks. Progress texts are gathered
 * through a callback, and a second callback tells the sync whether its source is still current.
 * The page requests are recovered from the tool's recorded arguments, so playlists and pages must
 * be written before the sync starts.
 */
#include "sources/netease/netease_cli_client.h"
#include "sources/netease/netease_library_sync.h"

#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

NetEasePlaylistSummary playlist(const char* id, int trackCount, int specialType = 0)
{
    // Filled by position, so the order must match the fields of the summary.
    return {QString::fromLatin1(id), 0, QStringLiteral("List ") + QString::fromLatin1(id), trackCount, specialType,
            std::nullopt};
}

// A fake ncm-cli that answers "playlist created" and each track page from
// files the test writes.
class NetEaseLibrarySyncTest : public ::testing::Test {
protected:
    NetEaseLibrarySyncTest()
    {
        // The raw string opens with the quote that closes DIR='...', which keeps a path with
        // spaces in one piece. The eighth argument is the page offset and names the file: offset
        // 500 reads page-500.json. A page without a file prints nothing, which the sync takes as a
        // failed page.
        tools.addScript(QStringLiteral("ncm-cli"), "DIR='" + tools.path().toUtf8() + R"('
if [ "$1 $2" = "playlist created" ]; then cat "$DIR/playlists.json"
elif [ "$1 $2" = "playlist tracks" ] && [ -f "$DIR/page-$8.json" ]; then cat "$DIR/page-$8.json"
fi)");
    }

    void writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(tools.path() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void givePlaylists(const QList<NetEasePlaylistSummary>& playlists)
    {
        QJsonArray records;
        for (const auto& p : playlists) {
            records.append(QJsonObject{{QStringLiteral("id"), p.id}, {QStringLiteral("name"), p.name},
                                       {QStringLiteral("trackCount"), p.trackCount},
                                       {QStringLiteral("specialType"), p.specialType}});
        }
        const QJsonObject data{{QStringLiteral("records"), records}};
        writeFile(QStringLiteral("playlists.json"), QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson());
    }

    // Ids continue across pages: offset 500 with count 200 gives t500 to t699, in page-500.json.
    void givePage(int offset, int count)
    {
        QJsonArray tracks;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("t%1").arg(offset + i);
            tracks.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), id}});
        }
        writeFile(QStringLiteral("page-%1.json").arg(offset),
                  QJsonDocument(QJsonObject{{QStringLiteral("data"), tracks}}).toJson(QJsonDocument::Compact));
    }

    NetEaseSyncResult sync(std::optional<QString> requested = std::nullopt,
                           QList<NetEasePlaylistSummary> known = {}, QString selected = {})
    {
        // The sync object is local, which works because waitFor turns the event loop until the
        // coroutine has finished. The second callback reads `isCurrent` at each check, not once at
        // the start.
        NetEaseLibrarySync body(client, [this](const QString& text) { texts << text; }, [this] { return isCurrent; });
        return QCoro::waitFor(body.run(std::move(requested), std::move(known), std::move(selected)));
    }

    QList<int> pageOffsets() const
    {
        QList<int> offsets;
        for (const QStringList& run : tools.invocations(QStringLiteral("ncm-cli"))) {
            // Index 7 here is the script's $8, the offset. value() gives an empty string for a run
            // with too few arguments, so short runs are skipped without an index error.
            if (run.value(1) == QStringLiteral("tracks"))
                offsets << run.value(7).toInt();
        }
        return offsets;
    }

    test::TempHome home;
    test::ToolFolder tools{home};
    NetEaseCliClient client{3000, 3000};
    QStringList texts;
    bool isCurrent = true;
};

} // namespace

TEST(NetEaseLibrarySync, PlaylistChoice)
{
    // "liked" is neither first nor largest, so when it is chosen below, its special type of 5 must
    // be the reason.
    const QList<NetEasePlaylistSummary> lists{playlist("big", 900), playlist("other", 5), playlist("liked", 2, 5)};
    auto pick = [&](std::optional<QString> requested, const char* selected) {
        const auto chosen = NetEaseLibrarySync::pickPlaylist(lists, requested, QString::fromLatin1(selected));
        return chosen ? chosen->id : QStringLiteral("(none)");
    };
    // The order of preference shows in these lines: the requested id, then the selected one, then
    // the liked list. An id that is not among the lists is passed over and does not end the
    // choice.
    EXPECT_EQ(pick(std::nullopt, ""), QStringLiteral("liked"));
    EXPECT_EQ(pick(QStringLiteral("other"), "big"), QStringLiteral("other"));
    EXPECT_EQ(pick(QStringLiteral("gone"), "big"), QStringLiteral("big"));
    EXPECT_EQ(pick(QStringLiteral("gone"), "also-gone"), QStringLiteral("liked"));
    EXPECT_EQ(pick(std::nullopt, "OTHER"), QStringLiteral("liked")) << "ids compare as exact texts";
    // With no request, no selection and no liked list, the first entry is taken.
    EXPECT_EQ(NetEaseLibrarySync::pickPlaylist({playlist("a", 1), playlist("b", 2)}, std::nullopt, {})->id,
              QStringLiteral("a"));
    EXPECT_FALSE(NetEaseLibrarySync::pickPlaylist({}, QStringLiteral("a"), QStringLiteral("a")));
}

TEST_F(NetEaseLibrarySyncTest, PagesOf500UpToFivePagesWithTheirProgressTexts)
{
    struct Case {
        int trackCount;
        QList<int> pageSizes;       // what the tool has at offsets 0, 500, ...
        QList<int> expectedOffsets;
        QStringList expectedPageTexts;
        qsizetype expectedTracks;
    };
    // Each text is issued before its page is read and shows the smaller of offset + 500 and the
    // total: for 1200 tracks that is 500, 1000, then 1200 instead of 1500. A count of 0 still
    // reads one page and shows a total of 1. A count of 500 stops after one page although a second
    // is on offer, and 4000 stops after five pages, at 2500. In the last case the text for 1000
    // appears although the page at 500 fails.
    const QList<Case> cases{
        {0, {3}, {0}, {QStringLiteral("正在上架唱片 1 / 1...")}, 3},
        {1200, {500, 500, 200}, {0, 500, 1000},
         {QStringLiteral("正在上架唱片 500 / 1200..."), QStringLiteral("正在上架唱片 1000 / 1200..."),
          QStringLiteral("正在上架唱片 1200 / 1200...")}, 1200},
        {500, {500, 500}, {0}, {QStringLiteral("正在上架唱片 500 / 500...")}, 500},
        {4000, {500, 500, 500, 500, 500, 500}, {0, 500, 1000, 1500, 2000},
         {QStringLiteral("正在上架唱片 500 / 4000..."), QStringLiteral("正在上架唱片 1000 / 4000..."),
          QStringLiteral("正在上架唱片 1500 / 4000..."), QStringLiteral("正在上架唱片 2000 / 4000..."),
          QStringLiteral("正在上架唱片 2500 / 4000...")}, 2500},
        // A page that fails midway ends the read; what came so far is shelved.
        {1200, {500}, {0, 500}, {QStringLiteral("正在上架唱片 500 / 1200..."), QStringLiteral("正在上架唱片 1000 / 1200...")}, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trackCount << " tracks, " << c.pageSizes.size() << " pages");
        texts.clear();
        // Clears offsets 0 to 2500, the six pages that the largest case writes; a leftover page
        // would turn the failing page of the last case into a good one.
        for (int i = 0; i < 6; ++i)
            QFile::remove(tools.path() + QStringLiteral("/page-%1.json").arg(i * 500));
        // The log of runs goes too, so that pageOffsets() sees this case alone.
        QFile::remove(tools.path() + QStringLiteral("/ncm-cli.log"));
        givePlaylists({playlist("mine", c.trackCount)});
        for (int i = 0; i < c.pageSizes.size(); ++i)
            givePage(i * 500, c.pageSizes[i]);

        const NetEaseSyncResult result = sync();
        EXPECT_EQ(result.outcome, NetEaseSyncResult::Outcome::shelved);
        EXPECT_EQ(result.tracks.size(), c.expectedTracks);
        EXPECT_EQ(result.chosen->id, QStringLiteral("mine"));
        EXPECT_EQ(pageOffsets(), c.expectedOffsets);
        QStringList expected{QStringLiteral("正在搬运《List mine》（共 %1 首）...").arg(c.trackCount)};
        expected += c.expectedPageTexts;
        EXPECT_EQ(texts, expected);
    }
    EXPECT_EQ(NetEaseLibrarySync::shelvedText(1200, 87), QStringLiteral("已上架 1200 首歌曲（87 张唱片）"));
}

TEST_F(NetEaseLibrarySyncTest, NoPlaylistAnywhereEndsWithoutReadingTracks)
{
    // No playlists.json was written, so the list fails, and there are no known lists to fall back
    // on. The requested id alone is not enough to read tracks.
    const NetEaseSyncResult result = sync(QStringLiteral("p"));
    EXPECT_EQ(result.outcome, NetEaseSyncResult::Outcome::noPlaylist);
    EXPECT_EQ(texts, QStringList{NetEaseLibrarySync::noPlaylistText()});
    EXPECT_EQ(NetEaseLibrarySync::noPlaylistText(), QStringLiteral("未找到可同步的歌单，请确认已登录 ncm-cli"));
    EXPECT_TRUE(pageOffsets().isEmpty());
}

TEST_F(NetEaseLibrarySyncTest, CachedPlaylistsStandInWhenTheListFailsThenTheFailedPageEndsIt)
{
    const NetEaseSyncResult result = sync(std::nullopt, {playlist("x", 10), playlist("cached", 80)}, QStringLiteral("cached"));
    // The list and page 0 both have no file. A failure on the first page leaves nothing to shelve
    // and fails the sync, unlike a missing later page, which keeps the tracks read before it.
    EXPECT_EQ(result.outcome, NetEaseSyncResult::Outcome::fetchFailed);
    EXPECT_TRUE(result.playlists.isEmpty()) << "the store keeps its own list";
    EXPECT_EQ(result.chosen->id, QStringLiteral("cached"));
    EXPECT_EQ(pageOffsets(), QList<int>{0});
    EXPECT_EQ(texts, (QStringList{QStringLiteral("正在搬运《List cached》（共 80 首）..."),
                                  QStringLiteral("正在上架唱片 80 / 80..."),
                                  QStringLiteral("拉取歌单失败，请检查网络或 ncm-cli 登录状态")}));
}

TEST_F(NetEaseLibrarySyncTest, ASourceSwitchDuringAFetchDropsEverything)
{
    givePlaylists({playlist("a", 10)});
    givePage(0, 10);
    // The tool's own record serves as the switch: no page has been asked for while the list is
    // read, and after the run for offset 0 the answer turns to false.
    NetEaseLibrarySync body(client, [this](const QString& text) { texts << text; }, [this] {
        // Still current after the list, gone after the first page.
        return pageOffsets().isEmpty();
    });
    const NetEaseSyncResult result = QCoro::waitFor(body.run(std::nullopt, {}, {}));
    EXPECT_EQ(result.outcome, NetEaseSyncResult::Outcome::abandoned);
    EXPECT_TRUE(result.tracks.isEmpty());
    EXPECT_TRUE(result.playlists.isEmpty());
    // These are the text naming the playlist and the one for the first page, both issued before
    // that page came back.
    EXPECT_EQ(texts.size(), 2) << "no text after the switch";

    // A sync that is no longer current from the outset gives no text at all.
    isCurrent = false;
    texts.clear();
    EXPECT_EQ(sync().outcome, NetEaseSyncResult::Outcome::abandoned);
    EXPECT_TRUE(texts.isEmpty());
}

TEST_F(NetEaseLibrarySyncTest, AHungToolEndsTheSyncAtItsTimeLimit)
{
    tools.addScript(QStringLiteral("ncm-cli"), "exec sleep 30");
    // The script sleeps for 30 s, so only these limits of 300 ms can end its runs.
    NetEaseCliClient impatient(300, 300);
    NetEaseLibrarySync body(impatient, [this](const QString& text) { texts << text; }, [] { return true; });
    const NetEaseSyncResult result = QCoro::waitFor(body.run(std::nullopt, {playlist("cached", 3)}, {}));
    EXPECT_EQ(result.outcome, NetEaseSyncResult::Outcome::fetchFailed);
    EXPECT_EQ(texts.last(), NetEaseLibrarySync::fetchFailedText());
}

TEST_F(NetEaseLibrarySyncTest, AListIsHandedOverAtOnceAndAHungPageFailsTheWholeSync)
{
    // Replaces the fixture's script: the list and page 0 answer normally, and only the page at
    // offset 500 hangs.
    tools.addScript(QStringLiteral("ncm-cli"), "DIR='" + tools.path().toUtf8() + R"('
if [ "$1 $2" = "playlist created" ]; then cat "$DIR/playlists.json"
elif [ "$8" = 500 ]; then exec sleep 30
else cat "$DIR/page-$8.json"
fi)");
    givePlaylists({playlist("a", 1000)});
    givePage(0, 500);
    NetEaseCliClient impatient(1000, 1000);
    QStringList events;
    // The listeners and the text callback write to one list, so that their order relative to each
    // other can be compared.
    NetEaseLibrarySync::Listeners listeners{
        [&](const QList<NetEasePlaylistSummary>& list) { events << QStringLiteral("list %1").arg(list.size()); },
        [&](const NetEasePlaylistSummary& chosen) { events << QStringLiteral("chosen ") + chosen.id; }};
    NetEaseLibrarySync body(impatient, [&](const QString& text) { texts << text; events << QStringLiteral("text"); },
                            [] { return true; }, listeners);
    const NetEaseSyncResult result = QCoro::waitFor(body.run(std::nullopt, {}, {}));
    EXPECT_EQ(result.outcome, NetEaseSyncResult::Outcome::fetchFailed);
    // Page 0 did deliver 500 tracks, but a page that runs into the time limit discards them,
    // whereas a page that merely comes back empty keeps what was read.
    EXPECT_TRUE(result.tracks.isEmpty()) << "no partial shelf after a hung page";
    EXPECT_EQ(texts.last(), NetEaseLibrarySync::fetchFailedText());
    // Just the first three events are compared, because the page texts and the failure text follow
    // them.
    EXPECT_EQ(events.mid(0, 3), (QStringList{"list 1", "chosen a", "text"}));
}
