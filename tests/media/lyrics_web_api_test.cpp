/*
 * Pins down the requests that LyricsWebApi builds and how strictly it decodes replies, without
 * sending anything. The functions take their base addresses from environment variables, which the
 * fixture sets before each test. The two services get different ports, so a request built for the
 * wrong one shows in its URL. Decoding is tested on literal bodies, and what a bad entry costs
 * differs: LRCLIB rejects the whole reply, NetEase drops the single song.
 */
#include "media/lyrics_web_api.h"

#include "support/temp_home.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <limits>

using namespace halvane;

namespace {

class LyricsWebApiTest : public ::testing::Test {
protected:
    LyricsWebApiTest()
    {
        home.setEnv("HALVANE_ENDPOINT_LRCLIB", "http://127.0.0.1:7001");
        // The trailing slash is deliberate: the expected URLs below have a single slash before
        // "api", so base and path must join without doubling it.
        home.setEnv("HALVANE_ENDPOINT_NETEASE", "http://127.0.0.1:7002/");
    }

    test::TempHome home;
};

QString decoded(const QUrl& url, const QString& name)
{
    // FullyDecoded resolves the percent codes, while QUrlQuery leaves a literal "+" alone instead
    // of reading it as a space.
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

TEST_F(LyricsWebApiTest, LrcLibExactRequest)
{
    const QNetworkRequest request = LyricsWebApi::lrcLibGet(QStringLiteral("Song (Live)"), QStringLiteral("A & B"),
                                                            QStringLiteral("Album+1"), 215.9);
    const QUrl url = request.url();
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), QStringLiteral("http://127.0.0.1:7001/api/get"));
    EXPECT_EQ(decoded(url, "track_name"), QStringLiteral("Song (Live)"));   // unchanged
    EXPECT_EQ(decoded(url, "artist_name"), QStringLiteral("A & B"));
    EXPECT_EQ(decoded(url, "album_name"), QStringLiteral("Album+1"));
    // The fraction is cut off, not rounded: 215.9 gives 215, and below, -3.7 gives -3, where
    // rounding down would give -4.
    EXPECT_EQ(decoded(url, "duration"), QStringLiteral("215"));
    EXPECT_EQ(request.rawHeader("User-Agent"), QByteArray("Halvane/0.6.6 (Linux)"));
    EXPECT_EQ(request.transferTimeout(), 6000);
    EXPECT_EQ(decoded(LyricsWebApi::lrcLibGet("a", "b", "c", -3.7).url(), "duration"), QStringLiteral("-3"));
    // Neither NaN nor 1e300 fits an integer, and converting them directly is undefined in C++, so
    // both have to end up as 0.
    EXPECT_EQ(decoded(LyricsWebApi::lrcLibGet("a", "b", "c", std::numeric_limits<double>::quiet_NaN()).url(), "duration"),
              QStringLiteral("0"));
    EXPECT_EQ(decoded(LyricsWebApi::lrcLibGet("a", "b", "c", 1e300).url(), "duration"), QStringLiteral("0"));
}

TEST_F(LyricsWebApiTest, OutsideTextCannotAddParameters)
{
    // Holds the characters that could break out of a value: "&", "=", "+", "#", "%" and a space,
    // plus a letter outside ASCII.
    const QString title = QStringLiteral("a&duration=1+2#x%41 é");
    const QUrl url = LyricsWebApi::lrcLibSearch(title, QStringLiteral("x=y")).url();
    const QUrlQuery query(url);
    // A raw "&" in the title would split it and add a third item.
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(decoded(url, "track_name"), title);
    EXPECT_EQ(decoded(url, "artist_name"), QStringLiteral("x=y"));
    const QString raw = url.query(QUrl::FullyEncoded);
    // The percent sign itself is encoded, so "%41" travels as "%2541"; sent as it stands, it would
    // arrive as "A". The é becomes its two UTF-8 bytes.
    EXPECT_TRUE(raw.contains(QStringLiteral("a%26duration%3D1%2B2%23x%2541%20%C3%A9"))) << raw.toStdString();
    // An unescaped "#" would end the query and move the rest of the title into the fragment.
    EXPECT_TRUE(url.fragment().isEmpty());

    EXPECT_EQ(LyricsWebApi::netEaseSearchBody(title, QStringLiteral("B&C")),
              QByteArray("s=a%26duration%3D1%2B2%23x%2541%20%C3%A9%20B%26C&type=1&limit=6"));
}

