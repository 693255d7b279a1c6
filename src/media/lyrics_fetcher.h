#pragma once

#include "model/library_track.h"
#include "model/lyric_line.h"
#include "model/track_info.h"
#include "media/lyrics_cache_file.h"
#include "media/lyrics_prefetcher.h"
#include "media/lyrics_web_api.h"
#include "platform/scheduler.h"
#include "platform/step_result.h"
#include "platform/unreadable_file_guard.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace halvane {

class Clock;
struct HttpResponse;

// Synchronized lyrics for a track (Parts 3.101 and 3.102): a chain of up to
// five requests to the NetEase web API and LRCLIB, every outcome remembered
// under a normalized key of title and artist, the tables kept in
// "lyrics_cache_v1.json" between runs, and a background prefetch that fills
// the cache one track at a time.
//
// Threads: the lookups, the prefetch and the timers run on the GUI thread
// (the network replies arrive there); `fetchLyrics` and the text rules may
// be called from any thread. One lock guards the cache, the misses and the
// in-flight keys; it is never held across a request, a completion or a save.
// The encode and write of a save run on a thread of their own, from a copy
// of the tables. The cache file may be read on a worker thread: until it is
// in, lookups and prefetches wait for it, and long prefetch lists have their
// keys worked out on that worker too.
//
// Saves: each result restarts a 1.5 s debounce, except during a prefetch,
// where results are written in batches (when the unwritten ones reach a
// sixteenth of the tables) and once when the prefetch ends, so a prefetch
// of k lookups over n cached keys writes O(k + n) bytes, not O(k * n).
class LyricsFetcher final : public LyricsPrefetcher {
public:
    using Completion = std::function<void(QList<LyricLine>)>;
    using DiskPayload = LyricsDiskPayload;
    using LrcLibRecord = LyricsWebApi::LrcLibRecord;
    using NetEaseSong = LyricsWebApi::NetEaseSong;

    // A save runs this long after the latest recorded result.
    static constexpr int kSaveDelayMs = 1500;
    // The prefetch waits this long before its first lookup...
    static constexpr int kPrefetchStartDelayMs = 3000;
    // ...and this long after each lookup.
    static constexpr int kPrefetchPauseMs = 1500;
    // A miss younger than this (seconds, 14 days) keeps the prefetch away.
    static constexpr double kMissRetrySeconds = 1209600;
    // During a prefetch a save is due once the unwritten results reach this
    // fraction (1/n) of the entries in the tables.
    static constexpr int kPrefetchSaveBatchDivisor = 16;
    // Prefetch lists this long or longer have their keys worked out on the
    // worker thread rather than inside prefetchLyrics.
    static constexpr int kWorkerChoiceMinTracks = 1000;

    // When the cache file is read: inside the constructor, or on a worker
    // thread, the tables being filled in on the GUI thread once it is read.
    enum class CacheLoad { now, inBackground };

    // Loads the cache file at `cacheFilePath` (missing or undecodable: empty
    // tables; a file there that cannot be read is left as it is, and kept
    // aside under a name of its own before the first save). The scheduler runs the save debounce and the prefetch pauses;
    // the clock stamps the misses; both must outlive the fetcher. Destroying
    // the fetcher (tests only) ends its prefetch, drops a pending save, waits
    // for a save being written, and ends running lookups at their next step.
    LyricsFetcher(Scheduler& scheduler, Clock& clock, QString cacheFilePath, CacheLoad load = CacheLoad::now);
    ~LyricsFetcher() override;

    LyricsFetcher(const LyricsFetcher&) = delete;
    LyricsFetcher& operator=(const LyricsFetcher&) = delete;

    // The fetcher of the run: the one the composition root built (which
    // writes what the fetcher has not written when the application quits).
    static LyricsFetcher& shared();

    // "Halvane/lyrics_cache_v1.json" in the Application Support folder.
    static QString defaultCacheFilePath();

    // --- Lookup, matching and LRC parsing ---

    // The lyrics of a track: the cached lines, or the lines the chain finds,
    // or an empty list. The completion is called once, always later on the
    // GUI thread (never inside this call). A call for a key whose lookup is
    // running (from another call or the prefetch) waits for that lookup and
    // gets its result; only one chain runs per key. May be called from any
    // thread.
    void fetchLyrics(const TrackInfo& track, Completion completion);

    // Runs the chain without touching the tables; the completion is called
    // once on the GUI thread when the chain ends (inside this call when no
    // request could be made). The NetEase song id is used only when it is
    // all ASCII digits.
    void lookupChain(const QString& title, const QString& artist, const QString& album, double duration,
                     const std::optional<QString>& netEaseSongId, Completion completion);

    static QString cacheKey(const QString& title, const QString& artist);
    static QList<LyricLine> parseLRC(const QString& text);
    static bool isUsable(const QList<LyricLine>& lines, double duration);
    static QString cleanTitle(const QString& title);
    static QString normalize(const QString& text);
    static QStringList artistTokens(const QString& artist);
    static bool artistsMatch(const QString& a, const QString& b);

    // The lines of the first LRCLIB record that passes the candidate rules
    // (synced lyrics present, title, variant words, artist, duration, usable
    // lines); nothing when none does.
    static std::optional<QList<LyricLine>> pickLrcLibRecord(const QList<LrcLibRecord>& records,
                                                            const QString& title, const QString& artist,
                                                            double duration);
    // The decimal id of the first NetEase song that passes the candidate
    // rules (title, variant words, artist, duration); nothing when none does.
    static std::optional<QString> pickNetEaseSong(const QList<NetEaseSong>& songs, const QString& title,
                                                  const QString& artist, double duration);
    // The parsed "lrc.lyric" of a NetEase lyric reply; empty when missing.
    static QList<LyricLine> parseNetEaseLyric(const QByteArray& body);
    static QString netEaseArtistNames(const QJsonValue& song);

