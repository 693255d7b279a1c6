#pragma once

#include "model/netease_playlist_summary.h"

#include <QList>
#include <QString>

namespace halvane {

// How the Apple Music playlists are offered: the user's favourite-songs
// playlists first, then the whole-library entry, then the rest in the
// library's order. Pure functions.
namespace AppleMusicPlaylistOrder {

// A rank above every favourite keyword's.
inline constexpr int kNotFavorite = 10;

// 0 for "收藏的歌曲", 1 for "我喜欢的音乐", 2 for "喜爱歌曲", "favorite songs" or
// "favourite songs" (the first keyword found in the lower-cased name
// decides), else kNotFavorite.
int favoriteRank(const QString& name);

// The entry that stands for the whole library ("__APPLE_ALL__", "全部资料库").
NetEasePlaylistSummary allLibraryEntry();

// Favourites by rank (equal ranks keep their order), the whole-library
// entry, then the other playlists in the given order.
QList<NetEasePlaylistSummary> arrange(const QList<NetEasePlaylistSummary>& playlists);

} // namespace AppleMusicPlaylistOrder

} // namespace halvane
