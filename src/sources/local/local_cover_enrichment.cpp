#include "sources/local/local_cover_enrichment.h"

#include "library/shelf_builder.h"
#include "media/cover_image_loader.h"
#include "media/online_cover_lookup.h"
#include "platform/executor.h"
#include "platform/heap_retention.h"
#include "platform/scheduler.h"

#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace halvane {

struct LocalCoverEnrichment::Run {
    explicit Run(Scheduler& scheduler) : applyTimer(scheduler), saveTimer(scheduler) {}

    QList<RecordAlbumItem> albums;
    Lookups lookups;
    Shelf shelf;
    QList<FoundCover> found;   // covers not yet on the shelf
    bool unsaved = false;      // covers on the shelf since its last write
    TimerHandle applyTimer;    // runs while covers wait in `found`
    TimerHandle saveTimer;     // runs while the shelf has unwritten covers
    bool cancelled = false;
    bool finished = false;
};

namespace {

// Drawing and writing a cover takes a while: off the GUI thread.
QCoro::Task<std::optional<QUrl>> generateOffThread(QString key, QString title, QString subtitle)
{
    const QFuture<std::optional<QUrl>> drawing = QtConcurrent::run(QThreadPool::globalInstance(), [key, title, subtitle] {
        return OnlineCoverLookup::generatePlaceholderCover(key, title, subtitle);
    });
    co_return co_await drawing;
}

// The same on a thread of the caller's: text drawn on a thread loads fonts
// for that thread alone, so the covers of a run share one thread's fonts
// (which go when it ends) instead of loading them in every pool thread.
QCoro::Task<std::optional<QUrl>> generateOn(Executor& drawing, QString key, QString title, QString subtitle)
{
    auto promise = std::make_shared<QPromise<std::optional<QUrl>>>();
    const QFuture<std::optional<QUrl>> drawn = promise->future();
    promise->start();
    drawing.post([promise, key, title, subtitle] {
        promise->addResult(OnlineCoverLookup::generatePlaceholderCover(key, title, subtitle));
        promise->finish();
    });
    co_return co_await drawn;
}

} // namespace

LocalCoverEnrichment::Lookups LocalCoverEnrichment::Lookups::standard(CoverImageLoader* covers, Executor* drawing)
{
    Lookups lookups{&OnlineCoverLookup::fetchOnlineCoverURL, &generateOffThread, {}, {}};
    if (drawing) {
        lookups.generate = [drawing](QString key, QString title, QString subtitle) {
            return generateOn(*drawing, std::move(key), std::move(title), std::move(subtitle));
        };
        // Each picture is drawn and freed in the drawing thread's own heap,
        // which keeps its freed top otherwise.
        lookups.ended = [drawing] { drawing->post(&HeapRetention::releaseThisThreadsFreedMemory); };
    }
    // A web cover is downloaded to the disk cache; neither it nor a cover
    // file (a generated one) is decoded ahead: a run over a large library
    // would fill the memory cache with pictures of records nobody looks at,
    // and a record on screen reads its file when it is drawn.
    if (covers)
        lookups.preload = [covers](QString address, QString cacheKey) { covers->prefetch(address, cacheKey); };
    return lookups;
}

LocalCoverEnrichment::LocalCoverEnrichment(Scheduler& scheduler) : m_scheduler(scheduler)
{
}

LocalCoverEnrichment::~LocalCoverEnrichment()
{
    if (m_run) {
        m_run->cancelled = true;
        release(*m_run);
    }
}

QList<RecordAlbumItem> LocalCoverEnrichment::candidates(const QList<LibraryTrack>& tracks)
{
    ShelfBuilder albums;
    albums.setTracks(tracks);
    QList<RecordAlbumItem> result;
    for (RecordAlbumItem& album : albums.build({}, BrowseGroupingMode::byAlbum, {}).allDisplayItems) {
        if (!album.coverURL || album.coverURL->isEmpty())
            result.append(std::move(album));
    }
    return result;
}

