#include "sources/local/local_folder_scan.h"

#include "sources/local/local_file_discovery.h"
#include "sources/local/local_track_builder.h"
#include "sources/local/natural_sort.h"
#include "platform/heap_retention.h"
#include "platform/native_path.h"

#include <QScopeGuard>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace halvane {

namespace {

const QString kPhaseDiscovering = QStringLiteral("正在发现本地音频文件...");
const QString kPhaseReading = QStringLiteral("正在读取封面与音频标签...");
const QString kPhaseArranging = QStringLiteral("正在整理唱片架与歌单...");
const QString kAllTracksName = QStringLiteral("全部本地音乐");
const QString kUnnamedFolder = QStringLiteral("本地文件夹");
constexpr int kAllTracksSpecialType = 5;

// Reading progress is reported for the first file, every this many files and
// the last one, so the GUI thread gets few updates.
constexpr int kProgressEvery = 4;

// How often the waiting scan looks at the cancel flag while readers work.
constexpr int kCancelPollMs = 20;

void report(const LocalScanProgressHandler& progress, const QString& phase, int completed, int total,
            const QString& fileName)
{
    if (progress)
        progress(LocalScanProgress{phase, completed, total, fileName});
}

QString fileNameOf(const QString& path)
{
    const QString shown = NativePath::displayText(path);
    return shown.mid(shown.lastIndexOf(u'/') + 1);
}

// The earlier track of a file when the file has not changed since: its
// modification time in milliseconds, as the walk saw it, equals the track's
// `addTime`.
const LibraryTrack* unchangedTrack(const LocalFolderScan::Request& request, const DiscoveredAudioFile& file)
{
    if (!file.modifiedMs || request.reusable.isEmpty())
        return nullptr;
    const auto earlier = request.reusable.constFind(LocalTrackBuilder::trackId(file.path));
    if (earlier == request.reusable.cend() || earlier->addTime != *file.modifiedMs)
        return nullptr;
    return &*earlier;
}

// Points every file at its track. An unchanged file points at its earlier
// track in the request, uncopied; the others are read into `slots` (one per
// file read) on at most kMaxConcurrentReaders threads, each finished file
// letting the next begin. Progress counts files in the order they finish. Returns false when
// cancelled.
bool readAll(const LocalFolderScan::Request& request, const LocalFileDiscovery::Result& found,
             std::vector<LibraryTrack>& slots, std::vector<const LibraryTrack*>& tracks,
             const std::atomic_bool& cancelled)
{
    const QList<DiscoveredAudioFile>& files = found.files;
    const QHash<QString, QString>& covers = found.covers;
    const int total = int(files.size());
    int completed = 0;
    auto finished = [&](int index) {
        ++completed;
        if (completed == 1 || completed % kProgressEvery == 0 || completed == total)
            report(request.progress, kPhaseReading, completed, total, fileNameOf(files.at(index).path));
    };

    QList<int> toRead;
    for (int index = 0; index < total; ++index) {
        if (cancelled.load(std::memory_order_relaxed))
            return false;
        const LibraryTrack* kept = unchangedTrack(request, files.at(index));
        tracks[size_t(index)] = kept;
        if (!kept) {
            toRead.append(index);
            continue;
        }
        finished(index);
    }
    if (toRead.isEmpty())
        return true;
    // One slot per file to read, in the order of `toRead`.
    slots.resize(size_t(toRead.size()));
    for (qsizetype position = 0; position < toRead.size(); ++position)
        tracks[size_t(toRead.at(position))] = &slots[size_t(position)];

    std::mutex mutex;
    std::condition_variable ready;
    std::vector<int> done;   // indices whose slot a reader has filled
    std::atomic_int next{0};
    QThreadPool readers;
    readers.setMaxThreadCount(LocalFolderScan::kMaxConcurrentReaders);
    const int toReadCount = int(toRead.size());
    for (int r = 0; r < qMin(LocalFolderScan::kMaxConcurrentReaders, toReadCount); ++r) {
        readers.start([&] {
            // Each reader reads in its own heap, whose freed top (the tag
            // reader's buffers of thousands of files) it keeps otherwise.
            const auto handBack = qScopeGuard([] { HeapRetention::releaseThisThreadsFreedMemory(); });
            while (!cancelled.load(std::memory_order_relaxed)) {
                const int position = next.fetch_add(1);
                if (position >= toReadCount)
                    return;
                const int index = toRead.at(position);
                const DiscoveredAudioFile& file = files.at(index);
                const auto cover = covers.constFind(file.folderKey);
                slots[size_t(position)] = request.readTrack(
                    file.path, request.coverCacheDir, cover == covers.cend() ? std::nullopt : std::optional(*cover));
                {
                    std::lock_guard lock(mutex);
                    done.push_back(index);
                }
                ready.notify_one();
            }
        });
    }

    std::vector<int> batch;
    while (completed < total) {
        {
            std::unique_lock lock(mutex);
            ready.wait_for(lock, std::chrono::milliseconds(kCancelPollMs),
                           [&] { return !done.empty() || cancelled.load(); });
            if (cancelled.load())
                break;
            batch.swap(done);
        }
        for (int index : batch)
            finished(index);
        batch.clear();
    }
    // Readers see the flag and stop after their current file; the pool waits
    // for them here, before the shared state above goes away.
    readers.waitForDone();
    return !cancelled.load();
}

LocalScanResult assemble(const QList<DiscoveredAudioFile>& files, const std::vector<const LibraryTrack*>& tracks,
                         int unsupportedCount)
{
    LocalScanResult result;
    result.unsupportedCount = unsupportedCount;
    // Count first, so no list grows (and copies its tracks) while filling.
    QStringList folderOrder;
    QHash<QString, QString> folderNames;
    QHash<QString, qsizetype> folderSizes;
    for (const DiscoveredAudioFile& file : files) {
        auto size = folderSizes.find(file.folderKey);
        if (size == folderSizes.end()) {
            folderSizes.insert(file.folderKey, 1);
            folderOrder.append(file.folderKey);
            folderNames.insert(file.folderKey, file.folderName);
        } else {
            ++*size;
        }
    }
    QHash<QString, QList<LibraryTrack>> byFolder;
    byFolder.reserve(folderOrder.size());
    for (const QString& key : std::as_const(folderOrder))
        byFolder[key].reserve(folderSizes.value(key));
    QList<LibraryTrack> allTracks;
    allTracks.reserve(qsizetype(tracks.size()));
    for (size_t i = 0; i < tracks.size(); ++i) {
        const DiscoveredAudioFile& file = files.at(qsizetype(i));
        const LibraryTrack& track = *tracks[i];
        byFolder[file.folderKey].append(track);
        allTracks.append(track);
    }

    if (!allTracks.isEmpty())
        result.playlists.append({LocalMusicSource::kAllTracksPlaylistId, 0, kAllTracksName, int(allTracks.size()),
                                 kAllTracksSpecialType, allTracks.first().coverURL});
    if (folderOrder.size() >= 2) {
        auto nameOf = [&folderNames](const QString& key) {
            const QString name = folderNames.value(key);
            return name.isEmpty() ? key : name;
        };
        naturalSort(folderOrder, nameOf);
        for (const QString& key : folderOrder) {
            const QList<LibraryTrack>& folderTracks = byFolder[key];
            const QString name = folderNames.value(key);
            result.playlists.append({key, 0, name.isEmpty() ? kUnnamedFolder : name, int(folderTracks.size()), 0,
                                     folderTracks.first().coverURL});
        }
    }
    result.tracksByPlaylist = std::move(byFolder);
    result.tracksByPlaylist.insert(LocalMusicSource::kAllTracksPlaylistId, std::move(allTracks));
    return result;
}

} // namespace

LocalScanResult LocalFolderScan::run(const Request& request, const std::atomic_bool& cancelled)
{
    report(request.progress, kPhaseDiscovering, 0, 0, {});
    LocalFileDiscovery::Result found = LocalFileDiscovery::discover(request.folders, cancelled, request.reusable.size());
    LocalScanResult empty;
    empty.unsupportedCount = found.unsupportedCount;
    if (cancelled.load() || found.files.isEmpty())
        return empty;

    const int total = int(found.files.size());
    report(request.progress, kPhaseReading, 0, total, fileNameOf(found.files.first().path));

    std::vector<LibraryTrack> slots;
    std::vector<const LibraryTrack*> tracks(static_cast<size_t>(total));
    if (!readAll(request, found, slots, tracks, cancelled))
        return empty;

    report(request.progress, kPhaseArranging, total, total, {});
    return assemble(found.files, tracks, found.unsupportedCount);
}

} // namespace halvane
