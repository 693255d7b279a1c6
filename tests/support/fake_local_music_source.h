#pragma once

#include "sources/local/local_music_source.h"

namespace halvane::test {

// A local music provider that answers from its public fields and counts calls.
class FakeLocalMusicSource final : public LocalMusicSource {
public:
    QList<QUrl> folders;
    LocalLibraryScan scanResult;
    QList<LocalScanProgress> progressToReport;
    bool playing = false;
    std::optional<QString> error;
    QString coverDir;

    int chooseFoldersCalls = 0;
    bool chooseFoldersResult = false;
    int resetCalls = 0;
    int loadCalls = 0;
    QList<LibraryTrack> lastKnownTracks;
    QList<LibraryTrack> played;
    int pauseCalls = 0;
    int toggleCalls = 0;
    QList<double> seeks;

    QString coverCacheDir() const override { return coverDir; }
    bool chooseFolders(bool) override
    {
        ++chooseFoldersCalls;
        return chooseFoldersResult;
    }
    void removeFolder(const QUrl& folder) override { folders.removeAll(folder); }
    void resetLibrary() override
    {
        ++resetCalls;
        folders.clear();
    }
    QCoro::Task<LocalLibraryScan> loadLibrary(QList<LibraryTrack> knownTracks,
                                              std::function<void(LocalScanProgress)> progress) override
    {
        ++loadCalls;
        lastKnownTracks = knownTracks;
        for (const LocalScanProgress& report : std::as_const(progressToReport))
            progress(report);
        co_return scanResult;
    }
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
    int skippedUnsupportedCount() const override { return 0; }
    std::optional<QString> lastError() const override { return error; }
};

} // namespace halvane::test
