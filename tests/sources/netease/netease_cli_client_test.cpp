/*
 * Checks the command-line tool client in three layers: the argument lists it builds, the reader
 * that turns JSON output into playlists and tracks, and the client that runs the tool and joins
 * the two. The first two layers are tested as plain functions on literal input. The client tests
 * put a fake tool into a temporary home, wait for each coroutine to finish, then compare the
 * parsed result and the recorded invocations.
 */
#include "sources/netease/ncm_cli_commands.h"
#include "sources/netease/netease_cli_client.h"
#include "sources/netease/netease_cli_reader.h"

#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// Splits at every single space, so it cannot express an argument that itself contains a space;
// such expected lists are written out in full.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(u' ');
}

class NetEaseCliClientTest : public ::testing::Test {
protected:
    test::TempHome home;
    // Takes the temporary home, so it must be declared after it.
    test::ToolFolder tools{home};
    // Long enough for a fake tool to start on a loaded machine; the two
    // hung-tool cases wait it out.
    NetEaseCliClient client{2500, 2500};
};

} // namespace

TEST(NcmCliCommands, EveryCommandLineAsTheToolExpectsIt)
{
    EXPECT_EQ(NcmCliCommands::playlistCreated(), words("playlist created"));
    EXPECT_EQ(NcmCliCommands::playlistTracks(QStringLiteral("pl1"), 500, 1000),
              words("playlist tracks --playlistId pl1 --limit 500 --offset 1000"));
    // An original id of 0 is still sent by this function; it does not mean that the option is left
    // out.
    EXPECT_EQ(NcmCliCommands::playLibraryTrack(QStringLiteral("ENC"), 0),
              words("play --song --encrypted-id ENC --original-id 0"));
    // This is 2^53 + 1, the first whole number a double cannot hold. A detour through floating
    // point would turn the last digit into 2.
    EXPECT_EQ(NcmCliCommands::playLibraryTrack(QStringLiteral("ENC"), 9007199254740993LL),
              words("play --song --encrypted-id ENC --original-id 9007199254740993"));
    EXPECT_EQ(NcmCliCommands::playSong(QStringLiteral("ENC"), QStringLiteral("42")),
              words("play --song --encrypted-id ENC --original-id 42"));
    // An empty original id and an absent one give the same command: the option and its value
    // disappear together.
    EXPECT_EQ(NcmCliCommands::playSong(QStringLiteral("ENC"), QString()), words("play --song --encrypted-id ENC"));
    EXPECT_EQ(NcmCliCommands::playSong(QStringLiteral("ENC"), std::nullopt), words("play --song --encrypted-id ENC"));
    EXPECT_EQ(NcmCliCommands::queue(), words("queue"));
    EXPECT_EQ(NcmCliCommands::recommendDaily(20), words("recommend daily --limit 20"));
    // The keyword with its space stays one argument; no quoting or splitting takes place.
    EXPECT_EQ(NcmCliCommands::searchSong(QStringLiteral("晴天 周"), 10),
              (QStringList{QStringLiteral("search"), QStringLiteral("song"), QStringLiteral("--keyword"),
                           QStringLiteral("晴天 周"), QStringLiteral("--limit"), QStringLiteral("10")}));
    EXPECT_EQ(NcmCliCommands::resume(), words("resume"));
    EXPECT_EQ(NcmCliCommands::pause(), words("pause"));
    EXPECT_EQ(NcmCliCommands::previous(), words("prev"));
    EXPECT_EQ(NcmCliCommands::next(), words("next"));
}

TEST(NcmCliCommands, ValuesThatReadAsOptionsAreNeverSent)
{
    // A leading dash would let the tool read the value as an option, so no command is built at
    // all. The negative number falls under the same rule, because -7 also starts with a dash, and
    // an empty encrypted id is refused too.
    EXPECT_FALSE(NcmCliCommands::playlistTracks(QStringLiteral("--help"), 500, 0));
    EXPECT_FALSE(NcmCliCommands::playLibraryTrack(QStringLiteral("-x"), 1));
    EXPECT_FALSE(NcmCliCommands::playLibraryTrack(QStringLiteral("ENC"), -7));
    EXPECT_FALSE(NcmCliCommands::playSong(QString(), QStringLiteral("1")));
    EXPECT_FALSE(NcmCliCommands::searchSong(QStringLiteral("-rf"), 10));
    // An unusable original id is left out; the song still plays by its encrypted id.
    EXPECT_EQ(NcmCliCommands::playSong(QStringLiteral("ENC"), QStringLiteral("-1")),
              words("play --song --encrypted-id ENC"));
}

