/*
 * Feeds canned input to a LyricsFetcher and records what comes back. The builders turn plain
 * values into LRC text, JSON replies and tracks; a test hands the replies to the fixture's web
 * peer, gets a fetcher from newFetcher() and passes it Answers::completion(). Both endpoint
 * variables name the same server, so only the request path tells the two services apart. Network
 * replies need the real event loop, run by Answers::waitFor() or settle(), while the fetcher's own
 * time comes from the ManualScheduler.
 */
#pragma once

// Helpers of the lyrics fetcher tests: LRC texts, service replies, a fake
// web peer that plays both lyrics services, answer and log recorders.

#include "model/library_track.h"
#include "model/track_info.h"
#include "media/lyrics_fetcher.h"
#include "support/fake_web_server.h"
#include "support/manual_scheduler.h"
#include "support/temp_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace halvane::test {

// `count` lines, one every `step` seconds from `step` on.
inline QString lrcText(int count, double step = 10, const QString& word = QStringLiteral("line"))
{
    QString text = QStringLiteral("[ar:someone]\n");
    for (int i = 1; i <= count; ++i) {
        const double t = i * step;
        text += QStringLiteral("[%1:%2]%3 %4\n")
                    .arg(int(t) / 60, 2, 10, QLatin1Char('0'))
                    .arg(t - (int(t) / 60) * 60, 5, 'f', 2, QLatin1Char('0'))
                    .arg(word)
                    .arg(i);
    }
    return text;
}

inline QByteArray netEaseLyricReply(const QString& lrc)
{
    return QJsonDocument(QJsonObject{{"lrc", QJsonObject{{"version", 1}, {"lyric", lrc}}}, {"code", 200}})
        .toJson(QJsonDocument::Compact);
}

inline QJsonObject lrcLibRecord(const QString& title, const QString& artist, double duration, const QString& synced)
{
    // The duration goes in as seconds, whereas netEaseSong() takes milliseconds.
    return QJsonObject{{"id", 1}, {"trackName", title}, {"artistName", artist}, {"albumName", "Album"},
                       {"duration", duration}, {"plainLyrics", "x"}, {"syncedLyrics", synced}};
}

inline QJsonObject netEaseSong(qint64 id, const QString& name, const QStringList& artists, double durationMs)
{
    QJsonArray list;
    for (const QString& artist : artists)
        list.append(QJsonObject{{"id", 1}, {"name", artist}});
    return QJsonObject{{"id", id}, {"name", name}, {"artists", list}, {"duration", durationMs}};
}

inline QByteArray netEaseSearchReply(const QJsonArray& songs)
{
    return QJsonDocument(QJsonObject{{"result", QJsonObject{{"songs", songs}, {"songCount", songs.size()}}},
                                     {"code", 200}})
        .toJson(QJsonDocument::Compact);
}

inline QByteArray json(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

inline QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline TrackInfo trackInfo(const QString& title, const QString& artist, double duration = 200,
                           std::optional<QString> netEaseId = std::nullopt)
{
    TrackInfo track;
    track.title = title;
    track.artist = artist;
    track.album = QStringLiteral("Album");
    track.duration = duration;
    track.neteaseOriginalId = std::move(netEaseId);
    return track;
}

inline LibraryTrack libraryTrack(const QString& title, const QString& artist, qint64 originalId = 0,
                                 double duration = 200)
{
    LibraryTrack track;
    // The title doubles as the id, so two tracks with the same title also share their id.
    track.id = title;
    track.originalId = originalId;
    track.title = title;
    track.artist = artist;
    track.albumName = QStringLiteral("Album");
    track.duration = duration;
    return track;
}

// Collects the answers of fetchLyrics.
struct Answers {
    QList<QList<LyricLine>> received;

    LyricsFetcher::Completion completion()
    {
        // The callback keeps a pointer to this object, so the Answers must stay in place and
        // outlive every fetch that may still complete.
        return [this](QList<LyricLine> lines) { received.append(std::move(lines)); };
    }
    bool waitFor(int count, int timeoutMs = 5000)
    {
        // Returns false on timeout. More answers than `count` pass too, so a test for an exact
        // number has to check received.size() as well.
        return QTest::qWaitFor([&] { return received.size() >= count; }, timeoutMs);
    }
};

// Keeps the messages of the "halvane.lyrics" category while it lives.
class LyricsLog {
public:
    LyricsLog()
    {
        // The message handler is a plain function and reaches the collector through this static
        // pointer, so only one LyricsLog may live at a time.
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&LyricsLog::handle);
    }
    ~LyricsLog()
    {
        // The old handler goes back in before the pointer is cleared.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // Compares the text of the category, not its address. Messages of other categories are
        // dropped while the log lives, not passed on to the previous handler.
        if (s_lines && context.category && QByteArray(context.category) == "halvane.lyrics")
            s_lines->append(message);
    }

    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// One fake web peer for both lyrics services, virtual time and a
// temporary home with the cache file in it.
class LyricsFetcherTestBase : public ::testing::Test {
protected:
    LyricsFetcherTestBase()
    {
        // Set in the constructor, so the addresses are in place before a test body can create a
        // fetcher.
        home.setEnv("HALVANE_ENDPOINT_LRCLIB", web.baseUrl().toUtf8());
        home.setEnv("HALVANE_ENDPOINT_NETEASE", web.baseUrl().toUtf8());
    }

    QString cachePath() const { return home.dataHome() + QStringLiteral("/Halvane/lyrics_cache_v1.json"); }

    std::unique_ptr<LyricsFetcher> newFetcher()
    {
        // One scheduler fills both scheduler parameters, so the whole fetcher follows the same
        // virtual time. Fetchers made in one test also share the cache path.
        return std::make_unique<LyricsFetcher>(scheduler, scheduler, cachePath());
    }

    // The requests so far: their paths, with the id of lyric requests.
    QStringList paths() const
    {
        QStringList out;
        for (const RecordedRequest& request : web.requests()) {
            QString path = request.path;
            if (path == QStringLiteral("/api/song/lyric"))
                path += QStringLiteral("?id=") + request.query.queryItemValue(QStringLiteral("id"));
            out.append(path);
        }
        return out;
    }

    // Lets the event loop run (replies, queued answers) without moving
    // virtual time.
    static void settle(int ms = 100) { QTest::qWait(ms); }

    double nowSeconds() const { return double(scheduler.nowMs()) / 1000.0; }

    ManualScheduler scheduler;
    TempHome home;
    FakeWebServer web;
};

} // namespace halvane::test
