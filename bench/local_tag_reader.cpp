// Reading the tags of 1,000 generated files (MP3 with ID3v2 and FLAC with
// Xiph comments; covers small, 1 MB or none) through the local tag reader,
// next to a bare TagLib open and tag read of the same files (the floor).
#include "bench_support.h"
#include "sources/local/local_tag_reader.h"

// The test fixtures build the files; they need nothing but Qt and TagLib.
#include "../tests/sources/local/audio_fixtures.cpp"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace halvane;
using namespace halvane::test;

namespace {

constexpr int kFileCount = 1000;
constexpr int kTracksPerAlbum = 10;
constexpr int kLargeCoverEvery = 10;    // files with a 1 MB cover
constexpr int kNoCoverEvery = 7;        // files without a cover
constexpr qsizetype kLargeCoverBytes = 1024 * 1024;
constexpr int kScanThreads = 6;

struct Library {
    QTemporaryDir dir;
    QStringList files;
    QString coversDir() const { return dir.path() + QStringLiteral("/covers"); }
};

const Library& library()
{
    static const Library* shared = [] {
        auto* made = new Library;
        QDir().mkpath(made->coversDir());
        const QByteArray large = audio::noiseJpeg(kLargeCoverBytes);
        const QByteArray small = audio::jpegImage({300, 300}, Qt::darkCyan);
        const QByteArray mp3 = audio::mp3Stream(3);
        const QByteArray flac = audio::flacStream(3);
        for (int i = 0; i < kFileCount; ++i) {
            const bool isFlac = i % 2 == 1;
            const QString path = made->dir.path() + QStringLiteral("/music/%1/%2 - Track.%3")
                                                        .arg(i / kTracksPerAlbum)
                                                        .arg(i % kTracksPerAlbum + 1, 2, 10, QLatin1Char('0'))
                                                        .arg(isFlac ? "flac" : "mp3");
            audio::writeFile(path, isFlac ? flac : mp3);
            const QByteArray cover = i % kNoCoverEvery == 0 ? QByteArray() : i % kLargeCoverEvery == 0 ? large : small;
            audio::writeTags(path, isFlac ? audio::TagFormat::xiph : audio::TagFormat::id3v2,
                             {QStringLiteral("Track %1").arg(i), QStringLiteral("Artist %1").arg(i / 50),
                              QStringLiteral("Album %1").arg(i / kTracksPerAlbum), QStringLiteral("Rock"), cover, {}});
            made->files.append(path);
        }
        return made;
    }();
    return *shared;
}

void readWithTagLibOnly(const QString& file)
{
    TagLib::FileRef ref(QFile::encodeName(file).constData(), true, TagLib::AudioProperties::Average);
    if (ref.isNull())
        return;
    benchmark::DoNotOptimize(ref.tag()->title());
    benchmark::DoNotOptimize(ref.tag()->artist());
    benchmark::DoNotOptimize(ref.tag()->album());
    benchmark::DoNotOptimize(ref.tag()->genre());
    benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
}

void TagLibFloor(benchmark::State& state)
{
    const Library& lib = library();
    for (auto _ : state) {
        for (const QString& file : lib.files)
            readWithTagLibOnly(file);
    }
    state.SetItemsProcessed(state.iterations() * lib.files.size());
}

// The floor and the reader file by file in turns, so that a busy machine
// slows both alike; reports the reader's time over the floor's.
void ReaderOverFloor(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Library& lib = library();
    for (const QString& file : lib.files)
        LocalTagReader::readTrack(file, lib.coversDir());
    Clock::duration floor{};
    Clock::duration reader{};
    const auto timed = [](auto&& work) {
        const auto start = Clock::now();
        work();
        return Clock::now() - start;
    };
    const auto readFloor = [](const QString& file) { readWithTagLibOnly(file); };
    const auto readTrack = [&lib](const QString& file) {
        benchmark::DoNotOptimize(LocalTagReader::readTrack(file, lib.coversDir()));
    };
    bool floorFirst = true;    // alternates, so neither finds the file warm from the other more often
    for (auto _ : state) {
        for (const QString& file : lib.files) {
            if (floorFirst) {
                floor += timed([&] { readFloor(file); });
                reader += timed([&] { readTrack(file); });
            } else {
                reader += timed([&] { readTrack(file); });
                floor += timed([&] { readFloor(file); });
            }
            floorFirst = !floorFirst;
        }
    }
    state.counters["ratio"] = double(reader.count()) / double(std::max<Clock::rep>(1, floor.count()));
}

// Covers already written (every scan after the first).
void ReadTrack(benchmark::State& state)
{
    const Library& lib = library();
    for (const QString& file : lib.files)
        LocalTagReader::readTrack(file, lib.coversDir());
    for (auto _ : state) {
        for (const QString& file : lib.files)
            benchmark::DoNotOptimize(LocalTagReader::readTrack(file, lib.coversDir()));
    }
    state.SetItemsProcessed(state.iterations() * lib.files.size());
}

// An empty covers folder: each album's cover is decoded, scaled and written once.
void ReadTrackWritingCovers(benchmark::State& state)
{
    const Library& lib = library();
    for (auto _ : state) {
        state.PauseTiming();
        QDir(lib.coversDir()).removeRecursively();
        QDir().mkpath(lib.coversDir());
        state.ResumeTiming();
        for (const QString& file : lib.files)
            benchmark::DoNotOptimize(LocalTagReader::readTrack(file, lib.coversDir()));
    }
    state.SetItemsProcessed(state.iterations() * lib.files.size());
}

// Six readers at once, as the folder scan runs them.
void ReadTrackSixThreads(benchmark::State& state)
{
    const Library& lib = library();
    QThreadPool pool;
    pool.setMaxThreadCount(kScanThreads);
    for (auto _ : state) {
        const QList<LibraryTrack> tracks = QtConcurrent::blockingMapped(
            &pool, lib.files, [&lib](const QString& file) { return LocalTagReader::readTrack(file, lib.coversDir()); });
        benchmark::DoNotOptimize(tracks);
    }
    state.SetItemsProcessed(state.iterations() * lib.files.size());
}

} // namespace

BENCHMARK(TagLibFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(ReaderOverFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTrackWritingCovers)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTrackSixThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return halvane::bench::runWithCoreApplication(argc, argv);
}
