/*
 * Stands in for local file playback and folder scanning, with the answers set by a test. A scan
 * notes its arguments, sends the prepared progress reports, waits at the gate if there is one, and
 * then returns the prepared result. Counters for running scans show whether the code under test
 * lets scans overlap. Playing, pausing and toggling share one flag, and the folder list changes
 * only through removal, a reset or the test itself.
 */
#pragma once

#include "sources/local/local_music_source.h"

#include <algorithm>
#include <functional>

namespace halvane::test {

// The id of the all-tracks list a scan reports first, as stored.
inline const QString kAllLocalTracks = QStringLiteral("__LOCAL_ALL__");

// A local music provider that answers from its public fields and counts calls.
class FakeLocalMusicSource final : public LocalMusicSource {
public:
    QList<QUrl> folders;
    LocalLibraryScan scanResult;
    QList<LocalScanProgress> progressToReport;
    int skipped = 0;
    // When set, a scan awaits it after its reports and before it returns.
    std::function<QCoro::Task<>()> scanGate;
    bool playing = false;
    std::optional<QString> error;
    QString coverDir;

    int chooseFoldersCalls = 0;
    bool chooseFoldersResult = false;
    int resetCalls = 0;
    int loadCalls = 0;
    int cancelScanCalls = 0;
    int runningScans = 0;
    int mostScansAtOnce = 0;
    std::function<void(LocalScanProgress)> lastProgress;
    QList<LibraryTrack> lastKnownTracks;
    QList<LibraryTrack> played;
    int pauseCalls = 0;
    int toggleCalls = 0;
    QList<double> seeks;

    QString coverCacheDir() const override { return coverDir; }
    // Returns the prepared answer and adds no folder, so a test that expects new folders fills
    // `folders` itself.
    bool chooseFolders(bool) override
    {
        ++chooseFoldersCalls;
        return chooseFoldersResult;
    }
    void removeFolder(const QUrl& folder) override { folders.removeAll(folder); }
    // Clears the folders but leaves `scanResult`, so a later scan still returns the same tracks
    // unless the test changes it.
    void resetLibrary() override
    {
        ++resetCalls;
        folders.clear();
    }
    QCoro::Task<LocalLibraryScan> loadLibrary(QList<LibraryTrack> knownTracks,
                                              std::function<void(LocalScanProgress)> progress) override
    {
        ++loadCalls;
        // Raises the running count first and then keeps the peak: with one scan held at the gate,
        // a second start makes both numbers 2, and the peak stays 2 after they end.
        mostScansAtOnce = std::max(mostScansAtOnce, ++runningScans);
        lastKnownTracks = knownTracks;
        // Kept beyond the scan, so a test can send a late report through it.
        lastProgress = progress;
        for (const LocalScanProgress& report : std::as_const(progressToReport))
            progress(report);
        if (scanGate)
            co_await scanGate();
        // Lowered after the gate, so a held scan counts as running.
        --runningScans;
        co_return std::as_const(scanResult);   // a plain lvalue would be moved out by QCoro
    }
    // Counts the request only; a scan held at the gate goes on until the gate opens.
    void cancelScan() override { ++cancelScanCalls; }
    void play(const LibraryTrack& track) override
    {
        played.append(track);
        playing = true;
    }
    void pause() override
    {
        ++pauseCalls;
        playing = false;
    }
    void togglePlayPause() override
    {
        ++toggleCalls;
        playing = !playing;
    }
    void seek(double seconds) override { seeks.append(seconds); }

    bool isPlaying() const override { return playing; }
    QList<QUrl> folderURLs() const override { return folders; }
    int skippedUnsupportedCount() const override { return skipped; }
    std::optional<QString> lastError() const override { return error; }
    double currentTime() const override { return time; }
    double currentDuration() const override { return duration; }
    QString currentSongTitle() const override { return title; }

    double time = 0;
    double duration = 0;
    QString title;
};

} // namespace halvane::test
