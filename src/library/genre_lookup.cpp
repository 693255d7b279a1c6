/*
 * Looks up genres through the iTunes search service for albums that are still on the pop shelf.
 * candidates() picks the albums; run() then sends one search at a time, reads a shelf from each
 * reply and hands the finds to apply in batches. The caller can abandon a run through isCurrent,
 * and finds not yet applied are then dropped.
 */
#include "library/genre_lookup.h"

#include "model/genre_classifier.h"
#include "platform/http_client.h"
#include "platform/logging.h"
#include "platform/scheduler.h"
#include "platform/service_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace halvane {

QList<GenreLookupCandidate> GenreLookup::candidates(const QList<LibraryTrack>& tracks)
{
    QList<GenreLookupCandidate> found;
    QSet<QString> seen;
    for (const LibraryTrack& track : tracks) {
        if (track.genre != GenreShelf::pop)
            continue;
        QString key = albumKey(track);
        // An album with twelve pop tracks gives one candidate, with the artist of the first of
        // them.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        found.append({std::move(key), track.artist, track.albumName});
        if (found.size() == kMaxCandidates)
            break;
    }
    return found;
}

QUrl GenreLookup::searchUrl(const QString& artist, const QString& albumName)
{
    // With both names empty only the joining space is left, which trims to nothing; run() skips
    // the empty address.
    const QString term = QString(artist + u' ' + albumName).trimmed();
    if (term.isEmpty())
        return {};
    // The term is one query value: "&", "=" and "+" inside it must not split
    // or alter the query, so everything but unreserved characters is encoded.
    QUrl url = ServiceEndpoints::url(ServiceEndpoints::Service::ITunes, QStringLiteral("/search"));
    // "A&B" and "C+D" become term=A%26B%20C%2BD.
    url.setQuery(QStringLiteral("term=") + QString::fromLatin1(QUrl::toPercentEncoding(term))
                 + QStringLiteral("&entity=album&limit=1"));
    return HttpClient::isWebUrl(url) ? url : QUrl();
}

std::optional<GenreShelf> GenreLookup::shelfFromReply(const QByteArray& body, const QString& artist)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that is not valid JSON gives an empty object and so an empty array, and ends as no
    // result.
    const QJsonArray results = document.object().value(QStringLiteral("results")).toArray();
    if (results.isEmpty() || !results.first().isObject())
        return std::nullopt;
    const QJsonValue genreName = results.first().toObject().value(QStringLiteral("primaryGenreName"));
    if (!genreName.isString())
        return std::nullopt;
    const GenreShelf shelf = mapITunesGenre(genreName.toString(), artist);
    // Candidates are on the pop shelf already, so this answer would change nothing.
    if (shelf == GenreShelf::pop)
        return std::nullopt;
    return shelf;
}

// The candidates are taken by value, so they live in the coroutine across its suspensions. The
// scheduler is only referenced and must outlive the run.
QCoro::Task<> GenreLookup::run(QList<GenreLookupCandidate> candidates, Scheduler& scheduler,
                               std::function<bool()> isCurrent, std::function<void(Updates)> apply)
{
    Updates pending;
    int sent = 0;
    for (const GenreLookupCandidate& candidate : std::as_const(candidates)) {
        if (!isCurrent())
            co_return;
        const QUrl url = searchUrl(candidate.artist, candidate.albumName);
        if (url.isEmpty())
            continue;

        QNetworkRequest request(url);
        request.setTransferTimeout(kRequestTimeoutMs);
        const HttpResponse response = co_await HttpClient::send(request);
        // Asked again because things may have changed while the request was under way.
        if (!isCurrent())
            co_return;
        // The status is not examined: any reply that names a genre counts.
        const StepResult<QByteArray> body =
            HttpClient::bodyOf(response, lcLibrary(), QStringLiteral("genre lookup"), HttpClient::Replies::anyStatus);
        if (const auto shelf = shelfFromReply(body.valueOr(QByteArray()), candidate.artist))
            pending.insert(candidate.albumKey, *shelf);

        ++sent;
        // Counts sent requests, not finds. The exchange leaves pending empty for the next batch.
        if (sent % kRequestsPerBatch == 0 && !pending.isEmpty())
            apply(std::exchange(pending, {}));
        co_await scheduler.sleep(kPauseAfterRequestMs);
    }
    // Covers the last, incomplete batch; isCurrent is asked again because the pause came after the
    // previous check.
    if (!pending.isEmpty() && isCurrent())
        apply(std::move(pending));
}

} // namespace halvane
