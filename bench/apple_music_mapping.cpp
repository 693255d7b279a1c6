// Mapping Apple Music library songs to shelf tracks, next to a floor measured
// in the same run: one pass that copies each song into a hash by id.
#include "sources/apple_music/apple_music_song_mapping.h"

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

QList<MusicLibrarySong> generatedSongs(int count)
{
    static const QStringList genres = {QStringLiteral("Pop"), QStringLiteral("Rock"), QStringLiteral("Hip-Hop/Rap"),
                                       QStringLiteral("Singer/Songwriter"), QStringLiteral("J-Pop")};
    QList<MusicLibrarySong> songs;
    songs.reserve(count);
    for (int i = 0; i < count; ++i) {
        MusicLibrarySong song;
        song.id = QStringLiteral("i.%1").arg(i);
        // Every tenth song repeats an earlier one in another letter case.
        const int n = (i % 10 == 9) ? i - 1 : i;
        song.title = (i % 10 == 9) ? QStringLiteral("SONG %1").arg(n) : QStringLiteral("Song %1").arg(n);
        song.artistName = QStringLiteral("Artist %1").arg(n / 12 % 400);
        if (i % 7 != 0)
            song.albumTitle = QStringLiteral("Album %1").arg(n / 12);
        if (i % 5 != 0)
            song.duration = 180.5 + i % 120;
        song.artwork = MusicArtwork{QStringLiteral("https://art.example/%1/{w}x{h}bb.jpg").arg(n / 12)};
        song.genreNames = {genres[i % genres.size()], QStringLiteral("Music")};
        song.libraryAddedDate = 1'600'000'000.0 + i;
        songs.append(song);
    }
    return songs;
}

void HashFloor(benchmark::State& state)
{
    const QList<MusicLibrarySong> songs = generatedSongs(int(state.range(0)));
    for (auto _ : state) {
        QHash<QString, MusicLibrarySong> byId;
        byId.reserve(songs.size());
        for (const MusicLibrarySong& song : songs)
            byId.insert(song.id, song);
        benchmark::DoNotOptimize(byId);
    }
}

void MapSongs(benchmark::State& state)
{
    const QList<MusicLibrarySong> songs = generatedSongs(int(state.range(0)));
    for (auto _ : state) {
        AppleMusicSongMapping::MappedSongs mapped = AppleMusicSongMapping::map(songs);
        benchmark::DoNotOptimize(mapped);
    }
}

} // namespace

BENCHMARK(HashFloor)->Arg(1'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(MapSongs)->Arg(1'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
