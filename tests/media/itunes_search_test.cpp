/*
 * Tests the song search that finds a cover address, from its text helpers up to the whole request.
 * The plain tests feed names and hand-made JSON to the helpers. The fixture tests point the
 * endpoint variable at a local server, so that a lookup runs from search term through request to
 * picked artwork. The coroutine form is waited for in place, while the callback form delivers once
 * the event loop runs, or at once when no request can be formed.
 */
#include "media/itunes_search.h"

#include "support/fake_web_server.h"
#include "support/temp_home.h"

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

QByteArray reply(std::initializer_list<const char*> results)
{
    // The count stays 0 however many results follow, so a parser that trusted it would find
    // nothing. Results go in verbatim, which lets a case slip in an item that is no object, such
    // as 3.
    QByteArray body = "{\"resultCount\":0,\"results\":[";
    bool first = true;
    for (const char* result : results) {
        if (!first)
            body += ',';
        body += result;
        first = false;
    }
    return body + "]}";
}

class ITunesSearchTest : public ::testing::Test {
protected:
    // Both members exist before this body runs, so the server's address is known here. A test may
    // set the variable again to send its lookups elsewhere.
    ITunesSearchTest() { home.setEnv("HALVANE_ENDPOINT_ITUNES", server.baseUrl().toUtf8()); }

    test::TempHome home;
    test::FakeWebServer server;
};

} // namespace

