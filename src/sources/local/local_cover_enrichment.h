#pragma once

#include "model/library_track.h"
#include "model/record_album_item.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace halvane {

class CoverImageLoader;
class Executor;
class Scheduler;

// Gives every local album without a cover an online cover, else a generated
// one, one album at a time with a pause after each. Every change of the
// shelf rebuilds a whole library's records on the GUI thread, and every
// write of the cache writes all of it: covers found are put on the shelf
// together, at most every kApplyIntervalMs, and the cache is written at most
// every kCacheWriteIntervalMs while covers come in, and once more at the end
// (or when the run is cancelled) when covers are still unwritten. Albums are
// found by album key, whatever the shelf's grouping and search. Runs on the
// GUI thread; only the cover drawing leaves it.
class LocalCoverEnrichment final {
public:
    static constexpr int kPauseAfterRecordMs = 280;
    static constexpr int kApplyIntervalMs = 2'000;
    static constexpr int kCacheWriteIntervalMs = 10'000;

    // A cover found for an album (by album key).
    struct FoundCover {
        QString albumId;
        QString address;
    };

    // Where covers come from.
    struct Lookups {
        std::function<QCoro::Task<std::optional<QUrl>>(QString title, QString artist)> fetchOnline;
        std::function<QCoro::Task<std::optional<QUrl>>(QString key, QString title, QString subtitle)> generate;
        // Starts loading a picture into the cover cache under `cacheKey`.
        std::function<void(QString address, QString cacheKey)> preload;
        // Called once when a run has ended or was cancelled.
        std::function<void()> ended;

        // The online lookup, the generated cover drawn on `drawing` (not
        // owned; none: Qt's pool), whose freed memory goes back when a run
        // ends, and `covers` (not owned; none: nothing is preloaded).
        static Lookups standard(CoverImageLoader* covers = nullptr, Executor* drawing = nullptr);
    };

    // The shelf the covers go to.
    struct Shelf {
        // Puts each cover on its album's cover-less tracks, in one change of
        // the shelf; true when any track changed.
        std::function<bool(const QList<FoundCover>& covers)> apply;
        std::function<void()> save;
        // The shelf is still the one the run was started for.
        std::function<bool()> isCurrent;
    };

    explicit LocalCoverEnrichment(Scheduler& scheduler);
    ~LocalCoverEnrichment();
    LocalCoverEnrichment(const LocalCoverEnrichment&) = delete;
    LocalCoverEnrichment& operator=(const LocalCoverEnrichment&) = delete;

    // One record per album key, in shelf order, whose cover is missing or empty.
    static QList<RecordAlbumItem> candidates(const QList<LibraryTrack>& tracks);

    // Cancels the running lookup, then starts one over `albums` (none for
    // an empty list).
    void start(QList<RecordAlbumItem> albums, Lookups lookups, Shelf shelf);

    // Stops the running lookup; unwritten covers are saved while the shelf is current.
    void cancel();

    bool isRunning() const;

private:
    struct Run;
    static QCoro::Task<> work(std::shared_ptr<Run> run, Scheduler& scheduler);
    // `run` is kept alive by the awaiting work(); the album is not touched
    // again once the run is cancelled.
    static QCoro::Task<> coverOne(Run& run, qsizetype index);
    // Drops the records and timers of a run that has ended or was cancelled.
    static void release(Run& run);
    // Puts the covers found since the last change on the shelf.
    static void applyFound(Run& run);
    // Applies the covers found and holds the next ones back for kApplyIntervalMs.
    static void applyAndHold(Run& run);
    static void saveIfPending(Run& run);
    // Applies what was found and writes what is unwritten, now.
    static void flush(Run& run);

    Scheduler& m_scheduler;
    std::shared_ptr<Run> m_run;
};

} // namespace halvane
