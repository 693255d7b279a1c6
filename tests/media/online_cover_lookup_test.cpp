/*
 * Runs the online cover lookup against two fake servers, one for Deezer and one for iTunes, and
 * checks which candidate's cover comes back. Each test sets the Deezer reply and then calls
 * lookUp(), which blocks until the coroutine is done. The iTunes server always holds the same hit,
 * so an answer of kITunesCover means that the lookup fell back. As the servers are separate, their
 * request lists show who was asked and with what text.
 */
#include "media/online_cover_lookup.h"

#include "support/fake_web_server.h"
#include "support/temp_home.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// The iTunes reply of the fixture names a 100x100 picture; the lookup is expected to return the
// address of the 600x600 one.
const QString kITunesCover = QStringLiteral("https://itunes.example/600x600bb.jpg");

QJsonObject candidate(const QString& title, const QString& artist, const QJsonObject& album)
{
    return {{u"title"_qs, title}, {u"artist"_qs, QJsonObject{{u"name"_qs, artist}}}, {u"album"_qs, album}};
}

// Offers two sizes so that the choice shows: the tests expect big.jpg, so cover_big wins over
// cover_xl.
QJsonObject covers(const QString& name)
{
    return {{u"cover_big"_qs, QStringLiteral("https://deezer.example/%1/big.jpg").arg(name)},
            {u"cover_xl"_qs, QStringLiteral("https://deezer.example/%1/xl.jpg").arg(name)}};
}

QByteArray deezerReply(const QJsonArray& data)
{
    return QJsonDocument(QJsonObject{{u"data"_qs, data}, {u"total"_qs, data.size()}}).toJson();
}

class OnlineCoverLookupTest : public ::testing::Test {
protected:
    OnlineCoverLookupTest()
    {
        home.setEnv("HALVANE_ENDPOINT_DEEZER", deezer.baseUrl().toUtf8());
        home.setEnv("HALVANE_ENDPOINT_ITUNES", itunes.baseUrl().toUtf8());
        // The iTunes fallback knows every song as "Song" by "Artist".
        itunes.on(QStringLiteral("/search"),
                  test::FakeResponse::json(R"({"results":[{"trackName":"Song","artistName":"Artist",)"
                                           R"("artworkUrl100":"https://itunes.example/100x100bb.jpg"}]})"));
    }

    std::optional<QString> lookUp(const QString& title, const QString& artist)
    {
        // QCoro::waitFor runs an event loop until the task ends, which lets the test bodies stay
        // synchronous.
        const std::optional<QUrl> url = QCoro::waitFor(OnlineCoverLookup::fetchOnlineCoverURL(title, artist));
        return url ? std::optional<QString>(url->toString()) : std::nullopt;
    }

    // The index counts the Deezer requests since the start of the test, so each earlier lookUp()
    // that reached Deezer shifts it by one.
    QString deezerQuery(int index = 0) const
    {
        return deezer.requests().at(index).query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    }

    test::TempHome home;
    test::FakeWebServer deezer;
    test::FakeWebServer itunes;
};

} // namespace

TEST(DeezerItemMatches, TitleAndArtistByContainment)
{
    // Containment counts in both directions: "song" lies in "Song (Live)", and "Song" lies in
    // "song (remastered)". An empty or unknown track artist lets any candidate artist pass. An
    // empty title or artist on the candidate's side is no match, although an empty text is
    // contained in every other. The track's texts are passed in lower case already, the
    // candidate's as they come.
    const struct {
        const char* title;
        const char* artist;
        const char* lowerTitle;
        const char* lowerArtist;
        bool matches;
    } cases[] = {
        {"Song (Live)", "The Artist", "song", "artist", true},
        {"Song", "Artist", "song (remastered)", "the artist", true},
        {"Song", "Someone Else", "song", "artist", false},
        {"Other", "Artist", "song", "artist", false},
        {"Song", "Someone Else", "song", "", true},
        {"Song", "Someone Else", "song", "未知歌手", true},
        {"", "Artist", "song", "artist", false},
        {"Song", "", "song", "artist", false},
    };
    for (const auto& c : cases) {
        const QJsonObject item = candidate(QString::fromUtf8(c.title), QString::fromUtf8(c.artist), {});
        EXPECT_EQ(OnlineCoverLookup::deezerItemMatches(item, QString::fromUtf8(c.lowerTitle), QString::fromUtf8(c.lowerArtist)),
                  c.matches)
            << c.title << " / " << c.artist;
    }
    // Has no title, and its artist is a plain text where an object with a name is expected; both
    // must read as no match.
    EXPECT_FALSE(OnlineCoverLookup::deezerItemMatches(QJsonObject{{u"artist"_qs, u"Artist"_qs}}, u"song"_qs, u"artist"_qs));
}

TEST_F(OnlineCoverLookupTest, PicksTheCandidateAndFallsBackToITunes)
{
    const QJsonObject mediumOnly{{u"cover_medium"_qs, u"https://deezer.example/m.jpg"_qs}};
    // The address comes from a web reply, so one that points to a local file must not be returned
    // as a cover.
    const QJsonObject localFile{{u"cover_big"_qs, u"file:///etc/passwd"_qs}};
    // The candidate is picked first and its covers are read afterwards. That is why a matching
    // album without covers leads to iTunes, even when the next candidate matches too and has some.
    // Without any match the first candidate is taken, and only empty or unusable data skips Deezer
    // altogether.
    const struct {
        const char* name;
        test::FakeResponse response;
        std::optional<QString> cover;
    } cases[] = {
        {"third candidate matches",
         test::FakeResponse::json(deezerReply({candidate(u"Other"_qs, u"Artist"_qs, covers(u"1"_qs)),
                                               candidate(u"Song"_qs, u"Nobody"_qs, covers(u"2"_qs)),
                                               candidate(u"Song (Live)"_qs, u"Artist"_qs, covers(u"3"_qs))})),
         QStringLiteral("https://deezer.example/3/big.jpg")},
        {"no candidate matches: the first",
         test::FakeResponse::json(deezerReply({candidate(u"Other"_qs, u"X"_qs, covers(u"1"_qs)),
                                               candidate(u"Else"_qs, u"Y"_qs, covers(u"2"_qs))})),
         QStringLiteral("https://deezer.example/1/big.jpg")},
        {"only the medium cover",
         test::FakeResponse::json(deezerReply({candidate(u"Song"_qs, u"Artist"_qs, mediumOnly)})),
         QStringLiteral("https://deezer.example/m.jpg")},
        {"picked album without covers",
         test::FakeResponse::json(deezerReply({candidate(u"Song"_qs, u"Artist"_qs, {}),
                                               candidate(u"Song"_qs, u"Artist"_qs, covers(u"2"_qs))})),
         kITunesCover},
        {"cover that is a local file", test::FakeResponse::json(deezerReply({candidate(u"Song"_qs, u"Artist"_qs, localFile)})),
         kITunesCover},
        {"empty data", test::FakeResponse::json(deezerReply({})), kITunesCover},
        {"data not all objects", test::FakeResponse::json(R"({"data":[1]})"), kITunesCover},
        {"error page", test::FakeResponse{500, "<html>busy</html>", "text/html"}, kITunesCover},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Registers a reply for the same path in each round; the cases rely on the latest one
        // being served.
        deezer.on(QStringLiteral("/search"), c.response);
        EXPECT_EQ(lookUp(u"Song"_qs, u"Artist"_qs), c.cover);
    }
    // Every case asks for the same song, so the first request stands for them all.
    const test::RecordedRequest& request = deezer.requests().at(0);
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("5"));
    EXPECT_EQ(request.headers.value("user-agent"), QByteArray("Halvane/1.0"));
    // The fallback asks with the title and artist as given, and no album.
    EXPECT_EQ(itunes.requests().at(0).query.queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded),
              QStringLiteral("Song Artist"));
}