    // --- Cache file and background prefetch ---

    // Cancels the running prefetch, then looks up, one at a time, the tracks
    // whose key is neither cached nor missed in the last 14 days: 3 s after
    // the call, with 1.5 s after each lookup. Call on the GUI thread.
    void prefetchLyrics(const QList<LibraryTrack>& tracks) override;

    // (Re)starts the 1.5 s debounce of the cache file save.
    void scheduleSave();
    // Writes at once whatever no save has written yet (a pending save
    // included) and waits until it is written. For the end of the run.
    void flushSaves();

    // The path of the cache file.
    QString cacheFileURL() const { return m_cacheFilePath; }

    // --- State, for views and tests ----------------------------------------

    std::optional<QList<LyricLine>> cachedLyrics(const QString& key) const;
    std::optional<double> missTime(const QString& key) const;
    bool isInFlight(const QString& key) const;
    bool isPrefetching() const;
    // False while the cache file is still being read in the background.
    bool isCacheLoaded() const { return m_loaded.loadAcquire() != 0; }
    // Blocks until the worker's work (the background read of the cache
    // file, long prefetch choices) is done and its results are in (tests).
    void waitForWorker();
    bool isSavePending() const { return m_pendingSave.isActive(); }
    // Blocks until every save handed to the save thread has been written.
    void waitForSaves();
    // Saves written to the file so far.
    int savesWritten() const { return m_savesWritten.loadAcquire(); }

private:
    struct LookupRequest {
        QString title;
        QString artist;
        QString album;
        double duration = 0;
        std::optional<QString> netEaseSongId;
        Scheduler* scheduler = nullptr;   // the fetcher's: the clock of each web step's deadline
    };
    struct PrefetchRun;
    class PrefetchPause;

    // `alive` follows the fetcher: the chain ends (empty) at its next step
    // once the fetcher has gone.
    static QCoro::Task<QList<LyricLine>> runChain(LookupRequest request, QPointer<QObject> alive);
    static QCoro::Task<> runChainThen(LookupRequest request, QPointer<QObject> alive, Completion completion);
    // The web steps of the chain; each logs its own failure.
    static QCoro::Task<StepResult<QList<LyricLine>>> fetchNetEaseLyric(QString songId, Scheduler& scheduler);
    static StepResult<QList<LyricLine>> handleLrcLibGet(const HttpResponse& response, double duration);
    static QCoro::Task<StepResult<QList<LyricLine>>> searchLrcLib(LookupRequest request);
    static QCoro::Task<StepResult<QString>> searchNetEase(LookupRequest request);

    QCoro::Task<> runLookup(QString key, LookupRequest request);
    // Runs `action` on the GUI thread once the cache file is in (at once
    // when it is). Call on the GUI thread.
    void whenLoaded(std::function<void()> action);
    void adoptLoadedTables(std::optional<LyricsDiskPayload> payload);
    // The positions in `tracks` of a prefetch's tracks: keys neither cached
    // nor missed in the last 14 days, each once. Any thread.
    QList<int> choosePrefetchTracks(const QList<LibraryTrack>& tracks, double now) const;
    // `tracks` is the (shared) list the positions in `pending` point into.
    void startPrefetch(quint64 choice, QList<LibraryTrack> tracks, QList<int> pending);
    // A save is due for a result just recorded (lock held).
    bool saveDueAfterResult(const QMutexLocker<QMutex>& held) const;
    QCoro::Task<> prefetchTaskBody(std::shared_ptr<PrefetchRun> run, QList<LibraryTrack> tracks,
                                   QList<int> pending);
    // One track of the prefetch; false when it was skipped (cached, or a
    // lookup for its key is running).
    QCoro::Task<bool> prefetchTrack(LibraryTrack track, QPointer<QObject> alive);

    // Records a chain's result with `m_lock` held (`held` is the proof):
    // the key leaves the in-flight table, a non-empty list is cached and its
    // miss removed, an empty list stamps a miss. Returns the key's waiters.
    QList<Completion> recordResult(const QMutexLocker<QMutex>& held, const QString& key,
                                   const QList<LyricLine>& lines);
    // Records, schedules the save and answers the key's waiters.
    void finishLookup(const QString& key, const QList<LyricLine>& lines);
    // The cache file's tables; none when it is missing or cannot be read.
    std::optional<LyricsDiskPayload> readCacheFile();
    void saveToDisk();
    void post(Completion completion, QList<LyricLine> lines) const;
    void runOnGuiThread(std::function<void()> action);
    double nowSeconds() const;

    Scheduler& m_scheduler;
    Clock& m_clock;
    const QString m_cacheFilePath;
    UnreadableFileGuard m_unreadableFile;   // the cache file, when it is there but cannot be read
    std::unique_ptr<QObject> m_context;   // lives on the GUI thread

    mutable QMutex m_lock;
    QHash<QString, QList<LyricLine>> m_cache;
    QHash<QString, double> m_misses;
    QHash<QString, QList<Completion>> m_inFlight;   // key -> callers waiting for its lookup

    int m_unsavedResults = 0;   // results no save has taken yet

    TimerHandle m_pendingSave;
    std::shared_ptr<PrefetchRun> m_prefetchTask;
    quint64 m_prefetchChoice = 0;   // the newest prefetchLyrics call; older choices are dropped
    QAtomicInt m_loaded{1};
    QList<std::function<void()>> m_afterLoad;   // GUI thread
    QThreadPool m_worker;       // the background read and long prefetch choices
    QThreadPool m_saveThread;
    QAtomicInt m_savesWritten;
};

} // namespace halvane
