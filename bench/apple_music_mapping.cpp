// Mapping Apple Music library songs to shelf tracks, next to a floor measured
// in the same run: a lean mapping that gives the same tracks and the same
// songs by id (one lower-casing per duplicate key, one set lookup per song),
// checked equal before timing. "x_floor" is the mapping's time over it.
#include "bench_support.h"
#include "sources/apple_music/apple_music_song_mapping.h"

#include <QSet>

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

// The least work for the same outputs: each song's key lower-cased in one
// go, kept when the set grows, its track built field by field.
AppleMusicSongMapping::MappedSongs leanMap(const QList<MusicLibrarySong>& songs)
{
    using namespace AppleMusicSongMapping;
    MappedSongs mapped;
    mapped.tracks.reserve(songs.size());
    mapped.songsById.reserve(songs.size());
    QSet<QString> seen;
    seen.reserve(songs.size());
    const QString separator = QStringLiteral("::");
    for (const MusicLibrarySong& song : songs) {
        const QString& album = song.albumTitle ? *song.albumTitle : song.title;
        const qsizetype before = seen.size();
        seen.insert(QString(song.title + separator + song.artistName + separator + album).toLower());
        if (seen.size() == before)
            continue;
        mapped.songsById.insert(song.id, song);
        LibraryTrack& t = mapped.tracks.emplace_back();
        t.id = song.id;
        t.title = song.title;
        t.artist = song.artistName;
        t.albumId = album + separator + song.artistName;
        t.albumName = album;
        t.duration = song.duration.value_or(kFallbackDuration);
        if (song.artwork) {
            if (const std::optional<QUrl> url = song.artwork->url(kTrackArtworkSize, kTrackArtworkSize))
                t.coverURL = url->toString(QUrl::FullyEncoded);
        }
        t.qualityTag = QStringLiteral("Lossless");
        t.addTime = addTimeMs(song.libraryAddedDate);
        t.genre = genreShelf(song.genreNames, song.artistName, song.title, album);
    }
    return mapped;
}

void MapSongs(benchmark::State& state)
{
    const QList<MusicLibrarySong> songs = generatedSongs(int(state.range(0)));
    const AppleMusicSongMapping::MappedSongs expected = AppleMusicSongMapping::map(songs);
    const AppleMusicSongMapping::MappedSongs lean = leanMap(songs);
    if (lean.tracks != expected.tracks || lean.songsById != expected.songsById) {
        state.SkipWithError("the floor's outputs differ from the mapping's");
        return;
    }
    bench::timeAgainstFloor(state, [&] { benchmark::DoNotOptimize(leanMap(songs)); },
                            [&] { benchmark::DoNotOptimize(AppleMusicSongMapping::map(songs)); });
}

} // namespace

BENCHMARK(MapSongs)->Arg(1'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