TEST(NetEaseCliReader, PlaylistsKeepTheirFieldsAndSkipIncompleteRecords)
{
    // The records cover one complete playlist, one with a numeric id, one with a text track count
    // and one without an id. An id that is not a string drops its record, while an unusable count
    // only falls back to 0, so two of the four remain.
    const QByteArray output = R"({"data": {"records": [
        {"id": "a", "name": "Road", "originalId": 9007199254740993, "trackCount": 12, "specialType": 0,
         "coverImgUrl": " http://p.example/a.jpg?x=1 \n"},
        {"id": 7, "name": "numeric id"},
        {"id": "b", "name": "Liked", "trackCount": "many", "specialType": 5},
        {"name": "no id"}
    ]}})";
    const auto playlists = NetEaseCliReader::parsePlaylists(output);
    ASSERT_EQ(playlists.size(), 2);
    // The cover address is trimmed, moved to https and given a size; the size is joined with &
    // because the address already has a query.
    EXPECT_EQ(playlists[0], (NetEasePlaylistSummary{QStringLiteral("a"), 9007199254740993LL, QStringLiteral("Road"), 12, 0,
                                                   QStringLiteral("https://p.example/a.jpg?x=1&param=640y640")}));
    EXPECT_EQ(playlists[1], (NetEasePlaylistSummary{QStringLiteral("b"), 0, QStringLiteral("Liked"), 0, 5, std::nullopt}));
}

TEST(NetEaseCliReader, OutputOfAnyOtherShapeGivesNoPlaylists)
{
    // The last sample holds one valid record beside the number 3. An entry that is not an object
    // rejects the whole list, unlike an object with missing fields, which is skipped alone.
    for (const QByteArray& output : {QByteArray("not json"), QByteArray(R"({"code": 301, "msg": "login"})"),
                                    QByteArray(R"({"data": []})"), QByteArray(R"({"data": {"records": {}}})"),
                                    QByteArray(R"({"data": {"records": [{"id": "a", "name": "A"}, 3]}})")}) {
        EXPECT_TRUE(NetEaseCliReader::parsePlaylists(output).isEmpty()) << output.constData();
    }
}

TEST(NetEaseCliReader, LikedSongsComeFirstThenLargerPlaylistsInAStableOrder)
{
    auto playlist = [](const char* id, int count, int type) {
        return NetEasePlaylistSummary{QString::fromLatin1(id), 0, QString::fromLatin1(id), count, type, std::nullopt};
    };
    // The playlist of type 5 leads although it has just 1 track; the others follow by count as 90,
    // 10, 10, 3. The two with 10 tracks keep their input order, which requires a stable sort.
    const auto ordered = NetEaseCliReader::ordered(
        {playlist("small", 3, 0), playlist("big", 90, 0), playlist("tie1", 10, 0), playlist("tie2", 10, 0),
         playlist("liked", 1, 5)});
    QStringList ids;
    for (const auto& p : ordered)
        ids << p.id;
    EXPECT_EQ(ids, words("liked big tie1 tie2 small"));
}

