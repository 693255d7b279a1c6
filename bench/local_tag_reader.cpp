// Reading the tags of 1,000 generated files (MP3 with ID3v2 and FLAC with
// Xiph comments; covers small, 1 MB or none) through the local tag reader,
// next to a bare TagLib open and tag read of the same files (the floor).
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

void TagLibFloor(benchmark::State& state)
{
    const Library& lib = library();
    for (auto _ : state) {
        for (const QString& file : lib.files) {
            TagLib::FileRef ref(QFile::encodeName(file).constData(), true, TagLib::AudioProperties::Average);
            if (ref.isNull())
                continue;
            benchmark::DoNotOptimize(ref.tag()->title());
            benchmark::DoNotOptimize(ref.tag()->artist());
            benchmark::DoNotOptimize(ref.tag()->album());
            benchmark::DoNotOptimize(ref.tag()->genre());
            benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
        }
    }
    state.SetItemsProcessed(state.iterations() * lib.files.size());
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
BENCHMARK(ReadTrackWritingCovers)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTrackSixThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
