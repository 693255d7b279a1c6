// Building the genre grid's cards from a shelf of records, next to a floor
// measured in the same run: one pass that counts the same records by genre.
// The cards should cost at most three such passes.
#include "shop/genre_grid_model.h"

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

QList<RecordAlbumItem> generatedRecords(int count)
{
    const QList<GenreShelf> shelves = allCases<GenreShelf>();
    QList<RecordAlbumItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        RecordAlbumItem item;
        item.id = QStringLiteral("album-%1").arg(i);
        item.title = QStringLiteral("Album %1").arg(i);
        item.subtitle = QStringLiteral("Artist %1").arg(i % 300);
        if (i % 2 == 0)
            item.coverURL = QStringLiteral("https://img.example/a/%1.jpg").arg(i);
        // Since 7 and 10 share no factor, each run of ten records takes shelves 1 to 10 once: i =
        // 0, 1, 2 give 1, 8, 5. Shelf 0 is never used, and the enum needs at least 11 cases.
        item.genre = shelves.at(1 + (i * 7) % 10);
        items.append(item);
    }
    return items;
}

// Both benchmarks get the same list, generated once outside the timed loops. The reference points
// into the hash, so a call with a new count may rehash and leave earlier references dangling.
const QList<RecordAlbumItem>& recordsOf(int count)
{
    static QHash<int, QList<RecordAlbumItem>> cache;
    auto it = cache.find(count);
    if (it == cache.end())
        it = cache.insert(count, generatedRecords(count));
    return *it;
}

QHash<GenreShelf, int> countsOf(const QList<RecordAlbumItem>& items)
{
    QHash<GenreShelf, int> counts;
    for (const RecordAlbumItem& item : items)
        ++counts[item.genre];
    return counts;
}

void CountingFloor(benchmark::State& state)
{
    const QList<RecordAlbumItem>& items = recordsOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(countsOf(items));
}

void BuildCards(benchmark::State& state)
{
    const QList<RecordAlbumItem>& items = recordsOf(int(state.range(0)));
    // Counted before the loop, so the timing covers build alone and the floor's own pass is not
    // charged to it.
    const QHash<GenreShelf, int> counts = countsOf(items);
    const QList<FavoriteArtistShelf> artists{{QStringLiteral("Artist 1"), 40, items.mid(0, 30)},
                                             {QStringLiteral("Artist 2"), 25, items.mid(30, 20)}};
    for (auto _ : state)
        benchmark::DoNotOptimize(GenreGridModel::build(artists, counts, items));
}

} // namespace

// Keep both arguments equal: the cards' time is only comparable with a floor over the same number
// of records.
BENCHMARK(CountingFloor)->Arg(20'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildCards)->Arg(20'000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