TEST(NetEaseCliReader, TrackPageFields)
{
    // Each record leaves out or mistypes something different, so the fallbacks can be read off one
    // by one. E4 has no name and is the only one dropped, leaving four tracks.
    const QByteArray output = R"({"data": [
        {"id": "E1", "name": "Song", "originalId": 1234567890123456789, "duration": 215500,
         "artists": [{"name": "A"}, {"id": 3}, {"name": "B"}],
         "album": {"id": "AL1", "name": "Album"}, "coverImgUrl": "https://p.example/c.jpg?param=100y100",
         "maxBrLevel": "HiRes", "extMap": {"addTime": 1700000000123}},
        {"id": "E2", "name": "Lone", "artists": [{"id": 1}], "album": {"originalId": 88}, "maxBrLevel": "lossless"},
        {"id": "E3", "name": "Bare", "artists": "x", "maxBrLevel": "exhigh", "extMap": {}},
        {"id": "E4"},
        {"id": "E5", "name": "Num album", "album": {"name": "N", "originalId": "str"}}
    ]})";
    const auto tracks = NetEaseCliReader::parseTrackPage(output);
    ASSERT_EQ(tracks.size(), 4);

    EXPECT_EQ(tracks[0].id, QStringLiteral("E1"));
    // Larger than 2^53 and not exactly representable as a double, so the id has to be read as an
    // integer.
    EXPECT_EQ(tracks[0].originalId, 1234567890123456789LL);
    // The tool reports milliseconds and the track holds seconds with the fraction kept: 215500
    // becomes 215.5.
    EXPECT_DOUBLE_EQ(tracks[0].duration, 215.5);
    // The middle artist has no name and is passed over without leaving an empty place between the
    // separators.
    EXPECT_EQ(tracks[0].artist, QStringLiteral("A / B"));
    EXPECT_EQ(tracks[0].albumId, QStringLiteral("AL1"));
    EXPECT_EQ(tracks[0].albumName, QStringLiteral("Album"));
    EXPECT_EQ(tracks[0].coverURL, QStringLiteral("https://p.example/c.jpg?param=100y100"));
    EXPECT_EQ(tracks[0].qualityTag, QStringLiteral("Hi-Res"));
    EXPECT_EQ(tracks[0].addTime, 1700000000123LL);

    EXPECT_EQ(tracks[1].artist, QStringLiteral("未知歌手"));
    // The album has no id of its own, so its numeric original id is used as text.
    EXPECT_EQ(tracks[1].albumId, QStringLiteral("88"));
    EXPECT_EQ(tracks[1].albumName, QStringLiteral("Lone")) << "no album name: the title stands in";
    EXPECT_EQ(tracks[1].qualityTag, QStringLiteral("Lossless"));
    EXPECT_EQ(tracks[1].duration, 0);

    EXPECT_EQ(tracks[2].artist, QStringLiteral("未知歌手"));
    EXPECT_EQ(tracks[2].albumId, QString());
    EXPECT_EQ(tracks[2].albumName, QStringLiteral("Bare"));
    // A level without a display tag gives no value instead of showing the raw word.
    EXPECT_EQ(tracks[2].qualityTag, std::nullopt);
    EXPECT_EQ(tracks[2].coverURL, std::nullopt);
    EXPECT_EQ(tracks[2].addTime, 0);

    // The original id of an album counts only as a number; the text "str" is ignored and the album
    // id stays empty.
    EXPECT_EQ(tracks[3].albumId, QString());
    EXPECT_EQ(tracks[3].albumName, QStringLiteral("N"));

    // As with playlists, one entry that is not an object empties the page, and so does an object
    // where the array should be.
    EXPECT_TRUE(NetEaseCliReader::parseTrackPage(R"({"data": [{"id": "a", "name": "b"}, "x"]})").isEmpty());
    EXPECT_TRUE(NetEaseCliReader::parseTrackPage(R"({"data": {"records": []}})").isEmpty());
}

