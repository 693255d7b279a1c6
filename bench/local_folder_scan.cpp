// The folder scan of the local source: a cold scan of 2,000 generated tagged
// files (every file read) next to a bare TagLib loop over the same files on
// the same number of threads (the floor a cold scan cannot beat), and a warm
// rescan (nothing changed) of 2,000, 20,000 and 100,000 files next to a plain
// POSIX walk of the same folders (readdir, one fstatat per file: the floor of
// any rescan). The warm rescan reads no file, so its libraries are empty
// files, 100 to a folder, known from a first scan that made their tracks from
// generated tags. "x_floor" is the scan's time over its floor, "cpu_x_floor"
// the same in CPU time of all threads, measured in the same iterations. Runs
// with the application's heap setting (freed memory kept for reuse).
#include "bench_support.h"
#include "sources/local/local_folder_scan.h"
#include "sources/local/local_tag_reader.h"
#include "sources/local/local_track_builder.h"

// The generated audio files of the tag reader's tests.
#include "../tests/sources/local/audio_fixtures.cpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <fileref.h>
#include <tag.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace halvane;
namespace audio = halvane::test::audio;

namespace {

constexpr int kFileCount = 2000;
constexpr int kFolderCount = 20;

audio::FixtureTags tagsFor(int index)
{
    return {QStringLiteral("歌曲 %1").arg(index), QStringLiteral("Artist %1").arg(index % 97),
            QStringLiteral("Album %1").arg(index / 12), index % 2 ? QStringLiteral("Rock") : QStringLiteral("Jazz"),
            {}, {}};
}

struct Library {
    QTemporaryDir dir;
    QStringList folders;
    QStringList files;
    QString coversDir;

    Library()
    {
        const QByteArray mp3 = audio::mp3Stream();
        const QByteArray wav = audio::wavStream();
        folders.append(dir.path() + QStringLiteral("/Music"));
        for (int i = 0; i < kFileCount; ++i) {
            const bool isMp3 = i % 2 == 0;
            const QString path = dir.path()
                + QStringLiteral("/Music/Folder %1/Track %2.%3").arg(i % kFolderCount).arg(i).arg(isMp3 ? "mp3" : "wav");
            audio::writeFile(path, isMp3 ? mp3 : wav);
            audio::writeTags(path, audio::TagFormat::id3v2, tagsFor(i));
            files.append(path);
        }
        coversDir = dir.path() + QStringLiteral("/covers");
        QDir().mkpath(coversDir);
    }
};

Library& library()
{
    static Library shared;
    return shared;
}

LocalFolderScan::Request request(const QHash<QString, LibraryTrack>& reusable = {})
{
    return {library().folders, library().coversDir, reusable, &LocalTagReader::readTrack, {}};
}

void tagLibPass(const QStringList& files)
{
    std::atomic_int next{0};
    QThreadPool pool;
    pool.setMaxThreadCount(LocalFolderScan::kMaxConcurrentReaders);
    for (int r = 0; r < LocalFolderScan::kMaxConcurrentReaders; ++r) {
        pool.start([&] {
            for (int i = next++; i < files.size(); i = next++) {
                TagLib::FileRef file(QFile::encodeName(files.at(i)).constData());
                if (!file.isNull() && file.tag())
                    benchmark::DoNotOptimize(file.tag()->title().size());
                if (file.audioProperties())
                    benchmark::DoNotOptimize(file.audioProperties()->lengthInMilliseconds());
            }
        });
    }
    pool.waitForDone();
}

// Every file below `path` found with readdir and stat'ed once, relative to
// its open folder.
void posixWalk(const char* path)
{
    DIR* dir = ::opendir(path);
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct stat info;
        if (::fstatat(fd, name, &info, 0) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            const std::string child = std::string(path) + '/' + name;
            posixWalk(child.c_str());
        } else {
            benchmark::DoNotOptimize(info.st_mtim);
        }
    }
    ::closedir(dir);
}

