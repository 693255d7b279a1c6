/*
 * Tests the reader and runner for the tool's song output: finding the song array in loosely shaped
 * JSON, filling track fields with fallbacks, running commands, and searching for covers. Parsing
 * tests work on literal JSON. Tests that run commands create a temporary home first and a tool
 * folder inside it, then use the folder's log of invocations to see what was run. That log is kept
 * for the whole test, so counts include earlier calls.
 */
#include "sources/netease/netease_cli.h"

#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

namespace {

QList<TrackInfo> parse(const char* json)
{
    return NetEaseCLI::parseSongs(QByteArray(json));
}

} // namespace

TEST(NetEaseCLISongList, FindsTheSongArrayInEveryShape)
{
    struct Case {
        const char* json;
        QStringList titles;
    };
    // An empty known array is passed over for the next one, unknown keys are searched at any
    // depth, and an array counts only if it holds something with a title. Within an array, a name
    // that is empty or not text gives way to the title, and entries with neither are skipped.
    const QList<Case> cases{
        {R"([{"name":"A"},{"title":"B"}])", {"A", "B"}},
        {R"({"data":{"dailySongs":[{"name":"D"}]}})", {"D"}},
        {R"({"records":[],"songs":[{"name":"S"}]})", {"S"}},
        {R"({"weird":{"deeper":[{"title":"W"}]}})", {"W"}},
        {R"({"stuff":[{"name":"U"}]})", {"U"}},
        {R"({"stuff":[{"other":1}]})", {}},
        {R"([{"song":{"name":"Inner"}}])", {"Inner"}},
        {R"([{"name":""},{"title":"T"},{"name":5,"title":"X"},"junk",{"name":"Y"}])", {"T", "X", "Y"}},
        {R"(not json)", {}},
    };
    for (const Case& c : cases) {
        QStringList titles;
        for (const TrackInfo& track : parse(c.json))
            titles.append(track.title);
        EXPECT_EQ(titles, c.titles) << c.json;
    }
}

TEST(NetEaseCLISongList, DeeplyNestedDataIsSearchedOnce)
{
    // Looked at twice per level, 40 levels would take 2^40 steps.
    constexpr int kLevels = 40;
    QByteArray json = R"([{"name":"Deep"}])";
    for (int i = 0; i < kLevels; ++i)
        json = R"({"data":)" + json + "}";
    const QList<TrackInfo> tracks = NetEaseCLI::parseSongs(json);
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks[0].title, QStringLiteral("Deep"));

    // The same depth with no song at the bottom: here the search must fail at every level, so a
    // second look on failure would show up as well.
    QByteArray empty = "{}";
    for (int i = 0; i < kLevels; ++i)
        empty = R"({"data":)" + empty + "}";
    EXPECT_TRUE(NetEaseCLI::parseSongs(empty).isEmpty());
}

TEST(NetEaseCLISongList, ReadsIdsDurationsArtistsAndCovers)
{
    // The durations cover each case: 215000 is read as milliseconds and gives 215, 240 is taken as
    // seconds already, 0 is raised to 1, and a missing one becomes 210.
    const QList<TrackInfo> tracks = parse(R"([
        {"name":"One","id":1234,"duration":215000,"ar":[{"name":"A"},{"name":"B"}],
         "al":{"name":"Alb","picUrl":"http://p3.music.126.net/x.jpg?param=100y100"},"liked":true},
        {"name":"Two","encryptedId":"ENC","duration":240,"artists":[{"id":1}],"picUrl":"http://other.example/c.jpg"},
        {"name":"Three","dt":0,"artist":"Solo","albumName":"AN"},
        {"name":"Four","originalId":"55","songId":"S4"},
        {"name":"Five","picUrl":"file:///tmp/fifo","al":{"picUrl":"data:image/png;base64,AAAA"}}
    ])");
    ASSERT_EQ(tracks.size(), 5);
    EXPECT_FALSE(tracks[4].artworkURL.has_value());   // tool output names web covers only

    // The id is built from the original id if there is one, then from the encrypted id; the third
    // song has neither and gets its position and title, ncm-2-Three.
    EXPECT_EQ(tracks[0].id, QStringLiteral("ncm-1234"));
    EXPECT_EQ(tracks[0].neteaseOriginalId, QStringLiteral("1234"));
    EXPECT_FALSE(tracks[0].neteaseEncryptedId.has_value());
    EXPECT_EQ(tracks[0].duration, 215);
    EXPECT_EQ(tracks[0].artist, QStringLiteral("A / B"));
    EXPECT_EQ(tracks[0].album, QStringLiteral("Alb"));
    // The existing size is replaced, not added to. The second song's cover is on another host and
    // changes only from http to https.
    EXPECT_EQ(tracks[0].artworkURL, QUrl(QStringLiteral("https://p3.music.126.net/x.jpg?param=800y800")));
    EXPECT_TRUE(tracks[0].isLiked);
    EXPECT_EQ(tracks[0].lyrics, (QStringList{QString::fromUtf8("网易云音乐 · Alb"), QString::fromUtf8("《One》— A / B")}));
    EXPECT_EQ(tracks[0].source, MusicSource::netease);
    EXPECT_EQ(tracks[0].accentHex, QStringLiteral("#E60026"));

    EXPECT_EQ(tracks[1].id, QStringLiteral("ncm-ENC"));
    EXPECT_EQ(tracks[1].duration, 240);
    EXPECT_EQ(tracks[1].artist, QString::fromUtf8("未知艺人"));
    EXPECT_EQ(tracks[1].album, QString::fromUtf8("网易云音乐"));
    EXPECT_EQ(tracks[1].artworkURL, QUrl(QStringLiteral("https://other.example/c.jpg")));

    EXPECT_EQ(tracks[2].duration, 1);
    EXPECT_EQ(tracks[2].artist, QStringLiteral("Solo"));
    EXPECT_EQ(tracks[2].album, QStringLiteral("AN"));
    EXPECT_EQ(tracks[2].id, QStringLiteral("ncm-2-Three"));

    EXPECT_EQ(tracks[3].neteaseOriginalId, QStringLiteral("55"));
    // Without an encryptedId field, songId fills its place; the original id may also arrive as
    // text.
    EXPECT_EQ(tracks[3].neteaseEncryptedId, QStringLiteral("S4"));
    EXPECT_EQ(tracks[4].duration, 210);
}

