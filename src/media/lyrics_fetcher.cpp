/*
 * Finds timed lyrics for a track through a chain of web requests and keeps found lines and miss
 * times in tables backed by a cache file. A request is answered from the table, joined to a
 * running lookup of the same key, or starts a lookup; the result is then recorded, posted to
 * everyone waiting and saved after a delay. Prefetching sends a list of tracks through the same
 * chain one at a time, with pauses between lookups. The tables, the in-flight map and the unsaved
 * count are shared under m_lock, while queued calls land on the context object's thread. Lookups
 * and prefetches wait until the cache file has been read.
 */
#include "media/lyrics_fetcher.h"

#include "media/lrc_parser.h"
#include "media/lyrics_key.h"
#include "media/lyrics_matching.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/heap_retention.h"
#include "platform/http_client.h"
#include "platform/installed.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <coroutine>
#include <utility>

namespace halvane {

namespace {

// The only status of LRCLIB's exact lookup that carries its record.
constexpr int kLrcLibRecordStatus = 200;

} // namespace

// One started prefetch: its cancellation flag and the pause it sleeps in.
struct LyricsFetcher::PrefetchRun {
    explicit PrefetchRun(Scheduler& scheduler) : scheduler(scheduler) {}

    // Asks the task to stop before its next track; a task asleep in a pause
    // wakes at once (and ends).
    void cancel()
    {
        // Set before the resume below: the woken task tests this flag at once and leaves its loop.
        cancelled = true;
        if (sleeper) {
            scheduler.cancel(sleepTimer);
            sleepTimer = 0;
            // The handle is emptied before it is resumed, so neither the timer nor a second cancel
            // can resume it again. The task runs inside this call, and may reach its end before
            // cancel returns.
            std::exchange(sleeper, {}).resume();
        }
    }

    Scheduler& scheduler;
    bool cancelled = false;
    // Set by the task itself when it leaves its loop; cancelling alone does not set it.
    bool ended = false;
    Scheduler::TimerId sleepTimer = 0;
    // Filled only while the task sleeps in a pause; during a lookup it is empty, and cancel then
    // only sets the flag.
    std::coroutine_handle<> sleeper;
};

// A pause of the prefetch task that cancellation cuts short.
class LyricsFetcher::PrefetchPause {
public:
    PrefetchPause(std::shared_ptr<PrefetchRun> run, int delayMs) : m_run(std::move(run)), m_delayMs(delayMs) {}

