/*
 * Ranks playlists by keywords in their names, sorts them by that rank and inserts the
 * whole-library entry at the boundary between favourites and the rest. The result is always one
 * longer than the input, also when the input is empty.
 */
#include "sources/apple_music/apple_music_playlist_order.h"

#include "sources/apple_music/apple_music_source.h"

#include <algorithm>
#include <array>
#include <utility>

namespace halvane {

int AppleMusicPlaylistOrder::favoriteRank(const QString& name)
{
    static const std::array<std::pair<QString, int>, 5> keywords = {{
        {QStringLiteral("收藏的歌曲"), 0},
        {QStringLiteral("我喜欢的音乐"), 1},
        {QStringLiteral("喜爱歌曲"), 2},
        {QStringLiteral("favorite songs"), 2},
        {QStringLiteral("favourite songs"), 2},
    }};
    const QString lowered = name.toLower();
    for (const auto& [keyword, rank] : keywords) {
        // A match anywhere in the name counts, so "My Favorite Songs 2" is lowered and gets rank
        // 2.
        if (lowered.contains(keyword))
            return rank;
    }
    return kNotFavorite;
}

NetEasePlaylistSummary AppleMusicPlaylistOrder::allLibraryEntry()
{
    return {AppleMusicSource::kAllLibraryPlaylistId, 0, QStringLiteral("全部资料库"), 0, 5, std::nullopt};
}

QList<NetEasePlaylistSummary> AppleMusicPlaylistOrder::arrange(const QList<NetEasePlaylistSummary>& playlists)
{
    QList<std::pair<int, NetEasePlaylistSummary>> ranked;
    ranked.reserve(playlists.size());
    for (const NetEasePlaylistSummary& playlist : playlists)
        ranked.append({favoriteRank(playlist.name), playlist});
    // The sort must be stable: every ordinary playlist shares rank 10, and a plain sort could
    // shuffle them.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    QList<NetEasePlaylistSummary> arranged;
    arranged.reserve(playlists.size() + 1);
    bool entryPlaced = false;
    for (const auto& [rank, playlist] : ranked) {
        // Ranks 0, 2, 10, 10 give two favourites, the entry, then the two others; the flag stops a
        // second insertion at the next 10.
        if (rank >= kNotFavorite && !entryPlaced) {
            arranged.append(allLibraryEntry());
            entryPlaced = true;
        }
        arranged.append(playlist);
    }
    // With favourites only, or no playlists, the loop never meets rank 10, so the entry goes last.
    if (!entryPlaced)
        arranged.append(allLibraryEntry());
    return arranged;
}

} // namespace halvane