TEST(ITunesSearchText, NormalizeAndFuzzyMatch)
{
    EXPECT_EQ(ITunesSearch::normalize(QStringLiteral(" Song (Live) ")), QStringLiteral("songlive"));
    // Case, spaces, round and square brackets, quotes and middle dots go, but the corner brackets
    // stay.
    EXPECT_EQ(ITunesSearch::normalize(QStringLiteral("Don’t [Stop]·「夜」・x•y'z\"")), QStringLiteral("dontstop「夜」xyz"));
    // One name within the other is enough: "songlive" contains "song". A name that normalises to
    // nothing must be refused on its own account, since an empty text is contained in every other.
    const struct {
        const char* a;
        const char* b;
        bool agree;
    } cases[] = {
        {"Song (Live)", "Song", true},
        {"Hello World", "hello-world", true},
        {"夜曲", "夜曲（伴奏）", true},
        {"Song", "Other", false},
        {"( ) [ ]", "( ) [ ]", false},   // normalises to nothing
        {"", "Song", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ITunesSearch::fuzzyMatch(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.agree) << c.a << " / " << c.b;
}

TEST(ITunesSearchText, SearchTerm)
{
    // The artist takes precedence over the album. The album steps in when the artist is blank,
    // unless it repeats the title in any case or is the name in the fourth row, which leaves the
    // title alone.
    const struct {
        const char* title;
        const char* artist;
        const char* album;
        const char* term;
    } cases[] = {
        {"Song", "Artist", "Album", "Song Artist"},
        {"Song", "Artist", "SONG", "Song Artist"},
        {"Song", "", "Album", "Song Album"},
        {"Song", "", "网易云音乐", "Song"},
        {"Song", "", "song", "Song"},
        {"\tSong", " ", "", "Song"},
        {"Song\n", "", "", "Song\n"},   // line breaks are not trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(ITunesSearch::searchTerm(QString::fromUtf8(c.title), QString::fromUtf8(c.artist), QString::fromUtf8(c.album)),
                  QString::fromUtf8(c.term))
            << c.title << " / " << c.artist << " / " << c.album;
}

TEST(ITunesSearchText, PickArtworkURL)
{
    const char* wrongSong = R"j({"trackName":"Other","artistName":"Artist","artworkUrl100":"https://a.example/wrong/100x100bb.jpg"})j";
    const char* rightSong = R"j({"trackName":"Song","artistName":"Artist","artworkUrl100":"https://a.example/100x100bb/x/100x100bb.jpg"})j";
    // The raw string needs its delimiter j here: the title ends in a bracket followed by a quote,
    // which would close a plain raw string early.
    const char* rightWithoutArt = R"j({"trackName":"Song (Live)","artistName":"Artist"})j";
    const char* rightAlbumOnly = R"j({"trackName":"Song","collectionName":"网易云音乐","artworkUrl100":"https://a.example/n/100x100bb.jpg"})j";
    const char* localFileArt = R"j({"trackName":"Song","artistName":"Artist","artworkUrl100":"file:///etc/passwd"})j";
    // The first result that matches decides: in the second row it has no artwork, so the answer is
    // nothing although the next result has some. A title alone isn't enough; the artist or album
    // must match too. The first row's address holds the size twice and both are replaced. A single
    // item that is no object spoils the whole reply, even after a good match.
    const struct {
        QByteArray body;
        const char* artist;
        const char* album;
        std::optional<QString> url;
    } cases[] = {
        {reply({wrongSong, rightSong}), "Artist", "", QStringLiteral("https://a.example/600x600bb/x/600x600bb.jpg")},
        {reply({rightWithoutArt, rightSong}), "Artist", "", std::nullopt},
        {reply({rightSong}), "", "", std::nullopt},
        {reply({rightAlbumOnly}), "", "网易云音乐", QStringLiteral("https://a.example/n/600x600bb.jpg")},
        {reply({rightAlbumOnly}), "Artist", "", std::nullopt},
        {reply({localFileArt}), "Artist", "", std::nullopt},
        {reply({rightSong, "3"}), "Artist", "", std::nullopt},
        {"{\"results\":{}}", "Artist", "", std::nullopt},
        {"<html>", "Artist", "", std::nullopt},
        {QByteArray(), "Artist", "", std::nullopt},
    };
    for (const auto& c : cases) {
        // The album comes before the artist here, while searchTerm and coverURL take the artist
        // first. All are strings, so the compiler won't notice a swap.
        const std::optional<QUrl> url = ITunesSearch::pickArtworkURL(c.body, QStringLiteral("Song"), QString::fromUtf8(c.album),
                                                                     QString::fromUtf8(c.artist));
        EXPECT_EQ(url.has_value(), c.url.has_value()) << c.body.toStdString();
        // The check above doesn't stop the test, so this guard keeps a mismatch from reading an
        // empty optional.
        if (url && c.url) {
            EXPECT_EQ(url->toString(), *c.url);
        }
    }
}

TEST_F(ITunesSearchTest, AsksForFiveSongsWithTheTermIntact)
{
    // An unescaped "&" would cut the term short and a bare "+" may be read as a space, so this
    // title and artist show whether the query is escaped properly.
    server.on(QStringLiteral("/search"),
              test::FakeResponse::json(reply({R"j({"trackName":"Rock & Roll","artistName":"A+B","artworkUrl100":"https://a.example/100x100bb.jpg"})j"})));
    const std::optional<QUrl> url =
        QCoro::waitFor(ITunesSearch::coverURL(QStringLiteral("Rock & Roll"), QStringLiteral("A+B"), QStringLiteral("Album")));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(), QStringLiteral("https://a.example/600x600bb.jpg"));

    ASSERT_EQ(server.requests().size(), 1);
    const test::RecordedRequest& request = server.requests().at(0);
    EXPECT_EQ(request.path, QStringLiteral("/search"));
    const auto items = request.query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 3);
    // The album was passed to the lookup but is absent from the term, because there is an artist.
    EXPECT_EQ(items.at(0), qMakePair(QStringLiteral("term"), QStringLiteral("Rock & Roll A+B")));
    EXPECT_EQ(items.at(1), qMakePair(QStringLiteral("entity"), QStringLiteral("song")));
    EXPECT_EQ(items.at(2), qMakePair(QStringLiteral("limit"), QStringLiteral("5")));
    EXPECT_EQ(request.headers.value("user-agent"), QByteArray("Halvane/1.0"));
}

TEST_F(ITunesSearchTest, FailuresGiveNothing)
{
    // The two halves fail at different stages: here the server answers with an error, below the
    // connection itself is refused.
    server.on(QStringLiteral("/search"), test::FakeResponse{500, "oops", "text/plain"});
    EXPECT_FALSE(QCoro::waitFor(ITunesSearch::coverURL(QStringLiteral("Song"), QStringLiteral("Artist"), QString())));

    home.setEnv("HALVANE_ENDPOINT_ITUNES", "http://127.0.0.1:9");   // nothing listens
    EXPECT_FALSE(QCoro::waitFor(ITunesSearch::coverURL(QStringLiteral("Song"), QStringLiteral("Artist"), QString())));
}

TEST_F(ITunesSearchTest, CompletionRunsOnceWhileItsContextLives)
{
    server.on(QStringLiteral("/search"),
              test::FakeResponse::json(reply({R"j({"trackName":"Song","artistName":"Artist","artworkUrl100":"https://a.example/100x100bb.jpg"})j"})));
    QObject context;
    int delivered = 0;
    std::optional<QUrl> result;
    ITunesSearch::coverURL(QStringLiteral("Song"), QStringLiteral("Artist"), QString(), &context,
                           [&](const std::optional<QUrl>& url) {
                               ++delivered;
                               result = url;
                           });
    EXPECT_EQ(delivered, 0);   // later, not at once

    auto gone = std::make_unique<QObject>();
    int deliveredToGone = 0;
    ITunesSearch::coverURL(QStringLiteral("Song"), QStringLiteral("Artist"), QString(), gone.get(),
                           [&](const std::optional<QUrl>&) { ++deliveredToGone; });
    // The context goes before the event loop has run, so the reply can only arrive after its
    // receiver is gone.
    gone.reset();

    // Waiting for both requests matters: with the first delivery alone, the second lookup might
    // not have reached the server yet, and its silence would prove little. The extra round of
    // events gives a stray or repeated callback a chance to show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered > 0 && server.requests().size() == 2; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->toString(), QStringLiteral("https://a.example/600x600bb.jpg"));
    EXPECT_EQ(deliveredToGone, 0);
}

TEST_F(ITunesSearchTest, UnformableRequestCompletesAtOnce)
{
    home.setEnv("HALVANE_ENDPOINT_ITUNES", "not a web address");
    QObject context;
    int delivered = 0;
    ITunesSearch::coverURL(QStringLiteral("Song"), QStringLiteral("Artist"), QString(), &context,
                           [&](const std::optional<QUrl>& url) {
                               ++delivered;
                               EXPECT_FALSE(url);
                           });
    // No event loop runs in this test, so the callback must have been called before coverURL
    // returned. Callers therefore have to be ready for a completion inside the call itself.
    EXPECT_EQ(delivered, 1);
}
