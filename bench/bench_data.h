/*
 * Builds a synthetic library payload whose playlists, tracks and custom genres are computed from
 * their index, so two calls with the same count differ only in the sync time.
 */
#pragma once

// Generated libraries shared by the benchmarks.

#include "library/persisted_library_payload.h"
#include "model/genre_shelf.h"

namespace halvane::bench {

// A library cache payload of `trackCount` tracks in albums of 12, with
// 40 playlists and 50 custom genres.
inline PersistedLibraryPayload generatedLibrary(int trackCount)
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
        // Every third track has an empty album id but keeps its album name: track 12 has no id,
        // track 13 gets album-1, and both are named Album 1.
        t.albumId = (i % 3 == 0) ? QString() : QStringLiteral("album-%1").arg(i / 12);
        t.albumName = QStringLiteral("Album %1").arg(i / 12);
        t.duration = 180.5 + i % 120;
        if (i % 2 == 0)
            t.coverURL = QStringLiteral("https://img.example/a/%1.jpg").arg(i / 12);
        if (i % 5 == 0)
            t.qualityTag = QStringLiteral("Lossless");
        t.addTime = 1'600'000'000'000LL + i * 1000LL;
        // Reads positions 1 to 10, so the enum needs at least eleven cases.
        t.genre = shelves.at(1 + i % 10);
        payload.tracks.append(t);
    }
    // The keys match the album ids above and span the first 600 tracks; with 120 tracks, album-10
    // and later match none.
    for (int i = 0; i < 50; ++i)
        payload.customGenres.insert(QStringLiteral("album-%1").arg(i), GenreShelf::jazzSoul);
    return payload;
}

} // namespace halvane::bench