    // A run that is already cancelled does not sleep at all, so no timer is started for it.
    bool await_ready() const noexcept { return m_run->cancelled; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_run->sleeper = handle;
        // The callback holds the run by shared pointer, so the state it touches outlives the
        // fetcher if need be. The id is cleared before the resume, because the resumed task may
        // enter its next pause and store a new id there.
        m_run->sleepTimer = m_run->scheduler.singleShot(m_delayMs, nullptr, [run = m_run] {
            run->sleepTimer = 0;
            if (auto sleeper = std::exchange(run->sleeper, {}))
                sleeper.resume();
        });
    }
    // A pause that ran out and one cut short look the same to the task, which therefore has to
    // test the cancelled flag after each pause.
    void await_resume() const noexcept {}

private:
    std::shared_ptr<PrefetchRun> m_run;
    int m_delayMs;
};

LyricsFetcher::LyricsFetcher(Scheduler& scheduler, Clock& clock, QString cacheFilePath, CacheLoad load)
    : m_scheduler(scheduler)
    , m_clock(clock)
    , m_cacheFilePath(std::move(cacheFilePath))
    , m_context(std::make_unique<QObject>())
    , m_pendingSave(scheduler)
{
    // Queued calls run on the thread the context lives on, so a fetcher built on another thread
    // still gets them on the application's thread.
    if (QCoreApplication* app = QCoreApplication::instance(); app && m_context->thread() != app->thread())
        m_context->moveToThread(app->thread());
    m_saveThread.setMaxThreadCount(1);   // saves are written in the order they were taken
    m_worker.setMaxThreadCount(1);

    // The file is read within the constructor here, so the tables are in place when it returns.
    if (load == CacheLoad::now) {
        adoptLoadedTables(readCacheFile());
        return;
    }
    // Cleared before the worker starts; cleared later, it could overwrite the 1 that adoption
    // stores and leave lookups waiting.
    m_loaded.storeRelease(0);
    m_worker.start([this] {
        std::optional<LyricsDiskPayload> payload = readCacheFile();
        // Dropped with the context when the fetcher is gone.
        QMetaObject::invokeMethod(
            m_context.get(), [this, payload = std::move(payload)]() mutable { adoptLoadedTables(std::move(payload)); },
            Qt::QueuedConnection);
    });
}

std::optional<LyricsDiskPayload> LyricsFetcher::readCacheFile()
{
    // Reading goes through the same m_unreadableFile that saveToDisk asks before it replaces the
    // file.
    return m_unreadableFile.read(m_cacheFilePath, "lyrics cache", &LyricsCacheFile::read);
}

LyricsFetcher::~LyricsFetcher()
{
    // A sleeping task is run to its end here, while the members it uses still exist. That end may
    // schedule a save, which is why the timer is stopped only afterwards.
    if (m_prefetchTask)
        m_prefetchTask->cancel();
    // Results still waiting for this timer are not written by the destructor; call flushSaves
    // first to keep them.
    m_pendingSave.stop();
    // Jobs on both pools capture this, so they have to finish before the members go.
    m_worker.waitForDone();
    m_saveThread.waitForDone();
}

LyricsFetcher& LyricsFetcher::shared()
{
    return Installed<LyricsFetcher>::require("LyricsFetcher");
}

void LyricsFetcher::adoptLoadedTables(std::optional<LyricsDiskPayload> payload)
{
    // Without a payload the tables stay empty, yet the fetcher still counts as loaded, so waiting
    // lookups go ahead.
    if (payload) {
        // Nothing is recorded before the tables are in: lookups wait for them.
        QMutexLocker locker(&m_lock);
        m_cache = std::move(payload->lyrics);
        m_misses = std::move(payload->misses);
    }
    // The flag is set before the waiting actions run: a held-back fetchLyrics tests it again and
    // would otherwise queue itself once more.
    m_loaded.storeRelease(1);
    // The list is moved out first, so an action that adds to m_afterLoad does not change the list
    // being walked.
    const QList<std::function<void()>> waiting = std::exchange(m_afterLoad, {});
    for (const auto& action : waiting)
        action();
}

// Runs the action at once on the caller's thread, or after loading in the order of the calls.
// m_afterLoad has no lock, so before loading ends this belongs on the context's thread.
void LyricsFetcher::whenLoaded(std::function<void()> action)
{
    if (isCacheLoaded())
        action();
    else
        m_afterLoad.append(std::move(action));
}

void LyricsFetcher::waitForWorker()
{
    m_worker.waitForDone();
    // Delivers what the finished jobs queued, such as the loaded tables, without returning to the
    // event loop; call it on the context's thread. A job that these deliveries start on the worker
    // is not waited for.
    QCoreApplication::sendPostedEvents(m_context.get());
}

QString LyricsFetcher::defaultCacheFilePath()
{
    return AppPaths::applicationSupportFile(QString::fromLatin1(LyricsCacheFile::kFileName));
}

// --- Text rules -------------------------------------------------------------

QString LyricsFetcher::cacheKey(const QString& title, const QString& artist)
{
    return LyricsKey::cacheKey(title, artist);
}

QList<LyricLine> LyricsFetcher::parseLRC(const QString& text)
{
    // The default mark applies, so a fraction counts only after a point: "[01:02.345]" is 62.345
    // seconds, while "[01:02:345]" is no stamp.
    return LrcParser::parse(text);
}

bool LyricsFetcher::isUsable(const QList<LyricLine>& lines, double duration)
{
    return LyricsMatching::isUsable(lines, duration);
}

QString LyricsFetcher::cleanTitle(const QString& title)
{
    return LyricsKey::cleanTitle(title);
}

QString LyricsFetcher::normalize(const QString& text)
{
    return LyricsKey::normalize(text);
}

QStringList LyricsFetcher::artistTokens(const QString& artist)
{
    return LyricsMatching::artistTokens(artist);
}

bool LyricsFetcher::artistsMatch(const QString& a, const QString& b)
{
    return LyricsMatching::artistsMatch(a, b);
}

// --- Judging replies --------------------------------------------------------

std::optional<QList<LyricLine>> LyricsFetcher::pickLrcLibRecord(const QList<LrcLibRecord>& records,
                                                                const QString& title, const QString& artist,
                                                                double duration)
{
    // The first record in reply order that passes every test wins; there is no ranking.
    for (const LrcLibRecord& record : records) {
        if (!record.syncedLyrics || record.syncedLyrics->isEmpty())
            continue;
        // Missing names are judged as empty and a missing duration as 0.
        if (!LyricsMatching::acceptsCandidate(title, artist, duration, record.trackName.value_or(QString()),
                                              record.artistName.value_or(QString()), record.duration.value_or(0)))
            continue;
        QList<LyricLine> lines = parseLRC(*record.syncedLyrics);
        // A record that matches but has unusable lines does not end the search; a later one may
        // still serve.
        if (isUsable(lines, duration))
            return lines;
    }
    return std::nullopt;
}

// Gives only the first accepted song. If its lyric later proves unusable, the chain does not come
// back for the next song.
std::optional<QString> LyricsFetcher::pickNetEaseSong(const QList<NetEaseSong>& songs, const QString& title,
                                                      const QString& artist, double duration)
{
    for (const NetEaseSong& song : songs) {
        if (LyricsMatching::acceptsCandidate(title, artist, duration, song.name, song.artists, song.duration))
            return QString::number(song.id);
    }
    return std::nullopt;
}

QList<LyricLine> LyricsFetcher::parseNetEaseLyric(const QByteArray& body)
{
    const QString text = LyricsWebApi::netEaseLyricText(body);
    return text.isEmpty() ? QList<LyricLine>() : parseLRC(text);
}

QString LyricsFetcher::netEaseArtistNames(const QJsonValue& song)
{
    return LyricsWebApi::netEaseArtistNames(song);
}

StepResult<QList<LyricLine>> LyricsFetcher::handleLrcLibGet(const HttpResponse& response, double duration)
{
    const QString step = QStringLiteral("LRCLIB get");
    // A reply that counts as ok but has another status carries no record, so it fails before its
    // body is decoded. Replies that are not ok go on to HttpClient::read, whose failure is passed
    // on.
    if (response.ok() && response.status != kLrcLibRecordStatus) {
        logStepFailure(lcLyrics(), step, StepFailure::badReply, response.failureDetail());
        return StepFailure::badReply;
    }
    const auto record = HttpClient::read<LrcLibRecord>(response, lcLyrics(), step, [](const QByteArray& body) {
        return LyricsWebApi::decodeLrcLibRecord(body);
    });
    if (!record)
        return *record.failure();
    // A record without synced lyrics becomes an empty list and is judged by isUsable like any
    // other.
    QList<LyricLine> lines = record->syncedLyrics ? parseLRC(*record->syncedLyrics) : QList<LyricLine>();
    if (!isUsable(lines, duration)) {
        logStepFailure(lcLyrics(), step, StepFailure::notFound, QStringLiteral("no usable synced lyrics"));
        return StepFailure::notFound;
    }
    return lines;
}

// --- The lookup chain -------------------------------------------------------

QCoro::Task<StepResult<QList<LyricLine>>> LyricsFetcher::fetchNetEaseLyric(QString songId, Scheduler& scheduler)
{
    // An id for which no request can be built ends as not found, without any network use.
    const std::optional<QNetworkRequest> request = LyricsWebApi::netEaseLyric(songId);
    if (!request)
        co_return StepFailure::notFound;
    const HttpResponse response = co_await HttpClient::send(*request, QByteArrayLiteral("GET"), {},
                                                            HttpClient::kMaximumReplyBytes, scheduler);
    // Any whole answer is read, whatever its status.
    co_return HttpClient::read<QList<LyricLine>>(
        response, lcLyrics(), QStringLiteral("NetEase lyric"),
        [](const QByteArray& body) {
            // Text that yields no lines is reported as a failed read, so success here means at
            // least one line. Whether the lines suit the track's duration is left to runChain.
            QList<LyricLine> lines = parseNetEaseLyric(body);
            return lines.isEmpty() ? std::nullopt : std::optional(std::move(lines));
        },
        HttpClient::Replies::anyStatus);
}

// The request is taken by value because the coroutine still needs it after the await, when the
// caller's object may be gone.
QCoro::Task<StepResult<QList<LyricLine>>> LyricsFetcher::searchLrcLib(LookupRequest request)
{
    const HttpResponse response =
        co_await HttpClient::send(LyricsWebApi::lrcLibSearch(request.title, request.artist), QByteArrayLiteral("GET"),
                                  {}, HttpClient::kMaximumReplyBytes, *request.scheduler);
    const QString step = QStringLiteral("LRCLIB search");
    const auto records = HttpClient::read<QList<LrcLibRecord>>(
        response, lcLyrics(), step, [](const QByteArray& body) { return LyricsWebApi::decodeLrcLibRecords(body); },
        HttpClient::Replies::anyStatus);
    if (!records)
        co_return *records.failure();
    std::optional<QList<LyricLine>> picked = pickLrcLibRecord(*records, request.title, request.artist, request.duration);
    if (!picked) {
        logStepFailure(lcLyrics(), step, StepFailure::notFound, QStringLiteral("no matching record"));
        co_return StepFailure::notFound;
    }
    co_return std::move(*picked);
}

QCoro::Task<StepResult<QString>> LyricsFetcher::searchNetEase(LookupRequest request)
{
    const HttpResponse response = co_await HttpClient::send(
        LyricsWebApi::netEaseSearch(), QByteArrayLiteral("POST"),
        LyricsWebApi::netEaseSearchBody(request.title, request.artist), HttpClient::kMaximumReplyBytes,
        *request.scheduler);
    const QString step = QStringLiteral("NetEase search");
    // Only the raw body is fetched here; a body without a matching song therefore ends below as
    // not found.
    const StepResult<QByteArray> body =
        HttpClient::bodyOf(response, lcLyrics(), step, HttpClient::Replies::anyStatus);
    if (!body)
        co_return *body.failure();
    std::optional<QString> songId = pickNetEaseSong(LyricsWebApi::decodeNetEaseSongs(*body), request.title,
                                                    request.artist, request.duration);
    if (!songId) {
        logStepFailure(lcLyrics(), step, StepFailure::notFound, QStringLiteral("no accepted song"));
        co_return StepFailure::notFound;
    }
    co_return std::move(*songId);
}

// Returns the first usable lines, or an empty list when every step failed. Network errors and
// absent lyrics look alike to the caller, and finishLookup records both as a miss.
QCoro::Task<QList<LyricLine>> LyricsFetcher::runChain(LookupRequest request, QPointer<QObject> alive)
{
    // Each step starts only when the one before it has failed; a fetcher
    // that went away (test instances) stops its lookups at the next step.
    // 1. The NetEase lyric of the track's own song id.
    if (request.netEaseSongId && !request.netEaseSongId->isEmpty()) {
        const StepResult<QList<LyricLine>> ownLines =
            co_await fetchNetEaseLyric(*request.netEaseSongId, *request.scheduler);
        // Lines that parse but do not suit the duration count as a failed step, and the chain
        // moves on to LRCLIB.
        if (ownLines && isUsable(*ownLines, request.duration))
            co_return ownLines.value();
        if (!alive)
            co_return QList<LyricLine>();
    }
    // 2. LRCLIB's exact lookup.
    const HttpResponse exact = co_await HttpClient::send(
        LyricsWebApi::lrcLibGet(request.title, request.artist, request.album, request.duration),
        QByteArrayLiteral("GET"), {}, HttpClient::kMaximumReplyBytes, *request.scheduler);
    const StepResult<QList<LyricLine>> exactLines = handleLrcLibGet(exact, request.duration);
    if (exactLines)
        co_return exactLines.value();
    if (!alive)
        co_return QList<LyricLine>();
    // 3. LRCLIB's search.
    const StepResult<QList<LyricLine>> searchLines = co_await searchLrcLib(request);
    if (searchLines)
        co_return searchLines.value();
    if (!alive)
        co_return QList<LyricLine>();
    // 4. NetEase's search, then 5. the lyric of the first accepted song.
    const StepResult<QString> songId = co_await searchNetEase(request);
    if (!songId || !alive)
        co_return QList<LyricLine>();
    const StepResult<QList<LyricLine>> lines = co_await fetchNetEaseLyric(songId.value(), *request.scheduler);
    // fetchNetEaseLyric only ensures that there are lines, so the duration test is made here as in
    // the first step.
    if (!lines || !isUsable(*lines, request.duration))
        co_return QList<LyricLine>();
    co_return lines.value();
}

// Calls the completion directly, even when the fetcher has gone in the meantime, and touches none
// of its tables.
QCoro::Task<> LyricsFetcher::runChainThen(LookupRequest request, QPointer<QObject> alive, Completion completion)
{
    QList<LyricLine> lines = co_await runChain(std::move(request), alive);
    completion(std::move(lines));
}

// Runs the bare chain: no cached lines are used, no running lookup is joined and nothing is
// recorded.
void LyricsFetcher::lookupChain(const QString& title, const QString& artist, const QString& album,
                                double duration, const std::optional<QString>& netEaseSongId,
                                Completion completion)
{
    LookupRequest request{title, artist, album, duration, netEaseSongId, &m_scheduler};
    runOnGuiThread([this, request = std::move(request), completion = std::move(completion)]() mutable {
        // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
        // without its Task object.
        runChainThen(std::move(request), QPointer<QObject>(m_context.get()), std::move(completion));
    });
}

// --- fetchLyrics and the tables ---------------------------------------------

void LyricsFetcher::fetchLyrics(const TrackInfo& track, Completion completion)
{
    // Before loading ends, the call is repeated from the start once the tables are in. It goes to
    // the context's thread first because whenLoaded keeps its list there.
    if (!isCacheLoaded()) {
        runOnGuiThread([this, track, completion = std::move(completion)]() mutable {
            whenLoaded([this, track, completion = std::move(completion)]() mutable {
                fetchLyrics(track, std::move(completion));
            });
        });
        return;
    }
    const QString key = cacheKey(track.title, track.artist);
    if (key.isEmpty()) {
        // No key means no lookup and no recorded miss, just an empty answer, still delivered
        // through the queue.
        post(std::move(completion), {});
        return;
    }
    QList<LyricLine> cached;
    {
        // The cache check and the in-flight check in one hold of the lock, so
        // a lookup that ends between them cannot be started a second time.
        QMutexLocker locker(&m_lock);
        const auto hit = m_cache.constFind(key);
        // An empty cached list counts as absent. Recorded misses are not consulted either: a
        // direct request tries again, and only prefetching honours the retry time.
        if (hit != m_cache.cend() && !hit->isEmpty()) {
            cached = *hit;
        } else if (const auto running = m_inFlight.find(key); running != m_inFlight.end()) {
            // The joining caller gets the result of the lookup already running, which uses the
            // first caller's album, duration and song id. That lookup may also be one that a
            // prefetch started.
            running->append(std::move(completion));
            return;
        } else {
            // The entry marks the key as running until recordResult takes it out, so every path
            // from here has to end in finishLookup while the fetcher lives.
            m_inFlight.insert(key, {std::move(completion)});
        }
    }
    if (!cached.isEmpty()) {
        post(std::move(completion), std::move(cached));
        return;
    }
    std::optional<QString> songId;
    if (track.neteaseOriginalId && !track.neteaseOriginalId->isEmpty())
        songId = track.neteaseOriginalId;
    LookupRequest request{track.title, track.artist, track.album, track.duration, songId, &m_scheduler};
    runOnGuiThread([this, key, request = std::move(request)]() mutable { runLookup(key, std::move(request)); });
}

QCoro::Task<> LyricsFetcher::runLookup(QString key, LookupRequest request)
{
    const QPointer<QObject> alive(m_context.get());
    const QList<LyricLine> lines = co_await runChain(std::move(request), alive);
    // With the context gone the fetcher is gone too, so no member may be touched from here on.
    if (!alive)
        co_return;
    finishLookup(key, lines);
}

// The locker parameter is there to make callers show that they hold m_lock; it is not used
// otherwise.
QList<LyricsFetcher::Completion> LyricsFetcher::recordResult(const QMutexLocker<QMutex>& held, const QString& key,
                                                             const QList<LyricLine>& lines)
{
    Q_UNUSED(held);
    // The key leaves the in-flight map in the same hold of the lock that stores the result, so
    // another thread sees either a running lookup or its outcome.
    QList<Completion> waiters = m_inFlight.take(key);
    if (!lines.isEmpty()) {
        m_cache.insert(key, lines);
        // A key that is found at last loses its old miss, so it does not stand in both tables.
        m_misses.remove(key);
    } else {
        m_misses.insert(key, nowSeconds());
    }
    return waiters;
}

void LyricsFetcher::finishLookup(const QString& key, const QList<LyricLine>& lines)
{
    QList<Completion> waiters;
    bool saveDue = false;
    {
        QMutexLocker locker(&m_lock);
        waiters = recordResult(locker, key, lines);
        ++m_unsavedResults;
        saveDue = saveDueAfterResult(locker);
    }
    if (saveDue)
        scheduleSave();
    // Waiters are posted after the lock is released; a prefetched key may have none.
    for (Completion& waiter : waiters)
        post(std::move(waiter), lines);
}

std::optional<QList<LyricLine>> LyricsFetcher::cachedLyrics(const QString& key) const
{
    QMutexLocker locker(&m_lock);
    // Unlike fetchLyrics, this hands back a stored empty list as it is.
    const auto it = m_cache.constFind(key);
    if (it == m_cache.cend())
        return std::nullopt;
    return *it;
}

std::optional<double> LyricsFetcher::missTime(const QString& key) const
{
    QMutexLocker locker(&m_lock);
    const auto it = m_misses.constFind(key);
    if (it == m_misses.cend())
        return std::nullopt;
    return *it;
}

bool LyricsFetcher::isInFlight(const QString& key) const
{
    QMutexLocker locker(&m_lock);
    return m_inFlight.contains(key);
}

// --- Saving -----------------------------------------------------------------

void LyricsFetcher::scheduleSave()
{
    if (QThread::currentThread() != m_context->thread()) {
        runOnGuiThread([this] { scheduleSave(); });
        return;
    }
    // The tables are copied when the timer fires, so results that arrive during the delay go into
    // the same file.
    m_pendingSave.startSingleShot(kSaveDelayMs, [this] { saveToDisk(); });
}

bool LyricsFetcher::saveDueAfterResult(const QMutexLocker<QMutex>& held) const
{
    Q_UNUSED(held);
    // Outside a prefetch each result asks for a save.
    if (!isPrefetching())
        return true;
    const qsizetype entries = m_cache.size() + m_misses.size();
    // During a prefetch the batch grows with the tables, since each save writes the whole file.
    // With 1000 entries and a divisor of, say, 50, a save is due at the 20th unsaved result; small
    // tables divide to 0, which the lower bound lifts to 1.
    return m_unsavedResults >= qMax<qsizetype>(1, entries / kPrefetchSaveBatchDivisor);
}

void LyricsFetcher::flushSaves()
{
    // Read before the stop, which ends the pending state.
    const bool pending = m_pendingSave.isActive();
    m_pendingSave.stop();
    bool unsaved = false;
    {
        QMutexLocker locker(&m_lock);
        // Catches prefetch results whose batch was not yet full and for which no timer was
        // started.
        unsaved = m_unsavedResults > 0;
    }
    if (pending || unsaved)
        saveToDisk();
    // Waits even when nothing new was saved, because an earlier write may still be running.
    waitForSaves();
}

void LyricsFetcher::saveToDisk()
{
    LyricsDiskPayload snapshot;
    {
        QMutexLocker locker(&m_lock);
        snapshot.lyrics = m_cache;    // copies share their data until written to
        snapshot.misses = m_misses;
        // Reset in the same hold of the lock as the copies: a result recorded later is not in this
        // snapshot and counts towards the next save.
        m_unsavedResults = 0;
    }
    m_saveThread.start([this, path = m_cacheFilePath, snapshot = std::move(snapshot)] {
        // A file that was there but could not be read is kept, never replaced.
        if (m_unreadableFile.clearForWrite(path) && LyricsCacheFile::write(path, snapshot))
            m_savesWritten.ref();
    });
}

void LyricsFetcher::waitForSaves()
{
    m_saveThread.waitForDone();
}

// --- Prefetch ---------------------------------------------------------------

void LyricsFetcher::prefetchLyrics(const QList<LibraryTrack>& tracks)
{
    // Done before the test for an empty list, so passing no tracks simply stops the running
    // prefetch.
    if (m_prefetchTask)
        m_prefetchTask->cancel();
    // Each call takes a new number. An older call still waiting for the file or the worker finds
    // that its number no longer matches and does nothing.
    const quint64 choice = ++m_prefetchChoice;
    if (tracks.isEmpty())
        return;
    whenLoaded([this, choice, tracks] {
        if (choice != m_prefetchChoice)
            return;   // a newer call replaced this one while the file was read
        const double now = nowSeconds();
        // Short lists are chosen on the spot; longer ones go to the worker, so that computing
        // their keys does not hold up this thread.
        if (tracks.size() < kWorkerChoiceMinTracks) {
            startPrefetch(choice, tracks, choosePrefetchTracks(tracks, now));
            return;
        }
        m_worker.start([this, choice, tracks, now] {
            QList<int> pending = choosePrefetchTracks(tracks, now);
            // The choice made and dropped a key for every track (a large
            // library's worth of texts): that goes back now, not with some
            // later release.
            HeapRetention::releaseThisThreadsFreedMemory();
            QMetaObject::invokeMethod(
                m_context.get(),
                [this, choice, tracks, pending = std::move(pending)]() mutable {
                    // Back on the context's thread the number is compared again, as a newer call
                    // may have come while the worker was choosing.
                    startPrefetch(choice, tracks, std::move(pending));
                },
                Qt::QueuedConnection);
        });
    });
}

QList<int> LyricsFetcher::choosePrefetchTracks(const QList<LibraryTrack>& tracks, double now) const
{
    QSet<QString> seen;
    QList<int> pending;   // indices into tracks, a worklist held for the whole prefetch
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const LibraryTrack& track = tracks.at(i);
        const QString key = cacheKey(track.title, track.artist);
        // Of several tracks with the same key only the first is kept.
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        bool skip = false;
        {
            // Locked for each track rather than around the loop, so other threads can reach the
            // tables while a large library is walked.
            QMutexLocker locker(&m_lock);
            const auto hit = m_cache.constFind(key);
            const auto miss = m_misses.constFind(key);
            // A miss blocks its key until exactly kMissRetrySeconds have passed; at that age it is
            // tried again. A miss time later than now, after the clock was set back, gives a
            // negative age and is skipped as well.
            skip = (hit != m_cache.cend() && !hit->isEmpty())
                || (miss != m_misses.cend() && now - *miss < kMissRetrySeconds);
        }
        if (!skip)
            pending.append(int(i));
    }
    pending.squeeze();
    return pending;
}