TEST(NetEaseCliReader, CoverAddressRule)
{
    struct Case {
        std::optional<QString> in;
        std::optional<QString> out;
    };
    // A size already in the address is kept, as with 300y300; otherwise 640y640 is added with ? or
    // &, depending on whether a query exists. Blank text counts as no address.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral(" \n\t"), std::nullopt},
        {QStringLiteral("http://p.example/a.jpg?x=1"), QStringLiteral("https://p.example/a.jpg?x=1&param=640y640")},
        {QStringLiteral("http://p.example/a.jpg?param=300y300"), QStringLiteral("https://p.example/a.jpg?param=300y300")},
        {QStringLiteral("https://p.example/a.jpg"), QStringLiteral("https://p.example/a.jpg?param=640y640")},
        // only web addresses: tool output never points the cover loader at local things
        {QStringLiteral("ftp://http://x"), std::nullopt},
        {QStringLiteral("file:///tmp/fifo"), std::nullopt},
        {QStringLiteral("data:image/png;base64,AAAA"), std::nullopt},
        {QStringLiteral("qrc:/images/a.png"), std::nullopt},
        {QStringLiteral("/tmp/a.jpg"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetEaseCliReader::normalizeCoverURL(c.in), c.out) << c.in.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(NetEaseCliClient, SearchPathPutsTheUsualFoldersFirst)
{
    QProcessEnvironment inherited;
    inherited.insert(QStringLiteral("PATH"), QStringLiteral("/x/bin"));
    inherited.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    // The separator at the end belongs to the prefix, so it remains even when no PATH was
    // inherited, as the last check shows.
    const QString prefix = QDir::homePath() + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:");
    const QProcessEnvironment environment = NetEaseCliClient::environment(inherited);
    EXPECT_EQ(environment.value(QStringLiteral("PATH")), prefix + QStringLiteral("/x/bin"));
    EXPECT_EQ(environment.value(QStringLiteral("LANG")), QStringLiteral("zh_CN.UTF-8"));
    EXPECT_EQ(NetEaseCliClient::environment(QProcessEnvironment()).value(QStringLiteral("PATH")), prefix);
}

TEST_F(NetEaseCliClientTest, FetchesSendTheirCommandLinesAndReadOutputWhateverTheExitStatus)
{
    // Both branches print usable JSON and then exit with an error status, and the second also
    // writes to standard error. The client must judge the run by its standard output alone.
    tools.addScript(QStringLiteral("ncm-cli"), R"(
case "$1 $2" in
  "playlist created") echo '{"data":{"records":[{"id":"p1","name":"One","trackCount":3},{"id":"p2","name":"Liked","specialType":5}]}}'; exit 1 ;;
  "playlist tracks") echo '{"data":[{"id":"s1","name":"T"}]}'; echo 'warning: token old' >&2; exit 2 ;;
esac)");
    const auto playlists = QCoro::waitFor(client.fetchPlaylists());
    ASSERT_EQ(playlists.size(), 2);
    // The tool prints p1 first; p2 leads here because the fetch also applies the playlist order,
    // which puts type 5 in front.
    EXPECT_EQ(playlists[0].id, QStringLiteral("p2"));
    const auto page = QCoro::waitFor(client.fetchTracksPage(QStringLiteral("p2"), 500, 1500)).tracks;
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].id, QStringLiteral("s1"));

    EXPECT_EQ(tools.invocations(QStringLiteral("ncm-cli")),
              (QList<QStringList>{words("playlist created"),
                                  words("playlist tracks --playlistId p2 --limit 500 --offset 1500")}));
}

TEST_F(NetEaseCliClientTest, MissingHungOrUnsafeRunsGiveEmptyResults)
{
    // No tool has been added yet, so this is the missing case; the same call is repeated below
    // with a tool that hangs.
    EXPECT_TRUE(QCoro::waitFor(client.fetchPlaylists()).isEmpty());

    // Valid output is printed before the hang, so an empty result proves that output from a
    // timed-out run is discarded. The exec makes the sleep take over the shell's process, leaving
    // no separate child behind when that process is ended.
    tools.addScript(QStringLiteral("ncm-cli"),
                    R"(echo '{"data":{"records":[{"id":"p1","name":"One"}]}}'; exec sleep 30)");
    EXPECT_TRUE(QCoro::waitFor(client.fetchPlaylists()).isEmpty()) << "a timed-out run counts as failed";
    EXPECT_TRUE(QCoro::waitFor(client.fetchTracksPage(QStringLiteral("-p"), 500, 0)).tracks.isEmpty());
    EXPECT_EQ(tools.invocations(QStringLiteral("ncm-cli")).size(), 1) << "option-like ids never reach the tool";
}

TEST_F(NetEaseCliClientTest, AFailedPageSaysWhyOnlyAHungToolCountsAsTimedOut)
{
    // The two failures both come with no tracks, so a caller paging through a list needs the
    // reason to tell an ended list from a tool that hung.
    const NetEaseTrackPage missing = QCoro::waitFor(client.fetchTracksPage(QStringLiteral("p1"), 500, 0));
    EXPECT_EQ(missing.failure, StepFailure::notFound);
    EXPECT_FALSE(missing.timedOut()) << "no tool is the end of the list, not a hang";

    tools.addScript(QStringLiteral("ncm-cli"), "exec sleep 30");
    const NetEaseTrackPage hung = QCoro::waitFor(client.fetchTracksPage(QStringLiteral("p1"), 500, 0));
    EXPECT_EQ(hung.failure, StepFailure::timedOut);
    EXPECT_TRUE(hung.timedOut());

    // Takes the place of the hanging script under the same name. A page that could be read carries
    // no failure.
    tools.addTool(QStringLiteral("ncm-cli"), R"({"data":[{"id":"s1","name":"T"}]})", 1);
    const NetEaseTrackPage read = QCoro::waitFor(client.fetchTracksPage(QStringLiteral("p1"), 500, 0));
    EXPECT_FALSE(read.failure.has_value());
    EXPECT_EQ(read.tracks.size(), 1);
}