void LocalCoverEnrichment::start(QList<RecordAlbumItem> albums, Lookups lookups, Shelf shelf)
{
    cancel();
    if (albums.isEmpty())
        return;
    m_run = std::make_shared<Run>(m_scheduler);
    m_run->albums = std::move(albums);
    m_run->lookups = std::move(lookups);
    m_run->shelf = std::move(shelf);
    work(m_run, m_scheduler);
}

void LocalCoverEnrichment::cancel()
{
    if (!m_run)
        return;
    const std::shared_ptr<Run> run = std::exchange(m_run, nullptr);
    if (run->finished || run->cancelled)
        return;
    run->cancelled = true;
    flush(*run);
    release(*run);
}

bool LocalCoverEnrichment::isRunning() const
{
    return m_run && !m_run->finished && !m_run->cancelled;
}

QCoro::Task<> LocalCoverEnrichment::work(std::shared_ptr<Run> run, Scheduler& scheduler)
{
    for (qsizetype i = 0; i < run->albums.size(); ++i) {
        if (run->cancelled)
            co_return;
        co_await coverOne(*run, i);
        co_await scheduler.sleep(kPauseAfterRecordMs);
    }
    if (run->cancelled)
        co_return;
    run->finished = true;
    flush(*run);
    release(*run);
}

QCoro::Task<> LocalCoverEnrichment::coverOne(Run& run, qsizetype index)
{
    // Each lookup is made first and awaited apart: g++ 12 destroys argument
    // temporaries of an awaited call twice when the call suspends.
    const RecordAlbumItem& album = run.albums.at(index);
    const LibraryTrack& first = album.tracks.first();
    const QCoro::Task<std::optional<QUrl>> online = run.lookups.fetchOnline(first.title, first.artist);
    std::optional<QUrl> address = co_await online;
    if (run.cancelled)
        co_return;
    if (!address) {
        const QCoro::Task<std::optional<QUrl>> generated = run.lookups.generate(album.id, album.title, album.subtitle);
        address = co_await generated;
    }
    if (run.cancelled || !address || !run.shelf.isCurrent())
        co_return;
    run.found.append({album.id, address->toString(QUrl::FullyEncoded)});
    // A cover found after a quiet spell shows at once; those found while the
    // shelf changed less than kApplyIntervalMs ago join the next change.
    if (!run.applyTimer.isActive())
        applyAndHold(run);
}

void LocalCoverEnrichment::applyAndHold(Run& run)
{
    applyFound(run);
    if (run.cancelled || run.finished)
        return;
    run.applyTimer.startSingleShot(kApplyIntervalMs, [&run] {
        if (!run.found.isEmpty())
            applyAndHold(run);
    });
}

void LocalCoverEnrichment::applyFound(Run& run)
{
    if (run.found.isEmpty() || !run.shelf.isCurrent())
        return;
    // Taken first: what follows a change of the shelf may cancel this run.
    const QList<FoundCover> covers = std::exchange(run.found, {});
    if (!run.shelf.apply(covers))
        return;
    run.unsaved = true;
    if (!run.saveTimer.isActive() && !run.cancelled && !run.finished)
        run.saveTimer.startSingleShot(kCacheWriteIntervalMs, [&run] { saveIfPending(run); });
}

void LocalCoverEnrichment::release(Run& run)
{
    if (run.lookups.ended)
        std::exchange(run.lookups.ended, {})();
    // The records share the track list of the shelf they were found on: a
    // run that waits out its pause (or a lookup) after it ended must not
    // keep that list, a whole library's worth, alive.
    run.albums = {};
    run.found = {};
    run.applyTimer.stop();
    run.saveTimer.stop();
}

void LocalCoverEnrichment::saveIfPending(Run& run)
{
    if (run.unsaved && run.shelf.isCurrent())
        run.shelf.save();
    run.unsaved = false;
}

void LocalCoverEnrichment::flush(Run& run)
{
    applyFound(run);
    saveIfPending(run);
}

} // namespace halvane
