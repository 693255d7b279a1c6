// Decode and encode of a library cache, next to a plain parse of the same
// bytes (the floor a decoder cannot beat).
#include "library/library_cache_file.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

PersistedLibraryPayload generatedLibrary(int trackCount)
{
    PersistedLibraryPayload payload;
    payload.playlistId = QStringLiteral("__LOCAL_ALL__");
    payload.playlistName = QStringLiteral("全部本地音乐");
    payload.syncedAt = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 40; ++i)
        payload.playlists.append({QString::number(i), i, QStringLiteral("歌单 %1").arg(i), 100 + i, i == 0 ? 5 : 0,
                                  QStringLiteral("https://img.example/p/%1.jpg").arg(i)});
    const QList<GenreShelf> shelves = allCases<GenreShelf>();
    for (int i = 0; i < trackCount; ++i) {
        LibraryTrack t;
        t.id = QStringLiteral("track-%1").arg(i);
        t.originalId = 1'000'000'000LL + i;
        t.title = QStringLiteral("夜空中最亮的星 %1").arg(i);
        t.artist = QStringLiteral("Artist %1/逃跑计划").arg(i % 300);
        t.albumId = (i % 3 == 0) ? QString() : QStringLiteral("album-%1").arg(i / 12);
        t.albumName = QStringLiteral("Album %1").arg(i / 12);
        t.duration = 180.5 + i % 120;
        if (i % 2 == 0)
            t.coverURL = QStringLiteral("https://img.example/a/%1.jpg").arg(i / 12);
        if (i % 5 == 0)
            t.qualityTag = QStringLiteral("Lossless");
        t.addTime = 1'600'000'000'000LL + i * 1000LL;
        t.genre = shelves.at(1 + i % 10);
        payload.tracks.append(t);
    }
    for (int i = 0; i < 50; ++i)
        payload.customGenres.insert(QStringLiteral("album-%1").arg(i), GenreShelf::jazzSoul);
    return payload;
}

const QByteArray& encoded(int trackCount)
{
    static QHash<int, QByteArray> cache;
    auto it = cache.find(trackCount);
    if (it == cache.end())
        it = cache.insert(trackCount, LibraryCacheFile::encode(generatedLibrary(trackCount)));
    return *it;
}

void ParseFloor(benchmark::State& state)
{
    const QByteArray& json = encoded(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(json));
    state.SetBytesProcessed(state.iterations() * json.size());
}

void Decode(benchmark::State& state)
{
    const QByteArray& json = encoded(int(state.range(0)));
    for (auto _ : state) {
        auto payload = LibraryCacheFile::decode(json);
        if (!payload)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(payload);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

void Encode(benchmark::State& state)
{
    const PersistedLibraryPayload payload = generatedLibrary(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryCacheFile::encode(payload));
}

} // namespace

BENCHMARK(ParseFloor)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