void LyricsFetcher::startPrefetch(quint64 choice, QList<LibraryTrack> tracks, QList<int> pending)
{
    if (choice != m_prefetchChoice || pending.isEmpty())
        return;

    qCInfo(lcLyrics, "Background lyrics prefetch scheduled for %ld uncached tracks", long(pending.size()));
    auto run = std::make_shared<PrefetchRun>(m_scheduler);
    // Kept so that cancel and isPrefetching can reach the run; the coroutine holds its own share.
    m_prefetchTask = run;
    prefetchTaskBody(std::move(run), std::move(tracks), std::move(pending));
}

QCoro::Task<> LyricsFetcher::prefetchTaskBody(std::shared_ptr<PrefetchRun> run, QList<LibraryTrack> tracks,
                                              QList<int> pending)
{
    // (The loop keeps no object across its awaits: g++ 12 has destroyed such
    // loop locals twice.)
    const QPointer<QObject> alive(m_context.get());
    // Cancelling during this first delay ends the task before any request is sent.
    co_await PrefetchPause(run, kPrefetchStartDelayMs);
    for (int i = 0; i < pending.size(); ++i) {
        if (run->cancelled || !alive)
            break;
        // Cancelling does not interrupt a lookup under way: it finishes and is recorded, so
        // callers who joined it still get their answer.
        const bool lookedUp = co_await prefetchTrack(tracks.at(pending.at(i)), alive);
        if (!lookedUp)
            continue;   // cached or in flight: no pause
        if (run->cancelled || !alive)
            break;      // a cancelled task ends without its pause
        co_await PrefetchPause(run, kPrefetchPauseMs);
    }
    // The run is shared, so this is valid even without the fetcher. It comes before the count is
    // read, so that later results are saved singly and not held back for a batch.
    run->ended = true;
    if (!alive)
        co_return;
    bool unsaved = false;
    {
        QMutexLocker locker(&m_lock);
        unsaved = m_unsavedResults > 0;
    }
    if (unsaved)   // the results of the prefetch's last batch
        scheduleSave();
}

