// Shelf rebuilds of the record store next to a floor measured in the same run:
// one pass that groups the indices of the same tracks by album key into a
// hash table (no track is copied). "x_floor" is the rebuild's time over it.
// Runs with the application's heap setting: a by-track rebuild of 50,000
// tracks frees and makes again some 25 MB, which glibc's default would hand
// back to the system and fault in afresh on every rebuild.
#include "bench_support.h"
#include "model/genre_classifier.h"
#include "library/shelf_builder.h"

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

QList<LibraryTrack> generatedTracks(int count)
{
    const QList<GenreShelf> shelves = allCases<GenreShelf>();
    QList<LibraryTrack> tracks;
    tracks.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int album = i / 12;
        LibraryTrack t;
        t.id = QStringLiteral("track-%1").arg(i);
        t.originalId = 1'000'000'000LL + i;
        t.title = (i % 2) ? QStringLiteral("夜空中最亮的星 %1").arg(i) : QStringLiteral("Midnight City %1").arg(i);
        switch (album % 4) {
        case 0: t.artist = QStringLiteral("Artist %1").arg(album % 300); break;
        case 1: t.artist = QStringLiteral("Artist %1/逃跑计划").arg(album % 300); break;
        case 2: t.artist = QStringLiteral("Artist %1 feat. Guest").arg(album % 300); break;
        default: t.artist = QStringLiteral("歌手 %1").arg(album % 300); break;
        }
        t.albumId = (album % 3 == 0) ? QString() : QStringLiteral("album-%1").arg(album);
        t.albumName = QStringLiteral("Album %1").arg(album);
        t.duration = 180.5 + i % 120;
        if (i % 2 == 0)
            t.coverURL = QStringLiteral("https://img.example/a/%1.jpg").arg(album);
        if (i % 5 == 0)
            t.qualityTag = QStringLiteral("Lossless");
        t.addTime = 1'600'000'000'000LL + i * 1000LL;
        t.genre = shelves.at(1 + album % 10);
        tracks.append(t);
    }
    return tracks;
}

const QList<LibraryTrack>& tracksOf(int count)
{
    static QHash<int, QList<LibraryTrack>> cache;
    auto it = cache.find(count);
    if (it == cache.end())
        it = cache.insert(count, generatedTracks(count));
    return *it;
}

CustomGenres someCustomGenres()
{
    CustomGenres custom;
    for (int i = 0; i < 50; ++i)
        custom.insert(QStringLiteral("album-%1").arg(i), GenreShelf::jazzSoul);
    return custom;
}

// The least a rebuild must do: one pass that puts each track's index into
// the group of its album key.
void groupIndices(const QList<LibraryTrack>& tracks)
{
    QHash<QString, QList<int>> groups;
    for (int i = 0; i < tracks.size(); ++i)
        groups[albumKey(tracks.at(i))].append(i);
    benchmark::DoNotOptimize(groups);
}

void GroupingFloor(benchmark::State& state)
{
    const QList<LibraryTrack>& tracks = tracksOf(int(state.range(0)));
    for (auto _ : state)
        groupIndices(tracks);
}

// New tracks: everything is worked out again, then the genre filter runs.
void FullRebuild(benchmark::State& state)
{
    const QList<LibraryTrack>& tracks = tracksOf(int(state.range(0)));
    const auto mode = BrowseGroupingMode(state.range(1));
    const CustomGenres custom = someCustomGenres();
    bench::timeAgainstFloor(state, [&] { groupIndices(tracks); }, [&] {
        ShelfBuilder builder;
        builder.setTracks(tracks);
        const ShelfContents contents = builder.build(custom, mode, {});
        benchmark::DoNotOptimize(ShelfBuilder::filter(contents.allDisplayItems, GenreShelf::rock, std::nullopt));
    });
}

// The same tracks, another search text (as while typing).
void SearchChange(benchmark::State& state)
{
    const QList<LibraryTrack>& tracks = tracksOf(int(state.range(0)));
    const auto mode = BrowseGroupingMode(state.range(1));
    const CustomGenres custom = someCustomGenres();
    ShelfBuilder builder;
    builder.setTracks(tracks);
    builder.build(custom, mode, QStringLiteral("warm"));
    const QString queries[] = {QStringLiteral("artist 1"), QStringLiteral("album 12")};
    int turn = 0;
    for (auto _ : state) {
        const ShelfContents contents = builder.build(custom, mode, queries[turn++ % 2]);
        benchmark::DoNotOptimize(ShelfBuilder::filter(contents.allDisplayItems, GenreShelf::all, std::nullopt));
    }
}

// A search typed one character at a time, each record list compared with
// the one before (as the stage does when it syncs); time per character.
void SearchTyping(benchmark::State& state)
{
    const QList<LibraryTrack>& tracks = tracksOf(int(state.range(0)));
    const auto mode = BrowseGroupingMode(state.range(1));
    const CustomGenres custom = someCustomGenres();
    const QString typed = QStringLiteral("album 12");
    ShelfBuilder builder;
    builder.setTracks(tracks);
    QList<RecordAlbumItem> shown = builder.build(custom, mode, {}).allDisplayItems;
    for (auto _ : state) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            QList<RecordAlbumItem> next = builder.build(custom, mode, typed.left(n)).allDisplayItems;
            benchmark::DoNotOptimize(next == shown);
            shown = std::move(next);
        }
    }
    state.SetItemsProcessed(state.iterations() * typed.size());
}

void ClassifyGenre(benchmark::State& state)
{
    const QList<LibraryTrack>& tracks = tracksOf(int(state.range(0)));
    for (auto _ : state) {
        for (const LibraryTrack& track : tracks)
            benchmark::DoNotOptimize(classifyGenre(track.title, track.artist, track.albumName));
    }
}

constexpr int kByAlbum = int(BrowseGroupingMode::byAlbum);
constexpr int kByTrack = int(BrowseGroupingMode::byTrack);

} // namespace

BENCHMARK(GroupingFloor)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(FullRebuild)
    ->Args({10'000, kByAlbum})
    ->Args({50'000, kByAlbum})
    ->Args({10'000, kByTrack})
    ->Args({50'000, kByTrack})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SearchChange)->Args({50'000, kByAlbum})->Args({50'000, kByTrack})->Unit(benchmark::kMillisecond);
BENCHMARK(SearchTyping)->Args({50'000, kByAlbum})->Args({50'000, kByTrack})->Unit(benchmark::kMillisecond);
BENCHMARK(ClassifyGenre)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Under the application's heap setting (see HeapRetention).
int main(int argc, char** argv)
{
    return halvane::bench::runKeepingFreedHeap(argc, argv);
}