TEST_F(OnlineCoverLookupTest, UnreachableDeezerFallsBackToITunes)
{
    // Replaces the address set by the fixture, which works because the lookup reads the variable
    // when it is called. The deezer server is never asked here.
    home.setEnv("HALVANE_ENDPOINT_DEEZER", "http://127.0.0.1:9");
    EXPECT_EQ(lookUp(u"Song"_qs, u"Artist"_qs), kITunesCover);
}

TEST_F(OnlineCoverLookupTest, SearchTextKeepsSymbolsAndDropsTheUnknownArtist)
{
    // The first candidate only contains the title and has another artist, while the second has the
    // exact title. The first still wins, because matching goes by containment and in order.
    deezer.on(QStringLiteral("/search"),
              test::FakeResponse::json(deezerReply({candidate(u"晴天 Live"_qs, u"周杰伦"_qs, covers(u"1"_qs)),
                                                    candidate(u"晴天"_qs, u"Someone"_qs, covers(u"2"_qs))})));
    // Any artist passes when the track's is unknown.
    EXPECT_EQ(lookUp(u"晴天"_qs, u"未知歌手"_qs), QStringLiteral("https://deezer.example/1/big.jpg"));
    EXPECT_EQ(deezerQuery(0), QStringLiteral("晴天"));
    // Blanks and line breaks around the title are trimmed, so the query is the same as before.
    lookUp(u" 晴天\n"_qs, u"未知歌手"_qs);
    EXPECT_EQ(deezerQuery(1), QStringLiteral("晴天"));

    // Unencoded, the "&" would end the parameter after "Rock " and the "+" could be read as a
    // space.
    lookUp(u"Rock & Roll"_qs, u"A+B"_qs);
    EXPECT_EQ(deezerQuery(2), QStringLiteral("Rock & Roll A+B"));
}

TEST_F(OnlineCoverLookupTest, BlankTitleAndArtistAskNobody)
{
    // The iTunes server would answer a search with a cover, so an empty result here already hints
    // that nobody was asked; the request lists below confirm it.
    EXPECT_EQ(lookUp(QString(), QString()), std::nullopt);
    EXPECT_EQ(lookUp(u" \n"_qs, u"\t"_qs), std::nullopt);
    // The placeholder for an unknown artist counts as no artist, which leaves nothing to search
    // for.
    EXPECT_EQ(lookUp(u" "_qs, u"未知歌手"_qs), std::nullopt);
    EXPECT_TRUE(deezer.requests().isEmpty());
    EXPECT_TRUE(itunes.requests().isEmpty());
}