TEST_F(LyricsWebApiTest, SearchesUseTheCleanedTitle)
{
    const QUrl url = LyricsWebApi::lrcLibSearch(QStringLiteral("Song (Live)"), QStringLiteral("Band")).url();
    EXPECT_EQ(url.path(), QStringLiteral("/api/search"));
    // The search drops the bracketed suffix that the exact request keeps.
    EXPECT_EQ(decoded(url, "track_name"), QStringLiteral("Song"));
    // Cleaning would leave nothing of this title, so it is used whole.
    EXPECT_EQ(decoded(LyricsWebApi::lrcLibSearch(QStringLiteral("(Intro)"), "x").url(), "track_name"),
              QStringLiteral("(Intro)"));
    // Full-width brackets are cleaned like ASCII ones, and title and artist are joined by one
    // space.
    EXPECT_EQ(LyricsWebApi::netEaseSearchBody(QStringLiteral("后来（现场）"), QStringLiteral("刘若英")),
              QByteArray("s=") + QUrl::toPercentEncoding(QStringLiteral("后来 刘若英")) + "&type=1&limit=6");

    const QNetworkRequest search = LyricsWebApi::netEaseSearch();
    EXPECT_EQ(search.url().toString(), QStringLiteral("http://127.0.0.1:7002/api/search/get"));
    EXPECT_EQ(search.rawHeader("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(search.rawHeader("Referer"), QByteArray("http://127.0.0.1:7002/"));
    EXPECT_EQ(search.rawHeader("User-Agent"), QByteArray("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)"));
}

TEST_F(LyricsWebApiTest, NetEaseLyricOnlyForAsciiDigitIds)
{
    const auto request = LyricsWebApi::netEaseLyric(QStringLiteral("186016"));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->url().toString(), QStringLiteral("http://127.0.0.1:7002/api/song/lyric?id=186016&lv=1&kv=1&tv=-1"));
    EXPECT_EQ(request->transferTimeout(), 5000);
    EXPECT_EQ(request->rawHeader("Referer"), QByteArray("http://127.0.0.1:7002/"));
    // The id goes into the URL, so anything but ASCII digits gives no request: empty text, an
    // added parameter, a sign, a space or an exponent. The full-width and Arabic digits are here
    // because QChar::isDigit() would accept them.
    for (const QString& id : {QStringLiteral(""), QStringLiteral("12&tv=0"), QStringLiteral("-1"),
                              QStringLiteral("１２"), QStringLiteral("٣"), QStringLiteral("1 2"), QStringLiteral("1e3")})
        EXPECT_FALSE(LyricsWebApi::netEaseLyric(id).has_value()) << id.toStdString();
}

TEST_F(LyricsWebApiTest, LrcLibRecordsDecodeStrictly)
{
    // A null field and an absent one both come out as no value, and an unknown key such as "extra"
    // is ignored.
    const auto record = LyricsWebApi::decodeLrcLibRecord(QByteArray(
        R"({"trackName":"T","artistName":null,"duration":201,"syncedLyrics":"[00:01.00]x","extra":[1]})"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->trackName, QStringLiteral("T"));
    EXPECT_FALSE(record->artistName.has_value());
    EXPECT_EQ(record->duration, 201.0);
    EXPECT_FALSE(record->plainLyrics.has_value());
    EXPECT_TRUE(LyricsWebApi::decodeLrcLibRecord(QByteArray("{}")).has_value());
    // A field of the wrong type fails the record, even where the text would read as a number.
    EXPECT_FALSE(LyricsWebApi::decodeLrcLibRecord(QByteArray(R"({"duration":"201"})")).has_value());
    EXPECT_FALSE(LyricsWebApi::decodeLrcLibRecord(QByteArray(R"({"trackName":5})")).has_value());
    EXPECT_FALSE(LyricsWebApi::decodeLrcLibRecord(QByteArray("[]")).has_value());
    EXPECT_FALSE(LyricsWebApi::decodeLrcLibRecord(QByteArray("not json")).has_value());
    EXPECT_FALSE(LyricsWebApi::decodeLrcLibRecord(QByteArray()).has_value());

    const auto list = LyricsWebApi::decodeLrcLibRecords(QByteArray(R"([{"trackName":"A"},{"trackName":"B"}])"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->size(), 2);
    // One bad record makes the whole list fail, although the first record is fine.
    EXPECT_FALSE(LyricsWebApi::decodeLrcLibRecords(QByteArray(R"([{"trackName":"A"},{"duration":"x"}])")).has_value());
    EXPECT_FALSE(LyricsWebApi::decodeLrcLibRecords(QByteArray(R"({"trackName":"A"})")).has_value());
}

TEST_F(LyricsWebApiTest, NetEaseSongsNeedAnIntegerId)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; an id read through a double would
    // come out as 9007199254740992. Text, fractional and absent ids drop their song, which leaves
    // two of the five.
    const QByteArray body = R"({"result":{"songs":[
        {"id":"1","name":"string id"},
        {"id":2.5,"name":"fraction"},
        {"id":9007199254740993,"name":"Big","duration":215000,"artists":[{"name":"A"},{"id":3},{"name":"B"}]},
        {"id":7,"duration":1500.5},
        {"name":"no id"}
    ]}})";
    const QList<LyricsWebApi::NetEaseSong> songs = LyricsWebApi::decodeNetEaseSongs(body);
    ASSERT_EQ(songs.size(), 2);
    EXPECT_EQ(songs[0].id, 9007199254740993LL);
    EXPECT_EQ(songs[0].name, QStringLiteral("Big"));
    // The artist entry without a name is skipped and leaves no empty part between the separators.
    EXPECT_EQ(songs[0].artists, QStringLiteral("A / B"));
    // The reply counts in milliseconds, the decoded song in seconds: 215000 becomes 215 and 1500.5
    // becomes 1.5005.
    EXPECT_DOUBLE_EQ(songs[0].duration, 215);
    EXPECT_EQ(songs[1].id, 7);
    EXPECT_EQ(songs[1].name, QString());
    EXPECT_EQ(songs[1].artists, QString());
    EXPECT_DOUBLE_EQ(songs[1].duration, 1.5005);
    EXPECT_TRUE(LyricsWebApi::decodeNetEaseSongs(R"({"result":{}})").isEmpty());
    EXPECT_TRUE(LyricsWebApi::decodeNetEaseSongs("<html>").isEmpty());
}

TEST_F(LyricsWebApiTest, NetEaseLyricText)
{
    EXPECT_EQ(LyricsWebApi::netEaseLyricText(R"({"lrc":{"version":3,"lyric":"[00:01.00]x"},"code":200})"),
              QStringLiteral("[00:01.00]x"));
    // QString's == treats null and empty text as equal, so these checks only require that no text
    // comes back.
    EXPECT_EQ(LyricsWebApi::netEaseLyricText(R"({"lrc":{"lyric":5}})"), QString());
    EXPECT_EQ(LyricsWebApi::netEaseLyricText(R"({"nolyric":true})"), QString());
    EXPECT_EQ(LyricsWebApi::netEaseLyricText(""), QString());
}