void walkAndStat(const QStringList& folders)
{
    for (const QString& folder : folders)
        posixWalk(QFile::encodeName(folder).constData());
}

void TagLibFloor(benchmark::State& state)
{
    for (auto _ : state)
        tagLibPass(library().files);
    state.SetItemsProcessed(state.iterations() * kFileCount);
}

void ColdScan(benchmark::State& state)
{
    const std::atomic_bool cancelled{false};
    bench::timeAgainstFloor(state, [] { tagLibPass(library().files); }, [&] {
        const LocalScanResult result = LocalFolderScan::run(request(), cancelled);
        benchmark::DoNotOptimize(result.playlists.size());
    });
    state.SetItemsProcessed(state.iterations() * kFileCount);
}

void WalkFloor(benchmark::State& state)
{
    for (auto _ : state)
        walkAndStat(library().folders);
    state.SetItemsProcessed(state.iterations() * kFileCount);
}

constexpr int kFilesPerFolder = 100;

// `count` empty audio files, 100 to a folder, and the tracks a first scan
// made of them.
struct PlainLibrary {
    QTemporaryDir dir;
    QStringList folders;
    QHash<QString, LibraryTrack> known;

    explicit PlainLibrary(int count)
    {
        folders.append(dir.path() + QStringLiteral("/Music"));
        for (int folder = 0; folder * kFilesPerFolder < count; ++folder) {
            const QString folderPath = folders.first() + QStringLiteral("/Folder %1").arg(folder);
            QDir().mkpath(folderPath);
            for (int i = folder * kFilesPerFolder; i < qMin(count, (folder + 1) * kFilesPerFolder); ++i) {
                const QByteArray path = QFile::encodeName(folderPath + QStringLiteral("/Track %1.mp3").arg(i));
                ::close(::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
            }
        }
        // Tracks from generated tags, built as the tag reader builds them.
        const LocalTrackReader reader = [](const QString& path, const QString& coversDir,
                                           const std::optional<QString>& cover) {
            const audio::FixtureTags tags = tagsFor(int(qHash(path) % 100'000));
            LocalTagFields fields;
            fields.duration = 200;
            fields.title = tags.title;
            fields.artist = tags.artist;
            fields.album = tags.album;
            fields.genre = tags.genre;
            return LocalTrackBuilder::buildLocalTrack(fields, path, cover, coversDir);
        };
        const std::atomic_bool cancelled{false};
        const LocalScanResult first = LocalFolderScan::run({folders, dir.path(), {}, reader, {}}, cancelled);
        for (const LibraryTrack& track : first.tracksByPlaylist.value(LocalMusicSource::kAllTracksPlaylistId))
            known.insert(track.id, track);
    }
};

PlainLibrary& plainLibrary(int count)
{
    static std::map<int, std::unique_ptr<PlainLibrary>> made;
    auto& library = made[count];
    if (!library)
        library = std::make_unique<PlainLibrary>(count);
    return *library;
}

void WarmRescan(benchmark::State& state)
{
    const int count = int(state.range(0));
    const PlainLibrary& library = plainLibrary(count);
    if (library.known.size() != count) {
        state.SkipWithError("the first scan did not find every file");
        return;
    }
    const std::atomic_bool cancelled{false};
    const LocalFolderScan::Request warm{library.folders, library.dir.path(), library.known,
                                        &LocalTagReader::readTrack, {}};
    bench::timeAgainstFloor(state, [&] { walkAndStat(library.folders); }, [&] {
        const LocalScanResult result = LocalFolderScan::run(warm, cancelled);
        benchmark::DoNotOptimize(result.playlists.size());
    });
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(TagLibFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColdScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WalkFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WarmRescan)->Arg(2'000)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// Under the application's heap setting (see HeapRetention).
int main(int argc, char** argv)
{
    return halvane::bench::runKeepingFreedHeap(argc, argv);
}
