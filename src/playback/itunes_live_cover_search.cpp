/*
 * Hands a live track's cover search to the iTunes search, with the application object passed
 * along, and forwards the answer, found or empty, unchanged to the caller's completion.
 */
#include "playback/itunes_live_cover_search.h"

#include "media/itunes_search.h"

#include <QCoreApplication>

namespace halvane {

void ITunesLiveCoverSearch::coverForLiveTrack(const QString& title, const QString& artist, const QString& album,
                                              std::function<void(std::optional<QUrl>)> completion)
{
    ITunesSearch::coverURL(title, artist, album, QCoreApplication::instance(),
                           [completion](const std::optional<QUrl>& url) { completion(url); });
}

} // namespace halvane
