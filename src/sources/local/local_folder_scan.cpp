#include "sources/local/local_folder_scan.h"

#include "sources/local/folder_cover_finder.h"
#include "sources/local/local_file_discovery.h"
#include "sources/local/local_file_time.h"
#include "sources/local/local_track_id.h"
#include "sources/local/natural_sort.h"

#include <QFileInfo>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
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
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The cover picture of every folder that holds files, looked up once per
// folder before any file is read.
QHash<QString, QString> folderCovers(const QList<DiscoveredAudioFile>& files)
{
    QHash<QString, QString> covers;
    QSet<QString> looked;
    for (const DiscoveredAudioFile& file : files) {
        if (looked.contains(file.folderKey))
            continue;
        looked.insert(file.folderKey);
        if (std::optional<QString> cover = FolderCoverFinder::find(file.folderKey))
            covers.insert(file.folderKey, *cover);
    }
    return covers;
}

// Reads the files on at most kMaxConcurrentReaders threads; each finished file
// lets the next one begin. Results are taken one at a time on this thread, in
// the order the readers finish. Returns false when cancelled.
bool readAll(const LocalFolderScan::Request& request, const QList<DiscoveredAudioFile>& files,
             const QHash<QString, QString>& covers, QList<LibraryTrack>& slots, const std::atomic_bool& cancelled)
{
    const int total = int(files.size());
    struct Finished {
        int index;
        LibraryTrack track;
    };
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Finished> finished;
    std::atomic_int nextIndex{0};

    auto readOne = [&](int index) {
        const DiscoveredAudioFile& file = files.at(index);
        const auto earlier = request.reusable.constFind(localTrackId(file.path));
        if (earlier != request.reusable.cend()) {
            if (std::optional<LibraryTrack> kept = LocalFolderScan::reusableTrack(file.path, &*earlier))
                return std::move(*kept);
        }
        const auto cover = covers.constFind(file.folderKey);
        return request.readTrack(file.path, request.coverCacheDir,
                                 cover == covers.cend() ? std::nullopt : std::optional<QString>(*cover));
    };

    QThreadPool readers;
    readers.setMaxThreadCount(LocalFolderScan::kMaxConcurrentReaders);
    const int readerCount = qMin(LocalFolderScan::kMaxConcurrentReaders, total);
    for (int r = 0; r < readerCount; ++r) {
        readers.start([&] {
            while (!cancelled.load(std::memory_order_relaxed)) {
                const int index = nextIndex.fetch_add(1);
                if (index >= total)
                    return;
                LibraryTrack track = readOne(index);
                {
                    std::lock_guard lock(mutex);
                    finished.push_back({index, std::move(track)});
                }
                ready.notify_one();
            }
        });
    }

    int completed = 0;
    while (completed < total) {
        std::unique_lock lock(mutex);
        ready.wait_for(lock, std::chrono::milliseconds(kCancelPollMs),
                       [&] { return !finished.empty() || cancelled.load(); });
        if (cancelled.load())
            break;
        if (finished.empty())
            continue;
        Finished done = std::move(finished.front());
        finished.pop_front();
        lock.unlock();
        slots[done.index] = std::move(done.track);
        ++completed;
        if (completed == 1 || completed % kProgressEvery == 0 || completed == total)
            report(request.progress, kPhaseReading, completed, total, fileNameOf(files.at(done.index).path));
    }
    // Readers see the flag and stop after their current file; the pool waits
    // for them here, before the shared state above goes away.
    readers.waitForDone();
    return !cancelled.load();
}

LocalScanResult assemble(const QList<DiscoveredAudioFile>& files, QList<LibraryTrack>& tracks, int unsupportedCount)
{
    LocalScanResult result;
    result.unsupportedCount = unsupportedCount;
    QList<LibraryTrack> allTracks;
    allTracks.reserve(tracks.size());
    QStringList folderOrder;
    QHash<QString, QString> folderNames;
    QHash<QString, QList<LibraryTrack>> byFolder;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const DiscoveredAudioFile& file = files.at(i);
        LibraryTrack& track = tracks[i];
        result.fileMap.insert(track.id, file.path);
        auto folder = byFolder.find(file.folderKey);
        if (folder == byFolder.end()) {
            folder = byFolder.insert(file.folderKey, {});
            folderOrder.append(file.folderKey);
            folderNames.insert(file.folderKey, file.folderName);
        }
        folder->append(track);
        allTracks.append(std::move(track));
    }

    if (!allTracks.isEmpty())
        result.playlists.append({QString(kLocalAllTracksPlaylistId), 0, kAllTracksName, int(allTracks.size()),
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
    result.tracksByPlaylist.insert(QString(kLocalAllTracksPlaylistId), std::move(allTracks));
    return result;
}

} // namespace

std::optional<LibraryTrack> LocalFolderScan::reusableTrack(const QString& filePath, const LibraryTrack* earlier)
{
    if (!earlier)
        return std::nullopt;
    const std::optional<qint64> modified = contentModificationMs(filePath);
    if (!modified || *modified != earlier->addTime)
        return std::nullopt;
    return *earlier;
}

LocalScanResult LocalFolderScan::run(const Request& request, const std::atomic_bool& cancelled)
{
    report(request.progress, kPhaseDiscovering, 0, 0, {});
    LocalFileDiscovery::Result found = LocalFileDiscovery::discover(request.folders, cancelled);
    LocalScanResult empty;
    empty.unsupportedCount = found.unsupportedCount;
    if (cancelled.load() || found.files.isEmpty())
        return empty;

    const QHash<QString, QString> covers = folderCovers(found.files);
    const int total = int(found.files.size());
    report(request.progress, kPhaseReading, 0, total, fileNameOf(found.files.first().path));

    QList<LibraryTrack> slots(total);
    if (!readAll(request, found.files, covers, slots, cancelled))
        return empty;

    report(request.progress, kPhaseArranging, total, total, {});
    return assemble(found.files, slots, found.unsupportedCount);
}

} // namespace halvane