QCoro::Task<bool> LyricsFetcher::prefetchTrack(LibraryTrack track, QPointer<QObject> alive)
{
    const QString key = cacheKey(track.title, track.artist);
    {
        QMutexLocker locker(&m_lock);
        const auto hit = m_cache.constFind(key);
        // Checked again because the list was chosen earlier, and a direct request may have fetched
        // or started this key since.
        if ((hit != m_cache.cend() && !hit->isEmpty()) || m_inFlight.contains(key))
            co_return false;
        // An empty waiter list still marks the key as running, and fetchLyrics can add its
        // completions to it.
        m_inFlight.insert(key, {});
    }
    LookupRequest request{track.title, track.artist, track.albumName, track.duration, std::nullopt, &m_scheduler};
    // Without a positive id the chain starts at LRCLIB's exact lookup.
    if (track.originalId > 0)
        request.netEaseSongId = QString::number(track.originalId);
    const QList<LyricLine> lines = co_await runChain(std::move(request), alive);
    if (!alive)
        co_return true;
    finishLookup(key, lines);
    co_return true;
}

bool LyricsFetcher::isPrefetching() const
{
    // A cancelled run still counts while its last lookup is under way.
    return m_prefetchTask && !m_prefetchTask->ended;
}

// --- Helpers ----------------------------------------------------------------

void LyricsFetcher::post(Completion completion, QList<LyricLine> lines) const
{
    // Queued even when the caller is on the context's thread, so a completion does not run inside
    // the call that asked for it. It is dropped if the context is destroyed first.
    QMetaObject::invokeMethod(
        m_context.get(),
        [completion = std::move(completion), lines = std::move(lines)] { completion(lines); },
        Qt::QueuedConnection);
}

void LyricsFetcher::runOnGuiThread(std::function<void()> action)
{
    // On the context's thread the action has finished when this returns; from another thread it
    // runs later, so it must own what it captures.
    if (QThread::currentThread() == m_context->thread())
        action();
    else
        QMetaObject::invokeMethod(m_context.get(), std::move(action), Qt::QueuedConnection);
}

double LyricsFetcher::nowSeconds() const
{
    // Keeps the milliseconds as a fraction: 1700000000250 ms gives 1700000000.25.
    return double(m_clock.nowMs()) / 1000.0;
}

} // namespace halvane
