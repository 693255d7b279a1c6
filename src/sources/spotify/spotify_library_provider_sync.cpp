// The Web API library reads of SpotifyLibraryProvider.
#include "sources/spotify/spotify_library_provider.h"

#include "sources/spotify/spotify_library_parser.h"
#include "sources/spotify/spotify_page_walk.h"
#include "sources/spotify/spotify_web_client.h"

#include "platform/logging.h"

namespace halvane {

namespace {

// Longest piece of a reply body quoted in an error text.
constexpr int kShownBodyChars = 100;

// A playlist id as one path segment ("/", "?", "#" and "%" encoded).
QString pathSegment(const QString& id)
{
    // Percent-encoding yields pure ASCII, so the Latin-1 conversion loses nothing: "a/b" becomes
    // "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Ids that no encoding keeps in their segment: URLs resolve "." and "..".
bool isDotSegment(const QString& id)
{
    return id.isEmpty() || id == u"." || id == u"..";
}

// For the id "abc" and the listing "items" the path is /v1/playlists/abc/items. The id must have
// passed isDotSegment first, since encoding leaves dots as they are.
QUrl playlistListing(const QString& playlistId, const QString& listing)
{
    return SpotifyWebClient::apiUrl(QStringLiteral("/v1/playlists/") + pathSegment(playlistId) + u'/' + listing
                                    + QStringLiteral("?limit=50"));
}

} // namespace

// Without a token the list is empty. With one it starts with the liked songs entry, even when no
// page could be read, so callers can get a partial list without an error.
QCoro::Task<QList<NetEasePlaylistSummary>> SpotifyLibraryProvider::fetchPlaylists()
{
    const QPointer<SpotifyLibraryProvider> self(this);
    const std::optional<QString> token = co_await ensureValidToken();
    if (!self || !token)
        co_return QList<NetEasePlaylistSummary>();
    // The parser is given the user's id along with each page, so the profile is read first when
    // the id is not yet known.
    if (m_userId.isEmpty()) {
        co_await fetchProfile();
        if (!self)
            co_return QList<NetEasePlaylistSummary>();
    }
    QList<NetEasePlaylistSummary> result{SpotifyLibraryParser::likedSongsEntry()};
    const QByteArray verb = QByteArrayLiteral("GET");
    const QByteArray none;
    std::optional<QUrl> url = SpotifyWebClient::apiUrl(QStringLiteral("/v1/me/playlists?limit=50"));
    // The walk knows the first address from the start, so a link back to it ends the listing.
    SpotifyPageWalk walk(*url, kMaxPlaylistPages);
    // Each page read adds its playlists; a failing page keeps those read before it.
    while (url) {
        const QUrl address = *url;
        const std::optional<HttpResponse> response = co_await callApi(verb, address, none);
        if (!self || !response || !response->ok())
            break;
        const std::optional<QJsonObject> body = SpotifyWebClient::jsonObject(response->body);
        const std::optional<QList<NetEasePlaylistSummary>> own =
            body ? SpotifyLibraryParser::playlists(*body, m_userId) : std::nullopt;
        // A body that is no JSON object or holds no playlist listing ends the loop like a failed
        // request does.
        if (!own)
            break;
        result.append(*own);
        url = walk.next(*body);
    }
    // Overwritten after every walk, so a complete listing clears the mark left by an earlier one
    // that was cut. The early returns above keep the old value.
    if (self)
        m_playlistsLeftOut = walk.leftOut();
    co_return result;
}

// Returns whatever was read before a failure, so the list alone does not tell success from
// failure; the last error does. The parameters are taken by value because they must survive every
// suspension.
QCoro::Task<QList<LibraryTrack>> SpotifyLibraryProvider::fetchTracks(std::optional<QString> playlistId,
                                                                     std::function<void(QString)> progress)
{
    const QPointer<SpotifyLibraryProvider> self(this);
    QList<LibraryTrack> tracks;
    const std::optional<QString> token = co_await ensureValidToken();
    if (!self)
        co_return tracks;
    if (!token) {
        setLastError(kLoginExpired);
        co_return tracks;
    }
    // No id and the liked songs id mean the same listing. When this is false the optional holds a
    // value, which the dereferences below rely on.
    const bool liked = !playlistId || *playlistId == kLikedPlaylistId;
    if (!liked && isDotSegment(*playlistId)) {
        setLastError(std::nullopt);   // no such playlist: nothing to read
        co_return tracks;
    }
    const QByteArray verb = QByteArrayLiteral("GET");
    const QByteArray none;
    std::optional<QUrl> url = liked ? SpotifyWebClient::apiUrl(QStringLiteral("/v1/me/tracks?limit=50"))
                                    : playlistListing(*playlistId, QStringLiteral("items"));
    SpotifyPageWalk walk(*url, kMaxTrackPages);
    int page = 0;
    // Allows one switch of listing. Without it a 404 from the second listing would start the same
    // request again without end.
    bool fallbackUsed = false;
    while (url && url->isValid()) {
        // Pages are counted from 0 and shown from 1. A switch to the other listing shows the same
        // number again, since no page was read.
        if (progress)
            progress(QStringLiteral("正在同步 Spotify 曲库（第 %1 页）...").arg(page + 1));
        const QUrl address = *url;
        const std::optional<HttpResponse> response = co_await callApi(verb, address, none);
        if (!self)
            co_return tracks;
        if (!response) {
            // The token could not be renewed.
            setLastError(kLoginExpired);
            co_return tracks;
        }
        if (response->status == 401)
            co_return tracks;   // refused after a refresh: callApi asked for a new login
        // Must come before the status checks below, which only make sense for a request that was
        // answered.
        if (!response->answered()) {
            setLastError(SpotifyLibraryProvider::kUnreachable);
            co_return tracks;
        }
        if (!liked && !fallbackUsed && (response->status == 400 || response->status == 404)) {
            // Older playlists answer only on their /tracks listing.
            fallbackUsed = true;
            url = playlistListing(*playlistId, QStringLiteral("tracks"));
            // Marks the new address as read without using up a page of the cap, which only next()
            // counts.
            walk.restartAt(*url);
            continue;
        }
        if (!response->ok()) {
            // A 403, for instance, gives the status followed by at most kShownBodyChars characters
            // of the body, or by nothing when no prefix can be made.
            setLastError(QStringLiteral("Spotify API 返回 HTTP %1：").arg(response->status)
                         + SpotifyWebClient::bodyPrefix(response->body, kShownBodyChars).value_or(QString()));
            co_return tracks;
        }
        const std::optional<QJsonObject> body = SpotifyWebClient::jsonObject(response->body);
        const std::optional<QList<QJsonObject>> objects = body ? SpotifyLibraryParser::trackObjects(*body) : std::nullopt;
        if (!objects)
            break;
        // Each track gets the current list size as its index, so skipped objects leave no gaps: if
        // 2 of the first 50 give no track, the next page starts at 48.
        for (const QJsonObject& object : *objects) {
            if (std::optional<LibraryTrack> track = SpotifyLibraryParser::track(object, tracks.size()))
                tracks.append(*track);
        }
        // Called once per parsed page, as it also counts pages towards the cap. No value ends the
        // loop.
        url = walk.next(*body);
        ++page;
    }
    // Clears an error left by an earlier call. SpotifyLibrarySource::sync reads an empty list
    // without an error as a library with nothing in it.
    setLastError(std::nullopt);
    co_return tracks;
}

} // namespace halvane
