#pragma once

#include "model/genre_shelf.h"
#include "model/library_track.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvane {

class Scheduler;

// One album the keyword rule could only file under pop.
struct GenreLookupCandidate {
    QString albumKey;
    QString artist;
    QString albumName;

    bool operator==(const GenreLookupCandidate&) const = default;
};

// The online second chance for albums on the pop shelf: asks the iTunes
// Search API for each album's primary genre, one request at a time with a
// pause after each, and hands the better shelves over in batches.
class GenreLookup final {
public:
    using Updates = QHash<QString, GenreShelf>;   // album key -> shelf

    static constexpr int kMaxCandidates = 120;
    static constexpr int kRequestsPerBatch = 12;
    static constexpr int kPauseAfterRequestMs = 280;
    static constexpr int kRequestTimeoutMs = 60'000;

    // The first pop track of each album, in track order, at most kMaxCandidates.
    static QList<GenreLookupCandidate> candidates(const QList<LibraryTrack>& tracks);

    // The search address for one album; an empty URL when the term
    // ("<artist> <album>", trimmed) is empty.
    static QUrl searchUrl(const QString& artist, const QString& albumName);

    // The better shelf a search reply names, or none (no genre, or pop).
    static std::optional<GenreShelf> shelfFromReply(const QByteArray& body, const QString& artist);

    // Looks the candidates up. `isCurrent` is asked after every wait: once it
    // says no, the run ends and pending results are dropped. `apply` receives
    // the results every kRequestsPerBatch requests and at the end, never empty.
    static QCoro::Task<> run(QList<GenreLookupCandidate> candidates, Scheduler& scheduler,
                             std::function<bool()> isCurrent, std::function<void(Updates)> apply);
};

} // namespace halvane