TEST(NetEaseCLICommands, FailedRunGivesNothingAndDetachedRunsNeedTheTool)
{
    TempHome home;
    ToolFolder tools(home);
    NetEaseCLI cli;
    cli.runDetached({QStringLiteral("pause")});   // no tool: nothing to start

    tools.addTool(QStringLiteral("ncm-cli"), R"([{"name":"X"}])", 1);
    const auto path = NetEaseCLI::executablePath();
    ASSERT_TRUE(path.has_value());
    // The tool does print a song, but this runner drops the output of a failed run, so the
    // recommendations below come back empty too.
    EXPECT_FALSE(NetEaseCLI::run(*path, {QStringLiteral("queue")}).has_value());
    EXPECT_TRUE(NetEaseCLI::dailyRecommendations(20).isEmpty());

    cli.runDetached({QStringLiteral("pause")});
    // A detached run is not waited for, so the log is polled for up to five seconds. Looking at
    // the last entry matters because the two calls above were logged before it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QStringList> runs = tools.invocations(QStringLiteral("ncm-cli"));
            return !runs.isEmpty() && runs.last() == QStringList{QStringLiteral("pause")};
        },
        5000));
}

TEST(NetEaseCLISearch, KeywordsAndMatchingRules)
{
    TempHome home;
    ToolFolder tools(home);
    // Answers only the "title artist" keyword; the first title match lacks a cover and an id.
    tools.addScript(QStringLiteral("ncm-cli"), R"sh(if [ "$4" = "Song Singer" ]; then
  echo '[{"name":"Song (Live)","artist":"Singer"},{"name":"song","artist":"The Singer","picUrl":"https://p1.music.126.net/s.jpg?x=1","originalId":31}]'
fi)sh");
    // The spaces around the title are trimmed and case is ignored. The first result has no cover
    // to offer, so the second one wins: its title matches in lower case and its artist "The
    // Singer" contains "Singer".
    const NetEaseCoverMatch match = NetEaseCLI::searchCover(QStringLiteral(" Song "), QStringLiteral("Singer"),
                                                            QStringLiteral("SONG"));
    EXPECT_EQ(match.coverURL, QUrl(QStringLiteral("https://p1.music.126.net/s.jpg?param=800y800")));
    EXPECT_EQ(match.originalId, QStringLiteral("31"));
    // The album equals the title: the first keyword is title and artist; a
    // three-character album is never searched alone.
    QStringList keywords;
    // Index 3 is the keyword, after search, song and --keyword; the script reads the same argument
    // as $4.
    for (const QStringList& run : tools.invocations(QStringLiteral("ncm-cli")))
        keywords.append(run.value(3));
    EXPECT_EQ(keywords, QStringList{"Song Singer"});

    const NetEaseCoverMatch none = NetEaseCLI::searchCover(QStringLiteral("Other"), QStringLiteral("X"),
                                                           QStringLiteral("Long Album"));
    EXPECT_TRUE(none.isEmpty());
    // One run from the first search plus three from this one, which finds nothing and so tries
    // every keyword.
    EXPECT_EQ(tools.invocations(QStringLiteral("ncm-cli")).size(), 4);   // album+title, artist, album
}

TEST(NetEaseCLICovers, OnlyTheImageServerGetsTheLargeSize)
{
    EXPECT_EQ(NetEaseCLI::normalizeCoverURL(QStringLiteral("http://p1.music.126.net/a.jpg?param=130y130")),
              QStringLiteral("https://p1.music.126.net/a.jpg?param=800y800"));
    // The query of another host is left as it is, since it may be needed to fetch the picture.
    EXPECT_EQ(NetEaseCLI::normalizeCoverURL(QStringLiteral("http://x.example/a.jpg?s=1")),
              QStringLiteral("https://x.example/a.jpg?s=1"));
}
