#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QNetworkRequest>
#include <QString>

#include <optional>

namespace halvane {

// The requests and replies of the two lyrics services, the
// LRCLIB API and the NetEase web API, at their `ServiceEndpoints` base
// addresses. Outside text (titles, artists, albums) is percent-encoded in
// full, so that "&", "=", "+", "#" and "%" stay inside their value; a
// NetEase song id goes into an address only when it is all ASCII digits.
// Pure; callable from any thread.
class LyricsWebApi final {
public:
    static constexpr int kLrcLibTimeoutMs = 6000;
    static constexpr int kNetEaseSearchTimeoutMs = 6000;
    static constexpr int kNetEaseLyricTimeoutMs = 5000;
    static constexpr int kNetEaseSearchLimit = 6;

    static const QByteArray& lrcLibUserAgent();    // "Halvane/0.6.6 (Linux)"
    static const QByteArray& netEaseUserAgent();   // "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)"

    // GET /api/get: track_name, artist_name and album_name unchanged,
    // duration truncated to whole seconds (0 when it is not finite or does
    // not fit a 64-bit integer).
    static QNetworkRequest lrcLibGet(const QString& title, const QString& artist, const QString& album,
                                     double duration);

    // GET /api/search: track_name = cleanTitle(title) (the title when that
    // is empty), artist_name unchanged.
    static QNetworkRequest lrcLibSearch(const QString& title, const QString& artist);

    // POST /api/search/get with the form body netEaseSearchBody().
    static QNetworkRequest netEaseSearch();
    // "s=<cleaned title> <artist>&type=1&limit=6", percent-encoded, UTF-8.
    static QByteArray netEaseSearchBody(const QString& title, const QString& artist);

    // GET /api/song/lyric?id=<id>&lv=1&kv=1&tv=-1; nothing when the id is
    // not all ASCII digits or the address is not valid.
    static std::optional<QNetworkRequest> netEaseLyric(const QString& songId);

    static bool isNetEaseSongId(const QString& songId);

    // The value percent-encoded in full (everything but A-Z a-z 0-9 - . _ ~).
    static QByteArray encodeComponent(const QString& value);

    // One LRCLIB record; every member may be absent or null.
    struct LrcLibRecord {
        std::optional<QString> trackName;
        std::optional<QString> artistName;
        std::optional<double> duration;
        std::optional<QString> syncedLyrics;
        std::optional<QString> plainLyrics;
    };

    // A JSON object whose named members, where present and not null, have
    // their types (strings, a number for "duration"); nothing otherwise.
    static std::optional<LrcLibRecord> decodeLrcLibRecord(const QJsonValue& value);
    static std::optional<LrcLibRecord> decodeLrcLibRecord(const QByteArray& body);
    // A JSON array of records; nothing when the body or any record does not
    // decode.
    static std::optional<QList<LrcLibRecord>> decodeLrcLibRecords(const QByteArray& body);

    // One song of a NetEase search reply.
    struct NetEaseSong {
        qint64 id = 0;
        QString name;
        QString artists;     // netEaseArtistNames()
        double duration = 0; // seconds
    };

    // The songs of `result.songs`, in order; songs without an integer "id"
    // are left out; an unexpected shape gives an empty list.
    static QList<NetEaseSong> decodeNetEaseSongs(const QByteArray& body);

    // The "name" strings of the song's "artists", joined with " / ".
    static QString netEaseArtistNames(const QJsonValue& song);

    // The "lrc.lyric" text of a NetEase lyric reply; empty when missing.
    static QString netEaseLyricText(const QByteArray& body);
};

} // namespace halvane
